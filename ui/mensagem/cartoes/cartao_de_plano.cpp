#include "ui/mensagem/cartoes/cartao_de_plano.hpp"

#include <gtk/gtk.h>

#include "app/chat/cartoes/passos_do_plano.hpp"
#include "textos/idioma.hpp"
#include "ui/mensagem/cartoes/estilo_dos_cartoes.hpp"
#include "ui/mensagem/cartoes/icone_de_atividade.hpp"
#include "ui/mensagem/estilo_da_mensagem.hpp"

namespace zerezi {

GtkWidget* CartaoDePlano(const std::vector<cartoes::PassoDoPlano>& passos) {
  instalarEstiloDosCartoes();
  GtkWidget* cartao = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  gtk_widget_set_name(cartao, "cartao-de-plano");
  adicionarClasse(cartao, "cartao-de-plano");

  GtkWidget* topo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  GtkWidget* icone = gtk_image_new_from_icon_name(nomeDoIcone("checklist"), GTK_ICON_SIZE_MENU);
  adicionarClasse(icone, "dim-label");
  gtk_box_pack_start(GTK_BOX(topo), icone, FALSE, FALSE, 0);
  GtkWidget* titulo = gtk_label_new(t("Plano"));
  gtk_widget_set_name(titulo, "titulo-do-plano-de-passos");
  adicionarClasse(titulo, "titulo-do-plano-de-passos");
  adicionarClasse(titulo, "dim-label");
  gtk_box_pack_start(GTK_BOX(topo), titulo, FALSE, FALSE, 0);
  GtkWidget* contagem = gtk_label_new(cartoes::contagemDoPlano(passos).c_str());
  gtk_widget_set_name(contagem, "contagem-do-plano");
  adicionarClasse(contagem, "contagem-do-plano");
  gtk_box_pack_end(GTK_BOX(topo), contagem, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(cartao), topo, FALSE, FALSE, 0);

  for (const auto& p : passos) {
    GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    gtk_widget_set_name(linha, "passo-do-plano");
    adicionarClasse(linha, ("passo-" + p.estado).c_str());
    g_object_set_data_full(G_OBJECT(linha), "estado", g_strdup(p.estado.c_str()), g_free);
    const char* papel = p.estado == "feito" ? "check-circle" : p.estado == "fazendo" ? "play" : "radio";
    GtkWidget* simbolo = gtk_image_new_from_icon_name(nomeDoIcone(papel), GTK_ICON_SIZE_MENU);
    gtk_image_set_pixel_size(GTK_IMAGE(simbolo), 14);
    gtk_widget_set_valign(simbolo, GTK_ALIGN_START);
    gtk_box_pack_start(GTK_BOX(linha), simbolo, FALSE, FALSE, 0);
    GtkWidget* texto = gtk_label_new(nullptr);
    gtk_widget_set_name(texto, "texto-do-passo");
    adicionarClasse(texto, "texto-do-passo");
    if (p.estado == "feito") {
      char* mk = g_markup_printf_escaped("<s>%s</s>", p.texto.c_str());
      gtk_label_set_markup(GTK_LABEL(texto), mk);
      g_free(mk);
    } else {
      gtk_label_set_text(GTK_LABEL(texto), p.texto.c_str());
    }
    gtk_label_set_xalign(GTK_LABEL(texto), 0);
    gtk_label_set_line_wrap(GTK_LABEL(texto), TRUE);
    gtk_label_set_line_wrap_mode(GTK_LABEL(texto), PANGO_WRAP_WORD_CHAR);
    gtk_box_pack_start(GTK_BOX(linha), texto, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(cartao), linha, FALSE, FALSE, 0);
  }
  gtk_widget_show_all(cartao);
  return cartao;
}

} // namespace zerezi
