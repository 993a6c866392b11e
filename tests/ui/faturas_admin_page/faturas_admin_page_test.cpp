// The staff charges page on screen against the fake account service: the
// service's totals, the status chips, the search and the date order over the
// loaded list, lenient replies, the service's refusal, and replies that
// arrive for another account or a closed page.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/comum/laco.hpp"
#include "tests/comum/pagina_admin_na_tela.hpp"
#include "tests/fakes/faturas_admin_na_conta.hpp"
#include "tests/fakes/servico_de_conta.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "textos/formatos.hpp"
#include "textos/idioma.hpp"
#include "ui/faturas_admin_page/faturas_admin_page.hpp"

namespace teste_faturas_admin {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

constexpr const char* kEquipe = "chave-da-equipe";
constexpr long long kDia = 24 * 3600;
constexpr long long kBase = 1767000000; // late December 2025

class FaturasAdmin : public teste::PaginaAdminNaTela {
protected:
  FaturasAdmin() : PaginaAdminNaTela("faturas-admin") {}

  // Oldest first in the fake: each is listed before the earlier ones.
  void semear() {
    auto c = [&](const char* id, const char* nome, const char* email, const char* plano, const char* planoNome,
                 long long valor, const char* status, std::optional<long long> dias) {
      json o = {{"id", id},        {"nome", nome}, {"email", email}, {"plano", plano}, {"valor_centavos", valor},
                {"status", status}};
      if (planoNome) o["plano_nome"] = planoNome;
      if (dias) o["criado_em"] = kBase + *dias * kDia;
      faturas.cobranca(o);
    };
    c("cob_1", "Ana Souza", "ana@exemplo.com", "pro", "Pro mensal", 4990, "paid", 1);
    c("cob_2", "BRUNO LIMA", "bruno@exemplo.com", "plus", "Plus mensal", 2990, "pending", 3);
    c("cob_3", "Carla Dias", "carla@exemplo.com", "ultra", nullptr, 250, "waiting", 5);
    c("cob_4", "Diego Alves", "diego@exemplo.com", "pro", "Pro mensal", 4990, "expired", 2);
    c("cob_5", "Eva Martins", "eva@exemplo.com", "anual", "Pro anual", 47900, "refunded", 4);
    c("cob_6", "Fábio Rocha", "fabio@exemplo.com", "pro", "Pro mensal", 100, "paid", std::nullopt);
  }

  void abrir(const std::string& chave = kEquipe) {
    adicionarProvedorDaConta(servico.endereco(), chave);
    mostrarPagina();
  }
  void mostrarPagina() {
    mostrar(zerezi::FaturasAdminPage(*estado));
    ASSERT_TRUE(carregou());
  }
  std::string metrica(int i, const char* parte = "admin-metric-valor") const {
    return teste::textoDe(teste::achar(w("admin-metric-" + std::to_string(i)), parte));
  }
  bool tom(int i, const char* nome) const {
    return gtk_style_context_has_class(gtk_widget_get_style_context(w("admin-metric-" + std::to_string(i))),
                                       (std::string("admin-tom-") + nome).c_str());
  }
  // The names on the cards shown, in order.
  std::vector<std::string> nomes() const {
    std::vector<std::string> r;
    for (int i = 0;; ++i) {
      GtkWidget* c = w("faturas-admin-cobranca-" + std::to_string(i));
      if (!c) return r;
      r.push_back(teste::textoDe(teste::achar(c, "cobranca-nome")));
    }
  }
  std::string doCartao(int i, const char* parte) const {
    return teste::textoDe(teste::achar(w("faturas-admin-cobranca-" + std::to_string(i)), parte));
  }
  void buscar(const char* texto) { gtk_entry_set_text(GTK_ENTRY(w("faturas-admin-busca")), texto); }
  void escolher(const char* chip) { gtk_button_clicked(GTK_BUTTON(w(chip))); }
  bool escolhido(const char* chip) const { return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(w(chip))); }
  void tocarMetrica(int i) { gtk_button_clicked(GTK_BUTTON(w("admin-metric-" + std::to_string(i)))); }
  int pedidos() const { return static_cast<int>(faturas.limitesPedidos().size()); }

  fakes::FaturasAdminNaConta faturas{servico, {kEquipe}};
};

TEST_F(FaturasAdmin, TheTotalsAreTheServicesAndEachCardReadsItsCharge) {
  semear();
  abrir();
  EXPECT_EQ(faturas.limitesPedidos(), std::vector<std::string>{"200"});
  EXPECT_EQ(teste::textoDe(w("faturas-admin-titulo")), "Cobranças");
  // The fake sums paid (4990 + 100) and pending plus waiting (2990 + 250).
  EXPECT_EQ(metrica(0), "R$ 50,90");
  EXPECT_EQ(metrica(1), "R$ 32,40");
  EXPECT_TRUE(tom(0, "success"));
  EXPECT_TRUE(tom(1, "warning"));
  EXPECT_EQ(metrica(2), "6");
  EXPECT_EQ(metrica(2, "admin-metric-nota"), "6 resultados");
  EXPECT_TRUE(tom(2, "brand"));

  // Newest first; the charge without a date comes last.
  EXPECT_EQ(nomes(), (std::vector<std::string>{"Carla Dias", "Eva Martins", "BRUNO LIMA", "Diego Alves", "Ana Souza",
                                               "Fábio Rocha"}));
  // Without "plano_nome" the plan key stands in; statuses read as labels, or as sent.
  EXPECT_EQ(doCartao(0, "cobranca-detalhe"),
            "carla@exemplo.com\nultra · " + zerezi::formatos::formatarDataEpoch(kBase + 5 * kDia));
  EXPECT_EQ(doCartao(0, "cobranca-valor"), "R$ 2,50");
  EXPECT_EQ(doCartao(0, "admin-status-tag-texto"), "pendente");
  EXPECT_EQ(doCartao(1, "admin-status-tag-texto"), "refunded");
  EXPECT_EQ(doCartao(3, "admin-status-tag-texto"), "vencida");
  EXPECT_EQ(doCartao(4, "admin-status-tag-texto"), "paga");
  EXPECT_EQ(doCartao(5, "cobranca-detalhe"), "fabio@exemplo.com\nPro mensal · —");
  auto tagTom = [&](int i, const char* nome) {
    GtkWidget* tag = teste::achar(w("faturas-admin-cobranca-" + std::to_string(i)), "admin-status-tag");
    return gtk_style_context_has_class(gtk_widget_get_style_context(tag), (std::string("admin-tom-") + nome).c_str());
  };
  EXPECT_TRUE(tagTom(0, "warning"));
  EXPECT_TRUE(tagTom(1, "neutral"));
  EXPECT_TRUE(tagTom(3, "danger"));
  EXPECT_TRUE(tagTom(4, "success"));
  EXPECT_EQ(visivel("faturas-admin-vazio"), "");
  EXPECT_TRUE(teste::controlesMalNomeados(pagina).empty());
  teste::fotografar(janela, "ZEREZI_FOTOS", "faturas-admin.png");
}

TEST_F(FaturasAdmin, ChipsSearchTilesAndOrderNarrowTheLoadedListWithoutAsking) {
  semear();
  abrir();
  struct Caso {
    const char* chip;
    const char* busca;
    std::vector<std::string> nomes;
    const char* nota;
  };
  const std::vector<Caso> casos = {
      // "waiting" counts as pending; a word without a label only under "Todos".
      {"faturas-admin-chip-pending", "", {"Carla Dias", "BRUNO LIMA"}, "2 de 6"},
      {"faturas-admin-chip-paid", "", {"Ana Souza", "Fábio Rocha"}, "2 de 6"},
      {"faturas-admin-chip-expired", "", {"Diego Alves"}, "1 de 6"},
      // Lower case finds capitals; the spaces around are trimmed.
      {"faturas-admin-chip-todos", "  bruno ", {"BRUNO LIMA"}, "1 de 6"},
      // The plan label and the charge id are searched, the plan key is not.
      {"faturas-admin-chip-todos", "pro anual", {"Eva Martins"}, "1 de 6"},
      {"faturas-admin-chip-todos", "cob_4", {"Diego Alves"}, "1 de 6"},
      {"faturas-admin-chip-todos", "ultra", {}, "0 de 6"},
      // Filter and search combine.
      {"faturas-admin-chip-paid", "pro mensal", {"Ana Souza", "Fábio Rocha"}, "2 de 6"},
      {"faturas-admin-chip-pending", "pro mensal", {}, "0 de 6"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.chip) + " / " + c.busca);
    escolher(c.chip);
    buscar(c.busca);
    EXPECT_TRUE(escolhido(c.chip));
    EXPECT_EQ(nomes(), c.nomes);
    EXPECT_EQ(metrica(2), std::to_string(c.nomes.size()));
    EXPECT_EQ(metrica(2, "admin-metric-nota"), c.nota);
    EXPECT_EQ(visivel("faturas-admin-vazio"), c.nomes.empty() ? "Nenhuma cobrança encontrada." : "");
  }
  // Choosing the chosen chip keeps it chosen.
  escolher("faturas-admin-chip-pending");
  escolher("faturas-admin-chip-pending");
  EXPECT_TRUE(escolhido("faturas-admin-chip-pending"));
  EXPECT_FALSE(escolhido("faturas-admin-chip-todos"));

  // The tiles set only the filter: the search stays.
  buscar("pro");
  tocarMetrica(0);
  EXPECT_TRUE(escolhido("faturas-admin-chip-paid"));
  EXPECT_EQ(nomes(), (std::vector<std::string>{"Ana Souza", "Fábio Rocha"}));
  tocarMetrica(1);
  EXPECT_TRUE(escolhido("faturas-admin-chip-pending"));
  EXPECT_EQ(nomes(), std::vector<std::string>{});
  tocarMetrica(2);
  EXPECT_TRUE(escolhido("faturas-admin-chip-todos"));
  EXPECT_FALSE(escolhido("faturas-admin-chip-pending"));
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(w("faturas-admin-busca"))), "pro");
  EXPECT_EQ(nomes(), (std::vector<std::string>{"Eva Martins", "Diego Alves", "Ana Souza", "Fábio Rocha"}));

  // Oldest first puts the undated charge first; the tooltip names the order.
  EXPECT_EQ(std::string(gtk_widget_get_tooltip_text(w("faturas-admin-ordem"))), "Mais novas primeiro");
  gtk_button_clicked(GTK_BUTTON(w("faturas-admin-ordem")));
  EXPECT_EQ(nomes(), (std::vector<std::string>{"Fábio Rocha", "Ana Souza", "Diego Alves", "Eva Martins"}));
  EXPECT_EQ(std::string(gtk_widget_get_tooltip_text(w("faturas-admin-ordem"))), "Mais antigas primeiro");

  // A reload keeps the filter, the search and the order.
  gtk_button_clicked(GTK_BUTTON(w("faturas-admin-atualizar")));
  ASSERT_TRUE(teste::esperarAte([&] { return pedidos() == 2; }));
  ASSERT_TRUE(carregou());
  EXPECT_EQ(nomes(), (std::vector<std::string>{"Fábio Rocha", "Ana Souza", "Diego Alves", "Eva Martins"}));
  EXPECT_EQ(pedidos(), 2) << "nothing but the refresh asks the service";
}

TEST_F(FaturasAdmin, RepliesAreReadLeniently) {
  struct Caso {
    const char* corpo;
    std::vector<std::string> nomes;
    const char* recebido;
    const char* pendente;
    bool pendenteEmAlerta;
  };
  const std::vector<Caso> casos = {
      {R"({"data": [{"nome": "A", "valor_centavos": 100, "status": "paid"}, 3, "x"], "moeda": "usd",
           "faturado_centavos": 100.9, "pendente_centavos": 1})",
       {"A"},
       "USD 1,00",
       "USD 0,01",
       true},
      {R"({"data": [], "moeda": "", "faturado_centavos": 0, "pendente_centavos": 0})", {}, "R$ 0,00", "R$ 0,00", false},
      // Kinds the page cannot read count as empty.
      {R"({"data": {"nome": "B"}, "moeda": 7, "faturado_centavos": "900", "pendente_centavos": null})",
       {},
       "R$ 0,00",
       "R$ 0,00",
       false},
      // A bare list arrives as "data".
      {R"([{"nome": "C", "status": "pending", "valor_centavos": 5}])", {"C"}, "R$ 0,00", "R$ 0,00", false},
      {R"({"pendente_centavos": -300})", {}, "R$ 0,00", "-R$ 3,00", false},
  };
  adicionarProvedorDaConta(servico.endereco(), kEquipe);
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.corpo);
    faturas.respostaCrua(c.corpo);
    fechar();
    mostrarPagina();
    EXPECT_EQ(visivel("faturas-admin-erro"), "");
    EXPECT_EQ(nomes(), c.nomes);
    EXPECT_EQ(metrica(0), c.recebido);
    EXPECT_EQ(metrica(1), c.pendente);
    EXPECT_EQ(tom(1, "warning"), c.pendenteEmAlerta);
    EXPECT_EQ(tom(1, "success"), !c.pendenteEmAlerta);
  }
}

TEST_F(FaturasAdmin, SignedOutOrNotStaffTheFailureStandsUnderTheHeader) {
  semear();
  // Signed out, nothing is asked.
  mostrarPagina();
  EXPECT_EQ(visivel("faturas-admin-erro"), "Entre na sua conta Zerezi.");
  EXPECT_TRUE(servico.pedidos().empty());
  fechar();

  // A key that is not staff sees the service's refusal.
  abrir("chave-comum");
  EXPECT_NE(visivel("faturas-admin-erro").find("Acesso restrito à equipe."), std::string::npos)
      << visivel("faturas-admin-erro");
  EXPECT_EQ(faturas.recusas(), 1);
  EXPECT_EQ(nomes(), std::vector<std::string>{});
  EXPECT_EQ(visivel("faturas-admin-vazio"), "") << "a failed load is not an empty list";
  EXPECT_TRUE(gtk_widget_get_sensitive(w("faturas-admin-atualizar")));
}

TEST_F(FaturasAdmin, AFailedReloadKeepsTheChargesFilterAndSearch) {
  semear();
  abrir();
  ASSERT_EQ(nomes().size(), 6u);
  escolher("faturas-admin-chip-paid");
  buscar("ana");
  faturas.falhar(500);
  gtk_button_clicked(GTK_BUTTON(w("faturas-admin-atualizar")));
  ASSERT_TRUE(teste::esperarAte([&] { return !visivel("faturas-admin-erro").empty(); }));
  ASSERT_TRUE(carregou());
  EXPECT_NE(visivel("faturas-admin-erro").find("Falha ao listar as cobranças."), std::string::npos);
  EXPECT_EQ(nomes(), std::vector<std::string>{"Ana Souza"});
  EXPECT_TRUE(escolhido("faturas-admin-chip-paid"));
  EXPECT_EQ(metrica(0), "R$ 50,90");
  gtk_button_clicked(GTK_BUTTON(w("faturas-admin-atualizar")));
  ASSERT_TRUE(teste::esperarAte([&] { return pedidos() == 3; }));
  ASSERT_TRUE(carregou());
  EXPECT_EQ(visivel("faturas-admin-erro"), "");
}

TEST_F(FaturasAdmin, TheFirstLoadShowsNoEmptyTextAndLateRepliesAreDropped) {
  semear();
  adicionarProvedorDaConta(servico.endereco(), kEquipe);
  servico.reterRespostas("GET", "/zu/admin/faturas");
  mostrar(zerezi::FaturasAdminPage(*estado));
  ASSERT_TRUE(teste::esperarAte([&] { return servico.respostasRetidas() == 1; }));
  EXPECT_TRUE(gtk_widget_get_visible(w("faturas-admin-carregando")));
  EXPECT_FALSE(gtk_widget_get_sensitive(w("faturas-admin-atualizar")));
  EXPECT_EQ(nomes(), std::vector<std::string>{});
  EXPECT_EQ(visivel("faturas-admin-vazio"), "");

  // The held reply was made for Ana; Bia signs in before it arrives.
  faturas.cobranca(json{{"id", "nova"}, {"nome", "Gil"}, {"status", "paid"}, {"valor_centavos", 100}});
  entrarComo("bia", "Bia", "bia@exemplo.com");
  servico.soltarRespostas();
  ASSERT_TRUE(teste::esperarAte([&] { return pedidos() == 2; })) << "asked again for Bia";
  ASSERT_TRUE(carregou());
  EXPECT_EQ(nomes().size(), 7u);

  // A page closed while its reply is on the way is left alone.
  servico.reterRespostas("GET", "/zu/admin/faturas");
  gtk_button_clicked(GTK_BUTTON(w("faturas-admin-atualizar")));
  ASSERT_TRUE(teste::esperarAte([&] { return servico.respostasRetidas() == 1; }));
  fechar();
  servico.soltarRespostas();
  teste::girar(50ms);
  EXPECT_EQ(pedidos(), 3);
}

TEST_F(FaturasAdmin, ThePageReadsInEnglish) {
  semear();
  teste::NoIdioma ingles("en");
  abrir();
  EXPECT_EQ(teste::textoDe(w("faturas-admin-chip-pending")), "Pending");
  EXPECT_EQ(metrica(0, "admin-metric-rotulo"), "Received in this list");
  EXPECT_EQ(doCartao(0, "admin-status-tag-texto"), "pending");
  const auto malNomeados = teste::controlesMalNomeados(pagina);
  EXPECT_TRUE(malNomeados.empty()) << malNomeados.front();
}

} // namespace
} // namespace teste_faturas_admin
