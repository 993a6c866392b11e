#include "app/estado/familias/projetos_das_conversas.hpp"

#include <gtest/gtest.h>

#include "app/estado/familias/lista_de_conversas.hpp"
#include "app/estado/familias/projetos_remotos.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "core/projetos/projetos.hpp"
#include "core/terminal/terminal.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "data/registros/modo_da_conversa.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/comum/laco.hpp"

namespace zerezi {
namespace {

class ProjetosDasConversasTest : public teste::EstadoTeste {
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
  Conversation conversa(ModoDaConversa modo, const std::string& projeto) {
    Conversation c(NucleoDoEstado::newId(), "", "", "", "t", 1, 1);
    c.zu = modo.zu;
    c.projeto = projeto;
    c.codigo = modo.codigo;
    return c;
  }
  Message mensagem(const Conversation& c, const std::string& role = "user") {
    return Message(NucleoDoEstado::newId(), c.id(), role, {ContentPart::text("oi")}, 2, 2);
  }
  void abrirProjetoNaTela() {
    Projeto p;
    p.nome = "tela";
    p.caminho = raiz_;
    base::rodar(Projetos::instance().abrir(p));
  }
};

TEST_F(ProjetosDasConversasTest, CodeModeRule) {
  struct Caso {
    const char* nome;
    bool zu;
    const char* projeto;
    bool codigo;
    bool aberta;
    bool projetoNaTela;
    bool esperado;
  };
  const Caso casos[] = {
      {"ZU wins over a project", true, "p", true, true, true, false},
      {"a project means code", false, "p", false, false, false, true},
      {"open conversation follows the project on screen", false, "", false, true, true, true},
      {"background conversation ignores the project on screen", false, "", false, false, true, false},
      {"otherwise its own flag", false, "", true, false, false, true},
      {"otherwise its own flag, off", false, "", false, true, false, false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    Projetos::instance().usar(*store);
    if (c.projetoNaTela) abrirProjetoNaTela();
    auto conv = conversa({.zu = c.zu, .codigo = c.codigo}, c.projeto);
    nucleo(*estado).current.reset();
    if (c.aberta) nucleo(*estado).current = conv;
    EXPECT_EQ(projetosDasConversas(*estado).modoCodigoDe(&conv), c.esperado);
  }
}

TEST_F(ProjetosDasConversasTest, CodeModeWithoutConversationAndInsideTheFence) {
  nucleo(*estado).current.reset();
  EXPECT_FALSE(projetosDasConversas(*estado).modoCodigoDe(nullptr));
  abrirProjetoNaTela();
  EXPECT_TRUE(projetosDasConversas(*estado).modoCodigoDe(nullptr));
  projetosDasConversas(*estado).naCercaDaDazudir = [] { return true; };
  EXPECT_FALSE(projetosDasConversas(*estado).modoCodigoDe(nullptr));
  projetosDasConversas(*estado).naCercaDaDazudir = nullptr;
  nucleo(*estado).current = conversa({.zu = true, .codigo = false}, ""); // the open conversation's ZU decides
  EXPECT_FALSE(projetosDasConversas(*estado).modoCodigoDe(nullptr));
  EXPECT_FALSE(projetosDasConversas(*estado).modoCodigo());
}

TEST_F(ProjetosDasConversasTest, ChoosingAProjectForAConversationThatAlreadyTalkedOpensANewOne) {
  auto velha = gravarConversa("velha", 10);
  base::rodar(db->upsertMessage(mensagem(velha)));
  nucleo(*estado).current = velha;
  base::rodar(projetosDasConversas(*estado).definirProjetoDaConversa("p"));
  ASSERT_TRUE(nucleo(*estado).current);
  EXPECT_NE(nucleo(*estado).current->id(), velha.id());
  EXPECT_EQ(base::rodar(db->getConversation(velha.id()))->projeto, "");

  // An untouched open conversation takes the project, in code mode.
  auto nova = gravarConversa("nova", 10);
  nucleo(*estado).current = nova;
  nucleo(*estado).messages.clear();
  base::rodar(projetosDasConversas(*estado).definirProjetoDaConversa("p"));
  auto gravada = base::rodar(db->getConversation(nova.id()));
  EXPECT_EQ(gravada->projeto, "p");
  EXPECT_TRUE(gravada->codigo);
  EXPECT_GT(gravada->updatedAt, 10);
  EXPECT_EQ(nucleo(*estado).current->projeto, "p");

  // With a project and messages it is locked: another project does nothing.
  nucleo(*estado).messages.push_back(mensagem(nova));
  base::rodar(projetosDasConversas(*estado).definirProjetoDaConversa("q"));
  EXPECT_EQ(base::rodar(db->getConversation(nova.id()))->projeto, "p");
}

TEST_F(ProjetosDasConversasTest, MovingRespectsThePlaceLockAndReportsAMissingRemote) {
  auto fundo = gravarConversa("fundo", 10, "a");
  base::rodar(projetosDasConversas(*estado).moverParaProjeto(fundo.id(), "b"));
  EXPECT_EQ(base::rodar(db->getConversation(fundo.id()))->projeto, "a");

  Projeto local;
  local.nome = "b";
  local.caminho = raiz_;
  base::rodar(Projetos::instance().registrarSemAbrir(local));
  auto aberta = gravarConversa("aberta", 10, "a");
  nucleo(*estado).current = aberta;
  nucleo(*estado).messages.clear();
  base::rodar(projetosDasConversas(*estado).moverParaProjeto(aberta.id(), "b"));
  teste::esperarAte([&] { return projetosRemotos(*estado)._tarefasDosProjetos.emAndamento() == 0; });
  auto gravada = base::rodar(db->getConversation(aberta.id()));
  EXPECT_EQ(gravada->projeto, "b");
  EXPECT_TRUE(gravada->codigo);
  EXPECT_EQ(nucleo(*estado).current->projeto, "b");
  ASSERT_TRUE(Projetos::instance().atual);
  EXPECT_EQ(Projetos::instance().atual->nome, "b");
  auto* t = Terminais::instance().existente(aberta.id());
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->erro, "Não encontrei esta pasta na sua conta; ressincronize e tente de novo.");

  base::rodar(projetosDasConversas(*estado).moverParaProjeto("nao-existe", "b")); // nothing to move
}

TEST_F(ProjetosDasConversasTest, AdoptsTheProjectOpenedOnScreenOnlyForAnUntouchedConversation) {
  auto c = gravarConversa("c", 10);
  nucleo(*estado).current = c;
  base::rodar(projetosDasConversas(*estado).adotarProjetoAberto("  "));
  EXPECT_EQ(nucleo(*estado).current->projeto, "");

  base::rodar(db->upsertMessage(mensagem(c)));
  base::rodar(projetosDasConversas(*estado).adotarProjetoAberto("tela"));
  EXPECT_EQ(base::rodar(db->getConversation(c.id()))->projeto, "");

  auto limpa = gravarConversa("limpa", 10);
  nucleo(*estado).current = limpa;
  nucleo(*estado).current->zu = true;
  base::rodar(projetosDasConversas(*estado).adotarProjetoAberto("tela"));
  EXPECT_EQ(nucleo(*estado).current->projeto, "");
  nucleo(*estado).current->zu = false;
  base::rodar(projetosDasConversas(*estado).adotarProjetoAberto(" tela"));
  auto gravada = base::rodar(db->getConversation(limpa.id()));
  EXPECT_EQ(gravada->projeto, " tela"); // kept as given
  EXPECT_TRUE(gravada->codigo);

  // Opening a project on screen reaches the open conversation through the hook.
  auto outra = gravarConversa("outra", 10);
  nucleo(*estado).current = outra;
  projetosRemotos(*estado)._instalarGanchosDosProjetos();
  abrirProjetoNaTela();
  teste::esperarAte([&] { return nucleo(*estado).current->projeto == "tela"; });
  EXPECT_EQ(base::rodar(db->getConversation(outra.id()))->projeto, "tela");
  Projetos::instance().aoAbrirProjeto = nullptr;
  Projetos::instance().aoMudarEspaco = nullptr;
}

TEST_F(ProjetosDasConversasTest, ProjectIdAndRemovedProjects) {
  auto c = conversa({.zu = false, .codigo = false}, " sumiu ");
  EXPECT_EQ(projetosDasConversas(*estado)._projetoIdDaConversa(c), "legado:sumiu");
  c.projeto = "";
  EXPECT_EQ(projetosDasConversas(*estado)._projetoIdDaConversa(c), "");
  Projeto p;
  p.nome = "sumiu";
  p.caminho = "/x";
  base::rodar(Projetos::instance().registrarSemAbrir(p));
  c.projeto = "sumiu";
  EXPECT_EQ(projetosDasConversas(*estado)._projetoIdDaConversa(c), p.identidadeEstavel());

  base::rodar(store->setProjetosEm({{"igual", 100}, {"antes", 100}}));
  base::rodar(store->setProjetosApagados({{"igual", 100}, {"antes", 99}, {"sem_registro", 1}}));
  EXPECT_TRUE(projetosDasConversas(*estado).projetoRemovidoDaLista("igual"));
  EXPECT_FALSE(projetosDasConversas(*estado).projetoRemovidoDaLista("antes"));
  EXPECT_TRUE(projetosDasConversas(*estado).projetoRemovidoDaLista("sem_registro"));
  // A change of the stored maps is seen at the next question.
  base::rodar(store->setProjetosEm({{"igual", 101}}));
  EXPECT_FALSE(projetosDasConversas(*estado).projetoRemovidoDaLista("igual"));
}

TEST_F(ProjetosDasConversasTest, ListProjectOfEachConversationFollowsThePageAndTheWorkspace) {
  auto a = gravarConversa("a", 30, "pa");
  auto b = gravarConversa("b", 20, "");
  base::rodar(db->upsertMessage(mensagem(a)));
  base::rodar(db->upsertMessage(mensagem(b)));
  base::rodar(listaDeConversas(*estado).refreshConversations());
  projetosDasConversas(*estado).projetosDoEspaco = {{"remota", "pr"}, {a.id(), "velho"}};
  EXPECT_EQ(projetosDasConversas(*estado)._projetoDaConversaNaLista(a.id()), "pa");
  EXPECT_EQ(projetosDasConversas(*estado)._projetoDaConversaNaLista(b.id()), "");
  EXPECT_EQ(projetosDasConversas(*estado)._projetoDaConversaNaLista("remota"), "pr");
  EXPECT_EQ(projetosDasConversas(*estado)._projetoDaConversaNaLista("nenhuma"), "");
  auto aberta = a;
  aberta.projeto = "agora";
  nucleo(*estado).current = aberta;
  EXPECT_EQ(projetosDasConversas(*estado)._projetoDaConversaNaLista(a.id()), "agora");
  nucleo(*estado).current.reset();

  // A new page replaces the cached map.
  auto c = gravarConversa("c", 40, "pc");
  base::rodar(db->upsertMessage(mensagem(c)));
  base::rodar(listaDeConversas(*estado).refreshConversations());
  EXPECT_EQ(projetosDasConversas(*estado)._projetoDaConversaNaLista(c.id()), "pc");

  const auto trabalho = projetosDasConversas(*estado).trabalhoDosProjetosNaLista({{a.id(), TrabalhoNaLista::parado},
                                                           {c.id(), TrabalhoNaLista::falhou},
                                                           {"remota", TrabalhoNaLista::rodando},
                                                           {b.id(), TrabalhoNaLista::rodando}});
  EXPECT_EQ(trabalho, (std::map<std::string, TrabalhoNaLista>{{"pa", TrabalhoNaLista::parado},
                                                              {"pc", TrabalhoNaLista::falhou},
                                                              {"pr", TrabalhoNaLista::rodando}}));
}

TEST_F(ProjetosDasConversasTest, MissingFolderWithoutConversationsIsArchived) {
  Projeto p;
  p.nome = "velho";
  p.pastaEstado = EstadoDaPasta{1000, 1};
  listaDeConversas(*estado).contaDaLista = sincronizacaoDaConta(*estado).contaDasConversas();
  EXPECT_TRUE(projetosDasConversas(*estado).projetoEstaArquivado(p));
  projetosDasConversas(*estado).nomesDoEspaco = {"velho"};
  EXPECT_FALSE(projetosDasConversas(*estado).projetoEstaArquivado(p));
  projetosDasConversas(*estado).nomesDoEspaco.clear();
  listaDeConversas(*estado).projetosComConversas = {"velho"};
  EXPECT_FALSE(projetosDasConversas(*estado).projetoEstaArquivado(p));
  listaDeConversas(*estado).projetosComConversas.clear();
  listaDeConversas(*estado).contaDaLista = "outra@conta";
  EXPECT_FALSE(projetosDasConversas(*estado).projetoEstaArquivado(p));
  listaDeConversas(*estado).contaDaLista = sincronizacaoDaConta(*estado).contaDasConversas();
  p.pastaEstado.reset();
  EXPECT_FALSE(projetosDasConversas(*estado).projetoEstaArquivado(p));
}

TEST(MotorDaCasaTest, CorrectsOnlyTheHouseEnginesToTheMode) {
  struct Caso {
    const char* motor;
    bool codigo;
    std::optional<std::string> esperado;
  };
  const Caso casos[] = {
      {"  zerezi ", true, "Tovrin"}, {"Tovrin", true, std::nullopt}, {"TOVRIN", false, "Zerezi"},
      {"Zerezi", false, std::nullopt}, {"gpt-5", true, std::nullopt}, {"", false, std::nullopt},
  };
  for (const auto& c : casos)
    EXPECT_EQ(ProjetosDasConversas::motorDaCasaCorrigido(c.motor, c.codigo), c.esperado) << c.motor;
}

} // namespace
} // namespace zerezi
