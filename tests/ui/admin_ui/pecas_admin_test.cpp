// The staff pages' shared pieces: the grid's columns and tile widths, the
// tone of a status word, the count text, and the pieces on a display.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "tests/comum/laco.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "textos/idioma.hpp"
#include "ui/admin_ui/pecas_admin.hpp"

namespace {

using namespace zerezi;

TEST(PecasAdminNumeros, ColumnsByWidthNeverAboveTheCallersLimit) {
  const struct {
    int largura, maximo, colunas;
  } casos[] = {
      {1100, 5, 5}, {1080, 5, 5}, {1079, 5, 4}, {900, 5, 4}, {820, 5, 4}, {819, 5, 3},
      {700, 5, 3},  {610, 5, 3},  {609, 5, 1},  {600, 4, 1}, {1200, 4, 4}, {5000, 3, 3},
      {700, 2, 2},  {300, 0, 1},
  };
  for (const auto& c : casos)
    EXPECT_EQ(pecas_admin::colunasPelaLargura(c.largura, c.maximo), c.colunas) << c.largura << " max " << c.maximo;
  EXPECT_DOUBLE_EQ(pecas_admin::larguraDoCartao(700, 3), (700 - 16) / 3.0);
  EXPECT_DOUBLE_EQ(pecas_admin::larguraDoCartao(1200, 4), (1200 - 24) / 4.0);
  EXPECT_DOUBLE_EQ(pecas_admin::larguraDoCartao(500, 1), 500);
}

TEST(PecasAdminNumeros, StatusWordsToTones) {
  const struct {
    const char* palavra;
    AdminTone tom;
  } casos[] = {
      {"paid", AdminTone::success},     {"PAID", AdminTone::success},    {"Online", AdminTone::success},
      {"no ar", AdminTone::success},    {"Aprovado", AdminTone::success}, {"ativo", AdminTone::success},
      {"HIGH", AdminTone::warning},     {"aguardando", AdminTone::warning}, {"Alta", AdminTone::warning},
      {"Offline", AdminTone::danger},   {"suspended", AdminTone::danger},  {"fora", AdminTone::danger},
      {"paid ", AdminTone::neutral},    {" paid", AdminTone::neutral},     {"canceled", AdminTone::neutral},
      {"", AdminTone::neutral},         {"no  ar", AdminTone::neutral},
  };
  for (const auto& c : casos) EXPECT_EQ(adminToneForStatus(c.palavra), c.tom) << '"' << c.palavra << '"';
  EXPECT_EQ(adminToneColor(AdminTone::success), "#159568");
  EXPECT_EQ(adminToneColor(AdminTone::warning), "#D47B12");
}

TEST(PecasAdminNumeros, ResultCountText) {
  Idioma::aplicar("pt");
  EXPECT_EQ(adminResultCount(1, 1), "1 resultado");
  EXPECT_EQ(adminResultCount(0, 0), "0 resultados");
  EXPECT_EQ(adminResultCount(1234, 1234), "1234 resultados") << "no thousands separators";
  EXPECT_EQ(adminResultCount(0, 5), "0 de 5");
  Idioma::aplicar("en");
  EXPECT_EQ(adminResultCount(1, 1), "1 result");
  EXPECT_EQ(adminResultCount(2, 5), "2 of 5");
  Idioma::aplicar("pt");
}

class PecasAdminNaTela : public ::testing::Test {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override { Idioma::aplicar("pt"); }
  void TearDown() override {
    if (janela) gtk_widget_destroy(janela);
    teste::esvaziar();
  }
  // Shown in a window `largura` wide.
  void mostrar(GtkWidget* w, int largura = 700) {
    janela = gtk_offscreen_window_new();
    gtk_widget_set_size_request(w, largura, -1);
    gtk_container_add(GTK_CONTAINER(janela), w);
    gtk_widget_show_all(janela);
  }
  GtkWidget* janela = nullptr;
};

TEST_F(PecasAdminNaTela, ATileThatActsIsOneNamedButtonWithAChevron) {
  int toques = 0;
  GtkWidget* grade = AdminMetricGrid({{.icone = "system-users-symbolic", .valor = "12", .rotulo = "Contas",
                                       .nota = "pessoas", .tom = AdminTone::brand, .acao = [&] { ++toques; }},
                                      {.icone = "alarm-symbolic", .valor = "3", .rotulo = "Ativos"}},
                                     4);
  mostrar(grade);
  GtkWidget* comAcao = teste::achar(grade, "admin-metric-0");
  GtkWidget* semAcao = teste::achar(grade, "admin-metric-1");
  ASSERT_TRUE(GTK_IS_BUTTON(comAcao));
  EXPECT_STREQ(atk_object_get_name(gtk_widget_get_accessible(comAcao)), "Contas: 12");
  EXPECT_NE(teste::achar(comAcao, "admin-metric-chevron"), nullptr);
  EXPECT_EQ(teste::textoDe(teste::achar(comAcao, "admin-metric-nota")), "pessoas");
  gtk_button_clicked(GTK_BUTTON(comAcao));
  EXPECT_EQ(toques, 1);
  EXPECT_FALSE(GTK_IS_BUTTON(semAcao));
  EXPECT_EQ(teste::todos(semAcao, [](GtkWidget* w) { return GTK_IS_BUTTON(w); }).size(), 0u);
  EXPECT_EQ(teste::achar(semAcao, "admin-metric-chevron"), nullptr);
  EXPECT_EQ(teste::achar(semAcao, "admin-metric-nota"), nullptr) << "an empty note is not shown";
  EXPECT_GE(gtk_widget_get_allocated_height(semAcao), 62);
}

TEST_F(PecasAdminNaTela, TheGridWrapsIntoRowsOfEqualTiles) {
  std::vector<AdminMetricData> itens;
  for (int i = 0; i < 4; ++i) itens.push_back({.icone = "alarm-symbolic", .valor = std::to_string(i), .rotulo = "x"});
  GtkWidget* grade = AdminMetricGrid(itens, 5);
  mostrar(grade, 700);
  auto lugar = [&](int i) {
    GtkAllocation a;
    gtk_widget_get_allocation(teste::achar(grade, "admin-metric-" + std::to_string(i)), &a);
    return a;
  };
  ASSERT_TRUE(teste::esperarAte([&] { return lugar(1).y == lugar(0).y && lugar(3).y > lugar(0).y; }));
  EXPECT_EQ(lugar(2).y, lugar(0).y) << "three side by side at 700";
  EXPECT_EQ(lugar(3).x, lugar(0).x);
  EXPECT_NEAR(lugar(0).width, (700 - 16) / 3.0, 1.0);
  EXPECT_EQ(lugar(3).width, lugar(0).width) << "the last row is not stretched";
  EXPECT_EQ(lugar(1).x - (lugar(0).x + lugar(0).width), 8);
  EXPECT_EQ(lugar(3).y - (lugar(0).y + lugar(0).height), 8);

  GtkWidget* estreita = AdminMetricGrid(itens, 5);
  gtk_widget_destroy(janela);
  mostrar(estreita, 600);
  GtkAllocation a0, a1;
  teste::esvaziar();
  gtk_widget_get_allocation(teste::achar(estreita, "admin-metric-0"), &a0);
  gtk_widget_get_allocation(teste::achar(estreita, "admin-metric-1"), &a1);
  EXPECT_GT(a1.y, a0.y) << "one column under 610";
}

TEST_F(PecasAdminNaTela, TitlesTagsAndEmptyStatesShowOnlyWhatTheyAreGiven) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  GtkWidget* so = AdminSectionTitle("Contas");
  GtkWidget* completo = AdminSectionTitle("Contas", "Todas as pessoas", AdminStatusTag("3 resultados", AdminTone::neutral));
  GtkWidget* vazio = AdminEmptyState("edit-find-symbolic", "Nada aqui");
  GtkWidget* falha = AdminEmptyState("network-offline-symbolic", "Falhou", "Tempo esgotado.");
  GtkWidget* comIcone = AdminStatusTag("Online", AdminTone::success, "media-record-symbolic");
  for (GtkWidget* w : {so, completo, vazio, falha, comIcone}) gtk_box_pack_start(GTK_BOX(caixa), w, FALSE, FALSE, 0);
  mostrar(caixa);
  EXPECT_EQ(teste::textoDe(teste::achar(so, "admin-section-title-titulo")), "Contas");
  EXPECT_EQ(teste::achar(so, "admin-section-title-subtitulo"), nullptr);
  EXPECT_EQ(teste::achar(so, "admin-status-tag"), nullptr);
  EXPECT_EQ(teste::textoDe(teste::achar(completo, "admin-section-title-subtitulo")), "Todas as pessoas");
  EXPECT_EQ(teste::textoDe(teste::achar(completo, "admin-status-tag-texto")), "3 resultados");
  EXPECT_EQ(teste::textoDe(teste::achar(vazio, "admin-empty-state-titulo")), "Nada aqui");
  EXPECT_EQ(teste::achar(vazio, "admin-empty-state-detalhe"), nullptr);
  EXPECT_EQ(teste::textoDe(teste::achar(falha, "admin-empty-state-detalhe")), "Tempo esgotado.");
  EXPECT_NE(teste::achar(comIcone, "admin-status-tag-icone"), nullptr);
  EXPECT_EQ(teste::achar(AdminStatusTag("x", AdminTone::neutral), "admin-status-tag-icone"), nullptr);
  // The tag is as wide as its content.
  EXPECT_LT(gtk_widget_get_allocated_width(comIcone), 200);
}

} // namespace
