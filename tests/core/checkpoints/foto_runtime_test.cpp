// The photographs of a project taken around a shell command, and the turn
// checkpoint built from them: a command's edits are undone byte for byte.
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "base/tarefa.hpp"
#include "core/checkpoints/checkpoint_runtime_do_turno.hpp"
#include "core/checkpoints/checkpoints.hpp"
#include "core/checkpoints/foto_arquivos_runtime.hpp"
#include "core/projetos/projetos.hpp"
#include "tests/comum/laco.hpp"
#include "tests/core/checkpoints/apoio_do_cofre.hpp"
#include "tests/core/checkpoints/turno_de_comandos.hpp"

namespace zerezi {
namespace {

using namespace teste_cofre;

class FotoRuntime : public ::testing::Test {
protected:
  void SetUp() override {
    base_ = pastaTemporaria("foto_runtime_");
    repo_ = base_ + "/repo";
    fs::create_directories(repo_ + "/src");
    cofre_ = std::make_unique<Checkpoints>(base_ + "/suporte/checkpoints");
    projeto_.nome = "repo";
    projeto_.caminho = repo_;
    git(repo_, "init -q -b principal");
    escrever(r("a.txt"), "alfa\n");
    escrever(r("src/b.sh"), "echo b\n", 0750);
    escrever(r("intocado.txt"), "fica\n");
    escrever(r("apagar.txt"), std::string("bin\0rio", 7));
    fs::create_directories(repo_ + "/node_modules/x");
    escrever(r("node_modules/x/i.js"), "ignorado\n");
    fs::create_symlink("a.txt", r("link"));
  }
  void TearDown() override {
    FotoArquivosRuntime::limites() = {};
    fs::remove_all(base_);
  }
  std::string r(const std::string& nome) const { return repo_ + "/" + nome; }

  std::string base_, repo_;
  std::unique_ptr<Checkpoints> cofre_;
  Projeto projeto_;
};

TEST_F(FotoRuntime, OQueUmComandoMudaEntraNoCheckpointEODesfazerDevolveCadaByte) {
  const auto antes = base::rodar(FotoArquivosRuntime::capturar(repo_));
  std::vector<std::string> caminhos;
  for (const auto& [c, b] : antes.conteudos) caminhos.push_back(c);
  EXPECT_EQ(caminhos, (std::vector<std::string>{r("a.txt"), r("apagar.txt"), r("intocado.txt"), r("src/b.sh")}))
      << "sorted walk, without .git nor node_modules, links not followed";
  EXPECT_EQ(antes.links.at(r("link")), "a.txt");
  EXPECT_EQ(antes.modos.at(r("src/b.sh")), 0750);

  std::optional<CheckpointDoTurno> guardado;
  int salvos = 0;
  int validacoes = 0;
  CheckpointRuntimeDoTurno runtime(
      "turno-cmd", [&] { ++validacoes; }, [&] { return guardado; },
      [&](CheckpointDoTurno c) -> base::Tarefa<void> {
        guardado = std::move(c);
        ++salvos;
        co_return;
      },
      cofre_.get());
  base::rodar(runtime.preparar(antes.conteudos));
  ASSERT_TRUE(guardado);
  EXPECT_EQ(guardado->arquivos.size(), 4u) << "every photographed file has its before state";

  rodarComando("cd '" + repo_ + "' && printf 'alfa\\nmudou\\n' > a.txt && rm apagar.txt && echo novo > novo.txt");
  const auto depois = base::rodar(FotoArquivosRuntime::capturar(repo_));
  const auto mudancas = FotoArquivosRuntime::diferencas(antes, depois);
  ASSERT_EQ(mudancas.size(), 3u);
  EXPECT_EQ(mudancas[0].caminho, r("a.txt"));
  EXPECT_EQ(mudancas[0].antes, "alfa\n");
  EXPECT_EQ(mudancas[0].depois, "alfa\nmudou\n");
  EXPECT_EQ(mudancas[1].caminho, r("apagar.txt"));
  EXPECT_FALSE(mudancas[1].depois);
  EXPECT_EQ(mudancas[2].caminho, r("novo.txt"));
  EXPECT_FALSE(mudancas[2].antes);

  base::rodar(runtime.concluir(mudancas));
  EXPECT_EQ(salvos, 2);
  EXPECT_GT(validacoes, 8) << "checked between every step";
  std::vector<std::string> noCheckpoint;
  for (const auto& a : guardado->arquivos) noCheckpoint.push_back(a.caminho);
  EXPECT_EQ(noCheckpoint, (std::vector<std::string>{r("a.txt"), r("apagar.txt"), r("novo.txt")}))
      << "the files the command left alone are dropped";
  EXPECT_TRUE(guardado->podeDesfazer());

  const auto resultado = base::rodar(cofre_->restaurar(*guardado, &projeto_));
  EXPECT_TRUE(resultado.concluiu());
  EXPECT_EQ(ler(r("a.txt")), "alfa\n");
  EXPECT_EQ(ler(r("apagar.txt")), std::string("bin\0rio", 7));
  EXPECT_FALSE(fs::exists(r("novo.txt"))) << "a file the command created is removed";
  EXPECT_EQ(ler(r("intocado.txt")), "fica\n");
}

// A photograph's before states go into the vault as one batch: each path
// once, an earlier edit's first before state kept, private copies that read
// back as the files were, and the journal naming them all before the
// command runs.
TEST_F(FotoRuntime, OLoteGuardaCadaArquivoUmaVezEOPrimeiroAntesFica) {
  auto turno = base::rodar(cofre_->guardarAntes(std::nullopt, bytesDe("alfa\n"), r("a.txt"), true, "turno-lote"));
  escrever(r("a.txt"), "editado pela ferramenta\n");
  const auto foto = base::rodar(FotoArquivosRuntime::capturar(repo_));
  std::vector<std::pair<std::string, Bytes>> arquivos;
  for (const auto& [c, b] : foto.conteudos) arquivos.emplace_back(c, bytesDe(b));
  arquivos.emplace_back(r("intocado.txt"), bytesDe("repetido\n"));
  int validacoes = 0;
  turno = base::rodar(cofre_->guardarAntesEmLote(turno, arquivos, "turno-lote", [&] { ++validacoes; }));
  EXPECT_GT(validacoes, 0);

  std::map<std::string, std::string> copias;
  for (const auto& a : turno.arquivos) {
    const std::string guardado = base_ + "/suporte/checkpoints/" + a.referencia;
    struct stat st {};
    ASSERT_EQ(::lstat(guardado.c_str(), &st), 0) << a.caminho;
    EXPECT_EQ(st.st_mode & 07777, 0600u) << a.caminho;
    EXPECT_TRUE(copias.emplace(a.caminho, ler(guardado)).second) << a.caminho << " twice";
  }
  EXPECT_EQ(copias, (std::map<std::string, std::string>{{r("a.txt"), "alfa\n"},
                                                        {r("apagar.txt"), std::string("bin\0rio", 7)},
                                                        {r("intocado.txt"), "fica\n"},
                                                        {r("src/b.sh"), "echo b\n"}}))
      << "the tool's first before state of a.txt stays; the photograph's first copy of a path wins";
  const std::string diario = fs::path(base_ + "/suporte/checkpoints/" + turno.arquivos[0].referencia).parent_path() /
                             "diario.json";
  const std::string escrito = ler(diario);
  for (const auto& [c, b] : copias) EXPECT_NE(escrito.find(c), std::string::npos) << c;

  // A file past the undo limit refuses the whole batch.
  arquivos = {{r("grande.bin"), Bytes(kLimiteDoCheckpoint + 1, 'x')}};
  EXPECT_THROW(base::rodar(cofre_->guardarAntesEmLote(turno, arquivos, "turno-lote")), std::runtime_error);
}

TEST_F(FotoRuntime, UmComandoQueNaoMudaNadaDeixaUmCheckpointSemArquivos) {
  std::optional<CheckpointDoTurno> guardado;
  CheckpointRuntimeDoTurno runtime(
      "turno-nada", {}, [&] { return guardado; },
      [&](CheckpointDoTurno c) -> base::Tarefa<void> {
        guardado = std::move(c);
        co_return;
      },
      cofre_.get());
  const auto foto = base::rodar(FotoArquivosRuntime::capturar(repo_));
  base::rodar(runtime.preparar(foto.conteudos));
  base::rodar(runtime.concluir(FotoArquivosRuntime::diferencas(foto, base::rodar(FotoArquivosRuntime::capturar(repo_)))));
  ASSERT_TRUE(guardado);
  EXPECT_TRUE(guardado->arquivos.empty());
  EXPECT_FALSE(guardado->podeDesfazer());
}

TEST_F(FotoRuntime, ACapturaRecusaOQueNaoPodeRevisar) {
  fs::create_symlink(repo_, base_ + "/atalho");
  struct Caso {
    const char* nome;
    std::function<std::string()> preparar; // answers the root to photograph
    std::string erro;
  };
  const std::string limite =
      "O projeto ultrapassa o limite seguro de revisão de arquivos. Escolha uma pasta menor; a captura não foi "
      "concluída.";
  const std::vector<Caso> casos{
      {"relativa", [] { return std::string("repo"); }, "O projeto precisa ter um caminho absoluto."},
      {"por um link", [&] { return base_ + "/atalho"; }, "A raiz do projeto contém um link ou não existe."},
      {"ausente", [&] { return base_ + "/nao_existe"; }, "A raiz do projeto contém um link ou não existe."},
      {"arquivo especial",
       [&] {
         ::mkfifo(r("fila").c_str(), 0600);
         return repo_;
       },
       "O projeto contém um arquivo especial não revisável."},
      {"grande demais",
       [&] {
         fs::remove(r("fila"));
         FotoArquivosRuntime::limites().bytesPorArquivo = 4;
         return repo_;
       },
       limite},
      {"arquivos demais",
       [&] {
         FotoArquivosRuntime::limites() = {};
         FotoArquivosRuntime::limites().arquivos = 3;
         return repo_;
       },
       limite},
      {"bytes demais somados",
       [&] {
         FotoArquivosRuntime::limites() = {};
         FotoArquivosRuntime::limites().bytesNoTotal = 5;
         return repo_;
       },
       limite},
  };
  for (const auto& c : casos) {
    const std::string raiz = c.preparar();
    try {
      base::rodar(FotoArquivosRuntime::capturar(raiz));
      ADD_FAILURE() << c.nome << ": captured";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(e.what(), c.erro) << c.nome;
    }
  }

  FotoArquivosRuntime::limites() = {};
  const auto antes = base::rodar(FotoArquivosRuntime::capturar(repo_));
  fs::remove(r("link"));
  fs::create_symlink("/etc/passwd", r("link"));
  try {
    FotoArquivosRuntime::diferencas(antes, base::rodar(FotoArquivosRuntime::capturar(repo_)));
    ADD_FAILURE() << "a link that changed went unseen";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Um link mudou durante a execução; a revisão automática foi interrompida.");
  }
}

// Two commands of one turn change the same file: its undo goes back to what
// the first photograph saw, and the file the second created goes away.
TEST_F(FotoRuntime, DoisComandosNoMesmoArquivoGuardamOAntesDaPrimeiraFoto) {
  std::optional<CheckpointDoTurno> guardado;
  CheckpointRuntimeDoTurno runtime(
      "turno-dois", {}, [&] { return guardado; },
      [&](CheckpointDoTurno c) -> base::Tarefa<void> {
        guardado = std::move(c);
        co_return;
      },
      cofre_.get());
  auto comando = [&](const std::string& shell) {
    const auto antes = base::rodar(FotoArquivosRuntime::capturar(repo_));
    base::rodar(runtime.preparar(antes.conteudos));
    rodarComando("cd '" + repo_ + "' && " + shell);
    const auto depois = base::rodar(FotoArquivosRuntime::capturar(repo_));
    base::rodar(runtime.concluir(FotoArquivosRuntime::diferencas(antes, depois)));
  };
  comando("printf 'um\\n' > a.txt");
  comando("printf 'dois\\n' > a.txt && echo criado > novo.txt");
  ASSERT_TRUE(guardado);
  std::vector<std::string> noCheckpoint;
  for (const auto& a : guardado->arquivos) noCheckpoint.push_back(a.caminho);
  EXPECT_EQ(noCheckpoint, (std::vector<std::string>{r("a.txt"), r("novo.txt")}));
  EXPECT_FALSE(guardado->arquivos[1].existia);

  const auto resultado = base::rodar(cofre_->restaurar(*guardado, &projeto_));
  ASSERT_TRUE(resultado.concluiu());
  EXPECT_EQ(ler(r("a.txt")), "alfa\n");
  EXPECT_FALSE(fs::exists(r("novo.txt")));
}

// Nothing is stored when there is nothing to keep, nor once the turn may no
// longer write: the failed check passes to the caller unchanged.
TEST_F(FotoRuntime, NadaEGuardadoSemArquivosNemDepoisDeUmaValidacaoRecusada) {
  const auto foto = base::rodar(FotoArquivosRuntime::capturar(repo_));
  struct Caso {
    const char* nome;
    std::vector<std::pair<std::string, std::string>> conteudos;
    int recusarNaChamada; // 0: never
  };
  const Caso casos[] = {
      {"empty photograph", {}, 0},
      {"refused before the first file", foto.conteudos, 1},
      {"refused after the batch", foto.conteudos, 2},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    int chamadas = 0, salvos = 0;
    CheckpointRuntimeDoTurno runtime(
        std::string("turno-") + std::to_string(&c - casos),
        [&] {
          if (++chamadas == c.recusarNaChamada) throw std::runtime_error("checkpoint_identity_changed");
        },
        [] { return std::optional<CheckpointDoTurno>(); },
        [&](CheckpointDoTurno) -> base::Tarefa<void> {
          ++salvos;
          co_return;
        },
        cofre_.get());
    if (c.recusarNaChamada) {
      try {
        base::rodar(runtime.preparar(c.conteudos));
        ADD_FAILURE() << "no refusal";
      } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "checkpoint_identity_changed");
      }
    } else {
      base::rodar(runtime.preparar(c.conteudos));
    }
    EXPECT_EQ(salvos, 0);
  }
}

TEST(FotoRuntimeIgnorar, OsSegmentosDeFerramentasFicamDeFora) {
  const std::vector<std::pair<std::string, bool>> casos{
      {"src/main.c", false},           {".git/config", true},        {"a/node_modules/b.js", true},
      {"web\\dist\\app.js", true},     {".zerezi-anexos-1/x", true}, {"distante/x", false},
      {"build", true},                 {"src/.venv/lib", true},      {"meu.git/x", false},
      {".zerezi/checkpoints/1.json", true}, {".zerezi/notas.md", false}, {"src/.zerezi/checkpoints/x", false},
  };
  for (const auto& [caminho, fora] : casos) EXPECT_EQ(FotoArquivosRuntime::ignorar(caminho), fora) << caminho;
}

TEST_F(FotoRuntime, ACommandAfterTheFirstStoresOnlyTheFilesItChangedAndUndoStillGivesEveryByte) {
  const std::string grande(64 * 1024, 'x');
  fs::create_directories(r("pasta"));
  for (int i = 0; i < 40; ++i) escrever(r("pasta/f" + std::to_string(i) + ".txt"), std::to_string(i) + grande);
  const std::string f3 = ler(r("pasta/f3.txt")), f7 = ler(r("pasta/f7.txt"));
  TurnoDeComandos turno{*cofre_, repo_};
  turno.comando([&] { escrever(r("pasta/f3.txt"), f3 + "uma linha\n"); });
  const auto depoisDoPrimeiro = arquivosDoCofre(cofre_->raiz());
  EXPECT_GE(bytesNovos({}, depoisDoPrimeiro), 40 * grande.size());
  turno.comando([&] { escrever(r("pasta/f7.txt"), f7 + "outra linha\n"); });
  // Every file but f3 was photographed unchanged by the first command already.
  EXPECT_LE(bytesNovos(depoisDoPrimeiro, arquivosDoCofre(cofre_->raiz())), 2 * f3.size());

  escrever(r("intocado.txt"), "a pessoa mudou\n");
  ASSERT_TRUE(turno.guardado);
  const auto resultado = base::rodar(cofre_->restaurar(*turno.guardado, &projeto_));
  EXPECT_TRUE(resultado.concluiu());
  EXPECT_EQ(ler(r("pasta/f3.txt")), f3);
  EXPECT_EQ(ler(r("pasta/f7.txt")), f7);
  EXPECT_EQ(ler(r("intocado.txt")), "a pessoa mudou\n");
}

} // namespace
} // namespace zerezi
