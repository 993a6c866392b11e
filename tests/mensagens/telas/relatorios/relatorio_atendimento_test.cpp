// The service desk's report view: its number rules, the campaigns'
// numbering, and what it draws of an empty and of a full record.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/numeros.hpp"
#include "mensagens/atendente/atendimento_textos.hpp"
#include "mensagens/telas/relatorio_atendimento.hpp"
#include "tests/comum/locale_com_virgula.hpp"
#include "tests/ui/vista/widgets.hpp"

namespace relatorio_atendimento_teste {
namespace {

namespace ra = zerezi::relatorio_atendimento;
using nlohmann::json;

void numerosDoRelatorio() {
  struct Caso {
    json valor;
    bool tempo;
    const char* esperado;
  };
  const Caso casos[] = {
      {json(), false, "—"},  {"12", false, "—"},      {true, false, "—"},   {12, false, "12"},
      {12.0, false, "12"},   {4.5, false, "4.5"},     {4.25, false, "4.2"}, {-3, false, "-3"},
      {90, true, "1.5 min"}, {600, true, "10.0 min"}, {0, true, "0.0 min"}, {json(), true, "—"},
  };
  for (const auto& c : casos) EXPECT_EQ(ra::numero(c.valor, c.tempo), c.esperado) << c.valor.dump() << c.tempo;
}

TEST(RelatorioAtendimentoNumeros, TracoParaNaoNumeroMinutosComUmaDecimalEInteirosSemDecimais) { numerosDoRelatorio(); }

// The report writes its figures with a point whatever LC_NUMERIC GTK took.
TEST(RelatorioAtendimentoNumeros, OsMesmosSobUmLocaleQueEscreveVirgula) {
  const teste::NumerosComVirgula virgula;
  if (!virgula.ativo()) GTEST_SKIP() << "no locale with a decimal comma can be made here";
  numerosDoRelatorio();
}

TEST(RelatorioAtendimentoNumeros, CampanhasNumeradasPorParDeCaixaECampanhaNaOrdemEmQueAparecem) {
  const json lista = json::parse(R"([
    {"caixa": "A", "campanha": "x"}, {"caixa": "A", "campanha": "y"}, "solto", {"caixa": "A", "campanha": "x"},
    {"caixa": "B", "campanha": "x"}, {"campanha": "x"}, {"caixa": "", "campanha": "x"}, {"caixa": "A", "campanha": 7},
    {"caixa": "A", "campanha": "7"}])");
  EXPECT_EQ(ra::numerosDasCampanhas(lista), (std::vector<int>{1, 2, 1, 3, 4, 4, 5, 6}));
  EXPECT_EQ(ra::numerosDasCampanhas(json::object()), std::vector<int>{});

  EXPECT_EQ(ra::estadoDaCampanha("enviado"), "Enviado");
  EXPECT_EQ(ra::estadoDaCampanha("ignorado"), "Ignorado");
  EXPECT_EQ(ra::estadoDaCampanha("incerto"), "Incerto");
  for (const json& outro : {json(), json("ENVIADO"), json("falhou"), json(1)})
    EXPECT_EQ(ra::estadoDaCampanha(outro), "Pendente") << outro.dump();

  EXPECT_DOUBLE_EQ(ra::preenchimentoDoDia(0, 0), 0);
  EXPECT_DOUBLE_EQ(ra::preenchimentoDoDia(2, 8), 0.25);
  EXPECT_DOUBLE_EQ(ra::preenchimentoDoDia(8, 8), 1);
  // Below 1 the scale is 1: small volumes are not blown up to full bars.
  EXPECT_DOUBLE_EQ(ra::preenchimentoDoDia(0.5, 0.5), 0.5);
}

class RelatorioAtendimentoNaTela : public ::testing::Test {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void mostrar(const json& dados, const std::string& idioma = "pt") {
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), 720, 900);
    vista = zerezi::RelatorioAtendimento(dados, idioma);
    gtk_container_add(GTK_CONTAINER(janela), vista);
    gtk_widget_show_all(janela);
  }
  void TearDown() override {
    if (janela) gtk_widget_destroy(janela);
  }
  std::vector<std::string> textos(const std::string& nome) const {
    std::vector<std::string> r;
    for (GtkWidget* w : teste::todos(vista, [&](GtkWidget* x) { return gtk_widget_get_name(x) == nome; }))
      r.push_back(teste::textoDe(w));
    return r;
  }
  // Each list row as "title|subtitle|end".
  std::vector<std::string> linhas() const {
    std::vector<std::string> r;
    for (GtkWidget* l : teste::todos(
             vista, [](GtkWidget* x) { return std::string(gtk_widget_get_name(x)) == "relatorio-atendimento-linha"; }))
      r.push_back(teste::textoDe(teste::achar(l, "relatorio-atendimento-linha-titulo")) + "|" +
                  teste::textoDe(teste::achar(l, "relatorio-atendimento-linha-subtitulo")) + "|" +
                  teste::textoDe(teste::achar(l, "relatorio-atendimento-linha-fim")));
    return r;
  }
  GtkWidget* janela = nullptr;
  GtkWidget* vista = nullptr;
};

TEST_F(RelatorioAtendimentoNaTela, UmRegistroVazioMostraOsTitulosTracosESemDados) {
  mostrar(json::object());
  EXPECT_EQ(textos("relatorio-atendimento-periodo"), std::vector<std::string>{"Últimos 30 dias"});
  EXPECT_EQ(textos("relatorio-atendimento-valor"), (std::vector<std::string>{"—", "—", "—", "— / 5", "—"}));
  EXPECT_EQ(textos("relatorio-atendimento-sem-dados"), std::vector<std::string>{"Sem dados"});
  EXPECT_EQ(textos("relatorio-atendimento-titulo"),
            (std::vector<std::string>{"Por agente", "Por canal", "Por etiqueta", "Campanhas"}));
  EXPECT_EQ(linhas(), std::vector<std::string>{});
  EXPECT_EQ(teste::achar(vista, "relatorio-atendimento-dia"), nullptr);
}

TEST_F(RelatorioAtendimentoNaTela, UmRegistroCheioMostraTotaisDiasReparticoesECampanhas) {
  const json dados = json::parse(R"({
    "total": {"volume": 12, "primeira_resposta_s": 90, "resolucao_s": 600, "csat": 4.5, "avaliacoes": 8},
    "por_dia": [{"dia": "01/12", "volume": 2}, {"dia": "02/12", "volume": 8}, {"dia": "03/12", "volume": "x"}, 5],
    "dimensoes": {
      "agente": [{"nome": "Ana", "primeira_resposta_s": 90, "csat": 4, "volume": 7},
                 {"nome": "   ", "primeira_resposta_s": "?", "volume": 5}],
      "canal": [{"nome": "WhatsApp", "primeira_resposta_s": 30, "csat": 4.5, "volume": 12}],
      "etiquetas": "nada"},
    "campanhas": [{"caixa": "A", "campanha": "x", "estado": "enviado", "total": 40},
                  {"caixa": "A", "campanha": "y", "estado": "ignorado", "total": 2},
                  {"caixa": "A", "campanha": "x", "estado": "incerto", "total": 1},
                  {"caixa": "B", "campanha": "x", "total": 3}]})");
  mostrar(dados);
  teste::fotografar(janela, "ZEREZI_FOTO_DO_RELATORIO", "relatorio-atendimento.png");
  EXPECT_EQ(textos("relatorio-atendimento-valor"),
            (std::vector<std::string>{"12", "1.5 min", "10.0 min", "4.5 / 5", "8"}));
  EXPECT_EQ(teste::achar(vista, "relatorio-atendimento-sem-dados"), nullptr);

  std::vector<std::string> dias;
  for (GtkWidget* b : teste::todos(
           vista, [](GtkWidget* x) { return std::string(gtk_widget_get_name(x)) == "relatorio-atendimento-barra"; })) {
    gchar* dica = gtk_widget_get_tooltip_text(b);
    dias.push_back(std::string(atk_object_get_name(gtk_widget_get_accessible(b))) + "|" + dica + "|" +
                   base::decimalFixo(gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(b)), 6));
    g_free(dica);
  }
  EXPECT_EQ(dias, (std::vector<std::string>{"01/12: 2|2|0.250000", "02/12: 8|8|1.000000", "03/12: 0|0|0.000000"}));

  EXPECT_EQ(linhas(), (std::vector<std::string>{
                          "Ana|Primeira resposta: 1.5 min · CSAT 4|7",
                          "Não identificado|Primeira resposta: — · CSAT —|5",
                          "WhatsApp|Primeira resposta: 0.5 min · CSAT 4.5|12",
                          "Campanha 1|Enviado|40",
                          "Campanha 2|Ignorado|2",
                          "Campanha 1|Incerto|1",
                          "Campanha 3|Pendente|3",
                      }));

  // Drawn again in place with another record.
  zerezi::mostrarRelatorioAtendimento(vista, json{{"total", {{"volume", 3}}}}, "pt");
  EXPECT_EQ(textos("relatorio-atendimento-valor").front(), "3");
  EXPECT_EQ(linhas(), std::vector<std::string>{});
}

TEST_F(RelatorioAtendimentoNaTela, OsTextosPassamPelaTabelaDoAtendimentoNoIdiomaDaPagina) {
  mostrar(json{{"dimensoes", {{"agente", {{{"nome", ""}, {"volume", 1}}}}}}, {"campanhas", {{{"campanha", "c"}}}}},
          "en");
  EXPECT_EQ(textos("relatorio-atendimento-periodo"),
            std::vector<std::string>{zerezi::textoAtendimento("Últimos 30 dias", "en")});
  EXPECT_EQ(textos("relatorio-atendimento-titulo").back(), zerezi::textoAtendimento("Campanhas", "en"));
  EXPECT_EQ(linhas(),
            (std::vector<std::string>{
                zerezi::textoAtendimento("Não identificado", "en") + "|" +
                    zerezi::textoAtendimento("Primeira resposta", "en") + ": — · CSAT —|1",
                zerezi::textoAtendimento("Campanha", "en") + " 1|" + zerezi::textoAtendimento("Pendente", "en") + "|—",
            }));
}

} // namespace
} // namespace relatorio_atendimento_teste
