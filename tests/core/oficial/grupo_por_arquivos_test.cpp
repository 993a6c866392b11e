// The group of a command run elsewhere, known by its files: the admission's
// checks and the stop sequence, against a host played by the test.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "core/oficial/processo/grupo_runtime_posix.hpp"
#include "tests/comum/laco.hpp"

namespace zerezi {
namespace {

using GrupoPorArquivos = GrupoRuntimePosix::PorArquivos;

// A host that answers the group's control commands: the pid file's text,
// the leader's group as `ps` gives it, and the group's members.
struct HostDoGrupoFalso {
  std::optional<std::string> pid;
  std::string pgidDoPs;
  bool obedeceTerm = true;
  bool vivo = true;
  std::string listagem;  // replaces the members' listing when set
  bool liberado = false;
  std::vector<std::string> comandos;

  GrupoPorArquivos grupo() {
    GrupoPorArquivos::Operacoes op;
    op.lerPid = [this]() -> base::Tarefa<std::optional<std::string>> { co_return pid; };
    op.liberar = [this]() -> base::Tarefa<void> {
      liberado = true;
      co_return;
    };
    op.controlar = [this](std::string comando) -> base::Tarefa<std::string> {
      comandos.push_back(comando);
      if (comando.starts_with("ps -o pgid= -p ")) co_return pgidDoPs;
      if (comando.starts_with("kill -TERM")) vivo = vivo && !obedeceTerm;
      if (comando.starts_with("kill -KILL")) vivo = false;
      if (comando.find("__OK__") != std::string::npos) co_return !listagem.empty() ? listagem
                                                         : vivo                 ? std::string(" 4242\n 4250\n__OK__\n")
                                                                                : std::string("__OK__\n");
      co_return std::string();
    };
    return GrupoPorArquivos(std::move(op));
  }
  int quantos(const std::string& comeco) const {
    int n = 0;
    for (const auto& c : comandos) n += c.starts_with(comeco);
    return n;
  }
};

constexpr const char* kGrupoNaoAdmitidoNoTeste = "O cliente não iniciou em um grupo de processos protegido.";
constexpr const char* kGrupoNaoComprovadoNoTeste =
    "Não foi possível comprovar o término do cliente e de seus subprocessos. O checkpoint permanece incompleto.";

std::string falhaDoGrupo(base::Tarefa<void> t) {
  try {
    base::rodar(std::move(t));
    return "ok";
  } catch (const std::exception& e) {
    return e.what();
  }
}

TEST(GrupoRemotoPorArquivos, OnlyAShellThatLeadsItsOwnGroupIsAdmittedAndReleased) {
  struct Caso {
    const char* pid;
    const char* pgid;
    bool admitido;
  } casos[] = {
      {"4242\n", " 4242\n", true}, {"1", "1", false},           {"0", "0", false},
      {"abc", "abc", false},       {"4242", " 4243\n", false},  {"4242", "", false},
      {"-5", "-5", false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.pid);
    HostDoGrupoFalso host{.pid = c.pid, .pgidDoPs = c.pgid};
    GrupoPorArquivos grupo = host.grupo();
    EXPECT_EQ(falhaDoGrupo(grupo.admitir()), c.admitido ? "ok" : kGrupoNaoAdmitidoNoTeste);
    EXPECT_EQ(host.liberado, c.admitido) << "never let go unless its end can be proven";
    EXPECT_EQ(grupo.grupo(), c.admitido ? std::optional<long long>(4242) : std::nullopt);
  }
}

TEST(GrupoRemotoPorArquivos, TheStopSignalsOnlyWhatIsLeftAndSharesItsOutcome) {
  struct Caso {
    const char* nome;
    bool vivo, obedeceTerm;
    const char* listagem;
    int term, kill;
    const char* resultado;
  } casos[] = {
      {"already gone", false, true, "", 0, 0, "ok"},
      {"ends on TERM", true, true, "", 1, 0, "ok"},
      {"ignores TERM", true, false, "", 1, 1, "ok"},
      {"zombies only are gone", true, true, "__OK__\n", 0, 0, "ok"},
      {"a listing that is not one", true, true, " 4242\nps: erro\n__OK__\n", 0, 0, kGrupoNaoComprovadoNoTeste},
      {"no end mark", true, true, " 4242\n", 0, 0, kGrupoNaoComprovadoNoTeste},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    HostDoGrupoFalso host{.pid = "4242", .pgidDoPs = "4242", .obedeceTerm = c.obedeceTerm, .vivo = c.vivo,
                   .listagem = c.listagem};
    GrupoPorArquivos grupo = host.grupo();
    ASSERT_EQ(falhaDoGrupo(grupo.admitir()), "ok");
    // Two callers at once: one sequence.
    std::string outra;
    base::disparar(
        [](GrupoPorArquivos g, std::string* r) -> base::Tarefa<void> {
          try {
            auto parar = g.encerrarEConferir();
            co_await std::move(parar);
            *r = "ok";
          } catch (const std::exception& e) {
            *r = e.what();
          }
        }(grupo, &outra),
        "segunda parada");
    EXPECT_EQ(falhaDoGrupo(grupo.encerrarEConferir()), c.resultado);
    EXPECT_EQ(falhaDoGrupo(grupo.encerrarEConferir()), c.resultado) << "a later call gets the same outcome";
    EXPECT_TRUE(teste::esperarAte([&] { return !outra.empty(); }, std::chrono::seconds(5)));
    EXPECT_EQ(outra, c.resultado);
    EXPECT_EQ(host.quantos("kill -TERM -4242 "), c.term);
    EXPECT_EQ(host.quantos("kill -KILL -4242 "), c.kill);
  }

  // A group never admitted cannot be shown ended.
  HostDoGrupoFalso nunca{.pid = "1", .pgidDoPs = "1"};
  GrupoPorArquivos grupo = nunca.grupo();
  EXPECT_EQ(falhaDoGrupo(grupo.admitir()), kGrupoNaoAdmitidoNoTeste);
  EXPECT_EQ(falhaDoGrupo(grupo.encerrarEConferir()), kGrupoNaoAdmitidoNoTeste);
  EXPECT_EQ(nunca.quantos("kill"), 0);
}

} // namespace
} // namespace zerezi
