#pragma once
// The support-report flow: builds the report session of the account that
// opens it, prepares the environment, the credentials and the signed texts,
// and opens the report panel. Its failures show one notice.
#include <memory>
#include <optional>
#include <string>

#include "base/tarefa.hpp"
#include "vexo/nucleo/modelos.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;
class Navegador;
class Store;
class VexoAnexo;
class VexoIdiomas;
class VexoSessao;

// What the panel needs, read once before it opens.
struct PreparoDoRelato {
  VexoAmbiente ambiente;
  std::optional<std::string> capacidade; // only without an account
  std::optional<VexoConta> conta;        // only with one
};

class RelatarPage {
public:
  // Opens the report flow over the navigator (the root when null), for the
  // state given to usarEstado, else the process's.
  static void abrir(Navegador* contexto);
  static void usarEstado(AppState* estado);
  // The same, awaited: completes when the panel has closed or the opening
  // failed (shown as a notice). `estado` null: the process's state.
  static base::Tarefa<void> abrirEEsperar(Navegador* contexto, AppState* estado = nullptr);

  // A new session for the identity now, following the state.
  static std::shared_ptr<VexoSessao> _sessao(AppState& estado);
  // VexoFalha "conta_alterada" when the account changed meanwhile, "entrar"
  // when a signed-in person has no account provider or key.
  static base::Tarefa<PreparoDoRelato> _preparar(AppState& estado, std::shared_ptr<VexoSessao> sessao);
  // The capability token of a person without an account (kept in the keyring).
  static base::Tarefa<std::string> _capacidade(Store& store);
  // The signed language tables of the process.
  static VexoIdiomas& _idiomas();

  // The desktop file chooser for one photo or video, over the window of
  // `contexto`, made an attachment; none when nothing was chosen.
  static base::Tarefa<std::optional<VexoAnexo>> _anexar(GtkWidget* contexto);
};

} // namespace zerezi
