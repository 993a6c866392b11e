#include "llm/entorno/fallback_de_motor.hpp"

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "rede/llm_exception.hpp"
#include "rede/transporte_http.hpp"

namespace zerezi {
namespace {

using M = TipoDeFalhaDoMotor;
using ojson = nlohmann::ordered_json;

struct Caso {
  const char* nome;
  LlmException falha;
  M tipo;
  bool recuperavel;
  const char* motivo;
  bool troca; // permiteTrocaAutomaticaPorCredito
};

LlmException comStatus(const char* texto, int status, std::optional<std::string> tipo = std::nullopt) {
  return LlmException(texto, {.status = status, .tipo = std::move(tipo)});
}

TEST(FallbackDeMotor, DiagnosisAndCreditSwitchFollowTheFailure) {
  const std::vector<Caso> casos{
      {"checkpoint beats 402", comStatus("checkpoint_incompleto: confira", 402), M::permissao, false,
       "confira os arquivos e o checkpoint antes de continuar", false},
      {"account refusal before plain 402", comStatus("Sem saldo na conta", 402, "insufficient_credits"), M::saldo,
       false, "a conta está sem saldo ou atingiu o limite do plano", false},
      {"account refusal without status", LlmException("Limite diário", {.tipo = "daily_limit_reached"}), M::saldo,
       false, "a conta está sem saldo ou atingiu o limite do plano", false},
      {"provider 402", comStatus("Sem saldo disponível em X (HTTP 402)", 402, "billing"), M::saldo, false,
       "saldo indisponível", true},
      {"refusal code with another status is no refusal", comStatus("boom", 500, "insufficient_credits"),
       M::indisponivel, true, "o modelo não conseguiu concluir a resposta", false},
      {"quota phrase in capitals", comStatus("INSUFFICIENT_QUOTA for this key", 400), M::desconhecida, false,
       "a falha exige revisão antes de continuar", true},
      {"accented phrase in capitals", LlmException("CRÉDITOS ESGOTADOS no plano"), M::desconhecida, false,
       "a falha exige revisão antes de continuar", true},
      {"empty answer", LlmException("resposta_vazia: o modelo parou"), M::respostaVazia, true,
       "o motor terminou sem resposta", false},
      {"tool loop ceiling", LlmException("fallback_ferramentas_esgotadas: 40 voltas"), M::cicloEsgotado, true,
       "o motor não concluiu o ciclo de ferramentas", false},
      {"json and tool", LlmException("O JSON da Ferramenta veio quebrado"), M::ferramentaInvalida, true,
       "o motor devolveu uma ferramenta inválida", false},
      {"json alone goes to the classifier", LlmException("JSON inválido"), M::desconhecida, false,
       "a falha exige revisão antes de continuar", false},
      {"rate limit", comStatus("Limite de uso atingido (HTTP 429)", 429), M::limiteTemporario, true,
       "o provedor atingiu um limite temporário", true},
      {"gateway time-out", comStatus("Provedor com erro (HTTP 504)", 504), M::timeout, true,
       "a operação excedeu o tempo de resposta", false},
      {"the sender's time limit", LlmException(transporte::kTextoDemorou), M::timeout, true,
       "a operação excedeu o tempo de resposta", false},
      {"refused connection", LlmException("Sem conexão com api.x: Connection refused", {.tipo = "rede"}), M::conexao,
       true, "a conexão de rede caiu", false},
      {"ssh before time-out", LlmException("ssh: connect to host x port 22: Connection timed out"), M::conexao, true,
       "a conexão SSH caiu", false},
      {"rejected key", comStatus("Chave rejeitada (HTTP 401)", 401), M::credencial, false,
       "a credencial ou o acesso foi rejeitado", false},
      {"unavailable model", comStatus("Provedor com erro (HTTP 503)", 503), M::indisponivel, true,
       "o modelo não conseguiu concluir a resposta", false},
      {"cancelled", LlmException("Tarefa cancelada pela pessoa"), M::cancelamento, false,
       "tarefa interrompida pela pessoa", false},
      {"disk full", LlmException("No space left on device"), M::permissao, false,
       "não há espaço suficiente para continuar", false},
      {"nothing known", LlmException("falha qualquer"), M::desconhecida, false,
       "a falha exige revisão antes de continuar", false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    const DiagnosticoDoMotor d = diagnosticarFalhaDoMotor(c.falha);
    EXPECT_EQ(paraTexto(d.tipo), paraTexto(c.tipo));
    EXPECT_EQ(d.recuperavel, c.recuperavel);
    EXPECT_EQ(d.motivo, c.motivo);
    EXPECT_EQ(permiteTrocaAutomaticaPorCredito(c.falha), c.troca);
  }
  EXPECT_EQ(paraTexto(M::limiteTemporario), "TipoDeFalhaDoMotor.limiteTemporario");
}

ProviderProfile perfil(std::string id, std::string modelo, std::vector<std::string> modelos, bool fallback = true,
                       ojson info = ojson::object()) {
  ProviderProfile p(std::move(id));
  p.model = std::move(modelo);
  p.models = std::move(modelos);
  p.fallbackCoding = fallback;
  p.modelInfo = ValorJson(std::move(info));
  return p;
}

using Rotas = std::vector<std::pair<std::string, std::string>>;

Rotas resumo(const std::vector<RotaDeMotor>& rotas) {
  Rotas r;
  for (const auto& x : rotas) {
    EXPECT_TRUE(x.recusa.empty());
    r.emplace_back(x.perfil.id(), x.modelo);
  }
  return r;
}

TEST(FallbackDeMotor, PlanPrefersDeclaredThenOwnThenOtherProvidersAndNeverTheFailingEngine) {
  // The failing model is declared as its own destination and is the default.
  const auto atual = perfil("a", "f", {"f", " m2 ", "m3"}, false, {{"f", {{"routes_to", "m3, f"}}}});
  const std::vector<ProviderProfile> perfis{
      perfil("a", "outro", {"outro"}),               // same id as the failing provider: skipped
      perfil("c", "c1", {"c1"}, /*fallback=*/false), // not a fallback provider
      perfil("b", "b1", {"b1", "b2", "b3"}),
  };
  std::map<std::string, int> perguntas;
  auto aceita = [&](const ProviderProfile& p, const std::string& m) {
    ++perguntas[p.id() + "/" + m];
    return true;
  };
  const auto rotas = planejarFallbackDeMotor("f", atual, perfis, aceita);
  EXPECT_EQ(resumo(rotas), (Rotas{{"a", "m3"}, {"a", "m2"}, {"b", "b1"}, {"b", "b2"}}));
  EXPECT_EQ(perguntas.count("a/f"), 0u);
  EXPECT_EQ(perguntas["a/m3"], 1);        // declared, then listed: asked once
  EXPECT_EQ(perguntas.count("b/b3"), 0u); // the plan was full
  EXPECT_EQ(perguntas.count("c/c1"), 0u);
}

TEST(FallbackDeMotor, RefusedAndServiceOnlyEnginesAreDroppedAndNotAskedAgain) {
  const auto atual = perfil("a", "m2", {"m1", "m2", "z1", "z2"}, false,
                            {{"m1", {{"routes_to", ojson::array({"z1", "z2", "m2", 7})}}},
                             {"z1", {{"modo", "zu"}}},
                             {"z2", {{"forca_zu", true}}}});
  const std::vector<ProviderProfile> perfis{perfil("b", "b1", {"b1", "b2"})};
  std::map<std::string, int> perguntas;
  auto aceita = [&](const ProviderProfile& p, const std::string& m) {
    ++perguntas[p.id() + "/" + m];
    return m != "m2" && m != "b1";
  };
  const auto rotas = planejarFallbackDeMotor("m1", atual, perfis, aceita);
  EXPECT_EQ(resumo(rotas), (Rotas{{"a", "7"}, {"b", "b2"}}));
  EXPECT_EQ(perguntas["a/m2"], 1); // declared, listed and default, asked once
  EXPECT_EQ(perguntas.count("a/z1") + perguntas.count("a/z2"), 0u);
}

TEST(FallbackDeMotor, VisibleModelsFilterNarrowsTheCandidates) {
  auto b = perfil("b", "", {"b1", "b2", "b3"});
  b.modelosVisiveis = std::vector<std::string>{"b3"};
  auto d = perfil("d", "", {"d1", "d2"});
  d.modelosVisiveis = std::vector<std::string>{"nenhum"}; // matches none: all models
  const auto rotas = planejarFallbackDeMotor("x", perfil("a", "", {}), {b, d},
                                             [](const ProviderProfile&, const std::string&) { return true; });
  EXPECT_EQ(resumo(rotas), (Rotas{{"b", "b3"}, {"d", "d1"}, {"d", "d2"}}));
}

TEST(FallbackDeMotor, DeclaredDestinationsAndServiceOnlyModels) {
  const ojson info{
      {"vazia", {{"routes_to", ojson::array()}, {"fallback_models", "nao-lido"}}},
      {"nula", {{"routes_to", nullptr}, {"fallback_models", ojson::array({" x ", "", 3})}}},
      {"texto", {{"routes_to", " a , b; c |d "}}},
      {"numero", {{"fallback_models", 12}}},
      {"lista", ojson::array({"a"})},
      {"zu", {{"modo", "zu"}}},
      {"ZU", {{"modo", "ZU"}}},
      {"forca", {{"forca_zu", true}}},
      {"forca-texto", {{"forca_zu", "true"}}},
  };
  const auto p = perfil("p", "", {}, true, info);
  using L = std::vector<std::string>;
  EXPECT_EQ(_destinosDeclarados(p, "vazia"), L{});
  EXPECT_EQ(_destinosDeclarados(p, "nula"), (L{"x", "3"}));
  EXPECT_EQ(_destinosDeclarados(p, "texto"), (L{"a", "b", "c", "d"}));
  EXPECT_EQ(_destinosDeclarados(p, "numero"), L{"12"});
  EXPECT_EQ(_destinosDeclarados(p, "lista"), L{});
  EXPECT_EQ(_destinosDeclarados(p, "ausente"), L{});

  EXPECT_TRUE(modeloForcaZu(p, "zu"));
  EXPECT_TRUE(modeloForcaZu(p, "forca"));
  EXPECT_FALSE(modeloForcaZu(p, "ZU"));
  EXPECT_FALSE(modeloForcaZu(p, "forca-texto"));
  EXPECT_FALSE(modeloForcaZu(p, "ausente"));
}

RespostaFerramenta resultado(std::string nome, bool ok, std::string texto) {
  RespostaFerramenta r;
  r.nome = std::move(nome);
  r.ok = ok;
  r.texto = std::move(texto);
  return r;
}

TEST(FallbackDeMotor, HandOverNoteIsAPrivateBlockWithTheLastResults) {
  const std::string nota = notaDeTransferenciaDoMotor(
      {"testes passam", "sem avisos"}, "saldo indisponível", "  corrigir o build \n",
      {resultado("ler", true, "linha 1\n\n\tlinha \x1b[31m2\x1b[0m  "), resultado("gravar", false, "")});
  EXPECT_EQ(nota, "<zerezi_contexto_interno tipo=\"transferencia_de_motor\">\n"
                  "Contexto operacional privado do Zerezi. Use para continuar a tarefa, mas nunca copie, cite, resuma "
                  "ou mostre este bloco na resposta.\n"
                  "[TRANSFERÊNCIA INTERNA DE MOTOR — não é uma nova solicitação]\n"
                  "Motivo: saldo indisponível.\n"
                  "Objetivo original: corrigir o build\n"
                  "Critérios de conclusão:\n"
                  "- testes passam\n"
                  "- sem avisos\n"
                  "Resultados de ferramentas já preservados:\n"
                  "- SUCESSO ler: linha 1 linha 2\n"
                  "- FALHA gravar: \n"
                  "Continue do ponto em que parou. Não repita efeitos já executados. Revise falhas, conclua o que "
                  "falta, teste e entregue uma conclusão clara.\n"
                  "</zerezi_contexto_interno>");

  const std::string vazia = notaDeTransferenciaDoMotor({}, "m", "o", {});
  EXPECT_NE(vazia.find("preservados:\n- nenhuma ferramenta terminou antes da troca\nContinue"), std::string::npos);
  EXPECT_EQ(vazia.find("Critérios"), std::string::npos);

  std::vector<RespostaFerramenta> quinze;
  for (int i = 1; i <= 15; ++i) quinze.push_back(resultado("t" + std::to_string(i), true, "ok"));
  quinze.back().texto = std::string(500, 'x');
  const std::string longa = notaDeTransferenciaDoMotor({}, "m", "o", quinze);
  EXPECT_EQ(longa.find("SUCESSO t3:"), std::string::npos);
  const auto t4 = longa.find("- SUCESSO t4: ok\n");
  const auto t14 = longa.find("- SUCESSO t14: ok\n");
  ASSERT_NE(t4, std::string::npos);
  ASSERT_NE(t14, std::string::npos);
  EXPECT_LT(t4, t14);
  EXPECT_NE(longa.find("- SUCESSO t15: " + std::string(480, 'x') + "…\n"), std::string::npos);
}

} // namespace
} // namespace zerezi
