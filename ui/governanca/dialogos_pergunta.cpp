// The dialog of a question to the person: suggested answers and a text box.
#include <gtk/gtk.h>

#include "base/texto.hpp"
#include "textos/idioma.hpp"
#include "ui/governanca/dialogos.hpp"
#include "ui/governanca/dialogos_privado.hpp"

namespace zerezi::pergunta_pessoa_dialogo {

namespace {
constexpr int kResponder = 1;
constexpr int kPrimeiraOpcao = 100;
} // namespace

base::Tarefa<std::optional<std::string>> pedirRespostaDaPessoa(Navegador* contexto, PerguntaParaPessoa pergunta) {
  (void)contexto; // dialogs always sit over the root window
  GtkWidget* d = dialogos::novoDialogo(t("Pergunta do agente"));
  if (!d) co_return std::nullopt;
  gtk_widget_set_name(d, "dialogo_pergunta");
  // Only the buttons close it: a stray Escape must not drop the question.
  g_signal_connect(d, "delete-event", G_CALLBACK(gtk_true), nullptr);
  GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(d));
  gtk_container_set_border_width(GTK_CONTAINER(area), 16);
  gtk_box_set_spacing(GTK_BOX(area), 8);
  GtkWidget* texto = gtk_label_new(pergunta.pergunta.c_str());
  gtk_widget_set_name(texto, "texto_pergunta");
  gtk_label_set_xalign(GTK_LABEL(texto), 0);
  gtk_label_set_line_wrap(GTK_LABEL(texto), TRUE);
  gtk_label_set_selectable(GTK_LABEL(texto), TRUE);
  gtk_box_pack_start(GTK_BOX(area), texto, FALSE, FALSE, 0);
  for (std::size_t i = 0; i < pergunta.opcoes.size(); ++i) {
    GtkWidget* b = gtk_button_new_with_label(pergunta.opcoes[i].c_str());
    gtk_widget_set_name(b, ("opcao_pergunta_" + std::to_string(i)).c_str());
    g_signal_connect_swapped(b, "clicked", G_CALLBACK(+[](GtkWidget* botao) {
                               GtkWidget* dlg = gtk_widget_get_toplevel(botao);
                               int n = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(botao), "zerezi-opcao"));
                               gtk_dialog_response(GTK_DIALOG(dlg), n);
                             }),
                             b);
    g_object_set_data(G_OBJECT(b), "zerezi-opcao", GINT_TO_POINTER(kPrimeiraOpcao + static_cast<int>(i)));
    gtk_box_pack_start(GTK_BOX(area), b, FALSE, FALSE, 0);
  }
  // A question that allows only its options has no text box.
  GtkWidget* entrada = pergunta.permitirOutra ? gtk_entry_new() : nullptr;
  if (entrada) {
    gtk_widget_set_name(entrada, "resposta_pergunta");
    gtk_entry_set_activates_default(GTK_ENTRY(entrada), TRUE);
    gtk_box_pack_start(GTK_BOX(area), entrada, FALSE, FALSE, 0);
  }
  gtk_dialog_add_button(GTK_DIALOG(d), t("Agora não"), GTK_RESPONSE_REJECT);
  if (entrada) {
    gtk_dialog_add_button(GTK_DIALOG(d), t("Responder"), kResponder);
    gtk_dialog_set_default_response(GTK_DIALOG(d), kResponder);
  }
  dialogos::AguardaResposta espera(d, std::nullopt);
  const int r = co_await espera;
  if (r >= kPrimeiraOpcao && r < kPrimeiraOpcao + static_cast<int>(pergunta.opcoes.size()))
    co_return pergunta.opcoes[static_cast<std::size_t>(r - kPrimeiraOpcao)];
  if (r != kResponder || !entrada) co_return std::nullopt;
  std::string resposta = base::aparar(gtk_entry_get_text(GTK_ENTRY(entrada)));
  if (resposta.empty()) co_return std::nullopt;
  co_return resposta;
}

} // namespace zerezi::pergunta_pessoa_dialogo
