// The background updater of the coding-agent tools: it checks versions at
// start-up, updates nothing until the person turns automatic updates on,
// and then only tools that npm installed.
#include <gtest/gtest.h>
#include <glib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "core/oficial/conta/atualizador_de_provedores.hpp"
#include "core/oficial/conta/versoes_do_runtime.hpp"
#include "data/preferencias/store.hpp"
#include "tests/comum/laco.hpp"
#include "tests/core/oficial/apoio_do_oficial.hpp"

using namespace zerezi;

namespace {

struct CenarioDoAtualizador {
  teste::RegistroNpmFalso registro;
  teste::PathFalso path;
  std::string codex;
  Store store;

  CenarioDoAtualizador() {
    enderecoDoRegistroNpm() = registro.endereco();
    registro.responder("/@openai%2Fcodex/latest", 200, R"({"version":"1.3.0"})");
    registro.responder("/@qwen-code%2Fqwen-code/latest", 200, R"({"version":"0.2.0"})");
    codex = path.script("codex", "echo 'codex-cli 1.2.3'", "lib/node_modules/@openai/codex/bin");
    path.script("qwen", "echo 0.2.0");
    path.script("npm", path.anotar("npm") + "\nprintf \"#!/bin/sh\\necho 'codex-cli 1.3.0'\\n\" > '" + codex + "'");
    base::rodar(store.init(path.pasta() + "/ajustes.json"));
  }
};

} // namespace

TEST(AtualizadorDeProvedores, OffByDefaultItChecksButUpdatesNothing) {
  CenarioDoAtualizador c;
  AtualizadorDeProvedores a;
  a.emUso = [] { return std::vector<std::string>{"codex", "qwen-zai", "muse", "qwen-deepseek"}; };
  std::vector<std::string> relidos;
  a.aoAtualizar = [&](const std::string& id) { relidos.push_back(id); };
  EXPECT_EQ(a.runtimesEmUso(), (std::vector<std::string>{"codex", "qwen-zai"})) << "one per program, muse never";
  a.iniciar(c.store);
  EXPECT_FALSE(a.automatico());
  ASSERT_TRUE(teste::esperarAte([&] { return !a.conferindo() && a.estadoDe("codex").disponivel; }));
  EXPECT_EQ(a.estadoDe("codex").instalada, "1.2.3");
  EXPECT_EQ(a.estadoDe("codex").ultima, "1.3.0");
  EXPECT_EQ(a.estadoDe("qwen-deepseek").instalada, "0.2.0") << "the qwen profiles share one state";
  EXPECT_FALSE(a.estadoDe("qwen").disponivel);
  teste::girar(std::chrono::milliseconds(200));
  EXPECT_TRUE(c.path.anotados("npm").empty()) << "an update ran with automatic updates off";
  EXPECT_GT(c.store.preferencias().inteiro("provedores_conferido_em").value_or(0), 0);

  // Turned on: stored, and a pass with updates starts at once.
  base::rodar(a.definirAutomatico(true));
  EXPECT_EQ(c.store.preferencias().booleano("provedores_atualizar_auto"), true);
  ASSERT_TRUE(teste::esperarAte([&] { return a.estadoDe("codex").instalada == "1.3.0" && !a.conferindo(); }));
  EXPECT_EQ(c.path.anotados("npm"), std::vector<std::string>{"install -g @openai/codex@latest"});
  EXPECT_FALSE(a.estadoDe("codex").disponivel);
  EXPECT_EQ(relidos, std::vector<std::string>{"codex"}) << "the updated tool's model lists are read again";
  a.dispose();
}

TEST(AtualizadorDeProvedores, UnattendedUpdatesSkipBusyToolsAndToolsNpmDidNotInstall) {
  CenarioDoAtualizador c;
  std::vector<std::string> avisos;
  AtualizadorDeProvedores a;
  a.aviso = [&](std::string t) { avisos.push_back(std::move(t)); };
  bool ocupado = true;
  a.ocupado = [&](const std::string&) { return ocupado; };
  a.emUso = [] { return std::vector<std::string>{"claude"}; };
  std::vector<std::string> relidos;
  a.aoAtualizar = [&](const std::string& id) { relidos.push_back(id); };
  c.registro.responder("/@anthropic-ai%2Fclaude-code/latest", 200, R"({"version":"2.0.0"})");
  c.path.script("claude", c.path.anotar("claude") + "\necho 1.0.0");

  // Busy: the click says so and nothing starts.
  const auto clique = base::rodar(a.atualizar("codex", nullptr));
  EXPECT_FALSE(clique.ok);
  EXPECT_EQ(a.estadoDe("codex").erro, "Há uma conversa usando este provedor agora. Atualize quando ela terminar.");
  EXPECT_TRUE(c.path.anotados("npm").empty());

  // A claude from its own installer is never updated unattended.
  ocupado = false;
  const auto silenciosa = base::rodar(a.atualizar("claude", nullptr, true));
  EXPECT_FALSE(silenciosa.ok);
  EXPECT_EQ(silenciosa.passoManual, "claude update");
  for (const auto& linha : c.path.anotados("claude")) EXPECT_EQ(linha, "--version") << "claude update ran unasked";

  // Asked and confirmed by the person, its own update runs.
  std::vector<std::string> vistos;
  const auto confirmada = base::rodar(a.atualizar("claude", [&](std::string comando) -> base::Tarefa<bool> {
    vistos.push_back(comando);
    co_return true;
  }));
  ASSERT_EQ(vistos.size(), 1u);
  EXPECT_NE(vistos[0].find("claude update"), std::string::npos) << vistos[0];
  bool rodouUpdate = false;
  for (const auto& linha : c.path.anotados("claude")) rodouUpdate = rodouUpdate || linha == "update";
  EXPECT_TRUE(rodouUpdate);
  EXPECT_FALSE(confirmada.ok) << "the fake claude keeps its version";
  EXPECT_EQ(a.estadoDe("claude").passoManual, "claude update");
  EXPECT_TRUE(avisos.empty()) << "only unattended failures send a notice";
  EXPECT_TRUE(relidos.empty()) << "no update went through, no list is read again";

  // npm's link in a bin folder counts as npm: the link's target decides.
  c.registro.responder("/@google%2Fgemini-cli/latest", 200, R"({"version":"2.0.0"})");
  const std::string alvo = c.path.script("gemini.js", c.path.anotar("gemini") + "\necho 1.0.0",
                                         "lib/node_modules/@google/gemini-cli/bundle");
  ASSERT_EQ(symlink(alvo.c_str(), (c.path.bin() + "/gemini").c_str()), 0);
  base::rodar(a.atualizar("gemini", nullptr, true));
  EXPECT_EQ(c.path.anotados("npm"), std::vector<std::string>{"install -g @google/gemini-cli@latest"});
}

TEST(AtualizadorDeProvedores, TheHourlyTickRunsAPassOnlyAfterADay) {
  CenarioDoAtualizador c;
  AtualizadorDeProvedores a;
  a.emUso = [] { return std::vector<std::string>{"codex"}; };
  std::int64_t agora = 1'000'000'000'000;
  a.agora = [&] { return agora; };
  a.iniciar(c.store);
  ASSERT_TRUE(teste::esperarAte([&] { return !a.conferindo() && !a.estadoDe("codex").ultima.empty(); }));
  EXPECT_EQ(c.store.preferencias().inteiro("provedores_conferido_em"), agora);
  const auto pedidos = c.registro.pedidos().size();

  agora += 86'400'000 - 60'000;
  base::rodar(a.tique());
  EXPECT_EQ(c.registro.pedidos().size(), pedidos) << "23 h 59 min: nothing";
  agora += 60'000;
  base::rodar(a.tique());
  EXPECT_GT(c.registro.pedidos().size(), pedidos) << "24 h: a pass";
  EXPECT_EQ(c.store.preferencias().inteiro("provedores_conferido_em"), agora);
  a.dispose();
}
