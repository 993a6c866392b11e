// The record tabs as the account sheet holds them: a tab loads when it is
// first shown, from this account's routes, even with the sheet's own route
// for every account path on the same service.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>

#include <nlohmann/json.hpp>

#include "core/contexto_conta_api/contexto_conta_api.hpp"
#include "sync/zi_vidu.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/comum/laco.hpp"
#include "tests/fakes/ficha_admin_na_conta.hpp"
#include "tests/fakes/registros_admin_na_conta.hpp"
#include "tests/fakes/servico_de_conta.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "textos/idioma.hpp"
#include "ui/admin_account_sheet/ficha_conta.hpp"

namespace teste_registros_na_ficha {
namespace {

using nlohmann::json;
using Lista = fakes::RegistrosAdminNaConta::Lista;

constexpr const char* kEquipe = "chave-da-equipe";

class RegistrosNaFicha : public teste::EstadoTeste {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }

  void SetUp() override {
    teste::EstadoTeste::SetUp();
    zerezi::Idioma::aplicar("pt");
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), 960, 820);
    sobreposicao = gtk_overlay_new();
    gtk_container_add(GTK_CONTAINER(janela), sobreposicao);
    zerezi::ContextoDaContaApi::definirLeitor([this] { return contaDoEstado(); });
    entrarComo("ana-admin", "Ana", "ana@zerezi.exemplo");
    registro = json::parse(R"({"id": "u-7", "nome": "Bia Lima", "email": "bia@exemplo.com", "papel": "user",
                               "resumo_conversas": {"total": 99, "arquivadas": 1, "fixadas": 2}})");
    ficha.conta(registro);
    registros.exemplos();
  }

  void TearDown() override {
    if (GtkWidget* d = teste::janelaChamada("admin-comprovante")) gtk_widget_destroy(d);
    gtk_widget_destroy(janela);
    teste::esvaziar();
    zerezi::ContextoDaContaApi::definirLeitor({});
    teste::EstadoTeste::TearDown();
  }

  GtkWidget* w(const std::string& nome) const { return teste::achar(folha, nome); }

  fakes::ServicoDeConta servico;
  fakes::FichaAdminNaConta ficha{servico, {kEquipe}};
  fakes::RegistrosAdminNaConta registros{servico, "u-7", {kEquipe}};
  json registro;
  GtkWidget* janela = nullptr;
  GtkWidget* sobreposicao = nullptr;
  GtkWidget* folha = nullptr;
};

TEST_F(RegistrosNaFicha, CadaAbaCarregaAoSerMostradaDasRotasDaConta) {
  zerezi::ZiVidu cliente(servico.endereco(), kEquipe);
  folha = zerezi::FichaConta(*estado, registro, cliente, [] {});
  gtk_container_add(GTK_CONTAINER(sobreposicao), folha);
  gtk_widget_show_all(janela);
  teste::esvaziar();
  // Hidden tabs ask nothing yet.
  for (Lista l : {Lista::conversas, Lista::historico, Lista::faturas}) EXPECT_TRUE(registros.pedidos(l).empty());

  GtkWidget* abas = w("ficha-abas");
  ASSERT_NE(abas, nullptr);
  const struct {
    const char* nome; // the sheet names the tab's view
    const char* prefixo;
    Lista lista;
    const char* chip;
    const char* antes; // the chip before the first reply
    const char* lista_;
  } casos[] = {
      {"ficha-aba-4", "admin-conversas", Lista::conversas, "admin-conversas-chip-total", "99 no total", "admin-conversas-lista"},
      {"ficha-aba-5", "admin-faturas", Lista::faturas, "admin-faturas-chip-pagas", "0 pagas", "admin-faturas-lista"},
      {"ficha-aba-6", "admin-historico", Lista::historico, "admin-historico-chip-todas", "0 eventos", "admin-historico-lista"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    GtkWidget* aba = w(c.nome);
    ASSERT_NE(aba, nullptr);
    for (int i = 0; i < gtk_notebook_get_n_pages(GTK_NOTEBOOK(abas)); ++i) {
      GtkWidget* pagina = gtk_notebook_get_nth_page(GTK_NOTEBOOK(abas), i);
      if (pagina == aba || gtk_widget_is_ancestor(aba, pagina)) gtk_notebook_set_current_page(GTK_NOTEBOOK(abas), i);
    }
    if (c.lista == Lista::conversas) {
      EXPECT_EQ(teste::textoDe(w(c.chip)), c.antes);
    }
    ASSERT_TRUE(teste::esperarAte([&] { return w(c.lista_) != nullptr && !registros.pedidos(c.lista).empty() &&
                                                !gtk_widget_get_visible(w(std::string(c.prefixo) + "-progresso")); }));
    EXPECT_EQ(registros.pedidos(c.lista).size(), 1u);
    EXPECT_NE(teste::textoDe(w(c.chip)), c.antes);
  }
  EXPECT_EQ(registros.recusas(), 0);
}

} // namespace
} // namespace teste_registros_na_ficha
