#include <gtest/gtest.h>

#include <chrono>
#include <system_error>

#include "app/desktop/relato_automatico.hpp"
#include "base/cancelamento.hpp"
#include "base/fluxo.hpp"
#include "base/tarefa.hpp"
#include "inicio/arranque_privado.hpp"
#include "rede/llm_exception.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/comum/laco.hpp"

using zerezi::LlmException;
using zerezi::RelatoAutomatico;

namespace {
template <typename E>
std::exception_ptr de(E e) {
  return std::make_exception_ptr(std::move(e));
}
} // namespace

TEST(TipoDoErroSolto, NetworkFailuresAndServerErrorsAreRede) {
  const std::pair<std::exception_ptr, const char*> casos[] = {
      {de(LlmException("x", {.status = 500})), "rede"},
      {de(LlmException("x", {.status = 503})), "rede"},
      {de(LlmException("x", {.status = 499})), "crash"},
      {de(LlmException("x", {.status = 404})), "crash"},
      {de(LlmException("x")), "crash"},
      {de(LlmException("Sem conexão com o servidor", {.tipo = "rede"})), "rede"},
      {de(std::system_error(std::make_error_code(std::errc::connection_refused))), "rede"},
      {de(std::system_error(std::make_error_code(std::errc::timed_out))), "rede"},
      {de(std::system_error(std::make_error_code(std::errc::permission_denied))), "crash"},
      {de(std::runtime_error("rede caiu")), "crash"},
      {de(42), "crash"},
      {nullptr, "crash"},
  };
  for (std::size_t i = 0; i < std::size(casos); ++i)
    EXPECT_EQ(RelatoAutomatico::tipoDoErroSolto(casos[i].first), casos[i].second) << "case " << i;
}

TEST(RelatoAutomatico, CountsByKindAndNeverThrows) {
  auto antes = RelatoAutomatico::contagem();
  RelatoAutomatico::contar(de(std::runtime_error("x")), "pilha", "processo", "rede");
  RelatoAutomatico::contar(std::exception_ptr(), "", "gtk");
  RelatoAutomatico::contar(std::string("texto"), "", "gtk");
  auto depois = RelatoAutomatico::contagem();
  EXPECT_EQ(depois["rede"], antes["rede"] + 1);
  EXPECT_EQ(depois["crash"], antes["crash"] + 2);
}

// What the person or the account chose is no problem of the application.
TEST(RelatoAutomatico, CancellationsAndAccountRefusalsAreLeftOut) {
  const std::pair<std::exception_ptr, bool> casos[] = {
      {de(zerezi::LlmException("Sem créditos.", {.status = 402, .tipo = "insufficient_credits"})), true},
      {de(std::runtime_error("daily_limit_reached: Limite do plano atingido")), true},
      {de(base::TarefaCancelada()), true},
      {de(std::runtime_error("Tarefa cancelada pela pessoa")), true},
      {de(zerezi::LlmException("boom", {.status = 500, .tipo = "insufficient_credits"})), false},
      {de(std::runtime_error("Não consegui atualizar o índice")), false},
      {nullptr, false},
  };
  for (std::size_t i = 0; i < std::size(casos); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(RelatoAutomatico::ficaForaDaContagem(casos[i].first), casos[i].second);
    auto antes = RelatoAutomatico::contagem();
    RelatoAutomatico::contar(casos[i].first, "", "processo");
    auto depois = RelatoAutomatico::contagem();
    EXPECT_EQ(depois["crash"], antes["crash"] + (casos[i].second ? 0 : 1));
  }
}

namespace {

// The reporter the start installs for detached tasks, over a private log.
class FalhaSolta : public teste::EstadoTeste {
protected:
  void SetUp() override {
    EstadoTeste::SetUp();
    base::definirRelatorDeFalhas(zerezi::arranque::relatarFalhaSolta);
  }
  void TearDown() override {
    base::definirRelatorDeFalhas({});
    EstadoTeste::TearDown();
  }
};

base::Tarefa<void> falharCom(std::exception_ptr e) {
  co_await base::esperar(std::chrono::milliseconds(1));
  std::rethrow_exception(e);
}

} // namespace

TEST_F(FalhaSolta, ADetachedTaskIsCountedByTheKindOfItsException) {
  const std::pair<std::exception_ptr, const char*> casos[] = {
      {de(LlmException("Serviço indisponível", {.status = 503})), "rede"},
      {de(LlmException("Sem conexão com o servidor", {.tipo = "rede"})), "rede"},
      {de(LlmException("Pedido inválido", {.status = 400})), "crash"},
      {de(std::runtime_error("Serviço indisponível")), "crash"},
  };
  for (std::size_t i = 0; i < std::size(casos); ++i) {
    SCOPED_TRACE(i);
    auto antes = RelatoAutomatico::contagem();
    base::disparar(falharCom(casos[i].first), "sincronizar a conta");
    ASSERT_TRUE(teste::esperarAte([&] { return RelatoAutomatico::contagem() != antes; }));
    auto depois = RelatoAutomatico::contagem();
    const std::string tipo = casos[i].second, outro = tipo == "rede" ? "crash" : "rede";
    EXPECT_EQ(depois[tipo], antes[tipo] + 1);
    EXPECT_EQ(depois[outro], antes[outro]);
  }
  auto linhas = eventos("processo_erro_nao_tratado");
  ASSERT_EQ(linhas.size(), std::size(casos));
  EXPECT_EQ(linhas[0]["dados"]["onde"], "sincronizar a conta");
  EXPECT_EQ(linhas[0]["dados"]["erro"], "Serviço indisponível");
}

TEST_F(FalhaSolta, AnAccountRefusalIsLoggedButNotCounted) {
  const auto antes = RelatoAutomatico::contagem();
  base::disparar(falharCom(de(LlmException("Limite diário", {.status = 429, .tipo = "daily_limit_reached"}))),
                 "enviar a pergunta");
  ASSERT_TRUE(teste::esperarAte([&] { return eventos("processo_erro_nao_tratado").size() == 1; }));
  EXPECT_EQ(RelatoAutomatico::contagem(), antes);
}
