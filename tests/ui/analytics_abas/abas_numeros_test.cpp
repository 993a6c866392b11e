// The feature-use, messages, costs and models tabs from recorded replies:
// their key figures, the durations and sums they compute, the sort keys of
// their tables, and every tab over replies of the wrong shape.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/ui/vista/widgets.hpp"
#include "textos/idioma.hpp"
#include "ui/analytics/abas_analytics.hpp"
#include "ui/analytics/formatos/analytics_formatos.hpp"
#include "ui/analytics/pecas_das_abas.hpp"

namespace teste_abas_numeros {
namespace {

namespace a = zerezi::analytics;
namespace f = zerezi::analytics_formatos;
using nlohmann::json;

std::string textos(GtkWidget* w) {
  std::string r;
  for (GtkWidget* l : teste::todos(w, [](GtkWidget* x) { return GTK_IS_LABEL(x); }))
    r += (r.empty() ? "" : "\n") + teste::textoDe(l);
  return r;
}
std::size_t filhos(GtkWidget* caixa) {
  GList* l = gtk_container_get_children(GTK_CONTAINER(caixa));
  const std::size_t n = g_list_length(l);
  g_list_free(l);
  return n;
}
// A cell's texts; the cell is made and dropped here.
std::string celula(const zerezi::ColunaTabela& coluna, const json& linha) {
  GtkWidget* w = g_object_ref_sink(coluna.celula(linha));
  std::string r = textos(w);
  g_object_unref(w);
  return r;
}
const zerezi::ColunaTabela& coluna(const std::vector<zerezi::ColunaTabela>& cs, const std::string& titulo) {
  auto it = std::find_if(cs.begin(), cs.end(), [&](const auto& c) { return c.titulo == titulo; });
  if (it == cs.end()) throw std::runtime_error("no column " + titulo);
  return *it;
}
// The rows' `campo` after sorting ascending by the column.
std::vector<std::string> ordenados(const zerezi::ColunaTabela& c, std::vector<json> linhas, const char* campo) {
  std::stable_sort(linhas.begin(), linhas.end(),
                   [&](const json& x, const json& y) { return c.ordenarPor(x) < c.ordenarPor(y); });
  std::vector<std::string> r;
  for (const auto& l : linhas) r.push_back(l.value(campo, ""));
  return r;
}
const zerezi::Kpi& kpi(const std::vector<zerezi::Kpi>& ks, const std::string& rotulo) {
  auto it = std::find_if(ks.begin(), ks.end(), [&](const auto& k) { return k.rotulo == rotulo; });
  if (it == ks.end()) throw std::runtime_error("no figure " + rotulo);
  return *it;
}

class AbasDeNumeros : public ::testing::Test {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override { zerezi::Idioma::aplicar("pt"); }
  void TearDown() override { zerezi::Idioma::aplicar("pt"); }

  // The tab's elements in a window, so names can be looked up.
  GtkWidget* mostrar(const a::Elementos& elementos) {
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    for (GtkWidget* e : elementos) gtk_box_pack_start(GTK_BOX(caixa), e, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(janela), caixa);
    gtk_widget_show_all(janela);
    return caixa;
  }
  ~AbasDeNumeros() override {
    if (janela) gtk_widget_destroy(janela);
  }

  a::ContextoDaAba c;
  GtkWidget* janela = nullptr;
};

TEST_F(AbasDeNumeros, OTempoDeRespostaPassaAMinutosAntesDeArredondar) {
  struct Caso {
    json segundos;
    std::string texto;
  };
  const Caso casos[] = {
      {nullptr, "–"},
      {59.4, f::inteiro(json(59.4)) + " s"},
      {59.6, f::inteiro(json(59.6)) + " s"}, // not yet a minute
      {60, "1 min"},
      {89, "1 min"},
      {90, "2 min"},
      {600000, "10000 min"}, // no thousands separator
  };
  for (const auto& caso : casos) EXPECT_EQ(a::tempoDeResposta(caso.segundos), caso.texto) << caso.segundos.dump();
}

TEST_F(AbasDeNumeros, AsConexoesDeUmDiaSomamNumaColunaNaOrdemEmQueODiaAparece) {
  const auto linhas = f::listaDe(json::parse(R"([
    {"dia": "2024-05-08", "conectou": 2, "desconectou": 1},
    {"dia": "2024-05-07", "conectou": 5},
    {"dia": "2024-05-08", "conectou": 3, "desconectou": 4},
    "not a row"
  ])"));
  const auto dias = a::conexoesPorDia(linhas);
  ASSERT_EQ(dias.size(), 2u);
  EXPECT_EQ(dias[0].rotulo, f::diaCurto("2024-05-08"));
  EXPECT_EQ(dias[0].valores, (std::vector<double>{5, 5}));
  EXPECT_EQ(dias[1].rotulo, f::diaCurto("2024-05-07"));
  EXPECT_EQ(dias[1].valores, (std::vector<double>{5, 0}));
}

TEST_F(AbasDeNumeros, MensagensSemConexoesPulamOGraficoELevamAPorcentagemComoVeio) {
  struct Caso {
    const char* nome;
    json mensagens;
    std::size_t elementos;
    std::string ia;
  };
  const Caso casos[] = {
      {"no connections, no share", json::parse(R"({"conexoes": [], "total": {"enviadas_ia": 4}})"), 5, "0%"},
      {"null share", json::parse(R"({"total": {"pct_ia": null}})"), 5, "0%"},
      {"a day, a fraction",
       json::parse(R"({"conexoes": [{"dia": "2024-05-07", "conectou": 1}], "total": {"pct_ia": 37.5}})"), 6, "37.5%"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    const json r{{"mensagens", caso.mensagens}};
    EXPECT_EQ(kpi(a::kpisDasMensagens(r), "Respondidas pela IA").valor, caso.ia);
    GtkWidget* aba = mostrar(a::abaMensagens(r, c));
    EXPECT_EQ(teste::achar(aba, "grafico-colunas") != nullptr, caso.elementos == 6);
    EXPECT_EQ(filhos(aba), caso.elementos);
    for (const char* tabela : {"tabela-msg-canal", "tabela-msg-plano", "tabela-msg-pais"})
      EXPECT_NE(teste::achar(aba, tabela), nullptr) << tabela;
    gtk_widget_destroy(janela);
    janela = nullptr;
  }
  {
    zerezi::Idioma::aplicar("en");
    const json r = json::parse(R"({"mensagens": {"total": {"pct_ia": 37.5}}})");
    EXPECT_EQ(kpi(a::kpisDasMensagens(r), "Respondidas pela IA").valor, "37.5%");
  }
}

TEST_F(AbasDeNumeros, AsTabelasDeMensagensOrdenamPeloNomeSemTraduzirEContamPessoasAusentesComoZero) {
  const auto colunas = a::colunasDasMensagens("Plataforma");
  ASSERT_EQ(colunas.size(), 6u);
  const auto linhas = f::listaDe(json::parse(R"([
    {"nome": "Mensagens", "pessoas": 3, "recebidas": 10, "pct_ia": 12.5},
    {"nome": "Anexos", "recebidas": 4, "pct_ia": 0}
  ])"));
  zerezi::Idioma::aplicar("en");
  EXPECT_EQ(celula(colunas[0], linhas[0]), "Messages");
  EXPECT_EQ(ordenados(colunas[0], linhas, "nome"), (std::vector<std::string>{"Anexos", "Mensagens"}));
  EXPECT_EQ(celula(coluna(colunas, "Pessoas"), linhas[1]), "–");
  EXPECT_EQ(ordenados(coluna(colunas, "Pessoas"), linhas, "nome"), (std::vector<std::string>{"Anexos", "Mensagens"}));
  EXPECT_EQ(celula(coluna(colunas, "% IA"), linhas[0]), "12.5%");
}

TEST_F(AbasDeNumeros, OCustoDeApiMostraOCambioComPontoSoQuandoHaCambioEValorEmReais) {
  struct Caso {
    const char* nome;
    json extra;
    bool emReais;
  };
  const Caso casos[] = {
      {"rate and cents", {{"cambio", 5.4}, {"custo_api_centavos", 123456}}, true},
      {"no rate", {{"cambio", 0}, {"custo_api_centavos", 123456}}, false},
      {"no cents", {{"cambio", 5.4}}, false},
      {"null cents", {{"cambio", 5.4}, {"custo_api_centavos", nullptr}}, false},
  };
  for (const char* idioma : {"pt", "en"}) {
    zerezi::Idioma::aplicar(idioma);
    for (const auto& caso : casos) {
      SCOPED_TRACE(std::string(idioma) + ": " + caso.nome);
      json r = {{"custo_api_usd", {{"valor", 228.6}, {"variacao", 4}}}, {"entrada", 1200000}, {"saida", 300000}};
      r.update(caso.extra);
      const auto ks = a::kpisDosCustos(r);
      ASSERT_EQ(ks.size(), 4u);
      EXPECT_EQ(ks[0].chave, "kpi-custo-api");
      EXPECT_EQ(ks[0].detalhe, caso.emReais ? "≈ " + f::reais(json(123456)) + " (US$ 1 = R$ 5.40)"
                                            : std::string(zerezi::t("sai do caixa")));
      // Spending more is no good news.
      EXPECT_FALSE(ks[0].subirEhBom);
      EXPECT_FALSE(ks[1].subirEhBom);
      EXPECT_TRUE(ks[2].subirEhBom);
      EXPECT_EQ(ks[3].valor, f::compacto(1500000.0));
    }
  }
}

TEST_F(AbasDeNumeros, AsTabelasDeCustoEDeMotoresOrdenamPeloQueImporta) {
  const auto custos = a::colunasDosCustos();
  const auto modelos = f::listaDe(json::parse(R"([
    {"nome": "beta", "provedor": "Aaa", "custo": "local", "tempo_medio_s": 2.347,
     "quem_usou": [{"papel": "chat", "pedidos": 5}, {"papel": "resumo", "pedidos": 4}, {"papel": "titulo", "pedidos": 3},
                   {"papel": "busca", "pedidos": 2}, {"papel": "voz", "pedidos": 1}]},
    {"nome": "alfa", "provedor": "Zzz", "custo": "api", "tempo_medio_s": 10}
  ])"));
  EXPECT_EQ(ordenados(coluna(custos, "Modelo"), modelos, "nome"), (std::vector<std::string>{"alfa", "beta"}));
  EXPECT_EQ(ordenados(coluna(custos, "Tempo médio"), modelos, "nome"), (std::vector<std::string>{"beta", "alfa"}));
  EXPECT_EQ(celula(coluna(custos, "Tempo médio"), modelos[0]), "2.347 s");
  const auto& quem = coluna(custos, "Quem usou");
  EXPECT_EQ(celula(quem, modelos[0]),
            "chat " + f::inteiro(json(5)) + "\nresumo " + f::inteiro(json(4)) + "\ntitulo " + f::inteiro(json(3)));
  EXPECT_EQ(std::get<std::string>(quem.ordenarPor(modelos[0])), "chatresumotitulobuscavoz");
  EXPECT_EQ(celula(coluna(custos, "Custo"), modelos[0]), f::rotuloCusto("local"));

  const auto motores = a::colunasDosMotores();
  const auto linhas = f::listaDe(json::parse(R"([
    {"motor": "muitos", "pedidos": 1000, "falhas": 10, "taxa_falha": 1, "tempo_medio_s": 1.5, "primeira_palavra_s": 0.42},
    {"motor": "poucos", "pedidos": 4, "falhas": 2, "taxa_falha": 50, "tempo_medio_s": 3, "primeira_palavra_s": 1}
  ])"));
  const auto& falhas = coluna(motores, "Falhas");
  EXPECT_TRUE(falhas.numerica);
  // By rate: 10 of 1,000 (1%) before 2 of 4 (50%), whatever the counts.
  EXPECT_EQ(ordenados(falhas, linhas, "motor"), (std::vector<std::string>{"muitos", "poucos"}));
  EXPECT_EQ(celula(falhas, linhas[1]), f::inteiro(json(2)) + " (50%)");
  EXPECT_EQ(celula(coluna(motores, "1ª palavra"), linhas[0]), "0.42 s");
}

// Names the service sends are shown as sent where they are keys or the
// house's own engines, and translated where they are source texts.
TEST_F(AbasDeNumeros, SoOsNomesQueSaoTextosDeOrigemSaoTraduzidos) {
  zerezi::Idioma::aplicar("en");
  const json linha = json::parse(R"({"motor": "Mensagens", "canal": "Mensagens"})");
  EXPECT_EQ(celula(a::colunasDoBrenlo()[0], linha), "Mensagens");
  EXPECT_EQ(celula(a::colunasDosMotores()[0], linha), "Messages");
  EXPECT_EQ(celula(a::colunasDosCanais()[0], json{{"canal", "pix"}}), "pix");
  EXPECT_EQ(std::get<std::string>(a::colunasDosMotores()[0].ordenarPor(linha)), "Mensagens");

  // The explanation of each cost: the kind's label beside the translated text.
  const json r = json::parse(R"({"explicacao": {"api": "Mensagens", "local": null}})");
  GtkWidget* aba = mostrar(a::abaCustos(r, c));
  EXPECT_EQ(textos(teste::achar(aba, "custos-explicacao")),
            f::rotuloCusto("api") + "\nMessages\n" + f::rotuloCusto("local") + "\n");
  gtk_widget_destroy(janela);
  GtkWidget* vazia = mostrar(a::abaCustos(json::object(), c));
  EXPECT_EQ(textos(teste::achar(vazia, "custos-explicacao")), "");
}

// Every tab over replies of the wrong shape: missing objects, lists of
// another kind, rows that are not objects. Each still draws all its parts.
TEST_F(AbasDeNumeros, CadaAbaDesenhaTudoComRespostasTortas) {
  using Aba = a::Elementos (*)(const json&, a::ContextoDaAba&);
  struct Caso {
    const char* nome;
    Aba aba;
    std::size_t elementos;
    std::vector<const char*> nomes;
  };
  const Caso casos[] = {
      {"vendas", a::abaVendas, 4, {"tabela-compras", "vendas-csv", "vendas-todas"}},
      {"recursos", a::abaRecursos, 4, {"tabela-video", "tabela-mensagens"}},
      {"mensagens", a::abaMensagens, 5, {"tabela-msg-canal", "tabela-msg-plano", "tabela-msg-pais"}},
      {"custos", a::abaCustos, 7, {"custos-fonte", "tabela-custos", "custos-explicacao"}},
      {"modelos", a::abaModelos, 3, {"tabela-custos", "tabela-brenlo", "tabela-motores"}},
  };
  const json respostas[] = {
      json::object(),
      nullptr,
      json::array({1, 2}),
      json::parse(R"({"compras": "x", "funil": 3, "observacoes": 5, "assinaturas": [1, null],
                      "mensagens": [], "equipe": "x", "video": {}, "recursos": [7],
                      "serie": [null], "modelos": "x", "explicacao": [1], "fonte": 3, "cambio": "5",
                      "ranking": [{"entrada": "x"}], "brenlo": 1, "trocas": [[]], "motores_clientes": {}})"),
  };
  for (const auto& caso : casos) {
    for (const auto& r : respostas) {
      SCOPED_TRACE(std::string(caso.nome) + " " + r.dump());
      a::ContextoDaAba ctx;
      GtkWidget* aba = mostrar(caso.aba(r, ctx));
      EXPECT_EQ(filhos(aba), caso.elementos);
      for (const char* nome : caso.nomes) EXPECT_NE(teste::achar(aba, nome), nullptr) << nome;
      gtk_widget_destroy(janela);
      janela = nullptr;
    }
  }
}

} // namespace
} // namespace teste_abas_numeros
