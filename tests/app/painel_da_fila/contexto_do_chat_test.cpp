#include "app/chat/contexto_do_chat.hpp"

#include <gtest/gtest.h>

#include "app/estado/familias/modos.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/projetos_das_conversas.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "core/projetos/projetos.hpp"
#include "core/terminal/terminal.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "data/registros/tarefa/execucao_da_tarefa.hpp"
#include "tests/comum/estado_teste.hpp"

namespace zerezi {
namespace {

Message resposta(const std::string& id, const std::optional<std::string>& etapa) {
  Message m(id, "c", "assistant", {ContentPart::text("ok")}, 2, 2);
  if (etapa) m.execucao = ExecucaoDaTarefa::fromJson(std::string(R"({"etapa":")") + *etapa + "\"}");
  return m;
}

TEST(RotuloDaEtapa, EachStageHasItsLabelAndOnlyTheWorkingOnesAreInProgress) {
  struct Caso {
    std::optional<std::string> etapa;
    bool respondendo;
    const char* rotulo;
    bool emCurso;
  };
  const Caso casos[] = {
      {std::nullopt, true, "Respondendo", true},
      {std::string(), true, "Respondendo", true},
      {std::nullopt, false, "Pronto", false},
      {"analisando", false, "Analisando a tarefa", true},
      {"planejando", false, "Planejando a execução", true},
      {"executando", false, "Executando a tarefa", true},
      {"verificando", false, "Verificando o resultado", true},
      {"revisando", false, "Revisando a conclusão", true},
      {"recuperando", false, "Continuando com outro motor", true},
      {"interrompida", false, "Execução pronta para retomar", false},
      {"transferida", false, "Execução retomada no turno seguinte", false},
      {"cancelada", false, "Retomada cancelada", false},
      {"concluida", false, "Tarefa concluída", false},
      {"concluida", true, "Tarefa concluída", true},
      {"desfeita", false, "Alterações desfeitas", false},
      {"falhou", false, "A tarefa falhou", false},
      {"aguardando_continuacao", false, "O modelo parou sem executar.", false},
      {"bloqueada", false, "Tarefa bloqueada", false},
      {"outra", false, "Pronto", false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.etapa.value_or("(none)"));
    EXPECT_EQ(rotuloDaEtapa(c.etapa, c.respondendo), c.rotulo);
    EXPECT_EQ(etapaEmCurso(c.etapa, c.respondendo), c.emCurso);
  }
}

TEST(ExecucaoDaFaixa, AfterTheTurnOnlyAFinishedStageOfTheLastAnswerIsFollowed) {
  const Message pergunta("p", "c", "user", {ContentPart::text("faz")}, 1, 1);
  // After a restart the last answer is stuck at "executando": nothing to
  // follow, so the strip reads "Pronto".
  const std::vector<Message> presa{pergunta, resposta("a", "executando")};
  EXPECT_FALSE(execucaoDaFaixa(false, std::nullopt, presa));
  EXPECT_EQ(rotuloDaEtapa(std::nullopt, false), "Pronto");

  const std::vector<Message> pronta{resposta("a0", "falhou"), resposta("a", "concluida"), pergunta};
  ASSERT_TRUE(execucaoDaFaixa(false, std::nullopt, pronta));
  EXPECT_EQ(execucaoDaFaixa(false, std::nullopt, pronta)->etapa, "concluida");
  // The last answer has no execution: an older one is not taken.
  const std::vector<Message> semExecucao{resposta("a0", "concluida"), resposta("a", std::nullopt)};
  EXPECT_FALSE(execucaoDaFaixa(false, std::nullopt, semExecucao));
  EXPECT_FALSE(execucaoDaFaixa(false, std::nullopt, {pergunta}));
}

TEST(ExecucaoDaFaixa, WhileStreamingTheStreamedMessageIsFollowed) {
  const std::vector<Message> lista{resposta("a", "concluida"), resposta("b", "executando")};
  ASSERT_TRUE(execucaoDaFaixa(true, std::string("b"), lista));
  EXPECT_EQ(execucaoDaFaixa(true, std::string("b"), lista)->etapa, "executando");
  EXPECT_FALSE(execucaoDaFaixa(true, std::string("x"), lista));
  EXPECT_FALSE(execucaoDaFaixa(true, std::string(), lista));
  EXPECT_FALSE(execucaoDaFaixa(true, std::nullopt, lista));
}

TEST(AguardandoLugarDoCodigo, OnlyACodeConversationWithoutAProjectWaitsAndOnlyBeforeItsFirstMessage) {
  EXPECT_FALSE(aguardandoLugarDoCodigo({.zu = false, .codigo = true}, "proj", true));
  EXPECT_FALSE(aguardandoLugarDoCodigo({.zu = true, .codigo = true}, "", true));
  EXPECT_FALSE(aguardandoLugarDoCodigo({.zu = false, .codigo = false}, "", true));
  EXPECT_TRUE(aguardandoLugarDoCodigo({.zu = false, .codigo = true}, "  ", true));
  EXPECT_FALSE(aguardandoLugarDoCodigo({.zu = false, .codigo = true}, "", false));
}

class FaixaDoChat : public teste::EstadoTeste {
protected:
  void SetUp() override {
    teste::EstadoTeste::SetUp();
    Projetos::instance().usar(*store);
  }
  void TearDown() override {
    base::rodar(Terminais::instance().fecharTodos());
    Projetos::instance().usar(*store);
    teste::EstadoTeste::TearDown();
  }
  Conversation abrirCodigo(const std::string& projeto) {
    Conversation c(NucleoDoEstado::newId(), "", "", "", "t", 1, 1);
    c.codigo = true;
    c.projeto = projeto;
    nucleo(*estado).current = c;
    return c;
  }
};

TEST_F(FaixaDoChat, ACodeChatWithoutAProjectWaitsAndOffersOnlyTheProjectChoice) {
  abrirCodigo("");
  auto d = dadosDosChips(*estado);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->contexto, ContextoVisual::vibeCoding);
  EXPECT_EQ(d->etapa, "Aguardando projeto");
  EXPECT_FALSE(d->projeto);
  EXPECT_FALSE(d->lugar);
  EXPECT_FALSE(d->emCurso);
  EXPECT_TRUE(d->toqueEscolherProjeto);
  EXPECT_EQ(d->toqueDoLugar, ToqueDoLugar::nenhum);
}

TEST_F(FaixaDoChat, ACodeChatOnAProjectShowsItsPlace) {
  const auto c = abrirCodigo("app");
  auto d = dadosDosChips(*estado);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->projeto, "app");
  EXPECT_EQ(d->lugar, "Neste aparelho");
  EXPECT_EQ(d->etapa, "Pronto");
  EXPECT_FALSE(d->toqueEscolherProjeto);
  // No message yet: the place may still change.
  EXPECT_EQ(d->toqueDoLugar, ToqueDoLugar::escolherProjeto);

  // Its terminal on an SSH server: the server's nickname, else "Remoto".
  Terminal& terminal = Terminais::instance().de(c.id());
  terminal.servidor = Servidor{};
  terminal.servidor->apelido = "caixa";
  EXPECT_EQ(dadosDosChips(*estado)->lugar, "caixa");
  terminal.servidor->apelido = "";
  EXPECT_EQ(dadosDosChips(*estado)->lugar, "Remoto");
}

TEST_F(FaixaDoChat, AConversationLockedToItsPlaceOpensItInsteadOfThePicker) {
  const auto c = abrirCodigo("app");
  nucleo(*estado).messages = {Message(NucleoDoEstado::newId(), c.id(), "user", {ContentPart::text("oi")}, 2, 2)};
  ASSERT_TRUE(projetosDasConversas(*estado).lugarTravado(&*nucleo(*estado).current));
  EXPECT_EQ(dadosDosChips(*estado)->toqueDoLugar, ToqueDoLugar::abrirContextoExistente);
}

TEST_F(FaixaDoChat, WhileAnAnswerStreamsWithoutATaskTheStageIsResponding) {
  const auto c = abrirCodigo("app");
  auto& sessao = motorDeTurnos(*estado)._sessaoDe(c.id());
  sessao.gerando = true;
  sessao.viva = std::make_unique<Message>(NucleoDoEstado::newId(), c.id(), "assistant",
                                          std::vector<ContentPart>{ContentPart::text("...")}, 3, 3);
  sessao.mensagemId = sessao.viva->id();
  auto d = dadosDosChips(*estado);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->etapa, "Respondendo");
  EXPECT_TRUE(d->emCurso);
  sessao.gerando = false;
  sessao.viva.reset();
  sessao.mensagemId.reset();
  d = dadosDosChips(*estado);
  EXPECT_EQ(d->etapa, "Pronto");
  EXPECT_FALSE(d->emCurso);
}

TEST_F(FaixaDoChat, APlainChatShowsNoPlaceAndABlankChatChoosingItsModeNothing) {
  Conversation c(NucleoDoEstado::newId(), "", "", "", "t", 1, 1);
  nucleo(*estado).current = c;
  nucleo(*estado).messages = {Message(NucleoDoEstado::newId(), c.id(), "user", {ContentPart::text("oi")}, 2, 2)};
  auto d = dadosDosChips(*estado);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->contexto, ContextoVisual::chatAgent);
  EXPECT_FALSE(d->lugar);
  EXPECT_FALSE(d->toqueEscolherProjeto);
  nucleo(*estado).messages.clear();
  ASSERT_TRUE(modosDaConversa(*estado).precisaEscolherModo());
  EXPECT_FALSE(dadosDosChips(*estado));
}

TEST_F(FaixaDoChat, TheCompactStripOfAMosaicConversation) {
  Conversation c(NucleoDoEstado::newId(), "", "", "", "t", 1, 1);
  c.codigo = true;
  auto d = dadosDaFaixaDoPainel(*estado, &c, {});
  EXPECT_TRUE(d.compacto);
  EXPECT_EQ(d.etapa, "Aguardando projeto");
  EXPECT_TRUE(d.toqueEscolherProjeto);
  EXPECT_EQ(d.lugar, "Neste aparelho");
  EXPECT_FALSE(d.projeto);

  const std::vector<Message> naTela{Message(NucleoDoEstado::newId(), c.id(), "user", {ContentPart::text("oi")}, 2, 2)};
  d = dadosDaFaixaDoPainel(*estado, &c, naTela);
  EXPECT_EQ(d.projeto, "Sem projeto");
  EXPECT_EQ(d.toqueDoLugar, ToqueDoLugar::nenhum);
  c.projeto = " app ";
  d = dadosDaFaixaDoPainel(*estado, &c, naTela);
  EXPECT_EQ(d.projeto, "app");
  EXPECT_EQ(d.toqueDoLugar, ToqueDoLugar::abrirContextoExistente);

  c.zu = true;
  d = dadosDaFaixaDoPainel(*estado, &c, naTela);
  EXPECT_EQ(d.contexto, ContextoVisual::zuSuporte);
  EXPECT_FALSE(d.lugar);
}

} // namespace
} // namespace zerezi
