#include "ui/mensagem/cartoes/cartao_de_tarefa_privado.hpp"

#include <gtk/gtk.h>

#include "app/chat/cartoes/conteudo_da_tarefa.hpp"
#include "textos/idioma.hpp"
#include "ui/mensagem/cartoes/icone_de_atividade.hpp"
#include "ui/mensagem/estilo_da_mensagem.hpp"

namespace zerezi {
namespace {

GtkWindow* janelaDe(GtkWidget* w) {
  GtkWidget* topo = w ? gtk_widget_get_toplevel(w) : nullptr;
  return topo && GTK_IS_WINDOW(topo) ? GTK_WINDOW(topo) : nullptr;
}

GtkWidget* dialogo(GtkWidget* perto, const char* nome, const std::string& titulo) {
  GtkWidget* d = gtk_dialog_new();
  gtk_widget_set_name(d, nome);
  gtk_window_set_title(GTK_WINDOW(d), titulo.c_str());
  gtk_window_set_modal(GTK_WINDOW(d), TRUE);
  if (GtkWindow* j = janelaDe(perto)) gtk_window_set_transient_for(GTK_WINDOW(d), j);
  gtk_window_set_destroy_with_parent(GTK_WINDOW(d), TRUE);
  return d;
}

GtkWidget* rotuloDoDialogo(const std::string& texto, const char* nome, bool titulo) {
  GtkWidget* l = gtk_label_new(nullptr);
  gtk_widget_set_name(l, nome);
  if (titulo) {
    char* mk = g_markup_printf_escaped("<b>%s</b>", texto.c_str());
    gtk_label_set_markup(GTK_LABEL(l), mk);
    g_free(mk);
  } else {
    gtk_label_set_text(GTK_LABEL(l), texto.c_str());
  }
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(l), 60);
  return l;
}

} // namespace

void perguntar(GtkWidget* perto, const char* nome, const std::string& titulo, const std::string& texto,
               const std::string& nao, const std::string& sim, const char* iconeDoSim,
               std::function<void(bool)> resposta) {
  GtkWidget* d = dialogo(perto, nome, titulo);
  GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(d));
  gtk_container_set_border_width(GTK_CONTAINER(area), 16);
  gtk_box_set_spacing(GTK_BOX(area), 10);
  gtk_box_pack_start(GTK_BOX(area), rotuloDoDialogo(titulo, "titulo-do-dialogo", true), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(area), rotuloDoDialogo(texto, "texto-do-dialogo", false), FALSE, FALSE, 0);
  gtk_dialog_add_button(GTK_DIALOG(d), nao.c_str(), GTK_RESPONSE_CANCEL);
  GtkWidget* confirmar = gtk_dialog_add_button(GTK_DIALOG(d), sim.c_str(), GTK_RESPONSE_ACCEPT);
  gtk_widget_set_name(confirmar, "confirmar");
  adicionarClasse(confirmar, "suggested-action");
  if (iconeDoSim) {
    gtk_button_set_image(GTK_BUTTON(confirmar), gtk_image_new_from_icon_name(nomeDoIcone(iconeDoSim), GTK_ICON_SIZE_BUTTON));
    gtk_button_set_always_show_image(GTK_BUTTON(confirmar), TRUE);
  }
  auto* f = new std::function<void(bool)>(std::move(resposta));
  g_signal_connect_data(
      d, "response", G_CALLBACK(+[](GtkDialog* d, gint r, gpointer p) {
        auto f = std::move(*static_cast<std::function<void(bool)>*>(p));
        *static_cast<std::function<void(bool)>*>(p) = nullptr;
        gtk_widget_destroy(GTK_WIDGET(d));
        if (f) f(r == GTK_RESPONSE_ACCEPT);
      }),
      f, [](gpointer p, GClosure*) { delete static_cast<std::function<void(bool)>*>(p); }, GConnectFlags(0));
  gtk_widget_show_all(d);
}

void mostrarDiario(GtkWidget* perto, const ExecucaoDaTarefa& tarefa) {
  GtkWidget* d = dialogo(perto, "diario-da-execucao", t("Diário da execução"));
  GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(d));
  gtk_container_set_border_width(GTK_CONTAINER(area), 16);
  gtk_box_set_spacing(GTK_BOX(area), 10);
  gtk_box_pack_start(GTK_BOX(area), rotuloDoDialogo(t("Diário da execução"), "titulo-do-dialogo", true), FALSE,
                     FALSE, 0);
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_widget_set_size_request(rolagem, 520, 280);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  GtkWidget* lista = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  bool primeira = true;
  for (const auto& e : cartoes::entradasDoDiario(tarefa)) {
    if (!primeira) gtk_box_pack_start(GTK_BOX(lista), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE, FALSE, 0);
    primeira = false;
    GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
    gtk_widget_set_name(linha, "entrada-do-diario");
    gtk_container_set_border_width(GTK_CONTAINER(linha), 8);
    GtkWidget* icone = gtk_image_new_from_icon_name(nomeDoIcone(e.icone), GTK_ICON_SIZE_LARGE_TOOLBAR);
    gtk_widget_set_valign(icone, GTK_ALIGN_START);
    gtk_box_pack_start(GTK_BOX(linha), icone, FALSE, FALSE, 0);
    GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
    gtk_box_pack_start(GTK_BOX(textos), rotuloDoDialogo(e.titulo, "titulo-da-entrada", true), FALSE, FALSE, 0);
    GtkWidget* sub = rotuloDoDialogo(e.subtitulo, "subtitulo-da-entrada", false);
    gtk_label_set_selectable(GTK_LABEL(sub), TRUE);
    adicionarClasse(sub, "dim-label");
    gtk_box_pack_start(GTK_BOX(textos), sub, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(linha), textos, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(lista), linha, FALSE, FALSE, 0);
  }
  gtk_container_add(GTK_CONTAINER(rolagem), lista);
  gtk_box_pack_start(GTK_BOX(area), rolagem, TRUE, TRUE, 0);
  gtk_dialog_add_button(GTK_DIALOG(d), t("Fechar"), GTK_RESPONSE_CLOSE);
  g_signal_connect(d, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
  gtk_widget_show_all(d);
}

} // namespace zerezi
