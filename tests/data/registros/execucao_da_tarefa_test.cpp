// The task execution record and its completion proof as a message row keeps them.
#include <functional>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "data/registros/tarefa/execucao_da_tarefa.hpp"

namespace {

using zerezi::ComprovanteDaTarefa;
using zerezi::ExecucaoDaTarefa;
using Json = nlohmann::ordered_json;

constexpr const char* kProvaAcao =
    R"({"estado":"concluida","tipo":"acao","persistencia_confirmada":true,"acoes_confirmadas":1,"gerado_em":5})";

TEST(ExecucaoDaTarefa, AFieldOfTheWrongKindMakesTheRecordUnreadable) {
  for (const char* texto : {R"({"criterios":"a"})", R"({"evidencias":{}})", R"({"atualizada_em":"ontem"})",
                            R"({"origem_retomada_id":3})", R"({"comprovante":{"acoes_confirmadas":"1"}})"}) {
    EXPECT_FALSE(ExecucaoDaTarefa::fromJson(std::string(texto))) << texto;
  }
}

TEST(ExecucaoDaTarefa, DemandsAndListsFollowTheReadingRules) {
  auto e = ExecucaoDaTarefa::fromJson(std::string(
      R"({"criterios":["a","  ",3,null],"exige_alteracao":"true","tentativas_retomada":2.9,"checkpoint":7})"));
  ASSERT_TRUE(e);
  EXPECT_EQ(e->etapa, "analisando");
  EXPECT_TRUE(e->exigeAcao);
  EXPECT_FALSE(e->exigeAlteracao);
  EXPECT_EQ(e->criterios, (std::vector<std::string>{"a", "3", "null"}));
  EXPECT_EQ(e->tentativasRetomada, 2);
  EXPECT_FALSE(e->checkpoint);
  EXPECT_FALSE(ExecucaoDaTarefa::fromJson(std::string(R"({"exige_acao":false})")).value().exigeAcao);
}

TEST(ExecucaoDaTarefa, AValidProofPutsTheRecordConcludedForEveryReader) {
  auto e = ExecucaoDaTarefa::fromJson(std::string(R"({"etapa":"bloqueada","retomada_disponivel":true,)") +
                                      R"("ponto_seguro":"depois de x","comprovante":)" + kProvaAcao + "}");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->etapa, "concluida");
  EXPECT_FALSE(e->retomadaDisponivel);
  EXPECT_TRUE(e->pontoSeguro.empty());
  e->retomadaDisponivel = true; // even set again, a finished task is never offered for resume
  const Json j = e->toJson();
  EXPECT_EQ(j["etapa"], "concluida");
  EXPECT_FALSE(j.contains("retomada_disponivel"));
  EXPECT_FALSE(j.contains("ponto_seguro"));
}

TEST(ExecucaoDaTarefa, WritesItsKeysInOrderAndKeepsUnknownOnes) {
  auto e = ExecucaoDaTarefa::fromJson(
      std::string(R"({"outra":1,"etapa":"executando","pedido":"p","tentativas_retomada":0,"edicao_direta":false})"));
  ASSERT_TRUE(e);
  const Json j = e->toJson();
  std::vector<std::string> chaves;
  for (const auto& [k, v] : j.items()) chaves.push_back(k);
  EXPECT_EQ(chaves, (std::vector<std::string>{"etapa", "pedido", "criterios", "evidencias", "pendencias", "exige_acao",
                                              "exige_alteracao", "exige_verificacao", "atualizada_em", "outra"}));
  EXPECT_EQ(ExecucaoDaTarefa::fromJson(j.dump()), e);
}

TEST(ComprovanteDaTarefa, ValidityAndVerificationByKind) {
  auto c = ComprovanteDaTarefa::fromJson(Json::parse(kProvaAcao)).value();
  EXPECT_TRUE(c.valido());
  EXPECT_TRUE(c.verificado());
  c.tipo = "alteracao_codigo";
  EXPECT_FALSE(c.valido());
  c.arquivosPersistidos = {"src/a.ts"};
  EXPECT_TRUE(c.valido());
  EXPECT_FALSE(c.verificado());
  c.verificacoes = {"npm test"};
  EXPECT_TRUE(c.verificado());
  for (auto estraga : std::vector<std::function<void(ComprovanteDaTarefa&)>>{
           [](auto& x) { x.estado = "transferida"; }, [](auto& x) { x.persistenciaConfirmada = false; },
           [](auto& x) { x.acoesConfirmadas = 0; }, [](auto& x) { x.falhas = {"f"}; },
           [](auto& x) { x.pendencias = {"p"}; }}) {
    ComprovanteDaTarefa y = c;
    estraga(y);
    EXPECT_FALSE(y.valido());
  }
  EXPECT_FALSE(ComprovanteDaTarefa::fromJson(Json::array()));
  EXPECT_EQ(ComprovanteDaTarefa::fromJson(Json::object())->estado, "bloqueada");
  EXPECT_FALSE(ComprovanteDaTarefa::fromJson(Json{{"persistencia_confirmada", "true"}})->persistenciaConfirmada);
}

} // namespace
