// The analytics page as staff reach it: from the hub's shortcut through
// every tab over the fake service's samples, a custom range picked in the
// dialog, and the sales CSV through the save flow, read back from disk.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/contexto_conta_api/contexto_conta_api.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/comum/laco.hpp"
#include "tests/fakes/analytics_na_conta.hpp"
#include "tests/fakes/servico_de_conta.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "textos/idioma.hpp"
#include "ui/admin_hub_page/admin_hub_page.hpp"
#include "ui/analytics/formatos/analytics_formatos.hpp"
#include "ui/arquivos_da_midia/arquivos_da_midia_ui.hpp"
#include "ui/navegador/pilha_de_paginas.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace teste_analytics_na_tela {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
namespace fs = std::filesystem;

constexpr const char* kEquipe = "chave-da-equipe";
const char* kAbas[] = {"geral", "vendas", "uso", "modelos", "acessos", "recursos", "mensagens", "dazudirs", "custos"};

class AnalyticsNaTela : public teste::EstadoTeste {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }

  void SetUp() override {
    teste::EstadoTeste::SetUp();
    zerezi::Idioma::aplicar("pt");
    zerezi::ContextoDaContaApi::definirLeitor([this] { return contaDoEstado(); });
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), 1300, 900);
    pilha = std::make_unique<zerezi::PilhaDePaginas>();
    gtk_container_add(GTK_CONTAINER(janela), pilha->widget());
    zerezi::Navegador::definirRaiz(pilha.get());
    gtk_widget_show_all(janela);
    entrarComo("ana", "Ana", "ana@exemplo.com");
    original = zerezi::escolhaDeOndeSalvar();
    // The hub's own counters, for staff.
    for (const char* rota : {"/zu/admin/users", "/zu/admin/faturas", "/zu/admin/relatos", "/zu/admin/atividade"})
      servico.responder("GET", rota, [](const fakes::PedidoAoServico& p) {
        const auto auth = p.cabecalho("Authorization");
        if (!auth || *auth != std::string("Bearer ") + kEquipe)
          return fakes::RespostaDoServico{403, R"({"error":{"message":"Acesso restrito à equipe."}})"};
        return fakes::RespostaDoServico{200, R"({"data":[]})"};
      });
  }

  void TearDown() override {
    zerezi::escolhaDeOndeSalvar() = original;
    while (GtkWidget* w = teste::janelaChamada("faixa-de-datas")) gtk_widget_destroy(w);
    zerezi::Navegador::definirRaiz(nullptr);
    pilha.reset();
    gtk_widget_destroy(janela);
    teste::esvaziar();
    zerezi::ContextoDaContaApi::definirLeitor({});
    teste::EstadoTeste::TearDown();
  }

  GtkWidget* w(const std::string& nome) const { return teste::achar(janela, nome); }
  bool pronta(const std::string& aba) const {
    GtkWidget* l = w("analytics-lista-" + aba);
    return l && !teste::achar(l, "analytics-carregando-" + aba) && !teste::achar(l, "analytics-progresso-" + aba);
  }

  fakes::ServicoDeConta servico;
  fakes::AnalyticsNaConta analytics{servico, {kEquipe}};
  GtkWidget* janela = nullptr;
  std::unique_ptr<zerezi::PilhaDePaginas> pilha;
  zerezi::EscolhaDeOndeSalvar original;
};

TEST_F(AnalyticsNaTela, FromTheHubThroughEveryTabToTheSalesFileOnDisk) {
  analytics.exemplos();
  const json compras = json::parse(R"js([
    {"dia": "2026-06-03", "nome": "Ana Souza", "email": "ana@exemplo.com", "produto": "Pro mensal",
     "canal": "pix", "valor_centavos": 4990, "classe": "real", "status": "paid", "motivo": "compra"},
    {"dia": "2026-06-04", "nome": "Revisor da loja", "email": "revisao@loja.exemplo", "produto": "Pro mensal",
     "canal": "google_play", "valor_centavos": 0, "classe": "revisao_loja", "status": "paid", "motivo": "teste"},
    {"dia": "2026-06-08", "nome": "=HYPERLINK(\"x\")", "email": "bia@exemplo.com", "produto": "Plus mensal",
     "canal": "cartao", "valor_centavos": 12345, "classe": "real", "status": "refunded", "motivo": "compra"}
  ])js");
  analytics.aba("vendas", {{"compras", compras}, {"receita_centavos", {{"valor", 17335}}}});
  adicionarProvedorDaConta(servico.endereco(), kEquipe);
  pilha->empilhar(zerezi::AdminHubPage(*estado));
  ASSERT_TRUE(teste::esperarAte([&] { return w("admin-atalho-Analytics") != nullptr; }));
  gtk_button_clicked(GTK_BUTTON(w("admin-atalho-Analytics")));
  ASSERT_TRUE(teste::esperarAte([&] { return pilha->paginaAtual() && w("analytics") != nullptr; }));
  EXPECT_STREQ(gtk_widget_get_name(pilha->paginaAtual()), "analytics");

  // Every tab shows its figures: no spinner, no failure, something drawn.
  for (const char* aba : kAbas) {
    gtk_button_clicked(GTK_BUTTON(w(std::string("analytics-aba-") + aba)));
    ASSERT_TRUE(teste::esperarAte([&] { return pronta(aba); })) << aba;
    GtkWidget* lista = w(std::string("analytics-lista-") + aba);
    EXPECT_EQ(teste::achar(lista, std::string("analytics-falha-") + aba), nullptr) << aba;
    EXPECT_TRUE(gtk_widget_is_drawable(lista)) << aba;
    EXPECT_FALSE(teste::todos(lista, [](GtkWidget* x) {
                   return GTK_IS_LABEL(x) && gtk_widget_is_drawable(x) && !teste::textoDe(x).empty();
                 }).empty())
        << aba;
  }
  EXPECT_EQ(analytics.pedidos().size(), 9u);

  // A custom range, picked in the dialog.
  gtk_button_clicked(GTK_BUTTON(w("analytics-personalizado")));
  ASSERT_TRUE(teste::esperarAte([] { return teste::janelaChamada("faixa-de-datas") != nullptr; }));
  GtkWidget* d = teste::janelaChamada("faixa-de-datas");
  for (auto [nome, dia] : {std::pair{"faixa-inicio", 3u}, std::pair{"faixa-fim", 9u}}) {
    zerezi::gtk::mostrarDiaNoCalendario(teste::achar(d, nome), 2026, 6, static_cast<int>(dia));
  }
  gtk_button_clicked(GTK_BUTTON(teste::achar(d, "faixa-ok")));
  ASSERT_TRUE(teste::esperarAte([&] { return analytics.pedidos().size() == 10u; }));
  EXPECT_EQ(analytics.pedidos().back().at("aba"), "custos");
  EXPECT_EQ(analytics.pedidos().back().at("de"), "2026-06-03");

  gtk_button_clicked(GTK_BUTTON(w("analytics-aba-vendas")));
  ASSERT_TRUE(teste::esperarAte([&] { return analytics.pedidos().size() == 11u && pronta("vendas"); }));
  EXPECT_EQ(analytics.pedidos().back().at("ate"), "2026-06-09");

  const std::string destino = raiz_ + "/vendas-salvas.csv";
  std::string sugerido;
  zerezi::escolhaDeOndeSalvar() = [&](GtkWidget*, std::string sugestao,
                                      std::function<void(std::optional<std::string>)> pronto) {
    sugerido = sugestao;
    // Answered later, as a real dialog is.
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        +[](gpointer dados) -> gboolean {
          auto* f = static_cast<std::function<void()>*>(dados);
          (*f)();
          delete f;
          return G_SOURCE_REMOVE;
        },
        new std::function<void()>([pronto, destino] { pronto(destino); }), nullptr);
  };
  GtkWidget* exportar = w("vendas-csv");
  ASSERT_NE(exportar, nullptr);
  ASSERT_TRUE(gtk_widget_get_sensitive(exportar));
  gtk_button_clicked(GTK_BUTTON(exportar));
  ASSERT_TRUE(teste::esperarAte([&] { return teste::mostraAviso(janela, "Arquivo salvo: " + destino); }));
  EXPECT_EQ(sugerido, "zerezi-vendas-2026-06-03-2026-06-09.csv");

  std::ifstream arquivo(destino, std::ios::binary);
  std::stringstream lido;
  lido << arquivo.rdbuf();
  // Only real purchases, in the reply's order, with names as the reply holds them.
  EXPECT_EQ(lido.str(), zerezi::analytics_formatos::csvDasVendas({compras[0], compras[2]}));
  EXPECT_EQ(lido.str().rfind("\xEF\xBB\xBF", 0), 0u);
  EXPECT_NE(lido.str().find("Ana Souza"), std::string::npos);
  EXPECT_NE(lido.str().find("123.45"), std::string::npos);
  EXPECT_EQ(lido.str().find("Revisor da loja"), std::string::npos);
  EXPECT_EQ(lido.str().find(";=HYPERLINK"), std::string::npos) << "a formula never reaches a cell as one";
}

} // namespace
} // namespace teste_analytics_na_tela
