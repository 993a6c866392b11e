#pragma once
// One message of a chat conversation drawn whole: author and model, status,
// the answer body, media, failures, notices, the actions row and the cards
// of the answer's tools, task and edits. The view holds no state of its own
// beyond what the cards keep (which are open); its creator hands it the
// message and the inputs below and updates it in place while it streams.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;
class Message;

// A tool call of the live answer still running, anchored at a character
// offset of the answer's text.
struct FerramentaEmCurso {
  int aposTexto = 0;
  std::string rotulo;
};

struct EntradasDaMensagem {
  const Message* message = nullptr; // read during the call only
  bool iniciaBloco = true;
  // The conversation's live answer, not yet seen in a final state.
  bool transmitindo = false;
  // Message action codes: "citar", "criar_tarefa", "ativar_internet",
  // "configurar_internet", "continuar_sem_acao", "regenerate", "delete", "edit".
  std::function<void(const std::string&)> aoAgir;
  bool continuaResposta = false;
  bool fechaResposta = true;
  std::optional<std::string> textoDaResposta;
  // While live: the running tool calls and the file being written. Left
  // empty, the view asks the conversation's live session.
  std::vector<FerramentaEmCurso> ferramentasEmCurso;
  std::optional<std::pair<std::string, std::int64_t>> escrevendoAgora;
  std::string densidade = "comfortable";  // or "compact"
  std::string estiloDosLinks = "subtle";  // or "tag"
  bool mostrarCartoesDeFontes = true;
  std::string tamanhoDosCartoesDeFontes = "small"; // or "medium"
  // Stops the live answer; none on the chat page (its stop is the composer's).
  std::function<void()> aoParar;
};

// A new view; `estado` must outlive it.
GtkWidget* MessageView(AppState& estado, const EntradasDaMensagem& entradas);
// Updates a view made by MessageView in place: while an answer streams only
// its unsettled tail changes.
void atualizarMessageView(GtkWidget* vista, const EntradasDaMensagem& entradas);

// Status "completed", "failed" or "cancelled", or a task whose effective stage is concluded.
bool mensagemTemEstadoVisualFinal(const Message& mensagem);
// Whether an answer is still drawn as being written.
bool respostaEstaVisualmenteEmStreaming(const Message& mensagem, bool transmitindo);

} // namespace zerezi
