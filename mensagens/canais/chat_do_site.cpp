#include "mensagens/canais/chat_do_site.hpp"

#include <gtk/gtk.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/estado/app_state.hpp"
#include "app/janela/navegador.hpp"
#include "base/cancelamento.hpp"
#include "base/sinal.hpp"
#include "mensagens/canais/chat_do_site_editor.hpp"
#include "mensagens/canais/chat_do_site_servico.hpp"
#include "mensagens/canais/chat_site_acoes.hpp"
#include "mensagens/canais/conectar_meta.hpp"
#include "mensagens/estado/mensagens_api.hpp"
#include "mensagens/estado/mensagens_estado.hpp"
#include "textos/idioma.hpp"
#include "ui/habilidades/habilidades_page.hpp"
#include "ui/pecas/cabecalho_da_conta_extra.hpp"
#include "ui/pecas/miolo.hpp"
#include "ui/tela_no_layout/tela_no_layout.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/estilo_local.hpp"

namespace zerezi {
namespace chat_do_site_detalhe {

using nlohmann::json;

struct PaginaDosChats {
  GtkWidget* raiz = nullptr;
  GtkWidget* espera = nullptr;
  GtkWidget* rolagem = nullptr;
  GtkWidget* erro = nullptr;
  GtkWidget* cartoes = nullptr;
  GtkWidget* vazio = nullptr;

  bool aberta = true;
  bool carregando = true;
  std::optional<std::string> textoDoErro;
  std::vector<json> chats;
  // The account the page shows; once it is gone the page shows nothing of it.
  SessaoDeMensagens sessao = MensagensApi::capturarSessao();
  bool sessaoPerdida = false;
  // Only the newest load changes the page.
  int geracao = 0;
  bool editando = false;
  AppState* estado = nullptr; // none: the process's
  std::shared_ptr<base::Sinal> fechou = std::make_shared<base::Sinal>();
  base::Ouvivel::Id ouvinteDaCaixa = 0;
};
using Pagina = std::shared_ptr<PaginaDosChats>;
using PaginaFraca = std::weak_ptr<PaginaDosChats>;

constexpr const char* kChave = "chats-do-site";

std::vector<json> chatsDaResposta(const json& resposta) {
  std::vector<json> r;
  if (!resposta.is_object()) return r;
  auto it = resposta.find("chats");
  if (it == resposta.end() || !it->is_array()) return r;
  for (const auto& c : *it)
    if (c.is_object()) r.push_back(c);
  return r;
}

void recarregarContas() { base::disparar(MensagensEstado::instance().carregar(), "recarregar as contas de mensagens"); }

base::Tarefa<void> carregar(Pagina p);
base::Tarefa<void> editar(Pagina p, std::optional<json> chat);
base::Tarefa<void> conectarCanal(Pagina p, std::string canal);

void desenhar(PaginaDosChats& p) {
  if (!p.aberta) return;
  gtk_widget_set_visible(p.espera, p.carregando);
  gtk_widget_set_visible(p.rolagem, !p.carregando);
  if (p.carregando) {
    gtk_spinner_start(GTK_SPINNER(p.espera));
    return;
  }
  gtk_spinner_stop(GTK_SPINNER(p.espera));
  gtk::definirTexto(p.erro, p.textoDoErro.value_or(""));
  gtk_widget_set_visible(p.erro, p.textoDoErro.has_value());
  gtk::esvaziar(p.cartoes);
  for (const json& chat : p.chats) {
    GtkWidget* cartao = chat_do_site::CartaoDoChat(chat, [raiz = p.raiz, chat] {
      auto* dono = static_cast<Pagina*>(g_object_get_data(G_OBJECT(raiz), kChave));
      if (dono) base::disparar(editar(*dono, chat), "editar o chat do site");
    });
    gtk_box_pack_start(GTK_BOX(p.cartoes), cartao, FALSE, FALSE, 0);
  }
  gtk_widget_show_all(p.cartoes);
  gtk_widget_set_visible(p.vazio, p.chats.empty() && !p.textoDoErro);
}

// A lost account takes its chats off the page; the next load starts over
// with whoever is signed in then.
void seguirASessao(PaginaDosChats& p) {
  if (!p.aberta || p.sessaoPerdida || p.sessao.atual()) return;
  p.sessaoPerdida = true;
  ++p.geracao;
  p.carregando = false;
  p.chats.clear();
  p.textoDoErro = t("Entre na sua conta Zerezi para usar Mensagens.");
  desenhar(p);
}

base::Tarefa<void> carregar(Pagina p) {
  if (!p->aberta) co_return;
  if (p->sessaoPerdida) {
    p->sessao = MensagensApi::capturarSessao();
    p->sessaoPerdida = false;
  }
  const int minha = ++p->geracao;
  p->carregando = true;
  p->textoDoErro.reset();
  desenhar(*p);
  auto atual = [&p, minha] { return p->aberta && p->geracao == minha; };
  try {
    auto pedido = MensagensApi::executarNaSessao(p->sessao, [] { return ChatsDoSite::listar(); });
    const json resposta = co_await std::move(pedido);
    if (!atual()) co_return;
    p->chats = chatsDaResposta(resposta);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    if (atual()) p->textoDoErro = textoDoErroDeMensagens(std::current_exception());
  }
  if (!atual()) co_return;
  p->carregando = false;
  desenhar(*p);
}

base::Tarefa<void> editar(Pagina p, std::optional<json> chat) {
  // One editor at a time: a double click would push two.
  if (!p->aberta || p->editando) co_return;
  p->editando = true;
  auto abrir = abrirEditorDoChatDoSite(p->raiz, std::move(chat));
  const std::optional<json> resultado = co_await std::move(abrir);
  p->editando = false;
  if (!resultado) co_return;
  auto recarga = carregar(p);
  co_await std::move(recarga);
  recarregarContas();
}

base::Tarefa<void> conectarCanal(Pagina p, std::string canal) {
  if (!p->aberta) co_return;
  if (canal == "meta") {
    auto fluxo = ConectarMeta::conectar(p->raiz);
    if (!co_await std::move(fluxo)) co_return;
  } else {
    Navegador* n = navegadorDe(p->raiz);
    if (!n) co_return;
    auto voltou = std::make_shared<base::Sinal>();
    AppState* estado = p->estado;
    auto hub = [estado] {
      OpcoesHabilidadesPage o;
      o.abaInicial = 1;
      return HabilidadesPage(estado ? *estado : AppState::instance(), std::move(o));
    };
    abrirTela("conexoes-canais", hub, *n, std::nullopt, [voltou] { voltou->disparar(); });
    auto espera = voltou->esperar();
    co_await espera;
  }
  // Even when the hub took the page's place: the accounts may have changed.
  recarregarContas();
}

GtkWidget* cabecalho(const Pagina& p) {
  GtkWidget* barra = conta_extra::cabecalho(t("Chat do site"), false);
  g_object_set(barra, "margin", 8, nullptr);
  GtkWidget* atualizar = gtk::botaoDeIcone("view-refresh-symbolic", "chat-site-atualizar", t("Atualizar"));
  PaginaFraca fraca = p;
  gtk::aoClicar(atualizar, [fraca] {
    if (auto p = fraca.lock()) base::disparar(carregar(p), "carregar os chats do site");
  });
  gtk_box_pack_end(GTK_BOX(barra), atualizar, FALSE, FALSE, 0);
  return barra;
}

GtkWidget* lista(const Pagina& p) {
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  g_object_set(coluna, "margin", 16, nullptr);
  PaginaFraca fraca = p;
  gtk_box_pack_start(GTK_BOX(coluna),
                     chat_do_site::AcoesRapidasDoChatSite(
                         [fraca] {
                           if (auto p = fraca.lock()) base::disparar(editar(p, std::nullopt), "criar um chat do site");
                         },
                         [fraca](std::string canal) {
                           if (auto p = fraca.lock())
                             base::disparar(conectarCanal(p, std::move(canal)), "conectar um canal de mensagens");
                         }),
                     FALSE, FALSE, 0);

  GtkWidget* explicacao = gtk_label_new(
      t("Cole uma linha no seu site e os visitantes conversam com o seu agente. Quando precisar, uma pessoa assume "
        "aqui em Mensagens, canal Site. Sem cookie de rastreio: a conversa fica no navegador do visitante e nos "
        "aparelhos da sua equipe."));
  gtk_widget_set_name(explicacao, "chat-site-lista-explicacao");
  gtk_label_set_line_wrap(GTK_LABEL(explicacao), TRUE);
  gtk_label_set_xalign(GTK_LABEL(explicacao), 0);
  gtk_style_context_add_class(gtk_widget_get_style_context(explicacao), "dim-label");
  gtk_box_pack_start(GTK_BOX(coluna), explicacao, FALSE, FALSE, 0);

  p->erro = gtk_label_new("");
  gtk_widget_set_name(p->erro, "chat-site-lista-erro");
  gtk_label_set_line_wrap(GTK_LABEL(p->erro), TRUE);
  gtk_label_set_xalign(GTK_LABEL(p->erro), 0);
  estiloLocal(p->erro, "color: @error_color;");
  gtk_widget_set_no_show_all(p->erro, TRUE);
  gtk_box_pack_start(GTK_BOX(coluna), p->erro, FALSE, FALSE, 0);

  p->cartoes = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  gtk_widget_set_name(p->cartoes, "chat-site-cartoes");
  gtk_box_pack_start(GTK_BOX(coluna), p->cartoes, FALSE, FALSE, 0);

  p->vazio = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_widget_set_name(p->vazio, "chat-site-lista-vazia");
  g_object_set(p->vazio, "margin-top", 32, nullptr);
  GtkWidget* globo = gtk_image_new_from_icon_name("web-browser-symbolic", GTK_ICON_SIZE_DIALOG);
  gtk_image_set_pixel_size(GTK_IMAGE(globo), 64);
  estiloLocal(globo, std::string("color: ") + kCorPrimaria + ";");
  gtk_box_pack_start(GTK_BOX(p->vazio), globo, FALSE, FALSE, 0);
  GtkWidget* nenhum = gtk_label_new(t("Nenhum chat do site ainda"));
  estiloLocal(nenhum, "font-size: 1.25em; font-weight: bold;");
  gtk_box_pack_start(GTK_BOX(p->vazio), nenhum, FALSE, FALSE, 0);
  gtk_widget_show_all(p->vazio);
  gtk_widget_set_no_show_all(p->vazio, TRUE);
  gtk_box_pack_start(GTK_BOX(coluna), p->vazio, FALSE, FALSE, 0);

  p->rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_widget_set_name(p->rolagem, "chat-site-lista");
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(p->rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_widget_set_vexpand(p->rolagem, TRUE);
  GtkWidget* miolo = Miolo(coluna, 760);
  gtk_widget_set_valign(miolo, GTK_ALIGN_START);
  gtk_container_add(GTK_CONTAINER(p->rolagem), miolo);
  gtk_widget_set_no_show_all(p->rolagem, TRUE);
  gtk_widget_show_all(miolo);
  return p->rolagem;
}

} // namespace chat_do_site_detalhe

GtkWidget* ChatsDoSitePage(AppState* estado) {
  using namespace chat_do_site_detalhe;
  auto p = std::make_shared<PaginaDosChats>();
  p->estado = estado;
  GtkWidget* raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(raiz, kChave);
  p->raiz = raiz;
  g_object_set_data_full(G_OBJECT(raiz), kChave, new Pagina(p), [](gpointer d) { delete static_cast<Pagina*>(d); });

  gtk_box_pack_start(GTK_BOX(raiz), cabecalho(p), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(raiz), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE, FALSE, 0);
  p->espera = gtk_spinner_new();
  gtk_widget_set_name(p->espera, "chat-site-lista-carregando");
  atk_object_set_name(gtk_widget_get_accessible(p->espera), t("Carregando"));
  gtk_widget_set_size_request(p->espera, 32, 32);
  gtk_widget_set_halign(p->espera, GTK_ALIGN_CENTER);
  gtk_widget_set_valign(p->espera, GTK_ALIGN_CENTER);
  gtk_widget_set_vexpand(p->espera, TRUE);
  gtk_widget_set_no_show_all(p->espera, TRUE);
  gtk_box_pack_start(GTK_BOX(raiz), p->espera, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(raiz), lista(p), TRUE, TRUE, 0);

  // F5 stands for pulling the list down.
  g_signal_connect(raiz, "key-press-event", G_CALLBACK(+[](GtkWidget* w, GdkEventKey* k, gpointer) -> gboolean {
                     if (k->keyval != GDK_KEY_F5) return FALSE;
                     if (auto* dono = static_cast<Pagina*>(g_object_get_data(G_OBJECT(w), kChave)))
                       base::disparar(carregar(*dono), "carregar os chats do site");
                     return TRUE;
                   }),
                   nullptr);

  // The inbox state tells of every switch of the signed-in account.
  PaginaFraca fraca = p;
  p->ouvinteDaCaixa = MensagensEstado::instance().adicionarOuvinte([fraca] {
    if (auto p = fraca.lock()) seguirASessao(*p);
  });
  g_signal_connect(raiz, "destroy", G_CALLBACK(+[](GtkWidget* w, gpointer) {
                     auto* dono = static_cast<Pagina*>(g_object_get_data(G_OBJECT(w), kChave));
                     if (!dono || !(*dono)->aberta) return;
                     PaginaDosChats& p = **dono;
                     p.aberta = false;
                     MensagensEstado::instance().removerOuvinte(std::exchange(p.ouvinteDaCaixa, 0));
                     p.fechou->disparar();
                   }),
                   nullptr);

  gtk_widget_show_all(raiz);
  base::disparar(carregar(p), "carregar os chats do site");
  return raiz;
}

base::Tarefa<void> abrirChatsDoSite(GtkWidget* contexto, AppState* estado) {
  using namespace chat_do_site_detalhe;
  Navegador* n = contexto ? navegadorDe(contexto) : Navegador::raiz();
  if (!n) co_return;
  GtkWidget* pagina = ChatsDoSitePage(estado);
  const std::shared_ptr<base::Sinal> fechou = (*static_cast<Pagina*>(g_object_get_data(G_OBJECT(pagina), kChave)))->fechou;
  n->empilhar(pagina);
  auto espera = fechou->esperar();
  co_await espera;
}

GtkWidget* ChatDoSiteCartao() {
  GtkWidget* b = gtk_button_new();
  gtk_widget_set_name(b, "conexao-chat-do-site");
  gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);

  GtkWidget* selo = gtk_image_new_from_icon_name("web-browser-symbolic", GTK_ICON_SIZE_MENU);
  estiloLocal(selo, "color: #4F46E5; background-color: rgba(79, 70, 229, 0.14); border-radius: 999px;"
                    "padding: 6px;");
  gtk_widget_set_valign(selo, GTK_ALIGN_CENTER);
  gtk_box_pack_start(GTK_BOX(linha), selo, FALSE, FALSE, 0);

  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  GtkWidget* titulo = gtk_label_new(t("Chat do site"));
  gtk_label_set_xalign(GTK_LABEL(titulo), 0);
  gtk_box_pack_start(GTK_BOX(textos), titulo, FALSE, FALSE, 0);
  GtkWidget* sub = gtk_label_new(t("O atendimento do seu site entra em Mensagens."));
  gtk_label_set_xalign(GTK_LABEL(sub), 0);
  gtk_label_set_line_wrap(GTK_LABEL(sub), TRUE);
  gtk_label_set_lines(GTK_LABEL(sub), 2);
  gtk_label_set_ellipsize(GTK_LABEL(sub), PANGO_ELLIPSIZE_END);
  gtk_style_context_add_class(gtk_widget_get_style_context(sub), "dim-label");
  gtk_box_pack_start(GTK_BOX(textos), sub, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linha), textos, TRUE, TRUE, 0);

  gtk_box_pack_end(GTK_BOX(linha), gtk_image_new_from_icon_name("go-next-symbolic", GTK_ICON_SIZE_MENU), FALSE,
                   FALSE, 0);
  gtk_container_add(GTK_CONTAINER(b), linha);
  AtkObject* acessivel = gtk_widget_get_accessible(b);
  atk_object_set_name(acessivel, t("Chat do site"));
  atk_object_set_description(acessivel, t("O atendimento do seu site entra em Mensagens."));
  g_signal_connect(b, "clicked", G_CALLBACK(+[](GtkButton* botao, gpointer) {
                     base::disparar(abrirChatsDoSite(GTK_WIDGET(botao)), "abrir os chats do site");
                   }),
                   nullptr);
  return b;
}

} // namespace zerezi
