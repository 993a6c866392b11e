#include <gtest/gtest.h>

#include "data/registros/content_part.hpp"
#include "data/registros/message.hpp"
#include "ui/chat/painel/regras_do_painel_de_chat.hpp"

using namespace zerezi;
using namespace zerezi::painel_de_chat;

namespace {

Message mensagem(const std::string& id, const std::string& status, const std::string& texto, std::int64_t quando = 1) {
  Message m(id, "c", "assistant", {ContentPart::text(texto)}, quando, quando);
  m.status = status;
  return m;
}

} // namespace

TEST(MensagemMaisAvancadaVisual, TheLiveAnswerWinsUnlessTheStoredOneIsAhead) {
  struct Caso {
    const char* oque;
    Message guardada, viva;
    bool ficaAViva;
  };
  const Caso casos[] = {
      {"another id", mensagem("a", "completed", "longo texto"), mensagem("b", "streaming", "x"), true},
      {"stored blocked, live streaming", mensagem("a", "blocked", "texto mais longo"), mensagem("a", "streaming", "t"),
       true},
      {"stored final, live not", mensagem("a", "completed", "t"), mensagem("a", "streaming", "texto longo"), false},
      {"live shorter and not final", mensagem("a", "streaming", "texto longo"), mensagem("a", "streaming", "tex"), false},
      {"live shorter but final", mensagem("a", "streaming", "texto longo"), mensagem("a", "cancelled", "tex"), true},
      {"live longer", mensagem("a", "streaming", "tex"), mensagem("a", "streaming", "texto"), true},
      {"both final", mensagem("a", "completed", "texto longo"), mensagem("a", "failed", "t"), true},
  };
  for (const auto& c : casos) {
    const Message& r = mensagemMaisAvancadaVisual(c.guardada, c.viva);
    EXPECT_EQ(&r == &c.viva, c.ficaAViva) << c.oque;
  }
}

TEST(MensagensNaTela, QueuedAreLeftOutAndTheLiveAnswerIsMergedOrAppendedInTimeOrder) {
  std::vector<Message> carregadas = {mensagem("q2", "queued", "depois", 5), mensagem("a1", "streaming", "Ol", 3),
                                     mensagem("q1", "completed", "Oi", 1)};
  carregadas[2].role = "user";
  const Message viva = mensagem("a1", "streaming", "Olá, tudo", 3);
  auto ids = [](const std::vector<const Message*>& ms) {
    std::string r;
    for (const auto* m : ms) r += m->id() + ":" + m->text() + " ";
    return r;
  };
  EXPECT_EQ(ids(mensagensNaTela(carregadas, nullptr)), "q1:Oi a1:Ol ");
  EXPECT_EQ(ids(mensagensNaTela(carregadas, &viva)), "q1:Oi a1:Olá, tudo ");
  const Message outra = mensagem("a2", "streaming", "Nova", 9);
  EXPECT_EQ(ids(mensagensNaTela(carregadas, &outra)), "q1:Oi a1:Ol a2:Nova ") << "an answer not stored yet is appended";
  EXPECT_EQ(ids(mensagensNaTela({}, &outra)), "a2:Nova ") << "before the first load only the live answer";
}

TEST(BotoesDoPainel, ProjectAndTerminalBelongToTheCodeContext) {
  struct Caso {
    bool codigo, aguardando;
    bool projeto;
    std::vector<std::string> laterais;
  };
  const Caso casos[] = {
      {false, false, false, {"biblioteca", "resumo", "web", "tasks"}},
      {true, false, true, {"biblioteca", "resumo", "web", "term", "tasks"}},
      {true, true, false, {"biblioteca", "resumo", "web", "term", "tasks"}},
  };
  for (const auto& c : casos) {
    const auto b = botoesDoPainel({.codigo = c.codigo, .aguardandoLugar = c.aguardando});
    EXPECT_EQ(b.projeto, c.projeto) << c.codigo << c.aguardando;
    EXPECT_EQ(b.laterais, c.laterais) << c.codigo << c.aguardando;
  }
}

TEST(JanelaFlutuante, OnlyAnOpenedWindowGoesWithoutANotice) {
  EXPECT_FALSE(avisoDaJanelaFlutuante(ResultadoJanelaFlutuante::abriu));
  EXPECT_EQ(avisoDaJanelaFlutuante(ResultadoJanelaFlutuante::jaAberta),
            "Esta conversa já está aberta em outra janela.");
  EXPECT_EQ(avisoDaJanelaFlutuante(ResultadoJanelaFlutuante::limite),
            "Você pode manter até 2 conversas em janelas flutuantes.");
  EXPECT_EQ(avisoDaJanelaFlutuante(ResultadoJanelaFlutuante::indisponivel),
            "Janelas flutuantes estão disponíveis no Zerezi para Windows.");
  EXPECT_EQ(avisoDaJanelaFlutuante(ResultadoJanelaFlutuante::falhou),
            "Não consegui abrir esta conversa em outra janela.");
  EXPECT_EQ(base::rodar(abrirJanelaFlutuante("c")), ResultadoJanelaFlutuante::indisponivel)
      << "this desktop has no floating windows";
}

TEST(BotoesDoCabecalho, TheShownSidePanelsWithTheirActivityAndTheProjectOnlyForCode) {
  auto chaves = [](const std::vector<BotaoDoCabecalho>& bs) {
    std::string r;
    for (const auto& b : bs) r += b.chave + (b.aberto ? "*" : "") + " ";
    return r;
  };
  area_trabalho::EntradaDaAtividade nada;
  EXPECT_EQ(chaves(botoesDoCabecalho({.codigo = false, .aguardandoLugar = false}, std::nullopt, nada)),
            "painel-biblioteca painel-resumo painel-web painel-tasks ");
  EXPECT_EQ(chaves(botoesDoCabecalho({.codigo = true, .aguardandoLugar = false}, "tasks", nada)),
            "projeto-do-painel painel-biblioteca painel-resumo painel-web painel-term painel-tasks* ");
  EXPECT_EQ(chaves(botoesDoCabecalho({.codigo = true, .aguardandoLugar = true}, "resumo", nada)),
            "painel-biblioteca painel-resumo* painel-web painel-term painel-tasks ");
  EXPECT_EQ(chaves(botoesDoCabecalho({.codigo = false, .aguardandoLugar = false}, "web", nada)),
            "painel-biblioteca painel-resumo painel-web* painel-tasks ");

  area_trabalho::EntradaDaAtividade a;
  a.ferramentasRodando = {"aplicar_patch"};
  a.tarefasRodando = 4;
  a.falhasNaoVistas = 1;
  const auto bs = botoesDoCabecalho({.codigo = true, .aguardandoLugar = false}, std::nullopt, a);
  ASSERT_EQ(bs.size(), 6u);
  EXPECT_TRUE(bs[0].atividade.ocupado) << "the project follows the file edits";
  EXPECT_EQ(bs[0].atividade.tarefasRodando, 0u);
  EXPECT_FALSE(bs[0].atividade.falhaNaoVista);
  EXPECT_EQ(bs[1].atividade, AtividadeDoPainel{});
  EXPECT_EQ(bs[2].atividade, AtividadeDoPainel{});
  EXPECT_EQ(bs[3].acao, "web");
  EXPECT_EQ(bs[3].atividade, AtividadeDoPainel{}) << "the browser follows only its tabs and its tools";
  EXPECT_EQ(bs[4].acao, "term");
  EXPECT_EQ(bs[4].atividade, AtividadeDoPainel{}) << "the terminal follows only its shell";
  EXPECT_EQ(bs[5].atividade.tarefasRodando, 4u);
  EXPECT_TRUE(bs[5].atividade.falhaNaoVista);
  EXPECT_EQ(bs[5].acao, "tasks");

  area_trabalho::EntradaDaAtividade carregando;
  carregando.abaCarregando = true;
  const auto comAba = botoesDoCabecalho({.codigo = false, .aguardandoLugar = false}, std::nullopt, carregando);
  ASSERT_EQ(comAba[2].acao, "web");
  EXPECT_TRUE(comAba[2].atividade.ocupado) << "a loading tab turns the browser's ring on";
}
