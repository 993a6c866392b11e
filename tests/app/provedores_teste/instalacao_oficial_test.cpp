// The official tools' install as the dialog draws it, and the install
// itself: nothing is downloaded, a tool already present is a success.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/provedores/instalacao_oficial.hpp"
#include "base/tarefa.hpp"
#include "core/oficial/conta/conta_do_runtime.hpp"

using namespace zerezi;
using namespace std::chrono_literals;

TEST(ProgressoDaInstalacao, AReportedFractionWinsElseTimeDrivesItFrom12To88) {
  EXPECT_DOUBLE_EQ(progressoVisualDaInstalacao(0ms, 0.04, "codex"), 0.04);
  EXPECT_DOUBLE_EQ(progressoVisualDaInstalacao(50s, 0.92, "codex"), 0.92);
  EXPECT_DOUBLE_EQ(progressoVisualDaInstalacao(0ms, 1.7, "codex"), 1.0);
  EXPECT_DOUBLE_EQ(progressoVisualDaInstalacao(0ms, std::nullopt, "codex"), 0.12);
  EXPECT_NEAR(progressoVisualDaInstalacao(45s, std::nullopt, "codex"), 0.50, 1e-9);
  EXPECT_NEAR(progressoVisualDaInstalacao(90s, std::nullopt, "gemini"), 0.50, 1e-9) << "gemini expects 180 s";
  EXPECT_NEAR(progressoVisualDaInstalacao(400s, std::nullopt, "codex"), 0.88, 1e-9);

  EXPECT_EQ(tempoRestanteVisualDaInstalacao(30s, "codex"), std::optional<std::chrono::milliseconds>(60s));
  EXPECT_EQ(tempoRestanteVisualDaInstalacao(91s, "codex"), std::nullopt);
  EXPECT_EQ(tempoRestanteVisualDaInstalacao(100s, "outro"), std::optional<std::chrono::milliseconds>(20s));
}

TEST(ProgressoDaInstalacao, TheStepAndTheTimeLine) {
  EXPECT_EQ(etapaDaInstalacao(0.04), 1);
  EXPECT_EQ(etapaDaInstalacao(std::nullopt), 2);
  EXPECT_EQ(etapaDaInstalacao(0.9), 3);
  EXPECT_EQ(etapaDaInstalacao(0.92), 3);
  EXPECT_EQ(tempoDaInstalacao(0ms), "00:00");
  EXPECT_EQ(tempoDaInstalacao(75s + 900ms), "01:15");
  EXPECT_EQ(tempoDaInstalacao(3725s), "62:05");
  EXPECT_EQ(linhaDoTempoDaInstalacao(30s, "codex"), "00:30 decorrido · ~01:00 restante");
  EXPECT_EQ(linhaDoTempoDaInstalacao(95s, "codex"), "01:35 decorrido · Finalizando…");
}

TEST(InstalacaoOficial, APresentToolIsASuccessAndAMissingOneRunsNothing) {
  const std::string antes = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", "/nenhuma-pasta", 1);
  std::vector<ProgressoInstalacaoRuntime> relatos;
  auto falta = base::rodar(RuntimeOficial::instalar(
      "codex", [&](const ProgressoInstalacaoRuntime& p) { relatos.push_back(p); }));
  EXPECT_FALSE(falta.ok);
  EXPECT_NE(falta.mensagem.find("não baixa nem executa instaladores"), std::string::npos) << falta.mensagem;
  const auto e = base::rodar(RuntimeOficial::estado("codex"));
  EXPECT_FALSE(e.instalado);
  EXPECT_EQ(e.mensagem, "Cliente oficial codex não encontrado neste computador.");
  setenv("PATH", antes.c_str(), 1);

  // "sh" stands for a tool that is already there.
  auto presente = base::rodar(RuntimeOficial::instalar("sh", {}));
  EXPECT_TRUE(presente.ok);
  EXPECT_EQ(presente.mensagem, "Cliente oficial sh já está instalado.");
}
