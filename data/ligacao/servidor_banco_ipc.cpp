#include "data/ligacao/servidor_banco_ipc.hpp"

#include <dlfcn.h>
#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <stdexcept>
#include <utility>

#include <nlohmann/json.hpp>

#include <gio/gio.h>

#include "base/objeto_g.hpp"
#include "data/ligacao/linhas_ipc.hpp"

namespace zerezi {

struct ServidorBancoIpc::Estado {
  std::string token;
  ExecutarIpc executar;
  OpcoesDoServidorBancoIpc opcoes;
};

namespace {

using nlohmann::json;
using Estado = ServidorBancoIpc::Estado;

// libcrypto is opened with the first token, not at start-up: linked, it
// held 1.4 MB in every window, and only the database link uses it.
struct CriptoDaLigacao {
  decltype(&RAND_bytes) bytesAleatorios;
  decltype(&CRYPTO_memcmp) comparar;
};

const CriptoDaLigacao* carregarCriptoDaLigacao() {
  // Kept open for the rest of the process, as a linked library would be.
  void* lib = dlopen(ZEREZI_LIBCRYPTO, RTLD_NOW | RTLD_LOCAL);
  if (!lib) return nullptr;
  static CriptoDaLigacao c;
  c.bytesAleatorios = reinterpret_cast<decltype(c.bytesAleatorios)>(dlsym(lib, "RAND_bytes"));
  c.comparar = reinterpret_cast<decltype(c.comparar)>(dlsym(lib, "CRYPTO_memcmp"));
  return c.bytesAleatorios && c.comparar ? &c : nullptr;
}

const CriptoDaLigacao& criptoDaLigacao() {
  static const CriptoDaLigacao* c = carregarCriptoDaLigacao();
  if (!c) throw std::runtime_error(std::string("sem ") + ZEREZI_LIBCRYPTO);
  return *c;
}

std::string tokenNovo() {
  unsigned char bytes[32];
  if (criptoDaLigacao().bytesAleatorios(bytes, sizeof bytes) != 1)
    throw std::runtime_error("sem fonte segura de numeros aleatorios");
  static constexpr char kHex[] = "0123456789abcdef";
  std::string token;
  token.reserve(64);
  for (unsigned char b : bytes) {
    token.push_back(kHex[b >> 4]);
    token.push_back(kHex[b & 0xF]);
  }
  return token;
}

// In constant time, so a peer cannot find the token digit by digit.
bool tokenConfere(const json& pedido, const std::string& esperado) {
  auto it = pedido.find("token");
  if (it == pedido.end() || !it->is_string()) return false;
  const auto& dado = it->get_ref<const std::string&>();
  return dado.size() == esperado.size() && criptoDaLigacao().comparar(dado.data(), esperado.data(), dado.size()) == 0;
}

std::string emJsonDaResposta(const json& v) { return v.dump(-1, ' ', false, json::error_handler_t::replace); }

std::string falha(const std::string& erro) { return "{\"ok\":false,\"erro\":" + emJsonDaResposta(erro) + "}"; }

base::Tarefa<std::string> responder(std::shared_ptr<Estado> estado, GSocketConnection* conexao) {
  auto leitura = ligacao::lerLinha(g_io_stream_get_input_stream(G_IO_STREAM(conexao)), estado->opcoes.limiteDaLinha,
                                   estado->opcoes.prazoDaLinha);
  std::string linha = co_await std::move(leitura);
  json pedido = json::parse(linha);
  if (!pedido.is_object()) throw std::runtime_error("o pedido nao e um objeto JSON");
  if (!tokenConfere(pedido, estado->token)) co_return falha("nao autorizado");

  std::string acao;
  if (auto it = pedido.find("acao"); it != pedido.end()) {
    if (!it->is_string()) throw std::runtime_error("acao precisa ser texto");
    acao = it->get<std::string>();
  }
  json dados = json::object();
  if (auto it = pedido.find("dados"); it != pedido.end()) {
    if (!it->is_object()) throw std::runtime_error("dados precisa ser um objeto");
    dados = std::move(*it);
  }
  auto execucao = estado->executar(std::move(acao), std::move(dados));
  json resultado = co_await std::move(execucao);
  co_return "{\"ok\":true,\"resultado\":" + emJsonDaResposta(resultado) + "}";
}

base::Tarefa<void> atender(std::shared_ptr<Estado> estado, base::ObjetoG<GSocketConnection> conexao) {
  std::string resposta;
  try {
    auto r = responder(estado, conexao.get());
    resposta = co_await std::move(r);
  } catch (const std::exception& e) {
    resposta = falha(e.what());
  } catch (...) {
    resposta = falha("erro desconhecido");
  }
  std::exception_ptr naoEscrita;
  try {
    auto escrita = ligacao::escreverTudo(g_io_stream_get_output_stream(G_IO_STREAM(conexao.get())), resposta + "\n");
    co_await std::move(escrita);
  } catch (...) {
    naoEscrita = std::current_exception();
  }
  try {
    auto fechamento = ligacao::fecharConexao(G_IO_STREAM(conexao.get()));
    co_await std::move(fechamento);
  } catch (...) {
    // The peer went away; nothing is left to tell it.
  }
  // The process's handler of uncaught errors hears of a reply that was lost.
  if (naoEscrita) std::rethrow_exception(naoEscrita);
}

gboolean aoChegar(GSocketService*, GSocketConnection* conexao, GObject*, gpointer dado) {
  auto estado = *static_cast<std::shared_ptr<Estado>*>(dado);
  auto conversa = atender(std::move(estado), base::ObjetoG<GSocketConnection>::referenciar(conexao));
  base::disparar(std::move(conversa), "ligacao do banco");
  return TRUE;
}

} // namespace

base::Tarefa<std::unique_ptr<ServidorBancoIpc>> ServidorBancoIpc::iniciar(ExecutarIpc executar,
                                                                          OpcoesDoServidorBancoIpc opcoes) {
  std::unique_ptr<ServidorBancoIpc> s(new ServidorBancoIpc);
  std::string token = tokenNovo();
  s->servico_ = g_socket_service_new();

  GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
  base::ObjetoG<GSocketAddress> endereco(g_inet_socket_address_new(loopback, 0));
  g_object_unref(loopback);
  GError* erro = nullptr;
  GSocketAddress* ligado = nullptr;
  if (!g_socket_listener_add_address(G_SOCKET_LISTENER(s->servico_), endereco.get(), G_SOCKET_TYPE_STREAM,
                                     G_SOCKET_PROTOCOL_TCP, nullptr, &ligado, &erro))
    ligacao::lancarErroGio(erro, "ligacao do banco em 127.0.0.1");
  base::ObjetoG<GSocketAddress> ligadoRef(ligado);

  s->endpoint_.porta = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(ligado));
  s->endpoint_.token = token;
  s->estado_ = new std::shared_ptr<Estado>(
      std::make_shared<Estado>(Estado{std::move(token), std::move(executar), opcoes}));
  s->assinatura_ = g_signal_connect(s->servico_, "incoming", G_CALLBACK(aoChegar), s->estado_);
  g_socket_service_start(s->servico_);
  co_return s;
}

void ServidorBancoIpc::pararDeOuvir() noexcept {
  if (assinatura_) g_signal_handler_disconnect(servico_, std::exchange(assinatura_, 0));
  if (servico_) {
    g_socket_service_stop(servico_);
    g_socket_listener_close(G_SOCKET_LISTENER(servico_));
    g_object_unref(std::exchange(servico_, nullptr));
  }
  delete std::exchange(estado_, nullptr);
}

base::Tarefa<void> ServidorBancoIpc::fechar() {
  pararDeOuvir();
  co_return;
}

ServidorBancoIpc::~ServidorBancoIpc() { pararDeOuvir(); }

} // namespace zerezi
