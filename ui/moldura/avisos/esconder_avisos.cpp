#include "ui/moldura/avisos/esconder_avisos.hpp"

#include "ui/moldura/avisos/faixa_do_topo.hpp"

namespace zerezi {

void esconderAvisos() { FaixasDoTopo::instance().dispensarAvisosDoApp(); }

void esconderAvisos(GtkWidget*) { esconderAvisos(); }

} // namespace zerezi
