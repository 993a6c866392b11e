#include <gtk/gtk.h>

#include <chrono>

#include "app/janela/navegador.hpp"
#include "base/endereco_https.hpp"
#include "base/texto.hpp"
#include "mensagens/canais/chat_do_site_editor.hpp"
#include "mensagens/canais/chat_do_site_editor_privado.hpp"
#include "mensagens/canais/chat_do_site_servico.hpp"
#include "mensagens/canais/dialogo_do_canal.hpp"
#include "mensagens/janela/visual_mensagens.hpp"
#include "rede/transporte_http.hpp"
#include "textos/idioma.hpp"
#include "ui/dialogos/aguarda_resposta.hpp"
#include "ui/equipe/logo_da_equipe.hpp"
#include "ui/tela_no_layout/tela_no_layout.hpp"

// What the editor's buttons do: pick the logo, save the chat with its logo,
// delete it after asking, and show the stored logo.
namespace zerezi::chat_do_site {

namespace chat_do_site_editor_acoes_detalhe {

// A stored logo bigger than this is not drawn.
constexpr std::size_t kMaiorLogoGuardada = 12 * 1024 * 1024;

std::string comoTexto(const nlohmann::json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_null()) return {};
  return v.dump();
}

void fechar(PaginaDoEditor& p, nlohmann::json resultado) {
  p.resultado = std::move(resultado);
  GtkWidget* raiz = p.e.raiz;
  if (!raiz) return;
  Navegador* n = navegadorDe(raiz);
  // Only this page leaves; one pushed over it would go in its place.
  if (n && gtk_widget_get_mapped(raiz)) n->desempilhar();
}

base::Tarefa<void> escolherNaPagina(Pagina p) {
  auto escolha = escolhaDoLogo() ? escolhaDoLogo()(p->e.raiz) : escolherLogoDaEquipe(p->e.raiz);
  std::optional<std::string> png = co_await std::move(escolha);
  if (!png || !p->e.aberto()) co_return;
  p->logoNova = std::make_shared<const std::string>(reduzirLogo(*png));
  p->semLogo = false;
  p->e.atualizar();
}

base::Tarefa<void> salvarNaPagina(Pagina p) {
  if (base::aparar(textoDe(p->nome)).empty()) {
    p->erro = t("Dê um nome ao chat (aparece no topo da janela).");
    p->e.atualizar();
    co_return;
  }
  p->e.salvando = true;
  p->erro.reset();
  p->e.atualizar();
  try {
    const nlohmann::json corpo = nlohmann::json::parse(corpoDoChatSite(p->e.avancado, p->valores()).dump());
    auto pedido = MensagensApi::executarNaSessao(
        p->sessao, [id = p->e.id, corpo]() { return ChatsDoSite::salvar(id, corpo); });
    nlohmann::json resposta = co_await std::move(pedido);
    // Adopted at once: a save repeated after a failed logo call updates this chat.
    if (const std::string id = resposta.is_object() ? comoTexto(resposta.value("id", nlohmann::json())) : "";
        !id.empty())
      p->e.id = id;
    const std::string avisoIa = resposta.is_object() ? comoTexto(resposta.value("aviso_ia", nlohmann::json())) : "";
    if (p->logoNova && p->e.id) {
      auto envio = MensagensApi::executarNaSessao(
          p->sessao, [id = *p->e.id, png = *p->logoNova]() { return ChatsDoSite::trocarLogo(id, png); });
      co_await std::move(envio);
    } else if (p->semLogo && p->e.id) {
      auto tirada =
          MensagensApi::executarNaSessao(p->sessao, [id = *p->e.id]() { return ChatsDoSite::tirarLogo(id); });
      co_await std::move(tirada);
    }
    if (!p->e.aberto()) co_return;
    if (!avisoIa.empty()) visual_mensagens::avisarMensagens(p->e.raiz, avisoIa);
    p->e.salvando = false;
    fechar(*p, std::move(resposta));
    co_return;
  } catch (...) {
    if (p->e.aberto()) p->erro = textoDoErroDeMensagens(std::current_exception());
  }
  if (p->e.aberto()) {
    p->e.salvando = false;
    p->e.atualizar();
  }
}

base::Tarefa<bool> confirmarApagar(GtkWidget* origem) {
  GtkWidget* d = canais::novoDialogoDoCanal(origem, "chat-site-apagar-dialogo", t("Apagar este chat do site?"));
  GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(d));
  gtk_box_pack_start(GTK_BOX(area),
                     canais::textoDoDialogo(t("O chat some do seu site e as conversas dele saem da caixa Mensagens "
                                              "deste e dos outros aparelhos. Respostas que os visitantes ainda não "
                                              "receberam são descartadas.")),
                     FALSE, FALSE, 0);
  canais::botaoDoDialogo(d, t("Cancelar"), GTK_RESPONSE_CANCEL, "chat-site-apagar-cancelar");
  GtkWidget* sim = canais::botaoDoDialogo(d, t("Apagar"), GTK_RESPONSE_ACCEPT, "chat-site-apagar-confirmar");
  gtk_style_context_add_class(gtk_widget_get_style_context(sim), "destructive-action");
  gtk_widget_show_all(area);
  dialogos::AguardaResposta espera(d, std::nullopt);
  const int r = co_await espera;
  co_return r == GTK_RESPONSE_ACCEPT;
}

base::Tarefa<void> apagarNaPagina(Pagina p) {
  const std::string id = p->s("id");
  auto pergunta = confirmarApagar(p->e.raiz);
  const bool sim = co_await std::move(pergunta);
  if (!sim || !p->e.aberto() || id.empty()) co_return;
  try {
    auto pedido = MensagensApi::executarNaSessao(p->sessao, [id]() { return ChatsDoSite::apagar(id); });
    co_await std::move(pedido);
    if (p->e.aberto()) fechar(*p, nlohmann::json{{"apagado", true}});
  } catch (...) {
    if (p->e.aberto()) {
      p->erro = textoDoErroDeMensagens(std::current_exception());
      p->e.atualizar();
    }
  }
}

base::Tarefa<void> buscarLogoGuardada(std::weak_ptr<PaginaDoEditor> fraca, std::string url) {
  try {
    auto pedido = transporte::pedirTexto("GET", url, {}, std::chrono::seconds(30));
    transporte::RespostaHttp r = co_await std::move(pedido);
    auto p = fraca.lock();
    if (!p || !p->e.aberto() || r.status != 200 || r.corpo.empty() || r.corpo.size() > kMaiorLogoGuardada) co_return;
    p->logoGuardada = std::make_shared<const std::string>(std::move(r.corpo));
    p->e.atualizar();
  } catch (const std::exception& e) {
    // The avatar keeps its colour; the logo can still be changed or removed.
    g_debug("[chat do site] logo: %s", e.what());
  }
}

} // namespace chat_do_site_editor_acoes_detalhe

void escolherLogo(const Pagina& p) {
  base::disparar(chat_do_site_editor_acoes_detalhe::escolherNaPagina(p), "escolher a logo do chat do site");
}

void salvar(const Pagina& p) {
  if (p->e.salvando) return;
  base::disparar(chat_do_site_editor_acoes_detalhe::salvarNaPagina(p), "salvar o chat do site");
}

void apagar(const Pagina& p) {
  if (!p->chat) return;
  base::disparar(chat_do_site_editor_acoes_detalhe::apagarNaPagina(p), "apagar o chat do site");
}

void carregarLogoGuardada(const Pagina& p) {
  const std::string url = base::aparar(p->s("logo_url"));
  if (!p->chat || p->chat->value("logo", nlohmann::json()) != true || url.empty()) return;
  // Addresses from the service are fetched over TLS only.
  if (!base::enderecoHttpsComHost(url)) return;
  base::disparar(chat_do_site_editor_acoes_detalhe::buscarLogoGuardada(p, url), "carregar a logo do chat do site");
}

EscolhaDoLogo& escolhaDoLogo() {
  static EscolhaDoLogo escolha;
  return escolha;
}

} // namespace zerezi::chat_do_site
