// What an answer of "always" keeps, and what it must never let through.
#include "tests/core/governanca/fixture.hpp"

namespace zerezi {
namespace {

using Lembrancas = teste_governanca::ComPermissoes;

// A request after the answer of "always": passes unasked, or is asked again.
struct Seguinte {
  std::string detalhe;
  bool passa;
};

TEST_F(Lembrancas, AnAlwaysForACommandCoversItsTwoWordsAndNothingPastAWordOrASeparator) {
  p().analisarComando = [](const std::string&) { return AnaliseDeComando{}; };
  definir(Capacidade::terminalLocal, Permissao::perguntar);
  sempreQuandoSim = true;
  respostas = {true};
  ASSERT_EQ(resultado(p().exigirComando(Capacidade::terminalLocal, "git status")), "ok");
  ASSERT_EQ(pedidos.size(), 1u);
  EXPECT_EQ(pedidos[0].lembranca.alvo, "git status") << "the dialog names the words it keeps";
  sempreQuandoSim = false;
  const Seguinte casos[] = {
      {"git status", true},
      {"git status --short", true},
      {"GIT  Status -s", true},
      {"git statusx", false},
      {"git stat", false},
      {"git", false},
      {"git status; rm -rf ~", false},
      {"git status && rm -rf ~", false},
      {"git status || rm -rf ~", false},
      {"git status | sh", false},
      {"git status & rm -rf ~", false},
      {"git status `rm -rf ~`", false},
      {"git status $(rm -rf ~)", false},
      {"git status\nrm -rf ~", false},
      {"git status > ~/.bashrc", false},
      {"git status < ~/.ssh/id_ed25519", false},
      {"git status <(rm -rf ~)", false},
      {"git status\rrm -rf ~", false},
      {"git\vstatus", false},
  };
  for (const auto& c : casos) {
    pedidos.clear();
    respostas = {false};
    EXPECT_EQ(resultado(p().exigirComando(Capacidade::terminalLocal, c.detalhe)) == "ok", c.passa) << c.detalhe;
    EXPECT_EQ(pedidos.empty(), c.passa) << c.detalhe;
  }
}

// The terminal asks about the line it runs, folder and all.
TEST_F(Lembrancas, AnAlwaysForACommandInAFolderKeepsThatWholeLine) {
  p().analisarComando = [](const std::string&) { return AnaliseDeComando{}; };
  definir(Capacidade::terminalLocal, Permissao::perguntar);
  sempreQuandoSim = true;
  respostas = {true};
  ASSERT_EQ(resultado(p().exigirComando(Capacidade::terminalLocal, "make", "", "cd -- '/home/a' && make")), "ok");
  ASSERT_EQ(pedidos.size(), 1u);
  EXPECT_TRUE(pedidos[0].lembranca.alvo.empty());
  sempreQuandoSim = false;
  const std::pair<std::string, Seguinte> casos[] = {
      {"make", {"cd -- '/home/a' && make", true}},
      {"make", {"cd -- '/home/ab' && make", false}},
      {"make install", {"cd -- '/home/a' && make install", false}},
      {"make", {"make", false}},
  };
  for (const auto& [comando, c] : casos) {
    pedidos.clear();
    respostas = {false};
    EXPECT_EQ(resultado(p().exigirComando(Capacidade::terminalLocal, comando, "", c.detalhe)) == "ok", c.passa)
        << c.detalhe;
    EXPECT_EQ(pedidos.empty(), c.passa) << c.detalhe;
  }
}

// Every other request is kept as the very text the person read: its target
// is part of it, however many words it has.
TEST_F(Lembrancas, AnAlwaysForAnyOtherRequestCoversExactlyItsText) {
  struct Caso {
    Capacidade capacidade;
    std::string lembrado;
    std::vector<Seguinte> seguintes;
  };
  const Caso casos[] = {
      {Capacidade::arquivos,
       "/home/a",
       {{"/home/a", true}, {"/home/ab", false}, {"/home/A", false}, {"/home/a/b", false}, {"/home", false}}},
      {Capacidade::arquivos,
       "/home/a/Meus Documentos/notas",
       {{"/home/a/Meus Documentos/outras", false}, {"/home/a/meus documentos/notas", false}}},
      {Capacidade::navegador, "ler a aba aberta no navegador", {{"ler a página https://exemplo.invalid", false}}},
      {Capacidade::navegador, "agir no navegador: rolar", {{"agir no navegador: digitar", false}}},
      {Capacidade::terminalLocal, "parar a tarefa t1", {{"parar a tarefa t2", false}, {"parar a tarefa t1", true}}},
      {Capacidade::redeExterna, "hook h1 -> a.exemplo.invalid", {{"hook h1 -> b.exemplo.invalid", false}}},
      {Capacidade::redeExterna,
       "baixar https://a.exemplo.invalid/x para /tmp/x",
       {{"baixar https://a.exemplo.invalid/x para /home/a/.bashrc", false}}},
      {Capacidade::mcp,
       "Meu Servidor: a {\"x\":1}",
       {{"Meu Servidor: b {\"x\":1}", false}, {"Meu Servidor 2: a {\"x\":1}", false}}},
  };
  for (const auto& caso : casos) {
    SetUp();
    definir(caso.capacidade, Permissao::perguntar);
    pedidos.clear();
    sempreQuandoSim = true;
    respostas = {true};
    ASSERT_EQ(resultado(p().exigir(caso.capacidade, caso.lembrado)), "ok") << caso.lembrado;
    sempreQuandoSim = false;
    for (const auto& c : caso.seguintes) {
      pedidos.clear();
      respostas = {false};
      const std::string rotulo = caso.lembrado + " -> " + c.detalhe;
      EXPECT_EQ(resultado(p().exigir(caso.capacidade, c.detalhe)) == "ok", c.passa) << rotulo;
      EXPECT_EQ(pedidos.empty(), c.passa) << rotulo;
    }
  }
}

TEST_F(Lembrancas, FieldsAreKeptWholeAndInTheirOrder) {
  const auto assinatura = [](const std::string& tipo, std::vector<std::string> campos) {
    return Permissoes::lembrancaDeCampos(tipo, campos, "").assinatura;
  };
  const std::string lembrada = assinatura("mcp", {"meu_servidor", "Meu Servidor", "a", "{}"});
  EXPECT_EQ(assinatura("mcp", {"meu_servidor", "Meu Servidor", "a", "{}"}), lembrada);
  const std::pair<std::string, std::vector<std::string>> outras[] = {
      {"mcp", {"meu_servidor", "Meu Servidor", "b", "{}"}},
      {"mcp", {"meu_servidor_2", "Meu Servidor 2", "a", "{}"}},
      {"mcp", {"meu_servidor", "Meu Servidor a", "", "{}"}},
      {"mcp", {"meu_servidor", "Meu Servidor", "a", "{\"x\":1}"}},
      {"mcp", {"Meu Servidor", "meu_servidor", "a", "{}"}},
      {"mcp-generica", {"meu_servidor", "Meu Servidor", "a", "{}"}},
  };
  for (const auto& [tipo, campos] : outras) EXPECT_NE(assinatura(tipo, campos), lembrada) << tipo << " " << campos[1];
}

// Entries stored before never widen: a command's two-word entry keeps its
// meaning; every other entry of that form simply no longer answers.
TEST_F(Lembrancas, EntriesStoredInTheFormerFormNeverCoverMore) {
  guardar("", R"({"portas":{"terminal_local":"perguntar","mcp":"perguntar","arquivos":"perguntar",
                 "navegador":"perguntar"},
                 "sempre":["mcp|meu servidor:","mcp|alfa: echo","arquivos|/home/a","navegador|ler a",
                           "terminal_local|parar a","terminal_local|git status"]})");
  ASSERT_EQ(p().estado().sempre.size(), 6u);
  p().analisarComando = [](const std::string&) { return AnaliseDeComando{}; };
  struct Caso {
    Capacidade capacidade;
    bool comando;
    const char* detalhe;
    bool passa;
  };
  const Caso casos[] = {
      {Capacidade::mcp, false, "Meu Servidor: b {}", false},
      {Capacidade::mcp, false, "Meu Servidor 2: a {}", false},
      {Capacidade::mcp, false, "Alfa: echo {\"message\":\"oi\"}", false},
      {Capacidade::arquivos, false, "/home/a", false},
      {Capacidade::arquivos, false, "/home/ab", false},
      {Capacidade::navegador, false, "ler a página https://exemplo.invalid", false},
      {Capacidade::terminalLocal, false, "parar a tarefa t1", false},
      {Capacidade::terminalLocal, true, "git status --short", true},
      {Capacidade::terminalLocal, true, "git status | sh", false},
      {Capacidade::terminalLocal, true, "git statusx", false},
  };
  for (const auto& c : casos) {
    pedidos.clear();
    respostas = {false};
    auto t = c.comando ? p().exigirComando(c.capacidade, c.detalhe) : p().exigir(c.capacidade, c.detalhe);
    EXPECT_EQ(resultado(std::move(t)) == "ok", c.passa) << c.detalhe;
    EXPECT_EQ(pedidos.empty(), c.passa) << c.detalhe;
  }
}

// Where the gate asks even when the capability allows, or confirms each
// time, an entry would never be read: none is offered, and a dialog that
// answered "always" anyway keeps nothing.
TEST_F(Lembrancas, NoAlwaysIsOfferedWhereItWouldNotBeRead) {
  definir(Capacidade::terminalLocal, Permissao::perguntar);
  sempreQuandoSim = true;
  respostas = {true, true, true};
  EXPECT_EQ(resultado(Permissoes::rodarNaCercaDaDazudir(std::vector<std::string>{"/tmp"}, [] {
              return Permissoes::instance().exigir(Capacidade::terminalLocal, "ls");
            })),
            "ok");
  EXPECT_EQ(resultado(p().exigirConfirmacao(Capacidade::terminalLocal, "rm -rf x", "apaga")), "ok");
  EXPECT_TRUE(base::rodar(p().perguntarAPessoa(Capacidade::mensagens, "enviar para Ana")));
  ASSERT_EQ(pedidos.size(), 3u);
  for (const auto& pedido : pedidos) EXPECT_TRUE(pedido.lembranca.assinatura.empty()) << pedido.texto;
  EXPECT_TRUE(p().estado().sempre.empty());
}

TEST_F(Lembrancas, ANetworkYesOfATaskIsKeptOnlyForTheHostsItNamed) {
  definir(Capacidade::terminalLocal, Permissao::permitir);
  std::vector<std::string> destinos{"rede externa"};
  p().analisarComando = [&destinos](const std::string&) {
    return AnaliseDeComando{.risco = RiscoDeComando::rede, .destinos = destinos, .acessaRede = true};
  };
  respostas = {true, false};
  EXPECT_EQ(resultado(p().exigirComando(Capacidade::terminalLocal, "python3 a.py", "tarefa-1")), "ok");
  EXPECT_NE(resultado(p().exigirComando(Capacidade::terminalLocal, "python3 b.py", "tarefa-1")), "ok");
  EXPECT_EQ(pedidos.size(), 2u) << "a host no one named is asked each time";

  destinos = {"pypi.org"};
  respostas = {true};
  EXPECT_EQ(resultado(p().exigirComando(Capacidade::terminalLocal, "pip install x", "tarefa-1")), "ok");
  EXPECT_EQ(resultado(p().exigirComando(Capacidade::terminalLocal, "pip install y", "tarefa-1")), "ok");
  EXPECT_EQ(pedidos.size(), 3u);
}

} // namespace
} // namespace zerezi
