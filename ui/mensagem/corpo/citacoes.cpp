#include "ui/mensagem/corpo/citacoes.hpp"

#include <gtk/gtk.h>

#include <string>

#include "base/texto.hpp"
#include "core/markdown/citacoes.hpp"
#include "core/markdown/links_da_conversa.hpp"
#include "data/registros/web_source.hpp"
#include "textos/idioma.hpp"
#include "ui/mensagem/corpo/link_da_conversa.hpp"
#include "ui/mensagem/estilo_da_mensagem.hpp"

namespace zerezi {
namespace {

struct DadosDaFonte {
  WebSource fonte;
  int numero, total;
};

DadosDaFonte* dadosDe(GtkWidget* w) { return static_cast<DadosDaFonte*>(g_object_get_data(G_OBJECT(w), "fonte")); }

void guardar(GtkWidget* w, const WebSource& f, int numero, int total) {
  g_object_set_data_full(G_OBJECT(w), "fonte", new DadosDaFonte{f, numero, total},
                         [](gpointer p) { delete static_cast<DadosDaFonte*>(p); });
}

std::string tituloOuLink(const WebSource& f) {
  return base::aparar(f.title()).empty() ? f.link() : f.title();
}

GtkWidget* rotulo(const std::string& texto, int linhas, bool negrito = false) {
  GtkWidget* l = gtk_label_new(nullptr);
  if (negrito) {
    char* m = g_markup_printf_escaped("<b>%s</b>", texto.c_str());
    gtk_label_set_markup(GTK_LABEL(l), m);
    g_free(m);
  } else {
    gtk_label_set_text(GTK_LABEL(l), texto.c_str());
  }
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  gtk_label_set_ellipsize(GTK_LABEL(l), PANGO_ELLIPSIZE_END);
  if (linhas > 1) {
    gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
    gtk_label_set_line_wrap_mode(GTK_LABEL(l), PANGO_WRAP_WORD_CHAR);
    gtk_label_set_lines(GTK_LABEL(l), linhas);
  }
  gtk_label_set_max_width_chars(GTK_LABEL(l), 30);
  return l;
}

GtkWidget* globo() { return gtk_image_new_from_icon_name("web-browser-symbolic", GTK_ICON_SIZE_MENU); }

// Only a safe web address reacts; the source's title labels the actions.
void aoClicarNaFonte(GtkButton* b, gpointer) {
  const DadosDaFonte* d = dadosDe(GTK_WIDGET(b));
  if (!d) return;
  if (auto uri = uriWebSeguraDaConversa(d->fonte.link())) mostrarAcoesDoLink(GTK_WIDGET(b), *uri, d->fonte.title());
}

gboolean aoPedirCartao(GtkWidget* w, gint, gint, gboolean, GtkTooltip* dica, gpointer) {
  const DadosDaFonte* d = dadosDe(w);
  if (!d) return FALSE;
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  gtk_widget_set_size_request(caixa, 270, -1);
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_box_pack_start(GTK_BOX(linha), globo(), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linha), rotulo(rotuloDaFonteInline(d->fonte, d->numero), 1, true), TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(linha),
                     gtk_label_new((std::to_string(d->numero) + "/" + std::to_string(d->total)).c_str()), FALSE, FALSE,
                     0);
  gtk_box_pack_start(GTK_BOX(caixa), linha, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), rotulo(tituloOuLink(d->fonte), 3), FALSE, FALSE, 0);
  GtkWidget* host = rotulo(hostDaFonte(d->fonte.link()), 1);
  adicionarClasse(host, "dim-label");
  gtk_box_pack_start(GTK_BOX(caixa), host, FALSE, FALSE, 0);
  gtk_widget_show_all(caixa);
  gtk_tooltip_set_custom(dica, caixa);
  return TRUE;
}

void acessivel(GtkWidget* w, const std::string& nome) {
  if (AtkObject* a = gtk_widget_get_accessible(w)) atk_object_set_name(a, nome.c_str());
}

} // namespace

GtkWidget* FichaDeCitacao(const WebSource& fonte, int numero, int total) {
  GtkWidget* b = gtk_button_new();
  gtk_widget_set_name(b, ("citacao-fonte-" + std::to_string(numero)).c_str());
  adicionarClasse(b, "citacao-fonte");
  gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  gtk_box_pack_start(GTK_BOX(linha), globo(), FALSE, FALSE, 0);
  const std::string r = rotuloDaFonteInline(fonte, numero);
  gtk_box_pack_start(GTK_BOX(linha), gtk_label_new(rotuloCurtoDaFonte(r).c_str()), FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(b), linha);
  guardar(b, fonte, numero, total);
  acessivel(b, r + ": " + fonte.title());
  gtk_widget_set_has_tooltip(b, TRUE);
  g_signal_connect(b, "query-tooltip", G_CALLBACK(aoPedirCartao), nullptr);
  g_signal_connect(b, "clicked", G_CALLBACK(aoClicarNaFonte), nullptr);
  gtk_widget_show_all(b);
  return b;
}

GtkWidget* fileiraDeFichas(const char* nome, int espaco) {
  GtkWidget* fluxo = gtk_flow_box_new();
  gtk_widget_set_name(fluxo, nome);
  gtk_flow_box_set_selection_mode(GTK_FLOW_BOX(fluxo), GTK_SELECTION_NONE);
  gtk_flow_box_set_column_spacing(GTK_FLOW_BOX(fluxo), guint(espaco));
  gtk_flow_box_set_row_spacing(GTK_FLOW_BOX(fluxo), guint(espaco));
  gtk_flow_box_set_max_children_per_line(GTK_FLOW_BOX(fluxo), 64);
  return fluxo;
}

GtkWidget* BibliografiaTextual(const std::vector<WebSource>& fontes) {
  GtkWidget* fluxo = fileiraDeFichas("bibliografia-textual-compacta", 5);
  gtk_widget_set_margin_top(fluxo, 9);
  gtk_container_add(GTK_CONTAINER(fluxo), globo());
  gtk_container_add(GTK_CONTAINER(fluxo), gtk_label_new(t("Fontes da internet")));
  const int total = int(fontes.size());
  for (int i = 0; i < total; ++i) gtk_container_add(GTK_CONTAINER(fluxo), FichaDeCitacao(fontes[std::size_t(i)], i + 1, total));
  gtk_widget_show_all(fluxo);
  return fluxo;
}

GtkWidget* FontesDaResposta(const std::vector<WebSource>& fontes, bool pequenos) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_widget_set_margin_top(caixa, 16);
  GtkWidget* cabeca = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_box_pack_start(GTK_BOX(cabeca), globo(), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(cabeca), gtk_label_new(t("Fontes da internet")), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), cabeca, FALSE, FALSE, 0);
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_widget_set_name(rolagem, pequenos ? "fontes-cartoes-pequenos" : "fontes-cartoes-medios");
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_AUTOMATIC, GTK_POLICY_NEVER);
  gtk_widget_set_size_request(rolagem, -1, pequenos ? 116 : 158);
  GtkWidget* fila = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  const int total = int(fontes.size());
  for (int i = 0; i < total; ++i) {
    const WebSource& f = fontes[std::size_t(i)];
    GtkWidget* cartao = gtk_button_new();
    adicionarClasse(cartao, "cartao-fonte");
    gtk_widget_set_name(cartao, ("cartao-fonte-" + std::to_string(i + 1)).c_str());
    guardar(cartao, f, i + 1, total);
    GtkWidget* corpo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
    const std::string site = base::aparar(f.siteName()).empty() ? hostDaFonte(f.link()) : base::aparar(f.siteName());
    GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    gtk_box_pack_start(GTK_BOX(linha), gtk_label_new(std::to_string(i + 1).c_str()), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(linha), globo(), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(linha), rotulo(site, 1, true), TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(corpo), linha, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(corpo), rotulo(tituloOuLink(f), pequenos ? 2 : 4), FALSE, FALSE, 0);
    if (!pequenos) {
      std::string rodape = base::aparar(f.publishedAt());
      if (rodape.empty()) rodape = base::aparar(f.snippet());
      if (!rodape.empty()) {
        GtkWidget* r = rotulo(rodape, 1);
        adicionarClasse(r, "dim-label");
        gtk_box_pack_end(GTK_BOX(corpo), r, FALSE, FALSE, 0);
      }
    }
    gtk_container_add(GTK_CONTAINER(cartao), corpo);
    acessivel(cartao, site + ": " + f.title());
    gtk_widget_set_size_request(cartao, int(larguraDoCartaoFonte(720, pequenos)), -1);
    if (uriWebSeguraDaConversa(f.link())) g_signal_connect(cartao, "clicked", G_CALLBACK(aoClicarNaFonte), nullptr);
    else gtk_widget_set_sensitive(cartao, FALSE);
    gtk_box_pack_start(GTK_BOX(fila), cartao, FALSE, FALSE, 0);
  }
  gtk_container_add(GTK_CONTAINER(rolagem), fila);
  gtk_box_pack_start(GTK_BOX(caixa), rolagem, FALSE, FALSE, 0);
  // Every card takes the width the strip has; set after the allocation so
  // that no request changes in the middle of one.
  g_object_set_data(G_OBJECT(rolagem), "pequenos", GINT_TO_POINTER(pequenos));
  g_object_set_data(G_OBJECT(rolagem), "fila", fila);
  g_signal_connect(rolagem, "size-allocate", G_CALLBACK(+[](GtkWidget* w, GdkRectangle* a, gpointer) {
                     if (GPOINTER_TO_INT(g_object_get_data(G_OBJECT(w), "largura")) == a->width) return;
                     g_object_set_data(G_OBJECT(w), "largura", GINT_TO_POINTER(a->width));
                     g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, +[](gpointer d) -> gboolean {
                       auto* w = static_cast<GtkWidget*>(d);
                       const bool pequenos = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(w), "pequenos"));
                       const int largura = int(larguraDoCartaoFonte(
                           GPOINTER_TO_INT(g_object_get_data(G_OBJECT(w), "largura")), pequenos));
                       GList* filhos = gtk_container_get_children(
                           GTK_CONTAINER(g_object_get_data(G_OBJECT(w), "fila")));
                       for (GList* l = filhos; l; l = l->next) gtk_widget_set_size_request(GTK_WIDGET(l->data), largura, -1);
                       g_list_free(filhos);
                       return G_SOURCE_REMOVE;
                     }, g_object_ref(w), g_object_unref);
                   }),
                   nullptr);
  gtk_widget_show_all(caixa);
  return caixa;
}

} // namespace zerezi
