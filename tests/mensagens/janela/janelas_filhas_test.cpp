#include <gtest/gtest.h>

#include <glib.h>
#include <glib/gstdio.h>
#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "app/desktop/janelas_flutuantes.hpp"
#include "base/sinal.hpp"
#include "tests/comum/laco.hpp"

using namespace zerezi;

namespace {

std::string ler(const std::string& caminho) {
  std::ifstream f(caminho);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

bool existe(const std::string& caminho) { return g_file_test(caminho.c_str(), G_FILE_TEST_EXISTS); }

// A stand-in child: notes what it was started with, then stays up.
class JanelasFilhas : public testing::Test {
protected:
  void SetUp() override {
    gchar* d = g_dir_make_tmp("janelas-filhas-XXXXXX", nullptr);
    pasta_ = d;
    g_free(d);
    const std::string script = pasta_ + "/filha.sh";
    // It reads its secret from the descriptor its options name, and notes a
    // SIGTERM (or, with TEIMOSA set, ignores it).
    std::ofstream(script) << "#!/bin/sh\n"
                             "d=\"" << pasta_ << "/$$\"\n"
                             "printf '%s\\n' \"$@\" > \"$d.args.tmp\"\n"
                             "fd=\n"
                             "for a in \"$@\"; do case \"$a\" in --zerezi-mensagens-chave-fd=*) fd=\"${a#*=}\";; esac; done\n"
                             "if [ -n \"$fd\" ]; then eval \"cat <&$fd\" > \"$d.chave.tmp\"; else : > \"$d.chave.tmp\"; fi\n"
                             "if [ -n \"$TEIMOSA\" ]; then trap '' TERM; else trap 'echo > \"$d.term\"; exit 0' TERM; fi\n"
                             "mv \"$d.args.tmp\" \"$d.args\"; mv \"$d.chave.tmp\" \"$d.chave\"\n"
                             "while :; do sleep 0.05; done\n";
    g_chmod(script.c_str(), 0700);
    JanelasFlutuantes::instance().usarExecutavel(script);
  }
  void TearDown() override {
    base::rodar(JanelasFlutuantes::instance().fecharTodas());
    JanelasFlutuantes::instance().usarExecutavel({});
    std::string rm = "rm -rf '" + pasta_ + "'";
    EXPECT_EQ(std::system(rm.c_str()), 0);
  }

  struct Abertura {
    int encerramentos = 0;
    bool valida = true;
    bool ocupada = false;
  };

  ResultadoJanelaFlutuante abrir(const std::string& chave, Abertura& a,
                                 std::function<base::Tarefa<PreparoDaJanelaFilha>()> preparar = {}) {
    if (!preparar) {
      preparar = [chave]() -> base::Tarefa<PreparoDaJanelaFilha> {
        PreparoDaJanelaFilha p;
        p.argumentos = {"--zerezi-mensagens-window=1", "--id=" + chave};
        p.segredo = "segredo-" + chave;
        p.opcaoDoSegredo = "--zerezi-mensagens-chave-fd=";
        co_return p;
      };
    }
    return base::rodar(JanelasFlutuantes::instance().abrirMensagens(
        [&a] { return a.valida; },
        [&a]() -> base::Tarefa<void> {
          ++a.encerramentos;
          co_return;
        },
        chave, [&a] { return a.ocupada; }, std::move(preparar)));
  }

  std::string pasta_;
};

} // namespace

TEST_F(JanelasFilhas, StartsTheChildWithItsOptionsAndSecretAndFollowsItsEnd) {
  auto& j = JanelasFlutuantes::instance();
  Abertura a, b, c;
  ASSERT_EQ(abrir("a", a), ResultadoJanelaFlutuante::abriu);
  const int pid = j.pidDaJanela("mensagens:a");
  ASSERT_GT(pid, 0);
  const std::string base = pasta_ + "/" + std::to_string(pid);
  ASSERT_TRUE(teste::esperarAte([&] { return existe(base + ".chave"); }));
  EXPECT_EQ(ler(base + ".args"), "--zerezi-mensagens-window=1\n--id=a\n--zerezi-mensagens-chave-fd=3\n");
  EXPECT_EQ(ler(base + ".chave"), "segredo-a") << "the secret reaches the child through the pipe";
  const std::string proc = "/proc/" + std::to_string(pid);
  for (const char* onde : {"/cmdline", "/environ"}) {
    const std::string bruto = ler(proc + onde);
    ASSERT_FALSE(bruto.empty()) << onde;
    EXPECT_EQ(bruto.find("segredo-a"), std::string::npos) << onde;
  }

  EXPECT_EQ(abrir("a", c), ResultadoJanelaFlutuante::jaAberta);
  EXPECT_EQ(j.pidDaJanela("mensagens:a"), pid) << "the open window is left alone";
  ASSERT_EQ(abrir("b", b), ResultadoJanelaFlutuante::abriu);
  EXPECT_EQ(abrir("c", c), ResultadoJanelaFlutuante::limite);
  EXPECT_EQ(c.encerramentos, 0) << "a refusal before taking the key ends nothing";

  EXPECT_FALSE(j.temTrabalhoAtivo());
  b.ocupada = true;
  EXPECT_TRUE(j.temTrabalhoAtivo());
  b.ocupada = false;

  // The process dying by itself ends the window and frees its place.
  ASSERT_EQ(kill(pid, SIGKILL), 0);
  ASSERT_TRUE(teste::esperarAte([&] { return a.encerramentos == 1; }));
  EXPECT_FALSE(j.abertaMensagens("a"));
  EXPECT_EQ(abrir("c", c), ResultadoJanelaFlutuante::abriu);

  base::rodar(j.fecharTodas());
  EXPECT_EQ(b.encerramentos, 1);
  EXPECT_EQ(c.encerramentos, 1);
  EXPECT_EQ(a.encerramentos, 1) << "ended once";
  EXPECT_EQ(j.quantas(), 0u);
}

TEST_F(JanelasFilhas, AFailedOpeningEndsOnceAndLeavesNoProcess) {
  auto& j = JanelasFlutuantes::instance();
  struct Caso {
    const char* nome;
    bool validaAntes;   // still valid after preparing
    bool validaDepois;  // still valid after starting
    bool prepararFalha;
  };
  const Caso casos[] = {
      {"preparing fails", true, true, true},
      {"no longer valid after preparing", false, false, false},
      {"no longer valid once started", true, false, false},
  };
  for (const auto& caso : casos) {
    Abertura a;
    int pidIniciado = 0;
    int chamadas = 0;
    // Valid for the first check only when it should turn invalid after the start.
    auto prepara = [&]() -> base::Tarefa<PreparoDaJanelaFilha> {
      if (caso.prepararFalha) throw std::runtime_error("relay");
      a.valida = caso.validaAntes;
      co_return PreparoDaJanelaFilha{{"--x"}, {}};
    };
    Abertura* pa = &a;
    auto r = base::rodar(j.abrirMensagens(
        [&] {
          ++chamadas;
          if (chamadas == 1) return pa->valida;
          if (!pidIniciado) pidIniciado = j.pidDaJanela("mensagens:f");
          return caso.validaDepois;
        },
        [pa]() -> base::Tarefa<void> {
          ++pa->encerramentos;
          co_return;
        },
        "f", [] { return false; }, prepara));
    EXPECT_EQ(r, ResultadoJanelaFlutuante::falhou) << caso.nome;
    EXPECT_EQ(a.encerramentos, 1) << caso.nome;
    EXPECT_FALSE(j.abertaMensagens("f")) << caso.nome;
    if (pidIniciado) {
      EXPECT_TRUE(teste::esperarAte([&] { return kill(pidIniciado, 0) != 0; })) << caso.nome << ": child left running";
    }
    teste::girar(std::chrono::milliseconds(20));
    EXPECT_EQ(a.encerramentos, 1) << caso.nome << ": the child's end must not end it twice";
  }
}

TEST_F(JanelasFilhas, QuittingEndsOpensUnderWayAndStopsChildrenWithSIGTERM) {
  auto& j = JanelasFlutuantes::instance();
  Abertura a, b, c;
  ASSERT_EQ(abrir("a", a), ResultadoJanelaFlutuante::abriu);
  const int pid = j.pidDaJanela("mensagens:a");
  ASSERT_TRUE(teste::esperarAte([&] { return existe(pasta_ + "/" + std::to_string(pid) + ".chave"); }));

  // "b" waits in its preparation while the application quits.
  base::Sinal preparado;
  int preparos = 0;
  std::optional<ResultadoJanelaFlutuante> deB;
  base::EscopoDeTarefas escopo;
  auto abrirB = [&]() -> base::Tarefa<void> {
    auto abrir = j.abrirMensagens(
        [&] { return b.valida; },
        [&]() -> base::Tarefa<void> {
          ++b.encerramentos;
          co_return;
        },
        "b", [] { return false; },
        [&]() -> base::Tarefa<PreparoDaJanelaFilha> {
          ++preparos;
          co_await preparado.esperar();
          co_return PreparoDaJanelaFilha{{"--id=b"}, {}};
        });
    deB = co_await std::move(abrir);
  };
  escopo.disparar(abrirB(), "abrir b");
  ASSERT_TRUE(teste::esperarAte([&] { return preparos == 1; }));
  EXPECT_EQ(j.quantas(), 2u) << "a window still starting counts";
  EXPECT_EQ(abrir("c", c), ResultadoJanelaFlutuante::limite);

  base::rodar(j.fecharTodas());
  EXPECT_EQ(a.encerramentos, 1);
  EXPECT_TRUE(existe(pasta_ + "/" + std::to_string(pid) + ".term")) << "asked to end with SIGTERM";
  EXPECT_NE(kill(pid, 0), 0);
  EXPECT_EQ(j.quantas(), 0u);

  preparado.disparar();
  ASSERT_TRUE(teste::esperarAte([&] { return deB.has_value(); }));
  EXPECT_EQ(*deB, ResultadoJanelaFlutuante::falhou);
  EXPECT_EQ(b.encerramentos, 1);
  int iniciados = 0;
  for (const auto& e : std::filesystem::directory_iterator(pasta_)) iniciados += e.path().extension() == ".args";
  EXPECT_EQ(iniciados, 1) << "the quit left no process to start";
  EXPECT_EQ(j.quantas(), 0u);
}

TEST_F(JanelasFilhas, AChildIgnoringSIGTERMIsKilledAfterItsGrace) {
  auto& j = JanelasFlutuantes::instance();
  Abertura a;
  ASSERT_EQ(abrir("a", a, []() -> base::Tarefa<PreparoDaJanelaFilha> {
              co_return PreparoDaJanelaFilha{{"--id=a"}, {{"TEIMOSA", "1"}}};
            }),
            ResultadoJanelaFlutuante::abriu);
  const int pid = j.pidDaJanela("mensagens:a");
  ASSERT_TRUE(teste::esperarAte([&] { return existe(pasta_ + "/" + std::to_string(pid) + ".chave"); }));
  const auto inicio = std::chrono::steady_clock::now();
  base::rodar(j.fecharTodas());
  const auto passou = std::chrono::steady_clock::now() - inicio;
  EXPECT_GE(passou, JanelasFlutuantes::kPrazoParaEncerrar - std::chrono::milliseconds(100));
  EXPECT_NE(kill(pid, 0), 0) << "killed once the grace ran out";
  EXPECT_EQ(a.encerramentos, 1);
}
