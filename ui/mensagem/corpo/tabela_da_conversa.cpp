#include "ui/mensagem/corpo/tabela_da_conversa.hpp"

#include <gtk/gtk.h>

#include <cmath>

#include "core/markdown/links_no_texto.hpp"
#include "core/markdown/tabela_markdown.hpp"
#include "textos/idioma.hpp"
#include "ui/mensagem/estilo_da_mensagem.hpp"

namespace zerezi {
namespace {

std::string escapar(const std::string& s) {
  char* e = g_markup_escape_text(s.c_str(), gssize(s.size()));
  std::string r = e;
  g_free(e);
  return r;
}

struct Tabela {
  std::vector<markdown::LinhaDaTabela> linhas;
  std::string conversaId;
  GtkWidget* raiz = nullptr;
  GtkWidget* grade = nullptr;
  std::vector<std::vector<GtkWidget*>> rotulos; // [row][column]
};

gboolean aoAtivarLink(GtkLabel* l, const char* uri, gpointer) {
  if (uri && linkSeguro(uri)) {
    GtkWidget* janela = gtk_widget_get_toplevel(GTK_WIDGET(l));
    gtk_show_uri_on_window(GTK_IS_WINDOW(janela) ? GTK_WINDOW(janela) : nullptr, uri, GDK_CURRENT_TIME, nullptr);
  }
  return TRUE; // never a local file or another scheme from an answer
}

GtkWidget* novaCelula(bool cabecalho) {
  GtkWidget* celula = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  adicionarClasse(celula, "celula");
  if (cabecalho) adicionarClasse(celula, "cabecalho");
  gtk_widget_set_hexpand(celula, TRUE);
  return celula;
}

GtkWidget* novoRotuloDeCelula() {
  GtkWidget* l = gtk_label_new(nullptr);
  gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
  gtk_label_set_line_wrap_mode(GTK_LABEL(l), PANGO_WRAP_WORD_CHAR);
  gtk_label_set_selectable(GTK_LABEL(l), TRUE);
  gtk_widget_set_valign(l, GTK_ALIGN_CENTER);
  gtk_widget_set_vexpand(l, TRUE);
  g_signal_connect(l, "activate-link", G_CALLBACK(aoAtivarLink), nullptr);
  return l;
}

// Draws the rows into the grid, keeping the cells already there: a table
// that grows as the answer streams changes a few labels, where making every
// cell again costs the toolkit more for each widget the page holds.
void preencherTabela(Tabela& t) {
  const auto partes = markdown::partesDasColunas(t.linhas);
  const int linhas = int(t.linhas.size()), colunas = int(partes.size());
  GList* filhos = gtk_container_get_children(GTK_CONTAINER(t.grade));
  for (GList* f = filhos; f; f = f->next) {
    int c = 0, r = 0;
    gtk_container_child_get(GTK_CONTAINER(t.grade), GTK_WIDGET(f->data), "left-attach", &c, "top-attach", &r, nullptr);
    if (r >= linhas || c >= colunas) gtk_widget_destroy(GTK_WIDGET(f->data));
  }
  g_list_free(filhos);
  t.rotulos.assign(t.linhas.size(), std::vector<GtkWidget*>(partes.size(), nullptr));
  for (int r = 0; r < linhas; ++r) {
    const bool cabecalho = t.linhas[std::size_t(r)].cabecalho;
    for (int c = 0; c < colunas; ++c) {
      GtkWidget* celula = gtk_grid_get_child_at(GTK_GRID(t.grade), c, r);
      if (celula && gtk_style_context_has_class(gtk_widget_get_style_context(celula), "cabecalho") != cabecalho) {
        gtk_widget_destroy(celula);
        celula = nullptr;
      }
      if (!celula) {
        celula = novaCelula(cabecalho);
        gtk_grid_attach(GTK_GRID(t.grade), celula, c, r, 1, 1);
      }
      GList* dentro = gtk_container_get_children(GTK_CONTAINER(celula));
      GtkWidget* l = dentro ? GTK_WIDGET(dentro->data) : nullptr;
      g_list_free(dentro);
      const auto& celulas = t.linhas[std::size_t(r)].celulas;
      if (std::size_t(c) >= celulas.size()) {
        if (l) gtk_widget_destroy(l);
        continue;
      }
      if (!l) {
        l = novoRotuloDeCelula();
        gtk_container_add(GTK_CONTAINER(celula), l);
      }
      const auto& cel = celulas[std::size_t(c)];
      const std::string marcacao = marcacaoDosInlines(cel.inlines, cabecalho);
      if (marcacao != gtk_label_get_label(GTK_LABEL(l))) gtk_label_set_markup(GTK_LABEL(l), marcacao.c_str());
      // The share of the column sets how wide its text may grow.
      const int largura = int(std::lround(partes[std::size_t(c)] * 14));
      if (gtk_label_get_max_width_chars(GTK_LABEL(l)) != largura) gtk_label_set_max_width_chars(GTK_LABEL(l), largura);
      const float x = cel.alinhamento == markdown::Alinhamento::centro    ? 0.5f
                      : cel.alinhamento == markdown::Alinhamento::direita ? 1.0f
                                                                          : 0.0f;
      if (gtk_label_get_xalign(GTK_LABEL(l)) != x) gtk_label_set_xalign(GTK_LABEL(l), x);
      t.rotulos[std::size_t(r)][std::size_t(c)] = l;
    }
  }
  gtk_widget_show_all(t.grade);
}

void aoVisualizar(GtkButton* b, gpointer d) {
  auto* tb = static_cast<Tabela*>(d);
  const ArquivoVisualizavel a = arquivoDaTabela(tb->linhas);
  GtkWidget* topo = gtk_widget_get_toplevel(GTK_WIDGET(b));
  GtkWidget* janela = gtk_dialog_new_with_buttons(a.nome.c_str(), GTK_IS_WINDOW(topo) ? GTK_WINDOW(topo) : nullptr,
                                                  GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                                  t("Fechar"), GTK_RESPONSE_CLOSE, nullptr);
  gtk_widget_set_name(janela, "visualizador-da-tabela");
  gtk_window_set_default_size(GTK_WINDOW(janela), 640, 420);
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  GtkWidget* texto = gtk_text_view_new();
  gtk_text_view_set_editable(GTK_TEXT_VIEW(texto), FALSE);
  gtk_text_view_set_monospace(GTK_TEXT_VIEW(texto), TRUE);
  gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(texto)), a.conteudo.c_str(), int(a.conteudo.size()));
  gtk_container_add(GTK_CONTAINER(rolagem), texto);
  gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(janela))), rolagem, TRUE, TRUE, 0);
  g_signal_connect(janela, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
  gtk_widget_show_all(janela);
}

} // namespace

ArquivoVisualizavel arquivoDaTabela(const std::vector<markdown::LinhaDaTabela>& linhas) {
  return {"tabela-da-conversa.tsv", "text/tab-separated-values", markdown::textoTabuladoDaTabela(linhas)};
}

std::string marcacaoDosInlines(const std::vector<markdown::Inline>& inlines, bool negrito) {
  std::string m = negrito ? "<span weight=\"600\">" : "";
  for (const auto& in : inlines) {
    std::string s = in.tipo == markdown::Inline::Tipo::quebra ? "\n" : escapar(in.texto);
    if (in.tipo == markdown::Inline::Tipo::codigo || in.tipo == markdown::Inline::Tipo::matematica)
      s = "<tt>" + s + "</tt>";
    if (in.estilos & markdown::negrito) s = "<b>" + s + "</b>";
    if (in.estilos & markdown::italico) s = "<i>" + s + "</i>";
    if (in.estilos & markdown::riscado) s = "<s>" + s + "</s>";
    if (!in.link.empty() && linkSeguro(in.link)) s = "<a href=\"" + escapar(in.link) + "\">" + s + "</a>";
    m += s;
  }
  if (negrito) m += "</span>";
  return m;
}

GtkWidget* TabelaDaConversa(const std::vector<markdown::LinhaDaTabela>& linhas, const std::string& conversaId) {
  if (markdown::colunasDaTabela(linhas) == 0) {
    GtkWidget* vazio = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_widget_show(vazio);
    return vazio;
  }
  instalarEstiloDaMensagem();
  auto* tb = new Tabela;
  tb->linhas = linhas;
  tb->conversaId = conversaId;
  tb->raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_widget_set_name(tb->raiz, "tabela-da-conversa");
  GtkWidget* visualizar = gtk_button_new_with_label(t("Visualizar"));
  gtk_button_set_image(GTK_BUTTON(visualizar), gtk_image_new_from_icon_name("window-new-symbolic", GTK_ICON_SIZE_MENU));
  gtk_button_set_always_show_image(GTK_BUTTON(visualizar), TRUE);
  gtk_button_set_relief(GTK_BUTTON(visualizar), GTK_RELIEF_NONE);
  gtk_widget_set_name(visualizar, "visualizar-tabela-chat");
  gtk_widget_set_halign(visualizar, GTK_ALIGN_END);
  g_signal_connect(visualizar, "clicked", G_CALLBACK(aoVisualizar), tb);
  gtk_box_pack_start(GTK_BOX(tb->raiz), visualizar, FALSE, FALSE, 0);
  tb->grade = gtk_grid_new();
  adicionarClasse(tb->grade, "tabela-da-conversa");
  gtk_grid_set_column_homogeneous(GTK_GRID(tb->grade), FALSE);
  gtk_box_pack_start(GTK_BOX(tb->raiz), tb->grade, FALSE, FALSE, 0);
  g_object_set_data_full(G_OBJECT(tb->raiz), "tabela", tb, [](gpointer d) { delete static_cast<Tabela*>(d); });
  preencherTabela(*tb);
  gtk_widget_show_all(tb->raiz);
  return tb->raiz;
}

void atualizarTabelaDaConversa(GtkWidget* tabela, const std::vector<markdown::LinhaDaTabela>& linhas) {
  auto* t = static_cast<Tabela*>(g_object_get_data(G_OBJECT(tabela), "tabela"));
  if (!t || t->linhas == linhas) return;
  t->linhas = linhas;
  preencherTabela(*t);
}

} // namespace zerezi
