#include "llm/entorno/freio_de_recusa.hpp"

#include <gtest/gtest.h>

#include "rede/llm_exception.hpp"

namespace zerezi {
namespace {

using namespace std::chrono_literals;
using Instante = FreioDeRecusa::Instante;

std::exception_ptr falha(std::optional<int> status) {
  return std::make_exception_ptr(LlmException("x", {.status = status}));
}

// The release times of a refused key, read off a clock the test moves.
TEST(FreioDeRecusa, AReportAdoptsItsKeyAndOtherFailuresKeepTheWait) {
  const Instante t0 = Instante{} + 100h;
  FreioDeRecusa f;
  f.registrar("k", t0, falha(403)); // no attempt asked before
  EXPECT_EQ(f.chave(), "k");
  EXPECT_FALSE(f.podeTentar("k", t0 + 1s));
  f.registrar("k", t0 + 600s, falha(401));
  EXPECT_EQ(f.liberaEm(), t0 + 600s + 3600s);

  for (auto outra : {falha(500), falha(std::nullopt), falha(404)}) f.registrar("k", t0 + 700s, outra);
  EXPECT_EQ(f.recusas(), 2);
  EXPECT_EQ(f.liberaEm(), t0 + 4200s);
  EXPECT_TRUE(f.podeTentar("k", t0 + 4200s));

  // A success mid-wait frees the key.
  f.registrar("k", t0 + 800s);
  EXPECT_TRUE(f.podeTentar("k", t0 + 801s));
  EXPECT_EQ(f.liberaEm(), std::nullopt);
}

} // namespace
} // namespace zerezi
