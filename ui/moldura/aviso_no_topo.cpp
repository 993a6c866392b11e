#include "ui/moldura/aviso_no_topo.hpp"

#include <gtk/gtk.h>

#include "app/janela/navegador.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace {

constexpr guint kTransicaoMs = 200;

FaixasDoTopo::Provedor& provedor() {
  static FaixasDoTopo::Provedor p;
  return p;
}

// The column of notices on an overlay, made on first use.
GtkWidget* colunaDe(GtkWidget* sobreposicao) {
  auto* coluna = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(sobreposicao), "zerezi-faixas"));
  if (coluna) return coluna;
  coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_widget_set_name(coluna, "faixas_do_topo");
  gtk_widget_set_halign(coluna, GTK_ALIGN_CENTER);
  gtk_widget_set_valign(coluna, GTK_ALIGN_START);
  gtk_widget_set_margin_top(coluna, 12);
  gtk_overlay_add_overlay(GTK_OVERLAY(sobreposicao), coluna);
  gtk_widget_show(coluna);
  g_object_set_data(G_OBJECT(sobreposicao), "zerezi-faixas", coluna);
  // Forget it when it goes with its overlay.
  g_signal_connect(coluna, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer o) {
                     g_object_set_data(G_OBJECT(o), "zerezi-faixas", nullptr);
                   }),
                   sobreposicao);
  return coluna;
}

struct Notice {
  GtkWidget* revelador;
  std::function<void()> acao;
  guint relogio = 0;
  bool saindo = false;
};

void aoSumir(GObject* o, GParamSpec*, gpointer) {
  if (!gtk_revealer_get_child_revealed(GTK_REVEALER(o))) gtk_widget_destroy(GTK_WIDGET(o));
}

void esconder(Notice* n) {
  if (n->saindo) return;
  n->saindo = true;
  if (n->relogio) g_source_remove(n->relogio);
  n->relogio = 0;
  if (!gtk_revealer_get_child_revealed(GTK_REVEALER(n->revelador)) &&
      !gtk_revealer_get_reveal_child(GTK_REVEALER(n->revelador))) {
    gtk_widget_destroy(n->revelador);
    return;
  }
  g_signal_connect(n->revelador, "notify::child-revealed", G_CALLBACK(aoSumir), nullptr);
  gtk_revealer_set_reveal_child(GTK_REVEALER(n->revelador), FALSE);
}

GtkWidget* mostrar(GtkWidget* sobreposicao, AvisoNoTopo aviso) {
  GtkWidget* revelador = gtk_revealer_new();
  gtk_widget_set_name(revelador, "aviso_no_topo");
  gtk_revealer_set_transition_type(GTK_REVEALER(revelador), GTK_REVEALER_TRANSITION_TYPE_SLIDE_DOWN);
  gtk_revealer_set_transition_duration(GTK_REVEALER(revelador), kTransicaoMs);

  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
  gtk_style_context_add_class(gtk_widget_get_style_context(caixa), "aviso");
  GtkWidget* texto = gtk_label_new(aviso.texto.c_str());
  gtk_widget_set_name(texto, "aviso_texto");
  gtk_label_set_line_wrap(GTK_LABEL(texto), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(texto), 70);
  gtk_box_pack_start(GTK_BOX(caixa), texto, TRUE, TRUE, 0);

  auto* n = new Notice{revelador, std::move(aviso.acao)};
  g_object_set_data_full(G_OBJECT(revelador), "zerezi-aviso", n, [](gpointer p) {
    auto* n = static_cast<Notice*>(p);
    if (n->relogio) g_source_remove(n->relogio);
    delete n;
  });

  if (!aviso.rotuloDaAcao.empty()) {
    GtkWidget* botao = gtk_button_new_with_label(aviso.rotuloDaAcao.c_str());
    gtk_widget_set_name(botao, "aviso_acao");
    g_signal_connect(botao, "clicked", G_CALLBACK(+[](GtkButton*, gpointer d) {
                       auto* n = static_cast<Notice*>(d);
                       auto acao = n->acao;
                       esconder(n);
                       if (acao) acao();
                     }),
                     n);
    gtk_box_pack_start(GTK_BOX(caixa), botao, FALSE, FALSE, 0);
  }
  if (aviso.persistente || !aviso.rotuloDaAcao.empty()) {
    GtkWidget* fechar = gtk_button_new_from_icon_name("window-close-symbolic", GTK_ICON_SIZE_BUTTON);
    gtk_widget_set_name(fechar, "aviso_fechar");
    gtk_widget_set_tooltip_text(fechar, t("Fechar"));
    gtk_button_set_relief(GTK_BUTTON(fechar), GTK_RELIEF_NONE);
    g_signal_connect(fechar, "clicked",
                     G_CALLBACK(+[](GtkButton*, gpointer d) { esconder(static_cast<Notice*>(d)); }), n);
    gtk_box_pack_start(GTK_BOX(caixa), fechar, FALSE, FALSE, 0);
  }
  gtk_container_add(GTK_CONTAINER(revelador), caixa);
  gtk_widget_show_all(revelador);
  gtk_box_pack_start(GTK_BOX(colunaDe(sobreposicao)), revelador, FALSE, FALSE, 0);
  gtk_revealer_set_reveal_child(GTK_REVEALER(revelador), TRUE);

  if (!aviso.persistente) {
    const auto ms = aviso.duracao.count() > 0 ? static_cast<guint>(aviso.duracao.count()) : 1u;
    n->relogio = g_timeout_add(ms, +[](gpointer d) -> gboolean {
      auto* n = static_cast<Notice*>(d);
      n->relogio = 0;
      esconder(n);
      return G_SOURCE_REMOVE;
    }, n);
  }
  return revelador;
}

GtkWidget* sobreposicaoAcima(GtkWidget* w) {
  for (; w; w = gtk_widget_get_parent(w)) {
    if (GTK_IS_OVERLAY(w)) return w;
  }
  return nullptr;
}

} // namespace

void FaixasDoTopo::instalar(Provedor p) { provedor() = std::move(p); }

GtkWidget* FaixasDoTopo::sobreposicao() {
  auto& p = provedor();
  GtkWidget* o = p ? p() : nullptr;
  return o && GTK_IS_OVERLAY(o) ? o : nullptr;
}

void avisarNoTopo(AvisoNoTopo aviso) {
  GtkWidget* o = FaixasDoTopo::sobreposicao();
  if (!o) {
    Navegador* n = Navegador::raiz();
    o = n ? n->sobreposicao() : nullptr;
  }
  if (o && GTK_IS_OVERLAY(o)) mostrar(o, std::move(aviso));
}

GtkWidget* avisarNoTopo(GtkWidget* tela, AvisoNoTopo aviso) {
  GtkWidget* o = FaixasDoTopo::sobreposicao();
  if (!o) o = sobreposicaoAcima(tela);
  return o ? mostrar(o, std::move(aviso)) : nullptr;
}

} // namespace zerezi
