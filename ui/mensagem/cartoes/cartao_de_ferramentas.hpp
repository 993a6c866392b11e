#pragma once
// The slim card of one group of tool calls of an answer: how many tools
// were used and failed, which run now; open, a row per finished call and a
// line per running one. Its open state is remembered under its key.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AcaoDaIa;
class Store;

struct EntradasDoCartaoDeFerramentas {
  const std::vector<AcaoDaIa>* acoes = nullptr; // read during the call only
  std::vector<std::string> emCurso;
  std::optional<std::pair<std::string, std::int64_t>> escrevendo; // only with running labels
  std::string chave; // "<message id>#ferramentas-<group>"; empty: not remembered
};

GtkWidget* CartaoDeFerramentas(const Store& store, const EntradasDoCartaoDeFerramentas& entradas);
// Another key reads the open state again; the same key keeps it.
void atualizarCartaoDeFerramentas(GtkWidget* cartao, const EntradasDoCartaoDeFerramentas& entradas);

// The accordion key of a tool group of a message.
std::string escopoDaSanfona(const std::string& mensagemId, std::size_t grupo);

} // namespace zerezi
