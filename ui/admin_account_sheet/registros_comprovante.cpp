// The receipt of a paid invoice, as staff see it and copy it.
#include <gtk/gtk.h>

#include <algorithm>
#include <cctype>

#include <nlohmann/json.hpp>

#include "textos/formatos.hpp"
#include "textos/idioma.hpp"
#include "ui/admin_account_sheet/registros_regras.hpp"
#include "ui/admin_account_sheet/registros_vistas.hpp"
#include "ui/admin_ui/pecas_admin.hpp"
#include "ui/dialogos/aguarda_resposta.hpp"
#include "ui/vista/estilo_local.hpp"

namespace zerezi::registros {

using nlohmann::json;

namespace {

constexpr int kCopiar = 1;

std::string ouTraco(const json& r, const char* chave) {
  std::string v = texto(r, chave);
  return v.empty() ? "—" : v;
}

GtkWidget* linhaDoComprovante(const char* rotulo, const std::string& valor, const char* nome) {
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_widget_set_name(linha, nome);
  GtkWidget* r = gtk_label_new(rotulo);
  gtk_label_set_xalign(GTK_LABEL(r), 0);
  gtk_widget_set_valign(r, GTK_ALIGN_START);
  estiloLocal(r, "font-size: 12px; opacity: 0.7;");
  gtk_box_pack_start(GTK_BOX(linha), r, TRUE, TRUE, 0);
  GtkWidget* v = gtk_label_new(valor.c_str());
  gtk_widget_set_name(v, "admin-comprovante-valor");
  gtk_label_set_xalign(GTK_LABEL(v), 1);
  gtk_label_set_justify(GTK_LABEL(v), GTK_JUSTIFY_RIGHT);
  gtk_label_set_line_wrap(GTK_LABEL(v), TRUE);
  gtk_label_set_line_wrap_mode(GTK_LABEL(v), PANGO_WRAP_WORD_CHAR);
  gtk_label_set_max_width_chars(GTK_LABEL(v), 32);
  gtk_label_set_selectable(GTK_LABEL(v), TRUE);
  estiloLocal(v, "font-weight: 700;");
  gtk_box_pack_end(GTK_BOX(linha), v, FALSE, FALSE, 0);
  return linha;
}

} // namespace

GtkWidget* dialogoDoComprovante(GtkWidget* origem, const json& recibo, const std::string& moeda) {
  GtkWidget* d = AdminDialogo(origem, "admin-comprovante", t("Comprovante e recibo"));
  GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(d));
  gtk_box_set_spacing(GTK_BOX(area), 10);
  GtkWidget* topo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
  GtkWidget* icone = gtk_image_new_from_icon_name("emblem-ok-symbolic", GTK_ICON_SIZE_DND);
  estiloLocal(icone, "color: #16A34A;");
  gtk_box_pack_start(GTK_BOX(topo), icone, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(topo), AdminTituloDoDialogo(t("Comprovante e recibo")), TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(area), topo, FALSE, FALSE, 0);

  std::string metodo = texto(recibo, "metodo");
  std::transform(metodo.begin(), metodo.end(), metodo.begin(), [](unsigned char c) { return std::toupper(c); });
  const std::int64_t cents = recibo.contains("valor_centavos") && recibo["valor_centavos"].is_number()
                                 ? inteiro(recibo["valor_centavos"], 0)
                                 : 0;
  const struct {
    const char* rotulo;
    std::string valor;
    const char* nome;
  } linhas[] = {
      {t("Número"), ouTraco(recibo, "numero"), "admin-comprovante-numero"},
      {t("Produto"), ouTraco(recibo, "produto"), "admin-comprovante-produto"},
      {t("Plano"), ouTraco(recibo, "plano_nome"), "admin-comprovante-plano"},
      {t("Valor"), formatos::formatarDinheiro(cents, {.moeda = moeda}), "admin-comprovante-quantia"},
      {t("Forma de pagamento"), metodo, "admin-comprovante-metodo"},
      {t("Pago em"), data(segundos(recibo, "pago_em")), "admin-comprovante-pago-em"},
      {t("Emitente"), ouTraco(recibo, "emitente"), "admin-comprovante-emitente"},
  };
  for (const auto& l : linhas) gtk_box_pack_start(GTK_BOX(area), linhaDoComprovante(l.rotulo, l.valor, l.nome), FALSE, FALSE, 0);

  GtkWidget* copiar = gtk_dialog_add_button(GTK_DIALOG(d), t("Copiar recibo"), kCopiar);
  gtk_widget_set_name(copiar, "admin-comprovante-copiar");
  gtk_button_set_image(GTK_BUTTON(copiar), gtk_image_new_from_icon_name("edit-copy-symbolic", GTK_ICON_SIZE_BUTTON));
  gtk_button_set_always_show_image(GTK_BUTTON(copiar), TRUE);
  gtk_button_set_relief(GTK_BUTTON(copiar), GTK_RELIEF_NONE);
  GtkWidget* fechar = gtk_dialog_add_button(GTK_DIALOG(d), t("Fechar"), GTK_RESPONSE_CLOSE);
  gtk_widget_set_name(fechar, "admin-comprovante-fechar");
  gtk_style_context_add_class(gtk_widget_get_style_context(fechar), GTK_STYLE_CLASS_SUGGESTED_ACTION);
  gtk_dialog_set_default_response(GTK_DIALOG(d), GTK_RESPONSE_CLOSE);
  // The copied text is kept with the dialog, so the answer needs nothing else.
  g_object_set_data_full(G_OBJECT(d), "texto-do-recibo", g_strdup(textoDoRecibo(recibo, moeda).c_str()), g_free);
  gtk_widget_show_all(area);
  return d;
}

base::Tarefa<void> mostrarComprovante(GtkWidget* origem, json recibo, std::string moeda) {
  GtkWidget* d = dialogoDoComprovante(origem, recibo, moeda);
  // Copied before the dialog goes, so the text is on the clipboard once it closes.
  g_signal_connect(d, "response", G_CALLBACK(+[](GtkDialog* dialogo, int resposta, gpointer) {
                     if (resposta != kCopiar) return;
                     const char* texto = static_cast<const char*>(g_object_get_data(G_OBJECT(dialogo), "texto-do-recibo"));
                     GtkClipboard* area = gtk_widget_get_clipboard(GTK_WIDGET(dialogo), GDK_SELECTION_CLIPBOARD);
                     gtk_clipboard_set_text(area, texto ? texto : "", -1);
                   }),
                   nullptr);
  co_await dialogos::AguardaResposta(d, std::nullopt);
}

} // namespace zerezi::registros
