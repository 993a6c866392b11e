#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "data/banco/erro_do_banco.hpp"
#include "data/ligacao/cliente_banco_ipc.hpp"
#include "data/ligacao/endpoint_banco_ipc.hpp"
#include "data/ligacao/linhas_ipc.hpp"
#include "data/ligacao/servidor_banco_ipc.hpp"
#include "tests/comum/laco.hpp"
#include "tests/data/ligacao/troca_crua.hpp"

using namespace std::chrono_literals;
using nlohmann::json;
using zerezi::ClienteBancoIpc;
using zerezi::EndpointBancoIpc;
using zerezi::ServidorBancoIpc;

namespace {

// Stands in for the database: a few actions, and a record of what ran.
struct BancoFalso {
  std::vector<std::pair<std::string, json>> chamadas;
  int esperandoPar = 0;
  int demorasTerminadas = 0;

  base::Tarefa<json> executar(std::string acao, json dados) {
    chamadas.emplace_back(acao, dados);
    if (acao == "delete_all_conversations") co_return nullptr;
    if (acao == "adotar_sem_dono") co_return 3;
    if (acao == "eco") co_return dados;
    if (acao == "juntar_conversas") throw zerezi::ErroDoBanco("Uma conversa nao se junta com ela mesma.");
    if (acao == "demorar") {
      co_await base::esperar(400ms);
      ++demorasTerminadas;
      co_return nullptr;
    }
    if (acao == "par") {
      // Answers only once two of these run at the same time.
      ++esperandoPar;
      for (int i = 0; i < 400 && esperandoPar < 2; ++i) co_await base::esperar(5ms);
      if (esperandoPar < 2) throw std::runtime_error("sozinho");
      co_return "par";
    }
    throw std::logic_error("Operacao SQLite IPC desconhecida: " + acao);
  }
};

using teste::trocaCrua;

class LigacaoBancoTest : public ::testing::Test {
protected:
  void iniciar(zerezi::OpcoesDoServidorBancoIpc opcoes = {}) {
    servidor_ = base::rodar(ServidorBancoIpc::iniciar(
        [this](std::string acao, json dados) { return banco_.executar(std::move(acao), std::move(dados)); }, opcoes));
  }
  void SetUp() override { iniciar(); }
  void TearDown() override {
    if (servidor_) base::rodar(servidor_->fechar());
    teste::girar(20ms);
  }

  std::string token() const { return servidor_->endpoint().token; }
  int porta() const { return servidor_->endpoint().porta; }
  std::string pedido(const std::string& corpo) const {
    return "{\"token\":\"" + token() + "\"" + corpo + "}\n";
  }
  std::string trocar(const std::string& bytes, bool fecharEnvio = false) {
    return base::rodar(trocaCrua(porta(), bytes, fecharEnvio));
  }

  BancoFalso banco_;
  std::unique_ptr<ServidorBancoIpc> servidor_;
};

TEST_F(LigacaoBancoTest, OEndpointTemPortaETokenNovos) {
  EXPECT_GT(porta(), 0);
  EXPECT_TRUE(zerezi::tokenDoBancoValido(token())) << token();
  auto outro = base::rodar(ServidorBancoIpc::iniciar([](std::string, json) -> base::Tarefa<json> { co_return nullptr; }));
  EXPECT_NE(outro->endpoint().porta, porta());
  EXPECT_NE(outro->endpoint().token, token());
}

TEST_F(LigacaoBancoTest, RespostasExatas) {
  struct Caso {
    std::string pedido, resposta;
  };
  const std::vector<Caso> casos = {
      {pedido(",\"acao\":\"delete_all_conversations\""), "{\"ok\":true,\"resultado\":null}\n"},
      {pedido(",\"acao\":\"adotar_sem_dono\",\"dados\":{\"conta\":\"c1\"}"), "{\"ok\":true,\"resultado\":3}\n"},
      {pedido(",\"acao\":\"eco\",\"dados\":{\"texto\":\"ol\xC3\xA1\"}"), "{\"ok\":true,\"resultado\":{\"texto\":\"olá\"}}\n"},
      {pedido(",\"acao\":\"limpar_memorias\",\"dados\":[]"), "{\"ok\":false,\"erro\":\"dados precisa ser um objeto\"}\n"},
      {pedido(",\"acao\":7"), "{\"ok\":false,\"erro\":\"acao precisa ser texto\"}\n"},
      {pedido(",\"acao\":\"nao_existe\""), "{\"ok\":false,\"erro\":\"Operacao SQLite IPC desconhecida: nao_existe\"}\n"},
      {pedido(",\"acao\":\"juntar_conversas\""), "{\"ok\":false,\"erro\":\"Uma conversa nao se junta com ela mesma.\"}\n"},
      {pedido(""), "{\"ok\":false,\"erro\":\"Operacao SQLite IPC desconhecida: \"}\n"},
      {"[1,2]\n", "{\"ok\":false,\"erro\":\"o pedido nao e um objeto JSON\"}\n"},
  };
  for (const auto& c : casos) EXPECT_EQ(trocar(c.pedido), c.resposta) << c.pedido;
  EXPECT_EQ(banco_.chamadas.size(), 6u);
  EXPECT_EQ(banco_.chamadas[1].second, (json{{"conta", "c1"}}));
}

TEST_F(LigacaoBancoTest, UmTokenErradoNaoExecutaNada) {
  std::string umDigitoTrocado = token();
  umDigitoTrocado[17] = umDigitoTrocado[17] == '0' ? '1' : '0';
  const std::string recusa = "{\"ok\":false,\"erro\":\"nao autorizado\"}\n";
  for (const std::string& inicio : {"{\"token\":\"" + umDigitoTrocado + "\"", "{\"token\":\"" + token() + "0\"",
                                    std::string("{\"token\":null"), std::string("{\"x\":1")}) {
    EXPECT_EQ(trocar(inicio + ",\"acao\":\"delete_all_conversations\"}\n"), recusa) << inicio;
  }
  EXPECT_TRUE(banco_.chamadas.empty());
}

TEST_F(LigacaoBancoTest, PedidosQuebradosRecebemUmaFalha) {
  std::string malformado = trocar("{isto nao e json\n");
  EXPECT_EQ(malformado.rfind("{\"ok\":false,\"erro\":\"", 0), 0u) << malformado;
  EXPECT_NE(malformado.find("parse error"), std::string::npos) << malformado;

  // The sending side ends before the line does.
  EXPECT_EQ(trocar("{\"token\":", true),
            "{\"ok\":false,\"erro\":\"a ligacao terminou antes de uma linha completa\"}\n");
  EXPECT_TRUE(banco_.chamadas.empty());
}

TEST_F(LigacaoBancoTest, UmaLinhaLongaDemaisERecusada) {
  base::rodar(servidor_->fechar());
  zerezi::OpcoesDoServidorBancoIpc o;
  o.limiteDaLinha = 1024;
  iniciar(o);
  auto comTamanho = [&](std::size_t n) {
    std::string inicio = "{\"token\":\"" + token() + "\",\"acao\":\"delete_all_conversations\"";
    return inicio + std::string(n - inicio.size() - 1, ' ') + "}\n";
  };
  ASSERT_EQ(comTamanho(1024).size(), 1025u);
  EXPECT_EQ(trocar(comTamanho(1024)), "{\"ok\":true,\"resultado\":null}\n");
  EXPECT_EQ(trocar(comTamanho(1025)), "{\"ok\":false,\"erro\":\"linha longa demais na ligacao\"}\n");
  // No line feed ever comes: refused as soon as the limit is passed.
  EXPECT_EQ(trocar(std::string(100000, 'x')), "{\"ok\":false,\"erro\":\"linha longa demais na ligacao\"}\n");
  EXPECT_EQ(banco_.chamadas.size(), 1u);
}

TEST_F(LigacaoBancoTest, UmClienteCaladoNaoSeguraOsOutros) {
  base::rodar(servidor_->fechar());
  zerezi::OpcoesDoServidorBancoIpc o;
  o.prazoDaLinha = 400ms;
  iniciar(o);

  std::string doCalado;
  bool caladoTerminou = false;
  base::disparar(
      [](int porta, std::string* saida, bool* fim) -> base::Tarefa<void> {
        auto t = trocaCrua(porta, "");
        *saida = co_await std::move(t);
        *fim = true;
      }(porta(), &doCalado, &caladoTerminou),
      "cliente calado");
  teste::girar(30ms);

  auto inicio = std::chrono::steady_clock::now();
  ClienteBancoIpc cliente(servidor_->endpoint());
  EXPECT_EQ(base::rodar(cliente.executar("adotar_sem_dono", json{{"conta", "c"}})), 3);
  EXPECT_LT(std::chrono::steady_clock::now() - inicio, 300ms);
  EXPECT_FALSE(caladoTerminou);

  ASSERT_TRUE(teste::esperarAte([&] { return caladoTerminou; }, 3000ms));
  EXPECT_EQ(doCalado, "{\"ok\":false,\"erro\":\"tempo esgotado esperando uma linha completa\"}\n");
}

TEST_F(LigacaoBancoTest, OClienteDevolveOResultadoOuARecusa) {
  ClienteBancoIpc cliente(servidor_->endpoint());
  EXPECT_EQ(base::rodar(cliente.executar("adotar_sem_dono", json{{"conta", "c"}})), 3);
  EXPECT_TRUE(base::rodar(cliente.executar("delete_all_conversations")).is_null());
  EXPECT_EQ(banco_.chamadas.back().second, json::object());
  EXPECT_TRUE(base::rodar(cliente.executar("delete_all_conversations", json())).is_null());
  EXPECT_EQ(banco_.chamadas.back().second, json::object());
  EXPECT_EQ(base::rodar(cliente.executar("eco", json{{"row", {{"id", "m1"}, {"n", 2.5}}}})),
            (json{{"row", {{"id", "m1"}, {"n", 2.5}}}}));

  struct Caso {
    EndpointBancoIpc endpoint;
    std::string acao, mensagem;
  };
  EndpointBancoIpc intruso{porta(), std::string(64, 'a')};
  const std::vector<Caso> casos = {
      {servidor_->endpoint(), "juntar_conversas",
       "Escritor principal recusou juntar_conversas: Uma conversa nao se junta com ela mesma."},
      {intruso, "delete_all_conversations", "Escritor principal recusou delete_all_conversations: nao autorizado"},
  };
  for (const auto& c : casos) {
    try {
      base::rodar(ClienteBancoIpc(c.endpoint).executar(c.acao));
      ADD_FAILURE() << c.acao << " devia falhar";
    } catch (const zerezi::ErroDoBanco& e) {
      EXPECT_EQ(std::string(e.what()), c.mensagem);
    }
  }
}

TEST_F(LigacaoBancoTest, DoisPedidosAoMesmoTempoRecebemSuasRespostas) {
  ClienteBancoIpc cliente(servidor_->endpoint());
  std::vector<json> respostas;
  for (int i = 0; i < 2; ++i) {
    base::disparar(
        [](ClienteBancoIpc c, std::vector<json>* saida) -> base::Tarefa<void> {
          auto t = c.executar("par");
          saida->push_back(co_await std::move(t));
        }(cliente, &respostas),
        "pedido em paralelo");
  }
  ASSERT_TRUE(teste::esperarAte([&] { return respostas.size() == 2; }, 5000ms));
  EXPECT_EQ(respostas, (std::vector<json>{"par", "par"}));
}

TEST_F(LigacaoBancoTest, OClienteDesisteDeUmaRespostaQueNaoVem) {
  zerezi::OpcoesDoClienteBancoIpc o;
  o.prazoDaResposta = 150ms;
  ClienteBancoIpc cliente(servidor_->endpoint(), o);
  auto inicio = std::chrono::steady_clock::now();
  try {
    base::rodar(cliente.executar("demorar"));
    ADD_FAILURE() << "devia esgotar o prazo";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("tempo esgotado"), std::string::npos) << e.what();
  }
  EXPECT_LT(std::chrono::steady_clock::now() - inicio, 400ms);
  // The main process still finishes the operation; its reply finds nobody.
  ASSERT_TRUE(teste::esperarAte([&] { return banco_.demorasTerminadas == 1; }, 3000ms));
  teste::girar(30ms);
}

TEST_F(LigacaoBancoTest, DepoisDeFecharNinguemEntra) {
  ClienteBancoIpc cliente(servidor_->endpoint());
  base::rodar(servidor_->fechar());
  EXPECT_THROW(base::rodar(cliente.executar("delete_all_conversations")), std::runtime_error);
  EXPECT_TRUE(banco_.chamadas.empty());
}

TEST(EndpointDoBanco, OTokenViajaPeloAmbienteENaoPelaLinhaDeComando) {
  EndpointBancoIpc endpoint{4567, std::string(32, 'a') + std::string(32, '9')};
  EXPECT_EQ(zerezi::opcaoDaPortaDoBanco(endpoint), "--zerezi-db-port=4567");

  // What a child started with the launcher sees.
  GSubprocessLauncher* lancador = g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_STDOUT_PIPE);
  zerezi::entregarTokenDoBanco(lancador, endpoint);
  GError* erro = nullptr;
  GSubprocess* filho =
      g_subprocess_launcher_spawn(lancador, &erro, "/bin/sh", "-c", "printf %s \"$ZEREZI_DB_TOKEN\"", nullptr);
  ASSERT_NE(filho, nullptr) << (erro ? erro->message : "");
  gchar* saida = nullptr;
  ASSERT_TRUE(g_subprocess_communicate_utf8(filho, nullptr, nullptr, &saida, nullptr, &erro));
  EXPECT_EQ(std::string(saida), endpoint.token);
  g_free(saida);
  g_object_unref(filho);
  g_object_unref(lancador);

  // What the child reads, after which the variable is gone.
  g_setenv("ZEREZI_DB_TOKEN", endpoint.token.c_str(), TRUE);
  auto lido = zerezi::endpointDoBancoRecebido({"zerezi", "--janela-flutuante", "--zerezi-db-port=4567"});
  ASSERT_TRUE(lido.has_value());
  EXPECT_EQ(lido->porta, 4567);
  EXPECT_EQ(lido->token, endpoint.token);
  EXPECT_EQ(g_getenv("ZEREZI_DB_TOKEN"), nullptr);
}

TEST(EndpointDoBanco, DadosRecebidosInvalidos) {
  EXPECT_FALSE(zerezi::endpointDoBancoRecebido({"zerezi"}).has_value());
  struct Caso {
    std::string porta;
    const char* token;
  };
  const std::string bom(64, 'f');
  const std::vector<Caso> casos = {
      {"--zerezi-db-port=4567", nullptr},
      {"--zerezi-db-port=4567", "ABCDEF"},
      {"--zerezi-db-port=4567", "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF"},
      {"--zerezi-db-port=0", bom.c_str()},
      {"--zerezi-db-port=70000", bom.c_str()},
      {"--zerezi-db-port=12ab", bom.c_str()},
  };
  for (const auto& c : casos) {
    if (c.token) g_setenv("ZEREZI_DB_TOKEN", c.token, TRUE);
    else g_unsetenv("ZEREZI_DB_TOKEN");
    EXPECT_THROW(zerezi::endpointDoBancoRecebido({c.porta}), std::invalid_argument) << c.porta;
  }
  g_unsetenv("ZEREZI_DB_TOKEN");
}

} // namespace
