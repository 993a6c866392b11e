// What the turn engine hands an installed coding-agent tool: full access
// only when the person chose it, approval before writing with its file
// tools; and the label of the alias that answered, stored on the provider.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/estado/app_state.hpp"
#include "app/provedores/runtime_oficial_nos_provedores.hpp"
#include "core/governanca/politica.hpp"
#include "data/preferencias/store.hpp"
#include "llm/transportes/llm_transport.hpp"
#include "tests/app/turnos/apoio_turnos.hpp"

namespace {

using namespace zerezi;

class RuntimeOficialNoTurno : public teste::TurnosTeste {
protected:
  void SetUp() override {
    TurnosTeste::SetUp();
    ProviderProfile p("oficial-codex");
    p.name = "Codex";
    p.access = ProviderAccess::contaOficial;
    p.runtimeId = "codex";
    p.model = "gpt-5.1";
    provedoresEMotores(*estado).providers.push_back(p);
    base::rodar(store->setActiveProvider("oficial-codex"));
    RuntimeOficialTransport::instalarTurno([this](std::vector<OutMessage>, std::string, ChatOptions o, ProviderProfile,
                                                  std::optional<std::string>) -> base::Fluxo<LlmEvent> {
      vistas.push_back(o);
      co_yield LlmEvent::delta("feito");
      co_yield LlmEvent::done(std::nullopt, false);
    });
  }
  void TearDown() override {
    RuntimeOficialTransport::instalarTurno({});
    base::rodar(aplicarPolitica(Politica::solicitar));
    TurnosTeste::TearDown();
  }
  std::vector<ChatOptions> vistas;
};

TEST_F(RuntimeOficialNoTurno, FullAccessReachesTheToolOnlyWhenChosen) {
  struct Caso {
    const char* nome;
    Politica politica;
    bool acessoCompleto;
  };
  const std::vector<Caso> casos = {
      {"asks for approval", Politica::solicitar, false},
      {"approves for me", Politica::aprovarPorMim, false},
      {"full access", Politica::acessoCompleto, true},
  };
  for (const auto& c : casos) {
    base::rodar(aplicarPolitica(c.politica));
    auto conversa = abrir(c.nome);
    vistas.clear();
    ASSERT_EQ(base::rodar(estado->send("faça", {})), ResultadoEnvio::enviado) << c.nome;
    ASSERT_EQ(vistas.size(), 1u) << c.nome;
    EXPECT_EQ(vistas[0].acessoCompleto, c.acessoCompleto) << c.nome;
    EXPECT_FALSE(vistas[0].aprovarAntesDeGravar) << c.nome << ": no project, no approval before writing";
    EXPECT_EQ(linhas(conversa.id()).back().text(), "feito") << c.nome;
  }
}

TEST_F(RuntimeOficialNoTurno, TheAliasThatAnsweredIsNamedOnTheStoredProvider) {
  ProviderProfile claude("oficial-claude");
  claude.access = ProviderAccess::contaOficial;
  claude.runtimeId = "claude";
  claude.model = "sonnet";
  provedoresEMotores(*estado).providers.push_back(claude);
  base::rodar(registrarModeloQueRodouNosProvedores(provedoresEMotores(*estado), "oficial-claude", "sonnet",
                                                   "claude-sonnet-4-6"));
  const auto guardados = store->loadProviders();
  const ProviderProfile* achado = nullptr;
  for (const auto& p : guardados)
    if (p.id() == "oficial-claude") achado = &p;
  ASSERT_TRUE(achado);
  EXPECT_EQ(achado->modelInfo.json()["sonnet"]["rotulo"], "Sonnet 4.6");
  // Another family than the one asked names nothing.
  base::rodar(registrarModeloQueRodouNosProvedores(provedoresEMotores(*estado), "oficial-claude", "opus",
                                                   "claude-sonnet-4-6"));
  for (const auto& p : provedoresEMotores(*estado).providers) {
    if (p.id() == "oficial-claude") {
      EXPECT_FALSE(p.modelInfo.json().contains("opus"));
    }
  }
}

} // namespace
