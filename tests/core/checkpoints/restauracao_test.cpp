#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/tarefa.hpp"
#include "core/checkpoints/checkpoints.hpp"
#include "core/projetos/projetos.hpp"
#include "tests/comum/laco.hpp"
#include "tests/core/checkpoints/apoio_do_cofre.hpp"

namespace zerezi {
namespace {

using namespace teste_cofre;

const std::string kBinario("cab\0e\xff\xfe\r\n\0fim", 13);

// A repository with one commit and an uncommitted change of the person's
// in a file the turn never touches.
class Restauracao : public ::testing::Test {
protected:
  void SetUp() override {
    base_ = pastaTemporaria("restauracao_");
    repo_ = base_ + "/repo";
    fs::create_directories(repo_);
    cofre_ = std::make_unique<Checkpoints>(base_ + "/suporte/checkpoints");
    projeto_.nome = "repo";
    projeto_.caminho = repo_;
    git(repo_, "init -q -b principal");
    git(repo_, "config user.email pessoa@exemplo.invalid");
    git(repo_, "config user.name Pessoa");
    escrever(r("a.txt"), "linha 1\nlinha 2\n");
    escrever(r("b.bin"), kBinario, 0755);
    escrever(r("apagar.txt"), "vai sumir\n", 0640);
    escrever(r("pessoa.txt"), "da pessoa\n");
    git(repo_, "add -A");
    git(repo_, "commit -q -m inicio");
    escrever(r("pessoa.txt"), "da pessoa\nmudança não gravada\n");
  }
  void TearDown() override { fs::remove_all(base_); }
  std::string r(const std::string& nome) const { return repo_ + "/" + nome; }

  ResultadoDeRestauracao restaurar(CheckpointDoTurno& turno, OpcoesDeRestauracao opcoes = {}) {
    return base::rodar(cofre_->restaurar(turno, &projeto_, std::move(opcoes)));
  }

  // Edits two files, creates one and deletes one.
  CheckpointDoTurno turnoDeQuatro(const std::string& id = "turno") {
    std::optional<CheckpointDoTurno> t;
    editar(*cofre_, t, r("a.txt"), std::string("linha 1\nmudada pela IA\n"), id);
    editar(*cofre_, t, r("b.bin"), std::string("novo binário"), id, 0700);
    editar(*cofre_, t, r("criado.txt"), std::string("criado pela IA\n"), id);
    editar(*cofre_, t, r("apagar.txt"), std::nullopt, id);
    return *t;
  }

  std::string base_, repo_;
  Projeto projeto_;
  std::unique_ptr<Checkpoints> cofre_;
};

TEST_F(Restauracao, PutsEveryByteAndModeBackAndLeavesThePersonsWorkAndGitAlone) {
  const std::string head = git(repo_, "rev-parse HEAD");
  const std::string ramo = git(repo_, "symbolic-ref HEAD");
  const std::string statusAntes = git(repo_, "status --porcelain");
  const std::string pessoa = ler(r("pessoa.txt"));

  CheckpointDoTurno turno = turnoDeQuatro();
  ASSERT_TRUE(turno.podeDesfazer());
  ASSERT_NE(git(repo_, "status --porcelain"), statusAntes);

  // Any git command during the undo would leave a mark here.
  const std::string falsos = base_ + "/bin";
  fs::create_directories(falsos);
  escrever(falsos + "/git", "#!/bin/sh\necho \"$@\" >> '" + base_ + "/git-chamado'\nexit 1\n", 0755);
  const std::string pathAntes = std::getenv("PATH");
  ::setenv("PATH", (falsos + ":" + pathAntes).c_str(), 1);
  auto resultado = restaurar(turno);
  ::setenv("PATH", pathAntes.c_str(), 1);

  EXPECT_TRUE(resultado.concluiu()) << (resultado.falhas.empty() ? "" : resultado.falhas[0]);
  EXPECT_EQ(resultado.restaurados,
            (std::vector<std::string>{r("a.txt"), r("b.bin"), r("criado.txt"), r("apagar.txt")}));
  EXPECT_FALSE(fs::exists(base_ + "/git-chamado")) << ler(base_ + "/git-chamado");

  EXPECT_EQ(ler(r("a.txt")), "linha 1\nlinha 2\n");
  EXPECT_EQ(ler(r("b.bin")), kBinario);
  EXPECT_EQ(modoDe(r("b.bin")), 0755);
  EXPECT_EQ(ler(r("apagar.txt")), "vai sumir\n");
  EXPECT_EQ(modoDe(r("apagar.txt")), 0640);
  EXPECT_FALSE(fs::exists(r("criado.txt")));
  EXPECT_EQ(ler(r("pessoa.txt")), pessoa);

  EXPECT_EQ(git(repo_, "rev-parse HEAD"), head);
  EXPECT_EQ(git(repo_, "symbolic-ref HEAD"), ramo);
  EXPECT_EQ(git(repo_, "status --porcelain"), statusAntes);
  EXPECT_EQ(git(repo_, "status --porcelain pessoa.txt"), " M pessoa.txt");
  EXPECT_EQ(git(repo_, "stash list"), "");

  EXPECT_EQ(turno.estado, "restaurado");
  EXPECT_TRUE(turno.restauradoEm);
  EXPECT_FALSE(turno.podeDesfazer());
  for (const auto& a : turno.arquivos) {
    EXPECT_TRUE(a.restaurado) << a.caminho;
    EXPECT_EQ(a.revisao, "rejeitada");
  }
  // Nothing more to do the second time.
  auto outra = restaurar(turno);
  EXPECT_TRUE(outra.restaurados.empty() && outra.concluiu());
}

TEST_F(Restauracao, AFileChangedAfterTheTurnIsReportedAndThePersonChooses) {
  struct Caso {
    const char* nome;
    EscolhaNoConflito escolha;
    const char* aFinal;
    const char* estado;
  } casos[] = {
      {"manter", EscolhaNoConflito::manter, "a da pessoa\n", "ativo"},
      {"sobrescrever", EscolhaNoConflito::sobrescrever, "linha 1\nlinha 2\n", "restaurado"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    escrever(r("a.txt"), "linha 1\nlinha 2\n");
    escrever(r("b.bin"), kBinario, 0755);
    std::optional<CheckpointDoTurno> t;
    editar(*cofre_, t, r("b.bin"), std::string("IA"), caso.nome);
    editar(*cofre_, t, r("a.txt"), std::string("IA"), caso.nome);
    escrever(r("a.txt"), "a da pessoa\n");

    auto conflito = restaurar(*t);
    EXPECT_FALSE(conflito.concluiu());
    EXPECT_EQ(conflito.conflitos, std::vector<std::string>{r("a.txt")});
    EXPECT_TRUE(conflito.restaurados.empty());
    EXPECT_EQ(t->estado, "conflito");
    EXPECT_EQ(ler(r("a.txt")), "a da pessoa\n");
    EXPECT_EQ(ler(r("b.bin")), "IA") << "nothing is written while any file conflicts";

    OpcoesDeRestauracao escolha;
    escolha.escolhas[r("a.txt")] = caso.escolha;
    auto depois = restaurar(*t, escolha);
    EXPECT_TRUE(depois.concluiu());
    EXPECT_EQ(ler(r("a.txt")), caso.aFinal);
    EXPECT_EQ(ler(r("b.bin")), kBinario);
    EXPECT_EQ(t->estado, caso.estado);
  }
}

TEST_F(Restauracao, AFailedSwapPutsBackWhatWasAlreadyRestored) {
  // Swaps run from the last edit to the first: "um" is the third.
  enum class NoTerceiro { falhaAntes, falhaEMexeNoPrimeiro, pessoaMexe };
  struct Caso {
    const char* nome;
    NoTerceiro oque;
    const char* falha;
    bool textoDeRetorno;
    const char* um;
    const char* tres;
  } casos[] = {
      {"falha antes da troca", NoTerceiro::falhaAntes, "falha de disco", false, "IA um", "IA tres"},
      {"o primeiro mudou no meio", NoTerceiro::falhaEMexeNoPrimeiro, "falha de disco", true, "IA um", "mexeu"},
      {"a pessoa mexeu no terceiro", NoTerceiro::pessoaMexe, "O arquivo mudou depois deste turno.", true, "mexeu",
       "IA tres"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    std::optional<CheckpointDoTurno> t;
    for (const char* n : {"um", "dois", "tres"}) {
      escrever(r(n), std::string("antes ") + n);
      editar(*cofre_, t, r(n), std::string("IA ") + n, caso.nome);
    }
    OpcoesDeRestauracao opcoes;
    const std::string um = r("um"), tres = r("tres");
    const NoTerceiro oque = caso.oque;
    opcoes.antesDeRestaurar = [um, tres, oque](std::string caminho) -> base::Tarefa<void> {
      if (caminho != um) co_return;
      if (oque == NoTerceiro::pessoaMexe) {
        escrever(um, "mexeu");
        co_return;
      }
      if (oque == NoTerceiro::falhaEMexeNoPrimeiro) escrever(tres, "mexeu");
      throw std::runtime_error("falha de disco");
    };
    auto resultado = restaurar(*t, opcoes);
    ASSERT_EQ(resultado.falhas.size(), 1u);
    EXPECT_EQ(resultado.falhas[0].rfind(caso.falha, 0), 0u) << resultado.falhas[0];
    EXPECT_EQ(resultado.falhas[0].find(" · rollback: ") != std::string::npos, caso.textoDeRetorno)
        << resultado.falhas[0];
    EXPECT_TRUE(resultado.restaurados.empty());
    EXPECT_EQ(t->estado, "parcial");
    for (const auto& a : t->arquivos) EXPECT_EQ(a.erro, resultado.falhas[0]);
    EXPECT_EQ(ler(r("um")), caso.um);
    EXPECT_EQ(ler(r("dois")), "IA dois");
    EXPECT_EQ(ler(r("tres")), caso.tres);
  }
}

TEST_F(Restauracao, OnlyTheChosenFilesAndOnlyValidModes) {
  CheckpointDoTurno turno = turnoDeQuatro();
  OpcoesDeRestauracao soUm;
  soUm.somente = std::vector<std::string>{repo_ + "/./a.txt"};
  auto r1 = restaurar(turno, soUm);
  EXPECT_EQ(r1.restaurados, std::vector<std::string>{r("a.txt")});
  EXPECT_EQ(turno.estado, "ativo");
  EXPECT_FALSE(turno.restauradoEm);
  EXPECT_EQ(ler(r("b.bin")), "novo binário");

  struct Caso {
    const char* nome;
    std::map<std::string, int> modos;
  } invalidos[] = {
      {"fora do projeto", {{"/etc/passwd", 0644}}},
      {"fora do turno", {{r("pessoa.txt"), 0644}}},
      {"512", {{r("b.bin"), 512}}},
  };
  for (const auto& caso : invalidos) {
    OpcoesDeRestauracao opcoes;
    opcoes.modosPosix = caso.modos;
    EXPECT_THROW(restaurar(turno, opcoes), std::invalid_argument) << caso.nome;
  }
  EXPECT_EQ(ler(r("b.bin")), "novo binário");
  OpcoesDeRestauracao nada;
  nada.somente = std::vector<std::string>{};
  nada.modosPosix = invalidos[0].modos;
  auto vazio = restaurar(turno, nada);
  EXPECT_TRUE(vazio.restaurados.empty() && vazio.concluiu());
}

TEST_F(Restauracao, ExpiredSavedContentIsAFailureOfThatFile) {
  CheckpointDoTurno turno = turnoDeQuatro();
  fs::remove_all(base_ + "/suporte/checkpoints/" + turno.arquivos[0].referencia.substr(0, 64));
  auto resultado = restaurar(turno);
  ASSERT_EQ(resultado.falhas.size(), 1u);
  EXPECT_EQ(resultado.falhas[0], "O conteúdo anterior expirou neste aparelho.");
  EXPECT_EQ(turno.estado, "ativo");
  EXPECT_EQ(ler(r("a.txt")), "linha 1\nmudada pela IA\n");
}

TEST_F(Restauracao, ADestinationCarriedFromAWorkAreaIsRestoredToo) {
  std::optional<CheckpointDoTurno> t;
  editar(*cofre_, t, r("a.txt"), std::string("IA"), "destino");
  escrever(r("destino.txt"), "IA");
  t->arquivos[0].caminhoDestino = r("destino.txt");
  t->arquivos[0].hashDestinoDepois = Checkpoints::hash(bytesDe("IA"));
  auto resultado = restaurar(*t);
  EXPECT_TRUE(resultado.concluiu());
  EXPECT_EQ(ler(r("a.txt")), "linha 1\nlinha 2\n");
  EXPECT_EQ(ler(r("destino.txt")), "linha 1\nlinha 2\n");
  EXPECT_EQ(t->arquivos[0].hashDestinoDepois, t->arquivos[0].hashAntes);
}

TEST_F(Restauracao, AModeChangedSinceTheTurnOrAnOversizedTargetIsRaised) {
  CheckpointDoTurno turno = turnoDeQuatro();
  ::chmod(r("b.bin").c_str(), 0600);
  try {
    restaurar(turno);
    FAIL() << "a changed mode was overwritten";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "checkpoint_mode_changed");
  }
  ::chmod(r("b.bin").c_str(), 0700);
  escrever(r("a.txt"), std::string(kLimiteDoCheckpoint + 1, 'x'));
  EXPECT_THROW(restaurar(turno), LeituraDoCheckpointExcedida);
  EXPECT_EQ(ler(r("b.bin")), "novo binário");
}

TEST_F(Restauracao, ALinkInTheTargetsPathIsRefused) {
  std::optional<CheckpointDoTurno> t;
  editar(*cofre_, t, r("a.txt"), std::string("IA"), "link");
  fs::rename(r("a.txt"), base_ + "/fora.txt");
  fs::create_symlink(base_ + "/fora.txt", r("a.txt"));
  EXPECT_THROW(restaurar(*t), std::runtime_error);
  EXPECT_EQ(ler(base_ + "/fora.txt"), "IA");
}

TEST_F(Restauracao, UndoOperationsRunOneAtATimeAndAnAbandonedOneDoesNotBlock) {
  std::vector<CheckpointDoTurno> turnos;
  for (const char* n : {"A", "B", "C"}) {
    std::optional<CheckpointDoTurno> t;
    editar(*cofre_, t, r(n), std::string("IA ") + n, n);
    turnos.push_back(*t);
  }
  std::vector<std::string> ordem;
  auto opcoes = [&ordem](std::string nome, int esperaMs) {
    OpcoesDeRestauracao o;
    o.antesDeRestaurar = [&ordem, nome, esperaMs](std::string) -> base::Tarefa<void> {
      ordem.push_back(nome + "+");
      co_await base::esperar(std::chrono::milliseconds(esperaMs));
      ordem.push_back(nome + "-");
    };
    return o;
  };
  base::EscopoDeTarefas escopo;
  auto abandonado = std::make_unique<base::EscopoDeTarefas>();
  escopo.disparar(cofre_->restaurar(turnos[0], &projeto_, opcoes("A", 60)), "A");
  abandonado->disparar(cofre_->restaurar(turnos[1], &projeto_, opcoes("B", 0)), "B");
  escopo.disparar(cofre_->restaurar(turnos[2], &projeto_, opcoes("C", 0)), "C");
  teste::girar(std::chrono::milliseconds(10));
  abandonado.reset();
  ASSERT_TRUE(teste::esperarAte([&] { return escopo.emAndamento() == 0; }));
  EXPECT_EQ(ordem, (std::vector<std::string>{"A+", "A-", "C+", "C-"}));
  EXPECT_EQ(ler(r("B")), "IA B");
  EXPECT_FALSE(fs::exists(r("C")));
}

// The child half of the next test: edits under a vault in another process
// and waits to be killed.
TEST(RestauracaoNoFilho, DISABLED_EditaAteSerMorto) {
  const char* pasta = std::getenv("ZEREZI_COFRE_FILHO");
  if (!pasta) GTEST_SKIP();
  const std::string base = pasta, repo = base + "/repo";
  Checkpoints cofre(base + "/suporte/checkpoints");
  std::optional<CheckpointDoTurno> t;
  editar(cofre, t, repo + "/a.txt", std::string("IA a"), "turno-morto");
  editarSemDepois(cofre, t, repo + "/b.bin", "IA b, a meio", "turno-morto");
  editarSemDepois(cofre, t, repo + "/criado.txt", "IA criou", "turno-morto");
  escrever(base + "/pronto", "1");
  for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}

TEST_F(Restauracao, ATurnKilledMidEditCanBeUndoneAfterRestart) {
  const std::string head = git(repo_, "rev-parse HEAD");
  // Everything the child needs is made before the fork: it only execs.
  std::vector<std::string> ambiente{"ZEREZI_COFRE_FILHO=" + base_};
  for (char** e = environ; *e; ++e) ambiente.emplace_back(*e);
  std::vector<char*> envp;
  for (auto& e : ambiente) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string a0 = "filho", a1 = "--gtest_also_run_disabled_tests",
              a2 = "--gtest_filter=RestauracaoNoFilho.DISABLED_EditaAteSerMorto";
  char* argv[] = {a0.data(), a1.data(), a2.data(), nullptr};
  pid_t filho = ::fork();
  ASSERT_GE(filho, 0);
  if (filho == 0) {
    ::execve("/proc/self/exe", argv, envp.data());
    ::_exit(127);
  }
  const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!fs::exists(base_ + "/pronto") && std::chrono::steady_clock::now() < limite)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ::kill(filho, SIGKILL);
  int status = 0;
  ::waitpid(filho, &status, 0);
  ASSERT_TRUE(fs::exists(base_ + "/pronto")) << "the child never finished its edits";
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_EQ(ler(r("b.bin")), "IA b, a meio");

  Checkpoints novo(base_ + "/suporte/checkpoints");
  EXPECT_EQ(novo.recuperarTurnosInterrompidos(), 1);
  auto turno = novo.recuperarTurno("turno-morto");
  ASSERT_TRUE(turno);
  ASSERT_EQ(turno->arquivos.size(), 3u);
  auto resultado = base::rodar(novo.restaurar(*turno, &projeto_));
  EXPECT_TRUE(resultado.concluiu()) << (resultado.falhas.empty() ? "" : resultado.falhas[0]);
  EXPECT_EQ(resultado.restaurados.size(), 3u);
  EXPECT_EQ(ler(r("a.txt")), "linha 1\nlinha 2\n");
  EXPECT_EQ(ler(r("b.bin")), kBinario);
  EXPECT_EQ(modoDe(r("b.bin")), 0755);
  EXPECT_FALSE(fs::exists(r("criado.txt")));
  EXPECT_EQ(git(repo_, "rev-parse HEAD"), head);
  EXPECT_EQ(git(repo_, "status --porcelain"), " M pessoa.txt");
  // The journal follows the restore: a later start-up finds nothing to do.
  EXPECT_EQ(Checkpoints(base_ + "/suporte/checkpoints").recuperarTurno("turno-morto")->estado, "restaurado");
}

TEST_F(Restauracao, AChangeAfterAnInterruptedEditIsStillAConflict) {
  std::optional<CheckpointDoTurno> t;
  editarSemDepois(*cofre_, t, r("a.txt"), "IA", "interrompido");
  auto recuperado = Checkpoints(base_ + "/suporte/checkpoints").recuperarTurno("interrompido");
  ASSERT_TRUE(recuperado);
  escrever(r("a.txt"), "a pessoa depois");
  auto resultado = restaurar(*recuperado);
  EXPECT_EQ(resultado.conflitos, std::vector<std::string>{r("a.txt")});
  EXPECT_EQ(ler(r("a.txt")), "a pessoa depois");
}

} // namespace
} // namespace zerezi
