#include "core/projetos/estado_pasta_projeto.hpp"

#include <glib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "core/projetos/projetos.hpp"
#include "data/preferencias/store.hpp"
#include "tests/comum/arquivos.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/comum/laco.hpp"

namespace zerezi {
namespace {

namespace fs = std::filesystem;

struct PastaTemporariaDaPresenca {
  PastaTemporariaDaPresenca() {
    gchar* r = g_dir_make_tmp("presenca-XXXXXX", nullptr);
    raiz = r;
    g_free(r);
  }
  ~PastaTemporariaDaPresenca() {
    std::error_code ec;
    fs::remove_all(raiz, ec);
  }
  std::string raiz;
};

TEST(ConferirDiretorioTest, TellsAFolderFromNothingAndFromWhatCannotBeKnown) {
  PastaTemporariaDaPresenca t;
  const auto r = t.raiz;
  fs::create_directory(r + "/pasta");
  teste::escreverArquivo(r + "/arquivo", "x");
  fs::create_directory_symlink(r + "/pasta", r + "/link-pasta");
  fs::create_symlink(r + "/sumiu", r + "/link-quebrado");
  struct Caso {
    std::string caminho;
    std::optional<bool> esperado;
  };
  const Caso casos[] = {
      {r + "/pasta", true},
      {r + "/link-pasta", true},
      {r + "/link-quebrado", false},
      {r + "/arquivo", false},
      {r + "/nada", false},
      {r + "/nada/mais", false},
      // A file where a parent folder should be: not a verdict on the folder.
      {r + "/arquivo/dentro", std::nullopt},
  };
  for (const auto& c : casos) EXPECT_EQ(base::rodar(conferirDiretorio(c.caminho)), c.esperado) << c.caminho;
}

// A test the case opens and settles by hand.
struct TesteManual {
  int chamadas = 0;
  std::shared_ptr<RespostaCompartilhada<std::optional<bool>>> aberta;
  ConferidorDePastas::Teste teste() {
    return [this](std::string) -> base::Tarefa<std::optional<bool>> {
      ++chamadas;
      aberta = std::make_shared<RespostaCompartilhada<std::optional<bool>>>();
      auto a = aberta;
      co_return co_await *a;
    };
  }
};

// Coroutines with parameters, not capturing lambdas: the frame keeps its own copies.
base::Tarefa<void> guardarResposta(ConferidorDePastas& c, std::string chave, std::optional<std::optional<bool>>* destino) {
  *destino = co_await c.conferir(std::move(chave), "/p");
}

base::Tarefa<void> contarAoFimDaConferencia(Projetos& registro, int* acabaram) {
  co_await registro.conferirPastas();
  ++*acabaram;
}

TEST(ConferidorDePastasTest, SharesATestUnderWayAndTestsAKeyOnceAMinute) {
  TesteManual manual;
  std::int64_t agora = 1'000'000'000;
  ConferidorDePastas c(manual.teste(), [&] { return agora; });
  std::vector<std::optional<std::optional<bool>>> respostas(3);
  base::EscopoDeTarefas escopo;
  auto pedir = [&](int i, std::string chave) {
    escopo.disparar(guardarResposta(c, std::move(chave), &respostas[i]), "conferir");
  };
  pedir(0, "a");
  pedir(1, "a");
  ASSERT_EQ(manual.chamadas, 1) << "the second caller shares the first test";
  manual.aberta->cumprir(true);
  ASSERT_TRUE(teste::esperarAte([&] { return respostas[0] && respostas[1]; }));
  EXPECT_EQ(*respostas[0], std::optional<bool>(true));
  EXPECT_EQ(*respostas[1], std::optional<bool>(true));

  agora += ConferidorDePastas::kIntervaloUs - 1'000'000;
  EXPECT_EQ(base::rodar(c.conferir("a", "/p")), std::nullopt);
  EXPECT_EQ(manual.chamadas, 1) << "59 seconds on, no test";

  agora += 1'000'000;
  pedir(2, "a");
  ASSERT_EQ(manual.chamadas, 2) << "60 seconds on, a new test";
  // Cleared during the test: its answer is dropped, and the key is free at once.
  c.clear();
  manual.aberta->cumprir(false);
  ASSERT_TRUE(teste::esperarAte([&] { return respostas[2].has_value(); }));
  EXPECT_EQ(*respostas[2], std::nullopt);
  pedir(0, "a");
  EXPECT_EQ(manual.chamadas, 3);
  manual.aberta->cumprir(true);
  teste::girar(std::chrono::milliseconds(20));
}

TEST(ConferidorDePastasTest, AFailingTestFailsItsCallersButStillHoldsTheKey) {
  std::int64_t agora = 5'000'000;
  int chamadas = 0;
  ConferidorDePastas c(
      [&](std::string) -> base::Tarefa<std::optional<bool>> {
        ++chamadas;
        throw std::runtime_error("disco");
        co_return std::nullopt;
      },
      [&] { return agora; });
  EXPECT_THROW(base::rodar(c.conferir("k", "/p")), std::runtime_error);
  EXPECT_EQ(base::rodar(c.conferir("k", "/p")), std::nullopt);
  EXPECT_EQ(chamadas, 1);
}

class PresencaTest : public teste::EstadoTeste {
protected:
  void SetUp() override {
    teste::EstadoTeste::SetUp();
    reg().usar(*store);
    reg().conferidor = std::make_shared<ConferidorDePastas>(
        [this](std::string caminho) {
          testados.push_back(caminho);
          return conferirDiretorio(std::move(caminho));
        },
        [this] { return agoraMs * 1000; });
    reg().aoMudarEspaco = [this] { ++mudancasDeEspaco; };
  }
  void TearDown() override {
    reg().aoMudarEspaco = {};
    reg().conferidor.reset();
    teste::EstadoTeste::TearDown();
  }
  Projetos& reg() { return Projetos::instance(); }
  Projeto local(std::string nome, std::string caminho, std::string dono = Projetos::esteAparelho()) {
    Projeto p;
    p.nome = std::move(nome);
    p.caminho = std::move(caminho);
    p.dono = std::move(dono);
    return p;
  }
  const Projeto& recente(const std::string& nome) {
    for (const auto& p : reg().recentes)
      if (p.nome == nome) return p;
    throw std::runtime_error("sem " + nome);
  }
  // A minute apart, so every folder is tested again.
  void passar() {
    agoraMs += 61'000;
    testados.clear();
    base::rodar(reg().conferirPastas());
  }

  std::int64_t agoraMs = 1'700'000'000'000;
  std::vector<std::string> testados;
  int mudancasDeEspaco = 0;
};

TEST_F(PresencaTest, AFolderRemovedAndRestoredKeepsWhenItWentMissingAndArchivesAfterAWeek) {
  PastaTemporariaDaPresenca t;
  const auto pasta = t.raiz + "/app";
  fs::create_directory(pasta);
  base::rodar(reg().registrarSemAbrir(local("app", pasta)));
  mudancasDeEspaco = 0;

  passar();
  ASSERT_TRUE(recente("app").pastaEstado);
  EXPECT_EQ(recente("app").pastaEstado->verificadaEm, agoraMs);
  EXPECT_FALSE(recente("app").pastaEstado->ausenteDesde);
  EXPECT_EQ(mudancasDeEspaco, 1) << "a first state is a presence change";

  fs::remove_all(pasta);
  passar();
  const auto sumiu = agoraMs;
  EXPECT_EQ(recente("app").pastaEstado->ausenteDesde, sumiu);
  passar();
  passar();
  EXPECT_EQ(recente("app").pastaEstado->ausenteDesde, sumiu) << "still missing since the first pass that missed it";
  EXPECT_EQ(recente("app").pastaEstado->verificadaEm, agoraMs);
  EXPECT_EQ(mudancasDeEspaco, 2) << "only going missing told the workspace";

  const auto estado = *recente("app").pastaEstado;
  EXPECT_FALSE(estado.arquivarSemConversas(false, sumiu + EstadoDaPasta::kSeteDias - 1));
  EXPECT_TRUE(estado.arquivarSemConversas(false, sumiu + EstadoDaPasta::kSeteDias));
  EXPECT_FALSE(estado.arquivarSemConversas(true, sumiu + 10 * EstadoDaPasta::kSeteDias));

  // What the pass learnt is kept: a new load reads it back.
  reg().usar(*store);
  base::rodar(reg().carregar());
  EXPECT_EQ(recente("app").pastaEstado->ausenteDesde, sumiu);

  fs::create_directory(pasta);
  passar();
  EXPECT_FALSE(recente("app").pastaEstado->ausenteDesde);
  EXPECT_EQ(recente("app").pastaEstado->verificadaEm, agoraMs);
  EXPECT_EQ(mudancasDeEspaco, 3);
}

TEST_F(PresencaTest, TestsOnlyThisDevicesFoldersAndStampsOwnerlessOnesThatAreThere) {
  PastaTemporariaDaPresenca t;
  fs::create_directory(t.raiz + "/legado");
  base::rodar(reg().registrarSemAbrir(local("legado", t.raiz + "/legado", "")));
  base::rodar(reg().registrarSemAbrir(local("legado-sumido", t.raiz + "/sumido", "")));
  base::rodar(reg().registrarSemAbrir(local("alheio", t.raiz + "/legado", "outro-aparelho")));
  base::rodar(reg().registrarSemAbrir(local("windows", "C:\\projetos\\app", "")));
  Projeto ssh = local("remoto", "/srv/app", "");
  ssh.onde = OndeMora::ssh;
  ssh.host = "example.org";
  base::rodar(reg().registrarSemAbrir(ssh));

  passar();
  std::sort(testados.begin(), testados.end());
  EXPECT_EQ(testados, (std::vector<std::string>{t.raiz + "/legado", t.raiz + "/sumido"}));
  EXPECT_EQ(recente("legado").dono, Projetos::esteAparelho());
  EXPECT_TRUE(recente("legado-sumido").dono.empty());
  EXPECT_TRUE(recente("legado-sumido").pastaEstado->ausenteDesde);
  EXPECT_FALSE(recente("alheio").pastaEstado);
  EXPECT_FALSE(recente("windows").pastaEstado);
  EXPECT_FALSE(recente("remoto").pastaEstado);
}

TEST_F(PresencaTest, AnUndeterminedAnswerChangesNothingAndLeavingTheAccountDropsAPass) {
  PastaTemporariaDaPresenca t;
  teste::escreverArquivo(t.raiz + "/arquivo", "x");
  const auto caminho = t.raiz + "/arquivo/app";
  base::rodar(reg().registrarSemAbrir(local("app", caminho)));
  passar();
  ASSERT_EQ(testados.size(), 1u);
  EXPECT_FALSE(recente("app").pastaEstado) << "not even the time of the test";

  // Two requests share one pass; forgetting everything during it saves nothing.
  fs::remove(t.raiz + "/arquivo");
  agoraMs += 61'000;
  base::EscopoDeTarefas escopo;
  int acabaram = 0;
  for (int i = 0; i < 2; ++i)
    escopo.disparar(contarAoFimDaConferencia(reg(), &acabaram), "pedido");
  testados.clear();
  base::rodar(reg().esquecerTudo());
  ASSERT_TRUE(teste::esperarAte([&] { return acabaram == 2; }));
  EXPECT_TRUE(testados.empty()) << "the pass ended before its first test";
  EXPECT_TRUE(reg().recentes.empty());
  EXPECT_FALSE(reg().conferenciaEmCurso) << "the next request starts a new pass";
}

} // namespace
} // namespace zerezi
