// The linked-logins list against the fake account service: its rows for
// what the account has linked, linking through the replaced browser,
// unlinking after the confirmation, and a read that fails.
#include <string>

#include <nlohmann/json.hpp>

#include "app/estado/familias/provedores.hpp"
#include "tests/ui/login_social/apoio_login_social.hpp"
#include "ui/ajustes/paginas_dos_ajustes.hpp"
#include "ui/conta/logins_vinculados.hpp"

using namespace zerezi;
using namespace std::chrono_literals;
using nlohmann::json;
using teste::achar;
using teste::textoDe;

namespace {

struct Logins : teste::ComLoginSocial {
  void SetUp() override {
    ComLoginSocial::SetUp();
    entrarNaConta("chave-1");
  }
  void abrir() {
    instalarPaginasDoLoginSocial();
    lista = PaginasDosAjustes::criar("logins", *estado, false);
    ASSERT_NE(lista, nullptr);
    gtk_container_add(GTK_CONTAINER(janela), lista);
    gtk_widget_show_all(janela);
  }
  void lido() {
    ASSERT_TRUE(teste::esperarAte([&] { return estadoDe("google") != "…"; }));
  }
  GtkWidget* linha(const std::string& p) { return achar(lista, "login-vinculado-" + p); }
  std::string estadoDe(const std::string& p) {
    GtkWidget* l = achar(lista, "login-vinculado-" + p + "-estado");
    return l ? textoDe(l) : "";
  }
  GtkWidget* botao(const std::string& p) { return achar(lista, "login-vinculado-" + p + "-botao"); }
  std::string rotulo(const std::string& p) {
    GtkWidget* b = botao(p);
    return b ? gtk_button_get_label(GTK_BUTTON(b)) : "";
  }
  // The providers shown, in order.
  std::vector<std::string> linhas() {
    std::vector<std::string> r;
    for (GtkWidget* w : teste::todos(lista, [](GtkWidget* w) {
           return g_str_has_prefix(gtk_widget_get_name(w), "login-vinculado-") &&
                  !g_strrstr(gtk_widget_get_name(w) + 16, "-");
         }))
      r.push_back(gtk_widget_get_name(w) + 16);
    return r;
  }

  GtkWidget* lista = nullptr;
};

TEST_F(Logins, RowsFollowWhatTheAccountHasLinked) {
  struct Caso {
    json links;
    std::vector<std::string> linhas;
    std::vector<std::pair<std::string, std::string>> estados; // provider, subtitle + button
  };
  const std::vector<Caso> casos = {
      {{{"google", {{"conectado", true}, {"email", "p@gmail.com"}}}},
       {"google", "facebook"},
       {{"google", "p@gmail.com|Desvincular"}, {"facebook", "Não vinculado|Vincular"}}},
      {{{"apple", {{"conectado", true}, {"email", ""}}}, {"facebook", {{"conectado", true}}}},
       {"apple", "google", "facebook"},
       {{"apple", "Vinculado|Desvincular"}, {"google", "Não vinculado|Vincular"}, {"facebook", "Vinculado|Desvincular"}}},
      {{{"apple", {{"conectado", false}}}, {"google", {{"conectado", false}, {"email", "velho@x.com"}}}},
       {"google", "facebook"},
       {{"google", "Não vinculado|Vincular"}}},
  };
  for (const auto& c : casos) {
    falso.links = c.links;
    if (lista) gtk_widget_destroy(lista);
    abrir();
    EXPECT_EQ(estadoDe("google"), "…") << "before the read ends";
    EXPECT_NE(achar(lista, "login-vinculado-google-giro"), nullptr);
    lido();
    EXPECT_EQ(linhas(), c.linhas) << c.links;
    for (const auto& [p, esperado] : c.estados) {
      EXPECT_EQ(estadoDe(p) + "|" + rotulo(p), esperado) << p << " " << c.links;
      EXPECT_TRUE(gtk_widget_get_sensitive(botao(p))) << p;
    }
  }
  const auto& p = servico.pedidos().back();
  EXPECT_EQ(p.cabecalho("Authorization").value_or(""), "Bearer chave-1") << "the key of the account profile";
}

TEST_F(Logins, AFailedReadShowsNothingLinkedAndLinkingStaysPossible) {
  for (auto falha : {fakes::RespostaDoServico{500, "fora do ar"}, fakes::LoginSocialFalso::erro(401, {{"type", "x"}})}) {
    falso.falhaDosLinks = falha;
    if (lista) gtk_widget_destroy(lista);
    abrir();
    lido();
    EXPECT_EQ(linhas(), (std::vector<std::string>{"google", "facebook"}));
    for (const char* p : {"google", "facebook"}) {
      EXPECT_EQ(estadoDe(p), "Não vinculado");
      EXPECT_EQ(rotulo(p), "Vincular");
      EXPECT_TRUE(gtk_widget_get_sensitive(botao(p)));
    }
  }
}

TEST_F(Logins, LinkingRunsTheBrowserAuthorisationWithEveryButtonHeldMeanwhile) {
  falso.links = {{"google", {{"conectado", true}, {"email", "p@gmail.com"}}}};
  falso.estados = std::deque<fakes::RespostaDoServico>(20, {200, R"({"status": "pending"})"});
  abrir();
  lido();
  gtk_button_clicked(GTK_BUTTON(botao("facebook")));
  ASSERT_TRUE(teste::esperarAte([&] { return falso.pedidosEm("/zu/social/estado") > 0; }));
  EXPECT_NE(achar(lista, "login-vinculado-facebook-giro"), nullptr);
  EXPECT_EQ(botao("facebook"), nullptr);
  EXPECT_FALSE(gtk_widget_get_sensitive(botao("google")));
  ASSERT_TRUE(teste::esperarAte([&] { return falso.pedidosEm("/zu/conta/social/vincular") == 1; }));
  ASSERT_TRUE(teste::esperarAte([&] { return botao("facebook") != nullptr; }));
  EXPECT_EQ(estadoDe("facebook"), "pessoa@exemplo.com");
  EXPECT_EQ(rotulo("facebook"), "Desvincular");
  EXPECT_TRUE(gtk_widget_get_sensitive(botao("google")));
  EXPECT_EQ(falso.corposEm("/zu/social/iniciar")[0], (json{{"app", "zerezi"}, {"provider", "facebook"}, {"purpose", "link"}}));
  EXPECT_EQ(abertas.size(), 1u);
}

TEST_F(Logins, AFailedLinkLeavesTheRowsAsTheyWere) {
  falso.estados = {{200, R"({"status": "expired"})"}};
  abrir();
  lido();
  gtk_button_clicked(GTK_BUTTON(botao("google")));
  ASSERT_TRUE(teste::esperarAte([&] { return falso.pedidosEm("/zu/social/estado") == 1 && botao("google"); }));
  EXPECT_EQ(estadoDe("google"), "Não vinculado");
  EXPECT_EQ(rotulo("google"), "Vincular");
  EXPECT_EQ(falso.pedidosEm("/zu/conta/social/vincular"), 0);
}

TEST_F(Logins, UnlinkingAsksFirstAndCancellingSendsNothing) {
  falso.links = {{"google", {{"conectado", true}, {"email", "p@gmail.com"}}}};
  abrir();
  lido();
  gtk_button_clicked(GTK_BUTTON(botao("google")));
  GtkWidget* pergunta = dialogo("desvincular-dialogo");
  ASSERT_NE(pergunta, nullptr);
  EXPECT_EQ(std::string(gtk_window_get_title(GTK_WINDOW(pergunta))), "Desvincular Google?");
  clicar(pergunta, "dialogo-botao-cancelar");
  teste::girar(50ms);
  EXPECT_EQ(falso.pedidosEm("/zu/conta/social/desvincular"), 0);
  EXPECT_EQ(rotulo("google"), "Desvincular");

  gtk_button_clicked(GTK_BUTTON(botao("google")));
  pergunta = dialogo("desvincular-dialogo");
  ASSERT_NE(pergunta, nullptr);
  clicar(pergunta, "dialogo-botao-sim");
  ASSERT_TRUE(teste::esperarAte([&] { return rotulo("google") == "Vincular"; }));
  EXPECT_EQ(estadoDe("google"), "Não vinculado");
  EXPECT_EQ(falso.corposEm("/zu/conta/social/desvincular"), std::vector<json>{(json{{"provider", "google"}})});
}

TEST_F(Logins, AnAnswerForAnAccountThatIsGoneIsDropped) {
  falso.links = {{"google", {{"conectado", true}, {"email", "p@gmail.com"}}}};
  servico.responder("GET", "/zu/conta/social", fakes::RespostaDoServico{200, falso.links.dump(), {}, 300ms});
  abrir();
  // Signed out meanwhile: the account's links must not show.
  provedoresEMotores(*estado).providers.clear();
  teste::girar(500ms);
  EXPECT_EQ(estadoDe("google"), "…");
}

TEST_F(Logins, WithoutAnAccountThePageSaysSo) {
  provedoresEMotores(*estado).providers.clear();
  abrir();
  EXPECT_NE(achar(lista, "pagina-logins-sem-conta"), nullptr);
  EXPECT_EQ(achar(lista, "logins-vinculados"), nullptr);
  EXPECT_TRUE(servico.pedidos().empty());
}

} // namespace
