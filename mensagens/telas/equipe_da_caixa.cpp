#include "mensagens/telas/equipe_da_caixa.hpp"

#include <gtk/gtk.h>

#include "mensagens/estado/mensageiros.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

std::string rotuloDoPapel(std::string_view papel) {
  if (papel == "dono") return t(std::string_view("Dona da caixa"));
  if (papel == "administrar") return t(std::string_view("Administra"));
  if (papel == "responder") return t(std::string_view("Vê e responde"));
  return t(std::string_view("Só vê"));
}

GtkWidget* sessaoEncerrada() {
  GtkWidget* l = gtk_label_new(t(std::string_view("Entre na sua conta Zerezi para usar Mensagens.")).c_str());
  gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
  g_object_set(l, "margin", 16, nullptr);
  gtk_widget_set_name(l, "mensagens-sessao-encerrada");
  return l;
}

GtkWidget* ContasEEquipe() {
  GtkWidget* b = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_widget_set_name(b, "mensagens-contas-folha");
  return b;
}

GtkWidget* PessoasDaCaixa(const ContaMensageiro& caixa) {
  (void)caixa;
  GtkWidget* b = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_widget_set_name(b, "mensagens-pessoas");
  return b;
}

void mostrarContasEEquipe(GtkWidget* contexto) { (void)contexto; }

} // namespace zerezi
