// The state's small shared rules: failure texts, sync pages, the live message.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/sincronia_de_conversas.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "data/registros/message.hpp"
#include "tests/comum/estado_teste.hpp"
#include "textos/idioma.hpp"

using zerezi::AppState;
using zerezi::Message;

namespace {

class ErroParaTela : public teste::EstadoTeste {
protected:
  void SetUp() override {
    EstadoTeste::SetUp();
    zerezi::Idioma::definir("pt");
  }
  void TearDown() override {
    zerezi::MotorDeTurnos::frasesJaLegiveis().clear();
    EstadoTeste::TearDown();
  }
};

TEST_F(ErroParaTela, CadaRegraNaSuaOrdem) {
  struct Caso {
    std::optional<std::string> bruto;
    std::string tela;
  };
  const std::vector<Caso> casos = {
      {std::nullopt, "A resposta falhou. Toque em tentar de novo."},
      {"   \n ", "A resposta falhou. Toque em tentar de novo."},
      {"Seu SALDO acabou", "Seu SALDO acabou"},
      {"sem crédito no plano", "sem crédito no plano"},
      {"  sem credito  ", "sem credito"},
      {"resposta_vazia: nada veio", "O modelo não conseguiu responder desta vez. Tente de novo."},
      {"falhou a HOMOLOGAÇÃO CODE", "Este motor ainda não concluiu a homologação Code neste ambiente. Abra Ajustes → "
                                    "Provedores, toque em Testar e conclua as seis provas antes de alterar projetos."},
      {"erro homologacao_code 3", "Este motor ainda não concluiu a homologação Code neste ambiente. Abra Ajustes → "
                                  "Provedores, toque em Testar e conclua as seis provas antes de alterar projetos."},
      // the time-out rule comes before the connection rule
      {"timeout na conexão", "A resposta demorou demais e foi encerrada. Tente de novo."},
      {"acabou o tempo", "A resposta demorou demais e foi encerrada. Tente de novo."},
      {"socket fechado", "Sem conexão com o servidor agora. Tente de novo em instantes."},
      {"sem conexão", "Sem conexão com o servidor agora. Tente de novo em instantes."},
      {"HTTP 500", "Não consegui responder agora. Tente de novo; se continuar, fale com o suporte."},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(nucleo(*estado).erroParaTela(c.bruto), c.tela) << c.bruto.value_or("<nada>");
  }
}

TEST_F(ErroParaTela, FraseJaEscritaParaAPessoaPassaComoEsta) {
  zerezi::MotorDeTurnos::frasesJaLegiveis().push_back("O provedor recusou a chave.");
  EXPECT_EQ(nucleo(*estado).erroParaTela("HTTP 401: O provedor recusou a chave. (timeout)"),
            "O provedor recusou a chave.");
}

TEST_F(ErroParaTela, TraduzAsFrasesDoAplicativo) {
  zerezi::Idioma::definir("en");
  EXPECT_EQ(nucleo(*estado).erroParaTela(""), "The reply failed. Tap try again.");
  EXPECT_EQ(nucleo(*estado).erroParaTela("Meu saldo"), "Meu saldo");
  zerezi::Idioma::definir("pt");
}

TEST(PaginasDeSincronizacao, ContaDeConversasEmPaginasDeCinquenta) {
  const std::vector<std::pair<std::optional<std::int64_t>, int>> casos = {
      {std::nullopt, 2}, {0, 2}, {1, 1}, {50, 1}, {51, 2}, {10000, 100}, {1000000, 100}};
  // Without a count (no account yet) the walk is as short as for none.
  for (auto [n, paginas] : casos)
    EXPECT_EQ(zerezi::paginasParaSincronizarConta(n.value_or(0)), paginas) << n.value_or(-1);
}

Message mensagem(const std::string& id, const std::string& role) { return Message(id, "c", role, {}, 1, 1); }

TEST(RetratoComMensagemViva, SubstituiAMesmaOuTrocaACopiaDoFim) {
  auto viva = mensagem("viva", "assistant");
  viva.status = "streaming";

  auto so = zerezi::NucleoDoEstado::retratoComMensagemViva({}, viva);
  ASSERT_EQ(so.size(), 1u);
  EXPECT_EQ(so[0].id(), "viva");

  auto trocada =
      zerezi::NucleoDoEstado::retratoComMensagemViva({mensagem("u", "user"), mensagem("viva", "assistant")}, viva);
  ASSERT_EQ(trocada.size(), 2u);
  EXPECT_EQ(trocada[1].status, "streaming");

  auto semCopia =
      zerezi::NucleoDoEstado::retratoComMensagemViva({mensagem("u", "user"), mensagem("velha", "assistant")}, viva);
  ASSERT_EQ(semCopia.size(), 2u);
  EXPECT_EQ(semCopia[0].id(), "u");
  EXPECT_EQ(semCopia[1].id(), "viva");

  auto depoisDoUsuario = zerezi::NucleoDoEstado::retratoComMensagemViva({mensagem("u", "user")}, viva);
  ASSERT_EQ(depoisDoUsuario.size(), 2u);
}

TEST(Identificadores, UuidVersaoQuatroEHoraEmMilissegundos) {
  auto id = zerezi::NucleoDoEstado::newId();
  ASSERT_EQ(id.size(), 36u);
  EXPECT_EQ(id[14], '4');
  EXPECT_NE(zerezi::NucleoDoEstado::newId(), id);
  auto agora = zerezi::NucleoDoEstado::nowMs();
  EXPECT_GT(agora, 1700000000000);
  EXPECT_EQ(zerezi::NucleoDoEstado::_agoraSeg(), agora / 1000);
}

TEST(NumerosDeMapas, PrimeiraChaveQueTemNumero) {
  auto m = nlohmann::json{{"a", "texto"}, {"b", 2.9}, {"c", 7}};
  EXPECT_EQ(zerezi::NucleoDoEstado::_num(&m, {"a", "b", "c"}), 2);
  EXPECT_EQ(zerezi::NucleoDoEstado::_num(&m, {"x", "c"}), 7);
  EXPECT_EQ(zerezi::NucleoDoEstado::_num(&m, {"a"}), std::nullopt);
  EXPECT_EQ(zerezi::NucleoDoEstado::_num(nullptr, {"a"}), std::nullopt);
  EXPECT_TRUE(zerezi::NucleoDoEstado::mapaIgual({{"a", 1}, {"b", {1, 2}}}, {{"b", {1, 2}}, {"a", 1}}));
  EXPECT_FALSE(zerezi::NucleoDoEstado::mapaIgual({{"a", 1}}, {{"a", 1}, {"b", 2}}));
  EXPECT_FALSE(zerezi::NucleoDoEstado::mapaIgual({{"a", 1}}, {{"a", 2}}));
}

} // namespace
