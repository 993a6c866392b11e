#pragma once
// What every tab of the local-AI page shares: the local AI it reads, the
// page's own view state and chart samples, its few operations, and the
// three small views every tab builds its sections from.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ia_local/hub_de_modelos.hpp"
#include "ia_local/vitrine.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;
class IaLocal;
enum class IntencaoLocal;
struct PerfilDoComputador;

struct EstadoDaPaginaIaLocal : std::enable_shared_from_this<EstadoDaPaginaIaLocal> {
  EstadoDaPaginaIaLocal(AppState& app, IaLocal& ia);
  ~EstadoDaPaginaIaLocal();

  AppState& app;
  IaLocal& ia;
  // The page's root; nullptr once the page is gone.
  GtkWidget* raiz = nullptr;

  // A switch, restart, context change or suggestion is being applied.
  bool ocupado = false;
  bool cudaInstalado = false; // read once, when the page loads
  IntencaoLocal intencao;
  bool testando = false;
  std::string erroDoPainel;
  std::vector<double> amostrasDeVelocidade; // tokens/s, oldest first, at most 30
  std::vector<double> amostrasDeRam;        // GiB in use, oldest first, at most 30
  std::optional<double> ultimaVelocidade;
  // Identity of the profile last sampled; never dereferenced.
  const void* ultimoPerfil = nullptr;

  // The catalogue tab's filter; replaced, never changed in place.
  FiltroDoCatalogo filtro;
  // The hub search: its field lives as long as the page, so a repaint keeps
  // what is typed and the focus.
  GtkWidget* busca = nullptr;
  std::optional<std::vector<ResultadoDaBusca>> resultados;
  bool buscando = false;
  std::string erroDaBusca;

  // Anything a tab keeps across repaints (an open popover, a chosen row).
  std::function<void()> aoFechar;

  // ---- operations of the frame ----
  // True while the page is on screen.
  bool mostrada() const { return raiz != nullptr; }
  // Applies `mudanca` and repaints, only while the page is shown.
  void atualizarPainel(const std::function<void()>& mudanca = {});
  // Rebuilds the shown tab at the next idle moment; several calls make one.
  void repintar();
  void irPara(AbaDaIaLocal aba);
  // While the page is shown: hides the window's top notices and shows `texto`.
  void aviso(const std::string& texto);
  // Restarts the engine with the active model and the stored settings.
  void religar();

  // A section kept across repaints while `assinatura` stays the same, built
  // again only when what it shows changed: a download's progress repaints the
  // page four times a second. Kept alive across tabs; released with the page.
  GtkWidget* guardada(const std::string& chave, const std::string& assinatura,
                      const std::function<GtkWidget*()>& construir);
  // Drops every kept section (the page is closing).
  void soltarGuardadas();

  // Set by the frame.
  std::function<void()> _repintar;
  std::function<void(AbaDaIaLocal)> _irPara;

private:
  struct Guardada {
    std::string assinatura;
    GtkWidget* widget = nullptr; // one reference held
  };
  std::map<std::string, Guardada> guardadas_;
};

// A section card: the icon in a tinted rounded square, the title, an action
// at the row's end, the subtitle, then the children at the card's width.
struct CamposDoCartaoLocal {
  std::string icone; // a symbolic icon name
  std::string titulo;
  std::optional<std::string> subtitulo;
  GtkWidget* acao = nullptr;
  std::vector<GtkWidget*> filhos;
  std::string chave; // the widget name; empty for none
};
GtkWidget* CartaoLocal(CamposDoCartaoLocal campos);
// A small chip: a muted icon and a text on a rounded ground.
GtkWidget* PastilhaLocal(const std::string& icone, const std::string& texto);
// Equal columns: 3 from 1080 px, 2 from 720 px, else 1; 12 px apart.
GtkWidget* GradeLocal(std::vector<GtkWidget*> filhos);

} // namespace zerezi
