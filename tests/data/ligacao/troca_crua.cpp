#include "tests/data/ligacao/troca_crua.hpp"

#include <gio/gio.h>

#include "base/objeto_g.hpp"
#include "data/ligacao/linhas_ipc.hpp"

namespace teste {

base::Tarefa<std::string> trocaCrua(int porta, std::string bytes, bool fecharEnvio) {
  base::ObjetoG<GSocketClient> cliente(g_socket_client_new());
  auto conexaoPedida = base::gio([&](GCancellable* c, GAsyncReadyCallback cb, gpointer d) {
    g_socket_client_connect_to_host_async(cliente.get(), "127.0.0.1", static_cast<guint16>(porta), c, cb, d);
  });
  base::ResultadoGio r = co_await conexaoPedida;
  GError* erro = nullptr;
  base::ObjetoG<GSocketConnection> conexao(g_socket_client_connect_to_host_finish(cliente.get(), r, &erro));
  if (!conexao) zerezi::ligacao::lancarErroGio(erro, "conexao de teste");
  if (!bytes.empty()) {
    auto escrita = zerezi::ligacao::escreverTudo(g_io_stream_get_output_stream(G_IO_STREAM(conexao.get())), bytes);
    co_await std::move(escrita);
  }
  if (fecharEnvio) g_socket_shutdown(g_socket_connection_get_socket(conexao.get()), FALSE, TRUE, nullptr);
  GInputStream* entrada = g_io_stream_get_input_stream(G_IO_STREAM(conexao.get()));
  std::string recebido;
  char bloco[4096];
  for (;;) {
    auto leitura = base::gio([&](GCancellable* c, GAsyncReadyCallback cb, gpointer d) {
      g_input_stream_read_async(entrada, bloco, sizeof bloco, G_PRIORITY_DEFAULT, c, cb, d);
    });
    base::ResultadoGio lr = co_await leitura;
    gssize n = g_input_stream_read_finish(entrada, lr, nullptr);
    if (n <= 0) break;
    recebido.append(bloco, static_cast<std::size_t>(n));
  }
  co_return recebido;
}

} // namespace teste
