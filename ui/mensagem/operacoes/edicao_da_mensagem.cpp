#include "ui/mensagem/operacoes/edicao_da_mensagem.hpp"

#include <gtk/gtk.h>

#include "base/texto.hpp"
#include "textos/idioma.hpp"
#include "ui/vista/texto_da_vista.hpp"

namespace zerezi {

namespace {

struct PedidoDeEdicao {
  GtkWidget* campo = nullptr;
  std::function<void(std::string)> aoReenviar;
};

std::string textoDo(GtkWidget* campo) { return gtk::textoDaVista(campo); }

void acertarBotao(GtkTextBuffer* b, gpointer dlg) {
  GtkTextIter a, z;
  gtk_text_buffer_get_bounds(b, &a, &z);
  char* s = gtk_text_buffer_get_text(b, &a, &z, FALSE);
  const bool vazio = base::aparar(s ? s : "").empty();
  g_free(s);
  gtk_dialog_set_response_sensitive(GTK_DIALOG(dlg), GTK_RESPONSE_ACCEPT, !vazio);
}

} // namespace

void pedirEdicaoDaMensagem(GtkWidget* origem, const std::string& texto, std::function<void(std::string)> aoReenviar) {
  GtkWidget* topo = origem ? gtk_widget_get_toplevel(origem) : nullptr;
  GtkWidget* d = gtk_dialog_new();
  gtk_window_set_title(GTK_WINDOW(d), t("Editar e reenviar"));
  gtk_widget_set_name(d, "dialogo-edicao-da-mensagem");
  if (topo && GTK_IS_WINDOW(topo)) gtk_window_set_transient_for(GTK_WINDOW(d), GTK_WINDOW(topo));
  gtk_window_set_modal(GTK_WINDOW(d), TRUE);
  gtk_window_set_destroy_with_parent(GTK_WINDOW(d), TRUE);
  gtk_window_set_default_size(GTK_WINDOW(d), 520, 260);

  GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(d));
  gtk_container_set_border_width(GTK_CONTAINER(area), 12);
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(rolagem), GTK_SHADOW_IN);
  GtkWidget* campo = gtk_text_view_new();
  gtk_widget_set_name(campo, "texto-da-edicao");
  gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(campo), GTK_WRAP_WORD_CHAR);
  gtk_text_view_set_left_margin(GTK_TEXT_VIEW(campo), 6);
  gtk_text_view_set_right_margin(GTK_TEXT_VIEW(campo), 6);
  GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(campo));
  gtk_text_buffer_set_text(buffer, texto.c_str(), static_cast<int>(texto.size()));
  gtk_container_add(GTK_CONTAINER(rolagem), campo);
  gtk_box_pack_start(GTK_BOX(area), rolagem, TRUE, TRUE, 0);

  gtk_dialog_add_button(GTK_DIALOG(d), t("Cancelar"), GTK_RESPONSE_CANCEL);
  GtkWidget* reenviar = gtk_dialog_add_button(GTK_DIALOG(d), t("Reenviar"), GTK_RESPONSE_ACCEPT);
  gtk_widget_set_name(reenviar, "reenviar-edicao");
  gtk_style_context_add_class(gtk_widget_get_style_context(reenviar), GTK_STYLE_CLASS_SUGGESTED_ACTION);
  g_signal_connect(buffer, "changed", G_CALLBACK(acertarBotao), d);
  acertarBotao(buffer, d);

  auto* pedido = new PedidoDeEdicao{campo, std::move(aoReenviar)};
  g_object_set_data_full(G_OBJECT(d), "pedido", pedido, [](gpointer p) { delete static_cast<PedidoDeEdicao*>(p); });
  g_signal_connect(d, "response", G_CALLBACK(+[](GtkDialog* dlg, int resposta, gpointer) {
                     auto* p = static_cast<PedidoDeEdicao*>(g_object_get_data(G_OBJECT(dlg), "pedido"));
                     std::string novo;
                     std::function<void(std::string)> f;
                     if (p && resposta == GTK_RESPONSE_ACCEPT) {
                       novo = base::aparar(textoDo(p->campo));
                       if (!novo.empty()) f = std::move(p->aoReenviar);
                     }
                     gtk_widget_destroy(GTK_WIDGET(dlg));
                     if (f) f(std::move(novo));
                   }),
                   nullptr);
  gtk_widget_show_all(d);
  gtk_widget_grab_focus(campo);
}

} // namespace zerezi
