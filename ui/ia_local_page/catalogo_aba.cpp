#include "ui/ia_local_page/secoes.hpp"

#include <gtk/gtk.h>

#include "ui/ia_local_page/estado_da_pagina.hpp"

namespace zerezi {

Secoes secoesDoCatalogo(EstadoDaPaginaIaLocal&) { return {}; }
void pedirLicencaEBaixar(EstadoDaPaginaIaLocal&, const ModeloParaBaixar&) {}
std::optional<std::uint32_t> corDaFamilia(EstadoDaPaginaIaLocal&, const std::string&) { return std::nullopt; }
GtkWidget* Vazio(const std::string&, const std::string&, const std::string&) { return CartaoLocal({}); }

} // namespace zerezi
