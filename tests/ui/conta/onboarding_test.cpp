// The welcome page in the application view: the guest start, an account,
// and another provider's key, each ending on the chat page.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/estado/familias/provedores.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/familia.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "data/preferencias/store.hpp"
#include "llm/transportes/registry.hpp"
#include "tests/app/operacoes/apoio.hpp"
#include "tests/comum/laco.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/boas_vindas/onboarding_page.hpp"
#include "ui/navegador/pilha_de_paginas.hpp"
#include "ui/raiz/varnoque_ze_rav.hpp"
#include "ui/vista/telas_de_arranque.hpp"

using namespace zerezi;
using namespace std::chrono_literals;
using nlohmann::json;
using teste::achar;
using teste::janelaChamada;
using teste::textoDe;

namespace {

struct BoasVindas : teste::ComServico {
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override {
    ComServico::SetUp();
    sincronizacaoDaConta(*estado).enderecoDaConta = [this] { return servico.endereco(); };
    VarnoqueZeRav::definirEscalaDoSistema(1.0);
    app = std::make_unique<teste::AplicativoDeTeste>();
    OpcoesDaVista o;
    o.estado = estado.get();
    vista = rodarVista(app.get(), std::move(o));
    teste::girar(10ms);
  }
  void TearDown() override {
    if (GtkWidget* p = janelaChamada("escolha_de_provedor")) gtk_widget_destroy(p);
    app.reset();
    teste::girar(50ms);
    ComServico::TearDown();
  }
  std::string paginaAtual() { return gtk_widget_get_name(vista->navegador().paginaAtual()); }
  GtkWidget* topo() { return vista->navegador().paginaAtual(); }
  void clicar(GtkWidget* raiz, const std::string& nome) {
    GtkWidget* b = achar(raiz, nome);
    ASSERT_NE(b, nullptr) << nome;
    gtk_button_clicked(GTK_BUTTON(b));
  }
  void naoMostrarDeNovo() {
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(achar(topo(), "onboarding-nao-mostrar")), TRUE);
  }
  bool noChat() { return paginaAtual() == "chat_page" && vista->navegador().quantidade() == 1; }
  void aceitarConvidado(std::chrono::milliseconds atraso = 0ms) {
    fakes::RespostaDoServico r = responde(200, {{"api_key", "k-convidado"}});
    r.atraso = atraso;
    servico.responder("POST", "/zu/auth/dispositivo", r);
  }

  std::unique_ptr<teste::AplicativoDeTeste> app;
  VarnoqueZeRav* vista = nullptr;
};

// Portuguese and English: a text the page forgot to translate reads
// Portuguese under English.
TEST_F(BoasVindas, EveryControlIsNamedInTheInterfacesLanguage) {
  teste::NomesNosIdiomas nomes;
  for (const char* idioma : {"pt", "en"}) {
    SCOPED_TRACE(idioma);
    teste::NoIdioma no(idioma);
    // The view rebuilds itself in the new language.
    nucleo(*estado).notifyListeners();
    ASSERT_EQ(paginaAtual(), "onboarding_page");
    EXPECT_EQ(nomes.malNomeados(topo()), std::vector<std::string>{});
  }
}

TEST_F(BoasVindas, TheGuestStartOpensTheChatAndOnlyItStoresTheSkip) {
  for (bool pular : {false, true}) {
    SCOPED_TRACE(pular);
    if (pular) {
      // Back to a first start.
      provedoresEMotores(*estado).providers.clear();
      nucleo(*estado).notifyListeners();
      ASSERT_EQ(paginaAtual(), "onboarding_page");
    }
    aceitarConvidado();
    ASSERT_EQ(paginaAtual(), "onboarding_page");
    if (pular) naoMostrarDeNovo();
    clicar(topo(), "onboarding-comecar");
    GtkWidget* botao = achar(topo(), "onboarding-comecar");
    EXPECT_FALSE(gtk_widget_get_sensitive(botao));
    EXPECT_FALSE(gtk_widget_get_sensitive(achar(topo(), "onboarding-entrar")));
    ASSERT_TRUE(teste::esperarAte([&] { return noChat(); }));
    ASSERT_FALSE(provedoresEMotores(*estado).providers.empty());
    EXPECT_TRUE(provedoresEMotores(*estado).providers.front().guestAccess);
    // The guest start goes on after the chat opened; the skip comes last.
    if (pular) {
      EXPECT_TRUE(teste::esperarAte([&] { return store->pulaBoasVindas(); }));
    }
    teste::girar(100ms);
    EXPECT_EQ(store->pulaBoasVindas(), pular);
  }
}

TEST_F(BoasVindas, AFailedGuestStartSaysSoAndGivesTheButtonsBack) {
  servico.responder("POST", "/zu/auth/dispositivo", responde(500, {{"error", {{"message", "caiu"}}}}));
  clicar(topo(), "onboarding-comecar");
  GtkWidget* erro = achar(topo(), "onboarding-erro");
  ASSERT_TRUE(teste::esperarAte([&] { return gtk_widget_get_visible(erro); }));
  EXPECT_EQ(textoDe(erro), "Não consegui preparar o app agora. Confira sua "
                           "internet e tente de novo.");
  EXPECT_TRUE(gtk_widget_get_sensitive(achar(topo(), "onboarding-comecar")));
  EXPECT_EQ(paginaAtual(), "onboarding_page");
  EXPECT_TRUE(provedoresEMotores(*estado).providers.empty());
}

TEST_F(BoasVindas, AGuestStartPastItsTimeLimitSaysSoYetStillTakesEffect) {
  aceitarConvidado(400ms);
  OpcoesDaBoasVindas o;
  o.limiteDoConvidado = 60ms;
  vista->navegador().substituir(OnboardingPage(*estado, o));
  naoMostrarDeNovo();
  clicar(topo(), "onboarding-comecar");
  GtkWidget* erro = achar(topo(), "onboarding-erro");
  ASSERT_TRUE(teste::esperarAte([&] { return gtk_widget_get_visible(erro); }));
  EXPECT_EQ(textoDe(erro), "A preparação demorou demais. Confira a internet e, "
                           "no Linux, se o chaveiro do sistema "
                           "está disponível. Depois tente novamente.");
  EXPECT_TRUE(gtk_widget_get_sensitive(achar(topo(), "onboarding-comecar")));
  EXPECT_TRUE(provedoresEMotores(*estado).providers.empty());
  // The preparation goes on and, when it ends, the application is ready.
  ASSERT_TRUE(teste::esperarAte([&] { return !provedoresEMotores(*estado).providers.empty(); }));
  ASSERT_TRUE(teste::esperarAte([&] { return noChat(); }));
  EXPECT_TRUE(teste::esperarAte([&] { return store->pulaBoasVindas(); }));
}

TEST_F(BoasVindas, SigningInFromTheWelcomeOpensTheChatWithoutStoringTheSkip) {
  servico.responder("POST", "/zu/auth/signin",
                    responde(200, {{"api_key", "k-ana"}, {"user", {{"email", "ana@x.com"}}}}));
  servico.responder("GET", "/zu/me", responde(200, {{"id", "u1"}, {"email", "ana@x.com"}}));
  naoMostrarDeNovo();
  clicar(topo(), "onboarding-entrar");
  ASSERT_EQ(paginaAtual(), "conta_page");
  EXPECT_EQ(textoDe(achar(topo(), "conta-titulo")), "Entrar");
  EXPECT_EQ(achar(topo(), "entrar-fechar"), nullptr) << "a page, not the dialog";
  gtk_entry_set_text(GTK_ENTRY(achar(topo(), "conta-email")), "ana@x.com");
  gtk_entry_set_text(GTK_ENTRY(achar(topo(), "conta-senha")), "abc");
  clicar(topo(), "conta-enviar");
  ASSERT_TRUE(teste::esperarAte([&] { return noChat(); }));
  EXPECT_NE(sincronizacaoDaConta(*estado).syncProvider(), nullptr);
  // The chat shows once the account's provider is saved; the sign-in goes on
  // (the account, its models, the device) and still holds the state, which
  // the fixture frees when the test ends. The device's registration is its
  // last step, and only after it has the skip had every chance to be stored.
  ASSERT_TRUE(teste::esperarAte([&] {
    const auto& ps = servico.pedidos();
    return std::any_of(ps.begin(), ps.end(),
                       [](const auto& p) { return p.metodo == "POST" && p.caminho == "/zu/sessoes"; });
  }, 15s));
  EXPECT_FALSE(store->pulaBoasVindas());
}

TEST_F(BoasVindas, CreateAccountOpensTheSignInPageInItsCreateMode) {
  clicar(topo(), "onboarding-criar-conta");
  ASSERT_EQ(paginaAtual(), "conta_page");
  EXPECT_EQ(textoDe(achar(topo(), "conta-titulo")), "Criar conta");
  vista->navegador().desempilhar();
  EXPECT_EQ(paginaAtual(), "onboarding_page");
}

TEST_F(BoasVindas, AnotherProvidersKeyGoesThroughThePickerAndTheEditorToTheChat) {
  clicar(topo(), "onboarding-outro-provedor");
  GtkWidget* seletor = janelaChamada("escolha_de_provedor");
  ASSERT_NE(seletor, nullptr);
  clicar(seletor, "preset-custom");
  ASSERT_EQ(paginaAtual(), "pagina_provedor_novo");
  GtkWidget* editor = topo();
  GtkWidget* chave = achar(editor, "provedor-chave");
  EXPECT_FALSE(gtk_entry_get_visibility(GTK_ENTRY(chave))) << "the key is obscured by default";
  gtk_entry_set_text(GTK_ENTRY(achar(editor, "provedor-nome")), "Meu servidor");
  gtk_entry_set_text(GTK_ENTRY(achar(editor, "provedor-url")), (servico.endereco() + "/v1").c_str());
  gtk_entry_set_text(GTK_ENTRY(chave), "sk-minha-chave");
  clicar(editor, "provedor-salvar");
  ASSERT_TRUE(teste::esperarAte([&] { return noChat(); }));
  ASSERT_EQ(provedoresEMotores(*estado).providers.size(), 1u);
  EXPECT_EQ(provedoresEMotores(*estado).providers[0].name, "Meu servidor");
  EXPECT_EQ(base::rodar(provedoresEMotores(*estado).keyOf(provedoresEMotores(*estado).providers[0].id())),
            "sk-minha-chave");
  EXPECT_EQ(store->activeProviderId(), provedoresEMotores(*estado).providers[0].id());
  EXPECT_FALSE(store->pulaBoasVindas());
}

TEST_F(BoasVindas, GivingUpInThePickerOrTheEditorLeavesTheWelcomeAsItWas) {
  clicar(topo(), "onboarding-outro-provedor");
  ASSERT_NE(janelaChamada("escolha_de_provedor"), nullptr);
  gtk_widget_destroy(janelaChamada("escolha_de_provedor"));
  EXPECT_EQ(paginaAtual(), "onboarding_page");
  EXPECT_EQ(vista->navegador().quantidade(), 1u);

  clicar(topo(), "onboarding-outro-provedor");
  clicar(janelaChamada("escolha_de_provedor"), "preset-openai");
  ASSERT_EQ(paginaAtual(), "pagina_provedor_novo");
  vista->navegador().desempilhar();
  teste::girar(20ms);
  EXPECT_EQ(paginaAtual(), "onboarding_page");
  EXPECT_TRUE(provedoresEMotores(*estado).providers.empty());
}

TEST_F(BoasVindas, TheVersionLineShowsOnlyAKnownVersion) {
  const struct {
    const char* versao;
    const char* linha;
  } casos[] = {{"0.0.0", nullptr}, {"2.4.1", "v2.4.1"}};
  for (const auto& c : casos) {
    registry::guardarVersao({c.versao, "7"});
    vista->navegador().substituir(OnboardingPage(*estado));
    GtkWidget* linha = achar(topo(), "onboarding_versao");
    if (c.linha) {
      ASSERT_NE(linha, nullptr) << c.versao;
      EXPECT_EQ(textoDe(linha), c.linha);
    } else {
      EXPECT_EQ(linha, nullptr) << c.versao;
    }
  }
  registry::guardarVersao({"0.0.0", "0"});
}

} // namespace
