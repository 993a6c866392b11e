// The usage report page on screen against the fake account service: what it
// asks for each filter, the cards and sections it draws, when export is
// offered, the service's refusal, and the exported file from the private
// folder to the place the person chose.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/comum/laco.hpp"
#include "tests/comum/pagina_admin_na_tela.hpp"
#include "tests/fakes/relatorio_uso_na_conta.hpp"
#include "tests/fakes/servico_de_conta.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "textos/idioma.hpp"
#include "ui/arquivos_da_midia/arquivos_da_midia_ui.hpp"
#include "ui/relatorio_uso_page/relatorio_uso_page.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace teste_relatorio_uso_page {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
namespace fs = std::filesystem;
using Consulta = std::map<std::string, std::string>;
using V = std::vector<std::string>;

constexpr const char* kEquipe = "chave-da-equipe";

// A row of a section; `n` sets every figure, `tokens` overrides its own.
json linha(json base, long long contas, long long tokens) {
  base["contas"] = contas;
  base["sessoes"] = contas * 2;
  base["chamadas"] = contas * 3;
  base["tokens"] = tokens;
  return base;
}

json relatorioBase() {
  return json{
      {"de", "2025-01-01"},
      {"ate", "2025-01-31"},
      {"totais", {{"contas", 1234.9}, {"sessoes", 20000}, {"chamadas", "muitas"}, {"tokens", 1234567}}},
      {"planos", json::array({{{"code", "gratis"}, {"label", "Grátis"}}, "x", {{"code", "pro"}, {"label", "Pro"}}})},
      {"modos", json::array({linha({{"modo", "code"}}, 2, 500), linha({{"modo", "voz"}}, 1, 1234567),
                             linha({{"modo", "chat"}}, 9, 100), 3})},
      {"plataformas", json::array({linha({{"plataforma", "ios"}}, 4, 8), linha({{"plataforma", ""}}, 1, 1)})},
      {"paises", json::array({linha({{"pais", "br"}, {"pais_nome", {{"pt", "Brasil"}, {"en", "Brazil"}}}}, 7, 70),
                              linha({{"pais", "EU1"}}, 3, 30)})},
      {"cidades", "not a list"},
  };
}

std::string hojeMenos(int dias, GDateTime** saida = nullptr) {
  GDateTime* agora = g_date_time_new_now_local();
  GDateTime* d = g_date_time_add_days(agora, -dias);
  gchar* t = g_date_time_format(d, "%Y-%m-%d");
  std::string r = t;
  g_free(t);
  g_date_time_unref(agora);
  if (saida)
    *saida = d;
  else
    g_date_time_unref(d);
  return r;
}

class RelatorioUsoPagina : public teste::PaginaAdminNaTela {
protected:
  RelatorioUsoPagina() : PaginaAdminNaTela("relatorio") {}

  void SetUp() override {
    PaginaAdminNaTela::SetUp();
    original = zerezi::escolhaDeOndeSalvar();
  }

  void TearDown() override {
    zerezi::escolhaDeOndeSalvar() = original;
    PaginaAdminNaTela::TearDown();
  }

  void abrir(const std::string& chave = kEquipe) {
    adicionarProvedorDaConta(servico.endereco(), chave);
    mostrar(zerezi::RelatorioUsoPage(*estado));
  }
  // Waits for the `n`-th request and the end of its load.
  bool pediu(std::size_t n) {
    return teste::esperarAte([&] { return relatorio.pedidos().size() >= n; }) && carregou() &&
           relatorio.pedidos().size() == n;
  }
  Consulta ultimo() const { return relatorio.pedidos().empty() ? Consulta{} : relatorio.pedidos().back(); }

  std::string texto(GtkWidget* raiz, const std::string& nome) const { return teste::textoDe(teste::achar(raiz, nome)); }
  bool ativo(const std::string& nome) const { return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(w(nome))); }
  void clicar(const std::string& nome) {
    GtkWidget* b = w(nome);
    ASSERT_NE(b, nullptr) << nome;
    gtk_button_clicked(GTK_BUTTON(b));
  }
  std::vector<bool> chipsDeDias() const {
    return {ativo("relatorio-dias-7"), ativo("relatorio-dias-30"), ativo("relatorio-dias-90"),
            ativo("relatorio-dias-365")};
  }
  std::string planoMostrado() const {
    gchar* t = gtk_combo_box_text_get_active_text(GTK_COMBO_BOX_TEXT(w("relatorio-plano")));
    std::string r = t ? t : "";
    g_free(t);
    return r;
  }

  // The rows of a section: name and right-hand text, in order.
  std::vector<GtkWidget*> linhas(const std::string& lista) const {
    std::vector<GtkWidget*> r;
    GtkWidget* secao = w("relatorio-" + lista);
    for (int i = 0; secao; ++i) {
      GtkWidget* l = teste::achar(secao, "relatorio-linha-" + std::to_string(i));
      if (!l) break;
      r.push_back(l);
    }
    return r;
  }
  V nomes(const std::string& lista) const {
    V r;
    for (GtkWidget* l : linhas(lista)) r.push_back(texto(l, "relatorio-linha-nome"));
    return r;
  }
  V numeros(const std::string& lista) const {
    V r;
    for (GtkWidget* l : linhas(lista)) r.push_back(texto(l, "relatorio-linha-numeros"));
    return r;
  }
  static double fracao(GtkWidget* l) {
    return *static_cast<double*>(g_object_get_data(G_OBJECT(teste::achar(l, "relatorio-linha-barra")), "fracao"));
  }
  std::string detalheDoErro() const {
    GtkWidget* e = w("relatorio-erro");
    return e && gtk_widget_is_visible(e) ? texto(e, "admin-empty-state-detalhe") : "";
  }

  fakes::RelatorioUsoNaConta relatorio{servico, {kEquipe}};
  zerezi::EscolhaDeOndeSalvar original;
};

TEST_F(RelatorioUsoPagina, OpensOnThirtyDaysAndDrawsCardsAndSections) {
  relatorio.relatorio(relatorioBase());
  abrir();
  ASSERT_TRUE(pediu(1));
  EXPECT_EQ(ultimo(), (Consulta{{"dias", "30"}}));
  EXPECT_EQ(chipsDeDias(), (std::vector<bool>{false, true, false, false}));
  EXPECT_FALSE(ativo("relatorio-intervalo"));
  EXPECT_EQ(teste::textoDe(w("relatorio-intervalo")), "Período…");

  struct Cartao {
    const char* rotulo;
    const char* valor;
    const char* nota;
  };
  const Cartao cartoes[] = {{"Contas ativas", "1.234", "2025-01-01 → 2025-01-31"},
                            {"Sessões", "20.000", "aparelho por dia"},
                            {"Respostas", "0", "pedidos à IA"},
                            {"Tokens", "1.234.567", "entrada + saída"}};
  for (int i = 0; i < 4; ++i) {
    GtkWidget* c = w("admin-metric-" + std::to_string(i));
    ASSERT_NE(c, nullptr) << i;
    EXPECT_EQ(texto(c, "admin-metric-rotulo"), cartoes[i].rotulo);
    EXPECT_EQ(texto(c, "admin-metric-valor"), cartoes[i].valor);
    EXPECT_EQ(texto(c, "admin-metric-nota"), cartoes[i].nota);
  }

  // Ordered by accounts; rows that are not maps are skipped.
  EXPECT_EQ(nomes("modos"), (V{"Chat", "Code", "voz"}));
  EXPECT_EQ(numeros("modos"), (V{"9 contas · 100 tk", "2 contas · 500 tk", "1 conta · 1.234.567 tk"}));
  EXPECT_EQ(nomes("plataformas"), (V{"iPhone", "Aparelho"}));
  EXPECT_EQ(nomes("paises"), (V{"Brasil", "EU1"}));
  EXPECT_EQ(texto(linhas("paises")[0], "relatorio-linha-icone"), "🇧🇷");
  EXPECT_EQ(texto(linhas("paises")[1], "relatorio-linha-icone"), "🌐");
  EXPECT_TRUE(linhas("cidades").empty());
  EXPECT_EQ(texto(w("relatorio-cidades"), "relatorio-vazio"), "Sem dados no período.");

  // A mode outside the table is a plain circle and its own key.
  const gchar* icone = nullptr;
  gtk_image_get_icon_name(GTK_IMAGE(teste::achar(linhas("modos")[2], "relatorio-linha-icone")), &icone, nullptr);
  EXPECT_STREQ(icone, "media-record-symbolic");
  EXPECT_TRUE(gtk_widget_get_sensitive(w("relatorio-csv")));
  EXPECT_TRUE(teste::controlesMalNomeados(pagina).empty());
  teste::fotografar(janela, "ZEREZI_FOTOS", "relatorio-uso.png");
}

TEST_F(RelatorioUsoPagina, TheSampleReportDrawsEverySection) {
  relatorio.exemplos();
  abrir();
  ASSERT_TRUE(pediu(1));
  EXPECT_EQ(nomes("modos").front(), "Chat");
  EXPECT_EQ(nomes("cidades").front(), "São Paulo, Brasil");
  EXPECT_EQ(nomes("cidades"), (V{"São Paulo, Brasil", "Belo Horizonte, Minas Gerais, Brasil", "Lisboa, Portugal",
                                  "Niterói, Rio de Janeiro, Brasil", "Cidade desconhecida, Bahia, Brasil",
                                  "San Francisco, California, Estados Unidos"}));
  EXPECT_EQ(planoMostrado(), "Todos os planos");
  gtk_combo_box_set_active(GTK_COMBO_BOX(w("relatorio-plano")), 3);
  ASSERT_TRUE(pediu(2));
  EXPECT_EQ(planoMostrado(), "Pro anual");
  EXPECT_EQ(texto(w("admin-metric-0"), "admin-metric-valor"), "147");
  teste::fotografar(janela, "ZEREZI_FOTOS", "relatorio-uso-exemplos.png");
}

TEST_F(RelatorioUsoPagina, EveryControlIsNamedInEachLanguage) {
  relatorio.exemplos();
  adicionarProvedorDaConta(servico.endereco(), kEquipe);
  teste::NomesNosIdiomas nomesNosIdiomas;
  for (const char* idioma : {"pt", "en", "es", "ja"}) {
    zerezi::Idioma::aplicar(idioma);
    mostrar(zerezi::RelatorioUsoPage(*estado));
    ASSERT_TRUE(carregou()) << idioma;
    EXPECT_EQ(nomesNosIdiomas.malNomeados(pagina), std::vector<std::string>{}) << idioma;
    fechar();
  }
}

TEST_F(RelatorioUsoPagina, PeriodIntervalAndPlanGoIntoTheRequest) {
  relatorio.relatorio(relatorioBase());
  abrir();
  ASSERT_TRUE(pediu(1));

  clicar("relatorio-dias-7");
  ASSERT_TRUE(pediu(2));
  EXPECT_EQ(ultimo(), (Consulta{{"dias", "7"}}));
  EXPECT_EQ(chipsDeDias(), (std::vector<bool>{true, false, false, false}));
  // The chip already chosen loads again and stays chosen.
  clicar("relatorio-dias-7");
  ASSERT_TRUE(pediu(3));
  EXPECT_EQ(chipsDeDias(), (std::vector<bool>{true, false, false, false}));

  // A dismissed picker changes nothing.
  clicar("relatorio-intervalo");
  GtkWidget* d = nullptr;
  ASSERT_TRUE(teste::esperarAte([&] { return (d = teste::janelaChamada("faixa-de-datas")) && gtk_widget_get_visible(d); }));
  gtk_button_clicked(GTK_BUTTON(teste::achar(d, "faixa-cancelar")));
  teste::esvaziar();
  EXPECT_EQ(relatorio.pedidos().size(), 3u);
  EXPECT_FALSE(ativo("relatorio-intervalo"));
  EXPECT_EQ(chipsDeDias(), (std::vector<bool>{true, false, false, false}));

  clicar("relatorio-intervalo");
  ASSERT_TRUE(teste::esperarAte([&] { return (d = teste::janelaChamada("faixa-de-datas")) && gtk_widget_get_visible(d); }));
  auto escolher = [](GtkWidget* c, int diasAtras) {
    GDateTime* dia = nullptr;
    hojeMenos(diasAtras, &dia);
    zerezi::gtk::mostrarDiaNoCalendario(c, g_date_time_get_year(dia), g_date_time_get_month(dia),
                                        g_date_time_get_day_of_month(dia));
    g_date_time_unref(dia);
  };
  escolher(teste::achar(d, "faixa-inicio"), 40);
  escolher(teste::achar(d, "faixa-fim"), 10);
  gtk_button_clicked(GTK_BUTTON(teste::achar(d, "faixa-ok")));
  ASSERT_TRUE(pediu(4));
  const std::string de = hojeMenos(40), ate = hojeMenos(10);
  EXPECT_EQ(ultimo(), (Consulta{{"dias", "7"}, {"de", de}, {"ate", ate}}));
  EXPECT_EQ(chipsDeDias(), (std::vector<bool>{false, false, false, false}));
  EXPECT_TRUE(ativo("relatorio-intervalo"));
  EXPECT_EQ(teste::textoDe(w("relatorio-intervalo")), de + " → " + ate);

  // A plan; then "Todos os planos" sends none.
  gtk_combo_box_set_active(GTK_COMBO_BOX(w("relatorio-plano")), 2);
  ASSERT_TRUE(pediu(5));
  EXPECT_EQ(ultimo(), (Consulta{{"dias", "7"}, {"de", de}, {"ate", ate}, {"plano", "pro"}}));
  EXPECT_EQ(planoMostrado(), "Pro");

  // A period chip drops the interval and keeps the plan.
  clicar("relatorio-dias-90");
  ASSERT_TRUE(pediu(6));
  EXPECT_EQ(ultimo(), (Consulta{{"dias", "90"}, {"plano", "pro"}}));
  EXPECT_EQ(teste::textoDe(w("relatorio-intervalo")), "Período…");

  gtk_combo_box_set_active(GTK_COMBO_BOX(w("relatorio-plano")), 0);
  ASSERT_TRUE(pediu(7));
  EXPECT_EQ(ultimo(), (Consulta{{"dias", "90"}}));
  EXPECT_EQ(planoMostrado(), "Todos os planos");
}

TEST_F(RelatorioUsoPagina, APlanMissingFromTheReplyShowsAllPlansAndIsStillSent) {
  relatorio.relatorio(relatorioBase());
  json semPro = relatorioBase();
  semPro["planos"] = json::array({{{"code", "gratis"}, {"label", "Grátis"}}});
  relatorio.relatorio(semPro, "pro");
  abrir();
  ASSERT_TRUE(pediu(1));
  gtk_combo_box_set_active(GTK_COMBO_BOX(w("relatorio-plano")), 2);
  ASSERT_TRUE(pediu(2));
  EXPECT_EQ(planoMostrado(), "Todos os planos");
  clicar("relatorio-atualizar");
  ASSERT_TRUE(pediu(3));
  EXPECT_EQ(ultimo(), (Consulta{{"dias", "30"}, {"plano", "pro"}}));
}

TEST_F(RelatorioUsoPagina, SectionsShowTwentyRowsInTheChosenOrderAndReorderWithoutAsking) {
  json r = relatorioBase();
  r["cidades"] = json::array();
  for (int i = 0; i < 35; ++i)
    r["cidades"].push_back(linha({{"pais", "BR"}, {"regiao", "R"}, {"cidade", "C" + std::to_string(i)}}, i + 1,
                                 (35 - i) * 100));
  relatorio.relatorio(r);
  abrir();
  ASSERT_TRUE(pediu(1));
  auto cidades = linhas("cidades");
  ASSERT_EQ(cidades.size(), 20u);
  EXPECT_EQ(nomes("cidades").front(), "C34, R, BR");
  EXPECT_EQ(nomes("cidades").back(), "C15, R, BR");
  EXPECT_DOUBLE_EQ(fracao(cidades.front()), 1.0);
  EXPECT_DOUBLE_EQ(fracao(cidades[1]), 34.0 / 35.0);

  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(w("relatorio-ordem-tokens")), TRUE);
  teste::esvaziar();
  cidades = linhas("cidades");
  ASSERT_EQ(cidades.size(), 20u);
  EXPECT_EQ(nomes("cidades").front(), "C0, R, BR");
  EXPECT_EQ(numeros("cidades").front(), "1 conta · 3.500 tk");
  EXPECT_DOUBLE_EQ(fracao(cidades[1]), 3400.0 / 3500.0);
  // Modes by tokens: the unknown mode's large count comes first.
  EXPECT_EQ(nomes("modos"), (V{"voz", "Code", "Chat"}));
  EXPECT_EQ(relatorio.pedidos().size(), 1u);
}

TEST_F(RelatorioUsoPagina, ExportWaitsForAReportAndForEveryLoad) {
  relatorio.relatorio(relatorioBase());
  relatorio.atrasarProxima(400ms);
  abrir();
  ASSERT_TRUE(teste::esperarAte([&] { return relatorio.pedidos().size() == 1; }));
  EXPECT_TRUE(gtk_widget_get_visible(w("relatorio-carregando")));
  EXPECT_FALSE(gtk_widget_get_sensitive(w("relatorio-csv")));
  EXPECT_FALSE(gtk_widget_get_sensitive(w("relatorio-atualizar")));
  EXPECT_FALSE(gtk_widget_is_visible(w("relatorio-conteudo")));
  // The filters stay usable while it loads.
  EXPECT_TRUE(gtk_widget_get_sensitive(w("relatorio-dias-7")));
  EXPECT_TRUE(gtk_widget_get_sensitive(w("relatorio-plano")));
  ASSERT_TRUE(carregou());
  EXPECT_TRUE(gtk_widget_get_sensitive(w("relatorio-csv")));

  relatorio.atrasarProxima(400ms);
  relatorio.falhar(503);
  clicar("relatorio-atualizar");
  ASSERT_TRUE(teste::esperarAte([&] { return relatorio.pedidos().size() == 2; }));
  EXPECT_FALSE(gtk_widget_get_sensitive(w("relatorio-csv")));
  ASSERT_TRUE(carregou());
  // The failure is shown; the earlier report is still there to export.
  EXPECT_EQ(detalheDoErro(), "Falha ao montar o relatório de uso.");
  EXPECT_EQ(texto(w("relatorio-erro"), "admin-empty-state-titulo"), "Não foi possível carregar o relatório");
  EXPECT_FALSE(gtk_widget_is_visible(w("relatorio-conteudo")));
  EXPECT_TRUE(gtk_widget_get_sensitive(w("relatorio-csv")));

  // A reply of another shape is read as an empty report, not as a failure.
  relatorio.relatorio(json::array({1, 2}));
  clicar("relatorio-atualizar");
  ASSERT_TRUE(pediu(3));
  EXPECT_EQ(detalheDoErro(), "");
  EXPECT_TRUE(gtk_widget_is_visible(w("relatorio-conteudo")));
  EXPECT_EQ(linhas("modos").size(), 0u);
  EXPECT_EQ(texto(w("admin-metric-0"), "admin-metric-valor"), "0");
}

TEST_F(RelatorioUsoPagina, SigningOutAndRefusalsAreShownAsTheFailure) {
  relatorio.relatorio(relatorioBase());
  // No account profile: nothing is asked.
  mostrar(zerezi::RelatorioUsoPage(*estado));
  ASSERT_TRUE(carregou());
  EXPECT_EQ(detalheDoErro(), "Entre na sua conta Zerezi.");
  EXPECT_FALSE(gtk_widget_get_sensitive(w("relatorio-csv")));
  fechar();

  abrir("chave-de-quem-nao-e-equipe");
  ASSERT_TRUE(teste::esperarAte([&] { return relatorio.recusas() == 1; }));
  ASSERT_TRUE(carregou());
  EXPECT_EQ(detalheDoErro(), "Acesso restrito à equipe.");
  EXPECT_FALSE(gtk_widget_get_sensitive(w("relatorio-csv")));
  EXPECT_TRUE(relatorio.pedidos().empty());
}

TEST_F(RelatorioUsoPagina, AReplyForAnotherAccountOrAClosedPageIsDropped) {
  json deAna = relatorioBase();
  relatorio.relatorio(deAna);
  servico.reterRespostas("GET", "/zu/admin/relatorio-uso");
  abrir();
  ASSERT_TRUE(teste::esperarAte([&] { return servico.respostasRetidas() == 1; }));
  // The held reply was made for Ana; Bia signs in before it arrives.
  json deBia = relatorioBase();
  deBia["modos"] = json::array({linha({{"modo", "api"}}, 1, 1)});
  relatorio.relatorio(deBia);
  entrarComo("bia", "Bia", "bia@exemplo.com");
  servico.soltarRespostas();
  ASSERT_TRUE(pediu(2)) << "asked again for Bia";
  EXPECT_EQ(nomes("modos"), (V{"API"}));

  // A page closed while its reply is on the way is left alone.
  servico.reterRespostas("GET", "/zu/admin/relatorio-uso");
  clicar("relatorio-atualizar");
  ASSERT_TRUE(teste::esperarAte([&] { return servico.respostasRetidas() == 1; }));
  fechar();
  servico.soltarRespostas();
  teste::esvaziar();
}

TEST_F(RelatorioUsoPagina, ExportSavesFromAPrivateFileThatIsGoneAfterwards) {
  json r = relatorioBase();
  r["paises"].push_back(linha({{"pais", "=HYPERLINK(\"x\")"}}, 1, 1));
  relatorio.relatorio(r, "pro");
  relatorio.relatorio(relatorioBase());
  abrir();
  ASSERT_TRUE(pediu(1));
  gtk_combo_box_set_active(GTK_COMBO_BOX(w("relatorio-plano")), 2);
  ASSERT_TRUE(pediu(2));

  const fs::path tmp = g_get_tmp_dir();
  auto pastas = [&] {
    std::set<fs::path> r;
    for (const auto& e : fs::directory_iterator(tmp))
      if (e.path().filename().string().starts_with("zerezi-relatorio-") && e.is_directory()) r.insert(e.path());
    return r;
  };
  const auto antes = pastas();
  const std::string destino = raiz_ + "/salvo.csv";
  std::string sugerido;
  std::set<fs::path> novas;
  unsigned modoDaPasta = 0, modoDoArquivo = 0;
  bool dialogo = false;
  zerezi::escolhaDeOndeSalvar() = [&](GtkWidget*, std::string sugestao,
                                      std::function<void(std::optional<std::string>)> pronto) {
    dialogo = true;
    sugerido = sugestao;
    for (const auto& p : pastas())
      if (!antes.count(p)) novas.insert(p);
    struct stat s{};
    if (novas.size() == 1 && ::stat(novas.begin()->c_str(), &s) == 0) modoDaPasta = s.st_mode & 0777;
    if (novas.size() == 1 && ::stat((*novas.begin() / sugestao).c_str(), &s) == 0) modoDoArquivo = s.st_mode & 0777;
    // Answered later, as a real dialog is.
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        +[](gpointer d) -> gboolean {
          auto* f = static_cast<std::function<void()>*>(d);
          (*f)();
          delete f;
          return G_SOURCE_REMOVE;
        },
        new std::function<void()>([pronto, destino] { pronto(destino); }), nullptr);
  };
  clicar("relatorio-csv");
  ASSERT_TRUE(teste::esperarAte([&] { return teste::mostraAviso(janela, "Arquivo salvo: " + destino); }));
  ASSERT_TRUE(dialogo);
  EXPECT_EQ(sugerido, "zerezi-relatorio-2025-01-01-2025-01-31-pro.csv");
  ASSERT_EQ(novas.size(), 1u);
  EXPECT_EQ(modoDaPasta, 0700u);
  EXPECT_EQ(modoDoArquivo, 0600u);
  EXPECT_TRUE(teste::esperarAte([&] { return !fs::exists(*novas.begin()); }));

  std::ifstream f(destino, std::ios::binary);
  const std::string csv(std::istreambuf_iterator<char>(f), {});
  EXPECT_TRUE(csv.starts_with("\xEF\xBB\xBF" "secao,chave,pais,pais_nome,regiao,cidade,contas,sessoes,chamadas,tokens,"
                              "de,ate,plano\r\n"))
      << csv;
  EXPECT_NE(csv.find("\r\nmodos,voz,,,,,1,2,3,1234567,2025-01-01,2025-01-31,pro\r\n"), std::string::npos) << csv;
  // A name the service passed on that a spreadsheet would run stays text.
  EXPECT_NE(csv.find("\r\npaises,\"'=HYPERLINK(\"\"x\"\")\",\"'=HYPERLINK(\"\"x\"\")\","), std::string::npos) << csv;
}

} // namespace
} // namespace teste_relatorio_uso_page
