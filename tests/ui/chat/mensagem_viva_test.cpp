#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "tests/comum/laco.hpp"
#include "ui/mensagem/mensagem_viva.hpp"
#include "ui/vista/tamanho_estavel.hpp"

using namespace zerezi;
using namespace std::chrono_literals;

namespace {

// A label of a fixed height whose text says which content it shows.
MensagemViva::Filho filho(std::shared_ptr<std::string> texto) {
  return {.criar =
              [texto] {
                GtkWidget* l = gtk_label_new(texto->c_str());
                gtk_widget_set_size_request(l, -1, 100);
                return l;
              },
          .atualizar = [texto](GtkWidget* l) { gtk_label_set_text(GTK_LABEL(l), texto->c_str()); }};
}

struct Lista : ::testing::Test {
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override {
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), 300, 300);
    rolagem = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
    caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_container_add(GTK_CONTAINER(rolagem), caixa);
    gtk_container_add(GTK_CONTAINER(janela), rolagem);
  }
  void TearDown() override {
    gtk_widget_destroy(janela);
    teste::girar(20ms);
  }
  MensagemViva* item(int i, const std::string& texto) {
    auto* v = MensagemViva::criar("item" + std::to_string(i));
    textos.push_back(std::make_shared<std::string>(texto));
    v->definir(filho(textos.back()));
    gtk_box_pack_start(GTK_BOX(caixa), v->widget(), FALSE, FALSE, 0);
    return v;
  }
  GtkAdjustment* ajuste() { return gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(rolagem)); }
  void rolarPara(double valor) {
    gtk_adjustment_set_value(ajuste(), valor);
    teste::girar(40ms);
  }
  void mostrar() {
    gtk_widget_show_all(janela);
    ASSERT_TRUE(teste::esperarAte([&] { return gtk_adjustment_get_upper(ajuste()) > 1000; }));
  }
  static std::string texto(MensagemViva* v) {
    return v->conteudo() ? gtk_label_get_text(GTK_LABEL(v->conteudo())) : "";
  }

  GtkWidget* janela = nullptr;
  GtkWidget* rolagem = nullptr;
  GtkWidget* caixa = nullptr;
  std::vector<std::shared_ptr<std::string>> textos;
};

} // namespace

TEST_F(Lista, AnItemOutOfViewKeepsItsContentUntilItIsInViewAgain) {
  std::vector<MensagemViva*> itens;
  for (int i = 0; i < 20; ++i) itens.push_back(item(i, "primeira"));
  mostrar();
  rolarPara(gtk_adjustment_get_upper(ajuste()));
  ASSERT_TRUE(itens[0]->foraDaTela());
  ASSERT_FALSE(itens[19]->foraDaTela());

  *textos[0] = "nova";
  itens[0]->definir(filho(textos[0]));
  EXPECT_TRUE(itens[0]->segurando());
  EXPECT_EQ(texto(itens[0]), "primeira") << "nothing changes out of view";
  itens[0]->voltouAMedir();
  teste::girar(20ms);
  EXPECT_EQ(texto(itens[0]), "primeira");

  // In view: the item takes the new content after the frame.
  *textos[19] = "nova embaixo";
  itens[19]->definir(filho(textos[19]));
  EXPECT_EQ(texto(itens[19]), "nova embaixo") << "an item in view changes at once";
  rolarPara(0);
  itens[0]->voltouAMedir();
  EXPECT_EQ(texto(itens[0]), "primeira");
  teste::girar(20ms);
  EXPECT_EQ(texto(itens[0]), "nova");
  EXPECT_FALSE(itens[0]->segurando());
}

TEST_F(Lista, ReleasedItemsOutOfViewGiveTheirWidgetsBackAndKeepTheirPlace) {
  std::vector<MensagemViva*> itens;
  for (int i = 0; i < 45; ++i) itens.push_back(item(i, "item " + std::to_string(i)));
  mostrar();
  rolarPara(gtk_adjustment_get_upper(ajuste()));
  const double altura = gtk_adjustment_get_upper(ajuste());
  MemoriaDaConversa::instancia().varrerAgora();
  teste::girar(40ms);
  for (int i = 0; i < 5; ++i) {
    EXPECT_FALSE(itens[i]->temConteudo()) << i;
    EXPECT_EQ(gtk_widget_get_allocated_height(itens[i]->widget()), 100) << "the slot keeps its height";
  }
  EXPECT_TRUE(itens[5]->temConteudo());
  EXPECT_TRUE(itens[44]->temConteudo());
  EXPECT_DOUBLE_EQ(gtk_adjustment_get_upper(ajuste()), altura);

  // Scrolled back to it, it is built again and re-admitted.
  rolarPara(0);
  itens[0]->voltouAMedir();
  teste::girar(20ms);
  EXPECT_TRUE(itens[0]->temConteudo());
  EXPECT_EQ(texto(itens[0]), "item 0");
  EXPECT_TRUE(MemoriaDaConversa::instancia().estaViva("item0"));
}

TEST(TamanhoEstavel, TheChildTakesANewSizeOnly150msAfterTheLastChange) {
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  GtkWidget* janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(janela), 400, 300);
  GtkWidget* terminal = gtk_drawing_area_new();
  gtk_container_add(GTK_CONTAINER(janela), TamanhoEstavel(terminal));
  gtk_widget_show_all(janela);
  ASSERT_TRUE(teste::esperarAte([&] { return gtk_widget_get_allocated_width(terminal) == 400; }));

  // A drag: five sizes 50 ms apart; the child keeps its first size throughout.
  for (int i = 1; i <= 5; ++i) {
    gtk_window_resize(GTK_WINDOW(janela), 400 + 20 * i, 300);
    ASSERT_TRUE(teste::esperarAte([&] { return gtk_widget_get_allocated_width(janela) == 400 + 20 * i; }));
    EXPECT_EQ(gtk_widget_get_allocated_width(terminal), 400) << i;
    teste::girar(50ms);
  }
  EXPECT_EQ(gtk_widget_get_allocated_width(terminal), 400);
  teste::girar(200ms);
  EXPECT_EQ(gtk_widget_get_allocated_width(terminal), 500);
  EXPECT_EQ(gtk_widget_get_allocated_height(terminal), 300);
  gtk_widget_destroy(janela);
  teste::girar(20ms);
}
