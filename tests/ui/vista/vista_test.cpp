#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "app/estado/familias/modos.hpp"
#include "app/estado/familias/provedores.hpp"
#include "app/estado/nucleo/familia.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "core/terminal/terminal.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/provider_profile.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/comum/laco.hpp"
#include "tests/ui/vista/estado_com_aplicativo.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/identidade_servidor/pergunta_de_identidade.hpp"
#include "ui/moldura/barra_de_titulo/zerezi_title_bar.hpp"
#include "ui/navegador/pilha_de_paginas.hpp"
#include "ui/raiz/varnoque_ze_rav.hpp"
#include "ui/tela_no_layout/tela_no_layout.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/telas_de_arranque.hpp"

using namespace zerezi;
using namespace std::chrono_literals;
using teste::achar;

namespace {

struct Vista : teste::EstadoComAplicativo {
  VarnoqueZeRav* rodar(OpcoesDaVista o) {
    o.estado = estado.get();
    VarnoqueZeRav* v = rodarVista(app.get(), std::move(o));
    teste::girar(10ms);
    return v;
  }
  GtkWidget* tela() { return app->conteudo(); }
};

} // namespace

TEST_F(Vista, TheStartScreenIsReplacedByTheFirstPage) {
  mostrarArranque(app.get());
  ASSERT_NE(achar(tela(), "tela_arranque"), nullptr);
  EXPECT_NE(achar(tela(), "arranque_progresso"), nullptr);
  teste::girar(250ms); // the bar pulses meanwhile

  OpcoesDaVista o;
  o.barraPropria = true;
  o.versao = "1.2.3";
  rodar(std::move(o));
  EXPECT_EQ(achar(tela(), "tela_arranque"), nullptr);
  ASSERT_NE(achar(tela(), "zerezi_raiz"), nullptr);
  EXPECT_NE(achar(tela(), "onboarding_page"), nullptr) << "no provider and no skip: onboarding";
  // The version is in the about box of the bar's help menu.
  escolherNaBarra(achar(tela(), "barra-superior-desktop"), "sobre");
  GtkWidget* sobre = teste::janelaChamada("sobre_dialogo");
  ASSERT_NE(sobre, nullptr);
  EXPECT_STREQ(gtk_about_dialog_get_version(GTK_ABOUT_DIALOG(sobre)), "v1.2.3");
  gtk_widget_destroy(sobre);
  EXPECT_NE(Navegador::raiz(), nullptr);
  EXPECT_TRUE(perguntaDeIdentidadeInstalada());
  EXPECT_TRUE(zerezi::Terminal::aoPerguntarIdentidade()) << "the main window asks about server keys";
}

TEST_F(Vista, ABrokenStartShowsTheErrorAndTheStackAsWritten) {
  mostrarArranqueQuebrado(app.get(), "StateError: sem banco", "#0 main (entrada.cpp:10)");
  ASSERT_NE(achar(tela(), "arranque_quebrado"), nullptr);
  EXPECT_EQ(teste::textoDe(achar(tela(), "arranque_quebrado_titulo")), "O app não conseguiu abrir");
  GtkWidget* erro = achar(tela(), "arranque_quebrado_erro");
  EXPECT_EQ(teste::textoDe(erro), "StateError: sem banco\n\n#0 main (entrada.cpp:10)");
  EXPECT_TRUE(gtk_label_get_selectable(GTK_LABEL(erro)));
  EXPECT_NE(gtk_widget_get_ancestor(erro, GTK_TYPE_SCROLLED_WINDOW), nullptr);

  GtkWidget* placeholder = _ErroNaTela("falhou ao montar");
  g_object_ref_sink(placeholder);
  EXPECT_EQ(teste::textoDe(achar(placeholder, "erro_na_tela_texto")), "falhou ao montar");
  gtk_widget_destroy(placeholder);
  g_object_unref(placeholder);
}

TEST_F(Vista, SkippingTheWelcomeOrAddingAProviderSwitchesToTheChatWithoutARestart) {
  OpcoesDaVista o;
  o.barraPropria = true;
  VarnoqueZeRav* v = rodar(std::move(o));
  ASSERT_NE(achar(tela(), "onboarding_page"), nullptr);
  EXPECT_FALSE(v->aparencia().boasVindasFeitas);

  gtk_button_clicked(GTK_BUTTON(achar(tela(), "pular_boasvindas")));
  ASSERT_TRUE(teste::esperarAte([&] { return achar(tela(), "chat_page") != nullptr; }));
  EXPECT_EQ(achar(tela(), "onboarding_page"), nullptr);
  EXPECT_TRUE(store->pulaBoasVindas());
  EXPECT_EQ(v->navegador().quantidade(), 1u);
}

TEST_F(Vista, AProviderAlreadyThereStartsOnTheChat) {
  provedoresEMotores(*estado).providers.push_back(ProviderProfile("p1"));
  rodar({});
  EXPECT_NE(achar(tela(), "chat_page"), nullptr);
  EXPECT_NE(achar(tela(), "barra_lateral"), nullptr);
}

TEST_F(Vista, ATextSizeChangeRestylesAndSystemScaleIsHeld) {
  VarnoqueZeRav::definirEscalaDoSistema(2.0);
  VarnoqueZeRav* v = rodar({});
  EXPECT_NEAR(v->fatorDeFonteAtual(), 0.65, 1e-9) << "system 2.0 held at 1.3 × 1.0";
  const std::string antes = v->css();

  base::rodar(store->setFontScale(1.5));
  nucleo(*estado).notifyListeners();
  EXPECT_NEAR(v->aparencia().escalaDoTexto, 1.5, 1e-9);
  EXPECT_NEAR(v->fatorDeFonteAtual(), 0.975, 1e-9);
  EXPECT_NE(v->css(), antes);
  EXPECT_NE(v->css().find("font-size: 98%"), std::string::npos) << v->css();

  // A change that leaves the appearance alone rebuilds nothing.
  GtkWidget* pagina = v->navegador().paginaAtual();
  nucleo(*estado).notifyListeners();
  EXPECT_EQ(v->navegador().paginaAtual(), pagina);

  base::rodar(modosDaConversa(*estado).setTheme(ModoDoTema::dark));
  nucleo(*estado).notifyListeners();
  EXPECT_NE(v->css().find("background-color: #0e1117"), std::string::npos);
}

TEST_F(Vista, TheMessagesWindowHasNeitherFrameNorCaptureAndHoldsItsScale) {
  GtkWidget* pagina = gtk_label_new("conversa");
  gtk_widget_set_name(pagina, "pagina_dada");
  OpcoesDaVista o;
  o.paginaInicial = pagina;
  o.temaFixo = ModoDoTema::dark;
  o.escalaDoTexto = 5.0;
  VarnoqueZeRav* v = rodar(std::move(o));
  EXPECT_NE(achar(tela(), "pagina_dada"), nullptr);
  EXPECT_EQ(achar(tela(), "zez_captura"), nullptr);
  EXPECT_EQ(achar(tela(), "moldura_desktop"), nullptr);
  EXPECT_EQ(v->aparencia().escalaDoTexto, 3.0);
  EXPECT_NE(v->css().find("background-color: #0e1117"), std::string::npos);

  // It does not follow the state: welcome status is irrelevant there.
  base::rodar(store->setFontScale(2.0));
  nucleo(*estado).notifyListeners();
  EXPECT_EQ(v->aparencia().escalaDoTexto, 3.0);
  EXPECT_NE(achar(tela(), "pagina_dada"), nullptr);
}

TEST_F(Vista, AFloatingChatWindowHasTheCaptureButNoFrame) {
  OpcoesDaVista o;
  o.paginaInicial = gtk_label_new("flutuante");
  rodar(std::move(o));
  EXPECT_NE(achar(tela(), "zez_captura"), nullptr);
  EXPECT_EQ(achar(tela(), "moldura_desktop"), nullptr);
}

TEST_F(Vista, FrameActionsDriveTheNavigator) {
  provedoresEMotores(*estado).providers.push_back(ProviderProfile("p1"));
  OpcoesDaVista o;
  o.barraPropria = true;
  VarnoqueZeRav* v = rodar(std::move(o));
  GtkWidget* barra = achar(tela(), "barra-superior-desktop");
  GtkWidget* voltar = achar(tela(), "barra-voltar");
  ASSERT_NE(voltar, nullptr);
  EXPECT_FALSE(gtk_widget_get_sensitive(voltar));
  EXPECT_TRUE(gtk_widget_get_sensitive(achar(tela(), "barra-lateral"))) << "the chat page registered its list";

  // A narrow window: the chat page does not host the layout area.
  TelasNoLayout::instance().definirHospedaTelas(false);
  escolherNaBarra(barra, "configuracoes");
  EXPECT_EQ(v->navegador().quantidade(), 2u);
  EXPECT_NE(achar(tela(), "pagina_ajustes"), nullptr);
  EXPECT_TRUE(gtk_widget_get_sensitive(voltar));
  escolherNaBarra(barra, "configuracoes");
  EXPECT_EQ(v->navegador().quantidade(), 2u) << "settings are not pushed twice";

  gtk_button_clicked(GTK_BUTTON(voltar));
  EXPECT_EQ(v->navegador().quantidade(), 1u);
  EXPECT_FALSE(gtk_widget_get_sensitive(voltar));

  escolherNaBarra(barra, "configuracoes");
  escolherNaBarra(barra, "novo-chat");
  EXPECT_EQ(v->navegador().quantidade(), 1u) << "new chat goes back to the first page";
  EXPECT_NE(achar(tela(), "chat_page"), nullptr);

  // Hosted, settings open in the layout area and back closes them there.
  TelasNoLayout::instance().definirHospedaTelas(true);
  escolherNaBarra(barra, "configuracoes");
  EXPECT_EQ(v->navegador().quantidade(), 1u);
  EXPECT_NE(achar(tela(), "tela-no-layout-ajustes"), nullptr);
  EXPECT_TRUE(gtk_widget_get_sensitive(voltar)) << "a screen in the area enables back";
  gtk_button_clicked(GTK_BUTTON(voltar));
  ASSERT_TRUE(teste::esperarAte([] { return !TelasNoLayout::emUso(); }, 2000ms));
  EXPECT_FALSE(gtk_widget_get_sensitive(voltar));
  escolherNaBarra(barra, "configuracoes");
  escolherNaBarra(barra, "novo-chat");
  EXPECT_FALSE(TelasNoLayout::emUso()) << "a new chat closes the area";
}

// A day shown from a later day of the month than the new month has: GTK
// keeps the old day across the month change and complains on the next
// selection unless the helper lets it go first.
TEST(CalendarioDaVista, ShowsADayOfAShorterMonthWithoutAComplaint) {
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display";
  struct Caso {
    int de[3];
    int para[3];
  };
  for (const Caso& caso : {Caso{{2026, 1, 31}, {2026, 2, 10}}, Caso{{2026, 3, 31}, {2026, 4, 30}},
                           Caso{{2024, 1, 30}, {2024, 2, 29}}, Caso{{2026, 5, 31}, {2025, 11, 1}}}) {
    SCOPED_TRACE(std::to_string(caso.de[1]) + " → " + std::to_string(caso.para[1]));
    GtkWidget* janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget* calendario = gtk_calendar_new();
    gtk_container_add(GTK_CONTAINER(janela), calendario);
    gtk_widget_show_all(janela);
    teste::esperarAte([&] { return gtk_widget_is_drawable(calendario); });
    gtk::mostrarDiaNoCalendario(calendario, caso.de[0], caso.de[1], caso.de[2]);
    int queixas = 0;
    const guint ouvinte = g_log_set_handler(
        "Gtk", GLogLevelFlags(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING),
        +[](const gchar*, GLogLevelFlags, const gchar*, gpointer d) { ++*static_cast<int*>(d); }, &queixas);
    gtk::mostrarDiaNoCalendario(calendario, caso.para[0], caso.para[1], caso.para[2]);
    g_log_remove_handler("Gtk", ouvinte);
    EXPECT_EQ(queixas, 0);
    guint a = 0, m = 0, d = 0;
    gtk_calendar_get_date(GTK_CALENDAR(calendario), &a, &m, &d);
    EXPECT_EQ((std::vector<guint>{a, m + 1, d}),
              (std::vector<guint>{guint(caso.para[0]), guint(caso.para[1]), guint(caso.para[2])}));
    gtk_widget_destroy(janela);
  }
}
