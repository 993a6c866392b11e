#include "ui/provedores/estado_do_provedor.hpp"

#include <gtest/gtest.h>

#include "base/texto.hpp"
#include "data/registros/provider_profile.hpp"
#include "ui/provedores/bloco_de_versao.hpp"

using namespace zerezi;
using namespace zerezi::cartao_provedor;

namespace {

ProviderProfile comEndereco(const std::string& url) {
  ProviderProfile p("p");
  p.baseUrl = url;
  return p;
}

TEST(EstadoDoProvedor, HouseThenOfficialAccountThenTheAddress) {
  struct Caso {
    const char* url;
    EstadoDoProvedor estado;
  } casos[] = {
      {"http://192.168.4.2:8080/v1", EstadoDoProvedor::local},
      {"http://172.32.0.1/v1", EstadoDoProvedor::chavePropria},
      {"http://172.20.0.1/v1", EstadoDoProvedor::local},
      {"http://localhost:11434/v1", EstadoDoProvedor::local},
      {"http://127.0.0.1:1234", EstadoDoProvedor::local},
      {"http://[fd00::2]:8000", EstadoDoProvedor::local},
      {"https://api.openai.com/v1", EstadoDoProvedor::chavePropria},
      // Names that only look local are reached over the internet with a key.
      {"https://fdexample.com/v1", EstadoDoProvedor::chavePropria},
      {"https://ollama.example.com:11434/v1", EstadoDoProvedor::chavePropria},
      {"https://10.example.com/v1", EstadoDoProvedor::chavePropria},
  };
  for (const auto& c : casos) EXPECT_EQ(estadoDoProvedor(comEndereco(c.url), false), c.estado) << c.url;

  auto oficial = comEndereco("http://localhost:1");
  oficial.access = ProviderAccess::contaOficial;
  EXPECT_EQ(estadoDoProvedor(oficial, false), EstadoDoProvedor::contaOficial);
  EXPECT_EQ(estadoDoProvedor(oficial, true), EstadoDoProvedor::conectado);
  EXPECT_EQ(rotuloDoEstadoDoProvedor(EstadoDoProvedor::chavePropria), "Chave própria");
  EXPECT_EQ(corDoEstado(EstadoDoProvedor::conectado), 0x16A34Au);
}

TEST(EstadoDoProvedor, ChipsPutTheDefaultFirstAndCountTheRest) {
  const std::vector<std::string> seis{"a", "b", "c", "d", "padrao", "f"};
  auto chips = chipsDoCartao(seis, "padrao");
  EXPECT_EQ(chips.modelos, (std::vector<std::string>{"padrao", "a", "b", "c"}));
  EXPECT_TRUE(chips.primeiroEhPadrao);
  EXPECT_EQ(chips.alem, 2u);

  chips = chipsDoCartao({"a", "b"}, "fora");
  EXPECT_EQ(chips.modelos, (std::vector<std::string>{"a", "b"}));
  EXPECT_FALSE(chips.primeiroEhPadrao);
  EXPECT_EQ(chips.alem, 0u);
  EXPECT_TRUE(chipsDoCartao({}, "").modelos.empty());
}

TEST(EstadoDoProvedor, SummaryCountsAndFailureText) {
  ProviderProfile p("p");
  EXPECT_EQ(resumoDosModelos(p, 0), "Nenhum modelo carregado ainda.");
  for (int i = 0; i < 10; ++i) p.models.push_back("m" + std::to_string(i));
  EXPECT_EQ(resumoDosModelos(p, 10), "Modelos ativos \u00B7 10");
  p.modelosVisiveis = std::vector<std::string>{"m1", "m2", "m3"};
  EXPECT_EQ(resumoDosModelos(p, 3), "Modelos ativos \u00B7 3/10");

  EXPECT_EQ(base::semPrefixoDeExcecao("Exception: Exception: falhou"), "Exception: falhou");
  EXPECT_EQ(base::semPrefixoDeExcecao("falhou"), "falhou");
}

TEST(BlocoDeVersao, OnlyPresetToolsRunAndTheFirstLineIsTheVersion) {
  EXPECT_TRUE(runtimeConhecido("claude"));
  EXPECT_TRUE(runtimeConhecido("codex"));
  EXPECT_FALSE(runtimeConhecido("rm"));
  EXPECT_FALSE(runtimeConhecido(""));
  EXPECT_EQ(linhaDaVersao("\n  1.2.3 (Claude Code)  \nmais\n"), "1.2.3 (Claude Code)");
  EXPECT_EQ(linhaDaVersao(""), "");
  EXPECT_EQ(linhaDaVersao(std::string(200, 'v')).size(), 60u);
}

} // namespace
