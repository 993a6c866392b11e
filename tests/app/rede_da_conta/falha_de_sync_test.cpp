#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

#include "app/estado/familias/rede_da_conta.hpp"
#include "app/sincronizacao/conversas/falha_de_sync.hpp"
#include "base/cancelamento.hpp"
#include "rede/llm_exception.hpp"

namespace {

using zerezi::LlmException;

const std::string kRede = "Não consegui falar com o servidor agora. Vou tentar de novo sozinho.";
const std::string kSessao = "Sua sessão expirou. Entre de novo na conta para sincronizar.";
const std::string kOutra = "Não consegui terminar a sincronização agora. Vou tentar de novo sozinho.";
const char* kDemorouServico = "O servidor demorou demais para responder. Tente sincronizar novamente.";

template <typename E>
std::exception_ptr falha(E e) {
  return std::make_exception_ptr(std::move(e));
}

struct Caso {
  const char* nome;
  std::exception_ptr falha;
  bool rede;
  std::string aviso;
};

std::vector<Caso> casos() {
  return {
      {"kind rede decides before the status", falha(LlmException("caiu", {.status = 502, .tipo = "rede"})), true, kRede},
      {"reply head too late", falha(LlmException("A resposta demorou demais e foi encerrada. Tente de novo.")), true,
       kRede},
      {"late text with a status", falha(LlmException("A resposta demorou demais", {.status = 504})), false, kOutra},
      {"service client's own time-out", falha(LlmException(kDemorouServico)), false, kOutra},
      {"401", falha(LlmException("não autorizado", {.status = 401})), false, kSessao},
      {"403", falha(LlmException("proibido", {.status = 403})), false, kSessao},
      {"500", falha(LlmException("erro interno", {.status = 500})), false, kOutra},
      {"socket refused", falha(std::system_error(std::make_error_code(std::errc::connection_refused))), true, kRede},
      {"socket time-out", falha(std::system_error(std::make_error_code(std::errc::timed_out))), true, kRede},
      {"other system failure", falha(std::system_error(std::make_error_code(std::errc::invalid_argument))), false,
       kOutra},
      {"aborted request", falha(base::TarefaCancelada()), true, kRede},
      {"plain failure", falha(std::runtime_error("x")), false, kOutra},
      {"a non-exception", std::make_exception_ptr(42), false, kOutra},
      {"none", nullptr, false, kOutra},
  };
}

TEST(FalhaDeSync, NetworkFailuresAndTheNoticeForThePerson) {
  for (const auto& c : casos()) {
    EXPECT_EQ(zerezi::falhaDeRede(c.falha), c.rede) << c.nome;
    EXPECT_EQ(zerezi::textoDaFalhaDeSync(c.falha), c.aviso) << c.nome;
  }
}

TEST(DestinoDaSondaDeRede, HostAndPortOfWebAddressesOnly) {
  using Destino = std::optional<std::pair<std::string, int>>;
  struct {
    const char* endereco;
    Destino destino;
  } casos[] = {
      {"  https://api.exemplo.com:8443/v1/chat  ", Destino{{"api.exemplo.com", 8443}}},
      {"http://10.0.0.2/v1", Destino{{"10.0.0.2", 80}}},
      {"https://api.exemplo.com", Destino{{"api.exemplo.com", 443}}},
      {"HTTPS://api.exemplo.com", Destino{{"api.exemplo.com", 443}}},
      {"http://[::1]:11434", Destino{{"::1", 11434}}},
      {"ftp://arquivos.exemplo.com", std::nullopt},
      {"localhost:11434", std::nullopt},
      {"não é endereço", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : casos) EXPECT_EQ(zerezi::destinoDaSondaDeRede(c.endereco), c.destino) << c.endereco;
}

TEST(DetalheDaFalhaRemota, TheReasonComesFirstWhenThereIsOne) {
  const std::string religando =
      "Esta conversa trabalha nesse servidor. Estou tentando reconectar sozinho — se quiser não esperar, use o botão.";
  const std::string parado = "Esta conversa trabalha nesse servidor. Corrija o motivo e reconecte para continuar.";
  EXPECT_EQ(zerezi::detalheDaFalhaRemota(std::nullopt, true), religando);
  EXPECT_EQ(zerezi::detalheDaFalhaRemota("   ", false), parado);
  EXPECT_EQ(zerezi::detalheDaFalhaRemota("  chave recusada ", false), "Motivo da falha: chave recusada\n" + parado);
}

struct Marca {
  bool* fim;
  ~Marca() { *fim = true; }
};

base::Fluxo<int> contar(bool* fim) {
  Marca m{fim};
  co_yield 1;
  co_await base::esperar(std::chrono::hours(1));
  co_yield 2;
}

base::Tarefa<std::optional<int>> primeiro(base::Fluxo<int>& f) { co_return co_await f.proximo(); }

TEST(CancelarEmSilencio, DropsTheStreamAndItsProducerAndAcceptsNone) {
  bool fim = false;
  std::optional<base::Fluxo<int>> assinatura = contar(&fim);
  EXPECT_EQ(base::rodar(primeiro(*assinatura)), std::optional<int>(1));
  base::rodar(zerezi::cancelarEmSilencio(assinatura));
  EXPECT_FALSE(assinatura);
  EXPECT_TRUE(fim);
  base::rodar(zerezi::cancelarEmSilencio(assinatura));

  base::Cancelamento token;
  std::optional<base::Cancelamento> porToken = token;
  base::rodar(zerezi::cancelarEmSilencio(porToken));
  EXPECT_TRUE(token.cancelado());
  EXPECT_FALSE(porToken);
}

} // namespace
