#pragma once
// What the chip and the card share: their look by state and the way they
// follow the missions and the tasks while they are on screen.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/ouvivel.hpp"
#include "core/missoes/missoes_longas.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi::objetivo_conversa {

// Waiting for the person: paused, waiting to go on, or at a limit.
bool pedeAtencao(EstadoMissaoLonga estado);
// The CSS colour and icon of a state.
const char* corDoEstado(EstadoMissaoLonga estado);
const char* iconeDoEstado(EstadoMissaoLonga estado);
std::string tituloDoEstado(EstadoMissaoLonga estado);
std::int64_t agoraMs();
// Pango markup for a time in tabular digits.
std::string marcacaoDoTempo(const std::string& tempo);

// Follows the missions, the tasks and the application state while `alvo` is
// mapped: changes are gathered into one redraw shortly after; a one-second
// tick redraws while `correndo` says the shown mission is running. Freed
// with the widget it is attached to.
class OuveTarefaLonga {
public:
  OuveTarefaLonga(base::Ouvivel& estado, std::function<void()> redesenhar, std::function<bool()> correndo);
  ~OuveTarefaLonga();
  OuveTarefaLonga(const OuveTarefaLonga&) = delete;
  OuveTarefaLonga& operator=(const OuveTarefaLonga&) = delete;

  // Starts and stops with `alvo`'s mapping; `dono` owns this object.
  void seguir(GtkWidget* alvo, GtkWidget* dono);
  bool ligado() const { return tique_ != 0; }

private:
  void ligar();
  void desligar();
  void agendar();

  base::Ouvivel& estado_;
  std::function<void()> redesenhar_;
  std::function<bool()> correndo_;
  std::vector<std::pair<base::Ouvivel*, base::Ouvivel::Id>> ouvintes_;
  unsigned tique_ = 0;
  unsigned adiamento_ = 0;
};

} // namespace zerezi::objetivo_conversa
