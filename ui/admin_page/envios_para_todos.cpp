#include "ui/admin_page/envios_para_todos.hpp"

#include <gtk/gtk.h>

#include <optional>

#include <nlohmann/json.hpp>

#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "base/texto.hpp"
#include "core/contexto_conta_api/contexto_conta_api.hpp"
#include "sync/zi_vidu.hpp"
#include "textos/idioma.hpp"
#include "ui/admin_ui/pecas_admin.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/dialogos/aguarda_resposta.hpp"
#include "ui/entrada_desktop/widget_vivo.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/estilo_local.hpp"

namespace zerezi::envios_para_todos {

namespace {

using nlohmann::json;

std::string aparado(const std::string& s) {
  const auto a = s.find_first_not_of(" \t\r\n\f\v");
  if (a == std::string::npos) return {};
  return s.substr(a, s.find_last_not_of(" \t\r\n\f\v") - a + 1);
}

void avisar(const WidgetVivo& vivo, const std::string& texto) {
  if (!vivo) return;
  AvisoNoTopo a;
  a.texto = texto;
  avisarNoTopo(vivo.get(), std::move(a));
}

GtkWidget* cabecalho(const char* icone, const char* titulo) {
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
  GtkWidget* img = gtk_image_new_from_icon_name(icone, GTK_ICON_SIZE_DND);
  estiloLocal(img, "color: @theme_selected_bg_color;");
  gtk_box_pack_start(GTK_BOX(linha), img, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linha), AdminTituloDoDialogo(titulo), TRUE, TRUE, 0);
  return linha;
}

GtkWidget* botao(GtkWidget* d, const char* nome, const char* texto, int resposta, const char* icone = nullptr) {
  GtkWidget* b = gtk_dialog_add_button(GTK_DIALOG(d), texto, resposta);
  gtk_widget_set_name(b, nome);
  if (icone) {
    gtk_button_set_image(GTK_BUTTON(b), gtk_image_new_from_icon_name(icone, GTK_ICON_SIZE_BUTTON));
    gtk_button_set_always_show_image(GTK_BUTTON(b), TRUE);
  }
  return b;
}

// A labelled one-line field; the label names it for screen readers.
GtkWidget* campo(GtkWidget* caixa, const char* nome, const char* rotulo, const std::string& valor = {}) {
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  GtkWidget* l = gtk_label_new(rotulo);
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  gtk_box_pack_start(GTK_BOX(coluna), l, FALSE, FALSE, 0);
  GtkWidget* e = gtk_entry_new();
  gtk_widget_set_name(e, nome);
  gtk_entry_set_text(GTK_ENTRY(e), valor.c_str());
  gtk_entry_set_activates_default(GTK_ENTRY(e), TRUE);
  gtk_label_set_mnemonic_widget(GTK_LABEL(l), e);
  atk_object_set_name(gtk_widget_get_accessible(e), rotulo);
  gtk_box_pack_start(GTK_BOX(coluna), e, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), coluna, TRUE, TRUE, 0);
  return e;
}

std::string textoDaVista(GtkWidget* vista) {
  GtkTextBuffer* b = gtk_text_view_get_buffer(GTK_TEXT_VIEW(vista));
  GtkTextIter a, z;
  gtk_text_buffer_get_bounds(b, &a, &z);
  char* s = gtk_text_buffer_get_text(b, &a, &z, FALSE);
  std::string r = s ? s : "";
  g_free(s);
  return r;
}

// Whole decimal numbers only: "1.5", "2x" or "" do not read.
std::optional<int> inteiroDe(const std::string& s) {
  if (s.empty() || s.size() > 9) return std::nullopt;
  std::size_t i = s[0] == '-' || s[0] == '+' ? 1 : 0;
  if (i == s.size()) return std::nullopt;
  for (std::size_t k = i; k < s.size(); ++k)
    if (s[k] < '0' || s[k] > '9') return std::nullopt;
  return std::stoi(s);
}

} // namespace

std::string idDoPresente() {
  gchar* u = g_uuid_string_random();
  std::string r = std::string("reset-uso-") + u;
  g_free(u);
  return r;
}

base::Tarefa<void> avisoParaTodos(AppState& estado, GtkWidget* pagina) {
  WidgetVivo vivo(pagina);
  ContextoDaContaApi guarda;
  const auto antes = guarda.capturar();
  GtkWidget* d = AdminDialogo(pagina, "admin-aviso-todos", t("Aviso para todos"));
  GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(d));
  gtk_box_set_spacing(GTK_BOX(area), 10);
  gtk_box_pack_start(GTK_BOX(area), cabecalho("mail-send-symbolic", t("Aviso para todos")), FALSE, FALSE, 0);
  GtkWidget* titulo = campo(area, "admin-aviso-titulo", t("Título (opcional)"));
  GtkWidget* rotulo = gtk_label_new(t("Mensagem"));
  gtk_label_set_xalign(GTK_LABEL(rotulo), 0);
  gtk_box_pack_start(GTK_BOX(area), rotulo, FALSE, FALSE, 0);
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(rolagem), GTK_SHADOW_IN);
  // Three lines at first, growing to six.
  gtk_scrolled_window_set_min_content_height(GTK_SCROLLED_WINDOW(rolagem), 3 * 20);
  gtk_scrolled_window_set_max_content_height(GTK_SCROLLED_WINDOW(rolagem), 6 * 20);
  gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(rolagem), TRUE);
  GtkWidget* mensagem = gtk_text_view_new();
  gtk_widget_set_name(mensagem, "admin-aviso-mensagem");
  gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(mensagem), GTK_WRAP_WORD_CHAR);
  gtk_text_view_set_accepts_tab(GTK_TEXT_VIEW(mensagem), FALSE);
  atk_object_set_name(gtk_widget_get_accessible(mensagem), t("Mensagem"));
  gtk_container_add(GTK_CONTAINER(rolagem), mensagem);
  gtk_box_pack_start(GTK_BOX(area), rolagem, TRUE, TRUE, 0);
  GtkWidget* ajuda = gtk_label_new(t("Vai para a caixa de avisos de todas as contas."));
  gtk_label_set_xalign(GTK_LABEL(ajuda), 0);
  estiloLocal(ajuda, "font-size: 0.85em; opacity: 0.7;");
  gtk_box_pack_start(GTK_BOX(area), ajuda, FALSE, FALSE, 0);
  botao(d, "dialogo-botao-cancelar", t("Cancelar"), GTK_RESPONSE_CANCEL);
  GtkWidget* enviar = botao(d, "dialogo-botao-confirmar", t("Enviar a todos"), GTK_RESPONSE_OK, "mail-send-symbolic");
  gtk_style_context_add_class(gtk_widget_get_style_context(enviar), "suggested-action");
  gtk_widget_show_all(area);
  gtk_widget_grab_focus(titulo);
  std::string textoDoTitulo, textoDaMensagem;
  // The fields are read before the dialog goes.
  struct Leitura {
    GtkWidget* titulo;
    GtkWidget* mensagem;
    std::string* t;
    std::string* m;
  } leitura{titulo, mensagem, &textoDoTitulo, &textoDaMensagem};
  g_signal_connect(d, "response", G_CALLBACK(+[](GtkDialog*, int, gpointer p) {
                     auto* l = static_cast<Leitura*>(p);
                     *l->t = gtk_entry_get_text(GTK_ENTRY(l->titulo));
                     *l->m = textoDaVista(l->mensagem);
                   }),
                   &leitura);
  auto espera = dialogos::AguardaResposta(d, std::nullopt);
  const int resposta = co_await espera;
  const std::string texto = aparado(textoDaMensagem);
  if (resposta != GTK_RESPONSE_OK || g_utf8_strlen(texto.c_str(), -1) < 3 || !vivo || !guarda.atual(antes)) co_return;
  std::string falha;
  bool ok = false;
  try {
    auto cliente = co_await sincronizacaoDaConta(estado).clienteDaConta();
    if (!cliente) {
      falha = t("Entre na sua conta.");
    } else {
      auto envio = cliente->adminAviso(texto, aparado(textoDoTitulo));
      co_await std::move(envio);
      ok = true;
    }
  } catch (const std::exception& x) {
    falha = base::semPrefixoDeExcecao(x.what());
  }
  if (!vivo || !guarda.atual(antes)) co_return;
  avisar(vivo, ok ? std::string(t("Enviado. Todo mundo vê na caixa de avisos.")) : falha);
}

base::Tarefa<void> redefinicoesParaTodos(AppState& estado, GtkWidget* pagina) {
  WidgetVivo vivo(pagina);
  ContextoDaContaApi guarda;
  const auto antes = guarda.capturar();
  GtkWidget* d = AdminDialogo(pagina, "admin-presente-todos", t("Presentear redefinições a todos"));
  GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(d));
  gtk_box_set_spacing(GTK_BOX(area), 10);
  gtk_box_pack_start(GTK_BOX(area), cabecalho("view-refresh-symbolic", t("Presentear redefinições a todos")), FALSE,
                     FALSE, 0);
  GtkWidget* nota = gtk_label_new(t("Contas suspensas, administradores e contas de teste ficam de fora."));
  gtk_label_set_xalign(GTK_LABEL(nota), 0);
  gtk_label_set_line_wrap(GTK_LABEL(nota), TRUE);
  estiloLocal(nota, "opacity: 0.75;");
  gtk_box_pack_start(GTK_BOX(area), nota, FALSE, FALSE, 0);
  GtkWidget* lado = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
  GtkWidget* quantidade = campo(lado, "admin-presente-quantidade", t("Quantidade de redefinições"), "1");
  GtkWidget* validade = campo(lado, "admin-presente-validade", t("Validade em dias"), "30");
  for (GtkWidget* e : {quantidade, validade}) gtk_entry_set_input_purpose(GTK_ENTRY(e), GTK_INPUT_PURPOSE_DIGITS);
  gtk_box_pack_start(GTK_BOX(area), lado, FALSE, FALSE, 0);
  GtkWidget* motivo = campo(area, "admin-presente-motivo", t("Motivo do presente"), t("Presente da Tamsel"));
  gtk_entry_set_max_length(GTK_ENTRY(motivo), 500);
  GtkWidget* contador = gtk_label_new("");
  gtk_widget_set_name(contador, "admin-presente-contador");
  gtk_label_set_xalign(GTK_LABEL(contador), 1);
  estiloLocal(contador, "font-size: 0.85em; opacity: 0.7;");
  gtk_box_pack_start(GTK_BOX(area), contador, FALSE, FALSE, 0);
  auto contar = +[](GtkEditable* e, gpointer c) {
    const std::string n = std::to_string(g_utf8_strlen(gtk_entry_get_text(GTK_ENTRY(e)), -1)) + "/500";
    gtk_label_set_text(GTK_LABEL(c), n.c_str());
  };
  contar(GTK_EDITABLE(motivo), contador);
  g_signal_connect(motivo, "changed", G_CALLBACK(contar), contador);
  botao(d, "dialogo-botao-cancelar", t("Cancelar"), GTK_RESPONSE_CANCEL);
  GtkWidget* continuar = botao(d, "dialogo-botao-confirmar", t("Continuar"), GTK_RESPONSE_OK);
  gtk_style_context_add_class(gtk_widget_get_style_context(continuar), "suggested-action");
  gtk_dialog_set_default_response(GTK_DIALOG(d), GTK_RESPONSE_OK);
  gtk_widget_show_all(area);
  struct Leitura {
    GtkWidget* q;
    GtkWidget* v;
    GtkWidget* m;
    std::string textos[3];
  } leitura{quantidade, validade, motivo, {}};
  g_signal_connect(d, "response", G_CALLBACK(+[](GtkDialog*, int, gpointer p) {
                     auto* l = static_cast<Leitura*>(p);
                     l->textos[0] = gtk_entry_get_text(GTK_ENTRY(l->q));
                     l->textos[1] = gtk_entry_get_text(GTK_ENTRY(l->v));
                     l->textos[2] = gtk_entry_get_text(GTK_ENTRY(l->m));
                   }),
                   &leitura);
  auto espera = dialogos::AguardaResposta(d, std::nullopt);
  const int resposta = co_await espera;
  if (resposta != GTK_RESPONSE_OK || !vivo || !guarda.atual(antes)) co_return;
  const auto q = inteiroDe(aparado(leitura.textos[0]));
  const auto v = inteiroDe(aparado(leitura.textos[1]));
  const std::string razao = aparado(leitura.textos[2]);
  if (!q || !v || *q < 1 || *q > 20 || *v < 1 || *v > 365) {
    avisar(vivo, t("Informe quantidade de 1 a 20 e validade de 1 a 365 dias."));
    co_return;
  }

  GtkWidget* c = AdminDialogo(pagina, "admin-presente-confirmar", t("Enviar para todas as contas elegíveis?"));
  GtkWidget* ca = gtk_dialog_get_content_area(GTK_DIALOG(c));
  gtk_box_set_spacing(GTK_BOX(ca), 10);
  gtk_box_pack_start(GTK_BOX(ca), cabecalho("system-users-symbolic", t("Enviar para todas as contas elegíveis?")),
                     FALSE, FALSE, 0);
  const std::string linha = std::to_string(*q) + " × " + t("Redefinições completas") + " · " + std::to_string(*v) +
                            " " + t("dias");
  GtkWidget* l = gtk_label_new(linha.c_str());
  gtk_widget_set_name(l, "dialogo-texto");
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  gtk_box_pack_start(GTK_BOX(ca), l, FALSE, FALSE, 0);
  botao(c, "dialogo-botao-cancelar", t("Cancelar"), GTK_RESPONSE_CANCEL);
  GtkWidget* sim = botao(c, "dialogo-botao-confirmar", t("Enviar redefinições"), GTK_RESPONSE_OK);
  gtk_style_context_add_class(gtk_widget_get_style_context(sim), "suggested-action");
  gtk_widget_show_all(ca);
  auto confirmacao = dialogos::AguardaResposta(c, std::nullopt);
  if (co_await confirmacao != GTK_RESPONSE_OK || !vivo || !guarda.atual(antes)) co_return;

  std::string falha;
  std::optional<json> recebido;
  try {
    auto cliente = co_await sincronizacaoDaConta(estado).clienteDaConta();
    if (!cliente) {
      falha = t("Entre na sua conta.");
    } else {
      auto envio = cliente->adminPresentearRedefinicoesUso(razao, *q, idDoPresente(), *v);
      recebido = co_await std::move(envio);
    }
  } catch (const std::exception& x) {
    falha = base::semPrefixoDeExcecao(x.what());
  }
  if (!vivo || !guarda.atual(antes)) co_return;
  if (!recebido) {
    avisar(vivo, falha);
    co_return;
  }
  std::int64_t destinatarios = 0;
  if (recebido->is_object() && recebido->contains("destinatarios")) {
    const json& n = (*recebido)["destinatarios"];
    if (n.is_number_integer()) destinatarios = n.get<std::int64_t>();
    else if (n.is_number()) destinatarios = static_cast<std::int64_t>(n.get<double>());
  }
  avisar(vivo, std::string(t("Redefinições enviadas com sucesso.")) + " " + std::to_string(destinatarios) + " " +
                   t("contas") + ".");
}

} // namespace zerezi::envios_para_todos
