#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/trilho/menus_da_conta.hpp"
#include "sync/zu_registros.hpp"
#include "tests/comum/navegador_de_teste.hpp"
#include "tests/ui/trilho/apoio_trilho.hpp"
#include "ui/ajustes/paginas_dos_ajustes.hpp"
#include "ui/avisos_na_tela/faixa_do_topo.hpp"
#include "ui/chat/chat_page.hpp"
#include "ui/moldura/lateral/ganchos_da_lateral.hpp"
#include "ui/moldura/lateral/painel_da_conta.hpp"
#include "ui/tela_no_layout/tela_no_layout.hpp"
#include "ui/trilho/menus_da_conta.hpp"
#include "ui/trilho/zerezi_rail.hpp"

using namespace zerezi;
using namespace std::chrono_literals;

namespace {

struct Trilho : teste::TelaDoTrilho {
  ZereziRail* montar(CamposDoTrilho campos) {
    ZereziRail* r = ZereziRail::criar(*estado, std::move(campos));
    mostrar(r->widget());
    return r;
  }
  static bool destacado(GtkWidget* b) {
    return b && gtk_style_context_has_class(gtk_widget_get_style_context(b), "destino-atual");
  }
  std::vector<std::string> destacados() {
    std::vector<std::string> r;
    for (const char* n : {"trilho-inicio", "trilho-biblioteca", "trilho-conexoes", "trilho-personalizar",
                          "trilho-ajustes"})
      if (destacado(w(n))) r.push_back(n);
    return r;
  }
};

TEST_F(Trilho, ButtonsStandOnlyForTheDestinationsTheHostServes) {
  int inicio = 0, biblioteca = 0, ajustes = 0;
  montar({.destinoAtual = DestinoDoTrilho::inicio,
          .aoInicio = [&] { ++inicio; },
          .aoBiblioteca = [&] { ++biblioteca; },
          .aoAjustes = [&] { ++ajustes; }});
  ASSERT_TRUE(w("zerezi-trilho-desktop"));
  EXPECT_FALSE(w("trilho-conexoes"));
  EXPECT_FALSE(w("trilho-personalizar"));
  // Icon-only buttons say what they are, in the interface's language.
  const std::vector<std::pair<const char*, const char*>> dicas = {
      {"trilho-inicio", "Início"}, {"trilho-biblioteca", "Biblioteca da conta"}, {"trilho-ajustes", "Configurações"}};
  for (const auto& [nome, texto] : dicas) {
    ASSERT_TRUE(w(nome)) << nome;
    EXPECT_EQ(dica(w(nome)), texto) << nome;
    EXPECT_EQ(nomeAcessivel(w(nome)), texto) << nome;
  }
  gtk_button_clicked(GTK_BUTTON(w("trilho-inicio")));
  gtk_button_clicked(GTK_BUTTON(w("trilho-biblioteca")));
  gtk_button_clicked(GTK_BUTTON(w("trilho-ajustes")));
  EXPECT_EQ(std::vector<int>({inicio, biblioteca, ajustes}), std::vector<int>({1, 1, 1}));
}

TEST_F(Trilho, HighlightFollowsTheDestinationAndNoneWhenAbsent) {
  auto* r = montar({.destinoAtual = DestinoDoTrilho::inicio,
                    .aoInicio = [] {},
                    .aoBiblioteca = [] {},
                    .aoAjustes = [] {}});
  EXPECT_EQ(destacados(), std::vector<std::string>{"trilho-inicio"});
  r->definirDestino(DestinoDoTrilho::ajustes);
  EXPECT_EQ(destacados(), std::vector<std::string>{"trilho-ajustes"});
  r->definirDestino(std::nullopt);
  EXPECT_TRUE(destacados().empty());
}

TEST_F(Trilho, FooterFollowsWhoIsSignedInAndTheUnreadCount) {
  montar({.destinoAtual = DestinoDoTrilho::inicio, .aoInicio = [] {}, .aoAjustes = [] {}});
  // A guest: the sign-in button above the account button, no administration.
  EXPECT_TRUE(visivel("trilho-entrar"));
  EXPECT_EQ(dica(w("trilho-entrar")), "Entrar");
  EXPECT_TRUE(visivel("trilho-perfil"));
  EXPECT_EQ(dica(w("trilho-perfil")), "Conta e configurações");
  EXPECT_FALSE(w("trilho-menu-admin"));
  EXPECT_FALSE(visivel("trilho-inicio-selo"));

  entrarComo("Ana", "admin");
  EXPECT_FALSE(w("trilho-entrar"));
  ASSERT_TRUE(visivel("trilho-menu-admin"));
  EXPECT_EQ(dica(w("trilho-menu-admin")), "Administração");
  EXPECT_EQ(dica(teste::achar(w("trilho-menu-admin"), "selo-do-papel")), "Administração · admin");

  sincronizacaoDaConta(*estado).naoLidas = 3;
  nucleo(*estado).notifyListeners();
  EXPECT_TRUE(visivel("trilho-inicio-selo"));
  ASSERT_TRUE(visivel("trilho-perfil-selo"));
  EXPECT_EQ(teste::textoDe(w("trilho-perfil-selo")), "3");

  sincronizacaoDaConta(*estado).naoLidas = 0;
  entrarComo("Ana", "");
  EXPECT_FALSE(w("trilho-menu-admin"));
  EXPECT_FALSE(visivel("trilho-inicio-selo"));
  EXPECT_FALSE(visivel("trilho-perfil-selo"));
}

TEST_F(Trilho, ADestroyedRailStopsListeningEvenWhileStillReferenced) {
  const auto antes = nucleo(*estado).quantidadeDeOuvintes();
  ZereziRail* r = ZereziRail::criar(*estado, {.aoInicio = [] {}, .aoAjustes = [] {}});
  GtkWidget* raiz = GTK_WIDGET(g_object_ref_sink(r->widget()));
  GtkWidget* painel = GTK_WIDGET(g_object_ref_sink(MenuDaConta(*estado)));
  EXPECT_GT(nucleo(*estado).quantidadeDeOuvintes(), antes);
  gtk_widget_destroy(raiz);
  gtk_widget_destroy(painel);
  EXPECT_EQ(nucleo(*estado).quantidadeDeOuvintes(), antes);
  entrarComo("Ana", "admin");
  g_object_unref(raiz);
  g_object_unref(painel);
}

TEST_F(Trilho, AccountMenuOpensFromTheAvatarAndRunsTheChosenEntry) {
  int ajustes = 0;
  montar({.destinoAtual = DestinoDoTrilho::inicio, .aoInicio = [] {}, .aoAjustes = [&] { ++ajustes; }});
  gtk_button_clicked(GTK_BUTTON(w("trilho-perfil")));
  teste::girar(30ms);
  ASSERT_TRUE(w("trilho-menu-conta"));
  // A guest is invited to sign in; pages the host does not give cannot be chosen.
  EXPECT_TRUE(w("trilho-conta-entrar"));
  ASSERT_TRUE(w("menu-item-perfil"));
  EXPECT_FALSE(gtk_widget_get_sensitive(w("menu-item-perfil")));
  EXPECT_FALSE(w("menu-item-sair")) << "no account-service provider";
  EXPECT_EQ(teste::textoDe(teste::achar(w("menu-item-cabecalho"), "conta-nome")), "Convidado");

  gtk_button_clicked(GTK_BUTTON(w("menu-item-ajustes")));
  teste::girar(30ms);
  EXPECT_EQ(ajustes, 1);
  EXPECT_FALSE(w("trilho-menu-conta")) << "the menu closes on a choice";

  // Reopened, it is built from the state of now.
  entrarComo("Bia", "gerente");
  gtk_button_clicked(GTK_BUTTON(w("trilho-perfil")));
  teste::girar(30ms);
  EXPECT_FALSE(w("trilho-conta-entrar"));
  EXPECT_EQ(teste::textoDe(teste::achar(w("menu-item-cabecalho"), "conta-nome")), "Bia");
  EXPECT_EQ(teste::textoDe(teste::achar(w("menu-item-cabecalho"), "conta-papel")), "gerente");
}

TEST_F(Trilho, AChoiceMadeAfterTheAccountChangedIsDropped) {
  int ajustes = 0;
  montar({.aoInicio = [] {}, .aoAjustes = [&] { ++ajustes; }});
  entrarComo("Ana", "");
  gtk_button_clicked(GTK_BUTTON(w("trilho-perfil")));
  teste::girar(30ms);
  ASSERT_TRUE(w("menu-item-ajustes"));
  GtkWidget* item = w("menu-item-ajustes");
  g_object_ref(item);
  // Another account signs in while the menu is open.
  sincronizacaoDaConta(*estado).conta->id = "u2";
  nucleo(*estado).notifyListeners();
  if (GTK_IS_WIDGET(item) && !gtk_widget_in_destruction(item)) gtk_button_clicked(GTK_BUTTON(item));
  g_object_unref(item);
  teste::girar(30ms);
  EXPECT_EQ(ajustes, 0);
}

TEST_F(Trilho, AdministrationMenuListsTheToolsAndOpensNothingForAPanelLink) {
  montar({.aoInicio = [] {}, .aoAjustes = [] {}});
  ZuAccount c;
  c.id = "u1";
  c.nome = "Ana";
  c.role = c.papel = "admin";
  ZuAtalho painel;
  painel.titulo = "Painel";
  painel.url = "https://x.example/painel/9";
  ZuAtalho agentes;
  agentes.titulo = "Agentes";
  agentes.url = "https://x.example/agentes";
  c.atalhos = {painel, agentes};
  sincronizacaoDaConta(*estado).conta = c;
  nucleo(*estado).notifyListeners();
  gtk_button_clicked(GTK_BUTTON(w("trilho-menu-admin")));
  teste::girar(30ms);
  ASSERT_TRUE(w("trilho-menu-admin-menu"));
  EXPECT_EQ(teste::textoDe(w("menu-secao")), "ATALHOS");
  EXPECT_TRUE(w("menu-item-url:" + std::string(kEnderecoDoZeRav)));
  EXPECT_TRUE(w("menu-item-url:https://x.example/agentes"));
  EXPECT_FALSE(w("menu-item-url:https://x.example/painel/9"));
}

TEST_F(Trilho, SigningOutAsksFirstAndStayingKeepsTheAccount) {
  montar({.aoInicio = [] {}, .aoAjustes = [] {}});
  entrarComo("Ana", "");
  executarAcaoDaConta(*estado, w("trilho-perfil"), AcaoDaConta::sair, {});
  teste::girar(30ms);
  GtkWidget* dialogo = teste::janelaChamada("confirmar-sair");
  ASSERT_TRUE(dialogo);
  gtk_button_clicked(GTK_BUTTON(teste::achar(dialogo, "confirmar-sair-ficar")));
  teste::girar(30ms);
  EXPECT_TRUE(sincronizacaoDaConta(*estado).conta.has_value());
  EXPECT_FALSE(sincronizacaoDaConta(*estado).saindoDaConta);

  // Closing the dialog any other way signs nobody out either.
  executarAcaoDaConta(*estado, w("trilho-perfil"), AcaoDaConta::sair, {});
  teste::girar(30ms);
  dialogo = teste::janelaChamada("confirmar-sair");
  ASSERT_TRUE(dialogo);
  gtk_dialog_response(GTK_DIALOG(dialogo), GTK_RESPONSE_DELETE_EVENT);
  teste::girar(30ms);
  EXPECT_TRUE(sincronizacaoDaConta(*estado).conta.has_value());
  EXPECT_FALSE(sincronizacaoDaConta(*estado).saindoDaConta);
}

TEST_F(Trilho, ConfirmationAnswersYesOnlyForTheExplicitButton) {
  std::vector<bool> respostas;
  confirmarSaida(janela, [&](bool sim) { respostas.push_back(sim); });
  teste::girar(20ms);
  gtk_button_clicked(GTK_BUTTON(teste::achar(teste::janelaChamada("confirmar-sair"), "confirmar-sair-sair")));
  confirmarSaida(janela, [&](bool sim) { respostas.push_back(sim); });
  teste::girar(20ms);
  gtk_widget_destroy(teste::janelaChamada("confirmar-sair"));
  teste::girar(20ms);
  EXPECT_EQ(respostas, std::vector<bool>({true}));
}

struct PainelDoTrilho : teste::TelaDoTrilho {};

TEST_F(PainelDoTrilho, CollapsedRowThenTheListWithTheUnreadNotices) {
  instalarContaDaLateral(*estado);
  ASSERT_TRUE(GanchosDaLateral::instance().painelDaConta);
  mostrar(GanchosDaLateral::instance().painelDaConta());
  EXPECT_EQ(teste::textoDe(w("menu-da-conta-nome")), "Perfil");
  EXPECT_TRUE(visivel("menu-da-conta-local"));
  EXPECT_TRUE(visivel("gaveta-entrar")) << "a guest";
  EXPECT_FALSE(w("menu-da-conta-lista"));
  EXPECT_FALSE(visivel("menu-da-conta-selo"));

  sincronizacaoDaConta(*estado).naoLidas = 3;
  entrarComo("Ana", "gerente");
  EXPECT_EQ(teste::textoDe(w("menu-da-conta-nome")), "Ana");
  EXPECT_FALSE(w("gaveta-entrar"));
  EXPECT_TRUE(w("selo-do-papel"));
  EXPECT_EQ(teste::textoDe(w("menu-da-conta-selo")), "3");

  gtk_button_clicked(GTK_BUTTON(w("menu-da-conta-linha")));
  teste::girar(20ms);
  ASSERT_TRUE(visivel("menu-da-conta-lista"));
  EXPECT_TRUE(w("menu-da-conta-recolher"));
  EXPECT_EQ(teste::textoDe(w("menu-da-conta-avisos-direita")), "3");
  EXPECT_EQ(teste::textoDe(w("menu-da-conta-ajustes-direita")), "Ctrl+,");
  EXPECT_FALSE(w("menu-da-conta-uso")) << "no account-service or built-in provider";

  gtk_button_clicked(GTK_BUTTON(w("menu-da-conta-linha")));
  teste::girar(20ms);
  EXPECT_FALSE(w("menu-da-conta-lista"));
  EXPECT_TRUE(w("menu-da-conta-expandir"));
  GanchosDaLateral::instance().painelDaConta = {};
}

TEST_F(PainelDoTrilho, AnAnswerForAnotherAccountIsToldOnceEvenFromBeforeThePanel) {
  const std::string texto =
      "O serviço respondeu por outra conta. Nada foi trocado; entre de novo se quiser usar a outra conta.";
  auto& faixas = FaixasDoTopo::instance();
  faixas.dispensarAvisosDoApp();
  // Times told: a notice told again is the same strip, counted.
  auto vezes = [&] {
    int n = 0;
    for (const auto& f : faixas.avisos())
      if (f->texto == texto) n += f->vezes;
    return n;
  };
  // Refused while no panel was there: told once it is on screen, and kept
  // there until closed.
  sincronizacaoDaConta(*estado).recusaPorAvisar = texto;
  GtkWidget* sobre = gtk_overlay_new();
  gtk_container_add(GTK_CONTAINER(sobre), MenuDaConta(*estado));
  mostrar(sobre);
  ASSERT_TRUE(teste::esperarAte([&] { return vezes() == 1; }));
  EXPECT_TRUE(teste::mostraAviso(janela, texto));
  EXPECT_TRUE(faixas.avisos().front()->persistente);
  EXPECT_FALSE(sincronizacaoDaConta(*estado).recusaPorAvisar) << "taken by the screen that told it";

  // Other changes of the state tell nothing again; a new refusal is told.
  nucleo(*estado).notifyListeners();
  teste::girar(40ms);
  EXPECT_EQ(vezes(), 1);
  sincronizacaoDaConta(*estado).recusaPorAvisar = texto;
  nucleo(*estado).notifyListeners();
  EXPECT_EQ(vezes(), 2);
  faixas.dispensarAvisosDoApp();
}

TEST_F(PainelDoTrilho, PageRowsShowForThePagesThisApplicationHas) {
  mostrar(MenuDaConta(*estado));
  gtk_button_clicked(GTK_BUTTON(w("menu-da-conta-linha")));
  teste::girar(20ms);
  EXPECT_FALSE(w("menu-da-conta-habilidades"));
  EXPECT_FALSE(w("menu-da-conta-biblioteca")) << "no library page in this application";

  // The list is made again each time it opens.
  PaginasDosAjustes::registrar("habilidades", [](AppState&, bool) { return gtk_label_new("habilidades"); });
  gtk_button_clicked(GTK_BUTTON(w("menu-da-conta-linha")));
  teste::girar(20ms);
  gtk_button_clicked(GTK_BUTTON(w("menu-da-conta-linha")));
  teste::girar(20ms);
  EXPECT_TRUE(w("menu-da-conta-habilidades"));
  EXPECT_FALSE(w("menu-da-conta-perfil")) << "not registered here";
}

TEST_F(PainelDoTrilho, ShortcutsShowForAccountsButNotForAdministrators) {
  ZuAccount c;
  c.id = "u1";
  c.nome = "Ana";
  ZuAtalho a;
  a.titulo = "Clientes";
  a.url = "https://x.example/c";
  c.atalhos = {a};
  sincronizacaoDaConta(*estado).conta = c;
  mostrar(MenuDaConta(*estado));
  gtk_button_clicked(GTK_BUTTON(w("menu-da-conta-linha")));
  teste::girar(20ms);
  EXPECT_TRUE(w("menu-da-conta-atalho"));

  c.role = c.papel = "admin";
  sincronizacaoDaConta(*estado).conta = c;
  nucleo(*estado).notifyListeners();
  teste::girar(20ms);
  if (!w("menu-da-conta-lista")) gtk_button_clicked(GTK_BUTTON(w("menu-da-conta-linha")));
  teste::girar(20ms);
  EXPECT_FALSE(w("menu-da-conta-atalho"));
}

// Keeps the names of the pages pushed on it.
struct NavegadorQueAnota : teste::NavegadorDeTeste {
  using NavegadorDeTeste::NavegadorDeTeste;
  void empilhar(GtkWidget* pagina) override {
    paginas.push_back(gtk_widget_get_name(pagina));
    g_object_ref_sink(pagina);
    gtk_widget_destroy(pagina);
    g_object_unref(pagina);
  }
  std::vector<std::string> paginas;
};

TEST_F(Trilho, TheChatPageHostsTheRailWithTheScreensItHas) {
  NavegadorQueAnota navegador(GTK_WINDOW(janela));
  Navegador::definirRaiz(&navegador);
  gtk_window_resize(GTK_WINDOW(janela), 1200, 700);
  mostrar(ChatPage(*estado, FormaDoChat::principal));
  ASSERT_TRUE(teste::esperarAte([&] { return visivel("zerezi-trilho-desktop"); }));
  EXPECT_TRUE(destacado(w("trilho-inicio")));
  EXPECT_FALSE(w("trilho-biblioteca")) << "no library page in this application";

  // A wide window opens them in the layout area beside the chat, and the
  // rail follows the screen open there.
  gtk_button_clicked(GTK_BUTTON(w("trilho-ajustes")));
  teste::girar(30ms);
  ASSERT_TRUE(TelasNoLayout::instance().atual());
  EXPECT_EQ(TelasNoLayout::instance().atual()->id, "ajustes");
  EXPECT_TRUE(destacado(w("trilho-ajustes")));
  EXPECT_FALSE(destacado(w("trilho-inicio")));
  gtk_button_clicked(GTK_BUTTON(w("trilho-perfil")));
  teste::girar(30ms);
  ASSERT_TRUE(w("menu-item-uso"));
  EXPECT_TRUE(gtk_widget_get_sensitive(w("menu-item-uso")));
  gtk_button_clicked(GTK_BUTTON(w("menu-item-uso")));
  teste::girar(30ms);
  ASSERT_TRUE(TelasNoLayout::instance().atual());
  EXPECT_EQ(TelasNoLayout::instance().atual()->id, "ajustes-uso");
  EXPECT_TRUE(navegador.paginas.empty());
  TelasNoLayout::fechar();
  teste::girar(30ms);
  EXPECT_TRUE(destacado(w("trilho-inicio")));
  Navegador::definirRaiz(nullptr);
}

} // namespace
