#pragma once
// The compose box's controls sheet: attach, a photo from the camera, send to the queue, the reasoning
// level, the conversation's MCP servers and the worker profiles it may use. A row closes the sheet; what it
// chose runs after the sheet is gone.
#include <functional>
#include <memory>
#include <string>
#include <vector>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;
class Conversation;

// What differs from the defaults, shown on the controls button.
enum class MarcaDosControles { raciocinio };
std::vector<MarcaDosControles> marcasDosControles(const AppState& estado, const Conversation* conversa);

struct CamposDosControles {
  AppState& app;
  // Read again whenever the sheet is rebuilt.
  std::function<const Conversation*()> conversa;
  std::function<void()> aoAnexarArquivos;
  // None: no photo row.
  std::function<void()> aoTirarFoto;
  std::function<void()> aoEnfileirar;
  std::function<void()> aoEscolherNivel;
  std::function<void()> aoEscolherMcp;
  // A worker profile of this conversation's account and project, by name.
  std::function<void(std::string nome)> aoEscolherPerfil;
  // Expires with the view that opened the sheet: the follow-up is dropped.
  std::weak_ptr<int> vivo;
};

// The look of the controls button and of the sheet's highlighted rows.
void instalarCssDosControles();

// Anchored at `ancora`, `largura` px wide, at most 440 px high; named
// "controles-do-compositor". Rebuilt while open whenever the state notifies.
void abrirControlesDoCompositor(GtkWidget* ancora, int largura, CamposDosControles campos);

} // namespace zerezi
