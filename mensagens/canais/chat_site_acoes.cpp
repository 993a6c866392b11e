#include "mensagens/canais/chat_site_acoes.hpp"

#include <gtk/gtk.h>

#include <cstdio>
#include <memory>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/janela/navegador.hpp"
#include "base/json_campos.hpp"
#include "mensagens/canais/autorizacao_no_navegador.hpp"
#include "mensagens/canais/chat_do_site_notificacoes.hpp"
#include "mensagens/canais/chat_do_site_relatorio.hpp"
#include "mensagens/canais/chat_do_site_servico.hpp"
#include "mensagens/janela/visual_mensagens.hpp"
#include "textos/idioma.hpp"
#include "ui/tela_no_layout/tela_no_layout.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/estilo_local.hpp"
#include "ui/vista/widget_vivo.hpp"

namespace zerezi::chat_do_site {
namespace chat_site_acoes_detalhe {

using nlohmann::json;

void nomear(GtkWidget* w, const std::string& nome, const char* acessivel) {
  gtk_widget_set_name(w, nome.c_str());
  atk_object_set_name(gtk_widget_get_accessible(w), acessivel);
}

// A flat button with an icon before its label.
GtkWidget* botaoDeTexto(const std::string& nome, const char* icone, const char* rotulo) {
  GtkWidget* b = gtk_button_new_with_label(rotulo);
  gtk_button_set_image(GTK_BUTTON(b), gtk_image_new_from_icon_name(icone, GTK_ICON_SIZE_BUTTON));
  gtk_button_set_always_show_image(GTK_BUTTON(b), TRUE);
  gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
  nomear(b, nome, rotulo);
  return b;
}

GtkWidget* fileiraQueQuebra() {
  GtkWidget* f = gtk_flow_box_new();
  gtk_flow_box_set_selection_mode(GTK_FLOW_BOX(f), GTK_SELECTION_NONE);
  gtk_flow_box_set_homogeneous(GTK_FLOW_BOX(f), FALSE);
  gtk_flow_box_set_max_children_per_line(GTK_FLOW_BOX(f), 8);
  gtk_flow_box_set_column_spacing(GTK_FLOW_BOX(f), 4);
  gtk_flow_box_set_row_spacing(GTK_FLOW_BOX(f), 4);
  return f;
}

void porNaFileira(GtkWidget* fileira, GtkWidget* filho) {
  gtk_container_add(GTK_CONTAINER(fileira), filho);
  // The flow box's own child would take the focus before the button.
  gtk_widget_set_can_focus(gtk_widget_get_parent(filho), FALSE);
}

std::string hex(std::uint32_t cor) {
  char b[8];
  std::snprintf(b, sizeof b, "#%06X", static_cast<unsigned>(cor & 0xFFFFFF));
  return b;
}

// What the copy leaves behind until the clipboard answers.
struct Copia {
  gtk::WidgetVivo caixa;
  std::string codigo;
  explicit Copia(GtkWidget* w, std::string c) : caixa(w), codigo(std::move(c)) {}
};

void aoLerDeVolta(GtkClipboard*, const gchar* texto, gpointer d) {
  std::unique_ptr<Copia> c(static_cast<Copia*>(d));
  // Someone else's text back means the copy did not take.
  if (!texto || c->codigo != texto || !c->caixa.naTela()) return;
  visual_mensagens::avisarMensagens(c->caixa.widget(), t("Código copiado. Cole antes do </body> do seu site."));
}

} // namespace chat_site_acoes_detalhe

const char* rotuloDoModo(const nlohmann::json& chat) {
  const nlohmann::json* ativo = base::campo::membro(chat, "ativo");
  if (ativo && ativo->is_boolean() && !ativo->get<bool>()) return "Desligado";
  const std::string modo = base::campo::texto(chat, "modo", "desligado");
  if (modo == "automatico") return "IA responde";
  if (modo == "sugerir") return "IA sugere";
  return "Só pessoas";
}

std::string sitesDoChat(const nlohmann::json& chat) {
  std::string r;
  for (const auto& d : base::campo::textos(chat, "dominios")) {
    if (!r.empty()) r += ", ";
    r += d;
  }
  return r.empty() ? t("Sem domínio: só abre na prévia") : r;
}

GtkWidget* CaixaDoCodigo(const std::string& codigo) {
  using namespace chat_site_acoes_detalhe;
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_widget_set_name(caixa, "chat-site-codigo");
  estiloLocal(caixa, "background-color: alpha(@theme_fg_color, 0.07); border-radius: 10px; padding: 8px;");
  GtkWidget* texto = gtk_label_new(codigo.c_str());
  gtk_widget_set_name(texto, "chat-site-codigo-texto");
  gtk_label_set_selectable(GTK_LABEL(texto), TRUE);
  gtk_label_set_line_wrap(GTK_LABEL(texto), TRUE);
  gtk_label_set_line_wrap_mode(GTK_LABEL(texto), PANGO_WRAP_CHAR);
  gtk_label_set_xalign(GTK_LABEL(texto), 0);
  estiloLocal(texto, "font-family: monospace; font-size: 12pt;");
  gtk_box_pack_start(GTK_BOX(caixa), texto, TRUE, TRUE, 0);

  GtkWidget* copiar = gtk::botaoDeIcone("edit-copy-symbolic", "chat-site-copiar", t("Copiar código"));
  gtk_widget_set_valign(copiar, GTK_ALIGN_START);
  gtk_box_pack_end(GTK_BOX(caixa), copiar, FALSE, FALSE, 0);
  gtk::aoClicar(copiar, [caixa, codigo] {
    GtkClipboard* area = gtk_widget_get_clipboard(caixa, GDK_SELECTION_CLIPBOARD);
    gtk_clipboard_set_text(area, codigo.c_str(), static_cast<gint>(codigo.size()));
    // Read back before the notice: the text is only copied once the clipboard holds it.
    gtk_clipboard_request_text(area, aoLerDeVolta, new Copia(caixa, codigo));
  });
  return caixa;
}

GtkWidget* CartaoDoChat(const nlohmann::json& chat, std::function<void()> editar) {
  using namespace chat_site_acoes_detalhe;
  const std::string id = base::campo::formaDeTexto(chat, "id");
  const std::string nome = base::campo::texto(chat, "nome");

  GtkWidget* cartao = gtk_frame_new(nullptr);
  gtk_widget_set_name(cartao, ("chat-site-" + id).c_str());
  estiloLocal(cartao, "border-radius: 12px; padding: 12px;");
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
  g_object_set(coluna, "margin", 12, nullptr);
  gtk_container_add(GTK_CONTAINER(cartao), coluna);

  GtkWidget* topo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
  GtkWidget* selo = gtk_image_new_from_icon_name("user-available-symbolic", GTK_ICON_SIZE_LARGE_TOOLBAR);
  gtk_widget_set_name(selo, "chat-site-cartao-selo");
  gtk_widget_set_valign(selo, GTK_ALIGN_CENTER);
  estiloLocal(selo, "color: white; border-radius: 999px; padding: 8px; background-color: " +
                        hex(corDe(base::campo::texto(chat, "cor"))) + ";");
  gtk_box_pack_start(GTK_BOX(topo), selo, FALSE, FALSE, 0);

  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  GtkWidget* titulo = gtk_label_new(nome.c_str());
  gtk_widget_set_name(titulo, "chat-site-cartao-nome");
  gtk_label_set_xalign(GTK_LABEL(titulo), 0);
  gtk_label_set_ellipsize(GTK_LABEL(titulo), PANGO_ELLIPSIZE_END);
  estiloLocal(titulo, "font-weight: bold;");
  gtk_box_pack_start(GTK_BOX(textos), titulo, FALSE, FALSE, 0);
  const std::string sites = sitesDoChat(chat);
  GtkWidget* linhaDosSites = gtk_label_new(sites.c_str());
  gtk_widget_set_name(linhaDosSites, "chat-site-cartao-dominios");
  gtk_label_set_xalign(GTK_LABEL(linhaDosSites), 0);
  gtk_label_set_ellipsize(GTK_LABEL(linhaDosSites), PANGO_ELLIPSIZE_END);
  gtk_style_context_add_class(gtk_widget_get_style_context(linhaDosSites), "dim-label");
  estiloLocal(linhaDosSites, "font-size: 0.85em;");
  gtk_box_pack_start(GTK_BOX(textos), linhaDosSites, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(topo), textos, TRUE, TRUE, 0);

  const char* modo = t(rotuloDoModo(chat));
  GtkWidget* chip = gtk_label_new(modo);
  gtk_widget_set_name(chip, "chat-site-cartao-modo");
  gtk_widget_set_valign(chip, GTK_ALIGN_CENTER);
  estiloLocal(chip, estiloDePilula(kCorPrimaria) + "font-size: 0.85em; padding: 2px 8px;");
  gtk_box_pack_end(GTK_BOX(topo), chip, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), topo, FALSE, FALSE, 0);

  gtk_box_pack_start(GTK_BOX(coluna), CaixaDoCodigo(base::campo::texto(chat, "codigo")), FALSE, FALSE, 0);

  GtkWidget* botoes = fileiraQueQuebra();
  GtkWidget* editarBotao = botaoDeTexto("chat-site-editar-" + id, "document-edit-symbolic", t("Editar"));
  gtk::aoClicar(editarBotao, std::move(editar));
  porNaFileira(botoes, editarBotao);

  GtkWidget* relatorio = botaoDeTexto("chat-site-abrir-relatorio-" + id, "x-office-spreadsheet-symbolic",
                                      t("Relatório do site"));
  gtk::aoClicar(relatorio, [relatorio, chat] {
    if (Navegador* n = navegadorDe(relatorio)) n->empilhar(RelatorioDoChatSite(chat));
  });
  porNaFileira(botoes, relatorio);

  GtkWidget* avisos = botaoDeTexto("chat-site-abrir-notificacoes-" + id, "preferences-system-notifications-symbolic",
                                   t("Minhas notificações"));
  // Without an id there is no chat to ask about.
  gtk_widget_set_sensitive(avisos, !id.empty());
  gtk::aoClicar(avisos, [avisos, id] {
    base::disparar(abrirNotificacoesDoChatSite(avisos, id), "abrir as notificações do chat do site");
  });
  porNaFileira(botoes, avisos);

  const std::string previa = base::campo::texto(chat, "previa_url");
  GtkWidget* abrir = botaoDeTexto("chat-site-abrir-previa-" + id, "window-new-symbolic", t("Abrir prévia"));
  gtk::aoClicar(abrir, [abrir, previa] {
    base::disparar(abrirPreviaDoChatSite(abrir, previa), "abrir a prévia do chat do site");
  });
  porNaFileira(botoes, abrir);
  gtk_box_pack_start(GTK_BOX(coluna), botoes, FALSE, FALSE, 0);

  AtkObject* acessivel = gtk_widget_get_accessible(cartao);
  atk_object_set_name(acessivel, nome.c_str());
  atk_object_set_description(acessivel, (sites + " · " + modo).c_str());
  return cartao;
}

GtkWidget* AcoesRapidasDoChatSite(std::function<void()> criar, std::function<void(std::string)> conectar) {
  using namespace chat_site_acoes_detalhe;
  GtkWidget* cartao = gtk_frame_new(nullptr);
  gtk_widget_set_name(cartao, "chat-site-acoes");
  gtk_frame_set_shadow_type(GTK_FRAME(cartao), GTK_SHADOW_NONE);
  estiloLocal(cartao, "background-color: alpha(@theme_fg_color, 0.04); border-radius: 12px;");
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
  g_object_set(coluna, "margin", 12, nullptr);
  gtk_container_add(GTK_CONTAINER(cartao), coluna);

  GtkWidget* titulo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  GtkWidget* globo = gtk_image_new_from_icon_name("web-browser-symbolic", GTK_ICON_SIZE_LARGE_TOOLBAR);
  estiloLocal(globo, std::string("color: ") + kCorPrimaria + ";");
  gtk_box_pack_start(GTK_BOX(titulo), globo, FALSE, FALSE, 0);
  GtkWidget* rotulo = gtk_label_new(t("Chat do site"));
  estiloLocal(rotulo, "font-weight: bold;");
  gtk_box_pack_start(GTK_BOX(titulo), rotulo, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), titulo, FALSE, FALSE, 0);

  GtkWidget* controles = fileiraQueQuebra();
  GtkWidget* adicionar = gtk_button_new_with_label(t("Adicionar site"));
  gtk_button_set_image(GTK_BUTTON(adicionar), gtk_image_new_from_icon_name("list-add-symbolic", GTK_ICON_SIZE_BUTTON));
  gtk_button_set_always_show_image(GTK_BUTTON(adicionar), TRUE);
  gtk_style_context_add_class(gtk_widget_get_style_context(adicionar), "suggested-action");
  nomear(adicionar, "chat-site-criar", t("Adicionar site"));
  gtk::aoClicar(adicionar, std::move(criar));
  porNaFileira(controles, adicionar);

  // A menu button opens its menu on a press and closes it on the next.
  GtkWidget* menuBotao = gtk_menu_button_new();
  GtkWidget* dentro = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_box_pack_start(GTK_BOX(dentro), gtk_image_new_from_icon_name("insert-link-symbolic", GTK_ICON_SIZE_BUTTON),
                     FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(dentro), gtk_label_new(t("Conectar canal")), FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(menuBotao), dentro);
  nomear(menuBotao, "chat-site-conectar", t("Conectar canal"));

  GtkWidget* menu = gtk_popover_new(menuBotao);
  gtk_widget_set_name(menu, "chat-site-conectar-menu");
  GtkWidget* itens = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  g_object_set(itens, "margin", 6, nullptr);
  auto conector = std::make_shared<std::function<void(std::string)>>(std::move(conectar));
  struct Entrada {
    const char* rotulo;
    const char* icone;
    const char* chave;
    const char* canal;
  };
  for (const Entrada& e : {Entrada{"Messenger e Instagram", "user-available-symbolic", "chat-site-conectar-meta", "meta"},
                           Entrada{"WhatsApp, LINE e Telegram", "mail-message-new-symbolic",
                                   "chat-site-conectar-outros", "conexoes"}}) {
    GtkWidget* item = gtk::botaoDeLinha(e.chave, e.icone, t(e.rotulo));
    atk_object_set_name(gtk_widget_get_accessible(item), t(e.rotulo));
    const std::string canal = e.canal;
    gtk::aoClicar(item, [menu, conector, canal] {
      gtk_popover_popdown(GTK_POPOVER(menu));
      if (*conector) (*conector)(canal);
    });
    gtk_box_pack_start(GTK_BOX(itens), item, FALSE, FALSE, 0);
  }
  gtk_widget_show_all(itens);
  gtk_container_add(GTK_CONTAINER(menu), itens);
  gtk_menu_button_set_popover(GTK_MENU_BUTTON(menuBotao), menu);
  porNaFileira(controles, menuBotao);
  gtk_box_pack_start(GTK_BOX(coluna), controles, FALSE, FALSE, 0);
  return cartao;
}

base::Tarefa<void> abrirPreviaDoChatSite(GtkWidget* contexto, std::string url) {
  gtk::WidgetVivo vivo(contexto);
  // The address is the service's: it goes out only as https to a plain host.
  auto abrir = canais::abrirAutorizacao(std::move(url));
  const canais::AberturaDaAutorizacao r = co_await std::move(abrir);
  if (r == canais::AberturaDaAutorizacao::recusada && vivo.naTela())
    visual_mensagens::avisarMensagens(vivo.widget(), t("Endereço da prévia inválido."));
}

} // namespace zerezi::chat_do_site
