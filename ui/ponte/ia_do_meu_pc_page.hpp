#pragma once
// The page "IA do meu PC" of this device's side of the bridge: the paired
// computers with their state and model, pairing by the camera or a pasted
// code, forgetting a computer and the cloud fallback of each.
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "ia_local/ponte/ponte_celular.hpp"
#include "ui/ponte/leitor_do_qr_da_ponte.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;
class PonteCelularApp;

// What the page reads and calls; by default the application's phone side.
class FonteDoIaDoMeuPc {
public:
  virtual ~FonteDoIaDoMeuPc() = default;
  // Told on every change of the paired computers or their states.
  virtual base::Ouvivel& mudancas() = 0;
  virtual std::vector<PcPareado> pcs() const = 0;
  virtual EstadoDoPc estadoDe(const std::string& pc) const = 0;
  virtual std::string motorDe(const std::string& pc) const = 0;
  virtual std::string modeloDe(const std::string& pc) const = 0;
  virtual base::Tarefa<void> atualizar() = 0;
  virtual base::Tarefa<PcPareado> parear(std::string texto) = 0;
  virtual std::string explicarErro(std::exception_ptr erro) const = 0;
  virtual base::Tarefa<void> esquecer(std::string pc) = 0;
  virtual base::Tarefa<void> definirNuvemSeSumir(std::string pc, bool valor) = 0;
};
std::unique_ptr<FonteDoIaDoMeuPc> fonteDoCelular(PonteCelularApp& app);

// Named "ponte-celular-page"; `embutida` inside the settings' pane.
GtkWidget* IaDoMeuPcPage(AppState& estado, bool embutida, std::unique_ptr<FonteDoIaDoMeuPc> fonte,
                         OpcoesDoLeitor leitor = {});
GtkWidget* IaDoMeuPcPage(AppState& estado, bool embutida);

// Registers the page "ia-do-meu-pc" for the settings and connections pages.
void instalarPaginaDoIaDoMeuPc();

} // namespace zerezi
