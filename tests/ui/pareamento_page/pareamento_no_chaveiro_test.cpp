// Receiving on a device whose secrets go to a real keyring on the test bus;
// a program of its own, as the keyring must be the first to answer there.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "data/preferencias/cofre_seguro.hpp"
#include "tests/data/preferencias/chaveiro_de_teste.hpp"
#include "tests/ui/pareamento_page/pagina_de_pareamento.hpp"

namespace {

using namespace teste_pareamento;

struct PareamentoNoChaveiro : PaginaDePareamento {
  static void SetUpTestSuite() {
    PaginaDePareamento::SetUpTestSuite();
    if (g_getenv("DBUS_SESSION_BUS_ADDRESS")) teste::ChaveiroDeTeste::iniciar();
  }
  static void TearDownTestSuite() { teste::ChaveiroDeTeste::parar(); }
  void SetUp() override {
    if (!g_getenv("DBUS_SESSION_BUS_ADDRESS")) GTEST_SKIP() << "sem barramento de sessão (rode dentro de dbus-run-session)";
    if (!teste::ChaveiroDeTeste::motivoParaPular().empty()) GTEST_SKIP() << teste::ChaveiroDeTeste::motivoParaPular();
    PaginaDePareamento::SetUp();
  }
};

TEST_F(PareamentoNoChaveiro, TheReceivedKeyIsInTheKeyring) {
  salvar(*estado, perfil("p-chaveiro", "No chaveiro", "http://127.0.0.1:9/v1"), "sk-do-chaveiro");
  GtkWidget* envia = mostrar(*estado);
  const std::string codigo = codigoMostrado(envia);
  AppState& b = segundo(nullptr);
  GtkWidget* recebe = mostrar(b);
  receberCom(recebe, codigo);
  ASSERT_TRUE(teste::esperarAte([&] { return achar(recebe, "pareamento-sucesso") != nullptr; }, 15s))
      << texto(recebe, "pareamento-erro-texto");
  CofreSeguroDaPlataforma chaveiro;
  EXPECT_EQ(base::rodar(chaveiro.ler("apikey_p-chaveiro")), std::optional<std::string>("sk-do-chaveiro"));
  base::rodar(chaveiro.apagar("apikey_p-chaveiro"));
}

} // namespace
