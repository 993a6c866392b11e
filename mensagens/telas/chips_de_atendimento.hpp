#pragma once
// A short row of chips that sums up how the service desk sees the
// conversation: late, postponed, resolved, and its labels in their colours.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/registros/valor_json.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

struct ContextoConversaMensagens;

struct ChipDeAtendimento {
  std::string chave; // "atrasada", "adiada", "resolvida" or "etiqueta"
  std::string texto;
  // A label's colour (0xRRGGBB); none: the theme's primary colour.
  std::optional<std::uint32_t> cor;
  bool operator==(const ChipDeAtendimento&) const = default;
};

// From the conversation's desk record, the desk's label catalogue and the
// interface language.
std::vector<ChipDeAtendimento> chipsDoResumo(const ValorJson& conversa, const ValorJson& etiquetas,
                                             std::string_view idioma);

// The row ("mensagens-resumo-atendimento") for those inputs.
GtkWidget* ResumoAtendimento(const ValorJson& conversa, const ValorJson& etiquetas, std::string_view idioma);

// The row following the conversation's service desk; empty while the
// desk's snapshot does not hold the conversation.
GtkWidget* chipsDeAtendimento(std::shared_ptr<ContextoConversaMensagens> contexto);

} // namespace zerezi
