#pragma once
// The root of everything a window shows: the first page, the theme, the text
// size, the window frame and the support-report capture. It follows the
// application state and redraws when the appearance or the language changes.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"
#include "ui/vista/aparencia.hpp"

typedef struct _GtkWidget GtkWidget;
typedef struct _GtkCssProvider GtkCssProvider;

namespace motor {
class Aplicativo;
}

namespace zerezi {

class AppState;
class PilhaDePaginas;

struct OpcoesDaVista {
  // The first page (floating; the view takes it). None in the main window:
  // then the chat page once the welcome is done, else onboarding.
  GtkWidget* paginaInicial = nullptr;
  // The main window draws its own frame.
  bool barraPropria = false;
  // Only the messages window fixes the theme, together with its text scale.
  std::optional<ModoDoTema> temaFixo;
  double escalaDoTexto = 1.0;
  std::string versao;
  // The state to follow; AppState::instance() when none. Not used with a
  // fixed theme.
  AppState* estado = nullptr;
  // Settings page and support report; the frame leaves out what is missing.
  std::function<GtkWidget*()> paginaDeAjustes;
  std::function<void()> relatarProblema;
  // Outermost wrapper (the messages window's shortcuts).
  std::function<GtkWidget*(GtkWidget*)> envolver;
};

class VarnoqueZeRav {
public:
  // The view's widget (floating), which owns the view.
  static GtkWidget* criar(OpcoesDaVista opcoes);
  static VarnoqueZeRav* de(GtkWidget* widget);

  ~VarnoqueZeRav();
  VarnoqueZeRav(const VarnoqueZeRav&) = delete;
  VarnoqueZeRav& operator=(const VarnoqueZeRav&) = delete;

  GtkWidget* widget() const { return raiz_; }
  PilhaDePaginas& navegador() { return *navegador_; }
  const _Aparencia& aparencia() const { return aparencia_; }
  // The stylesheet in force.
  const std::string& css() const { return css_; }
  // The font factor in force (system scale held by the appearance).
  double fatorDeFonteAtual() const { return fator_; }

  // Follows the state: nothing when the appearance and language are the same.
  void _aoMudarOEstado();

  // The system's text scale (1.0 when unknown); tests set their own.
  static void definirEscalaDoSistema(std::optional<double> escala);

private:
  explicit VarnoqueZeRav(OpcoesDaVista opcoes);
  void construir();
  void aplicarTema();
  GtkWidget* paginaPrimeira();
  void acaoNovoChat();
  void acaoVoltar();
  void acaoAjustes();
  void acaoSobre();

  OpcoesDaVista opcoes_;
  AppState* estado_ = nullptr;
  GtkWidget* raiz_ = nullptr;
  GtkWidget* inicial_ = nullptr; // the given start page, referenced
  std::unique_ptr<PilhaDePaginas> navegador_;
  _Aparencia aparencia_;
  std::string idioma_;
  bool primeiraEChat_ = false;
  GtkCssProvider* provedor_ = nullptr;
  std::string css_;
  double fator_ = 1.0;
  base::Ouvivel::Id ouvinte_ = 0;
  base::EscopoDeTarefas escopo_;
};

// What the entry calls. Each one replaces what the engine view shows.
void mostrarArranque(motor::Aplicativo* app);
void mostrarArranqueQuebrado(motor::Aplicativo* app, std::string erro, std::string pilha);
// Runs the application view; answers it (owned by its widget).
VarnoqueZeRav* rodarVista(motor::Aplicativo* app, OpcoesDaVista opcoes);
// Leaves the engine view empty.
void esvaziarVista(motor::Aplicativo* app);
// Puts `widget` (floating) in the engine view in place of what was there.
void substituirConteudo(motor::Aplicativo* app, GtkWidget* widget);

} // namespace zerezi
