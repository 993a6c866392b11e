// What a staff member does to add credits to someone's account, from the
// chat window: the rail's "Administração" menu, the hub, the accounts list,
// the account's sheet, its "Ações" tab, the credit dialog and its
// confirmation, then the service's fresh record and the notice. And what an
// account the service does not take for staff sees on the same road.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/janela/navegador.hpp"
#include "core/contexto_conta_api/contexto_conta_api.hpp"
#include "sync/zu_registros.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/comum/laco.hpp"
#include "tests/fakes/atividade_admin_na_conta.hpp"
#include "tests/fakes/contas_admin_na_conta.hpp"
#include "tests/fakes/faturas_admin_na_conta.hpp"
#include "tests/fakes/ficha_admin_na_conta.hpp"
#include "tests/fakes/relatos_admin_na_conta.hpp"
#include "tests/fakes/servico_de_conta.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "textos/idioma.hpp"
#include "ui/admin_hub_page/atalhos_de_administracao.hpp"
#include "ui/chat/chat_page.hpp"
#include "ui/raiz/varnoque_ze_rav.hpp"
#include "ui/trilho/menus_da_conta.hpp"

namespace estrada_da_administracao_teste {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using teste::naTela;

constexpr const char* kEquipe = "chave-da-equipe";

GtkWidget* esperar(const std::string& nome) {
  GtkWidget* x = teste::esperarNaTela(nome);
  EXPECT_NE(x, nullptr) << nome;
  return x;
}

void clicar(const std::string& nome) { ASSERT_TRUE(teste::clicarNaTela(nome)) << nome; }

// The text of the first label named `nome` inside `dentro`.
std::string textoEm(GtkWidget* dentro, const std::string& nome) {
  return dentro ? teste::textoDe(teste::achar(dentro, nome)) : std::string("<nada>");
}

class EstradaDaAdministracao : public teste::EstadoTeste {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }

  void SetUp() override {
    teste::EstadoTeste::SetUp();
    zerezi::Idioma::aplicar("pt");
    zerezi::ContextoDaContaApi::definirLeitor([this] { return contaDoEstado(); });
    // As start-up fills it.
    zerezi::paginasDoMenuAdmin() = [](zerezi::AppState& s) {
      std::vector<zerezi::PaginaDoMenuAdmin> paginas;
      for (auto& a : zerezi::atalhosAdministracaoZerezi(s))
        paginas.push_back({a.titulo, a.icone, std::move(a.pagina)});
      return paginas;
    };
    const json bia = json::parse(R"({"id": "u-7", "nome": "Bia Lima", "email": "bia@exemplo.com", "papel": "user",
                                     "plano": {"nome": "Pro"}, "creditos": {"saldo_centavos": 500}})");
    contas.conta(bia);
    ficha.conta(bia);
    relatos.relato({{"id", "r-1"}, {"titulo", "Modo escuro"}, {"natureza", "ideia"}, {"origem", "chat-zerezi-ia"}});
  }

  void TearDown() override {
    for (const char* d : {"ficha-confirmar", "ficha-dialogo-credito"})
      while (GtkWidget* w = teste::janelaChamada(d)) gtk_widget_destroy(w);
    if (janela) gtk_widget_destroy(std::exchange(janela, nullptr));
    teste::esvaziar();
    zerezi::Navegador::definirRaiz(nullptr);
    zerezi::paginasDoMenuAdmin() = nullptr;
    zerezi::ContextoDaContaApi::definirLeitor({});
    teste::EstadoTeste::TearDown();
  }

  // The chat window of a person this computer takes for staff, signed in
  // with `chave`.
  void abrirComo(const std::string& chave) {
    adicionarProvedorDaConta(servico.endereco(), chave);
    entrarComo("ana", "Ana", "ana@zerezi.exemplo");
    zerezi::sincronizacaoDaConta(*estado).conta->role = "admin";
    zerezi::OpcoesDaVista o;
    o.barraPropria = true;
    o.estado = estado.get();
    o.paginaInicial = zerezi::ChatPage(*estado);
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_widget_set_name(janela, "janela-principal");
    gtk_window_set_default_size(GTK_WINDOW(janela), 1280, 860);
    gtk_container_add(GTK_CONTAINER(janela), zerezi::VarnoqueZeRav::criar(std::move(o)));
    gtk_widget_show_all(janela);
    gtk_window_present(GTK_WINDOW(janela));
  }

  // The rail's administration menu, then the hub.
  void irAoHub() {
    clicar("trilho-menu-admin");
    ASSERT_NE(esperar("trilho-menu-admin-menu"), nullptr);
    clicar("menu-item-admin:Visão geral");
    ASSERT_NE(esperar("admin-hub"), nullptr);
  }

  fakes::ServicoDeConta servico;
  fakes::ContasAdminNaConta contas{servico, {kEquipe}};
  fakes::FichaAdminNaConta ficha{servico, {kEquipe}};
  fakes::RelatosAdminNaConta relatos{servico, {kEquipe}};
  fakes::FaturasAdminNaConta faturas{servico, {kEquipe}};
  fakes::AtividadeAdminNaConta atividade{servico, {kEquipe}};
  GtkWidget* janela = nullptr;
};

TEST_F(EstradaDaAdministracao, FromTheRailToCreditsOnSomeonesAccount) {
  abrirComo(kEquipe);
  irAoHub();
  // The hub's counters come from the service.
  GtkWidget* contadores = esperar("admin-hub-contadores");
  ASSERT_NE(contadores, nullptr);
  EXPECT_EQ(textoEm(teste::achar(contadores, "admin-metric-3"), "admin-metric-valor"), "1") << "one idea waits";

  clicar("admin-atalho-Contas");
  clicar("admin-conta-u-7");
  GtkWidget* abas = esperar("ficha-abas");
  ASSERT_NE(abas, nullptr);
  EXPECT_EQ(teste::textoDe(esperar("ficha-nome")), "Bia Lima");
  // "Ações" is the last tab.
  gtk_notebook_set_current_page(GTK_NOTEBOOK(abas), gtk_notebook_get_n_pages(GTK_NOTEBOOK(abas)) - 1);
  clicar("ficha-acao-creditar");

  GtkWidget* dialogo = esperar("ficha-dialogo-credito");
  ASSERT_NE(dialogo, nullptr);
  gtk_entry_set_text(GTK_ENTRY(teste::achar(dialogo, "ficha-credito-valor")), "25,00");
  GtkWidget* motivo = teste::achar(dialogo, "ficha-credito-motivo");
  ASSERT_NE(motivo, nullptr);
  gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(motivo)), "compra em dobro", -1);
  gtk_button_clicked(GTK_BUTTON(teste::achar(dialogo, "dialogo-botao-confirmar")));
  GtkWidget* confirmar = esperar("ficha-confirmar");
  ASSERT_NE(confirmar, nullptr);
  EXPECT_EQ(textoEm(confirmar, "dialogo-texto"), "Bia Lima · R$ 25,00 · correção.");
  gtk_button_clicked(GTK_BUTTON(teste::achar(confirmar, "dialogo-botao-confirmar")));

  ASSERT_TRUE(teste::esperarAte([&] { return teste::mostraAviso(janela, "Feito. A pessoa foi avisada na caixa dela."); }, 20s));
  ASSERT_EQ(ficha.ajustes().size(), 1u);
  EXPECT_EQ(ficha.ajustes()[0].corpo.value("acao", ""), "creditar");
  EXPECT_EQ(ficha.registro("u-7")["creditos"]["saldo_centavos"], 3000);
  // The sheet shows the service's fresh record.
  gtk_notebook_set_current_page(GTK_NOTEBOOK(abas), 2);
  EXPECT_TRUE(teste::esperarAte([&] { return teste::textoDe(naTela("ficha-creditos")) == "R$ 30,00"; }))
      << teste::textoDe(naTela("ficha-creditos"));
}

TEST_F(EstradaDaAdministracao, AnAccountTheServiceDoesNotTakeForStaffSeesItsRefusal) {
  abrirComo("chave-comum");
  irAoHub();
  GtkWidget* erro = esperar("admin-erro-texto");
  ASSERT_NE(erro, nullptr);
  EXPECT_NE(teste::textoDe(erro).find("Acesso restrito à equipe."), std::string::npos) << teste::textoDe(erro);
  EXPECT_EQ(naTela("admin-hub-contadores"), nullptr);
  // The accounts page says the same.
  clicar("admin-atalho-Contas");
  ASSERT_TRUE(teste::esperarAte([&] { return !teste::textoDe(naTela("admin-contas-erro")).empty(); }, 20s));
  EXPECT_EQ(teste::textoDe(naTela("admin-contas-erro")), "Acesso restrito à equipe.");
  EXPECT_EQ(naTela("admin-conta-u-7"), nullptr);
  EXPECT_GT(contas.recusas(), 0);
}

} // namespace
} // namespace estrada_da_administracao_teste
