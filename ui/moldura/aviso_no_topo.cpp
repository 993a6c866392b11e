#include "ui/moldura/aviso_no_topo.hpp"

namespace zerezi {

void avisarNoTopo(AvisoNoTopo) {}

} // namespace zerezi
