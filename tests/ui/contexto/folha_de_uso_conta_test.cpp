// The usage sheet against the account service: its first fetch, a failing
// service and a refused key.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <nlohmann/json.hpp>

#include "app/estado/familias/provedores.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "base/ouvivel.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/message.hpp"
#include "tests/app/operacoes/apoio.hpp"
#include "tests/comum/laco.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/chat/compositor/folha_de_uso.hpp"

using namespace zerezi;
using namespace std::chrono_literals;
using teste::achar;

namespace {

struct FolhaDaConta : teste::ComServico {
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void TearDown() override {
    for (GtkWidget* w : criados) gtk_widget_destroy(w);
    teste::girar(20ms);
    teste::ComServico::TearDown();
  }
  GtkWidget* abrir() {
    GtkWidget* f = FolhaDeUso(*estado, EntradasDaFolhaDeUso{}, {});
    g_object_ref_sink(f);
    criados.push_back(f);
    return f;
  }
  std::size_t pedidosDeUso() const {
    std::size_t n = 0;
    for (const auto& p : servico.pedidos()) n += p.metodo == "GET" && p.caminho == "/zu/usage";
    return n;
  }
  std::vector<GtkWidget*> criados;
};

TEST_F(FolhaDaConta, TheFirstFetchFillsThePlanRowsWithTheAccountsKey) {
  entrarNaConta("chave-1");
  servico.responder("GET", "/zu/usage",
                    responde(200, {{"hoje", {{"respostas", 3}, {"limite", 100}, {"tokens", 10}, {"limite_tokens", 1000}}},
                                   {"semana", {{"respostas", 30}, {"limite", 700}}}}));
  GtkWidget* f = abrir();
  EXPECT_TRUE(achar(f, "limites-carregando"));
  ASSERT_TRUE(teste::esperarAte([&] { return achar(f, "limites-do-plano") != nullptr; }));
  EXPECT_EQ(teste::textoDe(achar(achar(f, "faixa-respostas"), "valor")), "3 / 100");
  ASSERT_EQ(pedidosDeUso(), 1u);
  EXPECT_EQ(servico.pedidos().back().cabecalho("Authorization"), "Bearer chave-1");
  EXPECT_TRUE(servico.pedidos().back().consulta.empty());
}

TEST_F(FolhaDaConta, AFailingServiceEndsTheLoadingWithoutData) {
  entrarNaConta();
  servico.responder("GET", "/zu/usage", responde(500, {{"error", {{"message", "caiu"}}}}));
  GtkWidget* f = abrir();
  ASSERT_TRUE(teste::esperarAte([&] { return achar(f, "limites-sem-conta") != nullptr; }));
  EXPECT_FALSE(achar(f, "limites-carregando"));
  EXPECT_TRUE(achar(f, "janela-de-contexto"));
  // A server failure does not hold the key back: the next opening asks again.
  GtkWidget* g = abrir();
  ASSERT_TRUE(teste::esperarAte([&] { return achar(g, "limites-sem-conta") != nullptr; }));
  EXPECT_EQ(pedidosDeUso(), 2u);
}

TEST_F(FolhaDaConta, ARefusedKeyIsNotAskedAgainOnTheNextOpening) {
  entrarNaConta();
  servico.responder("GET", "/zu/usage", responde(401, {{"error", {{"message", "chave recusada"}}}}));
  GtkWidget* f = abrir();
  ASSERT_TRUE(teste::esperarAte([&] { return achar(f, "limites-sem-conta") != nullptr; }));
  EXPECT_EQ(pedidosDeUso(), 1u);
  GtkWidget* g = abrir();
  ASSERT_TRUE(teste::esperarAte([&] { return achar(g, "limites-sem-conta") != nullptr; }));
  teste::girar(50ms);
  EXPECT_EQ(pedidosDeUso(), 1u);
}

TEST_F(FolhaDaConta, AnOwnKeyAsksNothingOfTheService) {
  entrarNaConta();
  ProviderProfile proprio("proprio");
  provedoresEMotores(*estado).providers.insert(provedoresEMotores(*estado).providers.begin(), proprio);
  base::rodar(store->setActiveProvider("proprio"));
  GtkWidget* f = abrir();
  EXPECT_TRUE(achar(f, "limites-via-api"));
  EXPECT_EQ(teste::textoDe(achar(f, "contexto-cabecalho")), "Via API");
  teste::girar(50ms);
  EXPECT_EQ(pedidosDeUso(), 0u);
}

TEST_F(FolhaDaConta, ABurstOfChangesGivesOneRepaintThatFollowsTheConversation) {
  ProviderProfile proprio("proprio");
  provedoresEMotores(*estado).providers = {proprio};
  Conversation c(NucleoDoEstado::newId(), "", "", "m", "t", 1, 1);
  nucleo(*estado).current = c;
  GtkWidget* janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget* f = FolhaDeUso(*estado, EntradasDaFolhaDeUso{}, {});
  gtk_container_add(GTK_CONTAINER(janela), f);
  gtk_widget_show_all(janela);
  teste::girar(50ms);
  // Each repaint builds the panel anew.
  int repinturas = 0;
  auto contar = [&](GtkWidget* painel) {
    g_signal_connect(painel, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) { ++*static_cast<int*>(d); }),
                     &repinturas);
  };
  GtkWidget* primeiro = achar(f, "janela-de-contexto");
  ASSERT_TRUE(primeiro);
  contar(primeiro);
  const std::string antes = teste::textoDe(achar(achar(f, "contexto-mensagens"), "valor"));
  nucleo(*estado).messages = {
      Message(NucleoDoEstado::newId(), c.id(), "user", {ContentPart::text(std::string(4000, 'a'))}, 2, 2)};
  for (int i = 0; i < 20; ++i) nucleo(*estado).notifyListeners();
  EXPECT_EQ(repinturas, 0) << "nothing before the 180 ms";
  teste::girar(400ms);
  EXPECT_EQ(repinturas, 1);
  GtkWidget* segundo = achar(f, "janela-de-contexto");
  ASSERT_TRUE(segundo);
  contar(segundo);
  EXPECT_NE(teste::textoDe(achar(achar(f, "contexto-mensagens"), "valor")), antes);
  teste::girar(300ms);
  EXPECT_EQ(repinturas, 1) << "no change, no repaint";
  gtk_widget_destroy(janela);
  teste::girar(20ms);
}

} // namespace
