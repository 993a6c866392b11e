#include "app/estado/familias/motor_de_turnos.hpp"

#include <gtest/gtest.h>

#include "app/estado/familias/lista_de_conversas.hpp"
#include "app/estado/familias/projetos_das_conversas.hpp"
#include "app/estado/familias/provedores.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "data/registros/provider_profile.hpp"
#include "data/registros/valor_json.hpp"
#include "tests/comum/estado_teste.hpp"
#include "textos/idioma.hpp"

namespace zerezi {
namespace {

ProviderProfile perfilComModelo(const std::string& id, const std::string& modelo, std::optional<std::string> preset = {}) {
  ProviderProfile p(id);
  p.name = "Nome " + id;
  p.model = modelo;
  p.presetId = std::move(preset);
  return p;
}

class Motores : public teste::EstadoTeste {
protected:
  void SetUp() override {
    teste::EstadoTeste::SetUp();
    MotorDeTurnos::provedoresQueSaemDoAr() = {"zerezi-local"};
  }
  void TearDown() override {
    MotorDeTurnos::provedoresQueSaemDoAr().clear();
    teste::EstadoTeste::TearDown();
  }
  Conversation conversaLocal(const std::string& titulo, std::int64_t quando) {
    auto c = gravarConversa(titulo, quando);
    c.providerId = "zerezi-local";
    c.model = "qwen";
    base::rodar(db->upsertConversation(c));
    // The list shows only conversations with messages.
    base::rodar(db->upsertMessage(Message("m-" + c.id(), c.id(), "user", {ContentPart::text("oi")}, quando, quando)));
    return c;
  }
  std::string reserva() {
    const auto* r = motorDeTurnos(*estado).motorDeReserva();
    return r ? r->id() : "nenhum";
  }
};

TEST_F(Motores, FallbackPrefersTheHouseThenTheActiveThenTheFirstUsable) {
  struct Caso {
    std::vector<ProviderProfile> lista;
    std::optional<std::string> ativo;
    std::string esperado;
  };
  const std::vector<Caso> casos = {
      {{perfilComModelo("a", "m"), perfilComModelo("casa", "Zerezi", "zerezi"), perfilComModelo("b", "m")}, "b", "casa"},
      {{perfilComModelo("a", "m"), perfilComModelo("casa", "  ", "zerezi"), perfilComModelo("b", "m")}, "b", "b"},
      {{perfilComModelo("a", ""), perfilComModelo("b", "m")}, "a", "b"},
      {{perfilComModelo("zerezi-local", "qwen", "zerezi"), perfilComModelo("a", "m")}, "zerezi-local", "a"},
      {{perfilComModelo("zerezi-local", "qwen")}, std::nullopt, "nenhum"},
      {{}, std::nullopt, "nenhum"},
  };
  for (const auto& c : casos) {
    provedoresEMotores(*estado).providers = c.lista;
    if (c.ativo) base::rodar(store->setActiveProvider(*c.ativo));
    EXPECT_EQ(reserva(), c.esperado);
  }
}

TEST_F(Motores, ConversationWithoutEngineOnlyWhenItsProviderLeftTheAir) {
  Conversation c("x", "", "zerezi-local", "", "", 1, 1);
  EXPECT_TRUE(motorDeTurnos(*estado).conversaSemMotor(&c));
  provedoresEMotores(*estado).providers = {perfilComModelo("zerezi-local", "qwen")};
  EXPECT_FALSE(motorDeTurnos(*estado).conversaSemMotor(&c));
  Conversation outra("y", "", "removido", "", "", 1, 1);
  provedoresEMotores(*estado).providers.clear();
  EXPECT_FALSE(motorDeTurnos(*estado).conversaSemMotor(&outra));
  EXPECT_FALSE(motorDeTurnos(*estado).conversaSemMotor(nullptr));
}

TEST_F(Motores, WithoutFallbackNothingMovesAndEachLocalConversationGetsTheNotice) {
  auto a = conversaLocal("a", 10);
  auto b = conversaLocal("b", 20);
  gravarConversa("outra", 30);
  base::rodar(listaDeConversas(*estado).refreshConversations());
  provedoresEMotores(*estado).providers = {perfilComModelo("zerezi-local", "qwen")};

  EXPECT_EQ(base::rodar(provedoresEMotores(*estado).realocarConversasDoProvedor("casa", "sem motor")), 0);
  EXPECT_EQ(motorDeTurnos(*estado).avisoDoMotor(a.id()), "sem motor");
  EXPECT_EQ(motorDeTurnos(*estado).avisoDoMotor(b.id()), "sem motor");
  EXPECT_EQ(motorDeTurnos(*estado).avisosDoMotor.size(), 2u);
  EXPECT_EQ(base::rodar(db->getConversation(a.id()))->providerId, "zerezi-local");
}

TEST_F(Motores, HouseFallbackTakesEveryCopyOfTheLocalConversations) {
  auto a = conversaLocal("a", 10);
  auto b = conversaLocal("b", 20);
  base::rodar(listaDeConversas(*estado).refreshConversations());
  nucleo(*estado).current = b;
  provedoresEMotores(*estado).providers = {perfilComModelo("zerezi-local", "qwen"), perfilComModelo("casa", "Zerezi", "zerezi")};

  EXPECT_EQ(base::rodar(provedoresEMotores(*estado).realocarConversasDoProvedor("continuando no Zerezi", "sem motor")),
            2);
  for (const auto& id : {a.id(), b.id()}) {
    auto lida = base::rodar(db->getConversation(id));
    EXPECT_EQ(lida->providerId, "casa");
    EXPECT_EQ(lida->model, "Zerezi");
    EXPECT_EQ(motorDeTurnos(*estado).avisoDoMotor(id), "continuando no Zerezi");
  }
  EXPECT_EQ(nucleo(*estado).current->providerId, "casa");
  for (const auto& c : listaDeConversas(*estado).conversations) EXPECT_EQ(c.providerId, "casa") << c.title;
}

TEST_F(Motores, OtherFallbackIsNamedInTheNoticeAndDismissingNotifiesOnce) {
  auto a = conversaLocal("a", 10);
  base::rodar(listaDeConversas(*estado).refreshConversations());
  provedoresEMotores(*estado).providers = {perfilComModelo("outro", "gpt")};
  provedoresEMotores(*estado).providers[0].name = "Meu Provedor";

  EXPECT_EQ(base::rodar(provedoresEMotores(*estado).realocarConversasDoProvedor("casa", "sem motor")), 1);
  EXPECT_EQ(motorDeTurnos(*estado).avisoDoMotor(a.id()), "IA local desligada — continuando em Meu Provedor.");
  EXPECT_EQ(motorDeTurnos(*estado).avisoDoMotor(std::nullopt), std::nullopt);

  int avisos = 0;
  nucleo(*estado).adicionarOuvinte([&] { ++avisos; });
  motorDeTurnos(*estado).dispensarAvisoDoMotor(a.id());
  motorDeTurnos(*estado).dispensarAvisoDoMotor(a.id());
  EXPECT_EQ(avisos, 1);
  EXPECT_EQ(motorDeTurnos(*estado).avisoDoMotor(a.id()), std::nullopt);
}

TEST_F(Motores, HouseModelFollowsTheModeOfTheConversation) {
  struct Caso {
    const char* modelo;
    bool codigo;
    std::optional<std::string> esperado;
  };
  for (auto c : {Caso{"Zerezi", true, "Tovrin"}, Caso{" zerezi ", true, "Tovrin"}, Caso{"Tovrin", false, "Zerezi"},
                 Caso{"Zerezi", false, std::nullopt}, Caso{"Tovrin", true, std::nullopt},
                 Caso{"gpt", true, std::nullopt}}) {
    EXPECT_EQ(zerezi::ProjetosDasConversas::motorDaCasaCorrigido(c.modelo, c.codigo), c.esperado) << c.modelo;
  }

  provedoresEMotores(*estado).providers = {perfilComModelo("casa", "Zerezi", "zerezi")};
  auto c = gravarConversa("t", 10);
  c.model = "Zerezi";
  base::rodar(db->upsertConversation(c));
  base::rodar(motorDeTurnos(*estado)._acertarMotorDe(c, true));
  EXPECT_EQ(c.model, "Tovrin");
  auto lida = base::rodar(db->getConversation(c.id()));
  EXPECT_EQ(lida->model, "Tovrin");
  EXPECT_EQ(lida->providerId, "casa"); // the active provider stands in for an empty one
}

TEST_F(Motores, ModelLabelsOfTheHouseHideServerNamesFromNormalAccounts) {
  auto casa = perfilComModelo("casa", "Zerezi", "zerezi");
  casa.modelInfo = ValorJson(nlohmann::ordered_json{{"m-rotulado", {{"rotulo", " Rápido "}}},
                                                    {"m-publico", {{"nome_publico", true}}}});
  provedoresEMotores(*estado).providers = {casa, perfilComModelo("outro", "gpt", "openai")};

  EXPECT_EQ(motorDeTurnos(*estado).rotuloDoModelo(""), "");
  EXPECT_EQ(motorDeTurnos(*estado).rotuloDoModelo("qualquer"), "Zerezi 1.0");
  EXPECT_EQ(motorDeTurnos(*estado).rotuloDoModelo("m-publico"), "m-publico");
  EXPECT_EQ(motorDeTurnos(*estado).rotuloDoModelo("zerezi-web"), "Zerezi");
  EXPECT_EQ(motorDeTurnos(*estado).rotuloDoModelo("zerezi-zu"), "Brenlo");
  EXPECT_EQ(motorDeTurnos(*estado).rotuloDoModelo("m-rotulado"), "Zerezi 1.0");
  EXPECT_EQ(motorDeTurnos(*estado).rotuloDoModelo("gpt-x", std::string("openai")), "gpt-x");
}

} // namespace
} // namespace zerezi
