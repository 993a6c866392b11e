#pragma once
// A conversation whose terminal is connected to an OpenSSH server of the
// test's own on loopback, with the task registry writing to a temporary
// folder. The server's sessions run as this user, so their processes are
// visible here by pid.
#include <gtest/gtest.h>
#include <glib.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/tarefa.hpp"
#include "core/tarefas/tarefas.hpp"
#include "core/terminal/chaves_conhecidas.hpp"
#include "core/terminal/cliente_libssh.hpp"
#include "core/terminal/terminal.hpp"
#include "tests/comum/laco.hpp"
#include "tests/comum/servidor_ssh_de_teste.hpp"
#include "tests/core/governanca/fixture.hpp"

namespace zerezi::teste_tarefas {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class TarefasRemotas : public teste_governanca::ComPermissoes {
protected:
  static constexpr const char* kConversa = "conversa-tarefa-remota";

  void SetUp() override {
    if (auto porque = teste::ServidorSshDeTeste::indisponivel()) GTEST_SKIP() << *porque;
    ComPermissoes::SetUp();
    base::rodar(p().aplicar(Politica::acessoCompleto));
    char* d = g_dir_make_tmp("tarefas-remotas-XXXXXX", nullptr);
    raiz = d;
    g_free(d);
    Tarefas::instance().definirRaizParaTestes(raiz);
    Tarefas::instance().intervaloDoMonitorRemoto = 150ms;
    servidor = std::make_unique<teste::ServidorSshDeTeste>();
    instalarClienteLibssh();
    ChavesConhecidas::instance().carregar(std::nullopt);
    perguntaDeIdentidade() = [](DesafioDeIdentidade) -> base::Tarefa<bool> { co_return true; };
    chave = servidor->novaChave("ed25519");
    terminal = &Terminais::instance().de(kConversa);
    base::rodar(terminal->conectar(Servidor{"teste", "127.0.0.1", servidor->porta(), servidor->usuario(), chave}));
    ASSERT_TRUE(terminal->conectado());
  }
  void TearDown() override {
    if (!servidor) return;
    for (const auto& t : Tarefas::instance().lista)
      if (t.remoto && (t.ativa() || t.estado == EstadoTarefa::pausada)) base::rodar(Tarefas::instance().parar(t.id));
    perguntaDeIdentidade() = nullptr;
    base::rodar(Terminais::instance().fecharTodos());
    Terminal::definirAbridor(nullptr);
    servidor.reset();
    ComPermissoes::TearDown();
  }

  static Tarefa iniciar(const std::string& comando, std::optional<std::string> pasta = std::nullopt) {
    return base::rodar(Tarefas::instance().iniciar(comando, kConversa, "", {.pasta = std::move(pasta), .porIA = false}));
  }
  // A command whose caller confirms its end itself (a durable command).
  static Tarefa iniciarProtegida(const std::string& comando) {
    return base::rodar(
        Tarefas::instance().iniciar(comando, kConversa, "", {.protegerConclusao = true, .porIA = false}));
  }
  // The server's sessions get these variables from now on; the terminal
  // connects again.
  void ambienteDoHost(std::vector<std::string> pares) {
    terminal->desconectar();
    servidor->definirAmbiente(std::move(pares));
    base::rodar(terminal->conectar(Servidor{"teste", "127.0.0.1", servidor->porta(), servidor->usuario(), chave}));
    ASSERT_TRUE(terminal->conectado());
  }
  static const Tarefa& agora(const std::string& id) { return *Tarefas::instance().porId(id); }
  static bool ateTerminar(const std::string& id) {
    return teste::esperarAte(
        [&] {
          const Tarefa* t = Tarefas::instance().porId(id);
          return !t || (t->estado != EstadoTarefa::rodando && t->estado != EstadoTarefa::pausada);
        },
        20s);
  }
  static int modo(const fs::path& p) {
    struct stat s {};
    ::stat(p.c_str(), &s);
    return s.st_mode & 0777;
  }
  // The process's state letter in /proc, ' ' once gone (a zombie counts as gone).
  static char estadoDe(long long pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string linha;
    std::getline(stat, linha);
    const auto fecha = linha.rfind(')');
    if (fecha == std::string::npos || fecha + 2 >= linha.size()) return ' ';
    const char c = linha[fecha + 2];
    return c == 'Z' || c == 'X' ? ' ' : c;
  }
  static std::vector<long long> pidsDe(const fs::path& arquivo) {
    std::vector<long long> r;
    std::ifstream f(arquivo);
    for (long long p; f >> p;) r.push_back(p);
    return r;
  }
  // The parent and the process group in /proc, 0 once gone.
  static std::pair<long long, long long> paiEGrupoDe(long long pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string linha;
    std::getline(stat, linha);
    const auto fecha = linha.rfind(')');
    if (fecha == std::string::npos) return {0, 0};
    std::istringstream resto(linha.substr(fecha + 1));
    char estado = 0;
    long long pai = 0, grupo = 0;
    resto >> estado >> pai >> grupo;
    return {pai, grupo};
  }
  static long long grupoDe(long long pid) { return paiEGrupoDe(pid).second; }
  static long long paiDe(long long pid) { return paiEGrupoDe(pid).first; }
  // The processes of a group that still run (zombies are gone).
  static std::vector<long long> membrosDoGrupo(long long grupo) {
    std::vector<long long> r;
    std::error_code erro;
    for (const auto& d : fs::directory_iterator("/proc", erro)) {
      const std::string nome = d.path().filename().string();
      if (nome.find_first_not_of("0123456789") != std::string::npos) continue;
      const long long pid = std::stoll(nome);
      if (grupoDe(pid) == grupo && estadoDe(pid) != ' ') r.push_back(pid);
    }
    return r;
  }
  fs::path pastaDaTarefa(const std::string& id) const { return fs::path(servidor->casa()) / ".zerezi/tasks" / id; }

  std::string raiz;
  std::string chave;
  std::unique_ptr<teste::ServidorSshDeTeste> servidor;
  Terminal* terminal = nullptr;
};

} // namespace zerezi::teste_tarefas
