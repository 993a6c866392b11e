// The completion audit and the closing of a task record with its proof.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/governanca/conclusao/comando_de_consulta.hpp"
#include "core/governanca/conclusao/conclusao_deterministica.hpp"

namespace {

using zerezi::AcaoDaIa;
using zerezi::AuditoriaDaTarefa;
using zerezi::ConclusaoDeterministica;
using zerezi::DestinoDoTurno;
using zerezi::ExecucaoDaTarefa;
using zerezi::RespostaFerramenta;
using Lista = std::vector<std::string>;

constexpr const char* kSemTeste =
    "As alterações foram entregues sem teste, análise ou build executado depois da última edição.";
constexpr const char* kNadaMaterial = "Nenhuma ação material solicitada foi concluída.";
constexpr const char* kSemEdicao = "O pedido exige alteração no projeto, mas nenhuma edição foi confirmada. Comandos "
                                   "de descoberta não contam como implementação.";

struct Passo {
  const char* ferramenta;
  bool ok;
  const char* detalhe = "";
  const char* saida = "";
};

std::vector<AcaoDaIa> acoes(const std::vector<Passo>& passos) {
  std::vector<AcaoDaIa> r;
  for (const auto& p : passos) {
    AcaoDaIa::Campos c;
    c.ferramenta = p.ferramenta;
    c.rotulo = p.ferramenta;
    c.ok = p.ok;
    c.detalhe = p.detalhe;
    c.saida = p.saida;
    r.emplace_back(std::move(c));
  }
  return r;
}

struct CasoDeAuditoria {
  const char* nome;
  std::vector<Passo> passos;
  bool exigeAcao;
  bool exigeAlteracao;
  Lista bloqueios;
  Lista avisos;
  Lista verificacoes;
};

TEST(AuditoriaDaTarefa, WhatBlocksWhatWarnsAndWhatCountsAsVerified) {
  const std::string longo(121, 'x');
  const CasoDeAuditoria casos[] = {
      {"edit untested", {{"editar_arquivo", true, "app.ts"}}, true, false, {}, {kSemTeste}, {}},
      {"edit then test",
       {{"editar_arquivo", true, "app.ts"}, {"rodar_comando", true, "npm test", "all tests passed"}},
       true, false, {}, {}, {"npm test"}},
      {"docs need no test",
       {{"editar_arquivo", true, "README.md"}, {"escrever_arquivo", true, "notes.txt"},
        {"aplicar_patch", true, ".zerezi/plano.md"}},
       true, true, {}, {}, {}},
      {"a test before the last edit does not count",
       {{"editar_arquivo", true, "a.ts"}, {"rodar_comando", true, "x && pytest -q"}, {"editar_arquivo", true, "a.ts"}},
       true, false, {}, {kSemTeste}, {"x && pytest -q"}},
      {"failed edit made good by the same edit",
       {{"editar_arquivo", false, "a.ts"}, {"editar_arquivo", true, "a.ts"}, {"rodar_comando", true, "cargo test --all"}},
       true, true, {}, {}, {"cargo test --all"}},
      {"failed edit made good by a re-read and a test",
       {{"editar_arquivo", false, "a.ts"}, {"escrever_arquivo", true, "b.ts"}, {"ler_arquivo", true, "a.ts"},
        {"rodar_comando", true, "npm run build"}},
       true, true, {}, {}, {"npm run build"}},
      {"failed edit followed only by another file",
       {{"editar_arquivo", false, "a.ts"}, {"editar_arquivo", true, "b.ts"}, {"rodar_comando", true, "npm test"}},
       true, true, {"A falha em editar_arquivo (a.ts) não foi recuperada."}, {}, {"npm test"}},
      {"a requested change never made",
       {{"ler_arquivo", true, "a.ts"}, {"rodar_comando", true, "ls"}}, false, true, {kSemEdicao}, {}, {}},
      {"both demands with only reads",
       {{"ler_arquivo", true, "a.ts"}}, true, true, {kNadaMaterial, kSemEdicao}, {}, {}},
      {"an mcp tool is material", {{"mcp__github__criar_issue", true, "x"}}, true, false, {}, {}, {}},
      {"a failed read made good by a later material action",
       {{"ler_arquivo", false, "a.ts"}, {"mcp__x__y", true}}, true, false, {}, {}, {}},
      {"a failed read only warns",
       {{"ler_arquivo", false, longo.c_str()}}, false, false, {},
       {"A consulta \"" + longo.substr(0, 117) + "…\" falhou; isso não impede a conclusão."}, {}},
      {"a failed read-only command only warns",
       {{"rodar_comando", false, "git status"}, {"escrever_arquivo", true, "a.md"}}, true, false, {},
       {"A consulta \"git status\" falhou; isso não impede a conclusão."}, {}},
      {"a failed install blocks", {{"rodar_comando", false, "npm install"}}, true, false,
       {"A falha em rodar_comando (npm install) não foi recuperada.", kNadaMaterial}, {}, {}},
      {"a failed command made good by any later command",
       {{"rodar_comando", false, "npm install"}, {"rodar_comando", true, "echo tested"}}, true, false, {}, {}, {}},
      {"a failed diagnosis made good by a test before it",
       {{"rodar_comando", true, "npm test"}, {"linguagem_diagnosticar", false, "a.ts"}}, true, false, {}, {},
       {"npm test"}},
      {"a background start delivers an edit",
       {{"editar_arquivo", true, "app.ts"}, {"rodar_em_segundo_plano", true, "npm run dev"}}, true, true, {}, {}, {}},
      {"build:prod is no verification",
       {{"editar_arquivo", true, "a.ts"}, {"rodar_comando", true, "npm run build:prod"}}, true, false, {},
       {kSemTeste}, {}},
  };
  for (const auto& c : casos) {
    const AuditoriaDaTarefa a = ConclusaoDeterministica::auditarAcoes(acoes(c.passos), c.exigeAcao, c.exigeAlteracao);
    EXPECT_EQ(a.bloqueios, c.bloqueios) << c.nome;
    EXPECT_EQ(a.avisos, c.avisos) << c.nome;
    EXPECT_EQ(a.verificacoes, c.verificacoes) << c.nome;
  }
}

TEST(AuditoriaDaTarefa, TheLoopsResultsAreAuditedAlike) {
  RespostaFerramenta falha;
  falha.nome = "aplicar_patch";
  falha.ok = false;
  falha.detalhe = " src/a.ts ";
  const auto a = ConclusaoDeterministica::auditarRespostas({falha}, true, true);
  EXPECT_EQ(a.bloqueios, (Lista{"A falha em aplicar_patch (src/a.ts) não foi recuperada.", kNadaMaterial, kSemEdicao}));
  EXPECT_EQ(a.falhas, (Lista{"A falha em aplicar_patch (src/a.ts) não foi recuperada."}));
}

TEST(AuditoriaDaTarefa, BackgroundTaskOutputVerifiesOnlyWhenItEndedWell) {
  const struct {
    const char* saida;
    bool verifica;
  } casos[] = {{R"({"estado": "terminou", "codigo_saida": 0})", true},
               {R"({"estado": "terminou", "codigo_saida": 1})", false},
               {R"({"estado": "terminou", "codigo_saida": 127})", false},
               {R"({"estado": "terminou", "codigo_saida": 2})", true},
               {R"({"estado": "rodando"})", false}};
  for (const auto& c : casos)
    EXPECT_EQ(ConclusaoDeterministica::_verificacao("", "ver_tarefas", true, c.saida), c.verifica) << c.saida;
}

TEST(AuditoriaDaTarefa, SafeFormsOfPersistedPaths) {
  EXPECT_EQ(ConclusaoDeterministica::_arquivosSeguros({"C:\\proj\\src\\a.ts", "/home/u/proj/src/b.ts", "src//c.ts",
                                                       "../x.ts", ".zerezi/state.json", "  ", "src/c.ts"}),
            (Lista{"a.ts", "b.ts", "src/c.ts"}));
}

TEST(ComandoDeConsulta, OnlyLookingCommandsAreReadOnly) {
  using zerezi::ComandoDeConsulta::somenteLeitura;
  for (const char* c : {"git status", "git log --oneline | head -5", "ls -la && cat a.txt", "rg foo src; wc -l x",
                        "git branch -a", "cmd /c git diff", "powershell -Command \"git status\""})
    EXPECT_TRUE(somenteLeitura(c)) << c;
  for (const char* c : {"", "npm install", "git commit -m x", "cat a > b", "find . -delete", "git branch -D old",
                        "ls &", "echo \"open", "git status && rm -rf build"})
    EXPECT_FALSE(somenteLeitura(c)) << c;
}

ExecucaoDaTarefa registro(bool exigeAcao, bool exigeAlteracao) {
  ExecucaoDaTarefa e;
  e.etapa = "executando";
  e.exigeAcao = exigeAcao;
  e.exigeAlteracao = exigeAlteracao;
  return e;
}

TEST(FinalizarTarefa, AVerifiedChangeIsConcludedWithItsProof) {
  auto e = registro(true, true);
  const auto passos = acoes({{"editar_arquivo", true, "/home/u/proj/src/app.ts"}, {"rodar_comando", true, "npm test"}});
  const auto a = ConclusaoDeterministica::finalizar(e, passos, 42, {});
  EXPECT_TRUE(a.bloqueios.empty());
  ASSERT_TRUE(e.comprovante);
  EXPECT_TRUE(e.comprovante->verificado());
  EXPECT_EQ(e.comprovante->tipo, "alteracao_codigo");
  EXPECT_EQ(e.comprovante->acoesConfirmadas, 2);
  EXPECT_EQ(e.comprovante->arquivosPersistidos, (Lista{"app.ts"}));
  EXPECT_EQ(e.comprovante->geradoEm, 42);
  EXPECT_TRUE(e.comprovante->idHandoff.empty());
  EXPECT_EQ(e.etapaEfetiva(), "concluida");
  EXPECT_EQ(e.evidencias, (Lista{"Verificado · npm test"}));
  ConclusaoDeterministica::finalizar(e, passos, 43, {});
  EXPECT_EQ(e.evidencias, (Lista{"Verificado · npm test"})) << "the line is not repeated";
  EXPECT_EQ(ExecucaoDaTarefa::fromJson(e.toJson().dump())->etapa, "concluida");
}

// A check proves only the code as it stood when it ran; the metrics still
// count every distinct check of the turn.
TEST(FinalizarTarefa, TheProofCountsOnlyChecksAfterTheLastEdit) {
  const struct {
    const char* nome;
    std::vector<Passo> passos;
    Lista provas;
    bool verificado;
    std::size_t checagensDoTurno;
  } casos[] = {
      {"edit then check", {{"editar_arquivo", true, "a.ts"}, {"rodar_comando", true, "npm test"}}, {"npm test"}, true, 1},
      {"check then edit", {{"rodar_comando", true, "npm test"}, {"editar_arquivo", true, "a.ts"}}, {}, false, 1},
      {"check, edit, check",
       {{"rodar_comando", true, "npm test"}, {"editar_arquivo", true, "a.ts"}, {"rodar_comando", true, "npm run build"}},
       {"npm run build"}, true, 2},
      {"the same check before and after the edit",
       {{"rodar_comando", true, "npm test"}, {"editar_arquivo", true, "a.ts"}, {"rodar_comando", true, "npm test"}},
       {"npm test"}, true, 1},
      {"a second file edited after the check",
       {{"editar_arquivo", true, "a.ts"}, {"rodar_comando", true, "npm test"}, {"aplicar_patch", true, "lib/b.ts"}},
       {}, false, 1},
      {"two files edited, then checked",
       {{"editar_arquivo", true, "a.ts"}, {"escrever_arquivo", true, "lib/b.ts"}, {"validar_projeto", true}},
       {"validar_projeto"}, true, 1},
      {"a notes edit after the check leaves it standing",
       {{"editar_arquivo", true, "a.ts"}, {"rodar_comando", true, "npm test"}, {"editar_arquivo", true, "NOTAS.md"}},
       {"npm test"}, true, 1},
      {"a check with no edit", {{"rodar_comando", true, "cargo test --all"}}, {"cargo test --all"}, true, 1},
  };
  for (const auto& c : casos) {
    auto e = registro(true, false);
    ConclusaoDeterministica::finalizar(e, acoes(c.passos), 1, {});
    ASSERT_TRUE(e.comprovante) << c.nome;
    EXPECT_EQ(e.comprovante->verificacoes, c.provas) << c.nome;
    EXPECT_EQ(e.comprovante->verificado(), c.verificado) << c.nome;
    EXPECT_EQ(ExecucaoDaTarefa::fromJson(e.toJson().dump())->comprovante->verificacoes, c.provas) << c.nome;
    EXPECT_EQ(ConclusaoDeterministica::auditarAcoes(acoes(c.passos), false).verificacoes.size(), c.checagensDoTurno)
        << c.nome;
  }
}

TEST(FinalizarTarefa, PersistedFilesAreTheConfirmedOnesAndEveryOtherChangedFile) {
  struct Caso {
    const char* nome;
    Lista confirmados;
    std::vector<Passo> passos;
    Lista persistidos;
  } casos[] = {
      // Two files of the same name in different folders are two files.
      {"same base name", {}, {{"editar_arquivo", true, "a.ts"}, {"editar_arquivo", true, "src/a.ts"}},
       {"a.ts", "src/a.ts"}},
      {"a confirmed path covers its change",
       {"/tmp/area/src/a.ts", "src/a.ts"},
       {{"editar_arquivo", true, "a.ts"}, {"escrever_arquivo", true, "lib/b.ts"}},
       {"a.ts", "src/a.ts", "lib/b.ts"}},
  };
  for (const auto& c : casos) {
    auto e = registro(false, false);
    DestinoDoTurno d;
    d.arquivosConfirmados = c.confirmados;
    ConclusaoDeterministica::finalizar(e, acoes(c.passos), 1, d);
    EXPECT_EQ(e.comprovante->arquivosPersistidos, c.persistidos) << c.nome;
  }
}

TEST(FinalizarTarefa, BlockingReasonsComeInOrderAndLeaveAnInvalidProof) {
  auto e = registro(true, false);
  DestinoDoTurno d;
  d.ferramentasDisponiveis = false;
  d.persistido = false;
  d.motivoNaoPersistido = "   ";
  d.arquivosConfirmados = {"a.ts"};
  const auto a = ConclusaoDeterministica::finalizar(e, acoes({{"ler_arquivo", true, "a.ts"}}), 1, d);
  EXPECT_EQ(a.bloqueios, (Lista{"O motor ou a API não disponibilizou ferramentas de código.",
                                "As alterações não foram persistidas no destino real da conversa.", kNadaMaterial}));
  EXPECT_EQ(e.etapa, "bloqueada");
  EXPECT_EQ(e.pendencias, a.bloqueios);
  EXPECT_FALSE(e.comprovante->valido());
  EXPECT_TRUE(e.comprovante->arquivosPersistidos.empty());
}

TEST(FinalizarTarefa, ABackgroundStartAloneIsHandedOver) {
  auto e = registro(true, false);
  const auto a = ConclusaoDeterministica::finalizar(e, acoes({{"rodar_em_segundo_plano", true, "npm run dev"}}), 42, {});
  EXPECT_TRUE(a.bloqueios.empty());
  EXPECT_EQ(e.etapa, "transferida");
  EXPECT_EQ(e.comprovante->tipo, "delegacao");
  EXPECT_EQ(e.comprovante->idHandoff, "local:sem-checkpoint:sem-diario:42");
  EXPECT_FALSE(e.terminou());
}

TEST(FinalizarTarefa, FinishedJournalEntriesTakeThePlaceOfTheActions) {
  auto e = registro(true, true);
  e.diario = {nlohmann::ordered_json{{"estado", "concluida"}, {"ferramenta", "editar_arquivo"}, {"ok", true},
                                     {"detalhe", "README.md"}},
              nlohmann::ordered_json{{"estado", "em_execucao"}, {"ferramenta", "rodar_comando"}, {"ok", false}}};
  const auto a = ConclusaoDeterministica::finalizar(e, acoes({{"rodar_comando", false, "npm install"}}), 9, {});
  EXPECT_TRUE(a.bloqueios.empty());
  EXPECT_EQ(e.comprovante->arquivosPersistidos, (Lista{"README.md"}));
  EXPECT_EQ(e.etapaEfetiva(), "concluida");
}

TEST(RegistrarEncerramento, AnEndedTurnGetsAProofThatIsNeverValid) {
  auto e = registro(true, true);
  e.exigeVerificacao = true;
  e.diario = {nlohmann::ordered_json{{"estado", "concluida"}, {"ferramenta", "editar_arquivo"}, {"ok", true}}};
  ConclusaoDeterministica::registrarEncerramento(e, 77, "falhou", {"caiu"}, {"caiu"}, true);
  ASSERT_TRUE(e.comprovante);
  EXPECT_EQ(e.comprovante->estado, "falhou");
  EXPECT_EQ(e.comprovante->tipo, "alteracao_codigo");
  EXPECT_EQ(e.comprovante->acoesConfirmadas, 1);
  EXPECT_EQ(e.comprovante->falhas, (Lista{"caiu"}));
  EXPECT_FALSE(e.comprovante->valido());
  EXPECT_EQ(e.atualizadaEm, 77);
}

} // namespace
