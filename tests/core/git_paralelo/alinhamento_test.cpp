// A fresh worktree made byte-identical to the project and its private index
// refreshed, on real repositories in temporary folders.
#include <glib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "core/git_paralelo/alinhamento_worktree.hpp"
#include "tests/comum/arquivos.hpp"
#include "tests/comum/laco.hpp"

namespace zerezi {
namespace {

namespace fs = std::filesystem;

class AlinhamentoDaArea : public ::testing::Test {
protected:
  void SetUp() override {
    char* p = g_dir_make_tmp("alinhamento-XXXXXX", nullptr);
    raiz = fs::canonical(p).string();
    g_free(p);
    projeto = raiz + "/projeto";
    area = raiz + "/area";
    fs::create_directories(projeto);
    git("init -q -b main");
    git("config user.email pessoa@exemplo.com");
    git("config user.name Pessoa");
  }
  void TearDown() override { fs::remove_all(raiz); }

  std::string git(const std::string& args, const std::string& pasta = {}) {
    auto s = teste::saidaDoGit(pasta.empty() ? projeto : pasta, args);
    while (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
  }
  void escrever(const std::string& caminho, const std::string& conteudo) {
    fs::create_directories(fs::path(caminho).parent_path());
    teste::escreverArquivo(caminho, conteudo);
  }
  void commitEArea() {
    git("add -A");
    git("commit -q -m inicial");
    git("worktree add -q --detach '" + area + "' HEAD");
  }
  static PrazoDoAlinhamento prazo() { return std::chrono::steady_clock::now() + std::chrono::seconds(30); }
  std::string falhaDe(std::vector<std::string> reescritos, const std::string& pasta = {}) {
    try {
      base::rodar(refrescarIndicePrivado(pasta.empty() ? area : pasta, std::move(reescritos), [] {}, prazo()));
    } catch (const std::runtime_error& e) {
      return e.what();
    }
    return {};
  }
  Projeto projetoLocal() {
    Projeto p;
    p.nome = "projeto";
    p.caminho = projeto;
    return p;
  }
  std::string alinhar() {
    try {
      auto foto = FotoArquivosRuntime::capturarAqui(projeto);
      base::rodar(alinharAreaAoProjeto(projeto, area, projetoLocal(), std::move(foto)));
    } catch (const std::exception& e) {
      return e.what();
    }
    return {};
  }

  std::string raiz, projeto, area;
};

TEST_F(AlinhamentoDaArea, IndicePrivadoSemFiltrosNemMudancaDaArvore) {
  escrever(projeto + "/a.txt", "alfa\n");
  escrever(projeto + "/b.txt", "beta\n");
  escrever(projeto + "/.gitattributes", "*.txt filter=lfs\n");
  commitEArea();
  const std::string marca = raiz + "/filtro-rodou";
  git("config filter.lfs.clean \"sh -c 'touch " + marca + "; cat'\"");
  git("config filter.lfs.required true");
  // Nothing rewritten: no git at all (a folder without .git would fail).
  EXPECT_EQ(falhaDe({}, raiz + "/nao-existe"), "");
  EXPECT_EQ(falhaDe({"a.txt", "b.txt"}), "");
  EXPECT_FALSE(fs::exists(marca));
  EXPECT_EQ(git("diff-index --cached --quiet HEAD && echo igual", area), "igual");

  escrever(area + "/a.txt", "outra coisa\n");
  EXPECT_EQ(falhaDe({"a.txt"}), "checkpoint_private_index_changed");
  EXPECT_FALSE(fs::exists(marca));
  // The project's own checkout has a .git folder, not a worktree's file.
  EXPECT_EQ(falhaDe({"a.txt"}, projeto), "checkpoint_private_index_unavailable");
  git("config \"filter.com espaco.clean\" cat");
  EXPECT_EQ(falhaDe({"b.txt"}), "checkpoint_filter_config_unavailable");
}

TEST_F(AlinhamentoDaArea, MilharesDeCaminhosVaoEmLotes) {
  std::vector<std::string> caminhos;
  for (int i = 0; i < 2000; ++i) {
    std::string nome = "pasta-com-um-nome-razoavelmente-comprido/arquivo-" + std::to_string(i);
    nome += std::string(60 - nome.size(), 'x');
    caminhos.push_back(nome);
    escrever(projeto + "/" + nome, std::to_string(i));
  }
  commitEArea();
  EXPECT_EQ(falhaDe(caminhos), "");
}

TEST_F(AlinhamentoDaArea, GitLimitadoFalhaSemMotivoPassandoDoTetoOuDoPrazo) {
  std::string grande(9 * 1024 * 1024, 'g');
  escrever(projeto + "/grande.bin", grande);
  commitEArea();
  const auto passou = base::rodar(
      gitPrivadoLimitado(projeto, {"rev-parse", "HEAD"}, std::chrono::steady_clock::now() - std::chrono::seconds(1)));
  EXPECT_FALSE(passou.ok);
  EXPECT_FALSE(passou.codigo);
  const auto cheio = base::rodar(gitPrivadoLimitado(projeto, {"show", "HEAD:grande.bin"}, prazo()));
  EXPECT_FALSE(cheio.ok);
  EXPECT_EQ(cheio.saida, "");
  const auto ok = base::rodar(gitPrivadoLimitado(projeto, {"rev-parse", "HEAD^{tree}"}, prazo()));
  EXPECT_TRUE(ok.ok);
  EXPECT_EQ(ok.codigo, 0);
  EXPECT_EQ(ok.saida.size(), 41u);
}

TEST_F(AlinhamentoDaArea, AreaGanhaOsBytesEPermissoesDoProjeto) {
  escrever(projeto + "/.gitattributes", "*.txt text eol=crlf\n");
  escrever(projeto + "/a.txt", "um\ndois\n");
  escrever(projeto + "/b.sh", "echo b\n");
  commitEArea();
  // Checkout wrote other bytes than the project holds; a copy lost its mode.
  ASSERT_EQ(teste::lerArquivo(area + "/a.txt"), "um\r\ndois\r\n");
  ::chmod((area + "/b.sh").c_str(), 0600);
  EXPECT_EQ(alinhar(), "");
  EXPECT_EQ(teste::lerArquivo(area + "/a.txt"), "um\ndois\n");
  struct stat st {};
  ASSERT_EQ(::stat((area + "/b.sh").c_str(), &st), 0);
  struct stat doProjeto {};
  ASSERT_EQ(::stat((projeto + "/b.sh").c_str(), &doProjeto), 0);
  EXPECT_EQ(st.st_mode & 0777, doProjeto.st_mode & 0777);
  EXPECT_EQ(git("write-tree", area), git("rev-parse HEAD^{tree}"));
}

// The photograph handed back is the area's start for every later
// inspection: after rewrites it must hold what the disk holds, not what
// checkout wrote.
TEST_F(AlinhamentoDaArea, AFotoDaAreaDevolvidaMostraOQueFoiReescrito) {
  escrever(projeto + "/.gitattributes", "*.txt text eol=crlf\n");
  escrever(projeto + "/a.txt", "um\ndois\n");
  escrever(projeto + "/b.sh", "echo b\n");
  escrever(projeto + "/c.md", "igual\n");
  ::chmod((projeto + "/b.sh").c_str(), 0755);
  commitEArea();
  ::chmod((area + "/b.sh").c_str(), 0600);
  const auto doProjeto = FotoArquivosRuntime::capturarAqui(projeto);
  const auto devolvida = base::rodar(alinharAreaAoProjeto(projeto, area, projetoLocal(), doProjeto));
  const auto noDisco = FotoArquivosRuntime::capturarAqui(area);
  EXPECT_EQ(devolvida.conteudos, noDisco.conteudos);
  EXPECT_EQ(devolvida.modos, noDisco.modos);
  EXPECT_EQ(devolvida.modos.at(area + "/b.sh"), 0755);
  EXPECT_TRUE(FotoArquivosRuntime::diferencas(devolvida, noDisco).empty());
}

TEST_F(AlinhamentoDaArea, ProjetoEditadoDuranteOPreparoFalha) {
  escrever(projeto + "/a.txt", "um\n");
  commitEArea();
  auto foto = FotoArquivosRuntime::capturarAqui(projeto);
  std::string falha = "nenhuma";
  auto correr = [&]() -> base::Tarefa<void> {
    try {
      auto t = alinharAreaAoProjeto(projeto, area, projetoLocal(), foto);
      co_await std::move(t);
      falha.clear();
    } catch (const std::exception& e) {
      falha = e.what();
    }
  };
  base::disparar(correr(), "alinhar");
  escrever(projeto + "/a.txt", "mudou no meio\n");
  ASSERT_TRUE(teste::esperarAte([&] { return falha != "nenhuma"; }, std::chrono::seconds(30)));
  EXPECT_EQ(falha, "checkpoint_project_changed_during_setup");
}

} // namespace
} // namespace zerezi
