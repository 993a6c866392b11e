#pragma once
// The cards of an assistant answer: the tool groups the answer interleaves
// with its text, and under it the actions accordion (the task card and the
// edits card). Both keep their widgets, and so their open states, while the
// message is updated.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;
class Message;
class Store;
struct EntradasDaResposta;

struct EntradasDosCartoes {
  const Message* mensagem = nullptr; // read during the call only
  AppState* estado = nullptr;        // the conversation's project and the account
  // Running calls (offset, label) and the file being written, live only.
  std::vector<std::pair<std::int64_t, std::string>> emCurso;
  std::optional<std::pair<std::string, std::int64_t>> escrevendo;
  std::int64_t tamanhoDoTexto = 0; // of the public text, in UTF-16 units
  bool transmitindo = false;
};

// The body of an answer: its public text cut where the model called tools,
// each group of calls drawn at its place. Settled text pieces and finished
// groups are kept while their text, actions and context are unchanged; only
// the tail and the live group change as the answer streams. `resposta` is
// what every text piece is drawn with (its text is not read); `texto` the
// whole public text.
GtkWidget* CorpoIntercalado(const Store& store);
void atualizarCorpoIntercalado(GtkWidget* corpo, const EntradasDosCartoes& cartoes, const EntradasDaResposta& resposta,
                               std::string_view texto);

// Under an answer with a task run or a file edit: the plan card, the task
// card, the delivery row and the edits card, in this order.
GtkWidget* SanfonaDeAcoes();
void atualizarSanfonaDeAcoes(GtkWidget* caixa, const EntradasDosCartoes& entradas);

} // namespace zerezi
