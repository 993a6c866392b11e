// The connections tab: rows by provider, the browser authorisations of
// GitHub and Google with their waits, and disconnecting.
#include <gmock/gmock.h>

#include "tests/ui/habilidades_conexoes/apoio.hpp"
#include "textos/idioma.hpp"

using namespace zerezi;
using nlohmann::json;
using testing::HasSubstr;

namespace {

struct Conexoes : teste::HubDeConexoes {};

TEST_F(Conexoes, RowsOfferConnectOrDisconnectByTheGroupsState) {
  struct Caso {
    const char* nome;
    json catalogo;
    std::string grupo;      // the row looked at; empty: no row at all
    bool conectar;          // its connect button
    bool desconectar;       // its disconnect button
    std::string subtitulo;
  };
  const std::vector<Caso> casos{
      {"sem conexões", json::array({{{"id", "internet"}, {"nome", "Internet"}}}), "", false, false, ""},
      {"um ligado e um por conectar",
       json::array({teste::conexao("google_agenda", "Google", true, {{"conta", " eu@exemplo.com "}}),
                    teste::conexao("google_gmail", "Google", false)}),
       "Google", false, true, "eu@exemplo.com"},
      {"por conectar", json::array({teste::conexao("github", "GitHub", false)}), "GitHub", true, false,
       std::string("1 ") + t("recursos")},
      {"ligado fora dos conectáveis", json::array({teste::conexao("cloudflare", "Cloudflare", true)}), "Cloudflare",
       false, true, std::string("1 ") + t("recursos")},
      {"fora dos conectáveis, desligado", json::array({teste::conexao("outro", "Outros", false)}), "Outros", false,
       false, std::string("1 ") + t("recursos")},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    montar(c.catalogo);
    GtkWidget* aba = desenhar();
    const auto linhas = teste::todos(aba, [](GtkWidget* w) {
      return std::string(gtk_widget_get_name(w)).rfind("conexao-abrir-", 0) == 0;
    });
    if (c.grupo.empty()) {
      EXPECT_TRUE(linhas.empty());
      continue;
    }
    ASSERT_EQ(linhas.size(), 1u);
    EXPECT_EQ(naAba("conexao-conectar-" + c.grupo) != nullptr, c.conectar);
    EXPECT_EQ(naAba("conexao-desconectar-" + c.grupo) != nullptr, c.desconectar);
    EXPECT_EQ(teste::textoDe(naAba("conexao-subtitulo-" + c.grupo)), c.subtitulo);
  }
}

TEST_F(Conexoes, AStatusLineReplacesTheSubtitleAndBusyDisablesTheButtons) {
  montar(json::array({teste::conexao("github", "GitHub", false)}));
  e->marcarConexao("GitHub", "Conexão caiu; não consegui conferir", true, false);
  e->conectando = true;
  desenhar();
  GtkWidget* sub = naAba("conexao-subtitulo-GitHub");
  EXPECT_EQ(teste::textoDe(sub), t("Conexão caiu; não consegui conferir"));
  EXPECT_TRUE(gtk_style_context_has_class(gtk_widget_get_style_context(sub), "conexao-erro"));
  GtkWidget* conectar = naAba("conexao-conectar-GitHub");
  ASSERT_NE(conectar, nullptr);
  EXPECT_FALSE(gtk_widget_get_sensitive(conectar));
  gchar* dica = gtk_widget_get_tooltip_text(conectar);
  EXPECT_EQ(std::string(dica ? dica : ""), t("Abrindo o GitHub..."));
  g_free(dica);
  EXPECT_THAT(teste::controlesMalNomeados(aba), testing::IsEmpty());
}

TEST_F(Conexoes, ASearchForTelegramKeepsTheChannelsAndHidesConnectorsAndVault) {
  GtkWidget* busca = gtk_entry_new();
  g_object_ref_sink(busca);
  montar(json::array({teste::conexao("github", "GitHub", false)}), busca);
  desenhar();
  EXPECT_NE(naAba("conexoes-canais-bot"), nullptr);
  EXPECT_NE(naAba("conectores_oficiais"), nullptr);
  EXPECT_NE(naAba("obsidian-cartao"), nullptr);
  gtk_entry_set_text(GTK_ENTRY(busca), "telegram");
  desenhar();
  EXPECT_NE(naAba("conexoes-canais-bot"), nullptr);
  EXPECT_EQ(naAba("conectores_oficiais"), nullptr);
  EXPECT_EQ(naAba("obsidian-cartao"), nullptr);
  EXPECT_EQ(naAba("conexao-abrir-GitHub"), nullptr);
  e.reset();
  g_object_unref(busca);
}

TEST_F(Conexoes, TheSiteChatFollowsFacebookAndInstagramElseTheLastRow) {
  montar(json::array({teste::conexao("meta_paginas", "Facebook e Instagram", false),
                      teste::conexao("github", "GitHub", false)}));
  auto ordem = [&] {
    std::vector<std::string> r;
    for (GtkWidget* w : teste::todos(aba, [&](GtkWidget* x) { return gtk_widget_get_parent(x) == aba; }))
      r.push_back(gtk_widget_get_name(w));
    return r;
  };
  desenhar(true);
  const auto comFacebook = ordem();
  auto fb = std::find(comFacebook.begin(), comFacebook.end(), "conexao-Facebook e Instagram");
  ASSERT_NE(fb, comFacebook.end());
  ASSERT_NE(fb + 1, comFacebook.end());
  EXPECT_EQ(*(fb + 1), "conexoes-chat-do-site");

  montar(json::array({teste::conexao("github", "GitHub", false)}));
  desenhar(true);
  const auto semFacebook = ordem();
  auto gh = std::find(semFacebook.begin(), semFacebook.end(), "conexao-GitHub");
  ASSERT_NE(gh, semFacebook.end());
  EXPECT_EQ(*(gh + 1), "conexoes-chat-do-site");
}

TEST_F(Conexoes, GithubOpensTheBrowserWaitsForTheThirdPollAndReloads) {
  montar(json::array({teste::conexao("github", "GitHub", false)}));
  const std::int64_t antes = *agora;
  base::rodar(e->conectarGithub());
  EXPECT_EQ(navegador.abertos, std::vector<std::string>{"https://autorizar.example/oauth"});
  EXPECT_EQ(pedidosA("GET", "/zu/github").size(), 3u);
  EXPECT_EQ(*agora - antes, 6000); // a 2-s pause before each poll
  EXPECT_EQ(e->estadosDeConexao["GitHub"], t("Conectado com sucesso"));
  EXPECT_FALSE(e->errosDeConexao["GitHub"]);
  EXPECT_TRUE(teste::mostraAviso(janela, t("Conectado com sucesso")));
  EXPECT_EQ(pedidosA("GET", "/zu/skills").size(), 1u);
  EXPECT_EQ(recargasDaCasa, 1);
  EXPECT_FALSE(e->conectando);
  desenhar();
  EXPECT_NE(naAba("conexao-desconectar-GitHub"), nullptr);
  EXPECT_EQ(teste::textoDe(naAba("conexao-subtitulo-GitHub")), t("Conectado com sucesso"));
}

TEST_F(Conexoes, AnAuthorisationAddressThatIsNotHttpsNeverReachesTheBrowser) {
  montar(json::array({teste::conexao("google_agenda", "Google", false)}));
  for (const char* url : {"http://autorizar.example/oauth", "javascript:alert(1)", "file:///etc/passwd",
                          "https:///sem-host", "HTTPS://autorizar.example/ok", ""}) {
    SCOPED_TRACE(url);
    const bool segura = std::string(url).rfind("HTTPS://", 0) == 0;
    servico.conexoesDaConta().urlDeAutorizacao = url;
    servico.conexoesDaConta().consultas.clear();
    navegador.abertos.clear();
    base::rodar(e->conectarGoogle());
    if (segura) {
      EXPECT_EQ(navegador.abertos, std::vector<std::string>{url});
      EXPECT_EQ(e->estadosDeConexao["Google"], t("Conectado com sucesso"));
      continue;
    }
    EXPECT_TRUE(navegador.abertos.empty());
    EXPECT_EQ(servico.conexoesDaConta().consultas["google"], 0);
    EXPECT_EQ(e->estadosDeConexao["Google"], t("Não consegui abrir a autorização agora."));
    EXPECT_TRUE(e->errosDeConexao["Google"]);
    EXPECT_FALSE(e->conectando);
  }
}

TEST_F(Conexoes, ABrowserThatDoesNotOpenEndsTheFlowWithoutPolling) {
  montar(json::array({teste::conexao("github", "GitHub", false)}));
  navegador.recusar = true;
  base::rodar(e->conectarGithub());
  EXPECT_EQ(e->estadosDeConexao["GitHub"], t("Não consegui abrir o navegador."));
  EXPECT_TRUE(e->errosDeConexao["GitHub"]);
  EXPECT_TRUE(pedidosA("GET", "/zu/github").empty());
  EXPECT_EQ(recargasDaCasa, 0);
}

json whatsappCom(json numeros) {
  return json::array({teste::conexao("whatsapp", "Meta", true, {{"numeros", std::move(numeros)}})});
}

TEST_F(Conexoes, OneWhatsappNumberIsDisconnectedWithoutAChoiceOrAnId) {
  montar(whatsappCom(json::array({{{"phone_number_id", "111"}, {"nome", "Loja"}, {"pista", "4321"}}, "lixo"})));
  auto feito = iniciar(e->desconectarProvedor("Meta"));
  GtkWidget* confirmar = dialogo("dialogo-desconectar");
  ASSERT_NE(confirmar, nullptr);
  EXPECT_EQ(teste::janelaChamada("dialogo-numero-whatsapp"), nullptr);
  clicar(confirmar, "dialogo-botao-desconectar");
  ASSERT_TRUE(terminar(feito));
  const auto deletes = pedidosA("DELETE", "/zu/whatsapp");
  ASSERT_EQ(deletes.size(), 1u);
  EXPECT_EQ(deletes[0].consulta, "");
  EXPECT_EQ(pedidosA("GET", "/zu/skills").size(), 1u);
  EXPECT_EQ(recargasDaCasa, 1);
  EXPECT_FALSE(e->conectando);
}

TEST_F(Conexoes, TwoWhatsappNumbersAskWhichOne) {
  struct Caso {
    const char* botao;
    std::string consulta;
  };
  for (const Caso& c : {Caso{"desconectar-numero-222", "phone_number_id=222"}, Caso{"desconectar-numero-todos", ""}}) {
    SCOPED_TRACE(c.botao);
    montar(whatsappCom(json::array({{{"phone_number_id", "111"}, {"nome", "Loja"}, {"pista", "4321"}},
                                    {{"phone_number_id", "222"}, {"nome", ""}, {"pista", "9876"}}})));
    auto feito = iniciar(e->desconectarProvedor("Meta"));
    GtkWidget* escolha = dialogo("dialogo-numero-whatsapp");
    ASSERT_NE(escolha, nullptr);
    EXPECT_EQ(teste::textoDe(teste::achar(escolha, "desconectar-numero-111")), "Loja · •••• 4321");
    EXPECT_EQ(teste::textoDe(teste::achar(escolha, "desconectar-numero-222")), "WhatsApp · •••• 9876");
    clicar(escolha, c.botao);
    GtkWidget* confirmar = dialogo("dialogo-desconectar");
    ASSERT_NE(confirmar, nullptr);
    clicar(confirmar, "dialogo-botao-desconectar");
    ASSERT_TRUE(terminar(feito));
    const auto deletes = pedidosA("DELETE", "/zu/whatsapp");
    ASSERT_EQ(deletes.size(), 1u);
    EXPECT_EQ(deletes[0].consulta, c.consulta);
  }
}

TEST_F(Conexoes, ClosingTheNumberChoiceOrTheConfirmationSendsNothing) {
  montar(whatsappCom(json::array({{{"phone_number_id", "111"}}, {{"phone_number_id", "222"}}})));
  auto feito = iniciar(e->desconectarProvedor("Meta"));
  GtkWidget* escolha = dialogo("dialogo-numero-whatsapp");
  ASSERT_NE(escolha, nullptr);
  gtk_dialog_response(GTK_DIALOG(escolha), GTK_RESPONSE_DELETE_EVENT);
  ASSERT_TRUE(terminar(feito));
  EXPECT_EQ(teste::janelaChamada("dialogo-desconectar"), nullptr);

  montar(json::array({teste::conexao("github", "GitHub", true)}));
  feito = iniciar(e->desconectarProvedor("GitHub"));
  GtkWidget* confirmar = dialogo("dialogo-desconectar");
  ASSERT_NE(confirmar, nullptr);
  clicar(confirmar, "dialogo-botao-cancelar");
  ASSERT_TRUE(terminar(feito));
  EXPECT_TRUE(servico.pedidos().empty());
  EXPECT_EQ(recargasDaCasa, 0);
}

TEST_F(Conexoes, AConnectedGroupOutsideTheConnectableOnesOnlyReloads) {
  montar(json::array({teste::conexao("cloudflare", "Cloudflare", true)}));
  desenhar();
  clicar(aba, "conexao-desconectar-Cloudflare");
  GtkWidget* confirmar = dialogo("dialogo-desconectar");
  ASSERT_NE(confirmar, nullptr);
  clicar(confirmar, "dialogo-botao-desconectar");
  ASSERT_TRUE(teste::esperarAte([&] { return recargasDaCasa == 1; }));
  for (const auto& p : servico.pedidos()) EXPECT_NE(p.metodo, "DELETE") << p.caminho;
  EXPECT_EQ(pedidosA("GET", "/zu/skills").size(), 1u);
}

TEST_F(Conexoes, AFailedDisconnectIsANoticeAndLeavesTheStatusLine) {
  montar(json::array({teste::conexao("github", "GitHub", true)}));
  servico.responder("DELETE", "/zu/github",
                    fakes::RespostaDoServico{500, R"({"error":{"message":"Serviço fora do ar"}})"});
  auto feito = iniciar(e->desconectarProvedor("GitHub"));
  GtkWidget* confirmar = dialogo("dialogo-desconectar");
  ASSERT_NE(confirmar, nullptr);
  EXPECT_EQ(teste::textoDe(teste::achar(confirmar, "dialogo-titulo")), std::string(t("Desconectar GitHub")) + "?");
  clicar(confirmar, "dialogo-botao-desconectar");
  ASSERT_TRUE(terminar(feito));
  const auto avisos = this->avisos();
  ASSERT_FALSE(avisos.empty());
  EXPECT_THAT(avisos.back(), HasSubstr(std::string(t("Não consegui")) + ": "));
  EXPECT_THAT(avisos.back(), HasSubstr("Serviço fora do ar"));
  EXPECT_EQ(e->estadosDeConexao.count("GitHub"), 0u);
  EXPECT_EQ(recargasDaCasa, 0);
  EXPECT_FALSE(e->conectando);
}

TEST_F(Conexoes, TheProviderSheetOffersTheActionsOfItsState) {
  montar(whatsappCom(json::array()));
  e->catalogo[0].json()["pode_conectar_mais"] = true;
  e->catalogo[0].json()["disponivel"] = true;
  e->catalogo[0].json()["ligada"] = true;
  auto grupos = porProvedor(e->catalogo);
  ASSERT_EQ(grupos.size(), 1u);
  auto feito = iniciar(e->fichaDoProvedor(grupos[0]));
  GtkWidget* ficha = dialogo("ficha-provedor");
  ASSERT_NE(ficha, nullptr);
  EXPECT_THAT(teste::controlesMalNomeados(ficha), testing::IsEmpty());
  EXPECT_NE(teste::achar(ficha, "conectar-outro-whatsapp"), nullptr);
  EXPECT_NE(teste::achar(ficha, "ficha-desconectar"), nullptr);
  EXPECT_EQ(teste::achar(ficha, "ficha-conectar"), nullptr);
  EXPECT_EQ(teste::textoDe(teste::achar(ficha, "ficha-provedor-conta")), t("Nenhuma conta conectada"));
  GtkWidget* chave = teste::achar(ficha, "ficha-ligar-whatsapp");
  ASSERT_NE(chave, nullptr);
  EXPECT_TRUE(gtk_switch_get_active(GTK_SWITCH(chave)));
  // Switching a resource goes through the catalogue's switch.
  gtk_switch_set_active(GTK_SWITCH(chave), FALSE);
  ASSERT_TRUE(teste::esperarAte([&] { return !pedidosA("POST", "/zu/skills").empty(); }));
  EXPECT_EQ(json::parse(pedidosA("POST", "/zu/skills")[0].corpo), (json{{"id", "whatsapp"}, {"ligar", false}}));
  clicar(ficha, "ficha-fechar");
  ASSERT_TRUE(terminar(feito));
}

} // namespace

namespace {

// The hub page itself, opened on its connections tab: the rows are there and
// a connect button starts the flow.
TEST_F(Conexoes, TheHubsConnectionsTabShowsTheRowsAndStartsAFlow) {
  servico.atenderHabilidades(json::array({teste::conexao("github", "GitHub", false)}));
  servico.conexoesDaConta().consultasAteConectar = 1000;
  OpcoesHabilidadesPage o;
  o.abaInicial = 1;
  GtkWidget* pagina = mostrar(HabilidadesPage(*estado, std::move(o)));
  GtkWidget* conectar = nullptr;
  ASSERT_TRUE(teste::esperarAte([&] { return (conectar = teste::achar(pagina, "conexao-conectar-GitHub")) != nullptr; }));
  gtk_button_clicked(GTK_BUTTON(conectar));
  ASSERT_TRUE(teste::esperarAte([&] { return !navegador.abertos.empty(); }));
  EXPECT_EQ(navegador.abertos[0], "https://autorizar.example/oauth");
  ASSERT_TRUE(teste::esperarAte([&] {
    GtkWidget* sub = teste::achar(pagina, "conexao-subtitulo-GitHub");
    return sub && teste::textoDe(sub) == t("Aguardando confirmação");
  }));
  GtkWidget* agora = teste::achar(pagina, "conexao-conectar-GitHub");
  ASSERT_NE(agora, nullptr);
  EXPECT_FALSE(gtk_widget_get_sensitive(agora));
}

} // namespace
