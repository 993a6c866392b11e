#include "ui/tela_no_layout/tela_no_layout.hpp"

#include <gtk/gtk.h>

#include <memory>

#include "app/janela/navegador.hpp"
#include "ui/navegador/pilha_de_paginas.hpp"

namespace zerezi {

namespace {

constexpr const char* kFundo = "/fundo-da-area";
constexpr const char* kMarca = "zerezi-dentro-do-layout";
constexpr const char* kIdDaTela = "zerezi-tela";
constexpr const char* kNavegadorDaArea = "zerezi-navegador-da-area";

// Runs once the current frame is done (the area never closes inside a pass).
void depoisDoQuadro(std::function<void()> f) {
  auto* p = new std::function<void()>(std::move(f));
  g_idle_add_full(
      G_PRIORITY_DEFAULT_IDLE,
      +[](gpointer d) -> gboolean {
        (*static_cast<std::function<void()>*>(d))();
        return G_SOURCE_REMOVE;
      },
      p, [](gpointer d) { delete static_cast<std::function<void()>*>(d); });
}

void empilharComoPagina(const std::string& id, const std::function<GtkWidget*()>& construtor, Navegador& navegador,
                        std::function<void()> aoFechar) {
  if (auto* pilha = dynamic_cast<PilhaDePaginas*>(&navegador)) {
    GtkWidget* topo = pilha->paginaAtual();
    const char* idDoTopo = topo ? static_cast<const char*>(g_object_get_data(G_OBJECT(topo), kIdDaTela)) : nullptr;
    if (idDoTopo && id == idDoTopo) return;
  }
  GtkWidget* pagina = construtor ? construtor() : nullptr;
  if (!pagina) {
    if (aoFechar) aoFechar();
    return;
  }
  g_object_set_data_full(G_OBJECT(pagina), kIdDaTela, g_strdup(id.c_str()), g_free);
  if (aoFechar) {
    auto* f = new std::function<void()>(std::move(aoFechar));
    g_object_set_data_full(G_OBJECT(pagina), "zerezi-ao-fechar", f,
                           [](gpointer d) { delete static_cast<std::function<void()>*>(d); });
    g_signal_connect(pagina, "destroy", G_CALLBACK(+[](GtkWidget* w, gpointer) {
                       auto* f = static_cast<std::function<void()>*>(g_object_get_data(G_OBJECT(w), "zerezi-ao-fechar"));
                       if (f && *f) std::exchange(*f, {})();
                     }),
                     nullptr);
  }
  navegador.empilhar(pagina);
}

} // namespace

TelasNoLayout& TelasNoLayout::instance() {
  static TelasNoLayout* t = new TelasNoLayout();
  return *t;
}

void TelasNoLayout::definirHospedaTelas(bool hospeda) {
  if (hospeda == hospedaTelas_) return;
  hospedaTelas_ = hospeda;
  notifyListeners();
}

void TelasNoLayout::abrir(TelaNoLayout tela) {
  auto& t = instance();
  t.atual_ = std::move(tela);
  ++t.contador_;
  t.notifyListeners();
}

void TelasNoLayout::fechar() {
  auto& t = instance();
  if (!t.atual_) return;
  t.atual_.reset();
  t.navegadorDaArea_ = nullptr;
  t.notifyListeners();
}

bool TelasNoLayout::voltar() {
  auto& t = instance();
  if (!t.atual_) return false;
  if (PilhaDePaginas* n = t.navegadorDaArea_) {
    if (n->podeVoltar()) n->desempilhar();
    else fechar();
  } else {
    fechar();
  }
  return true;
}

bool TelasNoLayout::emUso() { return instance().atual_.has_value(); }

void abrirTela(const std::string& id, const std::function<GtkWidget*()>& construtor, Navegador& navegador,
               std::optional<DestinoDoTrilho> destino, std::function<void()> aoFechar) {
  if (TelasNoLayout::instance().hospedaTelas()) {
    // Dialogs and pages over the chat go; the screen opens beside it.
    navegador.voltarAoPrimeiro();
    TelasNoLayout::abrir(TelaNoLayout{id, construtor, destino});
    if (aoFechar) aoFechar();
    return;
  }
  empilharComoPagina(id, construtor, navegador, std::move(aoFechar));
}

GtkWidget* AreaDaTelaNoLayout(const TelaNoLayout& tela) {
  struct Area {
    PilhaDePaginas navegador;
    int geracao = TelasNoLayout::instance().contador();
    base::Ouvivel::Id ouvinte = 0;
  };
  GtkWidget* raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(raiz, ("area-tela-" + std::to_string(TelasNoLayout::instance().contador())).c_str());
  gtk_style_context_add_class(gtk_widget_get_style_context(raiz), "background");
  g_object_set_data(G_OBJECT(raiz), kMarca, GINT_TO_POINTER(1));
  auto* a = new Area();
  g_object_set_data(G_OBJECT(raiz), "zerezi-area", a);
  g_object_set_data(G_OBJECT(raiz), kNavegadorDaArea, &a->navegador);

  GtkWidget* fundo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(fundo, kFundo);
  a->navegador.empilhar(fundo);
  GtkWidget* pagina = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(pagina, ("/tela/" + tela.id).c_str());
  if (GtkWidget* conteudo = tela.construtor ? tela.construtor() : nullptr) {
    gtk_widget_set_name(conteudo, ("tela-no-layout-" + tela.id).c_str());
    gtk_box_pack_start(GTK_BOX(pagina), conteudo, TRUE, TRUE, 0);
  }
  a->navegador.empilhar(pagina);
  gtk_box_pack_start(GTK_BOX(raiz), a->navegador.widget(), TRUE, TRUE, 0);
  TelasNoLayout::instance()._definirNavegadorDaArea(&a->navegador);

  // Back at the background: close, unless a newer screen took the area.
  a->ouvinte = a->navegador.mudancas().adicionarOuvinte([a] {
    if (a->navegador.paginaAtual() != a->navegador.primeiraPagina()) return;
    depoisDoQuadro([geracao = a->geracao] {
      if (TelasNoLayout::instance().contador() == geracao) TelasNoLayout::fechar();
    });
  });
  g_signal_connect(raiz, "destroy", G_CALLBACK(+[](GtkWidget* w, gpointer) {
                     auto* a = static_cast<Area*>(g_object_steal_data(G_OBJECT(w), "zerezi-area"));
                     if (!a) return;
                     g_object_set_data(G_OBJECT(w), kNavegadorDaArea, nullptr);
                     auto& t = TelasNoLayout::instance();
                     if (t.navegadorDaArea() == &a->navegador) t._definirNavegadorDaArea(nullptr);
                     a->navegador.mudancas().removerOuvinte(a->ouvinte);
                     delete a;
                   }),
                   nullptr);
  gtk_widget_show_all(raiz);
  return raiz;
}

GtkWidget* HospedeDasTelas(GtkWidget* conteudo) {
  struct Hospede {
    GtkWidget* raiz;
    GtkWidget* area = nullptr;
    int contadorDaArea = -1;
    base::Ouvivel::Id ouvinte = 0;
    bool mudando = false;
  };
  GtkWidget* raiz = gtk_overlay_new();
  gtk_widget_set_name(raiz, "hospede-das-telas");
  gtk_container_add(GTK_CONTAINER(raiz), conteudo);
  auto* h = new Hospede{raiz};
  g_object_set_data_full(G_OBJECT(raiz), "zerezi-hospede", h, [](gpointer d) { delete static_cast<Hospede*>(d); });

  auto seguir = [h] {
    auto& t = TelasNoLayout::instance();
    const bool mostra = t.atual() && t.hospedaTelas();
    if (h->area && (!mostra || h->contadorDaArea != t.contador())) {
      GtkWidget* velha = std::exchange(h->area, nullptr);
      h->contadorDaArea = -1;
      gtk_widget_destroy(velha);
    }
    if (mostra && !h->area) {
      h->area = AreaDaTelaNoLayout(*t.atual());
      h->contadorDaArea = t.contador();
      gtk_overlay_add_overlay(GTK_OVERLAY(h->raiz), h->area);
      gtk_widget_show(h->area);
    }
    // No longer hosted with a screen open: it goes on as an ordinary page.
    if (t.atual() && !t.hospedaTelas() && !h->mudando) {
      h->mudando = true;
      depoisDoQuadro([geracao = t.contador()] {
        auto& t = TelasNoLayout::instance();
        if (!t.atual() || t.hospedaTelas() || t.contador() != geracao) return;
        TelaNoLayout tela = *t.atual();
        TelasNoLayout::fechar();
        if (Navegador* n = Navegador::raiz())
          empilharComoPagina(tela.id, tela.construtor, *n, {});
      });
    }
    if (!t.atual() || t.hospedaTelas()) h->mudando = false;
  };
  h->ouvinte = TelasNoLayout::instance().adicionarOuvinte(seguir);
  g_signal_connect(raiz, "destroy", G_CALLBACK(+[](GtkWidget* w, gpointer) {
                     auto* h = static_cast<Hospede*>(g_object_get_data(G_OBJECT(w), "zerezi-hospede"));
                     if (!h || !h->ouvinte) return;
                     TelasNoLayout::instance().removerOuvinte(std::exchange(h->ouvinte, 0));
                     h->area = nullptr;
                     TelasNoLayout::instance().definirHospedaTelas(false);
                   }),
                   nullptr);
  seguir();
  return raiz;
}

namespace DentroDoLayout {
bool de(GtkWidget* w) {
  for (; w; w = gtk_widget_get_parent(w))
    if (g_object_get_data(G_OBJECT(w), kMarca)) return true;
  return false;
}
} // namespace DentroDoLayout

Navegador* navegadorDe(GtkWidget* w) {
  for (; w; w = gtk_widget_get_parent(w)) {
    if (auto* n = g_object_get_data(G_OBJECT(w), kNavegadorDaArea)) return static_cast<PilhaDePaginas*>(n);
  }
  return Navegador::raiz();
}

void desempilharDepois(GtkWidget* pagina) {
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      +[](gpointer d) -> gboolean {
        auto* w = static_cast<GtkWidget*>(d);
        if (gtk_widget_get_parent(w))
          if (Navegador* n = navegadorDe(w)) n->desempilhar();
        return G_SOURCE_REMOVE;
      },
      g_object_ref(pagina), g_object_unref);
}

} // namespace zerezi
