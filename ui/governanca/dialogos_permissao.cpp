// The permission request dialog: what the AI wants to do, and allow once,
// allow always what the dialog says "always" covers, or refuse. Closing it
// refuses.
#include <gtk/gtk.h>

#include "core/checkpoints/comandos/checkpoints_comandos.hpp"
#include "core/permissoes/contexto_de_edicao.hpp"
#include "textos/idioma.hpp"
#include "ui/dialogos/aguarda_resposta.hpp"
#include "ui/governanca/dialogos.hpp"

namespace zerezi::permissoes_page {

namespace {

constexpr int kExecutarUmaVez = 1; // "sim"
constexpr int kSempre = 2;         // "sempre"; every other answer is "nao"

constexpr char kNotaUnica[] = "Esta confirmação vale uma única vez. Confira o alvo e o efeito antes de executar.";

struct TipoDoPedido {
  const char* titulo;
  const char* nota;
  std::string corpo;
  bool usoUnico;
  Lembranca lembranca; // what "always" keeps; no button without a signature
  bool oferecerSempre() const { return !usoUnico && !lembranca.assinatura.empty(); }
};

// The gate's own question for this very request says what "always" keeps;
// asked from elsewhere, the text exactly.
Lembranca lembrancaDoPedido(Capacidade capacidade, const std::string& detalhe) {
  const auto* aberta = Permissoes::perguntaAtual();
  if (aberta && aberta->capacidade == capacidade && aberta->pedido == detalhe) return aberta->lembranca;
  return Permissoes::lembrancaExata(detalhe);
}

// A command of the open project may leave a checkpoint to undo it from:
// then the note does not say there is none.
const char* notaDoPedidoComum(Capacidade capacidade) {
  const bool comando = capacidade == Capacidade::terminalLocal || capacidade == Capacidade::terminalSsh;
  if (comando && desfazerDeComandosNoProjetoAtual() != DesfazerDeComandos::nao) return "Leia antes de aceitar.";
  return "Leia antes de aceitar. Não há desfazer.";
}

// The first matching kind decides. A header line is left out of the box.
TipoDoPedido tipoDe(Capacidade capacidade, const std::string& detalhe, bool somenteUmaVez) {
  const auto semCabecalho = [&] {
    const auto quebra = detalhe.find('\n');
    return quebra == std::string::npos ? detalhe : detalhe.substr(quebra + 1);
  };
  if (somenteUmaVez) return {"Aprovar antes de gravar", kNotaUnica, detalhe, true, {}};
  if (detalhe.starts_with("[CONFIRMAÇÃO OBRIGATÓRIA"))
    return {"Confirme esta ação sensível", kNotaUnica, semCabecalho(), true, {}};
  if (detalhe.starts_with("[REDE DESTA TAREFA"))
    return {"Liberar rede nesta tarefa", "A liberação vale somente para este destino durante esta tarefa.",
            semCabecalho(), true, {}};
  return {"A IA quer executar isto", notaDoPedidoComum(capacidade), detalhe, false,
          lembrancaDoPedido(capacidade, detalhe)};
}

void estilizar(GtkWidget* w, const char* css) {
  GtkCssProvider* p = gtk_css_provider_new();
  gtk_css_provider_load_from_data(p, css, -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(w), GTK_STYLE_PROVIDER(p),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(p);
}

// Screen readers read this name.
void nomear(GtkWidget* w, const char* nome, const std::string& acessivel) {
  gtk_widget_set_name(w, nome);
  atk_object_set_name(gtk_widget_get_accessible(w), acessivel.c_str());
}

GtkWidget* botao(GtkWidget* dialogo, const char* texto, int resposta, const char* nome) {
  GtkWidget* b = gtk_dialog_add_button(GTK_DIALOG(dialogo), t(texto), resposta);
  nomear(b, nome, t(texto));
  return b;
}

GtkWidget* montar(Capacidade capacidade, const TipoDoPedido& tipo) {
  GtkWidget* d = dialogos::novoDialogo(t(tipo.titulo));
  if (!d) return nullptr;
  nomear(d, "dialogo_autorizacao", t(tipo.titulo));
  gtk_window_set_default_size(GTK_WINDOW(d), 540, -1);
  GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(d));
  gtk_container_set_border_width(GTK_CONTAINER(area), 16);
  gtk_box_set_spacing(GTK_BOX(area), 8);

  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  // A symbolic icon of the theme, so it takes the error colour; a raised-hand
  // character drew as a missing glyph in the desktop's usual fonts.
  GtkWidget* mao = gtk_image_new_from_icon_name("dialog-warning-symbolic", GTK_ICON_SIZE_LARGE_TOOLBAR);
  estilizar(mao, "image { color: @error_color; }");
  GtkWidget* titulo = gtk_label_new(t(tipo.titulo));
  nomear(titulo, "titulo_autorizacao", t(tipo.titulo));
  estilizar(titulo, "label { font-size: 18px; }");
  gtk_label_set_xalign(GTK_LABEL(titulo), 0);
  gtk_label_set_line_wrap(GTK_LABEL(titulo), TRUE);
  gtk_box_pack_start(GTK_BOX(linha), mao, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linha), titulo, TRUE, TRUE, 0);

  const std::string nomeDaCapacidade = std::string(t(nomeDe(capacidade))) + ":";
  GtkWidget* cap = gtk_label_new(nomeDaCapacidade.c_str());
  nomear(cap, "capacidade_autorizacao", nomeDaCapacidade);
  estilizar(cap, "label { font-size: 11.5px; color: alpha(currentColor, 0.65); }");
  gtk_label_set_xalign(GTK_LABEL(cap), 0);

  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_max_content_height(GTK_SCROLLED_WINDOW(rolagem), 150);
  gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(rolagem), TRUE);
  estilizar(rolagem, "scrolledwindow { border-radius: 9px; border: 1px solid alpha(currentColor, 0.2);"
                     " background-color: alpha(currentColor, 0.05); }");
  GtkWidget* corpo = gtk_label_new(tipo.corpo.c_str());
  nomear(corpo, "motivo_autorizacao", nomeDaCapacidade + " " + tipo.corpo);
  gtk_label_set_xalign(GTK_LABEL(corpo), 0);
  gtk_label_set_yalign(GTK_LABEL(corpo), 0);
  gtk_label_set_line_wrap(GTK_LABEL(corpo), TRUE);
  gtk_label_set_line_wrap_mode(GTK_LABEL(corpo), PANGO_WRAP_WORD_CHAR);
  gtk_label_set_selectable(GTK_LABEL(corpo), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(corpo), 60);
  // Pango in GTK 3 has no line-height property: the spacing comes from the margins.
  estilizar(corpo, "label { font-family: monospace; font-size: 11.5px; margin: 10px; }");
  gtk_container_add(GTK_CONTAINER(rolagem), corpo);

  GtkWidget* nota = gtk_label_new(t(tipo.nota));
  nomear(nota, "nota_autorizacao", t(tipo.nota));
  estilizar(nota, "label { font-size: 11px; color: alpha(currentColor, 0.65); }");
  gtk_label_set_xalign(GTK_LABEL(nota), 0);
  gtk_label_set_line_wrap(GTK_LABEL(nota), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(nota), 60);

  gtk_box_pack_start(GTK_BOX(area), linha, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(area), cap, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(area), rolagem, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(area), nota, FALSE, FALSE, 0);

  const bool comando = capacidade == Capacidade::terminalLocal || capacidade == Capacidade::terminalSsh;
  if (tipo.oferecerSempre()) {
    // What the button keeps, said before it is pressed.
    std::string texto = t(tipo.lembranca.alcance.c_str());
    if (!tipo.lembranca.alvo.empty()) texto += " " + tipo.lembranca.alvo;
    GtkWidget* alcance = gtk_label_new(texto.c_str());
    nomear(alcance, "alcance_autorizacao", texto);
    estilizar(alcance, "label { font-size: 11px; color: alpha(currentColor, 0.65); }");
    gtk_label_set_xalign(GTK_LABEL(alcance), 0);
    gtk_label_set_line_wrap(GTK_LABEL(alcance), TRUE);
    gtk_label_set_line_wrap_mode(GTK_LABEL(alcance), PANGO_WRAP_WORD_CHAR);
    gtk_label_set_max_width_chars(GTK_LABEL(alcance), 60);
    gtk_box_pack_start(GTK_BOX(area), alcance, FALSE, FALSE, 0);
  }

  botao(d, "Recusar", GTK_RESPONSE_REJECT, "recusar_autorizacao");
  if (tipo.oferecerSempre())
    botao(d, comando ? "Sempre este comando" : "Sempre este pedido", kSempre, "sempre_autorizacao");
  GtkWidget* executar = botao(d, "Executar uma vez", kExecutarUmaVez, "executar_autorizacao");
  gtk_style_context_add_class(gtk_widget_get_style_context(executar), GTK_STYLE_CLASS_SUGGESTED_ACTION);
  // Enter must not run what the person has not read.
  gtk_dialog_set_default_response(GTK_DIALOG(d), GTK_RESPONSE_REJECT);
  return d;
}

} // namespace

base::Tarefa<bool> pedirAutorizacao(Navegador* contexto, Capacidade capacidade, std::string detalhe,
                                    std::optional<base::Cancelamento> cancelamento, bool somenteUmaVez) {
  (void)contexto; // dialogs always sit over the root window
  ContextoDeEdicao::conferir();
  if (!cancelamento) cancelamento = ContextoDeEdicao::cancelamentoAtual();
  if (cancelamento && cancelamento->cancelado()) co_return false;
  const TipoDoPedido tipo = tipoDe(capacidade, detalhe, somenteUmaVez);
  GtkWidget* d = montar(capacidade, tipo);
  if (!d) co_return false;
  int resposta = GTK_RESPONSE_NONE;
  {
    // A fired token closes the dialog as a refusal, unless already answered.
    dialogos::AguardaResposta espera(d, cancelamento);
    resposta = co_await espera;
  }
  if (cancelamento && cancelamento->cancelado() && resposta == GTK_RESPONSE_CANCEL) co_return false;
  ContextoDeEdicao::conferir();
  if (resposta == kSempre && tipo.oferecerSempre()) {
    auto lembrar = Permissoes::instance().lembrarSempre(capacidade, tipo.lembranca);
    co_await std::move(lembrar);
    co_return true;
  }
  co_return resposta == kExecutarUmaVez;
}

} // namespace zerezi::permissoes_page
