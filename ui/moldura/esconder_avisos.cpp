#include "ui/moldura/esconder_avisos.hpp"

#include "ui/moldura/faixa_do_topo.hpp"

namespace zerezi {

void esconderAvisos() { FaixasDoTopo::instance().dispensarAvisosDoApp(); }

void esconderAvisos(GtkWidget*) { esconderAvisos(); }

} // namespace zerezi
