#pragma once
// The entries of a message's menu, the links it offers to copy, its quote and
// task text, and the personal pins of a conversation's messages.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"

namespace zerezi {

class AppState;
class Conversation;
class Message;
class Store;

struct EntradaDoMenu {
  std::string icone;
  bool perigo = false;
  std::string rotulo; // translated
  std::string valor;
};

// In menu order: copy, copy link (only with links), quote, task, pin or
// unpin, edit (a person's message) or regenerate (an answer), delete.
struct MensagemNoMenu {
  bool ehDoUsuario = false;
  bool temLink = false;
  bool fixada = false;
};
std::vector<EntradaDoMenu> entradasDoMenuDaMensagem(MensagemNoMenu mensagem);

// The distinct web links (with a host) of a public text, in order of first
// appearance, without the punctuation that ends a sentence.
std::vector<std::string> linksDaMensagemPessoal(std::string_view textoPublico);

// The public text with "> " before every line, empty ones too, and a blank
// line after it.
std::string citacaoDaMensagem(const Message& mensagem);

// What the task dialog hands to the composer for the text typed; none while
// the text is blank.
std::optional<std::string> textoDaTarefa(std::string_view digitado);

// Grows by one on every change of a pin; the views that show pins follow it.
class RevisaoDasMensagensFixadas : public base::Ouvivel {
public:
  std::int64_t valor() const { return valor_; }
  void subir();

private:
  std::int64_t valor_ = 0;
};
RevisaoDasMensagensFixadas& revisaoDasMensagensFixadas();

// Work that waits on the database goes on only while the local account it
// started under is still the one stored.
struct GuardaDasFixadas {
  Store* store = nullptr;
  std::string dono;
  std::int64_t geracao = 0;

  static GuardaDasFixadas de(Store& store);
  bool vale() const;
};

// A conversation of another owner than the one of the local conversations.
bool conversaAlheia(const AppState& estado, const Conversation& conversa);

// Roles a pin may hold.
bool podeFixar(const Message& mensagem);

// Pins a message of a personal conversation, or unpins it when pinned; only
// a question or an answer the database holds in that conversation, and only
// while the account stays. Whether the pins changed.
base::Tarefa<bool> alternarMensagemFixada(AppState& estado, std::string conversa, std::string id);

} // namespace zerezi
