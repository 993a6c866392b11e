// The project index over real folders: what it walks and leaves out, what a
// second map reads again and what it keeps, the stored file, and the git
// history counts of a real repository.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "core/inteligencia/construcao_do_mapa.hpp"
#include "core/inteligencia/inteligencia_projeto.hpp"
#include "tests/comum/arquivos.hpp"
#include "tests/comum/laco.hpp"

namespace teste_indice_de_projeto {

namespace fs = std::filesystem;
using namespace zerezi;
using namespace std::chrono_literals;
using Strings = std::vector<std::string>;

class IndiceDeProjeto : public ::testing::Test {
protected:
  void SetUp() override {
    gchar* d = g_dir_make_tmp("zerezi-indice-XXXXXX", nullptr);
    pasta_ = d;
    g_free(d);
    raiz_ = pasta_ + "/projeto";
    fs::create_directories(raiz_);
    indice_ = std::make_unique<InteligenciaProjeto>();
    indice_->pastaDosIndicesFixa = pasta_ + "/indices";
    indice_->agora = [this] { return agora_; };
  }
  void TearDown() override {
    indice_.reset();
    std::error_code e;
    fs::remove_all(pasta_, e);
  }

  void escrever(const std::string& rel, const std::string& texto) {
    fs::create_directories(fs::path(raiz_ + "/" + rel).parent_path());
    teste::escreverArquivo(raiz_ + "/" + rel, texto);
  }
  Projeto projeto(OndeMora onde = OndeMora::local) const {
    Projeto p;
    p.nome = "p";
    p.caminho = raiz_ + "/";
    p.onde = onde;
    return p;
  }
  std::shared_ptr<const MapaDoProjeto> mapear(InteligenciaProjeto& i) { return base::rodar(i.mapear(projeto())); }
  std::shared_ptr<const MapaDoProjeto> mapear() { return mapear(*indice_); }
  static Strings caminhos(const MapaDoProjeto& m) {
    Strings r;
    for (const auto& a : m.arquivos) r.push_back(a.caminho);
    return r;
  }
  static const ArquivoIndexado* entrada(const MapaDoProjeto& m, const std::string& caminho) {
    for (const auto& a : m.arquivos)
      if (a.caminho == caminho) return &a;
    return nullptr;
  }
  // Sets a file's modification time, so that a change can keep its size and time.
  void tocar(const std::string& rel, std::int64_t segundos) {
    struct timespec t[2] = {{segundos, 0}, {segundos, 0}};
    ::utimensat(AT_FDCWD, (raiz_ + "/" + rel).c_str(), t, 0);
  }
  std::string arquivoDoIndice() const { return indice_->_arquivoDoIndice(raiz_); }

  std::string pasta_, raiz_;
  std::unique_ptr<InteligenciaProjeto> indice_;
  InteligenciaProjeto::Relogio::time_point agora_ = InteligenciaProjeto::Relogio::now();
};

TEST_F(IndiceDeProjeto, TheWalkLeavesOutIgnoredFilesAndReadsTheRest) {
  escrever(".gitignore", "*.log\n!keep.log\nout/\n");
  escrever(".zereziignore", "rascunho.md\n");
  escrever("src/app.ts", "import { b } from './b';\nclass App {}\n");
  escrever("src/b.ts", "export function b() {}\n");
  escrever("src/.env.local", "SEGREDO=1\n");
  escrever("node_modules/x/index.js", "module.exports = 1;\n");
  escrever("a/x.log", "x\n");
  escrever("a/keep.log", "k\n");
  escrever("out/gerado.js", "x\n");
  escrever("rascunho.md", "x\n");
  escrever("binario.txt", std::string("a\0b", 3));
  escrever("latin1.txt", "ol\xE1\n");
  escrever("test/app_test.py", "def test_app():\n  pass\n");
  escrever("package.json", R"({"scripts":{"test":"jest"},"dependencies":{"express":"4"}})");
  fs::create_symlink(raiz_ + "/src/b.ts", raiz_ + "/ligacao.ts");
  fs::create_directory_symlink(raiz_ + "/src", raiz_ + "/pasta-ligada");

  const auto m = mapear();
  ASSERT_TRUE(m);
  EXPECT_EQ(m->raiz, raiz_);
  EXPECT_EQ(caminhos(*m), (Strings{".gitignore", ".zereziignore", "a/keep.log", "package.json", "src/app.ts", "src/b.ts",
                                   "test/app_test.py"}));
  const auto* app = entrada(*m, "src/app.ts");
  ASSERT_TRUE(app);
  EXPECT_EQ(app->linguagem, "TypeScript");
  EXPECT_EQ(app->simbolos, Strings{"class App · linha 2"});
  EXPECT_EQ(app->importacoes, Strings{"./b"});
  EXPECT_EQ(app->tamanho, static_cast<std::int64_t>(fs::file_size(raiz_ + "/src/app.ts")));
  EXPECT_TRUE(entrada(*m, "test/app_test.py")->teste);
  EXPECT_EQ(m->linguagens, (ContagemOrdenada{{"JSON", 1}, {"TypeScript", 2}, {"Python", 1}}));
  EXPECT_EQ(m->marcadores, Strings{"package.json"});
  EXPECT_EQ(m->comandos, Strings{"npm run test"});
  EXPECT_EQ(m->dependencias, Strings{"express"});
  EXPECT_FALSE(m->truncado);
  EXPECT_EQ(indice_->construcoes[raiz_].lidos, 7u);

  // The stored file is the map.
  const auto guardado = nlohmann::ordered_json::parse(teste::lerArquivo(arquivoDoIndice()));
  EXPECT_EQ(guardado, m->toJson());
  EXPECT_EQ(fs::path(arquivoDoIndice()).filename().string().size(), 64u + 5u);
}

TEST_F(IndiceDeProjeto, ASecondMapReadsOnlyWhatChangedOrWasReported) {
  escrever("a.ts", "class A {}\n");
  escrever("b.ts", "class B {}\n");
  escrever("c.ts", "class C {}\n");
  for (const char* f : {"a.ts", "b.ts", "c.ts"}) tocar(f, 1700000000);
  ASSERT_TRUE(mapear());
  EXPECT_EQ(indice_->construcoes[raiz_].lidos, 3u);

  // Within two minutes the map in memory serves, without a walk.
  escrever("novo.ts", "class Novo {}\n");
  agora_ += 119s;
  EXPECT_EQ(caminhos(*mapear()), (Strings{"a.ts", "b.ts", "c.ts"}));

  // Changed (other size), same size and time but reported, deleted, new.
  escrever("a.ts", "class A2 {}\n");
  escrever("b.ts", "class X {}\n");
  tocar("b.ts", 1700000000);
  fs::remove(raiz_ + "/c.ts");
  indice_->invalidar(projeto(), "b.ts");
  const auto m = mapear();
  ASSERT_TRUE(m);
  EXPECT_EQ(caminhos(*m), (Strings{"a.ts", "b.ts", "novo.ts"}));
  EXPECT_EQ(entrada(*m, "a.ts")->simbolos, Strings{"class A2 · linha 1"});
  EXPECT_EQ(entrada(*m, "b.ts")->simbolos, Strings{"class X · linha 1"});
  EXPECT_EQ(indice_->construcoes[raiz_].lidos, 3u);
  EXPECT_EQ(indice_->construcoes[raiz_].mantidos, 0u);

  // An unreported change that keeps size and time is not seen; nothing is read.
  tocar("novo.ts", 1700000000);
  tocar("a.ts", 1700000000);
  agora_ += 121s;
  auto antes = mapear();
  escrever("a.ts", "class A3 {}\n");
  tocar("a.ts", 1700000000);
  agora_ += 121s;
  const auto depois = mapear();
  EXPECT_EQ(indice_->construcoes[raiz_].lidos, 0u);
  EXPECT_EQ(indice_->construcoes[raiz_].mantidos, 3u);
  EXPECT_EQ(entrada(*depois, "a.ts")->simbolos, Strings{"class A2 · linha 1"});
  EXPECT_NE(depois->atualizadoEm, antes->atualizadoEm);
}

TEST_F(IndiceDeProjeto, ReportedChangesOutsideTheRootOrOfRemoteProjectsChangeNothing) {
  escrever("a.ts", "class A {}\n");
  ASSERT_TRUE(mapear());
  const std::string raiz = indice::_normalizar(raiz_);
  ASSERT_TRUE(indice_->mapasEmMemoria.contains(raiz));

  indice_->invalidar(projeto(), pasta_ + "/fora.ts");
  indice_->invalidar(projeto(), "../fora.ts");
  indice_->invalidar(projeto(OndeMora::ssh), "a.ts");
  indice_->invalidar(std::nullopt, raiz_ + "/a.ts");
  EXPECT_TRUE(indice_->mapasEmMemoria.contains(raiz));
  EXPECT_TRUE(indice_->alteracoesPendentes.empty());

  indice_->invalidar(projeto(), raiz_);
  indice_->invalidar(projeto(), raiz_ + "/src/../a.ts");
  EXPECT_FALSE(indice_->mapasEmMemoria.contains(raiz));
  EXPECT_EQ(indice_->alteracoesPendentes[raiz], (std::set<std::string>{".", "a.ts"}));
  ASSERT_TRUE(mapear());
  EXPECT_FALSE(indice_->alteracoesPendentes.contains(raiz));

  // SSH and LAN projects and a missing folder have no map and write nothing.
  for (OndeMora onde : {OndeMora::ssh, OndeMora::rede}) EXPECT_FALSE(base::rodar(indice_->mapear(projeto(onde))));
  Projeto sumido = projeto();
  sumido.caminho = pasta_ + "/sumido";
  EXPECT_FALSE(base::rodar(indice_->mapear(sumido)));
  std::size_t arquivos = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(indice_->pastaDosIndicesFixa)) ++arquivos;
  EXPECT_EQ(arquivos, 1u);
}

TEST_F(IndiceDeProjeto, TheStoredFileServesAFreshIndexAndAnUnusableOneIsRewritten) {
  escrever("a.ts", "class A {}\n");
  escrever("b.py", "def b():\n  pass\n");
  const auto primeiro = mapear();
  ASSERT_TRUE(primeiro);

  InteligenciaProjeto outro;
  outro.pastaDosIndicesFixa = indice_->pastaDosIndicesFixa;
  const auto relido = mapear(outro);
  ASSERT_TRUE(relido);
  EXPECT_EQ(outro.construcoes[raiz_].lidos, 0u);
  EXPECT_EQ(outro.construcoes[raiz_].mantidos, 2u);
  EXPECT_EQ(relido->arquivos.size(), 2u);
  EXPECT_EQ(entrada(*relido, "b.py")->simbolos, Strings{"def b · linha 1"});

  for (const std::string& ruim : {std::string(R"({"versao":2,"raiz":")") + raiz_ + R"(","arquivos":[]})",
                                 std::string("{não é json"),
                                 std::string(R"({"versao":1,"raiz":"/outra","arquivos":[]})")}) {
    teste::escreverArquivo(arquivoDoIndice(), ruim);
    InteligenciaProjeto novo;
    novo.pastaDosIndicesFixa = indice_->pastaDosIndicesFixa;
    ASSERT_TRUE(mapear(novo)) << ruim;
    EXPECT_EQ(novo.construcoes[raiz_].lidos, 2u) << ruim;
    const auto j = nlohmann::json::parse(teste::lerArquivo(arquivoDoIndice()));
    EXPECT_EQ(j["versao"], 1);
    EXPECT_EQ(j["raiz"], raiz_);
  }
  EXPECT_FALSE(fs::exists(arquivoDoIndice() + ".tmp"));

  // The instance that wrote the file reads it again once someone else changed it.
  ASSERT_TRUE(mapear());
  teste::escreverArquivo(arquivoDoIndice(), R"({"versao":1,"raiz":")" + raiz_ + R"(","arquivos":[]})");
  indice_->invalidar(projeto(), "a.ts");
  ASSERT_TRUE(mapear());
  EXPECT_EQ(indice_->construcoes[raiz_].lidos, 2u);
}

TEST_F(IndiceDeProjeto, FileLimitsBySizeAndCount) {
  escrever("cabe.txt", std::string(indice::kMaiorArquivo, 'a'));
  escrever("grande.txt", std::string(indice::kMaiorArquivo + 1, 'a'));
  auto m = mapear();
  EXPECT_EQ(caminhos(*m), Strings{"cabe.txt"});

  fs::remove(raiz_ + "/grande.txt");
  for (std::size_t i = 1; i < indice::kMaximoDeArquivos; ++i) escrever("f/" + std::to_string(10000 + i) + ".txt", "");
  indice_->invalidar(projeto(), ".");
  m = mapear();
  EXPECT_EQ(m->arquivos.size(), indice::kMaximoDeArquivos);
  EXPECT_FALSE(m->truncado);

  // One more eligible file, even a too large one, stops the walk.
  escrever("zz.txt", std::string(indice::kMaiorArquivo + 1, 'a'));
  escrever("node_modules/nao-conta.txt", "");
  indice_->invalidar(projeto(), ".");
  m = mapear();
  EXPECT_EQ(m->arquivos.size(), indice::kMaximoDeArquivos);
  EXPECT_TRUE(m->truncado);
  EXPECT_NE(m->contextoPara("").find("arquivos indexados, índice limitado"), std::string::npos);
}

void git(const std::string& pasta, const std::string& args) {
  const std::string cmd = "git -C '" + pasta + "' -c user.email=p@x -c user.name=P -c commit.gpgsign=false " + args +
                          " >/dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

TEST_F(IndiceDeProjeto, GitHistoryCountsComeFromARealRepositoryAfterTheMap) {
  git(raiz_, "init -q");
  escrever("a.ts", "class A {}\n");
  escrever("b.ts", "class B {}\n");
  git(raiz_, "add -A");
  git(raiz_, "commit -q -m um");
  for (int i = 0; i < 3; ++i) {
    escrever("a.ts", "class A" + std::to_string(i) + " {}\n");
    git(raiz_, "commit -q -am mais");
  }
  escrever("fora.ts", "class F {}\n");
  git(raiz_, "add fora.ts");
  git(raiz_, "commit -q -m fora");
  fs::remove(raiz_ + "/fora.ts");

  const auto m = mapear();
  ASSERT_TRUE(m);
  // The map returned does not wait for git; the next one from memory has it.
  EXPECT_TRUE(m->atividadeGit.empty());
  const std::string raiz = indice::_normalizar(raiz_);
  ASSERT_TRUE(teste::esperarAte([&] { return !indice_->mapasEmMemoria[raiz].mapa->atividadeGit.empty(); }));
  const auto comHistorico = mapear();
  EXPECT_EQ(comHistorico->atividadeGit, (ContagemOrdenada{{"a.ts", 4}, {"b.ts", 1}}));
  EXPECT_EQ(comHistorico->atualizadoEm, m->atualizadoEm);
  const auto j = nlohmann::json::parse(teste::lerArquivo(arquivoDoIndice()));
  EXPECT_EQ(j["atividade_git"], (nlohmann::json{{"a.ts", 4}, {"b.ts", 1}}));
  EXPECT_FALSE(fs::exists(arquivoDoIndice() + ".git.tmp"));

  // A rebuild keeps the counts of the stored map.
  indice_->invalidar(projeto(), "a.ts");
  EXPECT_EQ(mapear()->atividadeGit, comHistorico->atividadeGit);
}

TEST_F(IndiceDeProjeto, ALinkedWorkTreeOrAChangeReportedMeanwhileGetsNoHistory) {
  git(raiz_, "init -q");
  escrever("a.ts", "class A {}\n");
  git(raiz_, "add -A");
  git(raiz_, "commit -q -m um");

  // A change reported while git runs: the counts are not written over it.
  ASSERT_TRUE(mapear());
  indice_->invalidar(projeto(), "a.ts");
  teste::girar(500ms);
  EXPECT_FALSE(nlohmann::json::parse(teste::lerArquivo(arquivoDoIndice())).contains("atividade_git"));

  const std::string arvore = pasta_ + "/arvore";
  git(raiz_, "worktree add -q '" + arvore + "'");
  ASSERT_TRUE(fs::is_regular_file(arvore + "/.git"));
  Projeto ligada = projeto();
  ligada.caminho = arvore;
  ASSERT_TRUE(base::rodar(indice_->mapear(ligada)));
  teste::girar(500ms);
  EXPECT_TRUE(indice_->mapasEmMemoria[arvore].mapa->atividadeGit.empty());
}

} // namespace teste_indice_de_projeto
