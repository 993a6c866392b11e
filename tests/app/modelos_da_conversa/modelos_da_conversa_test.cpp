#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/estado/familias/modelos_da_conversa.hpp"
#include "app/estado/familias/provedores.hpp"
#include "app/estado/nucleo/familia.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/provider_profile.hpp"
#include "data/registros/valor_json.hpp"
#include "tests/comum/estado_teste.hpp"

using namespace zerezi;
using nlohmann::ordered_json;
using Niveis = std::vector<std::string>;

namespace {

struct Modelos : teste::EstadoTeste {
  ProviderProfile& provedor(const std::string& id, const std::string& modelo, ordered_json info = ordered_json::object()) {
    ProviderProfile p(id);
    p.name = id;
    p.model = modelo;
    p.models = {modelo};
    p.modelInfo = ValorJson(std::move(info));
    provedoresEMotores(*estado).providers.push_back(std::move(p));
    return provedoresEMotores(*estado).providers.back();
  }
  void abrir(const std::string& provedorId, const std::string& modelo, const std::string& nivel = "auto") {
    Conversation c(NucleoDoEstado::newId(), "", provedorId, modelo, "t", 1, 1);
    c.thinking = nivel;
    nucleo(*estado).current = c;
  }
};

TEST_F(Modelos, LevelsComeFromTheModelThenTheProviderKind) {
  provedor("api", "m", {{"m", {{"levels", {" Low", "HIGH", "low", "", 3}}}}, {"n", {{"levels", ordered_json::array()}}}});
  abrir("api", "m");
  EXPECT_EQ(modelosDaConversa(*estado).thinkingLevelsDe(), (Niveis{"low", "high", "3"}));
  nucleo(*estado).current->model = "n";
  EXPECT_EQ(modelosDaConversa(*estado).thinkingLevelsDe(),
            (Niveis{"auto", "off", "low", "medium", "high", "xhigh", "max"}));

  auto& casa = provedor("casa", "zerezi");
  casa.presetId = "zerezi";
  abrir("casa", "");
  EXPECT_EQ(modelosDaConversa(*estado).thinkingLevelsDe(), (Niveis{"off", "low", "medium", "xhigh"}))
      << "the provider's default model";
}

TEST_F(Modelos, InstalledToolsOfferTheirOwnLevels) {
  auto& claude = provedor("claude", "claude-sonnet-4-5", {{"claude-3-5-haiku-20241022", {{"levels", {"low", "high"}}}}});
  claude.access = ProviderAccess::contaOficial;
  claude.runtimeId = "claude";
  abrir("claude", "claude-sonnet-4-5");
  EXPECT_EQ(modelosDaConversa(*estado).thinkingLevelsDe(), (Niveis{"low", "medium", "high", "xhigh", "max"}));
  for (const char* semEsforco : {"haiku", "claude-haiku-4-5-20251001", "claude-3-5-haiku-20241022"}) {
    nucleo(*estado).current->model = semEsforco;
    EXPECT_EQ(modelosDaConversa(*estado).thinkingLevelsDe(), (Niveis{"auto"})) << semEsforco;
  }
  auto& codex = provedor("codex", "gpt-5", {{"gpt-5", {{"levels", {"minimal", "high"}}}}});
  codex.access = ProviderAccess::contaOficial;
  codex.runtimeId = "codex";
  abrir("codex", "gpt-5");
  EXPECT_EQ(modelosDaConversa(*estado).thinkingLevelsDe(), (Niveis{"minimal", "high"})) << "its own model list";
}

TEST_F(Modelos, TheChosenLevelHoldsOnlyWhenOffered) {
  provedor("p", "m", {{"m", {{"levels", {"low", "medium", "high"}}, {"default", "HIGH"}}},
                      {"sem", {{"levels", {"low", "high"}}}},
                      {"estranho", {{"levels", {"x", "y"}}, {"default", "z"}}}});
  struct Caso {
    const char* modelo;
    const char* conversa;
    const char* nivel;
    const char* padrao;
  } casos[] = {
      {"m", "low", "low", "high"},        {"m", "auto", "high", "high"},  {"m", "MEDIUM", "medium", "high"},
      {"m", "max", "high", "high"},       {"sem", "auto", "low", "low"},  {"estranho", "y", "y", "x"},
      {"outro", "xhigh", "xhigh", "auto"}, {"outro", "auto", "auto", "auto"},
  };
  for (const auto& c : casos) {
    abrir("p", c.modelo, c.conversa);
    EXPECT_EQ(modelosDaConversa(*estado).nivelRaciocinioDe(), c.nivel) << c.modelo << " " << c.conversa;
    EXPECT_EQ(modelosDaConversa(*estado).nivelRaciocinioPadraoDe(), c.padrao) << c.modelo;
  }
}

TEST_F(Modelos, CapabilitiesStatusAndHouseEngines) {
  provedor("p", "m",
           {{"m", {{"capacidades", {{"raciocinio", false}, {"visao", true}, {"audio", "sim"}}},
                   {"status", "offline"},
                   {"routes_to", "outro"}}},
            {"n", {{"status", "manutencao"}, {"status_hint", "volta logo"}, {"routes_to", "x"}}},
            {"vazio", {{"status", ""}}}});
  abrir("p", "m");
  EXPECT_FALSE(modelosDaConversa(*estado).capacidadeDoModeloEm(nullptr, "raciocinio"));
  EXPECT_TRUE(modelosDaConversa(*estado).capacidadeDoModeloEm(nullptr, "visao"));
  EXPECT_FALSE(modelosDaConversa(*estado).capacidadeDoModeloEm(nullptr, "audio"));
  EXPECT_TRUE(modelosDaConversa(*estado).capacidadeDoModeloEm(nullptr, "imagem"));

  const auto& p = provedoresEMotores(*estado).providers.front();
  EXPECT_EQ(ModelosDaConversa::statusDoModelo(p, "m"), std::make_pair(std::string("offline"), std::string("outro")));
  EXPECT_EQ(ModelosDaConversa::statusDoModelo(p, "n"),
            std::make_pair(std::string("manutencao"), std::string("volta logo")));
  EXPECT_FALSE(ModelosDaConversa::statusDoModelo(p, "vazio"));
  EXPECT_FALSE(ModelosDaConversa::statusDoModelo(p, "ausente"));

  const Niveis todos{"Zerezi", " tovrin ", "gpt"};
  EXPECT_EQ(ModelosDaConversa::motoresDoModo(todos, {.daCasa = false, .modoCodigo = true}), todos);
  EXPECT_EQ(ModelosDaConversa::motoresDoModo(todos, {.daCasa = true, .modoCodigo = true}), (Niveis{" tovrin ", "gpt"}));
  EXPECT_EQ(ModelosDaConversa::motoresDoModo(todos, {.daCasa = true, .modoCodigo = false}), (Niveis{"Zerezi", "gpt"}));
}

} // namespace
