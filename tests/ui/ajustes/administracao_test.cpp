// The administration block of the settings menus, and a staff page facing a
// service that refuses accounts that are not staff.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "app/estado/familias/provedores.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/familia.hpp"
#include "base/fluxo.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/provider_profile.hpp"
#include "sync/zu_registros.hpp"
#include "tests/fakes/contas_admin_na_conta.hpp"
#include "tests/fakes/relatos_admin_na_conta.hpp"
#include "tests/fakes/servico_de_conta.hpp"
#include "tests/ui/ajustes/janela_dos_ajustes.hpp"

using namespace zerezi;
using namespace std::chrono_literals;

namespace {

struct Administracao : teste::JanelaDosAjustes {
  // Signed in with `chave`; the account record says `papel`.
  void entrar(const std::string& papel, const std::string& chave) {
    ProviderProfile p("conta-zerezi");
    p.name = "Zerezi";
    p.baseUrl = servico.endereco();
    p.model = "zerezi-1";
    p.ziVidu = true;
    p.presetId = "zerezi";
    provedoresEMotores(*estado).providers.push_back(p);
    base::rodar(store->writeKey(p.id(), chave));
    ZuAccount conta;
    conta.id = "conta-1";
    conta.email = "ana@exemplo.com";
    conta.role = papel;
    sincronizacaoDaConta(*estado).conta = conta;
  }
  bool aberto(const std::string& forma) {
    GtkWidget* c = w("ajustes-admin-corpo-" + forma);
    return c && gtk_revealer_get_reveal_child(GTK_REVEALER(c));
  }

  fakes::ServicoDeConta servico;
  fakes::RelatosAdminNaConta equipe{servico, {"chave-da-equipe"}};
  fakes::ContasAdminNaConta contas{servico, {"chave-da-equipe"}};
  void SetUp() override {
    teste::JanelaDosAjustes::SetUp();
    equipe.relato({{"id", "r1"}, {"titulo", "Tela piscando"}, {"origem", "chat-zerezi-ia"}});
  }
};

TEST_F(Administracao, AnAccountThatIsNotStaffNeverSeesTheBlock) {
  entrar("user", "chave-comum");
  abrir("conta", 1200);
  EXPECT_EQ(w("ajustes-admin-bloco-desktop"), nullptr);
  buscar("administração");
  EXPECT_EQ(w("ajustes-admin-bloco-desktop"), nullptr);
  EXPECT_TRUE(visivel("ajustes-nada-encontrado"));
}

TEST_F(Administracao, TheBlockFoldsOnTapAndStaysOpenWhileSearching) {
  entrar("admin", "chave-da-equipe");
  abrir("conta", 1200);
  ASSERT_NE(w("ajustes-admin-bloco-desktop"), nullptr);
  EXPECT_EQ(teste::textoDe(w("ajustes-admin-contagem")), "13");
  EXPECT_TRUE(teste::esperarAte([&] { return !aberto("desktop"); }));
  clicar("ajustes-admin-sanfona-desktop");
  EXPECT_TRUE(teste::esperarAte([&] { return aberto("desktop"); }));
  clicar("ajustes-admin-sanfona-desktop");
  EXPECT_TRUE(teste::esperarAte([&] { return !aberto("desktop"); }));

  buscar("administracao");
  EXPECT_TRUE(teste::esperarAte([&] { return aberto("desktop"); }));
  EXPECT_FALSE(visivel("ajustes-nada-encontrado")) << "the shortcut was found";
  clicar("ajustes-admin-sanfona-desktop");
  EXPECT_TRUE(teste::esperarAte([&] { return aberto("desktop"); })) << "a search keeps it open";
  buscar("");
  EXPECT_TRUE(teste::esperarAte([&] { return !aberto("desktop"); }));
}

TEST_F(Administracao, AStaffPageOpensInThePaneWithItsTileAloneHighlighted) {
  entrar("admin", "chave-da-equipe");
  abrir("aparencia", 1200);
  clicar("ajustes-admin-sanfona-desktop");
  clicar("ajustes-admin-Relatos");
  ASSERT_TRUE(visivel("relatos-admin"));
  ASSERT_TRUE(teste::esperarAte([&] { return w("relato-r1") != nullptr; }));
  EXPECT_TRUE(selecionado("ajustes-admin-Relatos"));
  EXPECT_FALSE(selecionado("ajustes-desktop-Aparência"));
  clicar("ajustes-painel-voltar");
  // The pane goes back on the loop's next turns, later on a busy machine.
  EXPECT_TRUE(teste::esperarAte([&] { return !selecionado("ajustes-admin-Relatos"); }));
  EXPECT_TRUE(teste::esperarAte([&] { return selecionado("ajustes-desktop-Aparência"); }))
      << "the current destination is left as it was";
  EXPECT_EQ(equipe.recusas(), 0);
}

TEST_F(Administracao, TheServiceRefusesAnAccountThatOnlyThisComputerTakesForStaff) {
  entrar("admin", "chave-comum");
  abrir("conta", 1200);
  clicar("ajustes-admin-sanfona-desktop");
  clicar("ajustes-admin-Relatos");
  ASSERT_TRUE(teste::esperarAte([&] { return !teste::textoDe(w("relatos-erro")).empty(); }));
  EXPECT_NE(teste::textoDe(w("relatos-erro")).find("Acesso restrito à equipe."), std::string::npos)
      << teste::textoDe(w("relatos-erro"));
  EXPECT_EQ(w("relato-r1"), nullptr);
  EXPECT_EQ(equipe.recusas(), 1);
}

TEST_F(Administracao, TheAccountsPageOpensFromItsEntry) {
  contas.conta({{"id", "u-1"}, {"nome", "Bia Lima"}, {"email", "bia@exemplo.com"}});
  entrar("admin", "chave-da-equipe");
  abrir("conta", 1200);
  clicar("ajustes-admin-sanfona-desktop");
  clicar("ajustes-admin-Gerenciamento de contas");
  ASSERT_TRUE(visivel("admin-contas"));
  EXPECT_TRUE(teste::esperarAte([&] { return w("admin-conta-u-1") != nullptr; }));
  EXPECT_TRUE(selecionado("ajustes-admin-Gerenciamento de contas"));
  EXPECT_EQ(contas.recusas(), 0);
}

TEST_F(Administracao, TheAccountsPageShowsTheServicesRefusal) {
  contas.conta({{"id", "u-1"}, {"nome", "Bia Lima"}, {"email", "bia@exemplo.com"}});
  entrar("admin", "chave-comum");
  abrir("conta", 1200);
  clicar("ajustes-admin-sanfona-desktop");
  clicar("ajustes-admin-Gerenciamento de contas");
  ASSERT_TRUE(teste::esperarAte([&] { return !teste::textoDe(w("admin-contas-erro")).empty(); }));
  EXPECT_EQ(teste::textoDe(w("admin-contas-erro")), "Acesso restrito à equipe.");
  EXPECT_EQ(w("admin-conta-u-1"), nullptr);
  EXPECT_GT(contas.recusas(), 0);
}

TEST_F(Administracao, TheNarrowChipShowsOnlyTheBlockOpen) {
  entrar("admin", "chave-da-equipe");
  abrir("conta", 500);
  clicar("ajustes-grupo-Administração");
  EXPECT_TRUE(teste::esperarAte([&] { return aberto("mobile"); }));
  EXPECT_FALSE(visivel("ajustes-mobile-Conta"));
  EXPECT_FALSE(visivel("ajustes-nada-encontrado"));
  clicar("ajustes-mobile-Visão geral");
  EXPECT_STREQ(gtk_widget_get_name(pilha->paginaAtual()), "admin-hub") << "full-screen when narrow";
}

} // namespace
