#include <gtest/gtest.h>

#include "mensagens/janela/cliente_janela_mensagens.hpp"
#include "mensagens/janela/conclusao.hpp"
#include "mensagens/ligacao/servidor_janela_mensagens.hpp"
#include "tests/comum/laco.hpp"

using namespace zerezi;
using E = EstadoRespostaJanelaMensagens;
using C = CodigoJanelaMensagens;

namespace {

// The main process's real server, running commands on a stand-in.
struct Pai {
  bool valida = true;
  std::vector<std::pair<ComandoJanelaMensagens, JsonJanela>> recebidos;
  Conclusao liberar; // commands after the first wait for it when `segurar`
  bool segurar = false;
  std::shared_ptr<ServidorJanelaMensagens> servidor;

  Pai() {
    liberar.concluir();
    servidor = ServidorJanelaMensagens::abrir(
        [this] { return valida; }, [] { return false; },
        [this](ComandoJanelaMensagens c, JsonJanela a) -> base::Tarefa<JsonJanela> {
          recebidos.emplace_back(c, a);
          if (segurar) co_await liberar;
          co_return JsonJanela{{"eco", a}};
        });
  }
  ConfiguracaoJanelaMensagens config() const {
    return ConfiguracaoJanelaMensagens::criar(servidor->configuracao().porta, servidor->configuracao().token);
  }
};

} // namespace

TEST(ClienteJanelaMensagens, NumbersCommandsAndCarriesThemThrough) {
  Pai pai;
  ClienteJanelaMensagens cliente(pai.config());
  auto r = base::rodar(cliente.executar(ComandoJanelaMensagens::ler, JsonJanela{{"limite", 80}}));
  EXPECT_EQ(r.seq(), 1);
  ASSERT_EQ(r.estado(), E::ok);
  EXPECT_EQ(r.dados()["eco"]["limite"], 80);
  ASSERT_EQ(pai.recebidos.size(), 1u);
  EXPECT_EQ(pai.recebidos[0].first, ComandoJanelaMensagens::ler);

  // A request that breaks the argument rules raises at once, yet uses its number.
  EXPECT_THROW(cliente.executar(ComandoJanelaMensagens::ler, JsonJanela{{"limite", "muitas"}}),
               ErroProtocoloJanelaMensagens);
  auto r3 = base::rodar(cliente.executar(ComandoJanelaMensagens::abrir));
  EXPECT_EQ(r3.seq(), 3);
  EXPECT_EQ(r3.estado(), E::ok);
  EXPECT_TRUE(base::rodar(cliente.pulso()));
  EXPECT_FALSE(cliente.fechado());
}

TEST(ClienteJanelaMensagens, AWrongKeyIsRefusedUnderTheCommandsNumberAndKeepsTheClient) {
  Pai pai;
  ClienteJanelaMensagens cliente(ConfiguracaoJanelaMensagens::criar(pai.servidor->configuracao().porta, std::string(64, '0')));
  auto r = base::rodar(cliente.executar(ComandoJanelaMensagens::abrir));
  EXPECT_EQ(r.seq(), 1);
  EXPECT_EQ(r.estado(), E::rejeitada);
  EXPECT_EQ(r.codigo(), C::autorizacao);
  EXPECT_FALSE(cliente.fechado());
  EXPECT_TRUE(pai.recebidos.empty());
}

TEST(ClienteJanelaMensagens, AFullQueueRefusesAtOnceWithTheLastNumber) {
  Pai pai;
  pai.segurar = true;
  pai.liberar = Conclusao();
  ClienteJanelaMensagens cliente(pai.config());
  std::vector<RespostaJanelaMensagens> fim;
  base::EscopoDeTarefas escopo;
  for (int i = 0; i < ClienteJanelaMensagens::kMaximoPendentes; ++i) {
    auto t = cliente.executar(ComandoJanelaMensagens::abrir);
    escopo.disparar([](base::Tarefa<RespostaJanelaMensagens> t, std::vector<RespostaJanelaMensagens>* f) -> base::Tarefa<void> {
      f->push_back(co_await std::move(t));
    }(std::move(t), &fim), "comando");
  }
  auto nona = base::rodar(cliente.executar(ComandoJanelaMensagens::abrir));
  EXPECT_EQ(nona.estado(), E::rejeitada);
  EXPECT_EQ(nona.codigo(), C::filaCheia);
  EXPECT_EQ(nona.seq(), 8);
  ASSERT_TRUE(teste::esperarAte([&] { return pai.recebidos.size() == 1; }));
  EXPECT_EQ(pai.recebidos.size(), 1u) << "one command at a time";
  pai.liberar.concluir();
  ASSERT_TRUE(teste::esperarAte([&] { return fim.size() == 8; }));
  for (std::size_t i = 0; i < fim.size(); ++i) {
    EXPECT_EQ(fim[i].seq(), std::int64_t(i + 1)) << "in the order issued";
    EXPECT_EQ(fim[i].estado(), E::ok);
  }
}

TEST(ClienteJanelaMensagens, ARevokedOrVanishedParentClosesTheClient) {
  {
    Pai pai;
    ClienteJanelaMensagens cliente(pai.config());
    pai.servidor->revogar();
    auto r = base::rodar(cliente.executar(ComandoJanelaMensagens::abrir));
    EXPECT_NE(r.estado(), E::ok);
    EXPECT_TRUE(cliente.fechado());
    auto depois = base::rodar(cliente.executar(ComandoJanelaMensagens::abrir));
    EXPECT_EQ(depois.estado(), E::rejeitada);
    EXPECT_EQ(depois.codigo(), C::clienteFechado);
  }
  {
    auto pai = std::make_unique<Pai>();
    ClienteJanelaMensagens cliente(pai->config());
    EXPECT_TRUE(base::rodar(cliente.pulso()));
    pai->valida = false;
    EXPECT_FALSE(base::rodar(cliente.pulso())) << "a link no longer valid is not alive";
    pai.reset();
    EXPECT_FALSE(base::rodar(cliente.pulso()));
    EXPECT_TRUE(cliente.fechado());
  }
}
