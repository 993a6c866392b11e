#pragma once
// The report panel: a screenshot of the application is taken first, then the
// panel slides in from the right over the window, behind a dimmed barrier
// that closes it. One panel at a time in the process.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/tarefa.hpp"
#include "vexo/midia_do_relato.hpp"
#include "vexo/nucleo/modelos.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class Navegador;
class VexoApi;
class VexoSessao;

struct EntradasDosRelatos {
  VexoAmbiente ambiente;
  std::function<void()> aposCriar;
  std::shared_ptr<const VexoApi> api;
  // The file picker's attachment, none when nothing was chosen.
  std::function<base::Tarefa<std::optional<VexoAnexo>>(GtkWidget* contexto)> anexar;
  CompositorDoRelato compositor;
  std::shared_ptr<VexoSessao> sessao;
  std::function<GtkWidget*(GtkWidget* campo, std::function<void()> enviar)> teclado;
  std::function<std::optional<std::string>(std::string_view chave)> traduzir;
};

class VexoRelatos {
public:
  static constexpr int kLargura = 420;
  static constexpr int kJanelaEstreita = 600;
  static constexpr int kDeslizarMs = 180;

  // Completes after the panel's closing slide; at once when a panel is
  // already open. VexoFalha "conta_alterada" when the session no longer holds.
  static base::Tarefa<void> abrir(Navegador* contexto, EntradasDosRelatos entradas);

  static bool aberto();
  // The panel's width in a window this wide.
  static int largura(int larguraDaJanela) { return larguraDaJanela >= kJanelaEstreita ? kLargura : larguraDaJanela; }
};

} // namespace zerezi
