// The sign-in page against the fake account service: what it sends, what it
// shows for each failure, the reset link, and that the password stays out
// of the settings file and the log.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/estado/familias/provedores.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/familia.hpp"
#include "base/fluxo.hpp"
#include "data/log_local.hpp"
#include "data/preferencias/store.hpp"
#include "tests/app/operacoes/apoio.hpp"
#include "tests/comum/laco.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/conta/publico/entrar.hpp"

using namespace zerezi;
using namespace std::chrono_literals;
using nlohmann::json;
using teste::achar;
using teste::textoDe;

namespace {

GtkWidget* janelaVisivelChamada(const std::string& nome) {
  GtkWidget* achada = nullptr;
  GList* janelas = gtk_window_list_toplevels();
  for (GList* l = janelas; l; l = l->next)
    if (nome == gtk_widget_get_name(GTK_WIDGET(l->data)) && gtk_widget_get_visible(GTK_WIDGET(l->data)))
      achada = GTK_WIDGET(l->data);
  g_list_free(janelas);
  return achada;
}

std::string lerTudo(const std::string& caminho) {
  std::ifstream in(caminho);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Entrar : teste::ComServico {
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override {
    ComServico::SetUp();
    sincronizacaoDaConta(*estado).enderecoDaConta = [this] { return servico.endereco(); };
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  }
  void TearDown() override {
    gtk_widget_destroy(janela);
    for (const char* nome : {"esqueci-dialogo", "esqueci-confirmado", "entrar-modal"})
      while (GtkWidget* d = janelaVisivelChamada(nome)) gtk_widget_destroy(d);
    teste::girar(50ms);
    ComServico::TearDown();
  }
  GtkWidget* abrir(bool criando) {
    OpcoesDaContaPage o;
    o.criando = criando;
    o.aoFechar = [this](bool r) { fechou = r; };
    pagina = ContaPage(*estado, std::move(o));
    gtk_container_add(GTK_CONTAINER(janela), pagina);
    gtk_widget_show_all(janela);
    return pagina;
  }
  void digitar(const char* campo, const std::string& texto) {
    GtkWidget* e = achar(pagina, campo);
    ASSERT_NE(e, nullptr) << campo;
    gtk_entry_set_text(GTK_ENTRY(e), texto.c_str());
  }
  void clicar(GtkWidget* raiz, const char* nome) {
    GtkWidget* b = achar(raiz, nome);
    ASSERT_NE(b, nullptr) << nome;
    gtk_button_clicked(GTK_BUTTON(b));
  }
  std::string erro() {
    GtkWidget* caixa = achar(pagina, "conta-erro");
    return gtk_widget_get_visible(caixa) ? textoDe(achar(pagina, "conta-erro-texto")) : "";
  }
  std::vector<fakes::PedidoAoServico> pedidosA(const std::string& caminho) const {
    std::vector<fakes::PedidoAoServico> r;
    for (const auto& p : servico.pedidos())
      if (p.caminho == caminho) r.push_back(p);
    return r;
  }
  void aceitarSessao(const std::string& modo) {
    servico.responder("POST", "/zu/auth/" + modo,
                      responde(200, {{"api_key", "k-sessao-secreta"}, {"user", {{"email", "ana@x.com"}}}}));
    servico.responder("GET", "/zu/me", responde(200, {{"id", "u1"}, {"email", "ana@x.com"}, {"name", "Ana"}}));
  }
  bool enviando() { return !gtk_widget_get_sensitive(achar(pagina, "conta-enviar")); }

  GtkWidget* janela = nullptr;
  GtkWidget* pagina = nullptr;
  std::optional<bool> fechou;
};

TEST_F(Entrar, SignInSendsTheCleanAddressAndThePasswordAsTypedThenCloses) {
  aceitarSessao("signin");
  abrir(false);
  EXPECT_EQ(textoDe(achar(pagina, "conta-titulo")), "Entrar");
  EXPECT_FALSE(gtk_entry_get_visibility(GTK_ENTRY(achar(pagina, "conta-senha")))) << "hidden by default";
  digitar("conta-email", " Ana @X.com ");
  digitar("conta-senha", " pw1");
  g_signal_emit_by_name(achar(pagina, "conta-senha"), "activate");
  EXPECT_TRUE(enviando());
  ASSERT_TRUE(teste::esperarAte([&] { return fechou.has_value(); }));
  EXPECT_EQ(fechou, true);
  const auto pedidos = pedidosA("/zu/auth/signin");
  ASSERT_EQ(pedidos.size(), 1u);
  EXPECT_EQ(json::parse(pedidos[0].corpo), (json{{"email", "ana@x.com"}, {"password", " pw1"}}));
  ASSERT_NE(sincronizacaoDaConta(*estado).syncProvider(), nullptr);
}

TEST_F(Entrar, ThePasswordAndTheSessionKeyNeverReachTheSettingsFileOrTheLog) {
  aceitarSessao("signup");
  abrir(true);
  digitar("conta-nome", "Ana");
  digitar("conta-email", "ana@x.com");
  digitar("conta-senha", "senha-muito-secreta");
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(achar(pagina, "conta-termos")), TRUE);
  clicar(pagina, "conta-enviar");
  ASSERT_TRUE(teste::esperarAte([&] { return fechou.has_value(); }));
  ASSERT_EQ(fechou, true);
  teste::girar(50ms);
  base::rodar(store->persistido());
  base::rodar(LogLocal::instance().esvaziar());
  const std::string ajustes = lerTudo(pastaDoApp() + "/configuracoes.json");
  ASSERT_NE(ajustes.find("providers"), std::string::npos);
  EXPECT_EQ(ajustes.find("senha-muito-secreta"), std::string::npos);
  EXPECT_EQ(ajustes.find("k-sessao-secreta"), std::string::npos);
  const std::string log = lerTudo(pastaDoApp() + "/logs/zerezi.jsonl");
  EXPECT_EQ(log.find("senha-muito-secreta"), std::string::npos);
  EXPECT_EQ(log.find("k-sessao-secreta"), std::string::npos);
  // The key is in the secret store, where it belongs.
  EXPECT_EQ(base::rodar(provedoresEMotores(*estado).keyOf(sincronizacaoDaConta(*estado).syncProvider()->id())),
            "k-sessao-secreta");
}

TEST_F(Entrar, RefusalsOfTheServiceShowTheirTextAndKeepWhatWasTyped) {
  const struct {
    unsigned status;
    json corpo;
    std::string texto;
  } casos[] = {
      {401,
       {{"error", {{"message", "bad"}}}},
       "E-mail ou senha não conferem. A senha diferencia letras maiúsculas e minúsculas."},
      {503,
       {{"error", {{"message", "fora"}}}},
       "O servidor de contas não respondeu agora. Tente de novo em instantes."},
      {409, {{"error", {{"message", "Esse e-mail já tem conta."}}}}, ""},
  };
  abrir(false);
  for (const auto& c : casos) {
    SCOPED_TRACE(c.status);
    servico.responder("POST", "/zu/auth/signin", responde(c.status, c.corpo));
    digitar("conta-email", "ana@x.com");
    digitar("conta-senha", "abc");
    clicar(pagina, "conta-enviar");
    ASSERT_TRUE(teste::esperarAte([&] { return !enviando(); }));
    if (c.texto.empty()) {
      EXPECT_NE(erro().find("Esse e-mail já tem conta."), std::string::npos) << erro();
    } else {
      EXPECT_EQ(erro(), c.texto);
    }
    EXPECT_EQ(gtk_entry_get_text(GTK_ENTRY(achar(pagina, "conta-senha"))), std::string("abc"));
    EXPECT_FALSE(fechou.has_value());
  }
  EXPECT_EQ(sincronizacaoDaConta(*estado).syncProvider(), nullptr);
}

TEST_F(Entrar, AnUnreachableServiceShowsTheNetworkTextWithItsReason) {
  sincronizacaoDaConta(*estado).enderecoDaConta = [] { return std::string("http://127.0.0.1:9"); };
  abrir(false);
  digitar("conta-email", "ana@x.com");
  digitar("conta-senha", "abc");
  clicar(pagina, "conta-enviar");
  ASSERT_TRUE(teste::esperarAte([&] { return !enviando(); }));
  const std::string prefixo = "Não consegui falar com o servidor. Confira a internet e tente de novo.\n(";
  EXPECT_EQ(erro().substr(0, prefixo.size()), prefixo) << erro();
  EXPECT_EQ(erro().back(), ')');
}

TEST_F(Entrar, TheFormRefusesBeforeSendingAndSwitchingModesClearsOnlyTheError) {
  abrir(true);
  const struct {
    const char* email;
    const char* senha;
    bool termos;
    const char* texto;
  } casos[] = {
      {"a@b.c", "12345678", true, "Informe um e-mail válido."},
      {"ana@x.com", "1234567", true, "A senha precisa de pelo menos 8 caracteres."},
      {"ana@x.com", "12345678", false, "Para criar a conta, aceite os Termos de Uso e a Política de Privacidade."},
  };
  for (const auto& c : casos) {
    digitar("conta-email", c.email);
    digitar("conta-senha", c.senha);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(achar(pagina, "conta-termos")), c.termos);
    clicar(pagina, "conta-enviar");
    EXPECT_EQ(erro(), c.texto);
  }
  teste::girar(20ms);
  EXPECT_TRUE(servico.pedidos().empty());

  clicar(pagina, "conta-modo");
  EXPECT_EQ(erro(), "");
  EXPECT_EQ(textoDe(achar(pagina, "conta-titulo")), "Entrar");
  EXPECT_FALSE(gtk_widget_is_visible(achar(pagina, "conta-termos")));
  EXPECT_TRUE(gtk_widget_is_visible(achar(pagina, "conta-esqueci")));
  EXPECT_EQ(gtk_entry_get_text(GTK_ENTRY(achar(pagina, "conta-email"))), std::string("ana@x.com"));
  EXPECT_EQ(gtk_entry_get_text(GTK_ENTRY(achar(pagina, "conta-senha"))), std::string("12345678"));

  clicar(pagina, "conta-ver-senha");
  EXPECT_TRUE(gtk_entry_get_visibility(GTK_ENTRY(achar(pagina, "conta-senha"))));
  clicar(pagina, "conta-ver-senha");
  EXPECT_FALSE(gtk_entry_get_visibility(GTK_ENTRY(achar(pagina, "conta-senha"))));
}

TEST_F(Entrar, TheResetLinkIsConfirmedWhetherOrNotTheServiceAnswered) {
  for (bool alcancavel : {true, false}) {
    SCOPED_TRACE(alcancavel);
    if (!alcancavel)
      sincronizacaoDaConta(*estado).enderecoDaConta = [] { return std::string("http://127.0.0.1:9/v1"); };
    servico.esquecerPedidos();
    abrir(false);
    digitar("conta-email", " ana@x.com ");
    clicar(pagina, "conta-esqueci");
    GtkWidget* d = janelaVisivelChamada("esqueci-dialogo");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(gtk_entry_get_text(GTK_ENTRY(achar(d, "esqueci-email"))), std::string("ana@x.com"));
    clicar(d, "esqueci-mandar");
    ASSERT_TRUE(teste::esperarAte([] { return janelaVisivelChamada("esqueci-confirmado") != nullptr; }));
    if (alcancavel) {
      const auto pedidos = pedidosA("/v1/zu/senha/esqueci");
      ASSERT_EQ(pedidos.size(), 1u);
      EXPECT_EQ(json::parse(pedidos[0].corpo), (json{{"email", "ana@x.com"}}));
    }
    clicar(janelaVisivelChamada("esqueci-confirmado"), "esqueci-entendi");
    gtk_widget_destroy(pagina);
  }
}

TEST_F(Entrar, ACancelledOrEmptyResetSendsNothingAndShowsNothing) {
  abrir(false);
  for (const char* botao : {"esqueci-cancelar", "esqueci-mandar"}) {
    clicar(pagina, "conta-esqueci");
    GtkWidget* d = janelaVisivelChamada("esqueci-dialogo");
    ASSERT_NE(d, nullptr);
    gtk_entry_set_text(GTK_ENTRY(achar(d, "esqueci-email")), "   ");
    clicar(d, botao);
  }
  teste::girar(100ms);
  EXPECT_EQ(janelaVisivelChamada("esqueci-confirmado"), nullptr);
  EXPECT_TRUE(servico.pedidos().empty());
}

TEST_F(Entrar, TheDialogAnswersFalseWhenClosedOrDismissedWithoutSigningIn) {
  for (bool pelaCruz : {true, false}) {
    std::optional<bool> resultado;
    abrirEntrar(*estado, false, [&](bool r) { resultado = r; });
    GtkWidget* d = janelaVisivelChamada("entrar-modal");
    ASSERT_NE(d, nullptr);
    ASSERT_NE(achar(d, "entrar-fechar"), nullptr);
    if (pelaCruz) {
      clicar(d, "entrar-fechar");
    } else {
      gtk_widget_destroy(d);
    }
    EXPECT_EQ(resultado, false);
    EXPECT_EQ(janelaVisivelChamada("entrar-modal"), nullptr);
  }
}

TEST_F(Entrar, TheDialogAnswersTrueAfterASignIn) {
  aceitarSessao("signin");
  std::optional<bool> resultado;
  abrirEntrar(*estado, false, [&](bool r) { resultado = r; });
  GtkWidget* d = janelaVisivelChamada("entrar-modal");
  ASSERT_NE(d, nullptr);
  gtk_entry_set_text(GTK_ENTRY(achar(d, "conta-email")), "ana@x.com");
  gtk_entry_set_text(GTK_ENTRY(achar(d, "conta-senha")), "abc");
  clicar(d, "conta-enviar");
  ASSERT_TRUE(teste::esperarAte([&] { return resultado.has_value(); }));
  EXPECT_EQ(resultado, true);
  EXPECT_EQ(janelaVisivelChamada("entrar-modal"), nullptr);
}

} // namespace
