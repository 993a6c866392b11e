#include "core/atalhos_compositor/comandos_salvos.hpp"

#include <gtest/gtest.h>
#include <glib.h>

#include <unistd.h>

#include <filesystem>

#include "base/tarefa.hpp"
#include "core/atalhos_compositor/atalhos_do_compositor.hpp"
#include "core/projetos/projetos.hpp"
#include "data/preferencias/store.hpp"
#include "tests/comum/arquivos.hpp"

namespace zerezi {
namespace {

namespace fs = std::filesystem;

class PastasDeComandos : public ::testing::Test {
protected:
  void SetUp() override {
    std::string modelo = (std::filesystem::temp_directory_path() / "comandos-XXXXXX").string();
    raiz = g_mkdtemp(modelo.data());
    pessoal = raiz + "/pessoa/comandos";
    projeto.nome = "Meu App";
    projeto.caminho = raiz + "/app";
    fs::create_directories(projeto.caminho + "/.zerezi/comandos");
  }
  void TearDown() override { fs::remove_all(raiz); }

  void pessoa(const std::string& arquivo, const std::string& conteudo) {
    fs::create_directories(pessoal);
    teste::escreverArquivo(pessoal + "/" + arquivo, conteudo);
  }
  void doProjeto(const std::string& arquivo, const std::string& conteudo) {
    teste::escreverArquivo(projeto.caminho + "/.zerezi/comandos/" + arquivo, conteudo);
  }
  std::vector<std::string> nomes(const std::vector<ComandoSalvo>& lista) {
    std::vector<std::string> r;
    for (const auto& c : lista) r.push_back(c.nome);
    return r;
  }

  std::string raiz, pessoal;
  Projeto projeto;
};

TEST(ComandoSalvo, ReadsTheDescriptionLineAndTheText) {
  auto c = ComandoSalvo::deTexto("Revisar", "  \n> Revisa o código  \nOlhe o diff.\n\nSeja breve.\n\n", false);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->nome, "revisar");
  EXPECT_EQ(c->descricao, "Revisa o código");
  EXPECT_EQ(c->texto, "Olhe o diff.\n\nSeja breve.");

  auto semDescricao = ComandoSalvo::deTexto("x", "\n  Só o texto \n", true);
  ASSERT_TRUE(semDescricao);
  EXPECT_EQ(semDescricao->descricao, "");
  EXPECT_EQ(semDescricao->texto, "Só o texto");
  EXPECT_TRUE(semDescricao->doProjeto);

  EXPECT_FALSE(ComandoSalvo::deTexto("vazio", " \n\t\n", false));
}

TEST(ComandoSalvo, NameRule) {
  for (const char* bom : {"a", "x1", "0-_", "abcdefghijklmnopqrstuvwxyz012345", " ok "})
    EXPECT_TRUE(ComandoSalvo::nomeAceitavel(bom)) << bom;
  for (const char* ruim : {"", "-a", "_a", "A", "a b", "abcdefghijklmnopqrstuvwxyz0123456", "../x", "a/b", "é"})
    EXPECT_FALSE(ComandoSalvo::nomeAceitavel(ruim)) << ruim;
}

TEST(ComandoSalvo, AppliesTheArgument) {
  ComandoSalvo com{.nome = "t", .texto = "Traduza {{argumento}} e {{argumento}}."};
  EXPECT_EQ(com.aplicar("  isto "), "Traduza isto e isto.");
  EXPECT_EQ(com.aplicar(""), "Traduza  e .");
  ComandoSalvo sem{.nome = "r", .texto = "Revise."};
  EXPECT_EQ(sem.aplicar(""), "Revise.");
  EXPECT_EQ(sem.aplicar(" a b "), "Revise.\n\na b");
}

TEST(AtalhosDoCompositor, ExpandsALeadingCommand) {
  const std::vector<ComandoSalvo> cs{{.nome = "rev", .texto = "Revise."}, {.nome = "tr", .texto = "T: {{argumento}}"}};
  struct Caso {
    const char* enviado;
    const char* esperado;
  } casos[] = {
      {"/rev", "Revise."},
      {"  \n/rev", "Revise."},
      {"/rev   várias   palavras  ", "Revise.\n\nvárias   palavras"},
      {"/tr\tlinha 1\nlinha 2", "T: linha 1\nlinha 2"},
      {"/rev\nmais", "/rev\nmais"},
      {"/nada x", "/nada x"},
      {"oi /rev", "oi /rev"},
      {"/Rev", "/Rev"},
  };
  for (const auto& c : casos) EXPECT_EQ(AtalhosDoCompositor::expandir(c.enviado, cs), c.esperado) << c.enviado;
}

TEST_F(PastasDeComandos, LoadsBothFoldersUnderTheNameRule) {
  pessoa("REVISAR.MD", "> Revisão\nRevise.");
  pessoa("-ruim.md", "x");
  pessoa(std::string(33, 'a') + ".md", "x");
  pessoa("vazio.md", "  \n");
  pessoa("nota.txt", "x");
  fs::create_directories(pessoal + "/pasta.md");
  doProjeto("deploy.md", "Faça o deploy.");
  ComandosSalvos comandos(pessoal);
  int avisos = 0;
  comandos.adicionarOuvinte([&] { ++avisos; });
  auto lista = base::rodar(comandos.carregar(projeto));
  EXPECT_EQ(nomes(lista), (std::vector<std::string>{"meu-app:deploy", "revisar"}));
  EXPECT_EQ(avisos, 1);
  EXPECT_TRUE(lista[0].doProjeto);
  EXPECT_EQ(lista[1].descricao, "Revisão");

  // A network folder's commands are not read.
  Projeto rede = projeto;
  rede.onde = OndeMora::rede;
  EXPECT_EQ(nomes(base::rodar(comandos.carregar(rede))), (std::vector<std::string>{"revisar"}));
}

TEST_F(PastasDeComandos, TheProjectNeverReplacesThePersonsCommand) {
  pessoa("x.md", "meu texto");
  doProjeto("x.md", "texto do repositório");
  ComandosSalvos comandos(pessoal);
  auto lista = base::rodar(comandos.carregar(projeto));
  ASSERT_EQ(nomes(lista), (std::vector<std::string>{"meu-app:x", "x"}));
  EXPECT_EQ(AtalhosDoCompositor::expandir("/x", lista), "meu texto");
  EXPECT_EQ(AtalhosDoCompositor::expandir("/meu-app:x", lista), "texto do repositório");

  // Both are offered, the person's first, the project's under its project's name.
  struct Caso {
    const char* digitado;
    std::vector<std::string> insercoes;
  } casos[] = {
      {"/x", {"/x ", "/meu-app:x "}},
      {"/", {"/meu-app:x ", "/x "}},
      {"/m", {"/meu-app:x "}},
      {"/meu-app:", {"/meu-app:x "}},
      {"/y", {}},
  };
  for (const auto& c : casos) {
    const std::string texto = c.digitado;
    std::vector<std::string> insercoes;
    for (const auto& s : AtalhosDoCompositor::sugerir(lista, static_cast<long>(texto.size()), {}, nullptr, texto).sugestoes)
      insercoes.push_back(s.insercao);
    EXPECT_EQ(insercoes, c.insercoes) << c.digitado;
  }
}

// Whether or not the person has a command of that name, a bare "/name" never
// sends the repository's text: once the person's own file is gone (or cannot
// be read) the project's stays under its project's name.
TEST_F(PastasDeComandos, AProjectCommandNeverTakesABareName) {
  doProjeto("x.md", "texto do repositório");
  doProjeto("deploy.md", "Faça o deploy.");
  pessoa("x.md", "meu texto");
  ComandosSalvos comandos(pessoal);
  base::rodar(comandos.carregar(projeto));
  base::rodar(comandos.remover("x"));
  for (int vez = 0; vez < 2; ++vez) {
    SCOPED_TRACE(vez ? "reloaded" : "after the removal");
    EXPECT_EQ(nomes(comandos.itens()), (std::vector<std::string>{"meu-app:deploy", "meu-app:x"}));
    EXPECT_EQ(AtalhosDoCompositor::expandir("/x", comandos.itens()), "/x");
    EXPECT_EQ(AtalhosDoCompositor::expandir("/deploy agora", comandos.itens()), "/deploy agora");
    EXPECT_EQ(AtalhosDoCompositor::expandir("/meu-app:deploy", comandos.itens()), "Faça o deploy.");
    base::rodar(comandos.carregar(projeto));
  }
  if (geteuid() == 0) return; // root reads any file
  pessoa("x.md", "meu texto");
  fs::permissions(pessoal + "/x.md", fs::perms::none);
  base::rodar(comandos.carregar(projeto));
  fs::permissions(pessoal + "/x.md", fs::perms::owner_all);
  EXPECT_EQ(AtalhosDoCompositor::expandir("/x", comandos.itens()), "/x");
}

TEST_F(PastasDeComandos, SavingKeepsTheProjectCommandBesideAndRemovingDeletesOnlyItsOwnFile) {
  doProjeto("x.md", "do repositório");
  ComandosSalvos comandos(pessoal);
  base::rodar(comandos.carregar(projeto));
  auto salvo = base::rodar(comandos.salvar(" Minha ", " X ", " meu texto \n"));
  EXPECT_EQ(salvo.nome, "x");
  EXPECT_FALSE(salvo.doProjeto);
  EXPECT_EQ(teste::lerArquivo(pessoal + "/x.md"), "> Minha\nmeu texto\n");
  EXPECT_EQ(nomes(comandos.itens()), (std::vector<std::string>{"meu-app:x", "x"}));
  EXPECT_EQ(AtalhosDoCompositor::expandir("/x", comandos.itens()), "meu texto");

  base::rodar(comandos.salvar("", "y", "sem descrição"));
  EXPECT_EQ(teste::lerArquivo(pessoal + "/y.md"), "sem descrição\n");

  base::rodar(comandos.remover("x"));
  EXPECT_FALSE(fs::exists(pessoal + "/x.md"));
  EXPECT_EQ(nomes(comandos.itens()), (std::vector<std::string>{"meu-app:x", "y"}));
  EXPECT_TRUE(fs::exists(projeto.caminho + "/.zerezi/comandos/x.md"));

  // A name that is not a command never reaches the file system.
  teste::escreverArquivo(raiz + "/pessoa/alvo.md", "fica");
  base::rodar(comandos.remover("../alvo"));
  EXPECT_TRUE(fs::exists(raiz + "/pessoa/alvo.md"));
}

TEST_F(PastasDeComandos, SavingRefusesABadNameOrAnEmptyText) {
  ComandosSalvos comandos(pessoal);
  EXPECT_THROW(base::rodar(comandos.salvar("", "Com Espaço", "x")), ErroDeFormato);
  EXPECT_THROW(base::rodar(comandos.salvar("", "../fora", "x")), ErroDeFormato);
  EXPECT_THROW(base::rodar(comandos.salvar("d", "ok", " \n ")), ErroDeFormato);
  EXPECT_FALSE(fs::exists(pessoal + "/ok.md"));
  EXPECT_TRUE(comandos.itens().empty());
}

TEST_F(PastasDeComandos, AFolderThatCannotBeListedFailsTheLoadAndKeepsTheList) {
  pessoa("a.md", "A");
  ComandosSalvos comandos(pessoal);
  base::rodar(comandos.carregar(std::nullopt));
  ASSERT_EQ(comandos.itens().size(), 1u);
  if (geteuid() == 0) GTEST_SKIP() << "root lists any folder";
  fs::permissions(pessoal, fs::perms::none);
  EXPECT_ANY_THROW(base::rodar(comandos.carregar(std::nullopt)));
  fs::permissions(pessoal, fs::perms::owner_all);
  EXPECT_EQ(comandos.itens().size(), 1u);
}

} // namespace
} // namespace zerezi
