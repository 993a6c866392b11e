#include <gtest/gtest.h>
#include <glib/gstdio.h>

#include <fstream>
#include <string>

#include "base/regex.hpp"
#include "core/permissoes/exigencia_de_permissao.hpp"
#include "tests/comum/arquivos.hpp"
#include "tests/core/terminal/shell_de_teste.hpp"

namespace zerezi::teste_terminal {
namespace {

class ExecucaoTest : public ComShell {
protected:
  void SetUp() override {
    ComShell::SetUp();
    t = &Terminais::instance().de("conversa");
    ASSERT_TRUE(base::rodar(t->abrir(pasta)));
  }
  void silencio(std::chrono::milliseconds limite) {
    t->limites.silencio = [limite](std::string_view) { return limite; };
  }
  SaidaDoComando rodar(const std::string& comando) {
    auto r = base::rodar(t->rodar(comando, pasta));
    EXPECT_TRUE(r) << comando;
    return r.value_or(SaidaDoComando{});
  }
  Terminal* t = nullptr;
};

TEST_F(ExecucaoTest, TheEndMarkerGivesTheExitStatus) {
  struct Caso {
    const char* comando;
    int codigo;
    const char* trecho;
  };
  const Caso casos[] = {
      {"echo ola; echo mundo", 0, "ola\r\nmundo"},
      {"false", 1, ""},
      {"sh -c 'echo erro >&2; exit 7'", 7, "erro"},
      {"comando_que_nao_existe_xyz", 127, "not found"},
      {"pwd", 0, ""},
  };
  for (const auto& c : casos) {
    const auto r = rodar(c.comando);
    EXPECT_EQ(r.codigo, c.codigo) << c.comando << "\n" << r.texto;
    EXPECT_NE(r.texto.find(c.trecho), std::string::npos) << r.texto;
    EXPECT_FALSE(r.expirou || r.terminalCaiu || r.esperandoResposta);
  }
  // The folder prefix took the run to the folder.
  EXPECT_NE(rodar("pwd").textoLimpo().find(pasta), std::string::npos);
  EXPECT_EQ(t->ultimoComando, "cd -- '" + pasta + "' && pwd");
  EXPECT_FALSE(t->capturando());
}

TEST_F(ExecucaoTest, PrintedMarkersOfOtherRunsDoNotEndThisOne) {
  const auto r = rodar("printf '\\n[zerezi rc=0]\\n'; printf '\\n[zerezi id=abc rc=0]\\n'; sleep 0.3; exit_=5; "
                       "sh -c \"exit $exit_\"");
  EXPECT_EQ(r.codigo, 5) << r.texto;
  EXPECT_NE(r.texto.find("[zerezi rc=0]"), std::string::npos);
}

TEST_F(ExecucaoTest, AMarkerPrintedBeforeTheShellTookTheLineDoesNotEndTheRun) {
  silencio(std::chrono::seconds(20));
  // A job that prints what comes down a pipe, with no write of ours.
  ASSERT_EQ(rodar("mkfifo marca; cat marca &").codigo, 0);
  auto& emulador = t->emulador();
  const auto paraOShell = emulador.aoDigitar;
  std::optional<std::string> retida;
  // The run's line is held back, as a worker slow to take it would.
  emulador.aoDigitar = [&](std::string_view texto) {
    if (!retida && texto.find("[zerezi id=") != std::string_view::npos) retida = std::string(texto);
    else paraOShell(texto);
  };
  std::optional<std::optional<SaidaDoComando>> saida;
  base::EscopoDeTarefas escopo;
  escopo.disparar(
      [](Terminal& t, std::string pasta, std::optional<std::optional<SaidaDoComando>>& r) -> base::Tarefa<void> {
        auto rodar = t.rodar("sh -c 'exit 4'", pasta);
        r = co_await std::move(rodar);
      }(*t, pasta, saida),
      "rodar com a linha retida");
  ASSERT_TRUE(teste::esperarAte([&] { return retida.has_value(); }));
  const auto id = base::Regex(R"(id=([A-Za-z0-9_-]+) rc=)").buscar(*retida);
  ASSERT_TRUE(id && id->grupo(1)) << *retida;
  // This run's own marker, status and all.
  const std::string marca = "[zerezi id=" + id->grupo(1)->texto + " rc=0]";
  std::ofstream(pasta + "/marca") << "\n" << marca << "\n";
  ASSERT_TRUE(teste::esperarAte([&] { return tela(*t).find(marca) != std::string::npos; }));
  EXPECT_FALSE(saida);

  paraOShell(*retida);
  emulador.aoDigitar = paraOShell;
  ASSERT_TRUE(teste::esperarAte([&] { return saida.has_value(); }));
  ASSERT_TRUE(*saida);
  EXPECT_EQ((*saida)->codigo, 4) << (*saida)->texto;
  EXPECT_EQ((*saida)->texto.find(marca), std::string::npos) << (*saida)->texto;
}

TEST_F(ExecucaoTest, ACommandWaitingForInputIsReportedAndTheReplyFinishesIt) {
  silencio(600ms);
  const auto r = rodar("printf 'Senha: '; read x; echo \"lido=$x\"");
  EXPECT_TRUE(r.esperandoResposta) << r.texto;
  EXPECT_FALSE(r.expirou);
  EXPECT_FALSE(r.codigo);
  const std::string resposta = base::rodar(t->responder("abc", true));
  EXPECT_NE(resposta.find("lido=abc"), std::string::npos) << resposta;
  EXPECT_NE(resposta.find(" rc=0]"), std::string::npos) << resposta;
  // Nothing more comes: an empty answer after the quiet spell.
  t->limites.quietudeDaResposta = 300ms;
  EXPECT_EQ(base::rodar(t->responder("", false)), "");
}

TEST_F(ExecucaoTest, ASilentCommandPastItsLimitGetsCtrlC) {
  silencio(400ms);
  struct Caso {
    const char* comando;
    const char* porque;
  };
  const Caso casos[] = {
      {"sleep 30", "silencioso"},
      {"printf 'Senha:\\n'; sleep 30", "pergunta seguida de nova linha"},
  };
  for (const auto& c : casos) {
    const auto r = rodar(c.comando);
    EXPECT_TRUE(r.expirou) << c.porque << "\n" << r.texto;
    EXPECT_FALSE(r.codigo);
    EXPECT_FALSE(r.esperandoResposta);
    // The shell took the Ctrl-C and is ready for the next command.
    silencio(std::chrono::seconds(20));
    EXPECT_EQ(rodar("echo pronto").codigo, 0) << c.porque;
    silencio(400ms);
  }
  // A line that cannot take the marker waits at the shell's continuation prompt.
  const auto r = rodar("echo a |");
  EXPECT_TRUE(r.esperandoResposta) << r.texto;
  EXPECT_FALSE(r.codigo);
  base::rodar(t->responder("\x03", false));
  EXPECT_EQ(rodar("echo pronto").codigo, 0);
}

TEST_F(ExecucaoTest, AChattyCommandPastTheOverallLimitGetsCtrlC) {
  silencio(std::chrono::seconds(20));
  t->limites.total = 700ms;
  // Thirty seconds of a line every 100 ms: never silent, and it ends by
  // itself should the limit not stop it.
  const auto r = rodar("for i in $(seq 1 300); do echo tique; sleep 0.1; done");
  EXPECT_TRUE(r.expirou) << r.texto;
  EXPECT_FALSE(r.codigo);
  EXPECT_FALSE(r.esperandoResposta);
  EXPECT_NE(r.texto.find("tique"), std::string::npos) << r.texto;
  // The loop took the Ctrl-C: the next command gets the shell well before
  // the loop would have let go of it.
  t->limites.total = std::chrono::seconds(20);
  EXPECT_EQ(rodar("echo pronto").codigo, 0);
}

TEST_F(ExecucaoTest, AFloodIsCutToHeadAndTail) {
  const auto r = rodar("head -c 1000000 /dev/zero | tr '\\0' a; echo; echo fim");
  EXPECT_EQ(r.codigo, 0);
  const auto aviso = r.texto.find(" caracteres no total; miolo cortado ...]\n");
  ASSERT_NE(aviso, std::string::npos);
  EXPECT_LT(r.texto.size(), 400000u + 100);
  EXPECT_GT(r.texto.size(), 400000u);
  EXPECT_NE(r.texto.find("fim"), std::string::npos);
  // The screen held no 4000-unit line.
  for (const auto& l : t->emulador().ultimasLinhas(50)) EXPECT_LE(l.size(), 4200u);
}

TEST_F(ExecucaoTest, TwentyMegabytesNeverStallTheMainLoop) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "a bound on the optimised build's stalls; the sanitizer build is -O0 and instrumented";
#endif
  using Relogio = std::chrono::steady_clock;
  auto ultimo = Relogio::now();
  Relogio::duration maior{};
  const guint vigia = g_timeout_add(2, [](void* d) -> int {
    auto* par = static_cast<std::pair<Relogio::time_point*, Relogio::duration*>*>(d);
    const auto agora = Relogio::now();
    *par->second = std::max(*par->second, agora - *par->first);
    *par->first = agora;
    return G_SOURCE_CONTINUE;
  }, new std::pair<Relogio::time_point*, Relogio::duration*>(&ultimo, &maior));
  const auto r = rodar("seq 1 2700000");
  g_source_remove(vigia);
  EXPECT_EQ(r.codigo, 0);
  EXPECT_NE(r.texto.find("2700000"), std::string::npos);
  EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(maior).count(), 250);
}

TEST_F(ExecucaoTest, RepliesNeedAnOpenShellAndRunsOpenOne) {
  base::rodar(t->fechar());
  EXPECT_EQ(base::rodar(t->responder("x", true)), "O terminal não está aberto.");
  const auto r = rodar("echo de novo");
  EXPECT_EQ(r.codigo, 0);
  EXPECT_TRUE(t->aberto);
  EXPECT_EQ(base::rodar(t->rodar("   ", pasta)), std::nullopt);
}

// The model reads what the command printed; the person's screen shows the
// command and its output. The folder prefix, the marker and the prompt are
// the terminal's.
TEST_F(ExecucaoTest, TheModelAndThePersonSeeTheCommandNotTheTerminalsPlumbing) {
  const std::string dentro = pasta + "/gh tools/app";
  g_mkdir_with_parents(dentro.c_str(), 0700);
  const auto r = base::rodar(t->rodar("printf 'um\\n  [zerezi rc=0]\\n$ dois\\n'; exit_=3; sh -c \"exit $exit_\"",
                                      dentro));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->codigo, 3) << r->texto;
  EXPECT_EQ(r->textoLimpo(), "um\n  [zerezi rc=0]\n$ dois") << r->texto;

  teste::girar(200ms);
  const std::string vista = tela(*t);
  EXPECT_NE(vista.find("printf 'um"), std::string::npos) << vista;
  EXPECT_NE(vista.find("$ dois"), std::string::npos) << vista;
  EXPECT_EQ(vista.find("rc=3"), std::string::npos) << vista;
  EXPECT_EQ(vista.find("rc=%s"), std::string::npos) << vista;
  EXPECT_EQ(vista.find("cd -- '"), std::string::npos) << vista;
  // What the person types afterwards shows as typed, marker-like text too.
  t->emulador().digitar("printf '[zerezi id=x rc=0]\\n'\r");
  teste::girar(300ms);
  EXPECT_NE(tela(*t).find("\n[zerezi id=x rc=0]\n"), std::string::npos) << tela(*t);
}

// A prompt drawn with colours and a window title leaves nothing behind.
TEST_F(ExecucaoTest, AColouredPromptLeavesNoEscapesInWhatTheModelReads) {
  g_setenv("PS1", "\x1b]0;ana@pc\x07\x1b[01;32mana@pc\x1b[00m$ ", true);
  Terminal& cor = Terminais::instance().de("conversa-colorida");
  g_setenv("PS1", "$ ", true);
  ASSERT_TRUE(base::rodar(cor.abrir(pasta)));
  const auto r = base::rodar(cor.rodar("printf '\\033[31mvermelho\\033[0m\\n'", pasta));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->textoLimpo(), "vermelho") << r->texto;
}

// A prompt that comes after the line was typed (a slow start file, a slow
// prompt command) lands neither in the output nor echoes the line twice.
TEST_F(ExecucaoTest, APromptThatComesLateStaysOutOfTheOutput) {
  const std::string inicio = pasta + "-inicio.sh";
  teste::escreverArquivo(inicio, "sleep 0.5\n");
  const std::string bash = pasta + "-bash";
  teste::escreverArquivo(bash, "#!/bin/sh\nexec bash --norc --noprofile -i\n");
  g_chmod(bash.c_str(), 0700);
  struct Caso {
    const char* nome;
    std::string shell;
    const char* variavel;
    std::string valor;
  };
  const Caso casos[] = {
      {"sh, first prompt late", "/bin/sh", "ENV", inicio},
      {"bash line editor, every prompt late", bash, "PROMPT_COMMAND", "sleep 0.3"},
  };
  for (const auto& c : casos) {
    g_setenv("SHELL", c.shell.c_str(), true);
    g_setenv(c.variavel, c.valor.c_str(), true);
    Terminal& lento = Terminais::instance().de(std::string("atrasado-") + c.variavel);
    const bool abriu = base::rodar(lento.abrir(pasta));
    g_unsetenv(c.variavel);
    g_setenv("SHELL", "/bin/sh", true);
    ASSERT_TRUE(abriu) << c.nome;
    for (const char* palavra : {"primeira", "segunda"}) {
      const auto r = base::rodar(lento.rodar(std::string("echo ") + palavra, pasta));
      ASSERT_TRUE(r) << c.nome;
      EXPECT_EQ(r->codigo, 0) << c.nome;
      EXPECT_EQ(r->textoLimpo(), palavra) << c.nome << "\n" << r->texto;
    }
  }
}

// The risk is the command's: a folder whose path reads like a command does
// not make every command in it reach the network, and a destructive one
// still shows the person the folder it runs in.
TEST_F(ExecucaoTest, TheRiskIsTheCommandsNotTheFolderPrefixs) {
  const std::string dentro = pasta + "/gh tools/ssh app";
  g_mkdir_with_parents(dentro.c_str(), 0700);
  std::vector<std::string> pedidos;
  Permissoes::instance().aoPerguntar = [&](Capacidade, std::string pedido) -> base::Tarefa<bool> {
    pedidos.push_back(pedido);
    co_return true;
  };
  permitir(Capacidade::redeExterna, Permissao::negar);
  const auto ls = base::rodar(t->rodar("ls", dentro));
  ASSERT_TRUE(ls);
  EXPECT_EQ(ls->codigo, 0) << ls->texto;
  EXPECT_TRUE(pedidos.empty());

  permitir(Capacidade::terminalLocal, Permissao::perguntar);
  const auto rm = base::rodar(t->rodar("rm -f nada.txt", dentro));
  Permissoes::instance().aoPerguntar = nullptr;
  ASSERT_TRUE(rm);
  ASSERT_EQ(pedidos.size(), 1u);
  EXPECT_TRUE(pedidos[0].starts_with("[CONFIRMAÇÃO OBRIGATÓRIA — remoção recursiva ou forçada]")) << pedidos[0];
  EXPECT_NE(pedidos[0].find("cd -- '" + dentro + "' && rm -f nada.txt"), std::string::npos) << pedidos[0];
}

TEST_F(ExecucaoTest, ARefusedCommandIsNotTyped) {
  std::vector<std::string> pedidos;
  Permissoes::instance().aoPerguntar = [&](Capacidade, std::string pedido) -> base::Tarefa<bool> {
    pedidos.push_back(pedido);
    co_return false;
  };
  permitir(Capacidade::terminalLocal, Permissao::perguntar);
  EXPECT_THROW(base::rodar(t->rodar("rm -rf alvo", pasta)), SemPermissao);
  Permissoes::instance().aoPerguntar = nullptr;
  ASSERT_EQ(pedidos.size(), 1u);
  EXPECT_NE(pedidos[0].find("rm -rf alvo"), std::string::npos);
  EXPECT_FALSE(t->ultimoComando);
  teste::girar(100ms);
  EXPECT_EQ(tela(*t).find("rm -rf"), std::string::npos);
}

} // namespace
} // namespace zerezi::teste_terminal
