#include "ui/biblioteca/dialogos_da_biblioteca.hpp"

#include <atk/atk.h>
#include <gtk/gtk.h>

#include <memory>

#include "textos/idioma.hpp"
#include "ui/dialogos/aguarda_resposta.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi::biblioteca_ui {

namespace dialogos_da_biblioteca {

// Modal over the page's own window, so it also works where no root navigator runs.
GtkWidget* novo(GtkWidget* contexto, const std::string& nome, const std::string& titulo) {
  GtkWidget* d = gtk_dialog_new();
  gtk_widget_set_name(d, nome.c_str());
  gtk_window_set_title(GTK_WINDOW(d), titulo.c_str());
  gtk_window_set_modal(GTK_WINDOW(d), TRUE);
  GtkWidget* topo = contexto ? gtk_widget_get_toplevel(contexto) : nullptr;
  if (topo && GTK_IS_WINDOW(topo)) gtk_window_set_transient_for(GTK_WINDOW(d), GTK_WINDOW(topo));
  gtk_window_set_destroy_with_parent(GTK_WINDOW(d), TRUE);
  gtk_window_set_default_size(GTK_WINDOW(d), 420, -1);
  GtkWidget* conteudo = gtk_dialog_get_content_area(GTK_DIALOG(d));
  gtk_container_set_border_width(GTK_CONTAINER(conteudo), 16);
  gtk_box_set_spacing(GTK_BOX(conteudo), 10);
  return d;
}

GtkWidget* botao(GtkWidget* d, const std::string& rotulo, const std::string& nome, int resposta) {
  GtkWidget* b = gtk_dialog_add_button(GTK_DIALOG(d), rotulo.c_str(), resposta);
  gtk_widget_set_name(b, nome.c_str());
  atk_object_set_name(gtk_widget_get_accessible(b), rotulo.c_str());
  return b;
}

} // namespace dialogos_da_biblioteca

base::Tarefa<bool> confirmar(GtkWidget* contexto, PedidoDeConfirmacao pedido) {
  using namespace dialogos_da_biblioteca;
  GtkWidget* d = novo(contexto, pedido.nome, pedido.titulo);
  GtkWidget* conteudo = gtk_dialog_get_content_area(GTK_DIALOG(d));
  GtkWidget* icone = gtk_image_new_from_icon_name(pedido.icone.c_str(), GTK_ICON_SIZE_DIALOG);
  gtk_box_pack_start(GTK_BOX(conteudo), icone, FALSE, FALSE, 0);
  GtkWidget* titulo = gtk_label_new(pedido.titulo.c_str());
  gtk_widget_set_name(titulo, "dialogo-titulo");
  gtk_label_set_line_wrap(GTK_LABEL(titulo), TRUE);
  gtk_style_context_add_class(gtk_widget_get_style_context(titulo), "titulo");
  gtk_box_pack_start(GTK_BOX(conteudo), titulo, FALSE, FALSE, 0);
  GtkWidget* texto = gtk_label_new(pedido.texto.c_str());
  gtk_label_set_line_wrap(GTK_LABEL(texto), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(texto), 52);
  gtk_box_pack_start(GTK_BOX(conteudo), texto, FALSE, FALSE, 0);
  botao(d, t("Cancelar"), "cancelar-" + pedido.nomeDoConfirmar, GTK_RESPONSE_CANCEL);
  GtkWidget* sim = botao(d, pedido.confirmar, pedido.nomeDoConfirmar, GTK_RESPONSE_ACCEPT);
  gtk_style_context_add_class(gtk_widget_get_style_context(sim),
                              pedido.perigo ? "destructive-action" : "suggested-action");
  gtk_dialog_set_default_response(GTK_DIALOG(d), GTK_RESPONSE_CANCEL);
  gtk_widget_show_all(d);
  const int r = co_await dialogos::AguardaResposta(d, std::nullopt);
  co_return r == GTK_RESPONSE_ACCEPT;
}

Dia diaDe(std::int64_t ms) {
  GDateTime* t = g_date_time_new_from_unix_local(ms / 1000);
  Dia d{g_date_time_get_year(t), g_date_time_get_month(t), g_date_time_get_day_of_month(t)};
  g_date_time_unref(t);
  return d;
}

std::int64_t meiaNoiteDe(Dia d) {
  GDateTime* t = g_date_time_new_local(d.ano, d.mes, d.dia, 0, 0, 0);
  const std::int64_t r = g_date_time_to_unix(t) * 1000;
  g_date_time_unref(t);
  return r;
}

namespace dialogos_da_biblioteca {

struct Intervalo {
  GtkWidget* de = nullptr;
  GtkWidget* ate = nullptr;
  GtkWidget* aplicar = nullptr;
  Dia primeiro, ultimo;
  std::optional<std::pair<Dia, Dia>> escolhido;
};

Dia diaDoCalendario(GtkWidget* c) {
  guint a = 0, m = 0, d = 0;
  gtk_calendar_get_date(GTK_CALENDAR(c), &a, &m, &d);
  return {static_cast<int>(a), static_cast<int>(m) + 1, static_cast<int>(d)};
}

void conferir(GtkCalendar*, gpointer dado) {
  auto* i = static_cast<Intervalo*>(dado);
  const Dia a = diaDoCalendario(i->de), b = diaDoCalendario(i->ate);
  gtk_widget_set_sensitive(i->aplicar, i->primeiro <= a && a <= b && b <= i->ultimo);
}

GtkWidget* calendario(const char* nome, const std::string& rotulo, Dia dia, Intervalo* i, GtkWidget* coluna) {
  GtkWidget* l = gtk_label_new(rotulo.c_str());
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  gtk_box_pack_start(GTK_BOX(coluna), l, FALSE, FALSE, 0);
  GtkWidget* c = gtk_calendar_new();
  gtk_widget_set_name(c, nome);
  atk_object_set_name(gtk_widget_get_accessible(c), rotulo.c_str());
  gtk::mostrarDiaNoCalendario(c, dia.ano, dia.mes, dia.dia);
  g_signal_connect(c, "day-selected", G_CALLBACK(conferir), i);
  gtk_box_pack_start(GTK_BOX(coluna), c, FALSE, FALSE, 0);
  return c;
}

} // namespace dialogos_da_biblioteca

base::Tarefa<std::optional<std::pair<Dia, Dia>>> escolherIntervalo(GtkWidget* contexto, Dia primeiro, Dia ultimo,
                                                                   std::optional<std::pair<Dia, Dia>> atual) {
  using namespace dialogos_da_biblioteca;
  const std::string ajuda = t("Filtrar imagens por data");
  GtkWidget* d = novo(contexto, "biblioteca-periodo-dialogo", ajuda);
  GtkWidget* conteudo = gtk_dialog_get_content_area(GTK_DIALOG(d));
  GtkWidget* titulo = gtk_label_new(ajuda.c_str());
  gtk_label_set_xalign(GTK_LABEL(titulo), 0);
  gtk_style_context_add_class(gtk_widget_get_style_context(titulo), "titulo");
  gtk_box_pack_start(GTK_BOX(conteudo), titulo, FALSE, FALSE, 0);
  auto intervalo = std::make_unique<Intervalo>();
  intervalo->primeiro = primeiro;
  intervalo->ultimo = ultimo;
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 16);
  GtkWidget* c1 = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  GtkWidget* c2 = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  gtk_box_pack_start(GTK_BOX(linha), c1, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(linha), c2, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(conteudo), linha, FALSE, FALSE, 0);
  botao(d, t("Cancelar"), "biblioteca-periodo-cancelar", GTK_RESPONSE_CANCEL);
  intervalo->aplicar = botao(d, t("Aplicar"), "biblioteca-periodo-aplicar", GTK_RESPONSE_ACCEPT);
  intervalo->de = calendario("biblioteca-periodo-de", t("De"), atual ? atual->first : ultimo, intervalo.get(), c1);
  intervalo->ate = calendario("biblioteca-periodo-ate", t("Até"), atual ? atual->second : ultimo, intervalo.get(), c2);
  conferir(nullptr, intervalo.get());
  // The days are read on the response: the dialog is gone once the wait ends.
  g_signal_connect(d, "response", G_CALLBACK(+[](GtkDialog*, int r, gpointer dado) {
                     auto* i = static_cast<Intervalo*>(dado);
                     if (r == GTK_RESPONSE_ACCEPT) i->escolhido = std::make_pair(diaDoCalendario(i->de), diaDoCalendario(i->ate));
                   }),
                   intervalo.get());
  gtk_widget_show_all(d);
  const int r = co_await dialogos::AguardaResposta(d, std::nullopt);
  if (r != GTK_RESPONSE_ACCEPT || !intervalo->escolhido) co_return std::nullopt;
  const auto [a, b] = *intervalo->escolhido;
  if (!(primeiro <= a && a <= b && b <= ultimo)) co_return std::nullopt;
  co_return intervalo->escolhido;
}

} // namespace zerezi::biblioteca_ui
