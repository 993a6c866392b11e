// The panel's logbook card: the five newest rounds first, the rest and the
// summary folded under "Ver todo o diário", and a clear line when the file
// cannot be read.
#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "dazudirs/diario.hpp"
#include "dazudirs/telas/diario_no_painel.hpp"
#include "tests/comum/arquivos.hpp"
#include "tests/comum/laco.hpp"
#include "textos/idioma.hpp"

namespace fs = std::filesystem;

namespace {

using namespace zerezi;

void juntar(GtkWidget* w, const char* nome, std::vector<GtkWidget*>& r) {
  if (g_strcmp0(gtk_widget_get_name(w), nome) == 0) r.push_back(w);
  if (!GTK_IS_CONTAINER(w)) return;
  GList* filhos = gtk_container_get_children(GTK_CONTAINER(w));
  for (GList* f = filhos; f; f = f->next) juntar(GTK_WIDGET(f->data), nome, r);
  g_list_free(filhos);
}
std::vector<std::string> textos(GtkWidget* w, const char* nome) {
  std::vector<GtkWidget*> ws;
  juntar(w, nome, ws);
  std::vector<std::string> r;
  for (auto* x : ws) r.push_back(gtk_label_get_text(GTK_LABEL(x)));
  return r;
}

CadernoDaDazudir caderno(int n, std::string resumo = {}) {
  CadernoDaDazudir c;
  c.resumo = std::move(resumo);
  for (int i = 1; i <= n; ++i)
    c.entradas.push_back({.id = "t" + std::to_string(i),
                          .quando = "q" + std::to_string(i),
                          .resumo = "r" + std::to_string(i),
                          .proximo = "p" + std::to_string(i)});
  return c;
}

class DiarioNoPainel : public ::testing::Test {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override {
    Idioma::aplicar("pt");
    coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    g_object_ref_sink(coluna);
  }
  void TearDown() override { g_object_unref(coluna); }
  GtkWidget* coluna = nullptr;
};

TEST_F(DiarioNoPainel, TheNewestFiveComeFirstAndTheRestIsFolded) {
  struct Caso {
    int entradas;
    const char* resumo;
    std::vector<std::string> visiveis; // the first line of each
    bool dobra;
    std::vector<std::string> dobradas;
  };
  const Caso casos[] = {
      {0, "", {}, false, {}},
      {3, "", {"q3", "q2", "q1"}, false, {}},
      {5, "", {"q5", "q4", "q3", "q2", "q1"}, false, {}},
      {7, "", {"q7", "q6", "q5", "q4", "q3"}, true, {"q2", "q1"}},
      {2, "antes: tudo", {"q2", "q1"}, true, {}},
  };
  for (const auto& c : casos) {
    const auto lido = caderno(c.entradas, c.resumo);
    mostrarDiario(coluna, &lido);
    std::vector<std::string> primeiras;
    for (const auto& t : textos(coluna, "dazudir-diario-entrada")) primeiras.push_back(t.substr(0, t.find('\n')));
    std::vector<std::string> esperadas = c.visiveis;
    esperadas.insert(esperadas.end(), c.dobradas.begin(), c.dobradas.end());
    EXPECT_EQ(primeiras, esperadas) << c.entradas;
    std::vector<GtkWidget*> dobra;
    juntar(coluna, "dazudir-diario-tudo", dobra);
    ASSERT_EQ(dobra.size(), c.dobra ? 1u : 0u) << c.entradas;
    if (c.dobra) {
      EXPECT_STREQ(gtk_expander_get_label(GTK_EXPANDER(dobra[0])), "Ver todo o diário");
      EXPECT_EQ(textos(dobra[0], "dazudir-diario-entrada").size(), c.dobradas.size());
      EXPECT_EQ(textos(dobra[0], "dazudir-diario-resumo"),
                std::string(c.resumo).empty() ? std::vector<std::string>{} : std::vector<std::string>{c.resumo});
    }
    EXPECT_EQ(textos(coluna, "dazudir-diario-vazio").size(), c.entradas == 0 ? 1u : 0u) << c.entradas;
  }
  const auto um = caderno(1);
  mostrarDiario(coluna, &um);
  EXPECT_EQ(textos(coluna, "dazudir-diario-entrada"), std::vector<std::string>{"q1\nr1\nPróximo passo: p1"});
}

TEST_F(DiarioNoPainel, ItReadsTheAccountsLogbookAndSaysSoWhenItCannot) {
  const fs::path pasta = fs::temp_directory_path() / ("diario-painel-" + std::to_string(getpid()));
  fs::create_directories(pasta);
  g_setenv("XDG_DATA_HOME", pasta.c_str(), TRUE);
  base::rodar(DiarioDeBordo::instance().anexar("conta", "dz", {.id = "t1", .quando = "q1", .resumo = "r1"}));
  GtkWidget* card = diarioNoPainel("conta", "dz");
  g_object_ref_sink(card);
  EXPECT_EQ(textos(card, "dazudir-diario-vazio").size(), 1u) << "while it reads";
  ASSERT_TRUE(teste::esperarAte([&] { return textos(card, "dazudir-diario-entrada").size() == 1; }));

  teste::escreverArquivo(DiarioDeBordo::arquivo("conta", "dz"), "[]");
  GtkWidget* falhou = diarioNoPainel("conta", "dz");
  g_object_ref_sink(falhou);
  ASSERT_TRUE(teste::esperarAte([&] { return textos(falhou, "dazudir-diario-falhou").size() == 1; }));
  EXPECT_EQ(textos(falhou, "dazudir-diario-falhou")[0], "Não foi possível ler o diário local.");

  GtkWidget* semConta = diarioNoPainel("", "dz");
  g_object_ref_sink(semConta);
  ASSERT_TRUE(teste::esperarAte([&] { return textos(semConta, "dazudir-diario-falhou").size() == 1; }));
  for (GtkWidget* w : {card, falhou, semConta}) g_object_unref(w);
  teste::esvaziar();
  g_unsetenv("XDG_DATA_HOME");
  fs::remove_all(pasta);
}

} // namespace
