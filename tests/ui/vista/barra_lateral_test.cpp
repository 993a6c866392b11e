#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>

#include "app/estado/app_state.hpp"
#include "data/banco/db.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/comum/laco.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/moldura/barra_lateral.hpp"

using namespace zerezi;
using namespace std::chrono_literals;

namespace {

struct Barra : teste::EstadoTeste {
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override {
    teste::EstadoTeste::SetUp();
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), 300, 600);
  }
  void TearDown() override {
    gtk_widget_destroy(janela);
    teste::girar(10ms);
    teste::EstadoTeste::TearDown();
  }
  BarraLateral* montar() {
    GtkWidget* w = BarraLateral::criar(*estado);
    gtk_container_add(GTK_CONTAINER(janela), w);
    gtk_widget_show_all(janela);
    return BarraLateral::de(w);
  }
  // Row names in order.
  std::vector<std::string> linhas(BarraLateral* b) {
    std::vector<std::string> r;
    for (int i = 0;; ++i) {
      GtkListBoxRow* row = gtk_list_box_get_row_at_index(GTK_LIST_BOX(b->lista()), i);
      if (!row) break;
      r.emplace_back(gtk_widget_get_name(GTK_WIDGET(row)));
    }
    return r;
  }
  GtkWidget* linha(BarraLateral* b, const std::string& nome) { return teste::achar(b->lista(), nome); }

  GtkWidget* janela = nullptr;
};

std::int64_t agora() { return AppState::nowMs(); }

} // namespace

TEST_F(Barra, ShowsTheDatabasesListAndFollowsItInPlace) {
  auto a = gravarConversa("Receita de pão", agora() - 1000);
  auto b = gravarConversa("Plano da viagem", agora() - 2000);
  base::rodar(estado->refreshConversations());
  BarraLateral* barra = montar();
  ASSERT_TRUE(barra->emDia());
  EXPECT_EQ(linhas(barra), (std::vector<std::string>{"conversa:" + a.id(), "conversa:" + b.id()}));
  GtkWidget* linhaB = linha(barra, "conversa:" + b.id());
  EXPECT_EQ(teste::textoDe(gtk_bin_get_child(GTK_BIN(linhaB))), "Plano da viagem");

  // A newer conversation and a renamed one: rows are kept, moved and relabelled.
  auto c = gravarConversa("Nova ideia", agora());
  b.title = "Plano da viagem a Lisboa";
  b.updatedAt = agora() + 1000;
  base::rodar(db->upsertConversation(b));
  base::rodar(estado->refreshConversations());
  ASSERT_TRUE(teste::esperarAte([&] { return barra->emDia(); }));
  EXPECT_EQ(linhas(barra), (std::vector<std::string>{"conversa:" + b.id(), "conversa:" + c.id(), "conversa:" + a.id()}));
  EXPECT_EQ(linha(barra, "conversa:" + b.id()), linhaB) << "the same row, moved";
  EXPECT_EQ(teste::textoDe(gtk_bin_get_child(GTK_BIN(linhaB))), "Plano da viagem a Lisboa");

  // Gone from the list: gone from the sidebar.
  base::rodar(estado->deleteConversation(a.id()));
  base::rodar(estado->refreshConversations());
  ASSERT_TRUE(teste::esperarAte([&] { return barra->emDia(); }));
  EXPECT_EQ(linhas(barra), (std::vector<std::string>{"conversa:" + b.id(), "conversa:" + c.id()}));
}

TEST_F(Barra, GroupHeadersCarryTheirLabels) {
  gravarConversa("Hoje mesmo", agora());
  estado->agrupamento = Agrupamento::data;
  base::rodar(estado->refreshConversations());
  BarraLateral* barra = montar();
  GtkWidget* cabecalho = linha(barra, "grupo:hoje");
  ASSERT_NE(cabecalho, nullptr);
  EXPECT_EQ(teste::textoDe(gtk_bin_get_child(GTK_BIN(cabecalho))), "Hoje  ·  1");
}

TEST_F(Barra, ClickingARowOpensItsConversationAndNewChatMakesOne) {
  auto a = gravarConversa("Primeira", agora() - 1000);
  auto b = gravarConversa("Segunda", agora());
  base::rodar(estado->refreshConversations());
  BarraLateral* barra = montar();

  g_signal_emit_by_name(barra->lista(), "row-activated", linha(barra, "conversa:" + a.id()));
  ASSERT_TRUE(teste::esperarAte([&] { return estado->current && estado->current->id() == a.id(); }));
  ASSERT_TRUE(teste::esperarAte([&] {
    auto* sel = gtk_list_box_get_selected_row(GTK_LIST_BOX(barra->lista()));
    return sel && GTK_WIDGET(sel) == linha(barra, "conversa:" + a.id());
  }));

  gtk_button_clicked(GTK_BUTTON(teste::achar(janela, "novo_chat")));
  ASSERT_TRUE(teste::esperarAte([&] { return estado->current && estado->current->id() != a.id(); }));
  (void)b;
}

TEST_F(Barra, TenThousandConversationsFillInBatchesWithoutFreezing) {
  std::vector<LinhaDaLista> muitas;
  for (int i = 0; i < 10000; ++i) {
    Conversation c("id-" + std::to_string(i), "", "", "", "Conversa " + std::to_string(i), i, i);
    muitas.emplace_back(LinhaDeConversa{c});
  }
  BarraLateral* barra = montar();
  estado->linhasDaLista = muitas;
  const auto inicio = std::chrono::steady_clock::now();
  estado->notifyListeners();
  const auto gasto = std::chrono::steady_clock::now() - inicio;
  EXPECT_LT(gasto, 500ms) << "one change handles one batch, the loop the rest";
  EXPECT_FALSE(barra->emDia());
  EXPECT_EQ(linhas(barra).size(), BarraLateral::kLote);

  ASSERT_TRUE(teste::esperarAte([&] { return barra->emDia(); }, 60000ms));
  auto nomes = linhas(barra);
  ASSERT_EQ(nomes.size(), 10000u);
  EXPECT_EQ(nomes.front(), "conversa:id-0");
  EXPECT_EQ(nomes.back(), "conversa:id-9999");

  // A shorter list drops the rows beyond it.
  estado->linhasDaLista.resize(3);
  estado->notifyListeners();
  EXPECT_TRUE(barra->emDia());
  EXPECT_EQ(linhas(barra).size(), 3u);
}
