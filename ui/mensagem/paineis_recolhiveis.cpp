#include "ui/mensagem/paineis_recolhiveis.hpp"

#include <gtk/gtk.h>

#include "textos/idioma.hpp"
#include "ui/mensagem/cartoes/icone_de_atividade.hpp"
#include "ui/mensagem/estilo_da_mensagem.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace {

constexpr const char* kCss = R"(
.cabecalho-recolhivel { padding: 3px 4px; border-radius: 8px; min-height: 0; }
.painel-do-resumo .cabecalho-recolhivel { border-radius: 10px; }
.rotulo-recolhivel { font-size: 11.5px; opacity: 0.7; }
.texto-do-raciocinio { font-size: 12.5px; opacity: 0.75; border-left: 2px solid alpha(currentColor, 0.35);
  padding: 8px 10px; margin: 4px 0; }
.texto-do-resumo { font-size: 12.5px; opacity: 0.75; border-radius: 12px; padding: 12px;
  background-color: alpha(currentColor, 0.05); }
.linha-do-resumo { background-color: alpha(currentColor, 0.2); min-height: 1px; }
)";

void instalar() {
  instalarEstiloDaMensagem();
  static bool instalado = false;
  if (!instalado) instalado = gtk::instalarCss(kCss);
}

GtkWidget* textoSelecionavel(const std::string& texto, const char* nome, const char* classe) {
  GtkWidget* l = gtk_label_new(texto.c_str());
  gtk_widget_set_name(l, nome);
  adicionarClasse(l, classe);
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
  gtk_label_set_line_wrap_mode(GTK_LABEL(l), PANGO_WRAP_WORD_CHAR);
  gtk_label_set_selectable(GTK_LABEL(l), TRUE);
  return l;
}

// A flat button over `conteudo` that shows and hides `corpo` and turns its chevron.
GtkWidget* cabecalho(GtkWidget* conteudo, GtkWidget* seta, GtkWidget* corpo, const char* nome) {
  GtkWidget* b = gtk_button_new();
  gtk_widget_set_name(b, nome);
  gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
  adicionarClasse(b, "cabecalho-recolhivel");
  gtk_container_add(GTK_CONTAINER(b), conteudo);
  g_object_set_data(G_OBJECT(b), "seta", seta);
  g_signal_connect(b, "clicked", G_CALLBACK(+[](GtkButton* b, gpointer corpo) {
                     const bool aberto = !gtk_widget_get_visible(GTK_WIDGET(corpo));
                     gtk_widget_set_visible(GTK_WIDGET(corpo), aberto);
                     auto* seta = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(b), "seta"));
                     gtk_image_set_from_icon_name(GTK_IMAGE(seta), aberto ? "pan-up-symbolic" : "pan-down-symbolic",
                                                  GTK_ICON_SIZE_MENU);
                   }),
                   corpo);
  return b;
}

GtkWidget* rotuloApagado(const char* texto) {
  GtkWidget* l = gtk_label_new(texto);
  adicionarClasse(l, "rotulo-recolhivel");
  return l;
}

GtkWidget* linhaDoResumo() {
  GtkWidget* s = gtk_separator_new(GTK_ORIENTATION_HORIZONTAL);
  adicionarClasse(s, "linha-do-resumo");
  gtk_widget_set_valign(s, GTK_ALIGN_CENTER);
  return s;
}

} // namespace

GtkWidget* PainelDoRaciocinio(const std::string& texto) {
  instalar();
  GtkWidget* painel = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(painel, "raciocinio");
  gtk_widget_set_margin_bottom(painel, 6);
  GtkWidget* corpo = textoSelecionavel(texto, "texto-do-raciocinio", "texto-do-raciocinio");
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 7);
  EntradasDoIcone icone;
  icone.pensamento = true;
  icone.tamanho = 23;
  gtk_box_pack_start(GTK_BOX(linha), IconeDeAtividade(icone), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linha), rotuloApagado(t("raciocínio")), FALSE, FALSE, 0);
  GtkWidget* seta = gtk_image_new_from_icon_name("pan-down-symbolic", GTK_ICON_SIZE_MENU);
  gtk_box_pack_start(GTK_BOX(linha), seta, FALSE, FALSE, 0);
  GtkWidget* cab = cabecalho(linha, seta, corpo, "cabecalho-do-raciocinio");
  gtk_widget_set_halign(cab, GTK_ALIGN_START);
  gtk_box_pack_start(GTK_BOX(painel), cab, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(painel), corpo, FALSE, FALSE, 0);
  gtk_widget_show_all(painel);
  gtk_widget_hide(corpo);
  gtk_widget_set_no_show_all(corpo, TRUE);
  return painel;
}

GtkWidget* PainelDoResumo(const std::string& texto) {
  instalar();
  GtkWidget* painel = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_widget_set_name(painel, "resumo-da-conversa");
  adicionarClasse(painel, "painel-do-resumo");
  gtk_widget_set_margin_start(painel, 12);
  gtk_widget_set_margin_end(painel, 12);
  gtk_widget_set_margin_top(painel, 14);
  gtk_widget_set_margin_bottom(painel, 6);
  GtkWidget* corpo = textoSelecionavel(texto, "texto-do-resumo", "texto-do-resumo");
  // The centre takes six shares of the width; each line one.
  GtkWidget* linha = gtk_grid_new();
  gtk_grid_set_column_homogeneous(GTK_GRID(linha), TRUE);
  gtk_widget_set_hexpand(linha, TRUE);
  GtkWidget* centro = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_widget_set_halign(centro, GTK_ALIGN_CENTER);
  gtk_box_pack_start(GTK_BOX(centro), gtk_image_new_from_icon_name("view-restore-symbolic", GTK_ICON_SIZE_MENU), FALSE,
                     FALSE, 0);
  gtk_box_pack_start(GTK_BOX(centro), rotuloApagado(t("conversa compactada")), FALSE, FALSE, 0);
  GtkWidget* seta = gtk_image_new_from_icon_name("pan-down-symbolic", GTK_ICON_SIZE_MENU);
  gtk_box_pack_start(GTK_BOX(centro), seta, FALSE, FALSE, 0);
  gtk_grid_attach(GTK_GRID(linha), linhaDoResumo(), 0, 0, 1, 1);
  gtk_grid_attach(GTK_GRID(linha), centro, 1, 0, 6, 1);
  gtk_grid_attach(GTK_GRID(linha), linhaDoResumo(), 7, 0, 1, 1);
  gtk_box_pack_start(GTK_BOX(painel), cabecalho(linha, seta, corpo, "cabecalho-do-resumo"), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(painel), corpo, FALSE, FALSE, 0);
  gtk_widget_show_all(painel);
  gtk_widget_hide(corpo);
  gtk_widget_set_no_show_all(corpo, TRUE);
  return painel;
}

} // namespace zerezi
