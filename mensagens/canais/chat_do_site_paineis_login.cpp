// The site's own login of its visitors, outgoing webhooks, and the keys the
// service makes for them.
#include <gtk/gtk.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/janela/abertura_de_urls.hpp"
#include "base/endereco_https.hpp"
#include "base/json_campos.hpp"
#include "base/texto.hpp"
#include "mensagens/canais/chat_do_site_campos.hpp"
#include "mensagens/canais/chat_do_site_paineis.hpp"
#include "mensagens/canais/chat_do_site_paineis_apoio.hpp"
#include "mensagens/canais/dialogo_do_canal.hpp"
#include "mensagens/estado/mensagens_api.hpp"
#include "mensagens/janela/visual_mensagens.hpp"
#include "textos/idioma.hpp"
#include "ui/conta/publico/regras_da_entrada.hpp"
#include "ui/dialogos/aguarda_resposta.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi::chat_do_site {

namespace chat_do_site_paineis_login_detalhe {

using paineis::Json;
namespace campo = base::campo;

constexpr std::pair<const char*, const char*> kEventos[] = {
    {"conversa_iniciada", "Conversa iniciada"}, {"mensagem", "Mensagem"},
    {"passou_humano", "Passou para pessoa"},    {"encerrada", "Conversa encerrada"},
    {"avaliacao", "Avaliação"},                 {"lead_capturado", "Lead capturado"}};

Json& identidade(EditorDoChatSite& e) { return paineis::bloco(e, "identidade"); }
Json& webhooks(EditorDoChatSite& e) { return paineis::listaEm(e.avancado, "webhooks"); }

// Overwrites a text before it is let go, so a key leaves no copy of ours in
// freed memory.
void apagar(std::string& s) {
  std::fill(s.begin(), s.end(), '\0');
  s.clear();
  s.shrink_to_fit();
}

struct ApagarAoSair {
  std::string& s;
  ~ApagarAoSair() { apagar(s); }
};

// Shows the key once; the label loses it before the dialog goes.
base::Tarefa<void> mostrarChave(EditorDoChatSite& e, std::string& segredo) {
  GtkWidget* d = canais::novoDialogoDoCanal(e.raiz, "chat-site-chave", t("Chave exibida uma única vez"), 440);
  GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(d));
  gtk_box_pack_start(GTK_BOX(area),
                     canais::textoDoDialogo(t("Guarde no cofre do seu backend. Não envie por chat, logs ou URL.")),
                     FALSE, FALSE, 0);
  GtkWidget* chave = gtk_label_new(segredo.c_str());
  gtk_widget_set_name(chave, "chat-site-chave-segredo");
  gtk_label_set_selectable(GTK_LABEL(chave), TRUE);
  gtk_label_set_line_wrap(GTK_LABEL(chave), TRUE);
  gtk_label_set_line_wrap_mode(GTK_LABEL(chave), PANGO_WRAP_CHAR);
  gtk_label_set_xalign(GTK_LABEL(chave), 0);
  gtk_label_set_max_width_chars(GTK_LABEL(chave), 44);
  PangoAttrList* mono = pango_attr_list_new();
  pango_attr_list_insert(mono, pango_attr_family_new("monospace"));
  gtk_label_set_attributes(GTK_LABEL(chave), mono);
  pango_attr_list_unref(mono);
  gtk_box_pack_start(GTK_BOX(area), chave, FALSE, FALSE, 6);
  GtkWidget* fechar = canais::botaoDoDialogo(d, t("Fechar"), GTK_RESPONSE_CLOSE, "chat-site-chave-fechar", true);
  // A selectable label that takes the focus selects itself, which hands the
  // key to the desktop's selection before anyone asked to copy it.
  gtk_window_set_focus(GTK_WINDOW(d), fechar);
  dialogos::AguardaResposta espera(d, std::nullopt);
  co_await espera;
  gtk_label_set_text(GTK_LABEL(chave), "");
}

// `_credencial`: the key of kind `tipo`, made on the service and shown once.
base::Tarefa<void> credencial(EditorDoChatSite& e, std::string tipo) {
  if (!e.id) {
    visual_mensagens::avisarMensagens(e.raiz, t("Salve o chat antes de gerar uma chave."));
    co_return;
  }
  GtkWidget* d = paineis::dialogoDoChatSite(e, "chat-site-chave-confirmar", t("Gerar ou substituir chave?"),
                                            t("Gerar chave"), "chat-site-chave-gerar");
  gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(d))),
                     canais::textoDoDialogo(t("A chave anterior deixa de funcionar. Guarde a nova somente no "
                                              "backend do seu site; nunca no script público.")),
                     FALSE, FALSE, 0);
  auto confirmar = paineis::confirmarDialogo(d, [] { return true; });
  const bool sim = co_await std::move(confirmar);
  if (!sim || !e.aberto() || !e.id) co_return;

  std::string segredo;
  ApagarAoSair guarda{segredo};
  std::exception_ptr falha;
  try {
    auto pedido = MensagensApi::pedir("POST", "/site/" + componenteDaUriMensagens(*e.id) + "/credenciais",
                                      nlohmann::json{{"tipo", tipo}});
    nlohmann::json resposta = co_await std::move(pedido);
    if (auto* s = resposta.is_object() && resposta.contains("segredo") ? resposta["segredo"].get_ptr<std::string*>()
                                                                       : nullptr) {
      segredo = *s;
      apagar(*s);
    }
    resposta = nullptr;
    if (!e.aberto()) co_return;
    auto mostrar = mostrarChave(e, segredo);
    co_await std::move(mostrar);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    falha = std::current_exception();
  }
  if (falha && e.aberto()) visual_mensagens::avisarMensagens(e.raiz, textoDoErroDeMensagens(falha));
}

// `_webhook`: the dialog, then the webhook goes last in the list.
base::Tarefa<void> webhook(EditorDoChatSite& e) {
  GtkWidget* d = paineis::dialogoDoChatSite(e, "chat-site-webhook", t("Webhook de saída"), t("Adicionar"),
                                            "chat-site-webhook-adicionar");
  GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(d));
  // The label is the same in every language.
  gtk_box_pack_start(GTK_BOX(area), paineis::ajuda("HTTPS URL"), FALSE, FALSE, 0);
  GtkWidget* url = gtk_entry_new();
  gtk_widget_set_name(url, "chat-site-webhook-url");
  atk_object_set_name(gtk_widget_get_accessible(url), "HTTPS URL");
  gtk_entry_set_input_purpose(GTK_ENTRY(url), GTK_INPUT_PURPOSE_URL);
  gtk_entry_set_activates_default(GTK_ENTRY(url), TRUE);
  gtk_box_pack_start(GTK_BOX(area), url, FALSE, FALSE, 0);
  // In the order they were ticked.
  auto eventos = std::make_shared<std::vector<std::string>>();
  for (const auto& [chave, rotulo] : kEventos) {
    GtkWidget* caixa = gtk_check_button_new_with_label(t(rotulo));
    gtk_widget_set_name(caixa, (std::string("chat-site-webhook-") + chave).c_str());
    const std::string k = chave;
    gtk::aoClicar(caixa, [caixa, eventos, k] {
      std::erase(*eventos, k);
      if (gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(caixa))) eventos->push_back(k);
    });
    gtk_box_pack_start(GTK_BOX(area), caixa, FALSE, FALSE, 0);
  }
  auto resultado = std::make_shared<Json>();
  auto pronto = paineis::confirmarDialogo(d, [=] {
    const std::string endereco = base::aparar(gtk_entry_get_text(GTK_ENTRY(url)));
    if (!base::enderecoHttpsComHost(endereco) || eventos->empty()) return false;
    *resultado = Json{{"url", endereco}, {"eventos", *eventos}};
    return true;
  });
  const bool adicionado = co_await std::move(pronto);
  if (!adicionado || !e.aberto()) co_return;
  webhooks(e).push_back(std::move(*resultado));
  e.atualizar();
}

base::Tarefa<void> abrirGuia(EditorDoChatSite& e) {
  bool aberto = true;
  try {
    auto abrir = AberturaDeUrls::instance().abrir(std::string(kSiteDoProduto) + "/wiki/chat-do-site/#login-integrado");
    co_await std::move(abrir);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    aberto = false;
  }
  if (!aberto && e.aberto()) visual_mensagens::avisarMensagens(e.raiz, t("Não consegui abrir este link."));
}

GtkWidget* botaoDeChave(EditorDoChatSite& e, GtkWidget* painel, const char* tipo, const std::string& rotulo) {
  GtkWidget* b =
      paineis::botaoDoPainel((std::string("chat-site-chave-") + tipo).c_str(), "dialog-password-symbolic", rotulo);
  const std::string k = tipo;
  gtk::aoClicar(b, [&e, painel, k] { paineis::noPainel(painel, credencial(e, k), "gerar chave do chat do site"); });
  return b;
}

void linhasDosWebhooks(EditorDoChatSite& e, GtkWidget* caixa) {
  const Json lista = webhooks(e);
  for (std::size_t i = 0; i < lista.size(); ++i) {
    if (!lista[i].is_object()) continue;
    std::string eventos;
    for (const auto& ev : campo::textos(lista[i], "eventos")) eventos += (eventos.empty() ? "" : ", ") + ev;
    gtk_box_pack_start(GTK_BOX(caixa),
                       paineis::linhaDoItem({.nome = "chat-site-webhook-" + std::to_string(i),
                                             .titulo = campo::formaDeTexto(lista[i], "url"),
                                             .subtitulo = eventos,
                                             .aoRemover =
                                                 [&e, i] {
                                                   Json& l = webhooks(e);
                                                   if (i < l.size()) l.erase(i);
                                                   e.atualizar();
                                                 }}),
                       FALSE, FALSE, 0);
  }
}

} // namespace chat_do_site_paineis_login_detalhe

void conteudoDoLogin(EditorDoChatSite& e, GtkWidget* caixa) {
  using namespace chat_do_site_paineis_login_detalhe;
  auto pack = [caixa](GtkWidget* w) { gtk_box_pack_start(GTK_BOX(caixa), w, FALSE, FALSE, 0); };
  pack(interruptor(e, "Verificar visitante pelo login do seu site", Json::json_pointer("/identidade/ligado"),
                   "chat-site-identidade-ligado"));
  pack(interruptor(e, "Exigir login verificado para conversar", Json::json_pointer("/identidade/obrigatoria"),
                   "chat-site-identidade-obrigatoria"));
  pack(opcoes(
      e, "Método de identificação", [&e] { return campo::texto(identidade(e), "tipo"); },
      {{"jwt", "JWT assinado (HS256)"},
       {"hmac", "HMAC assinado"},
       {"wordpress", "WordPress"},
       {"conector", "Conector do seu servidor"}},
      [&e](const std::string& v) { identidade(e)["tipo"] = v; }, "chat-site-identidade-tipo"));
  pack(paineis::texto(t("1. Salve o chat. 2. Gere a chave e guarde no backend. 3. O backend verifica o login e "
                        "assina uma identidade de curta duração. 4. O script recebe apenas o token, nunca a chave.")));
  GtkEntryBuffer* endpoint = gtk_entry_buffer_new(campo::formaDeTexto(identidade(e), "endpoint").c_str(), -1);
  GtkWidget* campoEndpoint =
      campoDeTexto(endpoint, "Caminho do endpoint no seu site", {}, "chat-site-identidade-endpoint");
  g_signal_connect(endpoint, "notify::text", G_CALLBACK(+[](GtkEntryBuffer* b, GParamSpec*, gpointer p) {
                     identidade(*static_cast<EditorDoChatSite*>(p))["endpoint"] =
                         base::aparar(gtk_entry_buffer_get_text(b));
                   }),
                   &e);
  g_object_unref(endpoint);
  pack(campoEndpoint);
  pack(paineis::ajuda("/api/chat-identidade"));
  pack(paineis::texto(t("O navegador busca este caminho no próprio site, com a sessão do visitante. Deixe vazio "
                        "para usar o plugin WordPress ou a função JavaScript do guia.")));
  pack(botaoDeChave(e, caixa, "identidade", t("Gerar chave de identidade")));
  GtkWidget* guia =
      paineis::botaoDoPainel("chat-site-identidade-guia", "help-browser-symbolic", t("Guia PHP, Node, Python e WordPress"));
  gtk::aoClicar(guia, [&e, caixa] { paineis::noPainel(caixa, abrirGuia(e), "abrir o guia do login integrado"); });
  pack(guia);
}

void conteudoDeWebhooks(EditorDoChatSite& e, GtkWidget* caixa) {
  using namespace chat_do_site_paineis_login_detalhe;
  auto pack = [caixa](GtkWidget* w) { gtk_box_pack_start(GTK_BOX(caixa), w, FALSE, FALSE, 0); };
  pack(paineis::texto(t("Integre CRM, loja ou automações com chaves por chat. Webhooks levam eventos e metadados "
                        "operacionais; não enviam o texto das conversas.")));
  pack(e.caixaViva([&e](GtkWidget* c) { linhasDosWebhooks(e, c); }));
  GtkWidget* novo = paineis::botaoDoPainel("chat-site-webhook-novo", "insert-link-symbolic", t("Webhook de saída"));
  gtk::aoClicar(novo, [&e, caixa] { paineis::noPainel(caixa, webhook(e), "webhook do chat do site"); });
  pack(novo);
  pack(botaoDeChave(e, caixa, "webhook", t("Gerar chave de assinatura do webhook")));
  pack(botaoDeChave(e, caixa, "api", t("Gerar chave da API de entrada")));
}

} // namespace zerezi::chat_do_site
