#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "base/regex.hpp"
#include "core/terminal/pty_isolado.hpp"
#include "tests/core/terminal/shell_de_teste.hpp"

namespace zerezi::teste_terminal {
namespace {

class SessaoTest : public ComShell {};

TEST_F(SessaoTest, TheRegistryKeysTerminalsByConversation) {
  auto& r = Terminais::instance();
  Terminal& avulsa = r.de("");
  EXPECT_EQ(&r.de("_avulsa"), &avulsa);
  EXPECT_EQ(r.idDe(avulsa), std::nullopt);
  Terminal& a = r.de("a");
  Terminal& b = r.de("b");
  EXPECT_EQ(r.idDe(b), "b");
  EXPECT_EQ(r.todos(), (std::vector<Terminal*>{&avulsa, &a, &b}));
  base::rodar(r.descartar("a"));
  EXPECT_EQ(r.existente("a"), nullptr);
  EXPECT_EQ(r.todos(), (std::vector<Terminal*>{&avulsa, &b}));
  Terminal::conversaAtual() = [] { return std::optional<std::string>("b"); };
  EXPECT_EQ(&Terminal::instance(), &b);
  Terminal::conversaAtual() = nullptr;
  EXPECT_EQ(&Terminal::instance(), &avulsa);
  EXPECT_EQ(b.titulo(), "bash");
  b.destino = Destino::ssh;
  b.servidor = Servidor{"x", "h", 22, "", std::nullopt};
  EXPECT_EQ(b.titulo(), "@h");
}

TEST_F(SessaoTest, TwoOpensAtOnceStartOneShellAndBothGetTheAnswer) {
  Terminal& t = Terminais::instance().de("c");
  std::optional<bool> a, b;
  base::EscopoDeTarefas escopo;
  escopo.disparar([](Terminal& t, std::optional<bool>& r, std::string p) -> base::Tarefa<void> {
    auto abrir = t.abrir(p);
    r = co_await std::move(abrir);
  }(t, a, pasta), "abrir a");
  escopo.disparar([](Terminal& t, std::optional<bool>& r) -> base::Tarefa<void> {
    auto abrir = t.abrir();
    r = co_await std::move(abrir);
  }(t, b), "abrir b");
  ASSERT_TRUE(teste::esperarAte([&] { return a && b; }));
  EXPECT_TRUE(*a);
  EXPECT_TRUE(*b);
  EXPECT_TRUE(t.aberto);
  EXPECT_EQ(filhosChamados("sh"), 1);
  const auto hist = Permissoes::instance().historico();
  ASSERT_FALSE(hist.empty());
  EXPECT_EQ(hist.front().detalhe, "abrir terminal em " + pasta);
  EXPECT_EQ(hist.front().resultado, "aberto");
}

TEST_F(SessaoTest, ADeniedTerminalSaysSoAndAnAskingOneOpensWithoutAsking) {
  Terminal& t = Terminais::instance().de("c");
  permitir(Capacidade::terminalLocal, Permissao::negar);
  EXPECT_FALSE(base::rodar(t.abrir(pasta)));
  EXPECT_EQ(t.erro, "Bloqueado: Terminal deste computador está desligado nos Ajustes.");
  EXPECT_NE(tela(t).find(*t.erro), std::string::npos);
  EXPECT_EQ(Permissoes::instance().historico().front().resultado, "bloqueado");
  EXPECT_EQ(filhosChamados("sh"), 0);

  int perguntas = 0;
  Permissoes::instance().aoPerguntar = [&](Capacidade, std::string) -> base::Tarefa<bool> {
    ++perguntas;
    co_return false;
  };
  permitir(Capacidade::terminalLocal, Permissao::perguntar);
  EXPECT_TRUE(base::rodar(t.abrir(pasta)));
  EXPECT_FALSE(t.erro);
  EXPECT_EQ(perguntas, 0);
  Permissoes::instance().aoPerguntar = nullptr;
}

TEST_F(SessaoTest, OpeningFailuresLeaveTheTerminalClosedWithTheReasonOnScreen) {
  struct Caso {
    const char* nome;
    std::function<void(Terminal&)> preparar;
    std::string pasta;
    std::string trecho;
  };
  const Caso casos[] = {
      {"shell que nao existe", [](Terminal&) { g_setenv("SHELL", "/nao/existe/sh", true); }, pasta, "/nao/existe/sh"},
      {"pasta que nao existe", [](Terminal&) {}, pasta + "/sumiu", pasta + "/sumiu"},
      {"ssh sem conexao", [](Terminal& t) { t.destino = Destino::ssh; permitir(Capacidade::terminalSsh, Permissao::permitir); }, pasta,
       "Sem conexão. Escolha um servidor primeiro."},
  };
  for (const auto& c : casos) {
    Terminal& t = Terminais::instance().de(c.nome);
    c.preparar(t);
    EXPECT_FALSE(base::rodar(t.abrir(c.pasta))) << c.nome;
    EXPECT_FALSE(t.aberto);
    ASSERT_TRUE(t.erro) << c.nome;
    EXPECT_NE(t.erro->find(c.trecho), std::string::npos) << c.nome << ": " << *t.erro;
    EXPECT_NE(tela(t).find(c.trecho), std::string::npos) << c.nome;
    g_setenv("SHELL", "/bin/sh", true);
  }
}

TEST_F(SessaoTest, ClosingEndsTheShellAndEveryChildOfIt) {
  Terminal& t = Terminais::instance().de("c");
  ASSERT_TRUE(base::rodar(t.abrir(pasta)));
  // A job in its own process group, and one that shrugs off hang-ups and
  // plain terminations.
  auto r = base::rodar(t.rodar("sleep 1000 & echo job=$!; (trap '' HUP TERM; exec sleep 1001) & echo teimoso=$!",
                               pasta));
  ASSERT_TRUE(r && r->codigo == 0) << (r ? r->texto : "");
  const base::Regex pid(R"((job|teimoso)=(\d+))");
  std::vector<int> pids;
  for (const auto& m : pid.todas(r->texto)) pids.push_back(std::stoi(m.grupo(2)->texto));
  ASSERT_EQ(pids.size(), 2u) << r->texto;
  for (int p : pids) ASSERT_TRUE(vivo(p));

  base::rodar(t.fechar());
  EXPECT_FALSE(t.aberto);
  for (int p : pids) EXPECT_TRUE(teste::esperarAte([&] { return !vivo(p); }, 3000ms)) << p;
  ASSERT_TRUE(teste::esperarAte([&] { return tela(t).find("[sessão encerrada]") != std::string::npos; }));

  // A new shell opened before an old one's end arrives stays open.
  ASSERT_TRUE(base::rodar(t.abrir(pasta)));
  base::rodar(t.fechar());
  ASSERT_TRUE(base::rodar(t.abrir(pasta)));
  teste::girar(300ms);
  EXPECT_TRUE(t.aberto);
  auto eco = base::rodar(t.rodar("echo vivo", pasta));
  ASSERT_TRUE(eco);
  EXPECT_EQ(eco->codigo, 0);
}

TEST_F(SessaoTest, ATerminalDroppedWhileItsShellOpensLivesUntilTheOpeningEndsAndTakesTheShell) {
  Terminal& t = Terminais::instance().de("c");
  std::optional<bool> abriu;
  base::EscopoDeTarefas escopo;
  escopo.disparar([](Terminal& t, std::optional<bool>& r, std::string p) -> base::Tarefa<void> {
    auto abrir = t.abrir(p);
    r = co_await std::move(abrir);
  }(t, abriu, pasta), "abrir");
  ASSERT_FALSE(abriu) << "still starting the shell";
  base::rodar(Terminais::instance().descartar("c"));
  ASSERT_TRUE(teste::esperarAte([&] { return abriu.has_value(); }));
  EXPECT_TRUE(teste::esperarAte([] { return filhosChamados("sh") == 0; }, 3000ms));
}

TEST_F(SessaoTest, TheShellsOwnExitClosesTheTerminal) {
  Terminal& t = Terminais::instance().de("c");
  ASSERT_TRUE(base::rodar(t.abrir(pasta)));
  int avisos = 0;
  t.adicionarOuvinte([&] { ++avisos; });
  auto r = base::rodar(t.rodar("exit 3", pasta));
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->terminalCaiu);
  EXPECT_FALSE(r->codigo);
  EXPECT_FALSE(t.aberto);
  EXPECT_GT(avisos, 0);
  EXPECT_NE(tela(t).find("[sessão encerrada]"), std::string::npos);
}

TEST_F(SessaoTest, ClearingEmptiesTheScreenAndKeepsTheShell) {
  Terminal& t = Terminais::instance().de("c");
  ASSERT_TRUE(base::rodar(t.abrir(pasta)));
  ASSERT_TRUE(base::rodar(t.rodar("echo antes", pasta)));
  teste::girar(50ms);
  t.limpar();
  EXPECT_EQ(tela(t).find("antes"), std::string::npos);
  EXPECT_EQ(t.pendentesNaTela(), 0u);
  auto r = base::rodar(t.rodar("echo depois", pasta));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->codigo, 0);
}

TEST_F(SessaoTest, CloseAllEmptiesTheRegistryAndEndsEveryShell) {
  for (const char* id : {"a", "b"}) ASSERT_TRUE(base::rodar(Terminais::instance().de(id).abrir(pasta)));
  EXPECT_EQ(filhosChamados("sh"), 2);
  base::rodar(Terminais::instance().fecharTodos());
  EXPECT_TRUE(Terminais::instance().todos().empty());
  EXPECT_TRUE(teste::esperarAte([] { return filhosChamados("sh") == 0; }, 3000ms));
}

TEST(PtyIsoladoTest, OutputBeforeTheExitComesBeforeTheExitCode) {
  auto pty = base::rodar(PtyIsolado::iniciar("/bin/sh", {{"PATH", "/usr/bin:/bin"}, {"PS1", "$ "}}, 80, 24, "/"));
  std::string saida;
  std::optional<int> codigo;
  std::string saidaNoFim;
  pty->aoReceber = [&](std::string_view t) { saida += t; };
  pty->aoTerminar = [&](int c) {
    codigo = c;
    saidaNoFim = saida;
  };
  pty->write("printf 'adeus \\303\\251'; exit 4\r");
  ASSERT_TRUE(teste::esperarAte([&] { return codigo.has_value(); }));
  EXPECT_EQ(*codigo, 4);
  EXPECT_NE(saidaNoFim.find("adeus \xC3\xA9"), std::string::npos) << saidaNoFim;
  EXPECT_FALSE(pty->kill());
}

TEST(PtyIsoladoTest, WhatTheShellPrintsBeforeTheHandleIsMadeReachesIt) {
  std::unique_ptr<PtyIsolado> pty;
  std::string saida;
  base::EscopoDeTarefas escopo;
  escopo.disparar(
      [](std::unique_ptr<PtyIsolado>& p, std::string& s) -> base::Tarefa<void> {
        auto inicio = PtyIsolado::iniciar("/bin/sh", {{"PATH", "/usr/bin:/bin"}, {"PS1", "pronto> "}}, 80, 24, "/");
        p = co_await std::move(inicio);
        p->aoReceber = [&s](std::string_view t) { s += t; };
      }(pty, saida),
      "abrir o shell");
  // A main loop held up while the shell starts: its start word and its first
  // prompt wait in the queue together, as on a loaded machine.
  g_usleep(500 * 1000);
  // A start forked from a large process under the sanitizers may take long on
  // a loaded machine; a prompt that was lost never comes.
  ASSERT_TRUE(teste::esperarAte([&] { return saida.find("pronto> ") != std::string::npos; }, 30s)) << saida;
}

TEST(PtyIsoladoTest, KillGivesExactlyOneExitCode) {
  auto pty = base::rodar(PtyIsolado::iniciar("/bin/sh", {{"PATH", "/usr/bin:/bin"}}, 80, 24, "/"));
  int fins = 0;
  pty->aoTerminar = [&](int) { ++fins; };
  EXPECT_TRUE(pty->kill());
  pty->kill();
  ASSERT_TRUE(teste::esperarAte([&] { return fins > 0; }));
  teste::girar(100ms);
  EXPECT_EQ(fins, 1);
  EXPECT_EQ(pty->codigoDeSaida(), 128 + SIGKILL);
}

} // namespace
} // namespace zerezi::teste_terminal
