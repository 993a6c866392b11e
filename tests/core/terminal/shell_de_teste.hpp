#pragma once
// A real /bin/sh on a real pseudo-terminal, with a settings store of its own
// and the local terminal allowed. The shell reads no rc file of the person's.
#include <gtest/gtest.h>
#include <glib.h>

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>

#include "base/tarefa.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/terminal/emulador.hpp"
#include "core/terminal/terminal.hpp"
#include "data/preferencias/store.hpp"
#include "tests/comum/laco.hpp"
#include "tests/comum/processos.hpp"
#include "tests/core/store_no_core.hpp"

namespace zerezi::teste_terminal {

using namespace std::chrono_literals;

class ComShell : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    g_setenv("SHELL", "/bin/sh", true);
    g_unsetenv("ENV");
    g_setenv("PS1", "$ ", true);
    if (Store::instance().pronto()) return;
    char* p = g_dir_make_tmp("terminal-XXXXXX", nullptr);
    base::rodar(Store::instance().init(std::string(p) + "/configuracoes.json"));
    g_free(p);
  }
  void SetUp() override {
    char* p = g_dir_make_tmp("pasta-XXXXXX", nullptr);
    pasta = p;
    g_free(p);
    base::rodar(Store::instance().gravarPermissoesDoProjeto("", "{}"));
    Permissoes::instance().carregar();
    permitir(Capacidade::terminalLocal, Permissao::permitir);
  }
  void TearDown() override {
    g_setenv("SHELL", "/bin/sh", true);
    base::rodar(Terminais::instance().fecharTodos());
    EXPECT_TRUE(teste::esperarAte([] { return filhosChamados("sh") == 0; }, 3000ms));
  }
  static void permitir(Capacidade c, Permissao p) { base::rodar(Permissoes::instance().definir(c, p)); }

  // The suite's store is the core services' for each test.
  ::teste::StoreNoCore uso_{Store::instance()};

  // What the screen shows, lines joined.
  static std::string tela(Terminal& t) {
    std::string r;
    for (const auto& l : t.emulador().ultimasLinhas(200)) r += l + "\n";
    return r;
  }
  // Children of this process running `nome`.
  static int filhosChamados(const std::string& nome) {
    int n = 0;
    DIR* d = opendir("/proc");
    while (dirent* e = readdir(d)) {
      std::ifstream f(std::string("/proc/") + e->d_name + "/stat");
      std::string linha;
      if (!std::getline(f, linha)) continue;
      const auto abre = linha.find('(');
      const auto fecha = linha.rfind(')');
      if (abre == std::string::npos || fecha == std::string::npos) continue;
      char estado = 0;
      long pai = 0;
      std::sscanf(linha.c_str() + fecha + 1, " %c %ld", &estado, &pai);
      if (pai == getpid() && estado != 'Z' && linha.substr(abre + 1, fecha - abre - 1) == nome) ++n;
    }
    closedir(d);
    return n;
  }
  static bool vivo(int pid) { return teste::processoVivo(pid); }

  std::string pasta;
};

} // namespace zerezi::teste_terminal
