#include "ui/avisos_na_tela/esconder_avisos.hpp"

#include "ui/avisos_na_tela/faixa_do_topo.hpp"

namespace zerezi {

void esconderAvisos() { FaixasDoTopo::instance().dispensarAvisosDoApp(); }

void esconderAvisos(GtkWidget*) { esconderAvisos(); }

} // namespace zerezi
