#include "llm/transportes/registry.hpp"

#include <gtest/gtest.h>

#include "data/registros/provider_profile.hpp"
#include "llm/transportes/llm_transport.hpp"

namespace zerezi {
namespace {

TEST(Registry, BuildNumberIsKeptModuloAThousandAndAnEmptyVersionKeepsTheOld) {
  struct Caso {
    const char* build;
    int esperado;
  };
  for (auto c : {Caso{"12", 12}, Caso{"2047", 47}, Caso{"1000", 0}, Caso{"abc", 0}, Caso{"", 0}, Caso{"7x", 0}}) {
    registry::guardarVersao({"2.0.0", c.build});
    EXPECT_EQ(registry::buildDoApp(), c.esperado) << c.build;
  }
  registry::guardarVersao({"", "3"});
  EXPECT_EQ(registry::versaoDoApp(), "2.0.0");
  base::rodar(registry::carregarVersao());
  EXPECT_EQ(registry::versaoDoApp(), registry::informacaoDoPacote().versao);
}

TEST(Registry, TransportFollowsAccessThenKind) {
  ProviderProfile p("p");
  p.kind = ProviderKind::openai;
  EXPECT_NE(dynamic_cast<OpenAiCompat*>(registry::transportFor(p).get()), nullptr);
  p.kind = ProviderKind::anthropic;
  EXPECT_NE(dynamic_cast<AnthropicTransport*>(registry::transportFor(p).get()), nullptr);
  p.kind = ProviderKind::gemini;
  EXPECT_NE(dynamic_cast<GeminiTransport*>(registry::transportFor(p).get()), nullptr);
  p.access = ProviderAccess::contaOficial;
  p.kind = ProviderKind::openai;
  auto oficial = registry::transportFor(p);
  EXPECT_NE(dynamic_cast<RuntimeOficialTransport*>(oficial.get()), nullptr);
  EXPECT_EQ(oficial, registry::transportFor(p)); // one shared instance
}

TEST(Registry, HouseServiceIsTheDomainOrASubdomainOnly) {
  struct Caso {
    const char* base;
    bool casa;
  };
  for (auto c : {Caso{"https://zerezi.ai/v1", true}, Caso{" https://API.Zerezi.ai ", true},
                 Caso{"https://zerezi.ai.example.com", false}, Caso{"https://notzerezi.ai", false},
                 Caso{"nada", false}}) {
    ProviderProfile p("p");
    p.baseUrl = c.base;
    EXPECT_EQ(OpenAiCompat::ehServidorDaCasa(p), c.casa) << c.base;
  }
}

} // namespace
} // namespace zerezi
