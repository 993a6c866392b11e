#pragma once
// What the editor's advanced panels build with beyond the editor's own form
// pieces: item rows, panel buttons, dialogs that refuse invalid input
// without closing, and the tasks a panel starts.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi::chat_do_site {

class EditorDoChatSite;

namespace paineis {

using Json = nlohmann::ordered_json;

// The object under `chave` of `pai`, put in place (empty) when it is missing
// or of another kind; `pai` itself becomes an object when it is not one.
Json& objetoEm(Json& pai, const std::string& chave);
// The same for a list.
Json& listaEm(Json& pai, const std::string& chave);
// The block's `chave` object (prechat, identidade, roteamento).
Json& bloco(EditorDoChatSite& e, const std::string& chave);

// A wrapping label, already translated.
GtkWidget* texto(const std::string& traduzido, const char* nome = nullptr);
// A small muted line under a field, already translated.
GtkWidget* ajuda(const std::string& traduzido);
// A flat button with an icon and a translated label.
GtkWidget* botaoDoPainel(const char* nome, const char* icone, const std::string& rotulo);

// A choice list of labels already translated (never translated again: they
// may be names the person typed); values may be empty. Shows `atual`, or the
// first entry when `atual` is none of them.
using Escolhas = std::vector<std::pair<std::string, std::string>>;
GtkWidget* listaDeEscolha(const char* nome, const std::string& rotulo, const Escolhas& valoresERotulos,
                          const std::string& atual);
// The value of the entry shown, empty when none is.
std::string valorEscolhido(GtkWidget* lista);

// One row of a list of items: an optional icon, title and subtitle, an
// optional extra under them, and a remove button ("Remover"). With
// `aoAbrir` the text part is a button that opens the item.
struct LinhaDoItem {
  std::string nome;
  const char* icone = nullptr;
  std::string titulo;
  std::string subtitulo;
  GtkWidget* extra = nullptr;
  std::function<void()> aoAbrir;
  std::function<void()> aoRemover;
};
GtkWidget* linhaDoItem(LinhaDoItem linha);

// A box rebuilt at a refresh only when `assinatura()` changed since the last
// build: for choice lists whose options follow the block, so a pick does not
// destroy the list it was made in.
GtkWidget* caixaQueSegue(EditorDoChatSite& e, std::function<std::string()> assinatura,
                         std::function<void(GtkWidget*)> construir);

// Runs `tarefa` for as long as the panel `caixa` lives: a task of a panel
// that is gone never resumes (its dialog goes with it).
void noPainel(GtkWidget* caixa, base::Tarefa<void> tarefa, std::string oque);

// Shows the dialog and completes true once it is answered with
// GTK_RESPONSE_ACCEPT while `valido()` holds; that answer with invalid input
// does nothing, and any other way of closing completes false. The dialog is
// destroyed when the task ends.
base::Tarefa<bool> confirmarDialogo(GtkWidget* dialogo, std::function<bool()> valido);

// A modal dialog of the site chat over the editor's window, its title as its
// first line; "Cancelar" and a main button answering GTK_RESPONSE_ACCEPT.
GtkWidget* dialogoDoChatSite(EditorDoChatSite& e, const char* nome, const std::string& titulo,
                             const std::string& confirmar, const char* nomeDoConfirmar);

} // namespace paineis

} // namespace zerezi::chat_do_site
