#include "ui/chat/compositor/contexto_conversa.hpp"

#include <gtk/gtk.h>

#include <string>

#include "app/chat/compositor/janela_de_contexto.hpp"
#include "textos/idioma.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace {

constexpr int kAlturaDaBarra = 5;
constexpr double kCantoDaBarra = 3;

void argb(cairo_t* cr, std::uint32_t cor, double opacidade = 1) {
  cairo_set_source_rgba(cr, ((cor >> 16) & 0xFF) / 255.0, ((cor >> 8) & 0xFF) / 255.0, (cor & 0xFF) / 255.0,
                        ((cor >> 24) & 0xFF) / 255.0 * opacidade);
}

// The numbers the bar draws, kept on the widget.
struct Barra {
  std::int64_t total = 0, mensagens = 0, sistema = 0, resumo = 0;
};

gboolean desenharBarra(GtkWidget* w, cairo_t* cr, gpointer dado) {
  const auto* b = static_cast<const Barra*>(dado);
  const double largura = gtk_widget_get_allocated_width(w);
  GtkStyleContext* estilo = gtk_widget_get_style_context(w);
  GdkRGBA texto;
  gtk_style_context_get_color(estilo, gtk_style_context_get_state(estilo), &texto);
  gtk::retanguloArredondado(cr, 0, 0, largura, kAlturaDaBarra, kCantoDaBarra);
  cairo_clip_preserve(cr);
  cairo_set_source_rgba(cr, texto.red, texto.green, texto.blue, 0.14);
  cairo_fill(cr);
  const auto s = segmentosDaBarra(b->total, b->mensagens, b->sistema, b->resumo, largura);
  double x = 0;
  for (auto [largo, cor] : {std::pair{s.mensagens, kCorMensagens}, std::pair{s.sistema, kCorSistema},
                            std::pair{s.resumo, kCorResumo}}) {
    if (largo <= 0) continue;
    cairo_rectangle(cr, x, 0, largo, kAlturaDaBarra);
    argb(cr, cor);
    cairo_fill(cr);
    x += largo;
  }
  return FALSE;
}

GtkWidget* barraSegmentada(const PainelDaJanela& p) {
  auto* b = new Barra{.total = p.totalDaBarra};
  for (const auto& l : p.linhas) {
    if (l.cor == CorDoComponente::mensagens) b->mensagens = l.tokens;
    if (l.cor == CorDoComponente::sistema) b->sistema = l.tokens;
    if (l.cor == CorDoComponente::resumo) b->resumo = l.tokens;
  }
  GtkWidget* area = gtk_drawing_area_new();
  gtk_widget_set_name(area, "contexto-barra");
  gtk_widget_set_size_request(area, -1, kAlturaDaBarra);
  g_object_set_data_full(G_OBJECT(area), "zerezi-barra", b, [](gpointer d) { delete static_cast<Barra*>(d); });
  g_signal_connect(area, "draw", G_CALLBACK(desenharBarra), b);
  return area;
}

gboolean desenharAmostra(GtkWidget* w, cairo_t* cr, gpointer dado) {
  const auto cor = static_cast<std::uint32_t>(GPOINTER_TO_UINT(dado));
  gtk::retanguloArredondado(cr, 0, 0, 8, 8, 2);
  if (cor == 0) {
    // The free space: the theme's muted outline.
    GtkStyleContext* estilo = gtk_widget_get_style_context(w);
    GdkRGBA texto;
    gtk_style_context_get_color(estilo, gtk_style_context_get_state(estilo), &texto);
    cairo_set_source_rgba(cr, texto.red, texto.green, texto.blue, 0.3);
  } else {
    argb(cr, cor);
  }
  cairo_fill(cr);
  return FALSE;
}

const char* nomeDaLinha(CorDoComponente c) {
  switch (c) {
  case CorDoComponente::mensagens: return "contexto-mensagens";
  case CorDoComponente::sistema: return "contexto-sistema";
  case CorDoComponente::resumo: return "contexto-resumo";
  case CorDoComponente::livre: break;
  }
  return "contexto-livre";
}

std::uint32_t corDaLinha(CorDoComponente c) {
  switch (c) {
  case CorDoComponente::mensagens: return kCorMensagens;
  case CorDoComponente::sistema: return kCorSistema;
  case CorDoComponente::resumo: return kCorResumo;
  case CorDoComponente::livre: break;
  }
  return 0;
}

GtkWidget* rotulo(const std::string& texto, const char* nome = nullptr) {
  GtkWidget* l = gtk_label_new(texto.c_str());
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  if (nome) gtk_widget_set_name(l, nome);
  return l;
}

GtkWidget* linhaDoComponente(const LinhaDoComponente& l) {
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_widget_set_name(linha, nomeDaLinha(l.cor));
  GtkWidget* amostra = gtk_drawing_area_new();
  gtk_widget_set_size_request(amostra, 8, 8);
  gtk_widget_set_valign(amostra, GTK_ALIGN_CENTER);
  g_signal_connect(amostra, "draw", G_CALLBACK(desenharAmostra), GUINT_TO_POINTER(corDaLinha(l.cor)));
  gtk_box_pack_start(GTK_BOX(linha), amostra, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linha), rotulo(l.rotulo), TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(linha), rotulo(l.valor, "valor"), FALSE, FALSE, 0);
  GtkWidget* pct = rotulo(l.percentual, "percentual");
  gtk_label_set_xalign(GTK_LABEL(pct), 1);
  gtk_widget_set_size_request(pct, 42, -1);
  gtk_style_context_add_class(gtk_widget_get_style_context(pct), "titulo");
  gtk_box_pack_start(GTK_BOX(linha), pct, FALSE, FALSE, 0);
  return linha;
}

GtkWidget* listaDoRecurso(const char* nome, const char* icone, const ListaDoRecurso& r) {
  GtkWidget* cabeca = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_box_pack_start(GTK_BOX(cabeca), gtk_image_new_from_icon_name(icone, GTK_ICON_SIZE_MENU), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(cabeca), rotulo(r.titulo), TRUE, TRUE, 0);
  gtk_box_pack_end(GTK_BOX(cabeca), rotulo(std::to_string(r.contagem), "contagem"), FALSE, FALSE, 0);
  GtkWidget* sanfona = gtk_expander_new(nullptr);
  gtk_widget_set_name(sanfona, nome);
  gtk_expander_set_label_widget(GTK_EXPANDER(sanfona), cabeca);
  gtk_expander_set_label_fill(GTK_EXPANDER(sanfona), TRUE);
  gtk_widget_set_size_request(sanfona, -1, 34);
  std::string texto;
  for (const auto& i : r.itens) texto += (texto.empty() ? "" : "\n") + i;
  GtkWidget* itens = rotulo(r.itens.empty() ? r.vazio : texto, "itens");
  gtk_label_set_line_wrap(GTK_LABEL(itens), TRUE);
  gtk_label_set_selectable(GTK_LABEL(itens), TRUE);
  gtk_widget_set_margin_start(itens, 24);
  if (r.itens.empty()) gtk_style_context_add_class(gtk_widget_get_style_context(itens), "dim-label");
  gtk_container_add(GTK_CONTAINER(sanfona), itens);
  return sanfona;
}

} // namespace

GtkWidget* PainelJanelaContexto(const PainelDaJanela& p) {
  GtkWidget* painel = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(painel, "janela-de-contexto");

  GtkWidget* cabeca = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  GtkWidget* titulo = rotulo(t("Janela de contexto"));
  gtk_style_context_add_class(gtk_widget_get_style_context(titulo), "titulo");
  gtk_box_pack_start(GTK_BOX(cabeca), titulo, TRUE, TRUE, 0);
  gtk_box_pack_end(GTK_BOX(cabeca), rotulo(p.cabecalho, "contexto-cabecalho"), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(painel), cabeca, FALSE, FALSE, 0);

  GtkWidget* barra = barraSegmentada(p);
  gtk_widget_set_margin_top(barra, 7);
  gtk_box_pack_start(GTK_BOX(painel), barra, FALSE, FALSE, 0);

  GtkWidget* linhas = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  gtk_widget_set_margin_top(linhas, 10);
  for (const auto& l : p.linhas) gtk_box_pack_start(GTK_BOX(linhas), linhaDoComponente(l), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(painel), linhas, FALSE, FALSE, 0);

  GtkWidget* nota = rotulo(p.nota, "contexto-nota");
  gtk_label_set_line_wrap(GTK_LABEL(nota), TRUE);
  gtk_style_context_add_class(gtk_widget_get_style_context(nota), "dim-label");
  gtk_widget_set_margin_top(nota, 8);
  gtk_box_pack_start(GTK_BOX(painel), nota, FALSE, FALSE, 0);

  GtkWidget* divisor = gtk_separator_new(GTK_ORIENTATION_HORIZONTAL);
  gtk_widget_set_margin_top(divisor, 8);
  gtk_box_pack_start(GTK_BOX(painel), divisor, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(painel), listaDoRecurso("recurso-ferramentas", "applications-engineering-symbolic", p.ferramentas),
                     FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(painel), listaDoRecurso("recurso-arquivos", "mail-attachment-symbolic", p.arquivos), FALSE,
                     FALSE, 0);
  gtk_box_pack_start(GTK_BOX(painel), listaDoRecurso("recurso-compactacao", "view-restore-symbolic", p.compactacao),
                     FALSE, FALSE, 0);
  return painel;
}

} // namespace zerezi
