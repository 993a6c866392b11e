// The account guard: a snapshot stays current only while the account, the
// account-service profile, its address and the guard's generation stay.
#include "core/contexto_conta_api/contexto_conta_api.hpp"

#include <gtest/gtest.h>

#include <string>

#include "textos/idioma.hpp"

namespace {

using zerezi::ContaEmUso;
using zerezi::ContaMudou;
using zerezi::ContextoDaContaApi;

struct Guarda : ::testing::Test {
  void TearDown() override { zerezi::Idioma::aplicar("pt"); }
  // The state the guards read, changed by each test between steps.
  ContaEmUso agora;
  ContextoDaContaApi guarda{[this] { return agora; }};
};

TEST_F(Guarda, SignedOutCapturesEmptyTextsAndStaysCurrentUntilSomebodySignsIn) {
  const auto antes = guarda.capturar();
  EXPECT_EQ(antes.baseUrl, "");
  EXPECT_EQ(antes.conta, "");
  EXPECT_EQ(antes.provedor, "");
  EXPECT_EQ(antes.geracao, 0);
  EXPECT_TRUE(guarda.atual(antes));
  EXPECT_NO_THROW(guarda.conferir(antes));

  agora = {"https://api.x/v1", "u1", "conta-zerezi"};
  EXPECT_FALSE(guarda.atual(antes));
  EXPECT_THROW(guarda.conferir(antes), ContaMudou);
}

TEST_F(Guarda, AnyChangeOfAccountProfileOrAddressMakesEarlierSnapshotsStale) {
  const ContaEmUso inicio{"https://api.x/v1", "u1", "conta-zerezi"};
  const struct {
    const char* oque;
    ContaEmUso depois;
  } casos[] = {
      {"another account", {"https://api.x/v1", "u2", "conta-zerezi"}},
      {"signed out", {"https://api.x/v1", "", "conta-zerezi"}},
      {"only the address", {"https://outra.x/v1", "u1", "conta-zerezi"}},
      {"another profile flagged", {"https://api.x/v1", "u1", "outro-perfil"}},
      {"no account profile", {"", "u1", ""}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.oque);
    agora = inicio;
    const auto instantaneo = guarda.capturar();
    agora = c.depois;
    EXPECT_FALSE(guarda.atual(instantaneo));
    EXPECT_THROW(guarda.conferir(instantaneo), ContaMudou);
    // Back to the same account: the snapshot matches again.
    agora = inicio;
    EXPECT_TRUE(guarda.atual(instantaneo));
  }
}

TEST_F(Guarda, ForgettingEndsEverySnapshotEvenForTheSameAccountAndOnlyInThatGuard) {
  agora = {"https://api.x/v1", "u1", "conta-zerezi"};
  ContextoDaContaApi outra{[this] { return agora; }};
  const auto meu = guarda.capturar();
  const auto dela = outra.capturar();

  EXPECT_EQ(guarda.esquecer(), 0);
  EXPECT_EQ(guarda.esquecer(), 1);
  EXPECT_FALSE(guarda.atual(meu));
  EXPECT_TRUE(outra.atual(dela));
  // What is taken afterwards is current again.
  const auto novo = guarda.capturar();
  EXPECT_EQ(novo.geracao, 2);
  EXPECT_TRUE(guarda.atual(novo));
}

TEST_F(Guarda, TheFailureIsNoServiceFailureAndSpeaksTheInterfaceLanguage) {
  const struct {
    const char* idioma;
    const char* texto;
  } casos[] = {
      {"pt", "A conta mudou. Abra a conversa novamente."},
      {"en", "The account changed. Open the conversation again."},
      {"es", "La cuenta cambió. Abre la conversación de nuevo."},
      {"ja", "アカウントが変わりました。会話を開き直してください。"},
  };
  const auto instantaneo = guarda.capturar();
  agora.conta = "u9";
  for (const auto& c : casos) {
    SCOPED_TRACE(c.idioma);
    zerezi::Idioma::aplicar(c.idioma);
    ASSERT_EQ(zerezi::Idioma::atual(), c.idioma);
    try {
      guarda.conferir(instantaneo);
      ADD_FAILURE() << "no failure";
    } catch (const std::runtime_error&) {
      ADD_FAILURE() << "reads as a service failure";
    } catch (const std::logic_error& e) {
      EXPECT_STREQ(e.what(), c.texto);
    }
  }
  EXPECT_EQ(ContextoDaContaApi::textoDaContaMudou("fr"), "The account changed. Open the conversation again.");
  EXPECT_EQ(ContextoDaContaApi::textoDaContaMudou(""), "The account changed. Open the conversation again.");
}

TEST(GuardaGlobal, WithoutAReaderOfItsOwnAGuardReadsTheInstalledOne) {
  ContextoDaContaApi guarda;
  EXPECT_EQ(guarda.capturar().conta, "");
  ContextoDaContaApi::definirLeitor([] { return ContaEmUso{"https://a/v1", "u1", "p1"}; });
  const auto instantaneo = guarda.capturar();
  EXPECT_EQ(instantaneo.conta, "u1");
  EXPECT_EQ(instantaneo.provedor, "p1");
  EXPECT_EQ(instantaneo.baseUrl, "https://a/v1");
  ContextoDaContaApi::definirLeitor({});
  EXPECT_FALSE(guarda.atual(instantaneo));
}

} // namespace
