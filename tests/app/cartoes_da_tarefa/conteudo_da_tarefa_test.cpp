#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "app/chat/cartoes/cartoes_da_resposta.hpp"
#include "app/chat/cartoes/conteudo_da_tarefa.hpp"
#include "app/chat/contexto_do_chat.hpp"
#include "tests/app/cartoes_da_tarefa/apoio.hpp"

using namespace zerezi;
using namespace zerezi::cartoes;
using teste::acao;
using teste::execucao;

namespace {

struct Cartao {
  ExecucaoDaTarefa tarefa;
  std::vector<AcaoDaIa> acoes;
  EtapaDoCartao etapa;
  bool transmitindo = false;
  OperacoesDaTarefa operacoes;

  Cartao(const std::string& json, bool transmitindo = false, std::vector<AcaoDaIa> acoes = {})
      : tarefa(execucao(json)), acoes(std::move(acoes)), etapa(EtapaDoCartao::de(tarefa)), transmitindo(transmitindo) {}
  void receber(const std::string& json) {
    tarefa = execucao(json);
    etapa.receber(tarefa);
  }
  EntradaDoConteudo entrada() const {
    return {&tarefa, &acoes, etapa.etapaVisual, etapa.conclusaoVista, transmitindo, "m1#tarefa", operacoes, false,
            &teste::ehEdicao};
  }
};

std::vector<std::string> titulos(const std::vector<ItemDoCorpo>& corpo) {
  std::vector<std::string> r;
  for (const auto& i : corpo) {
    switch (i.tipo) {
    case ItemDoCorpo::Tipo::secao: r.push_back(i.secao.titulo); break;
    case ItemDoCorpo::Tipo::abrirAreaIsolada: r.push_back("[area]"); break;
    case ItemDoCorpo::Tipo::desfazer: r.push_back("[desfazer]"); break;
    case ItemDoCorpo::Tipo::retomada:
      r.push_back(std::string("[retomada") + (i.retomada.continuar ? " continuar" : "") +
                  (i.retomada.cancelar ? " cancelar" : "") + "]");
      break;
    }
  }
  return r;
}

const SecaoDaTarefa& secao(const std::vector<ItemDoCorpo>& corpo, const std::string& titulo) {
  for (const auto& i : corpo)
    if (i.tipo == ItemDoCorpo::Tipo::secao && i.secao.titulo == titulo) return i.secao;
  ADD_FAILURE() << "no section " << titulo;
  static const SecaoDaTarefa vazia;
  return vazia;
}

} // namespace

TEST(CabecalhoDaTarefa, IconTitleAndToneFollowTheStageAndTheStream) {
  struct Caso {
    const char* json;
    bool transmitindo;
    const char* titulo;
    const char* icone; // "" for the tool's own icon
    bool emCurso;
    bool falhou;
    TomDaLinha tom;
  } casos[] = {
      {R"({"etapa":"executando"})", true, "Executando a tarefa", "", true, false, TomDaLinha::neutro},
      {R"({"etapa":"executando"})", false, "Parou antes de terminar", "pause-circle", false, false, TomDaLinha::atencao},
      {R"({"etapa":"executando","retomada_disponivel":true})", false, "Execução pronta para retomar", "pause-circle",
       false, false, TomDaLinha::atencao},
      {R"({"etapa":"concluida"})", false, "Tarefa concluída", "task-done", false, false, TomDaLinha::sucesso},
      {R"({"etapa":"desfeita"})", false, "Alterações desfeitas", "undo", false, false, TomDaLinha::neutro},
      {R"({"etapa":"transferida"})", false, "Execução retomada no turno seguinte", "redo", false, false, TomDaLinha::neutro},
      {R"({"etapa":"cancelada"})", false, "Retomada cancelada", "block", false, false, TomDaLinha::neutro},
      {R"({"etapa":"falhou"})", false, "A tarefa falhou", "", false, true, TomDaLinha::falha},
      {R"({"etapa":"interrompida"})", false, "Execução pronta para retomar", "pause-circle", false, false,
       TomDaLinha::atencao},
  };
  for (const auto& c : casos) {
    Cartao cartao(c.json, c.transmitindo);
    const auto e = cartao.entrada();
    const auto v = visualDoCabecalho(e);
    SCOPED_TRACE(std::string(c.json) + (c.transmitindo ? " streaming" : ""));
    EXPECT_EQ(tituloVisivel(e), c.titulo);
    EXPECT_EQ(v.icone, c.icone);
    EXPECT_EQ(v.emCurso, c.emCurso);
    EXPECT_EQ(v.falhou, c.falhou);
    EXPECT_EQ(v.tom, c.tom);
  }
}

// The title and the strip call a finished task verified only when its proof
// has a check that passed after the last change, as the proof's own lines say.
TEST(CabecalhoDaTarefa, AFinishedTaskReadsVerifiedOnlyWithACheckAfterItsLastChange) {
  const std::string alteracao =
      R"("estado":"concluida","tipo":"alteracao_codigo","persistencia_confirmada":true,"acoes_confirmadas":1,)"
      R"("arquivos_persistidos":["a.txt"])";
  struct Caso {
    std::string json;
    const char* titulo;
    bool semVerificacao; // the proof lists "no check after the last change"
  } casos[] = {
      {R"({"etapa":"concluida"})", "Tarefa concluída", false},
      {R"({"etapa":"concluida","comprovante":{)" + alteracao + "}}", "Tarefa concluída", true},
      {R"({"etapa":"concluida","comprovante":{)" + alteracao + R"(,"verificacoes":["npm test"]}})",
       "Tarefa concluída e verificada", false},
      {R"({"etapa":"concluida","comprovante":{)" + alteracao + R"(,"verificacoes":["npm test"],"falhas":["x"]}})",
       "Tarefa concluída", false},
      // An action task that wrote a file without any check is not verified either.
      {R"({"etapa":"concluida","comprovante":{"estado":"concluida","tipo":"acao","persistencia_confirmada":true,)"
       R"("acoes_confirmadas":1,"arquivos_persistidos":["a.txt"]}})",
       "Tarefa concluída", false},
      {R"({"etapa":"concluida","comprovante":{"estado":"concluida","tipo":"acao","persistencia_confirmada":true,)"
       R"("acoes_confirmadas":1}})",
       "Tarefa concluída e verificada", false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.json);
    Cartao cartao(c.json);
    EXPECT_EQ(tituloVisivel(cartao.entrada()), c.titulo);
    EXPECT_EQ(rotuloDaEtapa("concluida", false, verificacaoDe(&cartao.tarefa)), c.titulo);
    bool aviso = false;
    for (const auto& i : corpoDaTarefa(cartao.entrada()))
      for (const auto& l : i.secao.linhas)
        aviso = aviso || l.texto == "Nenhuma verificação aprovada depois da última alteração";
    EXPECT_EQ(aviso, c.semVerificacao);
  }
}

TEST(CabecalhoDaTarefa, AShownConclusionKeepsItsIconAndTitleUntilTheRunStopsMidway) {
  Cartao c(R"({"etapa":"verificando"})", true);
  c.receber(R"({"etapa":"concluida"})");
  c.receber(R"({"etapa":"verificando"})");
  EXPECT_EQ(visualDoCabecalho(c.entrada()).icone, "task-done");
  EXPECT_EQ(tituloVisivel(c.entrada()), "Tarefa concluída") << "still streaming";
  c.transmitindo = false;
  EXPECT_EQ(visualDoCabecalho(c.entrada()).icone, "task-done");
  EXPECT_EQ(tituloVisivel(c.entrada()), "Parou antes de terminar");
  // An undone task shows its undo icon although its conclusion was seen.
  c.receber(R"({"etapa":"desfeita"})");
  EXPECT_EQ(visualDoCabecalho(c.entrada()).icone, "undo");
}

TEST(ResumoDaTarefa, CountsFromTheProofOrElseFromTheActions) {
  struct Caso {
    std::string json;
    std::vector<AcaoDaIa> acoes;
    std::string resumo;
  } casos[] = {
      {R"({"etapa":"executando","pedido":"Arrume o site"})", {}, "Arrume o site"},
      {R"({"etapa":"executando","pedido":"x"})",
       {acao("editar_arquivo", true, "a.txt", "+1 -0")},
       "1 ação confirmada · 1 arquivo alterado"},
      {R"({"etapa":"executando","pedido":"x"})",
       {acao("editar_arquivo", true, " a.txt", "+1 -0"), acao("editar_arquivo", true, "a.txt ", "+2 -0"),
        acao("ler_arquivo", true, "b.txt"), acao("rodar_comando", false)},
       "3 ações confirmadas · 1 arquivo alterado · 1 falha"},
      {R"({"etapa":"executando","pedido":"x"})", {acao("rodar_comando", false), acao("rodar_comando", false)}, "2 falhas"},
      {R"({"etapa":"concluida","comprovante":{"persistencia_confirmada":true,"arquivos_persistidos":["a","b"],)"
       R"("verificacoes":["t"]}})",
       {acao("ler_arquivo")},
       "Persistência confirmada · 2 arquivos persistidos · 1 verificação aprovada"},
      {R"({"etapa":"transferida","comprovante":{"estado":"transferida"}})", {},
       "Persistência não confirmada · Handoff recuperável"},
  };
  for (const auto& c : casos) {
    Cartao cartao(c.json, false, c.acoes);
    EXPECT_EQ(resumoDaTarefa(cartao.entrada()), c.resumo) << c.json;
  }
}

TEST(CorpoDaTarefa, SectionsAndButtonsAppearInOrderOnlyWhenTheRecordHasThem) {
  Cartao vazio(R"({"etapa":"executando"})");
  EXPECT_TRUE(corpoDaTarefa(vazio.entrada()).empty());

  Cartao cheio(std::string(R"({"etapa":"interrompida","retomada_disponivel":true,"estado_da_promocao":"conflito",)") +
                   R"("destino_da_tarefa":"main","tipo_area_isolada":"worktree","rotulo_area_isolada":"t-1",)" +
                   R"("mudancas_na_area":["D\tsrc/velho.c","notas.md"],"comprovante":{"persistencia_confirmada":false},)" +
                   R"("criterios":["Executar a edição"],"evidencias":["OK · build"],"pendencias":["rodar testes"],)" +
                   R"("trocas_de_motor":[{"provedor_anterior":"a","modelo_anterior":"m1","provedor_novo":"b",)" +
                   R"("modelo_novo":"m2","motivo":"limite"}],"ponto_seguro":"Depois do passo 2",)" +
                   R"("diario":[{"rotulo":"Editar","estado":"concluida"},{"rotulo":"Rodar"}],)" +
                   R"("checkpoint":{"id":"t1","arquivos":[{"caminho":"/p/a.c","existia":true,"hash_antes":"1",)" +
                   R"("hash_depois":"2"},{"caminho":"/p/b.c","restaurado":true},{"caminho":"/p/c.c","erro":"mudou"}]}})",
               false, {acao("editar_arquivo", true, "/p/a.c", "+1 -0")});
  cheio.operacoes = {true, true, true, true, true};
  const auto corpo = corpoDaTarefa(cheio.entrada());
  EXPECT_EQ(titulos(corpo),
            (std::vector<std::string>{"Área de trabalho", "[area]", "Resumo verificável", "Critérios de conclusão",
                                      "Evidências executadas", "O que ainda falta", "Trocas automáticas de motor",
                                      "Ponto seguro de retomada", "Diário persistente", "Checkpoint local", "[desfazer]",
                                      "[retomada continuar cancelar]"}));

  const auto& area = secao(corpo, "Área de trabalho");
  std::vector<std::string> linhas;
  for (const auto& l : area.linhas) linhas.push_back(l.texto);
  EXPECT_EQ(linhas, (std::vector<std::string>{"Destino: main", "Worktree Git · t-1", "Conflito preservado",
                                              "removido · src/velho.c", "editado · notas.md"}));
  EXPECT_EQ(area.cores.front(), CorDoCartao::erro());
  EXPECT_EQ(area.icones.front(), "shield");

  const auto& criterios = secao(corpo, "Critérios de conclusão");
  EXPECT_EQ(criterios.nome, "criterios-de-conclusao");
  EXPECT_EQ(criterios.linhas.front().tom, TomDaLinha::sucesso);
  EXPECT_EQ(criterios.dicas.front(), "cumprido");

  const auto& evidencias = secao(corpo, "Evidências executadas");
  EXPECT_TRUE(evidencias.recolhida);
  EXPECT_EQ(evidencias.identidade, "m1#tarefa#evidencias");
  EXPECT_EQ(evidencias.linhas.front(), (LinhaDeTom{"build", TomDaLinha::sucesso}));

  EXPECT_EQ(secao(corpo, "Trocas automáticas de motor").linhas.front().texto, "Alternativa automática ativada — limite");
  auto admin = cheio.entrada();
  admin.souAdmin = true;
  EXPECT_EQ(secao(corpoDaTarefa(admin), "Trocas automáticas de motor").linhas.front().texto, "m1 → m2 — limite");

  const auto& diario = secao(corpo, "Diário persistente");
  EXPECT_EQ(diario.identidade, "m1#tarefa#diario");
  EXPECT_EQ(diario.linhas[0], (LinhaDeTom{"Confirmado — Editar", TomDaLinha::sucesso}));
  EXPECT_EQ(diario.linhas[1], (LinhaDeTom{"Estado incerto — Rodar", TomDaLinha::atencao}));

  const auto& checkpoint = secao(corpo, "Checkpoint local");
  EXPECT_EQ(checkpoint.identidade, "m1#tarefa#checkpoint");
  linhas.clear();
  for (const auto& l : checkpoint.linhas) linhas.push_back(l.texto);
  EXPECT_EQ(linhas, (std::vector<std::string>{"/p/a.c", "/p/b.c — restaurado", "/p/c.c — mudou"}));

  // Only the callbacks given make their buttons; "Revisar diário" is always there.
  cheio.operacoes = {};
  EXPECT_EQ(titulos(corpoDaTarefa(cheio.entrada())).back(), "[retomada]");
  EXPECT_EQ(titulos(corpoDaTarefa(cheio.entrada())).size(), 10u);
}

TEST(CorpoDaTarefa, NoResumeForAConcludedRunAndNoUndoWithoutAChangedFile) {
  Cartao concluida(std::string(R"({"etapa":"verificando","retomada_disponivel":true,"comprovante":)") +
                   teste::kProvaValida + "}");
  concluida.operacoes = {true, true, true, false, false};
  for (const auto& t : titulos(corpoDaTarefa(concluida.entrada()))) EXPECT_NE(t.rfind("[retomada", 0), 0u) << t;

  // A file whose after state equals its before state, and a restored one: nothing to undo.
  Cartao intacta(R"({"etapa":"concluida","checkpoint":{"id":"t","arquivos":[)"
                 R"({"caminho":"/p/a","existia":true,"hash_antes":"h","hash_depois":"h"},)"
                 R"({"caminho":"/p/b","hash_depois":"x","restaurado":true}]}})");
  intacta.operacoes.desfazer = true;
  EXPECT_EQ(titulos(corpoDaTarefa(intacta.entrada())), (std::vector<std::string>{"Checkpoint local"}));
}

TEST(CorpoDaTarefa, TheUndoQuestionCountsOnlyTheChangedFiles) {
  const auto t = execucao(R"({"etapa":"concluida","checkpoint":{"id":"t","arquivos":[)"
                          R"({"caminho":"/p/a","existia":true,"hash_antes":"h","hash_depois":"h2"},)"
                          R"({"caminho":"/p/b","existia":true,"hash_antes":"h","hash_depois":"h"},)"
                          R"({"caminho":"/p/c","hash_depois":"novo"}]}})");
  EXPECT_EQ(textoDeDesfazer(t), "2 arquivo(s) voltarão ao estado anterior. "
                                "Se algum deles mudou depois, o Zerezi não vai sobrescrever.");
}

TEST(RotulosDaTarefa, ChangesPromotionsAndDiaryStates) {
  const std::pair<const char*, const char*> mudancas[] = {
      {"A\tnovo.c", "criado · novo.c"},
      {"D\tvelho.c", "removido · velho.c"},
      {"M\tcom\ttab.c", "editado · com\ttab.c"},
      {"sem-tab.c", "editado · sem-tab.c"},
  };
  for (const auto& [linha, rotulo] : mudancas) EXPECT_EQ(rotuloDaMudanca(linha), rotulo) << linha;
  EXPECT_EQ(rotuloDaPromocao("aplicada"), "Aplicada ao projeto");
  EXPECT_EQ(rotuloDaPromocao("estado_novo"), "estado_novo") << "unknown states are shown as they are";
  EXPECT_EQ(rotuloEstadoDiario("preservada"), "Preservado");
  EXPECT_EQ(rotuloEstadoDiario("iniciada"), "Em execução");

  const auto t = execucao(R"({"diario":[{"rotulo":"Editar","estado":"falhou","detalhe":"a.c","saida":"erro"},)"
                          R"({"rotulo":"Ler","estado":"concluida"}]})");
  const auto entradas = entradasDoDiario(t);
  ASSERT_EQ(entradas.size(), 2u);
  EXPECT_EQ(entradas[0].icone, "error-outline");
  EXPECT_EQ(entradas[0].subtitulo, "Falhou\na.c\nerro");
  EXPECT_EQ(entradas[1].subtitulo, "Confirmado");
}

TEST(ExecucaoVisual, EvidenceLinesReadAsProcessesAndMarks) {
  const std::pair<const char*, LinhaDeTom> casos[] = {
      {"Tarefa t7 terminou com código 0.", {"Processo t7 terminou bem", TomDaLinha::sucesso}},
      {" Tarefa t7 terminou com código 2 ", {"Processo t7 terminou com erro (saída 2)", TomDaLinha::falha}},
      {"Tarefa t7 terminou com código desconhecido", {"Processo t7 terminou com erro (saída desconhecido)", TomDaLinha::falha}},
      {"OK · npm test", {"npm test", TomDaLinha::sucesso}},
      {"OK · servidor: parada", {"servidor — parada", TomDaLinha::neutro}},
      {"OK · lint:falhou", {"lint — falhou", TomDaLinha::falha}},
      {"FALHA · build", {"build", TomDaLinha::falha}},
      {"qualquer coisa", {"qualquer coisa", TomDaLinha::neutro}},
  };
  for (const auto& [linha, esperado] : casos) EXPECT_EQ(execucao_visual::lerEvidencia(linha), esperado) << linha;
}

TEST(ExecucaoVisual, TheVerifiableSummaryNamesCountsInTheSingularAndWarnsOfAnUncheckedChange) {
  const std::string prova = R"({"persistencia_confirmada":true,"acoes_confirmadas":1,"arquivos_persistidos":["src/a.c"],)"
                            R"("verificacoes":[],"tipo":"alteracao_codigo","estado":")";
  const auto concluida = execucao_visual::itensDoResumoVerificavel(nlohmann::ordered_json::parse(prova + R"(concluida"})"));
  EXPECT_EQ(concluida, (std::vector<LinhaDeTom>{
                           {"Persistência confirmada", TomDaLinha::sucesso},
                           {"1 ação confirmada", TomDaLinha::sucesso},
                           {"1 arquivo persistido: src/a.c", TomDaLinha::sucesso},
                           {"Nenhuma verificação aprovada depois da última alteração", TomDaLinha::atencao},
                       }));
  // Handed over: no warning, and the hand-over closes the summary.
  const auto transferida =
      execucao_visual::itensDoResumoVerificavel(nlohmann::ordered_json::parse(prova + R"(transferida","falhas":["x"]})"));
  ASSERT_EQ(transferida.size(), 5u);
  EXPECT_EQ(transferida[3], (LinhaDeTom{"x", TomDaLinha::falha}));
  EXPECT_EQ(transferida[4], (LinhaDeTom{"Handoff recuperável", TomDaLinha::neutro}));
}

TEST(ExecucaoVisual, CriteriaStatesFollowTheProofTheActionsAndThePendingItems) {
  using E = EstadoDoCriterio;
  struct Caso {
    std::string json;
    std::string etapa;
    std::vector<AcaoDaIa> acoes;
    std::vector<E> estados;
  } casos[] = {
      // Without a proof: executing needs one confirmed action; protecting needs a checkpoint file.
      {R"({"criterios":["Executar x","Proteger y","Verificar z","Atender ao pedido"]})", "executando",
       {acao("ler_arquivo")}, {E::cumprido, E::naoVerificado, E::naoVerificado, E::naoVerificado}},
      {R"({"criterios":["Executar x","Outro"]})", "falhou", {}, {E::naoCumprido, E::naoCumprido}},
      // A journal entry that concluded is a confirmed action too, even on a failed run.
      {R"({"criterios":["Executar x"],"diario":[{"estado":"concluida"}]})", "falhou", {}, {E::cumprido}},
      {R"({"criterios":["Verificar testes"],"pendencias":["As alterações ainda não foram verificadas"]})", "executando",
       {}, {E::naoCumprido}},
      {R"({"criterios":["Verificar testes","Atender ao pedido"],"evidencias":["OK · ctest"]})", "executando", {},
       {E::cumprido, E::naoVerificado}},
      {R"({"criterios":["Proteger arquivos"],"checkpoint":{"arquivos":[{"caminho":"a"}]}})", "executando", {},
       {E::cumprido}},
      // An edit that succeeded is no test: only a line naming a check counts.
      {R"({"criterios":["Verificar testes"],"evidencias":["OK · Editou app.ts"]})", "executando", {},
       {E::naoVerificado}},
      {R"({"criterios":["Verificar o resultado","Executar x"],"evidencias":["OK · Editou app.ts"],"comprovante":)"
       R"({"estado":"concluida","tipo":"alteracao_codigo","persistencia_confirmada":true,"acoes_confirmadas":1,)"
       R"("arquivos_persistidos":["app.ts"]}})",
       "concluida", {}, {E::naoVerificado, E::cumprido}},
      // A valid proof meets everything but an unverified code change.
      {std::string(R"({"criterios":["Verificar build","Outro"],"comprovante":)") + teste::kProvaValida + "}",
       "concluida", {}, {E::cumprido, E::cumprido}},
  };
  for (const auto& c : casos) {
    std::vector<E> estados;
    for (const auto& s : execucao_visual::estadoDosCriterios(execucao(c.json).toJson(), c.etapa, c.acoes))
      estados.push_back(s.estado);
    EXPECT_EQ(estados, c.estados) << c.json;
  }
}
