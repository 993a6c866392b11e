#include "ui/dialogos/faixa_de_datas.hpp"

#include <gtk/gtk.h>

#include <algorithm>

#include "textos/idioma.hpp"
#include "ui/dialogos/aguarda_resposta.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi::dialogos {

namespace {

struct Limites {
  DiaDoCalendario primeiro;
  DiaDoCalendario ultimo;
};

DiaDoCalendario lido(GtkWidget* calendario) {
  guint a = 0, m = 0, d = 0;
  gtk_calendar_get_date(GTK_CALENDAR(calendario), &a, &m, &d);
  return {static_cast<int>(a), static_cast<int>(m) + 1, static_cast<int>(d)};
}

GtkWidget* filho(GtkWidget* dialogo, const char* chave) {
  return static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(dialogo), chave));
}

// The calendar has no bounds of its own: the selectable days are drawn in
// bold, and a day outside them is refused.
void marcarDentroDosLimites(GtkWidget* calendario, const Limites& l) {
  gtk_calendar_clear_marks(GTK_CALENDAR(calendario));
  guint a = 0, m = 0, d = 0;
  gtk_calendar_get_date(GTK_CALENDAR(calendario), &a, &m, &d);
  const int diasDoMes = g_date_get_days_in_month(static_cast<GDateMonth>(m + 1), static_cast<GDateYear>(a));
  for (int dia = 1; dia <= diasDoMes; ++dia) {
    const DiaDoCalendario x{static_cast<int>(a), static_cast<int>(m) + 1, dia};
    if (x >= l.primeiro && x <= l.ultimo) gtk_calendar_mark_day(GTK_CALENDAR(calendario), static_cast<guint>(dia));
  }
}

void conferir(GtkWidget* dialogo) {
  const auto* l = static_cast<const Limites*>(g_object_get_data(G_OBJECT(dialogo), "faixa-limites"));
  for (const char* c : {"faixa-inicio", "faixa-fim"}) marcarDentroDosLimites(filho(dialogo, c), *l);
  const DiaDoCalendario de = lido(filho(dialogo, "faixa-inicio")), ate = lido(filho(dialogo, "faixa-fim"));
  const char* problema = nullptr;
  if (de < l->primeiro || de > l->ultimo || ate < l->primeiro || ate > l->ultimo)
    problema = t("Escolha dias dentro do período permitido.");
  else if (ate < de)
    problema = t("O fim não pode vir antes do início.");
  GtkWidget* aviso = filho(dialogo, "faixa-aviso");
  gtk_label_set_text(GTK_LABEL(aviso), problema ? problema : "");
  gtk_widget_set_visible(aviso, problema != nullptr);
  gtk_widget_set_sensitive(filho(dialogo, "faixa-ok"), problema == nullptr);
}

GtkWidget* calendario(GtkWidget* dialogo, const char* nome, const char* rotulo, const DiaDoCalendario& dia,
                      GtkWidget* coluna) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  GtkWidget* r = gtk_label_new_with_mnemonic(rotulo);
  gtk_label_set_xalign(GTK_LABEL(r), 0);
  GtkWidget* c = gtk_calendar_new();
  gtk_widget_set_name(c, nome);
  gtk_label_set_mnemonic_widget(GTK_LABEL(r), c);
  atk_object_set_name(gtk_widget_get_accessible(c), gtk_label_get_text(GTK_LABEL(r)));
  gtk::mostrarDiaNoCalendario(c, dia.ano, dia.mes, dia.dia);
  gtk_box_pack_start(GTK_BOX(caixa), r, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), c, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), caixa, TRUE, TRUE, 0);
  g_object_set_data(G_OBJECT(dialogo), nome, c);
  for (const char* sinal : {"day-selected", "month-changed"})
    g_signal_connect_swapped(c, sinal, G_CALLBACK(+[](GtkWidget* d) { conferir(d); }), dialogo);
  return c;
}

} // namespace

GtkWidget* novoDialogoDeFaixa(GtkWidget* origem, const OpcoesDaFaixa& opcoes) {
  GtkWidget* d = gtk_dialog_new();
  gtk_widget_set_name(d, "faixa-de-datas");
  gtk_window_set_title(GTK_WINDOW(d), opcoes.ajuda.c_str());
  gtk_window_set_modal(GTK_WINDOW(d), TRUE);
  gtk_window_set_destroy_with_parent(GTK_WINDOW(d), TRUE);
  if (GtkWidget* topo = origem ? gtk_widget_get_toplevel(origem) : nullptr; topo && GTK_IS_WINDOW(topo))
    gtk_window_set_transient_for(GTK_WINDOW(d), GTK_WINDOW(topo));
  g_object_set_data_full(G_OBJECT(d), "faixa-limites", new Limites{opcoes.primeiro, opcoes.ultimo},
                         [](gpointer p) { delete static_cast<Limites*>(p); });

  GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(d));
  gtk_container_set_border_width(GTK_CONTAINER(area), 16);
  gtk_box_set_spacing(GTK_BOX(area), 10);
  GtkWidget* ajuda = gtk_label_new(opcoes.ajuda.c_str());
  gtk_widget_set_name(ajuda, "faixa-ajuda");
  gtk_label_set_xalign(GTK_LABEL(ajuda), 0);
  gtk_style_context_add_class(gtk_widget_get_style_context(ajuda), "titulo");
  gtk_box_pack_start(GTK_BOX(area), ajuda, FALSE, FALSE, 0);

  const FaixaDoCalendario inicial = opcoes.inicial.value_or(FaixaDoCalendario{opcoes.primeiro, opcoes.ultimo});
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 16);
  gtk_box_set_homogeneous(GTK_BOX(linha), TRUE);
  gtk_box_pack_start(GTK_BOX(area), linha, FALSE, FALSE, 0);

  GtkWidget* aviso = gtk_label_new("");
  gtk_widget_set_name(aviso, "faixa-aviso");
  gtk_label_set_xalign(GTK_LABEL(aviso), 0);
  gtk_label_set_line_wrap(GTK_LABEL(aviso), TRUE);
  gtk_widget_set_no_show_all(aviso, TRUE);
  gtk_style_context_add_class(gtk_widget_get_style_context(aviso), "error");
  gtk_box_pack_start(GTK_BOX(area), aviso, FALSE, FALSE, 0);
  g_object_set_data(G_OBJECT(d), "faixa-aviso", aviso);

  GtkWidget* cancelar = gtk_dialog_add_button(GTK_DIALOG(d), t("Cancelar"), GTK_RESPONSE_CANCEL);
  gtk_widget_set_name(cancelar, "faixa-cancelar");
  GtkWidget* ok = gtk_dialog_add_button(GTK_DIALOG(d), t("Aplicar"), GTK_RESPONSE_OK);
  gtk_widget_set_name(ok, "faixa-ok");
  gtk_style_context_add_class(gtk_widget_get_style_context(ok), "suggested-action");
  g_object_set_data(G_OBJECT(d), "faixa-ok", ok);
  gtk_dialog_set_default_response(GTK_DIALOG(d), GTK_RESPONSE_OK);

  calendario(d, "faixa-inicio", t("_Início"), inicial.inicio, linha);
  calendario(d, "faixa-fim", t("_Fim"), inicial.fim, linha);
  conferir(d);
  gtk_widget_show_all(area);
  return d;
}

std::optional<FaixaDoCalendario> faixaEscolhida(GtkWidget* dialogo) {
  if (!gtk_widget_get_sensitive(filho(dialogo, "faixa-ok"))) return std::nullopt;
  return FaixaDoCalendario{lido(filho(dialogo, "faixa-inicio")), lido(filho(dialogo, "faixa-fim"))};
}

base::Tarefa<std::optional<FaixaDoCalendario>> escolherFaixaDeDatas(GtkWidget* origem, OpcoesDaFaixa opcoes) {
  GtkWidget* d = novoDialogoDeFaixa(origem, opcoes);
  // The awaiter owns the dialog: the range is read before it goes.
  std::optional<FaixaDoCalendario> escolha;
  g_signal_connect(d, "response", G_CALLBACK(+[](GtkDialog* dd, int resposta, gpointer p) {
                     if (resposta == GTK_RESPONSE_OK)
                       *static_cast<std::optional<FaixaDoCalendario>*>(p) = faixaEscolhida(GTK_WIDGET(dd));
                   }),
                   &escolha);
  const int resposta = co_await AguardaResposta(d, std::nullopt);
  if (resposta != GTK_RESPONSE_OK) co_return std::nullopt;
  co_return escolha;
}

} // namespace zerezi::dialogos
