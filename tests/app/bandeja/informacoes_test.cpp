#include <gtest/gtest.h>

#include <string>

#include "app/bandeja/inicio_da_bandeja.hpp"
#include "app/desktop/bandeja.hpp"
#include "llm/entorno/freio_de_recusa.hpp"
#include "rede/llm_exception.hpp"

using zerezi::UsoDaBandeja;
using zerezi::bandeja::montarInformacoesDaBandeja;

namespace {

TEST(InformacoesDaBandeja, AccountAndUsageLines) {
  struct Caso {
    bool conectado;
    const char* email;
    const char* nome;
    UsoDaBandeja uso;
    const char* conta;
    const char* linhaDoUso;
  } casos[] = {
      {false, "", "", {}, "Modo local, sem conta", ""},
      {true, "ana@exemplo.com", "  Ana Lima ", {}, "Conectado: Ana Lima", ""},
      {true, " ana@exemplo.com ", "   ", {}, "Conectado: ana@exemplo.com", ""},
      {true, "", "", {}, "Conectado: conta conectada", ""},
      {true, "a@b", "", {true, false, 250000, 1000000}, "Conectado: a@b", "Hoje: 250,0 mil / 1,0 mi tokens · 25%"},
      {true, "a@b", "", {true, false, 1500, 1000}, "Conectado: a@b", "Hoje: 1,5 mil / 1,0 mil tokens · 100%"},
      {true, "a@b", "", {true, false, 1500, 1000000}, "Conectado: a@b", "Hoje: 1,5 mil / 1,0 mi tokens · 0%"},
      {true, "a@b", "", {true, false, 999, 0}, "Conectado: a@b", "Hoje: 999 tokens · sem limite"},
      {true, "a@b", "", {true, true, 2500000, 100}, "Conectado: a@b", "Hoje: 2,5 mi tokens · sem limite"},
      {true, "a@b", "", {true, false, 0, 3}, "Conectado: a@b", "Hoje: 0 / 3 tokens · 0%"},
      {true, "a@b", "", {true, false, 2, 3}, "Conectado: a@b", "Hoje: 2 / 3 tokens · 67%"},
  };
  for (const auto& c : casos) {
    auto info = montarInformacoesDaBandeja(c.conectado, c.email, c.nome, c.uso);
    EXPECT_EQ(info.linhaDaConta, c.conta);
    EXPECT_EQ(info.linhaDoUso, c.linhaDoUso);
    std::string dica = std::string("Zerezi · ") + c.conta;
    if (*c.linhaDoUso) dica += std::string(" · ") + c.linhaDoUso;
    EXPECT_EQ(info.dica, dica);
  }
}

TEST(InformacoesDaBandeja, WorkingChatsLine) {
  EXPECT_EQ(zerezi::bandeja::mensagemChatsTrabalhando(1), "Você tem 1 chat trabalhando agora.");
  EXPECT_EQ(zerezi::bandeja::mensagemChatsTrabalhando(2), "Você tem 2 chats trabalhando agora.");
  EXPECT_EQ(zerezi::bandeja::mensagemChatsTrabalhando(12), "Você tem 12 chats trabalhando agora.");
}

// The tray's usage refresh counts its refusals on the shared brake, in ms.
zerezi::FreioDeRecusa::Instante ms(std::int64_t v) {
  return zerezi::FreioDeRecusa::Instante(std::chrono::milliseconds(v));
}

std::exception_ptr status(int s) {
  return std::make_exception_ptr(zerezi::LlmException("recusa", {.status = s}));
}

TEST(FreioDaBandeja, RefusalsWaitTenMinutesThenAnHourThenStop) {
  zerezi::FreioDeRecusa f;
  const std::int64_t t0 = 1'000'000;
  ASSERT_TRUE(f.podeTentar("k", ms(t0)));
  f.registrar("k", ms(t0), status(401));
  EXPECT_FALSE(f.podeTentar("k", ms(t0 + 599'999)));
  ASSERT_TRUE(f.podeTentar("k", ms(t0 + 600'000)));
  f.registrar("k", ms(t0 + 600'000), status(403));
  EXPECT_FALSE(f.podeTentar("k", ms(t0 + 600'000 + 3'599'999)));
  ASSERT_TRUE(f.podeTentar("k", ms(t0 + 600'000 + 3'600'000)));
  f.registrar("k", ms(t0 + 4'200'000), status(401));
  EXPECT_FALSE(f.podeTentar("k", ms(t0 + 100'000'000'000)));

  // Another key starts afresh; a stale answer for the old key is ignored.
  EXPECT_TRUE(f.podeTentar("outra", ms(t0)));
  f.registrar("k", ms(t0), status(401));
  EXPECT_TRUE(f.podeTentar("outra", ms(t0)));
}

TEST(FreioDaBandeja, OtherFailuresChangeNothingAndSuccessClears) {
  zerezi::FreioDeRecusa f;
  ASSERT_TRUE(f.podeTentar("k", ms(0)));
  f.registrar("k", ms(0), status(500));
  f.registrar("k", ms(0), std::make_exception_ptr(std::runtime_error("rede")));
  EXPECT_TRUE(f.podeTentar("k", ms(1)));
  f.registrar("k", ms(0), status(401));
  f.registrar("k", ms(1), status(401));
  f.registrar("k", ms(2));
  EXPECT_TRUE(f.podeTentar("k", ms(3)));
  EXPECT_EQ(f.recusas(), 0);
}

TEST(AvisoDeEspera, BodyIsCollapsedAndCutAndTheKeyGroupsByMinute) {
  EXPECT_EQ(zerezi::corpoDoAvisoDeEspera("  Aprovar\n\n antes\tde  gravar "), "Aprovar antes de gravar");
  std::string longo(200, 'a');
  EXPECT_EQ(zerezi::corpoDoAvisoDeEspera(longo), std::string(140, 'a') + "…");
  std::string acentos;
  for (int i = 0; i < 150; ++i) acentos += "é";
  EXPECT_EQ(zerezi::corpoDoAvisoDeEspera(acentos).size(), 140 * 2 + std::string("…").size());

  auto k1 = zerezi::chaveDoAvisoDeEspera("c1", "Pergunta", 60'000 * 10 + 5);
  auto k2 = zerezi::chaveDoAvisoDeEspera("c1", "Pergunta", 60'000 * 10 + 59'000);
  auto k3 = zerezi::chaveDoAvisoDeEspera("c1", "Pergunta", 60'000 * 11);
  EXPECT_EQ(k1, k2);
  EXPECT_NE(k1, k3);
  EXPECT_EQ(k1.rfind("aprovacao#c1#", 0), 0u);
  EXPECT_EQ(k1.substr(k1.rfind('#') + 1), "10");
  EXPECT_EQ(zerezi::chaveDoAvisoDeEspera("", "x", 0).rfind("aprovacao##", 0), 0u);
}

} // namespace
