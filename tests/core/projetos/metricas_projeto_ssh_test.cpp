// Project metrics over a real SSH connection to an OpenSSH server of the test's own.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/projetos/metricas_projeto.hpp"
#include "core/terminal/cliente_libssh.hpp"
#include "core/terminal/terminal.hpp"
#include "tests/comum/arquivos.hpp"
#include "tests/comum/servidor_ssh_de_teste.hpp"

namespace zerezi {
namespace {

namespace fs = std::filesystem;

TEST(MetricasProjetoSshRealTest, TheHostCountsItsFolderAsThisDeviceWouldAndAClosedLinkIsPartial) {
  if (auto porque = teste::ServidorSshDeTeste::indisponivel()) GTEST_SKIP() << *porque;
  teste::ServidorSshDeTeste servidor;
  PedidoDeConexaoSsh pedido;
  const auto chave = servidor.novaChave("ed25519");
  pedido.servidor = Servidor{"teste", "127.0.0.1", servidor.porta(), servidor.usuario(), chave};
  pedido.chavePrivada = teste::lerArquivo(chave);
  pedido.conferirIdentidade = [](std::string, std::string) -> base::Tarefa<bool> { co_return true; };
  instalarClienteLibssh();
  ASSERT_TRUE(Terminal::abridorSsh());
  auto cliente = base::rodar(Terminal::abridorSsh()(std::move(pedido)));
  ASSERT_TRUE(cliente && cliente->aberto());

  // A folder whose name a shell would otherwise split and expand.
  const auto pasta = servidor.pasta() + "/o projeto d'ela $(touch quebrou)";
  fs::create_directories(pasta + "/src");
  teste::escreverArquivo(pasta + "/a.txt", std::string(700, 'a'));
  teste::escreverArquivo(pasta + "/src/b.txt", std::string(300, 'b'));
  fs::create_directory_symlink(servidor.pasta(), pasta + "/volta");

  const auto remoto = base::rodar(coletarMetricasProjetoSsh(*cliente, pasta));
  EXPECT_FALSE(remoto.parcial);
  EXPECT_EQ(remoto.arquivos, 2);
  EXPECT_EQ(remoto.bytes, 1000);
  const auto local = base::rodar(coletarMetricasProjetoLocal(pasta));
  EXPECT_EQ(remoto.ultimaEdicaoMs.value_or(0) / 1000, local.ultimaEdicaoMs.value_or(0) / 1000);
  EXPECT_FALSE(remoto.mudancas) << "not a git work tree";
  EXPECT_TRUE(remoto.sistema && !remoto.sistema->empty());
  EXPECT_TRUE(remoto.arquitetura && !remoto.arquitetura->empty());
  ASSERT_TRUE(remoto.bytesLivres);
  EXPECT_GT(*remoto.bytesLivres, 0);
  const auto livres = base::rodar(espacoLivreProjetoSsh(*cliente, pasta));
  ASSERT_TRUE(livres);
  EXPECT_EQ(*livres % 1024, 0);
  EXPECT_FALSE(fs::exists(servidor.casa() + "/quebrou"));
  EXPECT_FALSE(fs::exists(pasta + "/quebrou"));

  cliente->fechar();
  Terminal::definirAbridor(nullptr);
  const auto fechado = base::rodar(coletarMetricasProjetoSsh(*cliente, pasta));
  EXPECT_TRUE(fechado.parcial);
  EXPECT_TRUE(fechado.vazia());
}

} // namespace
} // namespace zerezi
