#pragma once
// The menu of a message (copy, copy link, quote, task, pin, edit or
// regenerate, delete), its copy with the short notice and the delete question.
#include <functional>
#include <memory>
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;
class Message;

struct AlvoDoMenu {
  AppState* estado = nullptr;
  GtkWidget* vista = nullptr;     // the message view; nothing shows once it is gone
  std::weak_ptr<int> vida;        // expires with the view
  std::function<void(const std::string&)> aoAgir;
  std::string textoParaCopiar;    // the public text "Copiar texto" puts on the clipboard
};

// Opens the menu at the pointer position (`x`, `y` in `ancora`'s coordinates)
// or, with negative coordinates, under `ancora`'s bottom-left corner.
void abrirMenuDaMensagem(AlvoDoMenu alvo, const Message& mensagem, GtkWidget* ancora, double x, double y,
                         bool ehDoUsuario);

// Copies `texto`, hides the top notices and shows "Copiado".
void copiarMensagem(GtkWidget* origem, const std::string& texto);

} // namespace zerezi
