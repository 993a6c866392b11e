#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/memoria_projeto/retomada_duravel.hpp"
#include "data/registros/message.hpp"

using nlohmann::ordered_json;
using zerezi::ExecucaoDaTarefa;
using zerezi::Message;
namespace rd = zerezi::retomada_duravel;

namespace {

Message mensagem(std::string role, std::string status, std::optional<std::string> execucao = std::nullopt) {
  Message m("m1", "c1", std::move(role), {}, 10, 20);
  m.status = std::move(status);
  if (execucao) m.execucao = ExecucaoDaTarefa::fromJson(*execucao);
  return m;
}

} // namespace

TEST(PrepararInterrupcao, OnlyAStreamingAssistantMessageChanges) {
  using Par = std::pair<const char*, const char*>;
  for (auto [role, status] : {Par{"assistant", "completed"}, Par{"user", "streaming"}, Par{"assistant", "queued"}}) {
    Message m = mensagem(role, status);
    Message antes = m;
    EXPECT_FALSE(rd::prepararInterrupcao(m, 99));
    EXPECT_EQ(m, antes) << role << " " << status;
  }
  Message m = mensagem("assistant", "streaming");
  EXPECT_TRUE(rd::prepararInterrupcao(m, 99));
  EXPECT_EQ(m.status, "blocked");
  EXPECT_EQ(m.error, "execucao_interrompida: o aplicativo fechou antes da confirmação final");
  EXPECT_EQ(m.updatedAt, 99);
  EXPECT_FALSE(m.execucao);
}

TEST(PrepararInterrupcao, RunningJournalEntriesBecomeUncertainAndNameTheSafePoint) {
  ordered_json exec = {
      {"etapa", "executando"},
      {"pedido", "arrumar o teste"},
      {"diario",
       {{{"id", "a"}, {"rotulo", "Lendo main.cpp"}, {"estado", "concluida"}, {"ok", true}},
        {{"id", "b"}, {"rotulo", "Editando main.cpp"}, {"estado", "iniciada"}},
        {{"id", "c"}, {"rotulo", "Rodando testes"}, {"estado", "concluida"}, {"ok", true}}}},
  };
  Message m = mensagem("assistant", "streaming", exec.dump());
  ASSERT_TRUE(m.execucao);
  ASSERT_TRUE(rd::prepararInterrupcao(m, 1234));
  ASSERT_TRUE(m.execucao);
  ordered_json j = m.execucao->toJson();
  EXPECT_EQ(j["etapa"], "interrompida");
  EXPECT_EQ(j["retomada_disponivel"], true);
  EXPECT_EQ(j["atualizada_em"], 1234);
  EXPECT_EQ(j["pedido"], "arrumar o teste");
  EXPECT_EQ(j["diario"][1]["estado"], "incerta");
  EXPECT_EQ(j["diario"][1]["concluiu_em"], 1234);
  EXPECT_EQ(j["diario"][0]["estado"], "concluida");
  const std::string ponto =
      "A última ação (Editando main.cpp) não confirmou o resultado. A retomada vai primeiro conferir o estado atual "
      "e não repetirá essa mesma chamada.";
  EXPECT_EQ(j["ponto_seguro"], ponto);
  EXPECT_EQ(j["pendencias"], ordered_json::array({ponto}));
}

TEST(PontoSeguro, LastConfirmedEntryElseNone) {
  ordered_json confirmado = {{"diario",
                              {{{"rotulo", "Lendo"}, {"estado", "concluida"}, {"ok", true}},
                               {{"rotulo", "Falhou"}, {"estado", "falhou"}, {"ok", false}}}}};
  EXPECT_EQ(rd::descreverPontoSeguro(confirmado), "Último ponto confirmado: Lendo. A retomada continua depois dele.");
  EXPECT_EQ(rd::descreverPontoSeguro(ordered_json::object()),
            "Nenhuma ferramenta confirmou resultado. A retomada reavalia a tarefa desde o estado atual do projeto.");
  // An entry without `estado` counts as uncertain; without `rotulo` it shows the tool.
  ordered_json semEstado = {{"diario", {{{"ferramenta", "editar_arquivo"}}}}};
  EXPECT_EQ(rd::descreverPontoSeguro(semEstado),
            "A última ação (editar_arquivo) não confirmou o resultado. A retomada vai primeiro conferir o estado atual "
            "e não repetirá essa mesma chamada.");
}

namespace {

ExecucaoDaTarefa execucao(const std::string& json) {
  auto e = ExecucaoDaTarefa::fromJson(json);
  EXPECT_TRUE(e) << json;
  return e.value_or(ExecucaoDaTarefa{});
}

} // namespace

TEST(AssinaturaDoBloqueio, TheSameBlockerWordedAnewSignsAlike) {
  // Ids, paths and numbers change from run to run; the family stays.
  const std::string a = rd::assinaturaDoBloqueio({"Teste falhou em /home/ana/p/a.cpp linha 12"});
  EXPECT_EQ(a, rd::assinaturaDoBloqueio({"teste   FALHOU em /tmp/x/b.cpp linha 99"}));
  EXPECT_EQ(a.size(), 64u);
  EXPECT_NE(a, rd::assinaturaDoBloqueio({"compilação quebrou"}));
  // Families, their order and repeats.
  EXPECT_EQ(rd::assinaturaDoBloqueio({"O checkpoint não foi gravado", "Execução interrompida"}),
            rd::assinaturaDoBloqueio({"execução interrompida", "falta persistir", "o checkpoint sumiu"}));
  EXPECT_EQ(rd::assinaturaDoBloqueio({"A falha em rodar_comando não foi recuperada"}),
            rd::assinaturaDoBloqueio({"falha em rodar_comando nao foi recuperada de novo"}));
  EXPECT_NE(rd::assinaturaDoBloqueio({"A falha em rodar_comando não foi recuperada"}),
            rd::assinaturaDoBloqueio({"A falha em editar_arquivo não foi recuperada"}));
  EXPECT_EQ(rd::assinaturaDoBloqueio({}), "");
}

TEST(CopiarParaRetomada, CarriesTheWorkAndSignaturesAndDropsTheOldArea) {
  const ExecucaoDaTarefa antiga = execucao(R"({"etapa":"interrompida","pedido":"Corrija o build",
    "criterios":["compila"],"pendencias":["Execução interrompida"],"exige_alteracao":true,
    "diario":[{"id":"a","assinatura":"s1","rotulo":"Editando","estado":"concluida","ok":true}],
    "retomada_disponivel":true,"ponto_seguro":"Último ponto confirmado: Editando.","tentativas_retomada":1,
    "tipo_area_isolada":"worktree","mudancas_na_area":["a.cpp"],"edicao_direta":true,"atualizada_em":5})");
  const ExecucaoDaTarefa c = rd::copiarParaRetomada(antiga, 77, "m9");
  EXPECT_EQ(c.etapa, "recuperando");
  EXPECT_EQ(c.pedido, "Corrija o build");
  EXPECT_EQ(c.criterios, antiga.criterios);
  EXPECT_EQ(c.diario, antiga.diario);
  EXPECT_TRUE(c.pendencias.empty());
  EXPECT_FALSE(c.exigeAlteracao);
  EXPECT_FALSE(c.retomadaDisponivel);
  EXPECT_EQ(c.origemRetomadaId, "m9");
  EXPECT_EQ(c.tentativasRetomada, 2);
  EXPECT_EQ(c.assinaturaBloqueioAnterior, rd::assinaturaDoBloqueio(antiga.pendencias));
  EXPECT_EQ(c.assinaturaProgressoAnterior, rd::assinaturaDoProgresso(antiga));
  EXPECT_FALSE(c.assinaturaProgressoAnterior.empty());
  EXPECT_TRUE(c.tipoAreaIsolada.empty());
  EXPECT_TRUE(c.mudancasNaArea.empty());
  EXPECT_FALSE(c.edicaoDireta);
  EXPECT_EQ(c.atualizadaEm, 77);
}

TEST(FrearRetomada, BrakesOnlyAResumeThatRepeatsItselfOrIsUsedUp) {
  const std::string bloqueio = rd::assinaturaDoBloqueio({"Execução interrompida"});
  const ExecucaoDaTarefa semProgresso = execucao(R"({"etapa":"interrompida","pendencias":["Execução interrompida"]})");
  const std::string progresso = rd::assinaturaDoProgresso(semProgresso);
  struct Caso {
    const char* nome;
    std::string json;
    std::optional<rd::MotivoFreioRetomada> motivo;
  };
  const std::vector<Caso> casos = {
      {"not itself a resume", R"({"pendencias":["Execução interrompida"],"tentativas_retomada":5})", std::nullopt},
      {"same blocker, no progress",
       R"({"pendencias":["execução  interrompida de novo"],"origem_retomada_id":"m1","tentativas_retomada":1,
          "assinatura_bloqueio_anterior":")" + bloqueio + R"(","assinatura_progresso_anterior":")" + progresso + "\"}",
       rd::MotivoFreioRetomada::bloqueioRepetido},
      {"same blocker with progress",
       R"({"pendencias":["Execução interrompida"],"origem_retomada_id":"m1","tentativas_retomada":1,
          "assinatura_bloqueio_anterior":")" + bloqueio + R"(",
          "diario":[{"id":"a","assinatura":"s1","estado":"concluida","ok":true}]})",
       std::nullopt},
      {"third resume used up, with progress",
       R"({"pendencias":["outra coisa"],"origem_retomada_id":"m1","tentativas_retomada":3,
          "diario":[{"id":"a","assinatura":"s1","estado":"concluida","ok":true}]})",
       rd::MotivoFreioRetomada::tentativasEsgotadas},
  };
  for (const auto& caso : casos) {
    ExecucaoDaTarefa e = execucao(caso.json);
    EXPECT_EQ(rd::motivoParaFrearRetomada(e), caso.motivo) << caso.nome;
    e.retomadaDisponivel = true;
    const auto antes = e.pendencias;
    EXPECT_EQ(rd::frearRetomadaRepetida(e, 50, "freio"), caso.motivo.has_value()) << caso.nome;
    if (caso.motivo) {
      EXPECT_FALSE(e.retomadaDisponivel) << caso.nome;
      EXPECT_EQ(e.pendencias.back(), "freio") << caso.nome;
      EXPECT_EQ(e.atualizadaEm, 50) << caso.nome;
      // Once only, and a braked record stays braked.
      EXPECT_FALSE(rd::frearRetomadaRepetida(e, 60, "freio")) << caso.nome;
      EXPECT_EQ(std::count(e.pendencias.begin(), e.pendencias.end(), "freio"), 1) << caso.nome;
    } else {
      EXPECT_TRUE(e.retomadaDisponivel) << caso.nome;
      EXPECT_EQ(e.pendencias, antes) << caso.nome;
    }
  }
}

TEST(NotaDeRetomada, ListsTheJournalSoConfirmedEffectsAreNotRepeated) {
  const ExecucaoDaTarefa e = execucao(R"({"etapa":"recuperando","pedido":"Suba o servidor",
    "ponto_seguro":"Último ponto confirmado: Editando.",
    "diario":[{"id":"a","rotulo":"Editando main.c","estado":"concluida","ok":true,"saida":"ok\n\n  gravado"},
              {"id":"b","rotulo":"Rodando make","estado":"incerta"},
              {"id":"c","rotulo":"Lendo log","estado":"falhou","ok":false}]})");
  const std::string nota = rd::notaDeRetomadaDuravel(e);
  EXPECT_NE(nota.find("[RETOMADA DURÁVEL INTERNA]"), std::string::npos);
  EXPECT_NE(nota.find("Objetivo original: Suba o servidor"), std::string::npos);
  EXPECT_NE(nota.find("- CONFIRMADO: Editando main.c — ok gravado"), std::string::npos);
  EXPECT_NE(nota.find("- INCERTO — VERIFICAR, NÃO REPETIR: Rodando make"), std::string::npos);
  EXPECT_NE(nota.find("- FALHOU: Lendo log"), std::string::npos);
  EXPECT_NE(rd::notaDeRetomadaDuravel(execucao(R"({"etapa":"recuperando"})"))
                .find("- nenhum resultado de ferramenta foi persistido"),
            std::string::npos);
}
