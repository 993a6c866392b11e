// The sales tab from recorded replies: its chips and export button, the
// purchase filter, names hidden, and the CSV handed to the save dialog from
// a private file that is gone afterwards.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/comum/arquivos.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/comum/laco.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "textos/idioma.hpp"
#include "ui/analytics/abas_analytics.hpp"
#include "ui/analytics/formatos/analytics_formatos.hpp"
#include "ui/analytics/pecas_das_abas.hpp"
#include "ui/arquivos_da_midia/arquivos_da_midia_ui.hpp"

namespace teste_abas_vendas {
namespace {

namespace fs = std::filesystem;
namespace f = zerezi::analytics_formatos;
using nlohmann::json;
using zerezi::analytics::ContextoDaAba;

// Other test processes export sales files at the same time: the folders
// counted here are only this process's.
const std::string kTemporarioProprio = teste::temporarioProprio("analytics-vendas");

const json kVendas = json::parse(R"({
  "receita_centavos": {"valor": 12345, "variacao": 12.5, "anterior": 10970},
  "funil": {"contas_novas": 40, "usaram": 25, "pagaram": 6},
  "renovacao": {"ativas_reais": 11, "expiraram": 2},
  "por_canal": [{"canal": "pix", "centavos": 9000}, {"canal": "cartao", "centavos": 0},
                {"canal": "boleto", "centavos": -300}, "not a row", {"canal": "apple", "centavos": 3345}],
  "assinaturas": [
    {"nome": "Ana Souza", "email": "ana@exemplo.com", "plano_nome": "Pro", "canal": "pix", "motivo": "", "classe": "real"},
    {"nome": "Caio", "email": "", "plano_nome": "Max", "canal": "apple", "motivo": "cortesia de lançamento", "classe": "cortesia"}
  ],
  "compras": [
    {"dia": "2024-05-03", "nome": "Ana Souza", "email": "ana@exemplo.com", "produto": "Pro mensal", "canal": "pix",
     "valor_centavos": 900, "classe": "real", "status": "pago", "motivo": ""},
    {"dia": "2024-05-04", "nome": "Bia", "email": "bia@exemplo.com", "produto": "Teste; loja", "canal": "apple",
     "valor_centavos": 12345, "classe": "teste_loja", "status": "pago", "motivo": "revisão \"A\""},
    {"dia": "2024-05-05", "nome": "Caio", "email": "caio@exemplo.com", "produto": "Max anual", "canal": "cartao",
     "valor_centavos": 1000, "classe": "real", "status": "reembolsado", "motivo": ""}
  ],
  "observacoes": ["Compras de teste da loja não contam.", null],
  "periodo": {"de": "2024-05-01", "ate": "2024-05-31"},
  "pessoas_visiveis": true
})");

json semClasseReal() {
  json r = kVendas;
  for (auto& c : r["compras"]) c["classe"] = "equipe";
  return r;
}

// Every label text under `w`, one per line.
std::string textos(GtkWidget* w) {
  std::string r;
  for (GtkWidget* l : teste::todos(w, [](GtkWidget* x) { return GTK_IS_LABEL(x); }))
    r += (r.empty() ? "" : "\n") + teste::textoDe(l);
  return r;
}

class AbaDeVendas : public teste::EstadoTeste {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }

  void SetUp() override {
    teste::EstadoTeste::SetUp();
    zerezi::Idioma::aplicar("pt");
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), 1100, 900);
    caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_container_add(GTK_CONTAINER(janela), caixa);
    c.estado = estado.get();
    c.pagina = caixa;
    c.redesenhar = [this] {
      ++redesenhos;
      mostrar(resposta);
    };
    c.aberta = [this] {
      ++consultas;
      return aberta;
    };
    original = zerezi::escolhaDeOndeSalvar();
  }
  void TearDown() override {
    zerezi::escolhaDeOndeSalvar() = original;
    gtk_widget_destroy(janela);
    teste::EstadoTeste::TearDown();
  }

  void mostrar(const json& r) {
    resposta = r;
    GList* filhos = gtk_container_get_children(GTK_CONTAINER(caixa));
    for (GList* l = filhos; l; l = l->next) {
      gtk_container_remove(GTK_CONTAINER(caixa), GTK_WIDGET(l->data));
    }
    g_list_free(filhos);
    for (GtkWidget* e : zerezi::analytics::abaVendas(r, c)) gtk_box_pack_start(GTK_BOX(caixa), e, FALSE, FALSE, 0);
    gtk_widget_show_all(janela);
  }
  GtkWidget* w(const std::string& nome) const { return teste::achar(caixa, nome); }
  bool ativo(const char* nome) const { return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(w(nome))); }

  GtkWidget* janela = nullptr;
  GtkWidget* caixa = nullptr;
  ContextoDaAba c;
  json resposta;
  int redesenhos = 0;
  bool aberta = true;
  int consultas = 0;
  zerezi::EscolhaDeOndeSalvar original;
};

TEST_F(AbaDeVendas, OsChipsContamTodasAsComprasEOCsvSoValeComAlguma) {
  struct Caso {
    const char* nome;
    json resposta;
    std::string todas;
    bool exporta;
  };
  json semCompras = kVendas;
  semCompras["compras"] = json::array();
  json comprasTorto = kVendas;
  comprasTorto["compras"] = "not a list";
  const Caso casos[] = {
      {"two real of three", kVendas, "Todas (3)", true},
      {"none of them real", semClasseReal(), "Todas (3)", true},
      {"no purchases", semCompras, "Todas (0)", false},
      {"purchases of another kind", comprasTorto, "Todas (0)", false},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    mostrar(caso.resposta);
    EXPECT_EQ(gtk_button_get_label(GTK_BUTTON(w("vendas-todas"))), caso.todas);
    EXPECT_TRUE(ativo("vendas-so-reais"));
    EXPECT_FALSE(ativo("vendas-todas"));
    EXPECT_EQ(gtk_widget_get_sensitive(w("vendas-csv")), caso.exporta);
    EXPECT_NE(w("tabela-compras"), nullptr);
  }
}

TEST_F(AbaDeVendas, OFiltroDeComprasMudaSoPelosChipsERedesenhaSemPedir) {
  mostrar(kVendas);
  auto dias = [](const std::vector<json>& compras) {
    std::vector<std::string> r;
    for (const auto& x : compras) r.push_back(x["dia"]);
    return r;
  };
  EXPECT_EQ(dias(zerezi::analytics::comprasMostradas(kVendas, true)),
            (std::vector<std::string>{"2024-05-03", "2024-05-05"}));
  EXPECT_EQ(dias(zerezi::analytics::comprasMostradas(kVendas, false)),
            (std::vector<std::string>{"2024-05-03", "2024-05-04", "2024-05-05"}));

  // The chosen chip again changes nothing.
  gtk_button_clicked(GTK_BUTTON(w("vendas-so-reais")));
  EXPECT_TRUE(c.somenteReais);

  gtk_button_clicked(GTK_BUTTON(w("vendas-todas")));
  EXPECT_FALSE(c.somenteReais);
  ASSERT_TRUE(teste::esperarAte([&] { return redesenhos == 1; }));
  EXPECT_TRUE(ativo("vendas-todas"));
  EXPECT_FALSE(ativo("vendas-so-reais"));

  gtk_button_clicked(GTK_BUTTON(w("vendas-so-reais")));
  EXPECT_TRUE(c.somenteReais);
  ASSERT_TRUE(teste::esperarAte([&] { return redesenhos == 2; }));
  EXPECT_TRUE(ativo("vendas-so-reais"));
}

TEST_F(AbaDeVendas, SoCanaisComReceitaEntramNasBarras) {
  mostrar(kVendas);
  auto barras =
      teste::todos(caixa, [](GtkWidget* x) { return g_strcmp0(gtk_widget_get_name(x), "barras-ranking") == 0; });
  ASSERT_EQ(barras.size(), 2u);
  auto linhas = [](GtkWidget* b) {
    return teste::todos(b, [](GtkWidget* x) { return g_strcmp0(gtk_widget_get_name(x), "barras-ranking-linha") == 0; })
        .size();
  };
  // The funnel's three steps, and pix and apple: zero and negative left out.
  std::vector<std::size_t> n{linhas(barras[0]), linhas(barras[1])};
  std::sort(n.begin(), n.end());
  EXPECT_EQ(n, (std::vector<std::size_t>{2, 3}));
}

TEST_F(AbaDeVendas, ComNomesOcultosAsPessoasViramRotulosNumeradosEOEmailSome) {
  struct Caso {
    const char* nome;
    bool nomesMostrados;
    bool pessoasVisiveis;
  };
  for (const Caso caso :
       {Caso{"shown", true, true}, Caso{"toggle off", false, true}, Caso{"reply hides", true, false}}) {
    SCOPED_TRACE(caso.nome);
    c.nomesMostrados = caso.nomesMostrados;
    c.pessoasVisiveis = caso.pessoasVisiveis;
    mostrar(kVendas);
    const bool nomes = caso.nomesMostrados && caso.pessoasVisiveis;
    const std::string planos = textos(w("vendas-planos"));
    EXPECT_EQ(planos.find("ana@exemplo.com") != std::string::npos, nomes) << planos;
    EXPECT_EQ(planos.find("Ana Souza") != std::string::npos, nomes) << planos;
    if (!nomes) {
      EXPECT_NE(planos.find("Conta 1 · Pro"), std::string::npos) << planos;
      EXPECT_NE(planos.find("Conta 2 · Max"), std::string::npos) << planos;
    }
    // The motive of a holder shows whatever the toggle says.
    EXPECT_NE(planos.find("cortesia de lançamento"), std::string::npos) << planos;

    const auto colunas = zerezi::analytics::colunasDasCompras(c);
    ASSERT_EQ(colunas.size(), 7u);
    GtkWidget* quem = g_object_ref_sink(colunas[1].celula(kVendas["compras"][0]));
    EXPECT_EQ(textos(quem), nomes ? "Ana Souza\nana@exemplo.com" : "oculto");
    g_object_unref(quem);
    // What the file is written from keeps the names either way.
    for (const auto& compra : zerezi::analytics::comprasMostradas(kVendas, false))
      EXPECT_FALSE(compra.value("nome", "").empty());
  }
}

TEST_F(AbaDeVendas, OValorOrdenaPelosCentavosENaoPeloTexto) {
  const auto colunas = zerezi::analytics::colunasDasCompras(c);
  ASSERT_EQ(colunas[4].titulo, "Valor");
  EXPECT_TRUE(colunas[4].numerica);
  std::vector<json> linhas = kVendas["compras"];
  std::stable_sort(linhas.begin(), linhas.end(),
                   [&](const json& a, const json& b) { return colunas[4].ordenarPor(a) < colunas[4].ordenarPor(b); });
  std::vector<int> centavos;
  for (const auto& l : linhas) centavos.push_back(l["valor_centavos"]);
  EXPECT_EQ(centavos, (std::vector<int>{900, 1000, 12345}));
  GtkWidget* celula = g_object_ref_sink(colunas[4].celula(kVendas["compras"][1]));
  EXPECT_EQ(textos(celula), f::reais(json(12345)));
  g_object_unref(celula);
}

TEST_F(AbaDeVendas, OsNumerosDoTopoTemSoOVencidoComoQuedaBoa) {
  const auto k = zerezi::analytics::kpisDasVendas(kVendas);
  std::vector<std::string> rotulos;
  for (const auto& x : k) rotulos.push_back(x.rotulo);
  EXPECT_EQ(rotulos, (std::vector<std::string>{"Receita", "Contas novas", "Usaram o Zerezi", "Pagaram",
                                               "Assinaturas reais ativas", "Venceram sem renovar"}));
  for (std::size_t i = 0; i < k.size(); ++i) {
    EXPECT_EQ(k[i].subirEhBom, i != 5) << k[i].rotulo;
    EXPECT_TRUE(k[i].chave.empty());
    // Only revenue compares with the previous period.
    EXPECT_EQ(k[i].comparacao.contains("variacao"), i == 0) << k[i].rotulo;
  }
  EXPECT_EQ(k[0].valor, f::reais(json(12345)));
  EXPECT_EQ(k[5].valor, f::inteiro(json(2)));
}

TEST_F(AbaDeVendas, ONomeDoArquivoSoLevaDiasDeVerdade) {
  struct Caso {
    json periodo;
    const char* nome;
  };
  const Caso casos[] = {
      {{{"de", "2024-05-01"}, {"ate", "2024-05-31"}}, "zerezi-vendas-2024-05-01-2024-05-31.csv"},
      {{{"de", "../../.bashrc"}, {"ate", "2024-05-31"}}, "zerezi-vendas.csv"},
      {{{"de", "2024-05-01"}}, "zerezi-vendas.csv"},
      {{{"de", "2024-05-01"}, {"ate", "2024-05-31/x"}}, "zerezi-vendas.csv"},
      {"2024-05", "zerezi-vendas.csv"},
      {nullptr, "zerezi-vendas.csv"},
  };
  for (const auto& caso : casos) {
    json r = kVendas;
    r["periodo"] = caso.periodo;
    EXPECT_EQ(zerezi::analytics::nomeDoCsvDasVendas(r), caso.nome) << caso.periodo.dump();
  }
}

TEST_F(AbaDeVendas, CadaControleTemNomeParaLeitorDeTela) {
  mostrar(kVendas);
  EXPECT_EQ(teste::controlesMalNomeados(caixa), std::vector<std::string>{});
}

// The export folders waiting in the temporary folder now.
std::vector<fs::path> pastasDeExportacao() {
  std::vector<fs::path> r;
  for (const auto& e : fs::directory_iterator(g_get_tmp_dir()))
    if (e.is_directory() && !e.is_symlink() && e.path().filename().string().starts_with("zerezi-vendas-"))
      r.push_back(e.path());
  return r;
}

std::string lerArquivo(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The file waits where only this user reads it, holds the shown purchases,
// and is gone when the dialog is done; a link planted where a shared
// temporary file would have been written is never written through.
TEST_F(AbaDeVendas, OCsvEsperaNumaPastaPrivadaQueSomeDepoisDoDialogo) {
  const std::string alvo = pastaDoApp() + "-alvo.txt";
  { std::ofstream(alvo) << "intocado"; }
  const fs::path armadilha = fs::path(g_get_tmp_dir()) / "zerezi-vendas-2024-05-01-2024-05-31.csv";
  std::error_code ec;
  fs::remove(armadilha, ec);
  fs::create_symlink(alvo, armadilha, ec);
  const bool plantou = !ec;

  struct Caso {
    const char* nome;
    bool somenteReais;
    bool salva;
  };
  const Caso casos[] = {{"real only, saved", true, true}, {"all, cancelled", false, false}};
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    c.somenteReais = caso.somenteReais;
    mostrar(kVendas);
    const std::string destino = pastaDoApp() + "-salvo-" + std::to_string(&caso - casos) + ".csv";
    std::optional<std::string> sugerido;
    std::vector<fs::path> pastas;
    fs::perms modoDaPasta{}, modoDoArquivo{};
    std::string conteudo;
    zerezi::escolhaDeOndeSalvar() = [&](GtkWidget*, std::string sugestao,
                                        std::function<void(std::optional<std::string>)> pronto) {
      sugerido = sugestao;
      pastas = pastasDeExportacao();
      if (pastas.size() == 1) {
        const fs::path arquivo = pastas[0] / sugestao;
        modoDaPasta = fs::status(pastas[0]).permissions();
        modoDoArquivo = fs::symlink_status(arquivo).permissions();
        conteudo = lerArquivo(arquivo);
      }
      pronto(caso.salva ? std::optional<std::string>(destino) : std::nullopt);
    };
    gtk_button_clicked(GTK_BUTTON(w("vendas-csv")));
    ASSERT_TRUE(teste::esperarAte([&] { return sugerido.has_value() && pastasDeExportacao().empty(); }));
    EXPECT_EQ(*sugerido, "zerezi-vendas-2024-05-01-2024-05-31.csv");
    ASSERT_EQ(pastas.size(), 1u);
    struct stat st {};
    EXPECT_EQ(lstat(pastas[0].c_str(), &st), -1) << "the folder outlived the dialog";
    EXPECT_EQ(modoDaPasta, fs::perms::owner_all);
    EXPECT_EQ(modoDoArquivo, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(conteudo, f::csvDasVendas(zerezi::analytics::comprasMostradas(kVendas, caso.somenteReais)));
    if (caso.salva) {
      ASSERT_TRUE(teste::esperarAte([&] { return fs::exists(destino); }));
      EXPECT_EQ(lerArquivo(destino), conteudo);
    } else {
      EXPECT_FALSE(fs::exists(destino));
    }
  }
  if (plantou) {
    EXPECT_TRUE(fs::is_symlink(armadilha));
    EXPECT_EQ(lerArquivo(alvo), "intocado");
    fs::remove(armadilha, ec);
  }
}

TEST_F(AbaDeVendas, UmaExportacaoQueTerminaComAPaginaFechadaNaoAbreODialogo) {
  mostrar(kVendas);
  bool perguntou = false;
  zerezi::escolhaDeOndeSalvar() = [&](GtkWidget*, std::string, std::function<void(std::optional<std::string>)> p) {
    perguntou = true;
    p(std::nullopt);
  };
  aberta = false;
  gtk_button_clicked(GTK_BUTTON(w("vendas-csv")));
  // Written, then dropped unseen once the page is found closed.
  EXPECT_TRUE(teste::esperarAte([&] { return consultas > 0 && pastasDeExportacao().empty(); }));
  EXPECT_FALSE(perguntou);
  EXPECT_TRUE(pastasDeExportacao().empty());
}

} // namespace
} // namespace teste_abas_vendas
