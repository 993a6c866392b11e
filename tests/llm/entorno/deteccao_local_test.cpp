#include "llm/entorno/deteccao_local.hpp"

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/tarefa.hpp"
#include "tests/fakes/provedor_de_ia.hpp"

namespace zerezi {
namespace {

using fakes::ProvedorDeIa;
using fakes::RoteiroDaResposta;
using namespace std::chrono_literals;
using Lista = std::vector<std::string>;

TEST(DeteccaoLocal, TheWellKnownTargetsAreLoopbackOnly) {
  const auto& alvos = ProvedoresLocais::alvos();
  ASSERT_EQ(alvos.size(), 3u);
  EXPECT_EQ(alvos[0].rota, "http://127.0.0.1:11434/api/tags");
  EXPECT_EQ(alvos[0].baseUrl, "http://127.0.0.1:11434/v1");
  EXPECT_EQ(alvos[1].presetId, "lmstudio");
  EXPECT_EQ(alvos[1].rota, "http://127.0.0.1:1234/v1/models");
  EXPECT_EQ(alvos[2].nome, "llama.cpp");
  EXPECT_EQ(alvos[2].rota, "http://127.0.0.1:8080/v1/models");
}

class Deteccao : public ::testing::Test {
protected:
  AlvoLocal alvo(std::string id, std::string caminho) {
    return {"Nome " + id, id, provedor.endereco() + "/v1", provedor.endereco() + caminho};
  }
  std::vector<ProvedorLocalEncontrado> detectar(std::vector<AlvoLocal> alvos,
                                                std::optional<std::string> somente = std::nullopt) {
    return base::rodar(ProvedoresLocais::detectar(std::move(somente), std::move(alvos)));
  }
  ProvedorDeIa provedor;
};

TEST_F(Deteccao, ReadsModelsOfBothFormsInTargetOrder) {
  auto lento = RoteiroDaResposta::inteira(200, R"({"models": [{"name": " a "}, {"model": "a"}, {"id": "b"}, "c"]})");
  lento.atrasoDaCabeca = 200ms; // answers last, listed first
  provedor.responder("GET", "/api/tags", lento);
  provedor.responder(
      "GET", "/v1/models",
      RoteiroDaResposta::inteira(200, R"({"models": null, "data": [{"id": "x"}, {"id": 5}, {"id": ""}]})"));
  provedor.responder("GET", "/vazio", RoteiroDaResposta::inteira(200, "{}"));

  const auto achados = detectar({alvo("ollama", "/api/tags"), alvo("lmstudio", "/v1/models"), alvo("vazio", "/vazio")});
  ASSERT_EQ(achados.size(), 3u);
  EXPECT_EQ(achados[0].presetId, "ollama");
  EXPECT_EQ(achados[0].nome, "Nome ollama");
  EXPECT_EQ(achados[0].baseUrl, provedor.endereco() + "/v1");
  EXPECT_EQ(achados[0].modelos, (Lista{"a", "b"}));
  EXPECT_EQ(achados[1].modelos, (Lista{"x", "5"}));
  EXPECT_EQ(achados[2].presetId, "vazio"); // a map without models is still a server
  EXPECT_TRUE(achados[2].modelos.empty());
}

TEST_F(Deteccao, ServersThatDoNotAnswerWithAnObjectAreAbsent) {
  provedor.responder("GET", "/404", RoteiroDaResposta::inteira(404, "{}"));
  auto html = RoteiroDaResposta::emPedacos({"<html></html>"});
  html.cabecalhos = {{"Content-Type", "text/html"}};
  provedor.responder("GET", "/html", html);
  provedor.responder("GET", "/lista", RoteiroDaResposta::inteira(200, "[]"));
  provedor.responder("GET", "/bytes", RoteiroDaResposta::inteira(200, "{\"models\": [\"\xff\"]}"));
  auto mudo = RoteiroDaResposta::inteira(200, "{}");
  mudo.atrasoDaCabeca = 5000ms;
  provedor.responder("GET", "/mudo", mudo);

  const auto inicio = std::chrono::steady_clock::now();
  const auto achados = detectar({alvo("a", "/404"),
                                 alvo("b", "/html"),
                                 alvo("c", "/lista"),
                                 alvo("d", "/bytes"),
                                 alvo("e", "/mudo"),
                                 {"f", "f", "", "http://127.0.0.1:1/v1/models"}});
  EXPECT_TRUE(achados.empty());
  // The silent server is dropped at the probe's limit, not when it answers.
  EXPECT_LT(std::chrono::steady_clock::now() - inicio, 4000ms);
}

TEST_F(Deteccao, OnlyTheChosenTargetIsProbed) {
  provedor.responder("GET", "/um", RoteiroDaResposta::inteira(200, "{}"));
  provedor.responder("GET", "/dois", RoteiroDaResposta::inteira(200, "{}"));
  const auto achados = detectar({alvo("um", "/um"), alvo("dois", "/dois")}, "dois");
  ASSERT_EQ(achados.size(), 1u);
  EXPECT_EQ(achados[0].presetId, "dois");
  ASSERT_EQ(provedor.pedidos().size(), 1u);
  EXPECT_EQ(provedor.pedidos()[0].caminho, "/dois");

  EXPECT_TRUE(detectar({alvo("um", "/um")}, "nenhum").empty());
  EXPECT_EQ(provedor.pedidos().size(), 1u);
}

} // namespace
} // namespace zerezi
