#include "ui/ia_local_page/secoes.hpp"

#include <gtk/gtk.h>

#include "ui/ia_local_page/estado_da_pagina.hpp"

namespace zerezi {

Secoes secoesDosModelos(EstadoDaPaginaIaLocal&) { return {}; }
bool temDownloads(IaLocal&) { return false; }
GtkWidget* cartaoDeDownloads(EstadoDaPaginaIaLocal&) { return CartaoLocal({}); }
GtkWidget* SeloCabimento(const std::optional<Veredito>&) { return PastilhaLocal({}, {}); }
GtkWidget* Contador(int) { return PastilhaLocal({}, {}); }

} // namespace zerezi
