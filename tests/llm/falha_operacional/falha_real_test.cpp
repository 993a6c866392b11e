// Failures from real causes, classified as the person's work must react to
// them: a full device, a refused loopback port and a server that never answers.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "base/tarefa.hpp"
#include "llm/falha_operacional/falha_operacional.hpp"
#include "rede/transporte_http.hpp"

namespace zerezi::falha_op_teste {
namespace {

using namespace std::chrono_literals;
using A = AcaoRecuperacaoOperacional;
using T = TipoFalhaOperacional;

// A loopback socket bound to a free port; `escutar` makes it accept
// connections into its backlog without ever answering them.
class SoqueteDeTeste {
public:
  explicit SoqueteDeTeste(bool escutar) {
    GError* erro = nullptr;
    s_ = g_socket_new(G_SOCKET_FAMILY_IPV4, G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP, &erro);
    GInetAddress* lo = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
    GSocketAddress* em = g_inet_socket_address_new(lo, 0);
    g_socket_bind(s_, em, FALSE, &erro);
    g_object_unref(em);
    g_object_unref(lo);
    if (escutar) g_socket_listen(s_, &erro);
    auto* local = G_INET_SOCKET_ADDRESS(g_socket_get_local_address(s_, &erro));
    porta_ = g_inet_socket_address_get_port(local);
    g_object_unref(local);
  }
  ~SoqueteDeTeste() { g_object_unref(s_); }
  SoqueteDeTeste(const SoqueteDeTeste&) = delete;
  SoqueteDeTeste& operator=(const SoqueteDeTeste&) = delete;
  std::string endereco() const { return "http://127.0.0.1:" + std::to_string(porta_) + "/v1/models"; }

private:
  GSocket* s_ = nullptr;
  int porta_ = 0;
};

base::Tarefa<std::exception_ptr> pedirEGuardar(std::string endereco, std::chrono::milliseconds limite) {
  try {
    auto pedido = transporte::pedirTexto("GET", std::move(endereco), {}, limite);
    co_await std::move(pedido);
  } catch (...) {
    co_return std::current_exception();
  }
  co_return nullptr;
}

std::exception_ptr pedir(const std::string& endereco, std::chrono::milliseconds limite) {
  return base::rodar(pedirEGuardar(endereco, limite));
}

// Work that can go on by itself after this failure, with its delay.
void recuperavelCom(const FalhaOperacional& f, T tipo, A acao, const char* codigo, std::chrono::milliseconds atraso) {
  EXPECT_EQ(f.tipo, tipo);
  EXPECT_EQ(f.acao, acao);
  EXPECT_EQ(f.codigo, codigo);
  EXPECT_EQ(f.atraso, atraso);
  EXPECT_TRUE(f.recuperavel);
}

TEST(FalhaOperacionalReal, AWriteToAFullDeviceIsAFullDisk) {
  const int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  if (fd < 0) GTEST_SKIP() << "/dev/full is not available";
  const char bytes[] = "dados";
  const ssize_t escritos = ::write(fd, bytes, sizeof bytes);
  const int codigo = errno;
  ::close(fd);
  ASSERT_LT(escritos, 0);
  ASSERT_EQ(codigo, ENOSPC);
  // As the atomic writer reports it: the path and the system's code.
  const auto falha = std::make_exception_ptr(
      std::filesystem::filesystem_error("write", "/dev/full", std::error_code(codigo, std::generic_category())));

  const FalhaOperacional f = classificarFalhaOperacional(falha, {.temCheckpoint = true});
  EXPECT_EQ(f.tipo, T::disco);
  EXPECT_EQ(f.codigo, "disco_sem_espaco");
  EXPECT_EQ(f.acao, A::solicitarAcao) << "a full disk waits for the person, checkpoint or not";
  EXPECT_FALSE(f.recuperavel);
}

TEST(FalhaOperacionalReal, ARefusedLoopbackPortIsALostNetwork) {
  SoqueteDeTeste fechado(false);
  const std::exception_ptr falha = pedir(fechado.endereco(), 5000ms);
  ASSERT_TRUE(falha);

  recuperavelCom(classificarFalhaOperacional(falha), T::rede, A::aguardarRede, "rede_indisponivel", 8s);
}

TEST(FalhaOperacionalReal, ASilentServerPastTheSendersLimitIsATransportTimeOut) {
  SoqueteDeTeste mudo(true);
  const auto inicio = std::chrono::steady_clock::now();
  const std::exception_ptr falha = pedir(mudo.endereco(), 300ms);
  ASSERT_TRUE(falha);
  EXPECT_LT(std::chrono::steady_clock::now() - inicio, 5s) << "the limit ended the request";

  recuperavelCom(classificarFalhaOperacional(falha), T::transporte, A::repetirComEspera, "transporte_timeout", 2s);
}

} // namespace
} // namespace zerezi::falha_op_teste
