// The receipt tick, the receipts list and the photo grid as drawn, found by
// their widget names.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "tests/ui/vista/widgets.hpp"
#include "textos/idioma.hpp"
#include "ui/conversa_entre_pessoas/grade_de_fotos_da_conversa.hpp"
#include "ui/conversa_entre_pessoas/tique.hpp"

namespace pecas_na_tela_teste {
namespace {

using zerezi::EstadoDoTique;

class PecasNaTela : public ::testing::Test {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override { zerezi::Idioma::aplicar("pt"); }
};

std::string dica(GtkWidget* w) {
  gchar* d = gtk_widget_get_tooltip_text(w);
  std::string r = d ? d : "";
  g_free(d);
  return r;
}

TEST_F(PecasNaTela, EachTickHasItsKeyTooltipAndOnlyATapActionMakesAButton) {
  struct Caso {
    EstadoDoTique estado;
    const char* chave;
    const char* dica;
    int tamanho;
  } casos[] = {{EstadoDoTique::enviando, "tique-enviando", "Enviando…", 13},
               {EstadoDoTique::falhou, "tique-falhou", "Não foi. Toque para mandar de novo.", 15},
               {EstadoDoTique::enviado, "tique-enviado", "Enviada", 15},
               {EstadoDoTique::entregue, "tique-entregue", "Entregue", 15},
               {EstadoDoTique::lida, "tique-lida", "Lida", 15}};
  for (const auto& c : casos) {
    GtkWidget* t = g_object_ref_sink(zerezi::Tique(c.estado));
    EXPECT_STREQ(gtk_widget_get_name(t), c.chave);
    EXPECT_EQ(dica(t), c.dica);
    int l = 0, a = 0;
    gtk_widget_get_size_request(t, &l, &a);
    EXPECT_EQ(l, c.tamanho) << c.chave;
    EXPECT_FALSE(GTK_IS_BUTTON(t));
    g_object_unref(t);
  }
  int tocou = 0;
  GtkWidget* t = g_object_ref_sink(zerezi::Tique(EstadoDoTique::falhou, [&] { ++tocou; }));
  ASSERT_TRUE(GTK_IS_BUTTON(t));
  EXPECT_EQ(dica(t), "Não foi. Toque para mandar de novo.") << "the tooltip wraps the whole";
  EXPECT_TRUE(teste::achar(t, "tique-falhou"));
  gtk_button_clicked(GTK_BUTTON(t));
  EXPECT_EQ(tocou, 1);
  g_object_unref(t);
}

// The names under a group's header, up to the next header, with their times.
std::vector<std::string> linhasDaLista(GtkWidget* lista) {
  std::vector<std::string> r;
  GList* filhos = gtk_container_get_children(GTK_CONTAINER(lista));
  for (GList* l = filhos; l; l = l->next) {
    auto* w = static_cast<GtkWidget*>(l->data);
    const std::string nome = gtk_widget_get_name(w);
    if (nome.starts_with("lido-por-") && nome != "lido-por-texto") {
      std::string linha = nome;
      if (GtkWidget* h = teste::achar(w, "lido-por-hora")) linha += " " + teste::textoDe(h);
      r.push_back(linha);
    }
  }
  g_list_free(filhos);
  return r;
}

TEST_F(PecasNaTela, TheReceiptsListGroupsReadDeliveredAndPendingInTheRoomsOrder) {
  auto em = [](int hora, int minuto) {
    GDateTime* agora = g_date_time_new_now_local();
    GDateTime* d = g_date_time_new_local(g_date_time_get_year(agora), g_date_time_get_month(agora),
                                         g_date_time_get_day_of_month(agora), hora, minuto, 0);
    const std::int64_t s = g_date_time_to_unix(d);
    g_date_time_unref(d);
    g_date_time_unref(agora);
    return s;
  };
  using L = zerezi::LeitorDaMensagem;
  const std::vector<L> pessoas = {
      L{.entregueEm = em(9, 0), .id = "ana", .lidaEm = 0, .nome = "Ana"},
      L{.entregueEm = em(9, 1), .id = "bia", .lidaEm = em(9, 5), .nome = "Bia"},
      L{.entregueEm = 0, .id = "caio", .lidaEm = 0, .nome = "Caio"},
      L{.entregueEm = 0, .id = "davi", .lidaEm = em(10, 30), .nome = "Davi"},
  };
  GtkWidget* lista = g_object_ref_sink(zerezi::ListaDoLidoPor(pessoas, "Bom dia"));
  EXPECT_STREQ(gtk_widget_get_name(lista), "equipe-lido-por");
  EXPECT_EQ(teste::textoDe(teste::achar(lista, "lido-por-texto")), "Bom dia");
  EXPECT_EQ(linhasDaLista(lista), (std::vector<std::string>{"lido-por-lidas", "lido-por-bia 09:05", "lido-por-davi 10:30",
                                                            "lido-por-entregues", "lido-por-ana 09:00",
                                                            "lido-por-pendentes", "lido-por-caio"}));
  EXPECT_FALSE(teste::achar(lista, "lido-por-ninguem"));
  g_object_unref(lista);

  // Nobody read: the header stays with its line, then only the groups that apply.
  lista = g_object_ref_sink(zerezi::ListaDoLidoPor({pessoas[0]}, "Bom dia"));
  EXPECT_EQ(linhasDaLista(lista),
            (std::vector<std::string>{"lido-por-lidas", "lido-por-ninguem", "lido-por-entregues", "lido-por-ana 09:00"}));
  EXPECT_EQ(teste::textoDe(teste::achar(lista, "lido-por-ninguem")), "Ninguém leu ainda.");
  g_object_unref(lista);

  // A room without read records: everybody is still to receive it.
  lista = g_object_ref_sink(zerezi::ListaDoLidoPor({pessoas[2]}, "Bom dia"));
  EXPECT_EQ(linhasDaLista(lista),
            (std::vector<std::string>{"lido-por-lidas", "lido-por-ninguem", "lido-por-pendentes", "lido-por-caio"}));
  g_object_unref(lista);
}

TEST_F(PecasNaTela, OnePhotoStandsAloneFiveFillAGridOfThreeRows) {
  EXPECT_EQ(zerezi::GradeDeFotosDaConversa({}), nullptr);
  GtkWidget* uma = gtk_label_new("foto");
  EXPECT_EQ(zerezi::GradeDeFotosDaConversa({uma}), uma);
  gtk_widget_destroy(g_object_ref_sink(uma));
  g_object_unref(uma);

  std::vector<GtkWidget*> fotos;
  for (int i = 0; i < 5; ++i) fotos.push_back(gtk_label_new(("f" + std::to_string(i)).c_str()));
  GtkWidget* janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget* grade = zerezi::GradeDeFotosDaConversa(fotos);
  ASSERT_TRUE(grade);
  EXPECT_STREQ(gtk_widget_get_name(grade), "conversa-grade-de-fotos");
  gtk_container_add(GTK_CONTAINER(janela), grade);
  gtk_widget_show_all(janela);
  int colunas = 0, linhas = 0;
  for (int i = 0; i < 5; ++i) {
    GtkWidget* celula = gtk_widget_get_parent(fotos[i]);
    int x = -1, y = -1;
    gtk_container_child_get(GTK_CONTAINER(grade), celula, "left-attach", &x, "top-attach", &y, nullptr);
    colunas = std::max(colunas, x + 1);
    linhas = std::max(linhas, y + 1);
  }
  EXPECT_EQ(colunas, 2);
  EXPECT_EQ(linhas, 3);
  int l = 0;
  gtk_widget_get_preferred_width(grade, nullptr, &l);
  EXPECT_EQ(l, 300);
  gtk_widget_destroy(janela);
}

} // namespace
} // namespace pecas_na_tela_teste
