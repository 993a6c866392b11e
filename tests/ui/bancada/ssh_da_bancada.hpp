#pragma once
// The workbench over a real OpenSSH server on loopback: a project in the
// server's home, registered as an SSH project of an open conversation whose
// terminal connects when asked.
#include <filesystem>
#include <fstream>
#include <memory>

#include "core/permissoes/permissoes.hpp"
#include "core/terminal/chaves_conhecidas.hpp"
#include "core/terminal/cliente_libssh.hpp"
#include "tests/comum/projeto_no_servidor_ssh.hpp"
#include "tests/comum/servidor_ssh_de_teste.hpp"
#include "tests/ui/bancada/comum_da_bancada.hpp"

namespace teste {

class BancadaSsh : public BancadaTeste {
protected:
  void SetUp() override {
    if (auto porque = ServidorSshDeTeste::indisponivel()) GTEST_SKIP() << *porque;
    BancadaTeste::SetUp();
    g_setenv("SHELL", "/bin/sh", true);
    base::rodar(zerezi::Permissoes::instance().definir(zerezi::Capacidade::terminalSsh, zerezi::Permissao::permitir));
    servidor = std::make_unique<ServidorSshDeTeste>();
    zerezi::instalarClienteLibssh();
    zerezi::ChavesConhecidas::instance().carregar(std::nullopt);
    zerezi::perguntaDeIdentidade() = [](zerezi::DesafioDeIdentidade) -> base::Tarefa<bool> { co_return true; };
    chave = servidor->novaChave("ed25519");
    remota = servidor->casa() + "/remoto";
    for (const char* d : {"src", "docs"}) std::filesystem::create_directories(remota + "/" + d);
    std::ofstream(remota + "/src/main.py") << "print('oi')\n";
    std::ofstream(remota + "/docs/guia.md") << "# guia\n";
    std::ofstream(remota + "/LEIAME.md") << "leia\n";
    auto p = projetoNoServidorSsh(*servidor, "remoto", chave, remota);
    base::rodar(zerezi::Projetos::instance().registrarSemAbrir(p));
    abrirConversa("A", "remoto");
    id = zerezi::nucleo(*estado).current->id();
  }
  void TearDown() override {
    if (!servidor) return;
    if (janela) gtk_widget_destroy(janela);
    janela = nullptr;
    girar(std::chrono::milliseconds(30));
    base::rodar(zerezi::Terminais::instance().fecharTodos());
    zerezi::perguntaDeIdentidade() = nullptr;
    zerezi::Terminal::definirAbridor(nullptr);
    servidor.reset();
    BancadaTeste::TearDown();
  }
  void conectar() {
    zerezi::Terminal& t = zerezi::Terminais::instance().de(id);
    base::rodar(t.conectar(zerezi::Servidor{"loopback", "127.0.0.1", servidor->porta(), servidor->usuario(), chave}));
    ASSERT_TRUE(t.conectado());
  }

  std::unique_ptr<ServidorSshDeTeste> servidor;
  std::string chave, remota, id;
};

} // namespace teste
