// What a hook does when its event comes: a desktop notification, a shell
// command run as a background task, or the event posted to an address.
#include <glib.h>
#include <libsoup/soup.h>

#include <chrono>
#include <stdexcept>

#include "app/desktop/notificacoes.hpp"
#include "app/estado/familias/trabalho_em_segundo_plano.hpp"
#include "app/tarefas/executores_de_hook.hpp"
#include "base/texto.hpp"
#include "core/eventos_zerezi/eventos_zerezi.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/tarefas/tarefas.hpp"
#include "rede/transporte_http.hpp"

namespace zerezi {
namespace {

std::string hookConfiguracao(const HookZerezi& hook, const char* chave) {
  auto it = hook.configuracao.find(chave);
  return it == hook.configuracao.end() ? std::string() : base::aparar(it->second);
}

} // namespace

base::Tarefa<void> executarHookDeNotificacao(HookZerezi hook, EventoZerezi evento) {
  std::string titulo = hookConfiguracao(hook, "titulo");
  std::string texto = hookConfiguracao(hook, "texto");
  if (texto.empty()) texto = nomeDoTipo(evento.tipo());
  if (titulo.empty()) titulo = "Zerezi";
  auto avisar = Notificacoes::instance().avisar(titulo, texto);
  co_await std::move(avisar);
}

base::Tarefa<void> executarHookDeShell(HookZerezi hook, EventoZerezi evento) {
  const std::string comando = hookConfiguracao(hook, "comando");
  if (comando.empty()) co_return;
  // The command comes from the person's hooks file and goes, whole, through
  // the same gate as one the AI proposes; nothing of the event is put into it.
  auto iniciar = Tarefas::instance().iniciar(comando, evento.conversaId(), "Hook " + hook.id, {.porIA = true});
  co_await std::move(iniciar);
}

base::Tarefa<void> executarHookHttp(HookZerezi hook, EventoZerezi evento) {
  const std::string url = hookConfiguracao(hook, "url");
  GUri* uri = g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri || !g_uri_get_host(uri) || std::string(g_uri_get_host(uri)).empty()) {
    if (uri) g_uri_unref(uri);
    throw std::invalid_argument("endereço inválido: " + url);
  }
  const std::string host = g_uri_get_host(uri);
  const std::string esquema = g_uri_get_scheme(uri) ? g_uri_get_scheme(uri) : "";
  g_uri_unref(uri);
  if (esquema != "http" && esquema != "https") throw std::invalid_argument("endereço inválido: " + url);
  auto exigir = Permissoes::instance().exigir(Capacidade::redeExterna, "hook " + hook.id + " -> " + host);
  co_await std::move(exigir);
  transporte::ClienteHttp cliente(std::chrono::seconds(30));
  transporte::PedidoHttp pedido("POST", url);
  pedido.corpo(evento.toJson().dump(), "application/json");
  // Only the address the hook names is called: a redirect is an answer, not
  // a second address to go to.
  soup_message_add_flags(pedido.msg(), SOUP_MESSAGE_NO_REDIRECT);
  auto envio = transporte::sendOrThrow(cliente, pedido, std::chrono::seconds(30));
  transporte::RespostaEmFluxo resposta = co_await std::move(envio);
  const int status = resposta.status();
  if (status >= 400) throw std::runtime_error("HTTP " + std::to_string(status));
}

void TrabalhoEmSegundoPlano::_registrarExecutoresDeHook() {
  auto& eventos = EventosZerezi::instance();
  eventos.registrarExecutor(TipoAcaoHookZerezi::notificacao, executarHookDeNotificacao);
  eventos.registrarExecutor(TipoAcaoHookZerezi::shell, executarHookDeShell);
  eventos.registrarExecutor(TipoAcaoHookZerezi::http, executarHookHttp);
}

} // namespace zerezi
