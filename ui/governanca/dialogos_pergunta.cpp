// The dialog of a question to the person: the AI's options, an answer of
// the person's own when allowed, and leaving the choice to the AI. It closes
// itself with no answer when the question's time runs out.
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>

#include "base/texto.hpp"
#include "textos/idioma.hpp"
#include "ui/dialogos/aguarda_resposta.hpp"
#include "ui/entrada_desktop/enter_envia.hpp"
#include "ui/governanca/dialogos.hpp"

namespace zerezi::pergunta_pessoa_dialogo {

namespace {

constexpr int kResponder = 1;
constexpr int kTempoEsgotado = 2;
constexpr int kPrimeiraOpcao = 100;
constexpr char kChaveDaResposta[] = "zerezi-resposta";
constexpr char kChaveDaOpcao[] = "zerezi-opcao";

void perguntaEstilo(GtkWidget* w, const char* css) {
  GtkCssProvider* p = gtk_css_provider_new();
  gtk_css_provider_load_from_data(p, css, -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(w), GTK_STYLE_PROVIDER(p),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(p);
}

// Screen readers read this name.
void perguntaNome(GtkWidget* w, const char* nome, const std::string& acessivel) {
  gtk_widget_set_name(w, nome);
  atk_object_set_name(gtk_widget_get_accessible(w), acessivel.c_str());
}

GtkWidget* perguntaRotulo(const std::string& texto, const char* nome, const char* css) {
  GtkWidget* l = gtk_label_new(texto.c_str());
  perguntaNome(l, nome, texto);
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
  gtk_label_set_line_wrap_mode(GTK_LABEL(l), PANGO_WRAP_WORD_CHAR);
  gtk_label_set_max_width_chars(GTK_LABEL(l), 60);
  perguntaEstilo(l, css);
  return l;
}

std::string perguntaTextoDigitado(GtkTextView* campo) {
  GtkTextBuffer* b = gtk_text_view_get_buffer(campo);
  GtkTextIter i, f;
  gtk_text_buffer_get_bounds(b, &i, &f);
  char* texto = gtk_text_buffer_get_text(b, &i, &f, FALSE);
  std::string r = base::aparar(texto ? texto : "");
  g_free(texto);
  return r;
}

// A typed answer of only blanks keeps the dialog open.
void perguntaEnviar(GtkWidget* campo) {
  const std::string resposta = perguntaTextoDigitado(GTK_TEXT_VIEW(campo));
  if (resposta.empty()) return;
  GtkWidget* dialogo = gtk_widget_get_toplevel(campo);
  g_object_set_data_full(G_OBJECT(dialogo), kChaveDaResposta, g_strdup(resposta.c_str()), g_free);
  gtk_dialog_response(GTK_DIALOG(dialogo), kResponder);
}

// The free answer: a one-to-four-line field with its hint and a send button.
GtkWidget* perguntaCampoLivre(GtkWidget*& campo) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  gtk_box_pack_start(GTK_BOX(caixa), perguntaRotulo(t("Outra"), "rotulo_outra", "label { font-size: 12px; }"), FALSE,
                     FALSE, 0);
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(rolagem), GTK_SHADOW_IN);
  gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(rolagem), TRUE);
  // Up to four lines of the field's font, then it scrolls.
  gtk_scrolled_window_set_max_content_height(GTK_SCROLLED_WINDOW(rolagem), 4 * 20 + 8);
  campo = gtk_text_view_new();
  perguntaNome(campo, "resposta_pergunta", t("Outra"));
  gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(campo), GTK_WRAP_WORD_CHAR);
  gtk_text_view_set_top_margin(GTK_TEXT_VIEW(campo), 4);
  gtk_text_view_set_bottom_margin(GTK_TEXT_VIEW(campo), 4);
  gtk_text_view_set_left_margin(GTK_TEXT_VIEW(campo), 6);
  gtk_text_view_set_right_margin(GTK_TEXT_VIEW(campo), 6);
  // GTK 3's text view has no placeholder: the hint sits over it while it is empty.
  GtkWidget* sobreposicao = gtk_overlay_new();
  gtk_container_add(GTK_CONTAINER(sobreposicao), campo);
  GtkWidget* dica = perguntaRotulo(t("Escreva sua resposta"), "dica_resposta_pergunta",
                                   "label { color: alpha(currentColor, 0.5); margin: 4px 6px; }");
  gtk_widget_set_valign(dica, GTK_ALIGN_START);
  gtk_widget_set_halign(dica, GTK_ALIGN_START);
  gtk_overlay_add_overlay(GTK_OVERLAY(sobreposicao), dica);
  gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(sobreposicao), dica, TRUE);
  g_signal_connect(gtk_text_view_get_buffer(GTK_TEXT_VIEW(campo)), "changed",
                   G_CALLBACK(+[](GtkTextBuffer* b, gpointer d) {
                     gtk_widget_set_visible(GTK_WIDGET(d), gtk_text_buffer_get_char_count(b) == 0);
                   }),
                   dica);
  gtk_container_add(GTK_CONTAINER(rolagem), sobreposicao);
  gtk_box_pack_start(GTK_BOX(linha), rolagem, TRUE, TRUE, 0);

  GtkWidget* enviar = gtk_button_new_from_icon_name("mail-send-symbolic", GTK_ICON_SIZE_BUTTON);
  perguntaNome(enviar, "enviar_resposta_pergunta", t("Enviar resposta"));
  gtk_widget_set_tooltip_text(enviar, t("Enviar resposta"));
  gtk_widget_set_valign(enviar, GTK_ALIGN_END);
  g_signal_connect_swapped(enviar, "clicked", G_CALLBACK(perguntaEnviar), campo);
  gtk_box_pack_start(GTK_BOX(linha), enviar, FALSE, FALSE, 0);
  // Enter sends; Shift+Enter reaches the field as a new line.
  EnterEnvia(campo, [campo] { perguntaEnviar(campo); });
  gtk_box_pack_start(GTK_BOX(caixa), linha, FALSE, FALSE, 0);
  return caixa;
}

GtkWidget* perguntaMontar(const PerguntaParaPessoa& pergunta, GtkWidget*& campo) {
  GtkWidget* d = dialogos::novoDialogo(t("A IA quer sua opinião"));
  if (!d) return nullptr;
  perguntaNome(d, "dialogo_pergunta", t("A IA quer sua opinião"));
  gtk_window_set_default_size(GTK_WINDOW(d), 540, -1);
  GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(d));
  gtk_container_set_border_width(GTK_CONTAINER(area), 16);
  gtk_box_set_spacing(GTK_BOX(area), 10);

  GtkWidget* titulo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  GtkWidget* icone = gtk_image_new_from_icon_name("dialog-question-symbolic", GTK_ICON_SIZE_LARGE_TOOLBAR);
  perguntaEstilo(icone, "image { color: @theme_selected_bg_color; }");
  gtk_box_pack_start(GTK_BOX(titulo), icone, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(titulo),
                     perguntaRotulo(t("A IA quer sua opinião"), "titulo_pergunta", "label { font-size: 18px; }"), TRUE,
                     TRUE, 0);
  gtk_box_pack_start(GTK_BOX(area), titulo, FALSE, FALSE, 0);

  // A long question or many long options scroll inside the dialog.
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(rolagem), TRUE);
  gtk_scrolled_window_set_max_content_height(GTK_SCROLLED_WINDOW(rolagem), 460);
  gtk_scrolled_window_set_max_content_width(GTK_SCROLLED_WINDOW(rolagem), 540);
  GtkWidget* conteudo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);

  // The AI's texts are shown as written, untranslated.
  GtkWidget* texto = perguntaRotulo(pergunta.pergunta, "texto_pergunta", "label { font-size: 14.5px; }");
  gtk_label_set_selectable(GTK_LABEL(texto), TRUE);
  gtk_box_pack_start(GTK_BOX(conteudo), texto, FALSE, FALSE, 0);
  for (std::size_t i = 0; i < pergunta.opcoes.size(); ++i) {
    GtkWidget* b = gtk_button_new();
    GtkWidget* rotulo = perguntaRotulo(pergunta.opcoes[i], "rotulo_opcao", "label { }");
    gtk_container_add(GTK_CONTAINER(b), rotulo);
    perguntaNome(b, ("opcao_pergunta_" + std::to_string(i)).c_str(), pergunta.opcoes[i]);
    perguntaEstilo(b, "button { border: 1px solid alpha(currentColor, 0.35); padding: 8px 12px; }");
    g_object_set_data(G_OBJECT(b), kChaveDaOpcao, GINT_TO_POINTER(kPrimeiraOpcao + static_cast<int>(i)));
    g_signal_connect(b, "clicked", G_CALLBACK(+[](GtkWidget* botao, gpointer) {
                       const int n = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(botao), kChaveDaOpcao));
                       gtk_dialog_response(GTK_DIALOG(gtk_widget_get_toplevel(botao)), n);
                     }),
                     nullptr);
    gtk_box_pack_start(GTK_BOX(conteudo), b, FALSE, FALSE, 0);
  }
  if (pergunta.permitirOutra) gtk_box_pack_start(GTK_BOX(conteudo), perguntaCampoLivre(campo), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(conteudo),
                     perguntaRotulo(t("Sem resposta, a IA segue pela opção mais segura e conta qual escolheu."),
                                    "nota_pergunta", "label { font-size: 11px; color: alpha(currentColor, 0.6); }"),
                     FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(rolagem), conteudo);
  gtk_box_pack_start(GTK_BOX(area), rolagem, TRUE, TRUE, 0);

  GtkWidget* deixar = gtk_dialog_add_button(GTK_DIALOG(d), t("Deixar a IA decidir"), GTK_RESPONSE_REJECT);
  perguntaNome(deixar, "deixar_pergunta", t("Deixar a IA decidir"));
  gtk_button_set_relief(GTK_BUTTON(deixar), GTK_RELIEF_NONE);
  return d;
}

// The question's time limit closes the dialog with no answer; the timer
// goes with the dialog.
void perguntaRelogio(GtkWidget* dialogo, std::chrono::milliseconds limite) {
  const guint id = g_timeout_add_full(
      G_PRIORITY_DEFAULT, static_cast<guint>(std::max<std::int64_t>(0, limite.count())),
      +[](gpointer d) -> gboolean {
        g_object_set_data(G_OBJECT(d), "zerezi-relogio", nullptr);
        gtk_dialog_response(GTK_DIALOG(d), kTempoEsgotado);
        return G_SOURCE_REMOVE;
      },
      dialogo, nullptr);
  g_object_set_data(G_OBJECT(dialogo), "zerezi-relogio", GUINT_TO_POINTER(id));
  g_signal_connect(dialogo, "destroy", G_CALLBACK(+[](GtkWidget* d, gpointer) {
                     if (const guint id = GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(d), "zerezi-relogio"))) {
                       g_object_set_data(G_OBJECT(d), "zerezi-relogio", nullptr);
                       g_source_remove(id);
                     }
                   }),
                   nullptr);
}

} // namespace

base::Tarefa<std::optional<std::string>> pedirRespostaDaPessoa(Navegador* contexto, PerguntaParaPessoa pergunta) {
  (void)contexto; // dialogs always sit over the root window
  GtkWidget* campo = nullptr;
  GtkWidget* d = perguntaMontar(pergunta, campo);
  if (!d) co_return std::nullopt;
  // Only its buttons and its time close it: a stray Escape or the window's
  // close must not drop the question. GtkDialog answers those with
  // GTK_RESPONSE_DELETE_EVENT, stopped here before the wait sees it, and
  // then lets the window go unless a handler says the event was taken.
  g_signal_connect(d, "delete-event", G_CALLBACK(gtk_true), nullptr);
  g_signal_connect(d, "response", G_CALLBACK(+[](GtkDialog* dialogo, int resposta, gpointer) {
                     if (resposta == GTK_RESPONSE_DELETE_EVENT) g_signal_stop_emission_by_name(dialogo, "response");
                   }),
                   nullptr);
  perguntaRelogio(d, pergunta.tempoLimite);
  if (campo) gtk_widget_grab_focus(campo);
  std::optional<std::string> resposta;
  {
    dialogos::AguardaResposta espera(d, std::nullopt);
    const int r = co_await espera;
    if (r >= kPrimeiraOpcao && r < kPrimeiraOpcao + static_cast<int>(pergunta.opcoes.size())) {
      resposta = pergunta.opcoes[static_cast<std::size_t>(r - kPrimeiraOpcao)];
    } else if (r == kResponder) {
      if (const char* texto = static_cast<const char*>(g_object_get_data(G_OBJECT(d), kChaveDaResposta)))
        resposta = texto;
    }
  }
  co_return resposta;
}

} // namespace zerezi::pergunta_pessoa_dialogo
