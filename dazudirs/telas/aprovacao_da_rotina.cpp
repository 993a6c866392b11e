#include "dazudirs/telas/aprovacao_da_rotina.hpp"

#include <gtk/gtk.h>

#include "dazudirs/rotinas_no_pc.hpp"
#include "textos/idioma.hpp"
#include "ui/dialogos/aguarda_resposta.hpp"
#include "ui/vista/resposta_do_dialogo.hpp"

namespace zerezi {

namespace {

void nomear(GtkWidget* w, const char* nome, const std::string& acessivel) {
  gtk_widget_set_name(w, nome);
  if (AtkObject* a = gtk_widget_get_accessible(w)) atk_object_set_name(a, acessivel.c_str());
}

// A caption over a value the person may select and copy, never edit.
void campo(GtkWidget* caixa, const char* nome, const std::string& rotulo, const std::string& valor) {
  GtkWidget* titulo = gtk_label_new(rotulo.c_str());
  gtk_label_set_xalign(GTK_LABEL(titulo), 0);
  gtk_style_context_add_class(gtk_widget_get_style_context(titulo), "dim-label");
  GtkWidget* texto = gtk_label_new(valor.c_str());
  gtk_label_set_xalign(GTK_LABEL(texto), 0);
  gtk_label_set_line_wrap(GTK_LABEL(texto), TRUE);
  gtk_label_set_line_wrap_mode(GTK_LABEL(texto), PANGO_WRAP_WORD_CHAR);
  gtk_label_set_max_width_chars(GTK_LABEL(texto), 60);
  gtk_label_set_selectable(GTK_LABEL(texto), TRUE);
  nomear(texto, nome, rotulo + ": " + valor);
  gtk_label_set_mnemonic_widget(GTK_LABEL(titulo), texto);
  gtk_box_pack_start(GTK_BOX(caixa), titulo, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), texto, FALSE, FALSE, 0);
}

std::string comNome(std::string texto, const std::string& nome) {
  const std::string marca = "{dazudir}";
  if (auto p = texto.find(marca); p != std::string::npos) texto.replace(p, marca.size(), nome);
  return texto;
}

} // namespace

GtkWidget* dialogoDeAprovacaoDaRotina(const PedidoDeAprovacaoDaRotina& pedido) {
  const std::string titulo = t("Rodar esta rotina neste computador?");
  GtkWidget* d = dialogos::novoDialogoComTitulo(titulo.c_str());
  if (!d) return nullptr;
  nomear(d, "dazudir-aprovar-rotina", titulo);
  GtkWidget* conteudo = gtk_dialog_get_content_area(GTK_DIALOG(d));

  GtkWidget* explicacao = gtk_label_new(comNome(t("{dazudir} quer rodar esta rotina com as ferramentas e permissões "
                                                  "deste computador. Ela só roda aqui depois que você aprovar, e "
                                                  "pergunta de novo se a instrução mudar."),
                                                pedido.dazudir)
                                            .c_str());
  gtk_label_set_xalign(GTK_LABEL(explicacao), 0);
  gtk_label_set_line_wrap(GTK_LABEL(explicacao), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(explicacao), 60);
  gtk_widget_set_name(explicacao, "dazudir-aprovar-rotina-explicacao");
  gtk_box_pack_start(GTK_BOX(conteudo), explicacao, FALSE, FALSE, 0);

  GtkWidget* campos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  campo(campos, "dazudir-aprovar-rotina-titulo", t("Título"), pedido.titulo);
  // A long instruction scrolls inside the dialog instead of growing it off screen.
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_max_content_height(GTK_SCROLLED_WINDOW(rolagem), 260);
  gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(rolagem), TRUE);
  GtkWidget* instrucao = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  campo(instrucao, "dazudir-aprovar-rotina-instrucao", t("Instrução"), pedido.instrucao);
  gtk_container_add(GTK_CONTAINER(rolagem), instrucao);
  gtk_box_pack_start(GTK_BOX(campos), rolagem, FALSE, FALSE, 0);
  campo(campos, "dazudir-aprovar-rotina-onde", t("Onde roda"),
        t(pedido.emTodosOsComputadores ? "Em todos os computadores da conta" : "Somente neste computador"));
  gtk_box_pack_start(GTK_BOX(conteudo), campos, FALSE, FALSE, 0);

  GtkWidget* recusa = gtk_dialog_add_button(GTK_DIALOG(d), t("Agora não"), GTK_RESPONSE_CANCEL);
  nomear(recusa, "dazudir-aprovar-rotina-recusar", t("Agora não"));
  GtkWidget* sim = gtk_dialog_add_button(GTK_DIALOG(d), t("Aprovar rotina"), GTK_RESPONSE_ACCEPT);
  nomear(sim, "dazudir-aprovar-rotina-aprovar", t("Aprovar rotina"));
  // A stray Enter never approves.
  gtk_dialog_set_default_response(GTK_DIALOG(d), GTK_RESPONSE_CANCEL);
  gtk_widget_show_all(conteudo);
  gtk_widget_grab_focus(recusa);
  return d;
}

base::Tarefa<bool> perguntarAprovacaoDaRotina(PedidoDeAprovacaoDaRotina pedido) {
  GtkWidget* d = dialogoDeAprovacaoDaRotina(pedido);
  if (!d) co_return false;
  gtk::RespostaDoDialogo resposta(d);
  gtk_widget_show(d);
  const int r = co_await resposta;
  co_return r == GTK_RESPONSE_ACCEPT;
}

} // namespace zerezi
