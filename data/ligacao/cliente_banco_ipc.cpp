#include "data/ligacao/cliente_banco_ipc.hpp"

#include <algorithm>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include <gio/gio.h>

#include "base/objeto_g.hpp"
#include "data/banco/erro_do_banco.hpp"
#include "data/ligacao/linhas_ipc.hpp"

namespace zerezi {
namespace {

using nlohmann::json;

std::string emJsonDoPedido(const json& v) { return v.dump(-1, ' ', false, json::error_handler_t::replace); }

json lerResposta(const std::string& linha, const std::string& acao) {
  json resposta = json::parse(linha);
  if (!resposta.is_object()) throw std::runtime_error("resposta da ligacao nao e um objeto JSON");
  auto ok = resposta.find("ok");
  if (ok == resposta.end() || !ok->is_boolean() || !ok->get<bool>()) {
    std::string erro;
    if (auto e = resposta.find("erro"); e != resposta.end()) erro = e->is_string() ? e->get<std::string>() : emJsonDoPedido(*e);
    throw ErroDoBanco("Escritor principal recusou " + acao + ": " + erro);
  }
  auto r = resposta.find("resultado");
  return r == resposta.end() ? json() : std::move(*r);
}

} // namespace

base::Tarefa<json> ClienteBancoIpc::executar(std::string acao) {
  auto t = executar(std::move(acao), json::object());
  co_return co_await std::move(t);
}

base::Tarefa<json> ClienteBancoIpc::executar(std::string acao, json dados) {
  base::ObjetoG<GSocketClient> cliente(g_socket_client_new());
  auto segundos = std::max<long long>(1, (opcoes_.prazoDeConexao.count() + 999) / 1000);
  g_socket_client_set_timeout(cliente.get(), static_cast<guint>(segundos));
  GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
  base::ObjetoG<GSocketAddress> endereco(g_inet_socket_address_new(loopback, static_cast<guint16>(endpoint_.porta)));
  g_object_unref(loopback);

  auto conexaoPedida = base::gio([&](GCancellable* c, GAsyncReadyCallback cb, gpointer d) {
    g_socket_client_connect_async(cliente.get(), G_SOCKET_CONNECTABLE(endereco.get()), c, cb, d);
  });
  base::ResultadoGio r = co_await conexaoPedida;
  GError* erro = nullptr;
  base::ObjetoG<GSocketConnection> conexao(g_socket_client_connect_finish(cliente.get(), r, &erro));
  if (!conexao) ligacao::lancarErroGio(erro, "ligacao com o processo principal na porta " + std::to_string(endpoint_.porta));
  // The connect time-out must not cut a long operation short.
  g_socket_set_timeout(g_socket_connection_get_socket(conexao.get()), 0);

  // An action without data sends an empty object, never null.
  if (dados.is_null()) dados = json::object();
  json resultado;
  std::exception_ptr falha;
  try {
    std::string pedido = "{\"token\":" + emJsonDoPedido(endpoint_.token) + ",\"acao\":" + emJsonDoPedido(acao) +
                         ",\"dados\":" + emJsonDoPedido(dados) + "}\n";
    auto escrita = ligacao::escreverTudo(g_io_stream_get_output_stream(G_IO_STREAM(conexao.get())), std::move(pedido));
    co_await std::move(escrita);
    auto leitura = ligacao::lerLinha(g_io_stream_get_input_stream(G_IO_STREAM(conexao.get())), opcoes_.limiteDaLinha,
                                     opcoes_.prazoDaResposta);
    std::string linha = co_await std::move(leitura);
    resultado = lerResposta(linha, acao);
  } catch (...) {
    falha = std::current_exception();
  }
  try {
    auto fechamento = ligacao::fecharConexao(G_IO_STREAM(conexao.get()));
    co_await std::move(fechamento);
  } catch (...) {
    // Closing is best effort; the reply, or the failure, is what counts.
  }
  if (falha) std::rethrow_exception(falha);
  co_return resultado;
}

} // namespace zerezi
