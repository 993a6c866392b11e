#include "app/projetos/projetos_das_conversas.hpp"

#include <gtest/gtest.h>

#include "core/projetos/projetos.hpp"
#include "core/terminal/terminal.hpp"
#include "data/registros/content_part.hpp"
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
    Conversation c(AppState::newId(), "", "", "", "t", 1, 1);
    c.zu = modo.zu;
    c.projeto = projeto;
    c.codigo = modo.codigo;
    return c;
  }
  Message mensagem(const Conversation& c, const std::string& role = "user") {
    return Message(AppState::newId(), c.id(), role, {ContentPart::text("oi")}, 2, 2);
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
    estado->current.reset();
    if (c.aberta) estado->current = conv;
    EXPECT_EQ(estado->modoCodigoDe(&conv), c.esperado);
  }
}

TEST_F(ProjetosDasConversasTest, CodeModeWithoutConversationAndInsideTheFence) {
  estado->current.reset();
  EXPECT_FALSE(estado->modoCodigoDe(nullptr));
  abrirProjetoNaTela();
  EXPECT_TRUE(estado->modoCodigoDe(nullptr));
  estado->naCercaDaDazudir = [] { return true; };
  EXPECT_FALSE(estado->modoCodigoDe(nullptr));
  estado->naCercaDaDazudir = nullptr;
  estado->current = conversa({.zu = true, .codigo = false}, ""); // the open conversation's ZU decides
  EXPECT_FALSE(estado->modoCodigoDe(nullptr));
  EXPECT_FALSE(estado->modoCodigo());
}

TEST_F(ProjetosDasConversasTest, ChoosingAProjectForAConversationThatAlreadyTalkedOpensANewOne) {
  auto velha = gravarConversa("velha", 10);
  base::rodar(db->upsertMessage(mensagem(velha)));
  estado->current = velha;
  base::rodar(estado->definirProjetoDaConversa("p"));
  ASSERT_TRUE(estado->current);
  EXPECT_NE(estado->current->id(), velha.id());
  EXPECT_EQ(base::rodar(db->getConversation(velha.id()))->projeto, "");

  // An untouched open conversation takes the project, in code mode.
  auto nova = gravarConversa("nova", 10);
  estado->current = nova;
  estado->messages.clear();
  base::rodar(estado->definirProjetoDaConversa("p"));
  auto gravada = base::rodar(db->getConversation(nova.id()));
  EXPECT_EQ(gravada->projeto, "p");
  EXPECT_TRUE(gravada->codigo);
  EXPECT_GT(gravada->updatedAt, 10);
  EXPECT_EQ(estado->current->projeto, "p");

  // With a project and messages it is locked: another project does nothing.
  estado->messages.push_back(mensagem(nova));
  base::rodar(estado->definirProjetoDaConversa("q"));
  EXPECT_EQ(base::rodar(db->getConversation(nova.id()))->projeto, "p");
}

TEST_F(ProjetosDasConversasTest, MovingRespectsThePlaceLockAndReportsAMissingRemote) {
  auto fundo = gravarConversa("fundo", 10, "a");
  base::rodar(estado->moverParaProjeto(fundo.id(), "b"));
  EXPECT_EQ(base::rodar(db->getConversation(fundo.id()))->projeto, "a");

  Projeto local;
  local.nome = "b";
  local.caminho = raiz_;
  base::rodar(Projetos::instance().registrarSemAbrir(local));
  auto aberta = gravarConversa("aberta", 10, "a");
  estado->current = aberta;
  estado->messages.clear();
  base::rodar(estado->moverParaProjeto(aberta.id(), "b"));
  teste::esperarAte([&] { return estado->_tarefasDosProjetos.emAndamento() == 0; });
  auto gravada = base::rodar(db->getConversation(aberta.id()));
  EXPECT_EQ(gravada->projeto, "b");
  EXPECT_TRUE(gravada->codigo);
  EXPECT_EQ(estado->current->projeto, "b");
  ASSERT_TRUE(Projetos::instance().atual);
  EXPECT_EQ(Projetos::instance().atual->nome, "b");
  auto* t = Terminais::instance().existente(aberta.id());
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->ultimaFalha, "Não encontrei esta pasta na sua conta; ressincronize e tente de novo.");

  base::rodar(estado->moverParaProjeto("nao-existe", "b")); // nothing to move
}

TEST_F(ProjetosDasConversasTest, AdoptsTheProjectOpenedOnScreenOnlyForAnUntouchedConversation) {
  auto c = gravarConversa("c", 10);
  estado->current = c;
  base::rodar(estado->adotarProjetoAberto("  "));
  EXPECT_EQ(estado->current->projeto, "");

  base::rodar(db->upsertMessage(mensagem(c)));
  base::rodar(estado->adotarProjetoAberto("tela"));
  EXPECT_EQ(base::rodar(db->getConversation(c.id()))->projeto, "");

  auto limpa = gravarConversa("limpa", 10);
  estado->current = limpa;
  estado->current->zu = true;
  base::rodar(estado->adotarProjetoAberto("tela"));
  EXPECT_EQ(estado->current->projeto, "");
  estado->current->zu = false;
  base::rodar(estado->adotarProjetoAberto(" tela"));
  auto gravada = base::rodar(db->getConversation(limpa.id()));
  EXPECT_EQ(gravada->projeto, " tela"); // kept as given
  EXPECT_TRUE(gravada->codigo);

  // Opening a project on screen reaches the open conversation through the hook.
  auto outra = gravarConversa("outra", 10);
  estado->current = outra;
  estado->_instalarGanchosDosProjetos();
  abrirProjetoNaTela();
  teste::esperarAte([&] { return estado->current->projeto == "tela"; });
  EXPECT_EQ(base::rodar(db->getConversation(outra.id()))->projeto, "tela");
  Projetos::instance().aoAbrirProjeto = nullptr;
  Projetos::instance().aoMudarEspaco = nullptr;
}

TEST_F(ProjetosDasConversasTest, ProjectIdAndRemovedProjects) {
  auto c = conversa({.zu = false, .codigo = false}, " sumiu ");
  EXPECT_EQ(estado->_projetoIdDaConversa(c), "legado:sumiu");
  c.projeto = "";
  EXPECT_EQ(estado->_projetoIdDaConversa(c), "");
  Projeto p;
  p.nome = "sumiu";
  p.caminho = "/x";
  base::rodar(Projetos::instance().registrarSemAbrir(p));
  c.projeto = "sumiu";
  EXPECT_EQ(estado->_projetoIdDaConversa(c), p.identidadeEstavel());

  base::rodar(store->setProjetosEm({{"igual", 100}, {"antes", 100}}));
  base::rodar(store->setProjetosApagados({{"igual", 100}, {"antes", 99}, {"sem_registro", 1}}));
  EXPECT_TRUE(estado->projetoRemovidoDaLista("igual"));
  EXPECT_FALSE(estado->projetoRemovidoDaLista("antes"));
  EXPECT_TRUE(estado->projetoRemovidoDaLista("sem_registro"));
  // A change of the stored maps is seen at the next question.
  base::rodar(store->setProjetosEm({{"igual", 101}}));
  EXPECT_FALSE(estado->projetoRemovidoDaLista("igual"));
}

TEST_F(ProjetosDasConversasTest, ListProjectOfEachConversationFollowsThePageAndTheWorkspace) {
  auto a = gravarConversa("a", 30, "pa");
  auto b = gravarConversa("b", 20, "");
  base::rodar(db->upsertMessage(mensagem(a)));
  base::rodar(db->upsertMessage(mensagem(b)));
  base::rodar(estado->refreshConversations());
  estado->projetosDoEspaco = {{"remota", "pr"}, {a.id(), "velho"}};
  EXPECT_EQ(estado->_projetoDaConversaNaLista(a.id()), "pa");
  EXPECT_EQ(estado->_projetoDaConversaNaLista(b.id()), "");
  EXPECT_EQ(estado->_projetoDaConversaNaLista("remota"), "pr");
  EXPECT_EQ(estado->_projetoDaConversaNaLista("nenhuma"), "");
  auto aberta = a;
  aberta.projeto = "agora";
  estado->current = aberta;
  EXPECT_EQ(estado->_projetoDaConversaNaLista(a.id()), "agora");
  estado->current.reset();

  // A new page replaces the cached map.
  auto c = gravarConversa("c", 40, "pc");
  base::rodar(db->upsertMessage(mensagem(c)));
  base::rodar(estado->refreshConversations());
  EXPECT_EQ(estado->_projetoDaConversaNaLista(c.id()), "pc");

  const auto trabalho = estado->trabalhoDosProjetosNaLista({{a.id(), TrabalhoNaLista::parado},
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
  estado->contaDaLista = estado->contaDasConversas();
  EXPECT_TRUE(estado->projetoEstaArquivado(p));
  estado->nomesDoEspaco = {"velho"};
  EXPECT_FALSE(estado->projetoEstaArquivado(p));
  estado->nomesDoEspaco.clear();
  estado->projetosComConversas = {"velho"};
  EXPECT_FALSE(estado->projetoEstaArquivado(p));
  estado->projetosComConversas.clear();
  estado->contaDaLista = "outra@conta";
  EXPECT_FALSE(estado->projetoEstaArquivado(p));
  estado->contaDaLista = estado->contaDasConversas();
  p.pastaEstado.reset();
  EXPECT_FALSE(estado->projetoEstaArquivado(p));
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
