#include "ui/moldura/telas_no_layout.hpp"

#include <gtk/gtk.h>

#include <cstring>

#include "app/janela/navegador.hpp"
#include "ui/navegador/pilha_de_paginas.hpp"

namespace zerezi {

bool TelasNoLayout::emUso() { return false; }
void TelasNoLayout::fechar() {}
bool TelasNoLayout::voltar() { return false; }

void abrirTela(const std::string& id, const std::function<GtkWidget*()>& construtor, Navegador& navegador,
               std::optional<DestinoDoTrilho>) {
  if (auto* pilha = dynamic_cast<PilhaDePaginas*>(&navegador)) {
    GtkWidget* topo = pilha->paginaAtual();
    const char* idDoTopo = topo ? static_cast<const char*>(g_object_get_data(G_OBJECT(topo), "zerezi-tela")) : nullptr;
    if (idDoTopo && id == idDoTopo) return;
  }
  GtkWidget* pagina = construtor ? construtor() : nullptr;
  if (!pagina) return;
  g_object_set_data_full(G_OBJECT(pagina), "zerezi-tela", g_strdup(id.c_str()), g_free);
  navegador.empilhar(pagina);
}

} // namespace zerezi
