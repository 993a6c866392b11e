#include "ui/mensagem/falha_da_mensagem.hpp"

#include <gtk/gtk.h>

#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "data/registros/message.hpp"
#include "llm/entorno/recusa_da_conta.hpp"
#include "textos/idioma.hpp"
#include "ui/mensagem/estilo_da_mensagem.hpp"
#include "ui/uso/caminho_da_recusa.hpp"

namespace zerezi {

namespace {

GtkWidget* rotuloDaFalha(const std::string& texto, const char* classe, const char* nome) {
  GtkWidget* l = gtk_label_new(texto.c_str());
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  if (classe) adicionarClasse(l, classe);
  if (nome) gtk_widget_set_name(l, nome);
  return l;
}

} // namespace

GtkWidget* CartaoDeFalha(AppState& estado, const Message& m) {
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_widget_set_name(linha, "falha-da-mensagem");
  adicionarClasse(linha, "falha-da-mensagem");
  gtk_widget_set_halign(linha, GTK_ALIGN_START);
  GtkWidget* icone = gtk_image_new_from_icon_name("dialog-error-symbolic", GTK_ICON_SIZE_LARGE_TOOLBAR);
  gtk_widget_set_valign(icone, GTK_ALIGN_START);
  gtk_box_pack_start(GTK_BOX(linha), icone, FALSE, FALSE, 0);
  GtkWidget* col = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  GtkWidget* texto = rotuloDaFalha(nucleo(estado).erroParaTela(m.error), nullptr, "texto-da-falha");
  gtk_label_set_selectable(GTK_LABEL(texto), TRUE);
  gtk_label_set_line_wrap(GTK_LABEL(texto), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(texto), 70);
  gtk_box_pack_start(GTK_BOX(col), texto, FALSE, FALSE, 0);
  if (sincronizacaoDaConta(estado).souAdmin() && m.error && !m.error->empty()) {
    std::string d = std::string(t("modelo")) + ": " + (m.model.empty() ? "?" : m.model);
    if (m.tokensOut) d += " · " + std::to_string(*m.tokensOut) + " " + t("tokens de saída");
    gtk_box_pack_start(GTK_BOX(col), rotuloDaFalha(d, "dim-label", "detalhe-da-falha"), FALSE, FALSE, 0);
  }
  if (m.error)
    if (auto recusa = RecusaDaConta::de(*m.error)) gtk_box_pack_start(GTK_BOX(col), CaminhoDaRecusa(*recusa), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linha), col, TRUE, TRUE, 0);
  return linha;
}

} // namespace zerezi
