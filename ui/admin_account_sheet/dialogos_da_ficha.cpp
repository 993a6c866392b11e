#include "ui/admin_account_sheet/dialogos_da_ficha.hpp"

#include <gtk/gtk.h>

#include <functional>

#include "base/texto.hpp"
#include "textos/formatos.hpp"
#include "textos/idioma.hpp"
#include "ui/admin_account_sheet/leitura_da_ficha.hpp"
#include "ui/admin_ui/pecas_admin.hpp"
#include "ui/dialogos/aguarda_resposta.hpp"
#include "ui/entrada_desktop/widget_vivo.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/estilo_local.hpp"

namespace zerezi::ficha_conta {

namespace {

// A dialog with an icon beside its heading, and its column of fields.
GtkWidget* dialogo(GtkWidget* origem, const char* nome, const char* titulo, const char* icone, GtkWidget** coluna) {
  GtkWidget* d = AdminDialogo(origem, nome, titulo);
  GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(d));
  GtkWidget* topo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
  GtkWidget* i = gtk_image_new_from_icon_name(icone, GTK_ICON_SIZE_LARGE_TOOLBAR);
  estiloLocal(i, "color: @theme_selected_bg_color;");
  gtk_box_pack_start(GTK_BOX(topo), i, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(topo), AdminTituloDoDialogo(titulo), TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(area), topo, FALSE, FALSE, 0);
  *coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_widget_set_margin_top(*coluna, 12);
  gtk_box_pack_start(GTK_BOX(area), *coluna, TRUE, TRUE, 0);
  return d;
}

void botoes(GtkWidget* d, const char* ok) {
  GtkWidget* c = gtk_dialog_add_button(GTK_DIALOG(d), t("Cancelar"), GTK_RESPONSE_CANCEL);
  gtk_widget_set_name(c, "dialogo-botao-cancelar");
  GtkWidget* b = gtk_dialog_add_button(GTK_DIALOG(d), ok, GTK_RESPONSE_OK);
  gtk_widget_set_name(b, "dialogo-botao-confirmar");
  gtk_style_context_add_class(gtk_widget_get_style_context(b), "suggested-action");
  gtk_dialog_set_default_response(GTK_DIALOG(d), GTK_RESPONSE_OK);
}

GtkWidget* legenda(const std::string& texto, const char* nome = "dialogo-legenda") {
  GtkWidget* l = gtk_label_new(texto.c_str());
  gtk_widget_set_name(l, nome);
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(l), 48);
  estiloLocal(l, "font-size: 12px; opacity: 0.75;");
  return l;
}

// A labelled one-line field; the label names it for screen readers.
GtkWidget* campo(GtkWidget* coluna, const char* nome, const char* rotulo, const std::string& inicial,
                 bool digitos = false) {
  GtkWidget* r = gtk_label_new_with_mnemonic(rotulo);
  gtk_label_set_xalign(GTK_LABEL(r), 0);
  gtk_box_pack_start(GTK_BOX(coluna), r, FALSE, FALSE, 0);
  GtkWidget* e = gtk_entry_new();
  gtk_widget_set_name(e, nome);
  gtk_entry_set_text(GTK_ENTRY(e), inicial.c_str());
  gtk_entry_set_activates_default(GTK_ENTRY(e), TRUE);
  if (digitos) gtk_entry_set_input_purpose(GTK_ENTRY(e), GTK_INPUT_PURPOSE_DIGITS);
  gtk_label_set_mnemonic_widget(GTK_LABEL(r), e);
  atk_object_set_name(gtk_widget_get_accessible(e), rotulo);
  gtk_box_pack_start(GTK_BOX(coluna), e, FALSE, FALSE, 0);
  return e;
}

// A labelled text area `linhas` lines tall at first.
GtkWidget* area(GtkWidget* coluna, const char* nome, const char* rotulo, int linhas) {
  if (rotulo) {
    GtkWidget* r = gtk_label_new(rotulo);
    gtk_label_set_xalign(GTK_LABEL(r), 0);
    gtk_box_pack_start(GTK_BOX(coluna), r, FALSE, FALSE, 0);
  }
  GtkWidget* v = gtk_text_view_new();
  gtk_widget_set_name(v, nome);
  gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(v), GTK_WRAP_WORD_CHAR);
  gtk_text_view_set_accepts_tab(GTK_TEXT_VIEW(v), FALSE);
  gtk_container_set_border_width(GTK_CONTAINER(v), 4);
  atk_object_set_name(gtk_widget_get_accessible(v), rotulo ? rotulo : t("Mensagem"));
  GtkWidget* moldura = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(moldura), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(moldura), GTK_SHADOW_IN);
  gtk_scrolled_window_set_min_content_height(GTK_SCROLLED_WINDOW(moldura), linhas * 20);
  gtk_container_add(GTK_CONTAINER(moldura), v);
  gtk_box_pack_start(GTK_BOX(coluna), moldura, TRUE, TRUE, 0);
  return v;
}

std::string aparado(GtkWidget* w) { return base::aparar(gtk::textoDoCampo(w)); }

// Shows the dialog until it answers; `ler` runs while its fields still
// exist (not at all when the dialog went away with its window).
base::Tarefa<bool> mostrar(GtkWidget* d, GtkWidget* foco, std::function<void(bool ok)> ler = {}) {
  gtk_widget_show_all(gtk_dialog_get_content_area(GTK_DIALOG(d)));
  if (foco) gtk_widget_grab_focus(foco);
  WidgetVivo vivo(d);
  dialogos::AguardaResposta espera(d, std::nullopt);
  const int r = co_await espera;
  const bool ok = r == GTK_RESPONSE_OK && vivo;
  if (vivo && ler) ler(ok);
  co_return ok;
}

} // namespace

base::Tarefa<bool> confirmar(GtkWidget* origem, std::string titulo, std::string texto, bool destrutiva) {
  GtkWidget* coluna = nullptr;
  GtkWidget* d = dialogo(origem, "ficha-confirmar", titulo.c_str(),
                         destrutiva ? "dialog-warning-symbolic" : "checkbox-checked-symbolic", &coluna);
  GtkWidget* l = legenda(texto, "dialogo-texto");
  estiloLocal(l, "");
  gtk_box_pack_start(GTK_BOX(coluna), l, FALSE, FALSE, 0);
  GtkWidget* ok = AdminBotoesConfirmar(d);
  if (destrutiva) {
    GtkStyleContext* s = gtk_widget_get_style_context(ok);
    gtk_style_context_remove_class(s, "suggested-action");
    gtk_style_context_add_class(s, "destructive-action");
  }
  auto resposta = mostrar(d, ok);
  co_return co_await std::move(resposta);
}

base::Tarefa<std::optional<Redefinicoes>> pedirRedefinicoes(GtkWidget* origem) {
  GtkWidget* coluna = nullptr;
  GtkWidget* d = dialogo(origem, "ficha-dialogo-redefinicoes", t("Presentear redefinições"), "view-refresh-symbolic",
                         &coluna);
  GtkWidget* lado = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
  gtk_box_set_homogeneous(GTK_BOX(lado), TRUE);
  GtkWidget* a = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6), *b = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_box_pack_start(GTK_BOX(lado), a, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(lado), b, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), lado, FALSE, FALSE, 0);
  GtkWidget* quantidade = campo(a, "ficha-redefinicoes-quantidade", t("Quantidade de redefinições"), "1", true);
  GtkWidget* validade = campo(b, "ficha-redefinicoes-validade", t("Validade em dias"), "30", true);
  GtkWidget* motivo = campo(coluna, "ficha-redefinicoes-motivo", t("Motivo do presente"), t("Presente da Tamsel"));
  gtk_entry_set_max_length(GTK_ENTRY(motivo), 500);
  botoes(d, t("Continuar"));
  Redefinicoes r;
  auto resposta = mostrar(d, quantidade, [&](bool) { r = {aparado(quantidade), aparado(validade), aparado(motivo)}; });
  if (!co_await std::move(resposta)) co_return std::nullopt;
  co_return r;
}

base::Tarefa<std::optional<Credito>> pedirCredito(GtkWidget* origem) {
  GtkWidget* coluna = nullptr;
  GtkWidget* d = dialogo(origem, "ficha-dialogo-credito", t("Adicionar créditos"), "accessories-calculator-symbolic", &coluna);
  GtkWidget* tipo = gtk_label_new(t("Tipo do lançamento"));
  gtk_label_set_xalign(GTK_LABEL(tipo), 0);
  gtk_box_pack_start(GTK_BOX(coluna), tipo, FALSE, FALSE, 0);
  GtkWidget* tipos = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  GtkWidget* correcao = gtk_radio_button_new_with_label(nullptr, t("Correção de compra"));
  gtk_widget_set_name(correcao, "ficha-credito-correcao");
  GtkWidget* presente =
      gtk_radio_button_new_with_label_from_widget(GTK_RADIO_BUTTON(correcao), t("Presente da Tamsel"));
  gtk_widget_set_name(presente, "ficha-credito-presente");
  gtk_box_pack_start(GTK_BOX(tipos), correcao, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(tipos), presente, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), tipos, FALSE, FALSE, 0);

  GtkWidget* r = gtk_label_new(t("Créditos"));
  gtk_label_set_xalign(GTK_LABEL(r), 0);
  gtk_widget_set_margin_top(r, 6);
  gtk_box_pack_start(GTK_BOX(coluna), r, FALSE, FALSE, 0);
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  const std::string& idioma = Idioma::atual();
  gtk_box_pack_start(GTK_BOX(linha), gtk_label_new(idioma == "en" || idioma == "ja" ? "R$" : "R$ "), FALSE, FALSE, 0);
  GtkWidget* creditos = gtk_entry_new();
  gtk_widget_set_name(creditos, "ficha-credito-valor");
  gtk_entry_set_input_purpose(GTK_ENTRY(creditos), GTK_INPUT_PURPOSE_NUMBER);
  gtk_entry_set_activates_default(GTK_ENTRY(creditos), TRUE);
  atk_object_set_name(gtk_widget_get_accessible(creditos), t("Créditos"));
  gtk_box_pack_start(GTK_BOX(linha), creditos, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), linha, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna),
                     legenda(std::string(t("Exemplo")) + ": " + formatos::formatarNumero(1000, {.casas = 2})), FALSE,
                     FALSE, 0);
  GtkWidget* motivo = area(coluna, "ficha-credito-motivo", t("Motivo obrigatório"), 2);
  botoes(d, t("Continuar"));
  Credito c;
  auto resposta = mostrar(d, creditos, [&](bool) {
    c = {gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(presente)) ? "presente" : "correcao", aparado(creditos),
         aparado(motivo)};
  });
  if (!co_await std::move(resposta)) co_return std::nullopt;
  co_return c;
}

base::Tarefa<std::optional<UsoLivre>> pedirUsoLivre(GtkWidget* origem) {
  GtkWidget* coluna = nullptr;
  GtkWidget* d = dialogo(origem, "ficha-dialogo-uso-livre", t("Liberar uso sem cota"), "view-refresh-symbolic", &coluna);
  gtk_box_pack_start(GTK_BOX(coluna), legenda(t("O plano e a cobrança não serão alterados.")), FALSE, FALSE, 0);
  GtkWidget* dias = campo(coluna, "ficha-uso-livre-dias", t("Dias"), "0", true);
  gtk_box_pack_start(GTK_BOX(coluna), legenda(t("0 = para sempre")), FALSE, FALSE, 0);
  GtkWidget* motivo = campo(coluna, "ficha-uso-livre-motivo", t("Motivo administrativo"), "");
  botoes(d, t("Liberar"));
  UsoLivre u;
  auto resposta = mostrar(d, dias, [&](bool) {
    const std::string n = aparado(dias);
    u = {n.empty() ? "0" : n, aparado(motivo)};
  });
  if (!co_await std::move(resposta)) co_return std::nullopt;
  co_return u;
}

base::Tarefa<std::optional<std::string>> pedirMotivoDaIsencao(GtkWidget* origem) {
  GtkWidget* coluna = nullptr;
  GtkWidget* d =
      dialogo(origem, "ficha-dialogo-isencao", t("Isentar cobrança do plano"), "emblem-default-symbolic", &coluna);
  GtkWidget* motivo = area(coluna, "ficha-isencao-motivo", t("Motivo obrigatório"), 2);
  gtk_box_pack_start(GTK_BOX(coluna), legenda(t("O plano e seus limites continuarão ativos.")), FALSE, FALSE, 0);
  botoes(d, t("Isentar"));
  std::string m;
  auto resposta = mostrar(d, motivo, [&](bool) { m = aparado(motivo); });
  if (!co_await std::move(resposta)) co_return std::nullopt;
  co_return m;
}

base::Tarefa<std::optional<std::string>> pedirAviso(GtkWidget* origem) {
  GtkWidget* coluna = nullptr;
  GtkWidget* d = dialogo(origem, "ficha-dialogo-aviso", t("Aviso para esta pessoa"), "mail-send-symbolic", &coluna);
  GtkWidget* texto = area(coluna, "ficha-aviso-texto", nullptr, 3);
  botoes(d, t("Enviar"));
  std::string m;
  auto resposta = mostrar(d, texto, [&](bool) { m = aparado(texto); });
  if (!co_await std::move(resposta)) co_return std::nullopt;
  co_return m;
}

namespace {

struct CamposDaSenha {
  GtkWidget* nova = nullptr;
  GtkWidget* confirmacao = nullptr;
  GtkWidget* regra = nullptr;
};

// Typed passwords do not outlive the dialog in its buffers.
void esvaziarSenha(GtkWidget* campo) {
  GtkEntryBuffer* b = gtk_entry_get_buffer(GTK_ENTRY(campo));
  gtk_entry_buffer_delete_text(b, 0, -1);
}

} // namespace

base::Tarefa<std::optional<std::string>> pedirSenha(GtkWidget* origem) {
  GtkWidget* coluna = nullptr;
  GtkWidget* d = dialogo(origem, "ficha-dialogo-senha", t("Trocar senha"), "dialog-password-symbolic", &coluna);
  auto* c = new CamposDaSenha;
  g_object_set_data_full(G_OBJECT(d), "campos", c, [](gpointer p) { delete static_cast<CamposDaSenha*>(p); });
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  GtkWidget* col = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_box_pack_start(GTK_BOX(linha), col, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), linha, FALSE, FALSE, 0);
  c->nova = campo(col, "ficha-senha-nova", t("Nova senha"), "");
  GtkWidget* olho = gtk::botaoDeIcone("view-reveal-symbolic", "ficha-senha-mostrar", t("Mostrar"));
  gtk_widget_set_valign(olho, GTK_ALIGN_END);
  gtk_box_pack_start(GTK_BOX(linha), olho, FALSE, FALSE, 0);
  c->confirmacao = campo(coluna, "ficha-senha-confirmacao", t("Confirmar nova senha"), "");
  for (GtkWidget* e : {c->nova, c->confirmacao}) {
    gtk_entry_set_visibility(GTK_ENTRY(e), FALSE);
    gtk_entry_set_input_purpose(GTK_ENTRY(e), GTK_INPUT_PURPOSE_PASSWORD);
  }
  c->regra = legenda(t("Pelo menos 8 caracteres. A pessoa é avisada na caixa dela."), "ficha-senha-regra");
  gtk_box_pack_start(GTK_BOX(coluna), c->regra, FALSE, FALSE, 0);
  gtk::aoClicar(olho, [c, olho] {
    const bool mostrar = !gtk_entry_get_visibility(GTK_ENTRY(c->nova));
    gtk_entry_set_visibility(GTK_ENTRY(c->nova), mostrar);
    gtk_entry_set_visibility(GTK_ENTRY(c->confirmacao), mostrar);
    const char* dica = mostrar ? t("Esconder") : t("Mostrar");
    gtk_widget_set_tooltip_text(olho, dica);
    atk_object_set_name(gtk_widget_get_accessible(olho), dica);
    gtk_image_set_from_icon_name(GTK_IMAGE(gtk_button_get_image(GTK_BUTTON(olho))),
                                 mostrar ? "view-conceal-symbolic" : "view-reveal-symbolic", GTK_ICON_SIZE_BUTTON);
  });
  botoes(d, t("Salvar"));
  // Runs before the awaiting handler: "Salvar" on a wrong entry keeps the
  // dialog open and says why.
  g_signal_connect(d, "response", G_CALLBACK(+[](GtkDialog* d, int resposta, gpointer) {
                     if (resposta != GTK_RESPONSE_OK) return;
                     auto* c = static_cast<CamposDaSenha*>(g_object_get_data(G_OBJECT(d), "campos"));
                     auto problema = problemaDaSenha(gtk_entry_get_text(GTK_ENTRY(c->nova)),
                                                     gtk_entry_get_text(GTK_ENTRY(c->confirmacao)));
                     if (!problema) return;
                     g_signal_stop_emission_by_name(d, "response");
                     gtk::definirTexto(c->regra, *problema);
                     estiloLocal(c->regra, "font-size: 12px; color: " + adminToneColor(AdminTone::danger) + ";");
                     gtk_widget_grab_focus(c->nova);
                   }),
                   nullptr);
  std::optional<std::string> senha;
  auto resposta = mostrar(d, c->nova, [&](bool ok) {
    if (ok) senha = gtk_entry_get_text(GTK_ENTRY(c->nova));
    esvaziarSenha(c->nova);
    esvaziarSenha(c->confirmacao);
  });
  co_await std::move(resposta);
  co_return senha;
}

} // namespace zerezi::ficha_conta
