#include "ui/mensagem/corpo/texto_memoria_paginado.hpp"

#include <gtk/gtk.h>

#include <vector>

#include "base/texto.hpp"
#include "core/markdown/texto_paginado.hpp"
#include "textos/idioma.hpp"

namespace zerezi {
namespace {

struct Paginado {
  std::string texto;
  std::vector<PaginaDoTexto> paginas;
  int atual = 0;
  GtkWidget* raiz = nullptr;
  GtkWidget* controles = nullptr;
  GtkWidget* posicao = nullptr;
  GtkWidget* botoes[4] = {};
  GtkTextBuffer* buffer = nullptr;
};

Paginado* paginadoDe(GtkWidget* w) { return static_cast<Paginado*>(g_object_get_data(G_OBJECT(w), "paginado")); }

std::string trocar(std::string s, const std::string& de, const std::string& por) {
  if (auto i = s.find(de); i != std::string::npos) s.replace(i, de.size(), por);
  return s;
}

void mostrar(Paginado& p) {
  const int total = int(p.paginas.size());
  p.atual = std::clamp(p.atual, 0, total - 1);
  gtk_widget_set_visible(p.controles, total > 1);
  const std::string posicao =
      trocar(trocar(t("Parte {atual} de {total}"), "{atual}", std::to_string(p.atual + 1)), "{total}", std::to_string(total));
  gtk_label_set_text(GTK_LABEL(p.posicao), posicao.c_str());
  gtk_widget_set_sensitive(p.botoes[0], p.atual > 0);
  gtk_widget_set_sensitive(p.botoes[1], p.atual > 0);
  gtk_widget_set_sensitive(p.botoes[2], p.atual < total - 1);
  gtk_widget_set_sensitive(p.botoes[3], p.atual < total - 1);
  const auto& pg = p.paginas[std::size_t(p.atual)];
  gtk_text_buffer_set_text(p.buffer, p.texto.data() + pg.inicioByte, int(pg.fimByte - pg.inicioByte));
}

void aoIr(GtkButton* b, gpointer d) {
  auto& p = *static_cast<Paginado*>(d);
  const int total = int(p.paginas.size());
  const int qual = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(b), "qual"));
  p.atual = qual == 0 ? 0 : qual == 1 ? p.atual - 1 : qual == 2 ? p.atual + 1 : total - 1;
  mostrar(p);
}

} // namespace

GtkWidget* TextoMemoriaPaginado(const std::string& texto) {
  auto* p = new Paginado;
  p->raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_widget_set_name(p->raiz, "texto-memoria-paginado");
  g_object_set_data_full(G_OBJECT(p->raiz), "paginado", p, [](gpointer d) { delete static_cast<Paginado*>(d); });
  p->controles = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  gtk_widget_set_name(p->controles, "texto-memoria-controles");
  gtk_widget_set_no_show_all(p->controles, TRUE);
  p->posicao = gtk_label_new(nullptr);
  gtk_widget_set_name(p->posicao, "texto-memoria-posicao");
  gtk_box_pack_start(GTK_BOX(p->controles), p->posicao, FALSE, FALSE, 0);
  const char* icones[] = {"go-first-symbolic", "go-previous-symbolic", "go-next-symbolic", "go-last-symbolic"};
  const char* dicas[] = {"Primeira parte", "Parte anterior", "Próxima parte", "Última parte"};
  const char* nomes[] = {"texto-memoria-primeira", "texto-memoria-anterior", "texto-memoria-proxima",
                         "texto-memoria-ultima"};
  for (int i = 0; i < 4; ++i) {
    GtkWidget* b = gtk_button_new_from_icon_name(icones[i], GTK_ICON_SIZE_BUTTON);
    gtk_widget_set_name(b, nomes[i]);
    gtk_widget_set_tooltip_text(b, t(dicas[i]));
    if (AtkObject* a = gtk_widget_get_accessible(b)) atk_object_set_name(a, t(dicas[i]));
    gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
    g_object_set_data(G_OBJECT(b), "qual", GINT_TO_POINTER(i));
    g_signal_connect(b, "clicked", G_CALLBACK(aoIr), p);
    gtk_box_pack_start(GTK_BOX(p->controles), b, FALSE, FALSE, 0);
    gtk_widget_show(b);
    p->botoes[i] = b;
  }
  gtk_widget_show(p->posicao);
  gtk_box_pack_start(GTK_BOX(p->raiz), p->controles, FALSE, FALSE, 0);
  GtkWidget* v = gtk_text_view_new();
  gtk_widget_set_name(v, "texto-memoria-pagina");
  gtk_text_view_set_editable(GTK_TEXT_VIEW(v), FALSE);
  gtk_text_view_set_cursor_visible(GTK_TEXT_VIEW(v), FALSE);
  gtk_text_view_set_monospace(GTK_TEXT_VIEW(v), TRUE);
  gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(v), GTK_WRAP_WORD_CHAR);
  gtk_text_view_set_pixels_inside_wrap(GTK_TEXT_VIEW(v), 6);
  gtk_text_view_set_pixels_below_lines(GTK_TEXT_VIEW(v), 6);
  p->buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(v));
  gtk_box_pack_start(GTK_BOX(p->raiz), v, TRUE, TRUE, 0);
  definirTextoMemoriaPaginado(p->raiz, texto);
  gtk_widget_show_all(p->raiz);
  return p->raiz;
}

void definirTextoMemoriaPaginado(GtkWidget* vista, const std::string& texto) {
  Paginado* p = paginadoDe(vista);
  if (!p) return;
  const std::string valido = base::utf8Leniente(texto);
  if (!p->paginas.empty() && valido == p->texto) return;
  p->texto = valido;
  p->paginas = paginasDoTexto(p->texto);
  p->atual = 0;
  mostrar(*p);
}

int paginaDoTextoMemoria(GtkWidget* vista) {
  Paginado* p = paginadoDe(vista);
  return p ? p->atual : 0;
}

} // namespace zerezi
