#include "ui/mensagem/operacoes/motivo_da_avaliacao.hpp"

#include <gtk/gtk.h>

#include "textos/idioma.hpp"
#include "ui/mensagem/estilo_da_mensagem.hpp"

namespace zerezi {

namespace {

constexpr int kPrimeiro = 100;

struct PedidoDoMotivo {
  std::function<void(std::string)> aoEscolher;
};

} // namespace

const std::vector<std::pair<std::string, std::string>>& motivosDaAvaliacao() {
  static const std::vector<std::pair<std::string, std::string>> motivos = {
      {"incorrect", "Incorreta"},
      {"ignored_request", "Não seguiu o pedido"},
      {"looped", "Travou ou repetiu"},
      {"tool_failed", "Ferramentas falharam"},
      {"unclear", "Confusa ou incompleta"},
      {"offensive", "Ofensiva ou inadequada"},
      {"", "Enviar sem motivo"},
  };
  return motivos;
}

void pedirMotivoDaAvaliacao(GtkWidget* origem, std::function<void(std::string)> aoEscolher) {
  GtkWidget* topo = origem ? gtk_widget_get_toplevel(origem) : nullptr;
  GtkWidget* d = gtk_dialog_new();
  gtk_window_set_title(GTK_WINDOW(d), t("Por que esta resposta não ajudou?"));
  gtk_widget_set_name(d, "dialogo-motivo-da-avaliacao");
  if (topo && GTK_IS_WINDOW(topo)) gtk_window_set_transient_for(GTK_WINDOW(d), GTK_WINDOW(topo));
  gtk_window_set_modal(GTK_WINDOW(d), TRUE);
  gtk_window_set_destroy_with_parent(GTK_WINDOW(d), TRUE);
  gtk_window_set_resizable(GTK_WINDOW(d), FALSE);

  GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(d));
  gtk_container_set_border_width(GTK_CONTAINER(area), 16);
  gtk_box_set_spacing(GTK_BOX(area), 4);
  GtkWidget* titulo = gtk_label_new(t("Por que esta resposta não ajudou?"));
  gtk_label_set_xalign(GTK_LABEL(titulo), 0);
  adicionarClasse(titulo, "titulo");
  gtk_box_pack_start(GTK_BOX(area), titulo, FALSE, FALSE, 0);
  GtkWidget* nota = gtk_label_new(nullptr);
  char* marcado =
      g_markup_printf_escaped("<span size=\"small\">%s</span>", t("Nenhum texto da conversa, código, arquivo ou caminho será enviado."));
  gtk_label_set_markup(GTK_LABEL(nota), marcado);
  g_free(marcado);
  gtk_label_set_xalign(GTK_LABEL(nota), 0);
  gtk_label_set_line_wrap(GTK_LABEL(nota), TRUE);
  adicionarClasse(nota, "dim-label");
  gtk_widget_set_margin_bottom(nota, 8);
  gtk_box_pack_start(GTK_BOX(area), nota, FALSE, FALSE, 0);

  const auto& motivos = motivosDaAvaliacao();
  for (std::size_t i = 0; i < motivos.size(); ++i) {
    const auto& [codigo, rotulo] = motivos[i];
    GtkWidget* b = gtk_button_new_with_label(t(rotulo.c_str()));
    gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
    gtk_button_set_image(GTK_BUTTON(b), gtk_image_new_from_icon_name(codigo.empty() ? "go-next-symbolic"
                                                                                    : "radio-symbolic",
                                                                     GTK_ICON_SIZE_BUTTON));
    gtk_button_set_always_show_image(GTK_BUTTON(b), TRUE);
    gtk_widget_set_halign(b, GTK_ALIGN_FILL);
    if (GtkWidget* l = gtk_bin_get_child(GTK_BIN(b)); l && GTK_IS_LABEL(l)) gtk_label_set_xalign(GTK_LABEL(l), 0);
    gtk_widget_set_name(b, codigo.empty() ? "motivo-sem-motivo" : ("motivo-" + codigo).c_str());
    g_object_set_data(G_OBJECT(b), "resposta", GINT_TO_POINTER(kPrimeiro + static_cast<int>(i)));
    g_signal_connect(b, "clicked", G_CALLBACK(+[](GtkButton* botao, gpointer dlg) {
                       gtk_dialog_response(GTK_DIALOG(dlg),
                                           GPOINTER_TO_INT(g_object_get_data(G_OBJECT(botao), "resposta")));
                     }),
                     d);
    gtk_box_pack_start(GTK_BOX(area), b, FALSE, FALSE, 0);
  }

  auto* pedido = new PedidoDoMotivo{std::move(aoEscolher)};
  g_object_set_data_full(G_OBJECT(d), "pedido", pedido, [](gpointer p) { delete static_cast<PedidoDoMotivo*>(p); });
  g_signal_connect(d, "response", G_CALLBACK(+[](GtkDialog* dlg, int resposta, gpointer) {
                     auto* p = static_cast<PedidoDoMotivo*>(g_object_get_data(G_OBJECT(dlg), "pedido"));
                     const auto& motivos = motivosDaAvaliacao();
                     const int i = resposta - kPrimeiro;
                     std::function<void(std::string)> f;
                     if (p && i >= 0 && i < static_cast<int>(motivos.size())) f = std::move(p->aoEscolher);
                     gtk_widget_destroy(GTK_WIDGET(dlg));
                     if (f) f(motivos[static_cast<std::size_t>(i)].first);
                   }),
                   nullptr);
  gtk_widget_show_all(d);
}

} // namespace zerezi
