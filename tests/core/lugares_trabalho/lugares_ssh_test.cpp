// The places list over a terminal connected to a real OpenSSH server on
// loopback: connected, then disconnected, then failing once the server is gone.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "core/lugares_trabalho/lista_de_lugares.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/projetos/diario_de_conexoes.hpp"
#include "core/terminal/chaves_conhecidas.hpp"
#include "core/terminal/cliente_libssh.hpp"
#include "core/terminal/terminal.hpp"
#include "data/preferencias/store.hpp"
#include "tests/comum/servidor_ssh_de_teste.hpp"
#include "tests/core/terminal/shell_de_teste.hpp"

namespace zerezi::teste_terminal {
namespace {

class LugaresSshTest : public ComShell {
protected:
  void SetUp() override {
    if (auto porque = teste::ServidorSshDeTeste::indisponivel()) GTEST_SKIP() << *porque;
    ComShell::SetUp();
    permitir(Capacidade::terminalSsh, Permissao::permitir);
    servidor = std::make_unique<teste::ServidorSshDeTeste>();
    instalarClienteLibssh();
    ChavesConhecidas::instance().carregar(std::nullopt);
    perguntaDeIdentidade() = [](DesafioDeIdentidade) -> base::Tarefa<bool> { co_return true; };
    DiarioDeConexoes::instance().configurar([] { return std::string("conta"); }, nullptr, nullptr);
    Projetos::instance().usar(Store::instance());
    projeto.nome = "servidor-de-teste";
    projeto.onde = OndeMora::ssh;
    projeto.host = "127.0.0.1";
    projeto.porta = servidor->porta();
    projeto.usuario = servidor->usuario();
    projeto.caminho = servidor->casa();
    Projetos::instance().recentes = {projeto};
  }
  void TearDown() override {
    if (!servidor) return;
    perguntaDeIdentidade() = nullptr;
    ComShell::TearDown();
    Terminal::definirAbridor(nullptr);
    DiarioDeConexoes::instance().configurar(nullptr, nullptr, nullptr);
    Projetos::instance().recentes.clear();
    servidor.reset();
  }
  LugarDeTrabalho montar() {
    FontesDosLugares f;
    f.projetos = &Projetos::instance();
    f.store = &Store::instance();
    f.terminais = &Terminais::instance();
    f.diario = &DiarioDeConexoes::instance();
    f.nomeDoAparelho = Projetos::esteAparelho();
    auto l = ListaDeLugares(f).lugares();
    EXPECT_EQ(l.size(), 1u);
    return l.empty() ? LugarDeTrabalho{} : l.front();
  }

  std::unique_ptr<teste::ServidorSshDeTeste> servidor;
  Projeto projeto;
};

TEST_F(LugaresSshTest, APlaceFollowsItsTerminalThroughConnectDisconnectAndFailure) {
  auto inicial = montar();
  EXPECT_EQ(inicial.tipo, TipoDeLugar::ssh);
  EXPECT_EQ(inicial.estado, EstadoDoLugar::desconectado);
  EXPECT_EQ(inicial.detalhe, projeto.usuario + "@127.0.0.1:" + std::to_string(servidor->porta()));
  EXPECT_FALSE(inicial.desde);

  auto& t = Terminais::instance().de("conversa-lugar");
  const auto chave = servidor->novaChave("ed25519");
  base::rodar(t.conectar(Servidor{"teste", "127.0.0.1", servidor->porta(), servidor->usuario(), chave}));
  ASSERT_TRUE(t.conectado());
  ASSERT_TRUE(t.conectadoDesde);
  const auto desde =
      std::chrono::duration_cast<std::chrono::milliseconds>(t.conectadoDesde->time_since_epoch()).count();
  auto ligado = montar();
  EXPECT_EQ(ligado.estado, EstadoDoLugar::conectado);
  EXPECT_EQ(ligado.desde, desde);
  // The stored last connection and the journal both count as activity.
  EXPECT_GE(ligado.ultimaAtividade.value_or(0), desde);

  t.desconectar();
  auto desligado = montar();
  EXPECT_EQ(desligado.estado, EstadoDoLugar::desconectado);
  const auto ultimo = DiarioDeConexoes::instance().registros(ListaDeLugares::destino(projeto), 1);
  ASSERT_EQ(ultimo.size(), 1u);
  EXPECT_EQ(ultimo.front().evento, EventoDeConexao::desconectou);
  EXPECT_EQ(desligado.desde, ultimo.front().em);

  servidor->parar();
  EXPECT_THROW(base::rodar(t.conectar(Servidor{"teste", "127.0.0.1", projeto.porta, projeto.usuario, chave})),
               std::exception);
  auto falhou = montar();
  EXPECT_EQ(falhou.estado, EstadoDoLugar::erro);
  EXPECT_EQ(falhou.desde, DiarioDeConexoes::instance().registros(ListaDeLugares::destino(projeto), 1).front().em);
}

} // namespace
} // namespace zerezi::teste_terminal
