#pragma once
// The display-free rules of a conversation view: how much it reads, where
// the unread marker stands, the live-activity line, which banners show,
// how typed labels become a list and what a forward's outcome says.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "mensagens/estado/registros_mensagens.hpp"

namespace zerezi {

struct EnvioDaConversa;
struct EstadoOperacionalConversa;
struct ItemDaConversa;

namespace conversa_mensagens {

// One page of the thread; a full page means older messages may exist.
inline constexpr int kPaginaDaConversa = 80;

// The limit of a read: a page on the first one, and afterwards enough to
// keep what is loaded plus room for a few new messages.
int limiteDaLeitura(bool primeira, std::size_t carregadas);

// The id of the first unread customer message, counted back from the
// newest customer message; none without unread or customer messages.
std::optional<std::string> primeiraNaoLida(const std::vector<MensagemMsg>& mensagens, std::int64_t naoLidas);

// The thread's item for a message: author "<effective author>:<who>", the
// customer's side by the conversation id.
ItemDaConversa itemDaMensagem(const MensagemMsg& m, const std::string& conversaId);

struct AtividadeAoVivo {
  std::string texto; // translated; empty: nothing to show
  bool ia = false;   // the AI is working
  bool operator==(const AtividadeAoVivo&) const = default;
};
// From the operational state's "quemResponde" object; `agora` in seconds.
AtividadeAoVivo atividadeAoVivo(const nlohmann::ordered_json* quemResponde, std::int64_t agora);

struct FaixaDaConversa {
  std::string chave; // the widget name; empty for the 24-hour countdown
  std::string icone;
  std::string texto; // translated
  bool devolver = false; // carries the hand-back button
  bool operator==(const FaixaDaConversa&) const = default;
};
// The banners from top to bottom. `podeDevolver`: a reply role and no
// action running.
std::vector<FaixaDaConversa> faixasDaConversa(const EstadoOperacionalConversa& op, std::string_view caixaId,
                                              const std::optional<ConversaMsg>& conversa, bool podeDevolver,
                                              std::int64_t agora);

// Split at ",", each piece trimmed, empty pieces dropped; order and repeats stay.
std::vector<std::string> etiquetasDoTexto(std::string_view texto);

// The notice after a forward, by the sent copy's status.
std::string avisoDoEncaminhamento(const EnvioDaConversa& envio);

// The reaction picker's entries in order; the empty one removes the reaction.
const std::vector<std::string>& reacoesDaConversa();

} // namespace conversa_mensagens
} // namespace zerezi
