// Signing in with a social login from the sign-in page against the fake
// account service, the browser replaced: the terms for a new account, the
// proof of ownership for an existing e-mail, and how the flow ends.
#include <algorithm>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "base/fluxo.hpp"
#include "tests/ui/login_social/apoio_login_social.hpp"
#include "ui/conta/login_social_ui.hpp"
#include "ui/conta/publico/entrar.hpp"

using namespace zerezi;
using namespace std::chrono_literals;
using nlohmann::json;
using teste::achar;
using teste::textoDe;

namespace {

struct FluxoSocial : teste::ComLoginSocial {
  GtkWidget* abrir(bool criando) {
    OpcoesDaContaPage o;
    o.criando = criando;
    o.aoFechar = [this](bool r) { fechou = r; };
    pagina = ContaPage(*estado, std::move(o));
    gtk_container_add(GTK_CONTAINER(janela), pagina);
    gtk_widget_show_all(janela);
    return pagina;
  }
  std::string erro() {
    GtkWidget* caixa = achar(pagina, "conta-erro");
    return gtk_widget_get_visible(caixa) ? textoDe(achar(pagina, "conta-erro-texto")) : "";
  }
  bool ocupada() { return !gtk_widget_get_sensitive(achar(pagina, "login-social-google")); }
  std::vector<json> tentativas() { return falso.corposEm("/zu/auth/social"); }
  static json pedeProva(const char* tipo, json metodos, const char* mensagem = "") {
    json e = {{"type", tipo}, {"email", "p***@exemplo.com"}, {"message", mensagem}};
    if (!metodos.is_null()) e["metodos"] = metodos;
    return e;
  }
  // Answers the attempts in order with `erros` (error objects), then a session.
  void responderEmOrdem(std::vector<json> erros) {
    falso.aoEntrar = [this, erros](const json& corpo) {
      if (corpo.value("enviar_codigo", false)) return fakes::RespostaDoServico{200, R"({"codigo_enviado": true})"};
      const std::size_t n = tentativasComuns++;
      if (n < erros.size()) return fakes::LoginSocialFalso::erro(409, erros[n]);
      return fakes::RespostaDoServico{200, json{{"api_key", "chave-social"}, {"user", {{"email", "p@x.com"}}}}.dump()};
    };
  }

  GtkWidget* pagina = nullptr;
  std::optional<bool> fechou;
  std::size_t tentativasComuns = 0;
};

TEST_F(FluxoSocial, ANewLoginAsksForTheTermsThenCreatesTheAccountAndSignsIn) {
  responderEmOrdem({{{"type", "account_not_found"}, {"email", "nova@exemplo.com"}}});
  abrir(false);
  clicar(pagina, "login-social-google");
  EXPECT_TRUE(ocupada());
  GtkWidget* termos = dialogo("social-termos");
  ASSERT_NE(termos, nullptr);
  EXPECT_EQ(textoDe(achar(termos, "social-termos-texto")),
            "Ainda não existe conta para nova@exemplo.com. Quer criar uma agora?");
  EXPECT_EQ(abertas, std::vector<std::string>{"https://contas.exemplo/autorizar?s=estado-1"});
  GtkWidget* criar = achar(termos, "social-termos-criar");
  EXPECT_FALSE(gtk_widget_get_sensitive(criar)) << "only once the terms are ticked";
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(achar(termos, "social-termos-aceito")), TRUE);
  ASSERT_TRUE(gtk_widget_get_sensitive(criar));
  gtk_button_clicked(GTK_BUTTON(criar));
  ASSERT_TRUE(teste::esperarAte([&] { return fechou.has_value(); }));
  EXPECT_EQ(fechou, true);
  const auto t = tentativas();
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0]["mode"], "signin");
  EXPECT_EQ(t[0]["accepted"], false);
  EXPECT_EQ(t[1]["mode"], "signup");
  EXPECT_EQ(t[1]["accepted"], true);
  EXPECT_EQ(t[1]["state"], "estado-1") << "the same credential on every attempt";
  ASSERT_NE(sincronizacaoDaConta(*estado).syncProvider(), nullptr);
}

TEST_F(FluxoSocial, CreateModeNeedsTheTermsOnThePageAndThenSendsASignUpAtOnce) {
  abrir(true);
  clicar(pagina, "login-social-facebook");
  EXPECT_EQ(erro(), "Para criar a conta, aceite os Termos de Uso e a Política de Privacidade.");
  EXPECT_TRUE(servico.pedidos().empty());
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(achar(pagina, "conta-termos")), TRUE);
  clicar(pagina, "login-social-facebook");
  ASSERT_TRUE(teste::esperarAte([&] { return fechou.has_value(); }));
  EXPECT_EQ(falso.corposEm("/zu/social/iniciar")[0]["provider"], "facebook");
  const auto t = tentativas();
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0]["mode"], "signup");
  EXPECT_EQ(t[0]["accepted"], true);
  EXPECT_EQ(teste::ComLoginSocial::visivelChamada("social-termos"), nullptr);
}

TEST_F(FluxoSocial, RefusingTheTermsEndsWithoutSessionOrMessage) {
  responderEmOrdem({{{"type", "account_not_found"}}});
  abrir(false);
  clicar(pagina, "login-social-google");
  GtkWidget* termos = dialogo("social-termos");
  ASSERT_NE(termos, nullptr);
  EXPECT_EQ(textoDe(achar(termos, "social-termos-texto")),
            "Ainda não existe conta para este login. Quer criar uma agora?");
  clicar(termos, "social-termos-cancelar");
  ASSERT_TRUE(teste::esperarAte([&] { return !ocupada(); }));
  EXPECT_EQ(erro(), "");
  EXPECT_FALSE(fechou.has_value());
  EXPECT_EQ(tentativas().size(), 1u);
  EXPECT_EQ(sincronizacaoDaConta(*estado).syncProvider(), nullptr);
}

TEST_F(FluxoSocial, FailuresOfTheBrowserStepReachThePage) {
  struct Caso {
    const char* nome;
    std::function<void()> preparar;
    std::string texto;
  };
  const std::vector<Caso> casos = {
      {"start without poll key", [&] { falso.inicio.erase("poll_key"); }, "Não consegui abrir o Google agora."},
      {"no browser", [&] { abre = false; }, "Não consegui abrir o navegador."},
      {"refused by the provider",
       [&] { falso.estados = {{200, R"({"status": "error", "message": "Acesso negado."})"}}; }, "Acesso negado."},
      {"unknown refusal of the sign-in",
       [&] { falso.aoEntrar = [](const json&) { return fakes::LoginSocialFalso::erro(403, {{"type", "bloqueada"}, {"message", "Conta bloqueada."}}); }; },
       "Conta bloqueada."},
  };
  abrir(false);
  for (const auto& c : casos) {
    const json inicio = falso.inicio;
    c.preparar();
    clicar(pagina, "login-social-google");
    ASSERT_TRUE(teste::esperarAte([&] { return !ocupada(); })) << c.nome;
    EXPECT_EQ(erro(), c.texto) << c.nome;
    EXPECT_FALSE(fechou.has_value()) << c.nome;
    falso.inicio = inicio;
    abre = true;
  }
}

TEST_F(FluxoSocial, ProofDialogShowsWhatTheAccountAllows) {
  struct Caso {
    json metodos;
    bool senha;
    std::string mandar;
    bool confirmar;
  };
  const std::vector<Caso> casos = {
      {{"senha", "codigo"}, true, "Prefiro receber um código no e-mail", true},
      {{"codigo"}, false, "Mandar código para o e-mail", false},
      {nullptr, false, "Mandar código para o e-mail", false},
  };
  abrir(false);
  for (const auto& c : casos) {
    tentativasComuns = 0;
    responderEmOrdem({pedeProva("link_required", c.metodos)});
    clicar(pagina, "login-social-google");
    GtkWidget* prova = dialogo("social-prova");
    ASSERT_NE(prova, nullptr) << c.metodos;
    EXPECT_NE(textoDe(achar(prova, "social-prova-texto")).find("p***@exemplo.com"), std::string::npos);
    EXPECT_NE(textoDe(achar(prova, "social-prova-texto")).find("Para entrar com Google nela"), std::string::npos);
    EXPECT_EQ(visivel(prova, "social-prova-senha"), c.senha) << c.metodos;
    EXPECT_FALSE(visivel(prova, "social-prova-codigo")) << c.metodos;
    EXPECT_TRUE(visivel(prova, "social-prova-mandar"));
    auto rotulos = teste::todos(achar(prova, "social-prova-mandar"), [](GtkWidget* w) { return GTK_IS_LABEL(w); });
    ASSERT_EQ(rotulos.size(), 1u);
    EXPECT_EQ(textoDe(rotulos[0]), c.mandar);
    EXPECT_EQ(visivel(prova, "social-prova-confirmar"), c.confirmar) << c.metodos;
    EXPECT_FALSE(visivel(prova, "social-prova-erro"));
    clicar(prova, "social-prova-cancelar");
    ASSERT_TRUE(teste::esperarAte([&] { return !ocupada(); }));
    EXPECT_EQ(erro(), "");
    EXPECT_EQ(tentativas().size(), 1u) << "cancelling sends nothing more";
    servico.esquecerPedidos();
  }
}

TEST_F(FluxoSocial, APasswordProvesOwnershipAndAWrongOneAsksAgainWithTheMessage) {
  responderEmOrdem({pedeProva("link_required", {"senha", "codigo"}),
                    pedeProva("invalid_credentials", {"senha", "codigo"}, "Senha errada.")});
  abrir(false);
  clicar(pagina, "login-social-google");
  GtkWidget* prova = dialogo("social-prova");
  ASSERT_NE(prova, nullptr);
  clicar(prova, "social-prova-confirmar");
  teste::girar(30ms);
  EXPECT_TRUE(gtk_widget_get_visible(prova)) << "an empty password does nothing";
  gtk_entry_set_text(GTK_ENTRY(achar(prova, "social-prova-senha")), " primeira ");
  g_signal_emit_by_name(achar(prova, "social-prova-senha"), "activate");
  ASSERT_TRUE(teste::esperarAte([&] { return tentativas().size() == 2; }));
  GtkWidget* denovo = nullptr;
  ASSERT_TRUE(teste::esperarAte([&] { return (denovo = visivelChamada("social-prova")) && denovo != prova; }));
  EXPECT_TRUE(visivel(denovo, "social-prova-senha")) << "an account with a password asks for it again";
  EXPECT_EQ(textoDe(achar(denovo, "social-prova-erro")), "Senha errada.");
  EXPECT_EQ(gtk_entry_get_text(GTK_ENTRY(achar(denovo, "social-prova-senha"))), std::string());
  gtk_entry_set_text(GTK_ENTRY(achar(denovo, "social-prova-senha")), "segunda");
  clicar(denovo, "social-prova-confirmar");
  ASSERT_TRUE(teste::esperarAte([&] { return fechou.has_value(); }));
  const auto t = tentativas();
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[1]["senha"], " primeira ") << "the password goes as typed";
  EXPECT_FALSE(t[1].contains("codigo"));
  EXPECT_EQ(t[2]["senha"], "segunda");
}

TEST_F(FluxoSocial, ACodeMailedToTheAccountProvesOwnership) {
  responderEmOrdem({pedeProva("link_required", {"codigo"}), pedeProva("invalid_code", {"codigo"}, "Código errado.")});
  abrir(false);
  clicar(pagina, "login-social-google");
  GtkWidget* prova = dialogo("social-prova");
  ASSERT_NE(prova, nullptr);
  clicar(prova, "social-prova-mandar");
  ASSERT_TRUE(teste::esperarAte([&] { return visivel(prova, "social-prova-codigo"); }));
  EXPECT_FALSE(visivel(prova, "social-prova-mandar"));
  EXPECT_TRUE(visivel(prova, "social-prova-confirmar"));
  const auto envio = tentativas().back();
  EXPECT_EQ(envio, (json{{"state", "estado-1"}, {"poll_key", "chave-de-consulta-1"}, {"mode", "signin"},
                         {"accepted", false}, {"enviar_codigo", true}}));

  GtkWidget* codigo = achar(prova, "social-prova-codigo");
  struct Tentativa {
    const char* texto;
    bool peloTeclado;
  };
  // Five digits, and six characters that are five digits with a space.
  for (const Tentativa& x : {Tentativa{"12345", false}, Tentativa{"12345", true}, Tentativa{" 12345", true},
                             Tentativa{" 12345", false}}) {
    gtk_entry_set_text(GTK_ENTRY(codigo), x.texto);
    if (x.peloTeclado) g_signal_emit_by_name(codigo, "activate");
    else clicar(prova, "social-prova-confirmar");
    teste::girar(20ms);
    EXPECT_TRUE(gtk_widget_get_visible(prova)) << "'" << x.texto << "' " << x.peloTeclado;
  }
  gtk_entry_set_text(GTK_ENTRY(codigo), "111111");
  g_signal_emit_by_name(codigo, "activate");
  // A wrong code on an account without a password opens again in code mode.
  GtkWidget* denovo = nullptr;
  ASSERT_TRUE(teste::esperarAte([&] { return (denovo = visivelChamada("social-prova")) && denovo != prova; }));
  EXPECT_TRUE(visivel(denovo, "social-prova-codigo"));
  EXPECT_FALSE(visivel(denovo, "social-prova-mandar"));
  EXPECT_EQ(textoDe(achar(denovo, "social-prova-erro")), "Código errado.");
  gtk_entry_set_text(GTK_ENTRY(achar(denovo, "social-prova-codigo")), "22222 ");
  gtk_entry_set_text(GTK_ENTRY(achar(denovo, "social-prova-codigo")), " 222222");
  gtk_entry_set_text(GTK_ENTRY(achar(denovo, "social-prova-codigo")), "222222");
  clicar(denovo, "social-prova-confirmar");
  ASSERT_TRUE(teste::esperarAte([&] { return fechou.has_value(); }));
  const auto t = falso.corposEm("/zu/auth/social");
  ASSERT_EQ(t.size(), 4u);
  EXPECT_EQ(t[2]["codigo"], "111111");
  EXPECT_EQ(t[3]["codigo"], "222222");
  EXPECT_FALSE(t[3].contains("senha"));
}

TEST_F(FluxoSocial, AFailedCodeMailStaysInTheDialog) {
  responderEmOrdem({pedeProva("link_required", {"codigo"})});
  auto entrar = falso.aoEntrar;
  falso.aoEntrar = [entrar](const json& corpo) {
    if (corpo.value("enviar_codigo", false))
      return fakes::LoginSocialFalso::erro(429, {{"type", "rate"}, {"message", "Espere um pouco."}});
    return entrar(corpo);
  };
  abrir(false);
  clicar(pagina, "login-social-google");
  GtkWidget* prova = dialogo("social-prova");
  ASSERT_NE(prova, nullptr);
  clicar(prova, "social-prova-mandar");
  ASSERT_TRUE(teste::esperarAte([&] { return visivel(prova, "social-prova-erro"); }));
  EXPECT_EQ(textoDe(achar(prova, "social-prova-erro")), "Espere um pouco.");
  EXPECT_TRUE(visivel(prova, "social-prova-mandar")) << "the person can try again";
  EXPECT_TRUE(gtk_widget_get_sensitive(achar(prova, "social-prova-mandar")));
  EXPECT_FALSE(visivel(prova, "social-prova-codigo"));
}

TEST_F(FluxoSocial, ClosingTheScreenWhileADialogIsOpenEndsTheFlowWithoutSession) {
  responderEmOrdem({{{"type", "account_not_found"}}});
  GtkWidget* origem = gtk_label_new("origem");
  gtk_container_add(GTK_CONTAINER(janela), origem);
  gtk_widget_show_all(janela);
  std::optional<std::optional<ZuSessao>> fim;
  base::disparar(
      [&]() -> base::Tarefa<void> {
        auto f = fluxoLoginSocial(origem, servico.endereco(), "google", {.criando = false, .aceitouOsTermos = false});
        fim = co_await std::move(f);
      }(),
      "fluxo de teste");
  GtkWidget* termos = dialogo("social-termos");
  ASSERT_NE(termos, nullptr);
  gtk_widget_destroy(janela);
  janela = nullptr;
  ASSERT_TRUE(teste::esperarAte([&] { return fim.has_value(); }));
  EXPECT_FALSE(fim->has_value());
  EXPECT_EQ(tentativas().size(), 1u);
}

TEST_F(FluxoSocial, AScreenClosedDuringTheBrowserStepSignsNobodyIn) {
  falso.estados = std::deque<fakes::RespostaDoServico>(10, {200, R"({"status": "pending"})"});
  GtkWidget* origem = gtk_label_new("origem");
  gtk_container_add(GTK_CONTAINER(janela), origem);
  gtk_widget_show_all(janela);
  std::optional<std::optional<ZuSessao>> fim;
  base::disparar(
      [&]() -> base::Tarefa<void> {
        auto f = fluxoLoginSocial(origem, servico.endereco(), "google", {.criando = false, .aceitouOsTermos = false});
        fim = co_await std::move(f);
      }(),
      "fluxo de teste");
  ASSERT_TRUE(teste::esperarAte([&] { return falso.pedidosEm("/zu/social/estado") > 0; }));
  gtk_widget_destroy(janela);
  janela = nullptr;
  ASSERT_TRUE(teste::esperarAte([&] { return fim.has_value(); }));
  EXPECT_FALSE(fim->has_value());
  EXPECT_TRUE(tentativas().empty());
}

TEST_F(FluxoSocial, SixRefusedAttemptsEndQuietly) {
  falso.aoEntrar = [](const json&) {
    return fakes::LoginSocialFalso::erro(409, {{"type", "invalid_credentials"}, {"metodos", {"senha"}}});
  };
  abrir(false);
  clicar(pagina, "login-social-google");
  for (int i = 0; i < 6; ++i) {
    GtkWidget* prova = nullptr;
    ASSERT_TRUE(teste::esperarAte([&] {
      prova = visivelChamada("social-prova");
      return prova && gtk_widget_get_visible(prova) && !g_object_get_data(G_OBJECT(prova), "zerezi-teste-visto");
    })) << i;
    g_object_set_data(G_OBJECT(prova), "zerezi-teste-visto", GINT_TO_POINTER(1));
    gtk_entry_set_text(GTK_ENTRY(achar(prova, "social-prova-senha")), "errada");
    clicar(prova, "social-prova-confirmar");
    // Each proof sends one more attempt, up to six: the sixth proof sends nothing.
    ASSERT_TRUE(teste::esperarAte([&] { return tentativas().size() == std::min<std::size_t>(i + 2, 6); }))
        << tentativas().size();
  }
  ASSERT_TRUE(teste::esperarAte([&] { return !ocupada(); }));
  EXPECT_EQ(tentativas().size(), 6u);
  EXPECT_EQ(erro(), "");
  EXPECT_FALSE(fechou.has_value());
}

} // namespace
