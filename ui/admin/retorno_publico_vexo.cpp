#include "ui/admin/retorno_publico_vexo.hpp"

#include <gtk/gtk.h>

#include "base/texto.hpp"
#include "textos/idioma.hpp"
#include "ui/admin_ui/pecas_admin.hpp"
#include "ui/dialogos/aguarda_resposta.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/estilo_local.hpp"
#include "ui/vista/texto_da_vista.hpp"

namespace zerezi {

namespace retorno_publico_detalhe {

struct Campo {
  GtkWidget* confirmar = nullptr;
  GtkWidget* contador = nullptr;
};

void atualizar(GtkTextBuffer* b, Campo& c) {
  const int n = gtk_text_buffer_get_char_count(b);
  gtk::definirTexto(c.contador, std::to_string(n) + "/" + std::to_string(kLimiteDoRetornoPublico));
  gtk_widget_set_sensitive(c.confirmar, !base::aparar(gtk::textoDoBuffer(b)).empty());
}

} // namespace retorno_publico_detalhe

base::Tarefa<std::optional<std::string>> RetornoPublicoVexo(GtkWidget* origem, std::string titulo) {
  using namespace retorno_publico_detalhe;
  GtkWidget* d = AdminDialogo(origem, "vexo-retorno-publico", t("Enviar resposta"));
  GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(d));

  // The content scrolls when the dialog does not fit the screen.
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(rolagem), TRUE);
  gtk_box_pack_start(GTK_BOX(area), rolagem, TRUE, TRUE, 0);
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_widget_set_size_request(caixa, 420, -1);
  gtk_container_add(GTK_CONTAINER(rolagem), caixa);

  gtk_box_pack_start(GTK_BOX(caixa), AdminTituloDoDialogo(t("Enviar resposta")), FALSE, FALSE, 0);
  GtkWidget* nome = gtk_label_new(titulo.c_str());
  gtk_widget_set_name(nome, "vexo-retorno-titulo");
  gtk_label_set_xalign(GTK_LABEL(nome), 0);
  gtk_label_set_line_wrap(GTK_LABEL(nome), TRUE);
  gtk_label_set_lines(GTK_LABEL(nome), 2);
  gtk_label_set_ellipsize(GTK_LABEL(nome), PANGO_ELLIPSIZE_END);
  gtk_label_set_max_width_chars(GTK_LABEL(nome), 50);
  estiloLocal(nome, "opacity: 0.8;");
  gtk_box_pack_start(GTK_BOX(caixa), nome, FALSE, FALSE, 0);

  GtkWidget* rotulo = gtk_label_new(t("Mensagem"));
  gtk_label_set_xalign(GTK_LABEL(rotulo), 0);
  gtk_box_pack_start(GTK_BOX(caixa), rotulo, FALSE, FALSE, 0);
  GtkWidget* campo = gtk_text_view_new();
  gtk_widget_set_name(campo, "vexo:retorno-publico");
  gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(campo), GTK_WRAP_WORD_CHAR);
  gtk_text_view_set_accepts_tab(GTK_TEXT_VIEW(campo), FALSE);
  gtk_text_view_set_left_margin(GTK_TEXT_VIEW(campo), 6);
  gtk_text_view_set_top_margin(GTK_TEXT_VIEW(campo), 6);
  atk_object_set_name(gtk_widget_get_accessible(campo), t("Mensagem"));
  gtk_label_set_mnemonic_widget(GTK_LABEL(rotulo), campo);
  // From three lines up to six, then the field scrolls.
  GtkWidget* molduraDoCampo = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(molduraDoCampo), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(molduraDoCampo), GTK_SHADOW_IN);
  gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(molduraDoCampo), TRUE);
  PangoLayout* medida = gtk_widget_create_pango_layout(campo, "X");
  int linha = 18;
  pango_layout_get_pixel_size(medida, nullptr, &linha);
  g_object_unref(medida);
  gtk_scrolled_window_set_min_content_height(GTK_SCROLLED_WINDOW(molduraDoCampo), 3 * linha + 12);
  gtk_scrolled_window_set_max_content_height(GTK_SCROLLED_WINDOW(molduraDoCampo), 6 * linha + 12);
  gtk_container_add(GTK_CONTAINER(molduraDoCampo), campo);
  gtk_box_pack_start(GTK_BOX(caixa), molduraDoCampo, FALSE, FALSE, 0);
  GtkWidget* contador = gtk_label_new("");
  gtk_widget_set_name(contador, "vexo-retorno-contador");
  gtk_label_set_xalign(GTK_LABEL(contador), 1);
  estiloLocal(contador, "font-size: 0.85em; opacity: 0.7;");
  gtk_box_pack_start(GTK_BOX(caixa), contador, FALSE, FALSE, 0);

  GtkWidget* confirmar = AdminBotoesConfirmar(d);

  GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(campo));
  auto* c = new Campo{confirmar, contador};
  g_object_set_data_full(G_OBJECT(d), "vexo-retorno-campo", c, [](gpointer p) { delete static_cast<Campo*>(p); });
  // Past the limit, what is typed or pasted is cut to what still fits.
  g_signal_connect(buffer, "insert-text",
                   G_CALLBACK(+[](GtkTextBuffer* b, GtkTextIter* onde, gchar* texto, gint bytes, gpointer) {
                     const glong cabe = kLimiteDoRetornoPublico - gtk_text_buffer_get_char_count(b);
                     const glong vem = g_utf8_strlen(texto, bytes);
                     if (vem <= cabe) return;
                     g_signal_stop_emission_by_name(b, "insert-text");
                     if (cabe <= 0) return;
                     const gchar* fim = g_utf8_offset_to_pointer(texto, cabe);
                     std::string parte(texto, static_cast<std::size_t>(fim - texto));
                     gtk_text_buffer_insert(b, onde, parte.c_str(), static_cast<gint>(parte.size()));
                   }),
                   nullptr);
  g_signal_connect(buffer, "changed",
                   G_CALLBACK(+[](GtkTextBuffer* b, gpointer p) { atualizar(b, *static_cast<Campo*>(p)); }), c);
  atualizar(buffer, *c);
  gtk_widget_show_all(area);
  gtk_widget_grab_focus(campo);

  // The dialog goes with the wait; its text is read before that.
  auto texto = std::make_shared<std::string>();
  g_signal_connect_data(
      buffer, "changed", G_CALLBACK(+[](GtkTextBuffer* b, gpointer p) {
        *static_cast<std::shared_ptr<std::string>*>(p)->get() = gtk::textoDoBuffer(b);
      }),
      new std::shared_ptr<std::string>(texto),
      [](gpointer p, GClosure*) { delete static_cast<std::shared_ptr<std::string>*>(p); }, GConnectFlags{});
  const int resposta = co_await dialogos::AguardaResposta(d, std::nullopt);
  if (resposta != GTK_RESPONSE_OK) co_return std::nullopt;
  std::string final = base::aparar(*texto);
  if (final.empty()) co_return std::nullopt;
  co_return final;
}

} // namespace zerezi
