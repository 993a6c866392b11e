#include "ui/ia_local_page/estado_da_pagina.hpp"

#include <gtk/gtk.h>

#include <exception>
#include <memory>
#include <utility>

#include "base/tarefa.hpp"
#include "ia_local/ia_local.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/avisos_na_tela/esconder_avisos.hpp"

namespace zerezi {

EstadoDaPaginaIaLocal::EstadoDaPaginaIaLocal(AppState& a, IaLocal& i)
    : app(a), ia(i), intencao(IntencaoLocal::papear) {}

EstadoDaPaginaIaLocal::~EstadoDaPaginaIaLocal() { soltarGuardadas(); }

GtkWidget* EstadoDaPaginaIaLocal::guardada(const std::string& chave, const std::string& assinatura,
                                           const std::function<GtkWidget*()>& construir) {
  auto it = guardadas_.find(chave);
  if (it != guardadas_.end() && it->second.assinatura == assinatura) return it->second.widget;
  GtkWidget* novo = construir();
  if (!novo) return nullptr;
  g_object_ref_sink(novo);
  if (it != guardadas_.end()) {
    GtkWidget* velho = it->second.widget;
    it->second = Guardada{assinatura, novo};
    g_object_unref(velho);
  } else {
    guardadas_.emplace(chave, Guardada{assinatura, novo});
  }
  return novo;
}

void EstadoDaPaginaIaLocal::soltarGuardadas() {
  auto todas = std::move(guardadas_);
  guardadas_.clear();
  for (auto& [chave, g] : todas) {
    if (GtkWidget* pai = gtk_widget_get_parent(g.widget)) gtk_container_remove(GTK_CONTAINER(pai), g.widget);
    g_object_unref(g.widget);
  }
}

void EstadoDaPaginaIaLocal::atualizarPainel(const std::function<void()>& mudanca) {
  if (!mostrada()) return;
  if (mudanca) mudanca();
  repintar();
}

// The frame coalesces: many calls before the next idle make one rebuild.
void EstadoDaPaginaIaLocal::repintar() {
  if (mostrada() && _repintar) _repintar();
}

void EstadoDaPaginaIaLocal::irPara(AbaDaIaLocal aba) {
  if (mostrada() && _irPara) _irPara(aba);
}

void EstadoDaPaginaIaLocal::aviso(const std::string& texto) {
  if (!mostrada()) return;
  esconderAvisos();
  AvisoNoTopo a;
  a.texto = texto;
  avisarNoTopo(raiz, std::move(a));
}

namespace estado_da_pagina_ia_local {

base::Tarefa<void> religarAgora(std::weak_ptr<EstadoDaPaginaIaLocal> fraca, IaLocal& ia) {
  try {
    auto passo = ia.ligarMotor();
    co_await std::move(passo);
  } catch (const std::exception&) {
    // The engine shows its own state and error.
  } catch (...) {
  }
  if (auto p = fraca.lock()) p->atualizarPainel([&] { p->ocupado = false; });
}

} // namespace estado_da_pagina_ia_local

void EstadoDaPaginaIaLocal::religar() {
  if (ocupado) return;
  ocupado = true;
  repintar();
  base::disparar(estado_da_pagina_ia_local::religarAgora(weak_from_this(), ia), "religar o motor local");
}

} // namespace zerezi
