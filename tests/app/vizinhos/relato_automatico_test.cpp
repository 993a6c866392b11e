#include <gtest/gtest.h>

#include <system_error>

#include "app/desktop/relato_automatico.hpp"
#include "rede/llm_exception.hpp"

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
