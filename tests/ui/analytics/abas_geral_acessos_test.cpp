// The general, usage, accesses and companion tabs built from recorded
// replies: their figures, composed hints, class lines, the retention table,
// the sections that come and go, and replies of the wrong shape.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/ui/vista/widgets.hpp"
#include "textos/idioma.hpp"
#include "ui/analytics/abas_analytics.hpp"
#include "ui/analytics/figuras_das_abas.hpp"
#include "ui/analytics/formatos/analytics_formatos.hpp"

namespace teste_abas_geral_acessos {
namespace {

using nlohmann::json;
namespace an = zerezi::analytics;
namespace fmt = zerezi::analytics_formatos;

class AbasGeralAcessos : public ::testing::Test {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override { zerezi::Idioma::aplicar("pt"); }
  void TearDown() override {
    for (GtkWidget* w : corpos) gtk_widget_destroy(w);
  }

  // The tab's body in one box, kept until the test ends.
  GtkWidget* corpo(an::Elementos (*aba)(const json&, an::ContextoDaAba&), const json& r) {
    GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    g_object_ref_sink(caixa);
    for (GtkWidget* e : aba(r, ctx)) gtk_box_pack_start(GTK_BOX(caixa), e, FALSE, FALSE, 0);
    corpos.push_back(caixa);
    return caixa;
  }

  an::ContextoDaAba ctx;
  std::vector<GtkWidget*> corpos;
};

// The texts of the widgets named `nome` under `raiz`, top to bottom.
void juntar(GtkWidget* w, const std::string& nome, std::vector<std::string>& r) {
  if (gtk_widget_get_name(w) == nome) r.push_back(teste::textoDe(w));
  if (!GTK_IS_CONTAINER(w)) return;
  GList* filhos = gtk_container_get_children(GTK_CONTAINER(w));
  if (GTK_IS_GRID(w)) filhos = g_list_reverse(filhos); // a grid lists its newest child first
  for (GList* f = filhos; f; f = f->next) juntar(GTK_WIDGET(f->data), nome, r);
  g_list_free(filhos);
}
std::vector<std::string> textos(GtkWidget* raiz, const std::string& nome) {
  std::vector<std::string> r;
  if (raiz) juntar(raiz, nome, r);
  return r;
}
std::vector<std::string> secoes(GtkWidget* raiz) { return textos(raiz, "admin-section-title-titulo"); }
std::vector<std::string> rotulos(const std::vector<zerezi::Kpi>& k) {
  std::vector<std::string> r;
  for (const auto& c : k) r.push_back(c.rotulo);
  return r;
}

TEST_F(AbasGeralAcessos, TheGeneralFiguresComposeTheirHints) {
  const json r = json::parse(R"({
    "kpis": {"receita_centavos": {"valor": 129900, "variacao": 12.5, "anterior": 115466},
             "mrr_centavos": 98760, "assinantes": 214,
             "expirados": {"valor": 12, "variacao": -20, "anterior": 15},
             "dau": {"valor": 41.26}, "wau": 120, "mau": 289,
             "custo_api_usd": {"valor": 18.5}, "margem_centavos": 0, "cambio": 5.1},
    "assinantes_por_plano": [{"plano": "Plus", "n": 151}, "lixo", {"plano": "Pro", "n": 63}]
  })");
  const auto k = an::kpisGeral(r);
  ASSERT_EQ(rotulos(k), (std::vector<std::string>{"Receita", "MRR", "Assinantes ativos", "Novos pagantes",
                                                  "Planos que venceram", "Usuários ativos por dia", "Mensagens",
                                                  "Tokens", "Visitantes sem conta", "Custo de API pago",
                                                  "Assinaturas (equivalente)", "Margem"}));
  EXPECT_EQ(k[0].valor, fmt::reais(json(129900)));
  EXPECT_EQ(k[0].comparacao, r["kpis"]["receita_centavos"]);
  EXPECT_EQ(k[0].chave, "kpi-receita");
  EXPECT_EQ(k[1].comparacao, json::object()) << "MRR is never compared";
  EXPECT_EQ(k[2].detalhe, "Plus 151 · Pro 63");
  EXPECT_EQ(k[2].chave, "kpi-assinantes");
  EXPECT_EQ(k[3].valor, fmt::inteiro(json())) << "a missing compared figure reads as 0";
  EXPECT_EQ(k[5].valor, fmt::media(json(41.26)));
  EXPECT_EQ(k[5].detalhe, "semana " + fmt::inteiro(json(120)) + " · mês " + fmt::inteiro(json(289)));
  EXPECT_EQ(k[9].valor, fmt::dolares(json(18.5)));
  EXPECT_EQ(k[11].valor, fmt::reais(json(0))) << "a zero margin is an amount";
  EXPECT_EQ(k[11].detalhe, "receita bruta − API paga da casa · US$ 1 = R$ 5.10");
  // Rising costs and expired plans are bad news; the rest is good news.
  for (std::size_t i = 0; i < k.size(); ++i)
    EXPECT_EQ(k[i].subirEhBom, i != 4 && i != 9 && i != 10) << k[i].rotulo;

  struct Caso {
    json kpis;
    std::string margem, hint;
  };
  const std::vector<Caso> margens{
      {json::object(), "—", "câmbio indisponível"},
      {{{"margem_centavos", nullptr}, {"cambio", 0}}, "—", "câmbio indisponível"},
      {{{"margem_centavos", 34830}, {"cambio", "5.1"}}, fmt::reais(json(34830)), "câmbio indisponível"},
  };
  for (const Caso& c : margens) {
    const auto m = an::kpisGeral({{"kpis", c.kpis}});
    EXPECT_EQ(m[11].valor, c.margem) << c.kpis.dump();
    EXPECT_EQ(m[11].detalhe, c.hint) << c.kpis.dump();
    EXPECT_EQ(m[2].detalhe, "nenhum pagante agora");
  }
}

TEST_F(AbasGeralAcessos, OutsideTheFiguresListsPlansBeforePurchases) {
  const json r = json::parse(R"({
    "receita_fora": [{"classe": "cortesia", "centavos": 4990}],
    "fora_da_conta": [{"classe": "equipe", "n": 9}, {"classe": "teste_loja", "n": 2}]
  })");
  GtkWidget* c = corpo(an::abaGeral, r);
  EXPECT_EQ(secoes(c), (std::vector<std::string>{"Por dia", "Fora da conta"}));
  GtkWidget* fora = teste::achar(c, "analytics-fora-da-conta");
  ASSERT_NE(fora, nullptr);
  EXPECT_EQ(textos(fora, "analytics-linha-classe-texto"),
            (std::vector<std::string>{fmt::inteiro(json(9)) + " plano(s) ativo(s)",
                                      fmt::inteiro(json(2)) + " plano(s) ativo(s)",
                                      fmt::reais(json(4990)) + " em compras"}));
  EXPECT_EQ(textos(fora, "admin-status-tag-texto"),
            (std::vector<std::string>{fmt::rotuloClasse("equipe"), fmt::rotuloClasse("teste_loja"),
                                      fmt::rotuloClasse("cortesia")}));
  EXPECT_EQ(teste::achar(c, "analytics-fora-vazio"), nullptr);
  EXPECT_EQ(textos(c, "analytics-bloco-titulo"),
            (std::vector<std::string>{"Receita real por dia", "Contas ativas por dia", "Mensagens por dia",
                                      "Visitantes sem conta por dia"}));

  GtkWidget* vazio = corpo(an::abaGeral, json::object());
  EXPECT_EQ(textos(vazio, "analytics-fora-vazio"),
            std::vector<std::string>{"Nada de teste ou cortesia neste período."});
}

TEST_F(AbasGeralAcessos, UsageSumsTheSeriesAndRanksAsReceived) {
  const json r = json::parse(R"({
    "serie": [{"dia": "2026-06-01", "entrada": 1000, "saida": 500, "chamadas": 7},
              {"dia": "2026-06-02", "entrada": 2000, "chamadas": 3}],
    "visitantes": {"aparelhos": 64, "respostas": 812, "tokens": 9100},
    "por_modelo": [{"modelo": "rapido", "provedor": "casa", "contas": 18, "chamadas": 1214, "entrada": 250, "saida": 61}],
    "por_plano": [{"plano": "Plus", "tokens": 198}],
    "por_modo": [{"modo": "chat", "chamadas": 98}]
  })");
  const auto k = an::kpisUso(r);
  ASSERT_EQ(rotulos(k), (std::vector<std::string>{"Tokens", "Chamadas", "Visitantes sem conta"}));
  EXPECT_EQ(k[0].valor, fmt::compacto(3500.0));
  EXPECT_EQ(k[1].valor, fmt::compacto(10.0));
  EXPECT_EQ(k[2].valor, fmt::inteiro(json(64)));
  EXPECT_EQ(k[2].detalhe, fmt::compacto(812.0) + " respostas · " + fmt::compacto(9100.0) + " tokens");
  EXPECT_EQ(an::kpisUso(json::object())[0].valor, fmt::compacto(0.0));

  const auto modelo = an::rankingDoUso(r, "por_modelo");
  ASSERT_EQ(modelo.size(), 1u);
  EXPECT_EQ(modelo[0].rotulo, "rapido");
  EXPECT_EQ(modelo[0].valor, 311);
  EXPECT_EQ(modelo[0].valorTexto, fmt::compacto(311.0));
  EXPECT_EQ(modelo[0].detalhe,
            "casa · " + fmt::inteiro(json(18)) + " contas · " + fmt::compacto(json(1214)) + " chamadas");
  EXPECT_EQ(an::rankingDoUso(r, "por_modo")[0].rotulo, fmt::rotuloModo("chat"));
  EXPECT_EQ(an::rankingDoUso(r, "por_plano")[0].valor, 198);

  json doze = json::array();
  for (int i = 0; i < 12; ++i) doze.push_back({{"cidade", "c" + std::to_string(i)}, {"chamadas", 12 - i}});
  const auto cidades = an::rankingDoUso({{"por_cidade", doze}}, "por_cidade");
  ASSERT_EQ(cidades.size(), 12u) << "the ranking itself draws the first ten";
  EXPECT_EQ(cidades[11].rotulo, "c11");

  GtkWidget* c = corpo(an::abaUso, r);
  EXPECT_EQ(secoes(c), (std::vector<std::string>{"Por dia", "Onde e como", "Horários de pico", "Quem mais usou",
                                                 "Velocidade e falhas"}));
  EXPECT_EQ(textos(c, "analytics-bloco-titulo"),
            (std::vector<std::string>{"Tokens por dia", "Chamadas por dia", "Por modelo", "Por plano",
                                      "Por plataforma", "Por modo", "Por país", "Por cidade"}));
}

TEST_F(AbasGeralAcessos, AccessesCompareOnlySignInsAndShowClassesAndRetention) {
  const json r = json::parse(R"({
    "logins": {"valor": 1320, "variacao": 10.9, "anterior": 1190},
    "contas_novas": 284, "aparelhos_ativos": 3120,
    "logins_por_plataforma": [{"plataforma": "android", "n": 610}, {"n": 2}],
    "contas_por_classe": [{"classe": "qa_interno", "n": 3}, {"classe": "real", "n": 2874}],
    "coortes": [{"semana": "2026-06-01", "contas": 71, "retencao": [62.4, 48]},
                {"semana": "semana 23", "contas": 64},
                {"semana": "2026-06-15", "contas": 80, "retencao": "?"}]
  })");
  const auto k = an::kpisAcessos(r);
  ASSERT_EQ(rotulos(k), (std::vector<std::string>{"Entradas em aparelho", "Contas novas", "Aparelhos ativos"}));
  EXPECT_EQ(k[0].comparacao, r["logins"]);
  EXPECT_EQ(k[0].valor, fmt::inteiro(json(1320)));
  EXPECT_EQ(k[1].comparacao, json::object());
  EXPECT_EQ(k[2].comparacao, json::object());
  EXPECT_EQ(k[1].detalhe, "reais");
  EXPECT_EQ(k[2].detalhe, "");

  const auto plataformas = an::entradasPorPlataforma(r);
  ASSERT_EQ(plataformas.size(), 2u);
  EXPECT_EQ(plataformas[0].rotulo, fmt::tv(json("android")));
  EXPECT_EQ(plataformas[0].valorTexto, fmt::inteiro(json(610)));
  EXPECT_EQ(plataformas[1].rotulo, "") << "a missing platform is blank";

  GtkWidget* c = corpo(an::abaAcessos, r);
  EXPECT_EQ(secoes(c), (std::vector<std::string>{"Por dia", "Versões do app em uso", "Retenção por semana de cadastro"}));
  GtkWidget* classes = teste::achar(c, "analytics-contas-por-classe");
  EXPECT_EQ(textos(classes, "analytics-linha-classe-texto"),
            (std::vector<std::string>{fmt::inteiro(json(3)), fmt::inteiro(json(2874))}));
  GtkWidget* primeira = teste::achar(classes, "admin-status-tag");
  EXPECT_TRUE(gtk_style_context_has_class(gtk_widget_get_style_context(primeira), "admin-tom-warning"));

  GtkWidget* coortes = teste::achar(c, "tabela-coortes");
  ASSERT_NE(coortes, nullptr);
  EXPECT_EQ(textos(coortes, "tabela-coortes-semana"),
            (std::vector<std::string>{fmt::diaCurto("2026-06-01"), "semana 23", fmt::diaCurto("2026-06-15")}));
  EXPECT_EQ(textos(coortes, "analytics-retencao"), (std::vector<std::string>{"62%", "48%"}));
  EXPECT_EQ(textos(coortes, "analytics-retencao-vazia").size(), 2u + 4u + 4u)
      << "weeks past the list, a missing list and a mistyped one read as no value";
}

TEST_F(AbasGeralAcessos, TheCompanionTabCountsWithOrWithoutDays) {
  const json r = json::parse(R"({"dazudirs": {
    "total": 1840, "contas": 1210, "ativas": 1502, "pausadas": 338, "objetivos": 4210,
    "periodo": {"criadas": 212, "excluidas": 31, "pc_ok": 8420, "pc_erro": 97, "nuvem_ok": 3110, "nuvem_erro": 44},
    "rotinas": {"pc": 2310, "nuvem": 905},
    "dias": [{"dia": "2026-06-14", "pc": 3, "nuvem": 1}],
    "aparencias": [{"aparencia": "raposa", "dazudirs": 512}, {"aparencia": "coruja"}]
  }})");
  const auto k = an::kpisDazudirs(r);
  ASSERT_EQ(rotulos(k), (std::vector<std::string>{"Dazudirs", "Ativas", "Criadas no período", "Objetivos",
                                                  "Rotinas no PC", "Rotinas na nuvem"}));
  const auto n = [](int v) { return fmt::inteiro(json(v)); };
  EXPECT_EQ(k[0].detalhe, n(1210) + " contas");
  EXPECT_EQ(k[1].detalhe, n(338) + " pausadas");
  EXPECT_EQ(k[2].valor, n(212));
  EXPECT_EQ(k[2].detalhe, n(31) + " excluídas");
  EXPECT_EQ(k[3].detalhe, "");
  EXPECT_EQ(k[4].detalhe, n(8420) + " rodaram · " + n(97) + " com erro");
  EXPECT_EQ(k[5].valor, n(905));
  EXPECT_EQ(k[5].detalhe, n(3110) + " rodaram · " + n(44) + " com erro");

  const auto aparencias = an::aparenciasEscolhidas(r);
  ASSERT_EQ(aparencias.size(), 2u);
  EXPECT_EQ(aparencias[0].rotulo, "raposa");
  EXPECT_EQ(aparencias[0].valor, 512);
  EXPECT_EQ(aparencias[0].valorTexto, "") << "the ranking writes the count";
  EXPECT_EQ(aparencias[1].valor, 0);

  EXPECT_EQ(secoes(corpo(an::abaDazudirs, r)),
            (std::vector<std::string>{"Rotinas por dia", "Aparências escolhidas"}));
  json semDias = r;
  semDias["dazudirs"]["dias"] = json::array();
  EXPECT_EQ(secoes(corpo(an::abaDazudirs, semDias)), std::vector<std::string>{"Aparências escolhidas"});

  const auto vazios = an::kpisDazudirs({{"total", 9}});
  ASSERT_EQ(vazios.size(), 6u);
  for (const auto& c : vazios) EXPECT_EQ(c.valor, n(0)) << c.rotulo << ": the figures lie in \"dazudirs\"";
}

TEST_F(AbasGeralAcessos, RepliesOfTheWrongShapeNeverBreakATab) {
  const std::vector<json> respostas{
      json(),
      json::array({1, 2}),
      json("texto"),
      json::parse(R"({"kpis": [], "serie": {"a": 1}, "fora_da_conta": "x", "receita_fora": [1, null],
                     "visitantes": 3, "por_modelo": [{"entrada": "x", "saida": null}], "top_usuarios": [7],
                     "motores": {}, "logins": 5, "coortes": [{"retencao": [null, "x", {}]}],
                     "versoes": null, "dazudirs": {"periodo": [], "dias": [{"dia": 20260614}], "aparencias": 1}})"),
  };
  for (const json& r : respostas) {
    for (auto aba : {an::abaGeral, an::abaUso, an::abaAcessos, an::abaDazudirs}) {
      GtkWidget* c = nullptr;
      EXPECT_NO_THROW(c = corpo(aba, r)) << r.dump();
      if (c) {
        EXPECT_FALSE(secoes(c).empty()) << r.dump();
      }
    }
  }
}

} // namespace
} // namespace teste_abas_geral_acessos
