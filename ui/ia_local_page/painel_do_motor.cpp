#include "ui/ia_local_page/secoes.hpp"

#include <gtk/gtk.h>

#include "ui/ia_local_page/estado_da_pagina.hpp"

namespace zerezi {

Secoes secoesDaVisao(EstadoDaPaginaIaLocal&) { return {}; }
Secoes secoesDoMotor(EstadoDaPaginaIaLocal&) { return {}; }

} // namespace zerezi
