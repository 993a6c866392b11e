#include "llm/entorno/freio_de_recusa.hpp"

#include <chrono>
#include <stdexcept>

#include <gtest/gtest.h>

#include "rede/llm_exception.hpp"

namespace zerezi {
namespace {

using namespace std::chrono_literals;
using Instante = FreioDeRecusa::Instante;

std::exception_ptr recusa(int status) { return std::make_exception_ptr(LlmException("x", {.status = status})); }

const Instante t0 = Instante{} + std::chrono::hours(1000);

TEST(FreioDeRecusa, WaitsTenMinutesThenAnHourThenStopsTheKey) {
  FreioDeRecusa f;
  EXPECT_TRUE(f.podeTentar("k", t0));

  f.registrar("k", t0, recusa(401));
  EXPECT_FALSE(f.podeTentar("k", t0 + 599s));
  EXPECT_TRUE(f.podeTentar("k", t0 + 600s)); // exactly at the release time
  EXPECT_EQ(f.liberaEm(), t0 + 600s);

  const Instante t1 = t0 + 700s;
  f.registrar("k", t1, recusa(403));
  EXPECT_FALSE(f.podeTentar("k", t1 + 3599s));
  EXPECT_TRUE(f.podeTentar("k", t1 + 3600s));

  const Instante t2 = t1 + 4000s;
  f.registrar("k", t2, recusa(401));
  EXPECT_EQ(f.liberaEm(), std::nullopt);
  EXPECT_FALSE(f.podeTentar("k", t2 + std::chrono::hours(24 * 365)));
}

TEST(FreioDeRecusa, SuccessOrANewKeyStartsAFreshCount) {
  FreioDeRecusa f;
  f.podeTentar("k", t0);
  f.registrar("k", t0, recusa(401));
  f.registrar("k", t0, recusa(401));
  f.registrar("k", t0, recusa(401));
  ASSERT_FALSE(f.podeTentar("k", t0 + 10000s));

  EXPECT_TRUE(f.podeTentar("outra", t0));
  EXPECT_EQ(f.recusas(), 0);
  // A late answer for the old key leaves the new one alone.
  f.registrar("k", t0, recusa(401));
  EXPECT_EQ(f.recusas(), 0);
  EXPECT_EQ(f.chave(), "outra");

  f.registrar("outra", t0, recusa(403));
  ASSERT_FALSE(f.podeTentar("outra", t0 + 1s));
  f.registrar("outra", t0 + 2s);
  EXPECT_TRUE(f.podeTentar("outra", t0 + 2s));
  EXPECT_EQ(f.liberaEm(), std::nullopt);
}

TEST(FreioDeRecusa, OtherFailuresNeitherCountNorReset) {
  FreioDeRecusa f;
  f.podeTentar("k", t0);
  f.registrar("k", t0, recusa(401));
  for (auto falha : {recusa(500), recusa(429), std::make_exception_ptr(LlmException("rede")),
                     std::make_exception_ptr(std::runtime_error("outra"))}) {
    f.registrar("k", t0 + 1s, falha);
  }
  EXPECT_EQ(f.recusas(), 1);
  EXPECT_EQ(f.liberaEm(), t0 + 600s);
}

} // namespace
} // namespace zerezi
