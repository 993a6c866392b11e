// The analytics page on screen against the fake account service: which tab
// and period each request asks for, one reply per tab and period, the period
// line, the failure card and a failed reload, the names rule, the service's
// refusal and replies that arrive too late to be shown.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/comum/laco.hpp"
#include "tests/comum/pagina_admin_na_tela.hpp"
#include "tests/fakes/analytics_na_conta.hpp"
#include "tests/fakes/servico_de_conta.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "textos/idioma.hpp"
#include "ui/analytics/analytics_page.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace teste_analytics_page {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using Consulta = std::map<std::string, std::string>;

constexpr const char* kEquipe = "chave-da-equipe";
const char* kAbas[] = {"geral", "vendas", "uso", "modelos", "acessos", "recursos", "mensagens", "dazudirs", "custos"};

class AnalyticsPage : public teste::PaginaAdminNaTela {
protected:
  void SetUp() override {
    PaginaAdminNaTela::SetUp();
    gtk_window_set_default_size(GTK_WINDOW(janela), 1200, 900);
    for (const char* a : kAbas) analytics.aba(a, json::object());
  }

  void TearDown() override {
    while (GtkWidget* w = teste::janelaChamada("faixa-de-datas")) gtk_widget_destroy(w);
    PaginaAdminNaTela::TearDown();
  }

  void abrir(const std::string& aba = "geral", const char* chave = kEquipe) {
    if (chave) adicionarProvedorDaConta(servico.endereco(), chave);
    mostrar(zerezi::AnalyticsAdminPage(*estado, aba));
  }

  std::string texto(const std::string& nome) const { return teste::textoDe(w(nome)); }
  GtkWidget* lista(const std::string& aba) const { return w("analytics-lista-" + aba); }
  bool mostrada(const std::string& aba) const {
    GtkWidget* l = lista(aba);
    return l && gtk_widget_get_child_visible(l) && gtk_widget_is_drawable(l);
  }
  // The tab has its reply or its failure on screen and nothing in flight.
  bool pronta(const std::string& aba) const {
    GtkWidget* l = lista(aba);
    return l && !teste::achar(l, "analytics-carregando-" + aba) && !teste::achar(l, "analytics-progresso-" + aba);
  }
  bool esperarPronta(const std::string& aba) {
    return teste::esperarAte([&] { return pronta(aba); });
  }
  bool esperarPedidos(std::size_t n) {
    return teste::esperarAte([&] { return analytics.pedidos().size() >= n; });
  }
  Consulta ultimo() const { return analytics.pedidos().back(); }
  std::string falhaDe(const std::string& aba) const {
    GtkWidget* f = teste::achar(lista(aba), "analytics-falha-" + aba);
    return f ? teste::textoDe(teste::achar(f, "admin-empty-state-titulo")) : "";
  }
  bool ativo(const std::string& nome) const {
    GtkWidget* b = w(nome);
    return b && gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(b));
  }
  void clicar(GtkWidget* b) {
    ASSERT_NE(b, nullptr);
    gtk_button_clicked(GTK_BUTTON(b));
  }
  void clicar(const std::string& nome) { clicar(w(nome)); }
  // Switches tab and waits for whatever it asks to end.
  void irPara(const std::string& aba) {
    clicar("analytics-aba-" + aba);
    ASSERT_TRUE(teste::esperarAte([&] { return mostrada(aba); }));
    ASSERT_TRUE(esperarPronta(aba));
    teste::esvaziar();
  }
  std::vector<std::string> chipsAtivos() const {
    std::vector<std::string> r;
    for (int d : {1, 7, 30, 90, 365})
      if (ativo("analytics-periodo-" + std::to_string(d))) r.push_back(std::to_string(d));
    return r;
  }
  std::string periodo() const {
    GtkWidget* l = w("analytics-periodo-linha");
    return l && gtk_widget_get_visible(l) ? teste::textoDe(l) : "";
  }
  bool mostraTexto(const std::string& aba, const std::string& s) const {
    return !teste::todos(lista(aba), [&](GtkWidget* x) {
              return GTK_IS_LABEL(x) && gtk_widget_is_visible(x) && teste::textoDe(x).find(s) != std::string::npos;
            }).empty();
  }

  fakes::AnalyticsNaConta analytics{servico, {kEquipe}};
};

TEST_F(AnalyticsPage, OpeningAsksForTheGivenTabOverThirtyDays) {
  struct Caso {
    std::string aberta, pedida;
  };
  const std::vector<Caso> casos{{"custos", "custos"}, {"geral", "geral"}, {"não-existe", "geral"}, {"", "geral"}};
  std::size_t n = 0;
  for (const Caso& c : casos) {
    abrir(c.aberta);
    ASSERT_TRUE(esperarPedidos(++n)) << c.aberta;
    EXPECT_EQ(ultimo(), (Consulta{{"aba", c.pedida}, {"dias", "30"}})) << c.aberta;
    EXPECT_TRUE(ativo("analytics-aba-" + c.pedida)) << c.aberta;
    EXPECT_TRUE(teste::esperarAte([&] { return mostrada(c.pedida); })) << c.aberta;
    EXPECT_EQ(chipsAtivos(), std::vector<std::string>{"30"});
    ASSERT_TRUE(esperarPronta(c.pedida));
    fechar();
  }
  abrir();
  EXPECT_EQ(texto("analytics-titulo"), "Analytics");
  EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(w("analytics-aba-custos"))), "Custos da casa");
  EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(w("analytics-aba-geral"))), "Visão geral");
  EXPECT_TRUE(teste::controlesMalNomeados(pagina).empty());
  fechar();
  teste::NoIdioma ingles("en");
  abrir();
  EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(w("analytics-aba-custos"))), "House costs");
  const auto malNomeados = teste::controlesMalNomeados(pagina);
  EXPECT_TRUE(malNomeados.empty()) << malNomeados.front();
  ASSERT_TRUE(esperarPronta("geral"));
}

TEST_F(AnalyticsPage, EachTabIsFetchedOncePerPeriod) {
  abrir();
  ASSERT_TRUE(esperarPronta("geral"));
  irPara("uso");
  irPara("geral");
  irPara("uso");
  ASSERT_EQ(analytics.pedidos().size(), 2u) << "a tab already loaded is not asked again";
  EXPECT_EQ(analytics.pedidos()[1], (Consulta{{"aba", "uso"}, {"dias", "30"}}));

  // A new period asks for the tab shown at once, the others when shown.
  clicar("analytics-periodo-7");
  ASSERT_TRUE(esperarPedidos(3));
  EXPECT_EQ(ultimo(), (Consulta{{"aba", "uso"}, {"dias", "7"}}));
  EXPECT_EQ(chipsAtivos(), std::vector<std::string>{"7"});
  ASSERT_TRUE(esperarPronta("uso"));
  irPara("geral");
  ASSERT_EQ(analytics.pedidos().size(), 4u);
  EXPECT_EQ(ultimo(), (Consulta{{"aba", "geral"}, {"dias", "7"}}));
  irPara("uso");
  EXPECT_EQ(analytics.pedidos().size(), 4u);

  // The chip already chosen, the refresh button and F5 each ask again.
  clicar("analytics-periodo-7");
  ASSERT_TRUE(esperarPedidos(5));
  EXPECT_EQ(chipsAtivos(), std::vector<std::string>{"7"});
  ASSERT_TRUE(esperarPronta("uso"));
  clicar("analytics-atualizar");
  ASSERT_TRUE(esperarPedidos(6));
  EXPECT_EQ(ultimo(), (Consulta{{"aba", "uso"}, {"dias", "7"}}));
  ASSERT_TRUE(esperarPronta("uso"));
  // As a key pressed in any of its controls reaches the page.
  const auto tecla = [&](guint valor, GdkModifierType mod) {
    GdkEvent* ev = gdk_event_new(GDK_KEY_PRESS);
    ev->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(janela)));
    ev->key.keyval = valor;
    ev->key.state = mod;
    gboolean tratado = FALSE;
    g_signal_emit_by_name(pagina, "key-press-event", ev, &tratado);
    gdk_event_free(ev);
  };
  tecla(GDK_KEY_F5, GdkModifierType(0));
  ASSERT_TRUE(esperarPedidos(7));
  ASSERT_TRUE(esperarPronta("uso"));
  tecla(GDK_KEY_r, GDK_CONTROL_MASK);
  ASSERT_TRUE(esperarPedidos(8));
  ASSERT_TRUE(esperarPronta("uso"));
  tecla(GDK_KEY_r, GdkModifierType(0));
  teste::esvaziar();
  EXPECT_EQ(analytics.pedidos().size(), 8u) << "a plain R is no refresh";
}

TEST_F(AnalyticsPage, ACustomRangeSendsItsDaysAndAPresetClearsIt) {
  abrir();
  ASSERT_TRUE(esperarPronta("geral"));
  EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(w("analytics-personalizado"))), "Personalizado…");

  // Cancelled: nothing changes, nothing is asked.
  clicar("analytics-personalizado");
  ASSERT_TRUE(teste::esperarAte([] { return teste::janelaChamada("faixa-de-datas") != nullptr; }));
  GtkWidget* d = teste::janelaChamada("faixa-de-datas");
  clicar(teste::achar(d, "faixa-cancelar"));
  teste::esvaziar();
  EXPECT_EQ(analytics.pedidos().size(), 1u);

  clicar("analytics-personalizado");
  ASSERT_TRUE(teste::esperarAte([] { return teste::janelaChamada("faixa-de-datas") != nullptr; }));
  d = teste::janelaChamada("faixa-de-datas");
  const auto escolher = zerezi::gtk::mostrarDiaNoCalendario;
  GtkWidget* ok = teste::achar(d, "faixa-ok");
  escolher(teste::achar(d, "faixa-inicio"), 2026, 5, 31);
  EXPECT_FALSE(gtk_widget_get_sensitive(ok)) << "nothing before 1 June 2026";
  escolher(teste::achar(d, "faixa-inicio"), 2026, 6, 3);
  escolher(teste::achar(d, "faixa-fim"), 2026, 6, 9);
  ASSERT_TRUE(gtk_widget_get_sensitive(ok));
  clicar(ok);
  ASSERT_TRUE(esperarPedidos(2));
  EXPECT_EQ(ultimo(), (Consulta{{"aba", "geral"}, {"dias", "30"}, {"de", "2026-06-03"}, {"ate", "2026-06-09"}}));
  EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(w("analytics-personalizado"))), "03/06 – 09/06");
  EXPECT_TRUE(chipsAtivos().empty());
  ASSERT_TRUE(esperarPronta("geral"));
  // The fake answers the period it was asked for.
  EXPECT_EQ(periodo(), "03/06 – 09/06 · comparado com 27/05 – 02/06");

  // Another tab asks for the same range.
  irPara("acessos");
  EXPECT_EQ(ultimo(), (Consulta{{"aba", "acessos"}, {"dias", "30"}, {"de", "2026-06-03"}, {"ate", "2026-06-09"}}));

  clicar("analytics-periodo-90");
  ASSERT_TRUE(esperarPedidos(4));
  EXPECT_EQ(ultimo(), (Consulta{{"aba", "acessos"}, {"dias", "90"}}));
  EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(w("analytics-personalizado"))), "Personalizado…");
  EXPECT_EQ(chipsAtivos(), std::vector<std::string>{"90"});
}

TEST_F(AnalyticsPage, ThePeriodLineFollowsTheShownTabsReply) {
  analytics.aba("geral", {{"periodo", {{"de", "2026-06-01"}, {"ate", "2026-06-30"}, {"anterior_de", "2026-05-02"},
                                       {"anterior_ate", "2026-05-31"}}}});
  analytics.aba("uso", {{"periodo", json::object()}});
  analytics.aba("acessos", {{"periodo", "junho"}});
  abrir();
  ASSERT_TRUE(esperarPronta("geral"));
  EXPECT_EQ(periodo(), "01/06 – 30/06 · comparado com 02/05 – 31/05");
  irPara("uso");
  EXPECT_EQ(periodo(), "") << "an empty period shows no line";
  irPara("acessos");
  EXPECT_EQ(periodo(), "");
  irPara("geral");
  EXPECT_EQ(periodo(), "01/06 – 30/06 · comparado com 02/05 – 31/05");
}

TEST_F(AnalyticsPage, AFailureShowsItsCardAndAFailedReloadKeepsTheFigures) {
  analytics.aba("geral", {{"fora_da_conta", json::array({{{"classe", "equipe"}, {"n", 9}}})}});
  analytics.falhar(500, 1, "geral");
  abrir();
  ASSERT_TRUE(esperarPronta("geral"));
  EXPECT_EQ(falhaDe("geral"), "Não foi possível calcular os números.");
  EXPECT_EQ(teste::achar(lista("geral"), "analytics-fora-da-conta"), nullptr);

  clicar(teste::achar(lista("geral"), "analytics-tentar-geral"));
  ASSERT_TRUE(esperarPedidos(2));
  ASSERT_TRUE(teste::esperarAte([&] { return teste::achar(lista("geral"), "analytics-fora-da-conta") != nullptr; }));
  EXPECT_EQ(falhaDe("geral"), "");

  // A failed reload leaves the figures as they were, with no failure shown.
  analytics.falhar(503, 1, "geral");
  analytics.atrasarProxima(300ms);
  clicar("analytics-atualizar");
  ASSERT_TRUE(teste::esperarAte([&] { return teste::achar(lista("geral"), "analytics-progresso-geral") != nullptr; }));
  EXPECT_NE(teste::achar(lista("geral"), "analytics-fora-da-conta"), nullptr) << "the old figures stay while loading";
  ASSERT_TRUE(esperarPedidos(3));
  ASSERT_TRUE(esperarPronta("geral"));
  EXPECT_NE(teste::achar(lista("geral"), "analytics-fora-da-conta"), nullptr);
  EXPECT_EQ(falhaDe("geral"), "");
}

TEST_F(AnalyticsPage, WithoutStaffRightsTheServicesRefusalIsShown) {
  abrir("geral", "chave-de-cliente");
  ASSERT_TRUE(esperarPronta("geral"));
  EXPECT_EQ(falhaDe("geral"), "Acesso restrito à equipe.");
  EXPECT_EQ(analytics.recusas(), 1);
  EXPECT_TRUE(analytics.pedidos().empty());
  EXPECT_NE(teste::achar(lista("geral"), "analytics-tentar-geral"), nullptr);
}

TEST_F(AnalyticsPage, SignedOutAsksNothing) {
  abrir("uso", nullptr);
  ASSERT_TRUE(esperarPronta("uso"));
  EXPECT_EQ(falhaDe("uso"), "Entre na sua conta Zerezi.");
  EXPECT_TRUE(analytics.pedidos().empty());
}

TEST_F(AnalyticsPage, NamesHideByTheToggleOrByTheReply) {
  const json usuarios = json::array({{{"nome", "Ana Souza"}, {"email", "ana@exemplo.com"}, {"plano", "Pro"},
                                      {"tokens", 10}, {"chamadas", 2}}});
  analytics.aba("uso", {{"top_usuarios", usuarios}, {"pessoas_visiveis", false}});
  analytics.aba("acessos", {{"top_usuarios", usuarios}});
  abrir("uso");
  ASSERT_TRUE(esperarPronta("uso"));
  EXPECT_TRUE(mostraTexto("uso", "oculto"));
  EXPECT_FALSE(mostraTexto("uso", "Ana Souza")) << "the reply hides people even with the toggle on";

  analytics.aba("uso", {{"top_usuarios", usuarios}});
  clicar("analytics-atualizar");
  ASSERT_TRUE(esperarPedidos(2));
  ASSERT_TRUE(teste::esperarAte([&] { return mostraTexto("uso", "Ana Souza"); }));
  EXPECT_TRUE(mostraTexto("uso", "ana@exemplo.com"));
  EXPECT_EQ(gtk_widget_get_tooltip_text(w("analytics-nomes")), std::string("Ocultar nomes"));

  clicar("analytics-nomes");
  EXPECT_TRUE(mostraTexto("uso", "oculto"));
  EXPECT_FALSE(mostraTexto("uso", "Ana Souza"));
  EXPECT_EQ(std::string(gtk_widget_get_tooltip_text(w("analytics-nomes"))), "Mostrar nomes");
  teste::esvaziar();
  EXPECT_EQ(analytics.pedidos().size(), 2u) << "the toggle only redraws";
}

TEST_F(AnalyticsPage, AReplyForTheAccountSignedInBeforeIsNeverShown) {
  analytics.aba("geral", {{"fora_da_conta", json::array({{{"classe", "equipe"}, {"n", 9}}})}});
  analytics.atrasarProxima(400ms);
  abrir();
  ASSERT_TRUE(esperarPedidos(1));
  analytics.aba("geral", json::object());
  entrarComo("bia", "Bia", "bia@exemplo.com");
  ASSERT_TRUE(esperarPedidos(2)) << "asked again for the account signed in now";
  ASSERT_TRUE(teste::esperarAte([&] { return teste::achar(lista("geral"), "analytics-fora-vazio") != nullptr; }));
  teste::girar(100ms);
  EXPECT_EQ(teste::achar(lista("geral"), "analytics-linha-classe"), nullptr);
}

TEST_F(AnalyticsPage, RepliesThatArriveTooLateAreDropped) {
  // The page closed meanwhile.
  analytics.atrasarProxima(300ms);
  abrir();
  ASSERT_TRUE(esperarPedidos(1));
  fechar();
  teste::girar(500ms);

  // A reply of the period before arrives after the new period's, for the
  // tab in flight as well as for another one.
  abrir();
  ASSERT_TRUE(esperarPronta("geral"));
  analytics.atrasarProxima(600ms);
  clicar("analytics-aba-uso");
  ASSERT_TRUE(esperarPedidos(3));
  clicar("analytics-aba-geral");
  analytics.atrasarProxima(600ms);
  clicar("analytics-atualizar");
  ASSERT_TRUE(esperarPedidos(4));
  clicar("analytics-periodo-1");
  ASSERT_TRUE(esperarPedidos(5));
  ASSERT_TRUE(esperarPronta("geral"));
  const std::string umDia = periodo();
  EXPECT_NE(umDia, "");
  teste::girar(800ms);
  EXPECT_EQ(periodo(), umDia) << "the older period's figures never replace the newer";
  EXPECT_TRUE(pronta("geral"));
  irPara("uso");
  ASSERT_EQ(analytics.pedidos().size(), 6u) << "the tab whose old reply came late is asked for the new period";
  EXPECT_EQ(ultimo(), (Consulta{{"aba", "uso"}, {"dias", "1"}}));
  EXPECT_EQ(periodo(), umDia);
}

} // namespace
} // namespace teste_analytics_page
