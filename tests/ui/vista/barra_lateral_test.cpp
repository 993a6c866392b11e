#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>

#include "app/estado/familias/lista_de_conversas.hpp"
#include "app/estado/nucleo/familia.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "data/banco/db.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/message.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/comum/laco.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/moldura/lateral/barra_lateral.hpp"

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
      // Spare rows wait hidden at the end, with no key.
      if (std::string k = BarraLateral::chaveNaLista(GTK_WIDGET(row)); !k.empty()) r.push_back(std::move(k));
    }
    return r;
  }
  GtkWidget* linha(BarraLateral* b, const std::string& nome) { return BarraLateral::linhaNaLista(b->lista(), nome); }
  // The title drawn in a row, wherever inside it the label sits.
  static std::string tituloDe(GtkWidget* linha) {
    auto rotulos = teste::todos(linha, [](GtkWidget* w) { return GTK_IS_LABEL(w); });
    return rotulos.empty() ? "" : teste::textoDe(rotulos.front());
  }
  // The list shows only conversations with a message.
  Conversation conversa(const std::string& titulo, std::int64_t quando) {
    auto c = gravarConversa(titulo, quando);
    base::rodar(
        db->upsertMessage(Message(NucleoDoEstado::newId(), c.id(), "user", {ContentPart::text("oi")}, quando, quando)));
    return c;
  }

  GtkWidget* janela = nullptr;
};

std::int64_t agora() { return NucleoDoEstado::nowMs(); }

} // namespace

TEST_F(Barra, ShowsTheDatabasesListAndFollowsItInPlace) {
  auto a = conversa("Receita de pão", agora() - 1000);
  auto b = conversa("Plano da viagem", agora() - 2000);
  base::rodar(listaDeConversas(*estado).refreshConversations());
  BarraLateral* barra = montar();
  ASSERT_TRUE(barra->emDia());
  EXPECT_EQ(linhas(barra), (std::vector<std::string>{"conversa:" + a.id(), "conversa:" + b.id()}));
  GtkWidget* linhaB = linha(barra, "conversa:" + b.id());
  EXPECT_EQ(tituloDe(linhaB), "Plano da viagem");

  // A newer conversation and a renamed one: rows are kept, moved and relabelled.
  auto c = conversa("Nova ideia", agora());
  b.title = "Plano da viagem a Lisboa";
  b.updatedAt = agora() + 1000;
  base::rodar(db->upsertConversation(b));
  base::rodar(listaDeConversas(*estado).refreshConversations());
  ASSERT_TRUE(teste::esperarAte([&] { return barra->emDia(); }));
  EXPECT_EQ(linhas(barra), (std::vector<std::string>{"conversa:" + b.id(), "conversa:" + c.id(), "conversa:" + a.id()}));
  EXPECT_EQ(linha(barra, "conversa:" + b.id()), linhaB) << "the same row, moved";
  EXPECT_EQ(tituloDe(linhaB), "Plano da viagem a Lisboa");

  // Gone from the list: gone from the sidebar.
  base::rodar(db->deleteConversation(a.id()));
  base::rodar(listaDeConversas(*estado).refreshConversations());
  ASSERT_TRUE(teste::esperarAte([&] { return barra->emDia(); }));
  EXPECT_EQ(linhas(barra), (std::vector<std::string>{"conversa:" + b.id(), "conversa:" + c.id()}));
}

TEST_F(Barra, GroupHeadersCarryTheirLabels) {
  conversa("Hoje mesmo", agora());
  listaDeConversas(*estado).agrupamento = Agrupamento::data;
  base::rodar(listaDeConversas(*estado).refreshConversations());
  BarraLateral* barra = montar();
  GtkWidget* cabecalho = linha(barra, "grupo:hoje");
  ASSERT_NE(cabecalho, nullptr);
  EXPECT_EQ(teste::textoDe(gtk_bin_get_child(GTK_BIN(cabecalho))), "Hoje  ·  1");
}

TEST_F(Barra, ClickingARowOpensItsConversationAndNewChatMakesOne) {
  auto a = conversa("Primeira", agora() - 1000);
  auto b = conversa("Segunda", agora());
  base::rodar(listaDeConversas(*estado).refreshConversations());
  BarraLateral* barra = montar();

  g_signal_emit_by_name(barra->lista(), "row-activated", linha(barra, "conversa:" + a.id()));
  ASSERT_TRUE(teste::esperarAte([&] { return nucleo(*estado).current && nucleo(*estado).current->id() == a.id(); }));
  ASSERT_TRUE(teste::esperarAte([&] {
    auto* sel = gtk_list_box_get_selected_row(GTK_LIST_BOX(barra->lista()));
    return sel && GTK_WIDGET(sel) == linha(barra, "conversa:" + a.id());
  }));

  // A new chat leaves no conversation open until the first message.
  gtk_button_clicked(GTK_BUTTON(teste::achar(janela, "novo_chat")));
  ASSERT_TRUE(teste::esperarAte([&] { return !nucleo(*estado).current; }));
  teste::girar(300ms);
  (void)b;
}

TEST_F(Barra, TenThousandConversationsCostWhatIsNearTheViewport) {
  std::vector<LinhaDaLista> muitas;
  for (int i = 0; i < 10000; ++i) {
    Conversation c("id-" + std::to_string(i), "", "", "", "Conversa " + std::to_string(i), i, i);
    muitas.emplace_back(LinhaDeConversa{c});
  }
  BarraLateral* barra = montar();
  listaDeConversas(*estado).linhasDaLista = muitas;
  const auto inicio = std::chrono::steady_clock::now();
  nucleo(*estado).notifyListeners();
  teste::girar(50ms); // and a layout pass
  // Loose on purpose: it catches making every row (tens of seconds), not speed.
  EXPECT_LT(std::chrono::steady_clock::now() - inicio, 10000ms);
  EXPECT_EQ(barra->linhasNoEstado(), 10000u);
  // A screenful at once, the rest of the first batch a few rows per frame.
  ASSERT_TRUE(teste::esperarAte([&] { return barra->emDia(); }));
  EXPECT_EQ(linhas(barra).size(), BarraLateral::kLote);
  EXPECT_EQ(linhas(barra).front(), "conversa:id-0");

  // Scrolling to the end makes the next batch.
  GtkAdjustment* adj = gtk_scrolled_window_get_vadjustment(
      GTK_SCROLLED_WINDOW(gtk_widget_get_ancestor(barra->lista(), GTK_TYPE_SCROLLED_WINDOW)));
  ASSERT_TRUE(teste::esperarAte([&] { return gtk_adjustment_get_upper(adj) > gtk_adjustment_get_page_size(adj); }));
  gtk_adjustment_set_value(adj, gtk_adjustment_get_upper(adj) - gtk_adjustment_get_page_size(adj));
  ASSERT_TRUE(teste::esperarAte([&] { return linhas(barra).size() == 2 * BarraLateral::kLote; }));
  EXPECT_EQ(linhas(barra).back(), "conversa:id-" + std::to_string(2 * BarraLateral::kLote - 1));

  // A change keeps what was made so far, in the new order.
  std::rotate(listaDeConversas(*estado).linhasDaLista.begin(), listaDeConversas(*estado).linhasDaLista.begin() + 1,
              listaDeConversas(*estado).linhasDaLista.end());
  nucleo(*estado).notifyListeners();
  EXPECT_EQ(linhas(barra).size(), 2 * BarraLateral::kLote);
  EXPECT_EQ(linhas(barra).front(), "conversa:id-1");

  // A shorter list drops the rows beyond it.
  listaDeConversas(*estado).linhasDaLista.resize(3);
  nucleo(*estado).notifyListeners();
  EXPECT_EQ(linhas(barra).size(), 3u);
}

// A new list (a search, say) draws at once only the rows that fill the
// screen, by the height its rows were laid out at; the rest come after.
TEST_F(Barra, ANewListDrawsAtOnceTheRowsThatFillTheScreen) {
  auto lista = [](const std::string& prefixo) {
    std::vector<LinhaDaLista> r;
    for (int i = 0; i < 200; ++i)
      r.emplace_back(LinhaDeConversa{Conversation(prefixo + std::to_string(i), "", "", "", "Conversa " + std::to_string(i), i, i)});
    return r;
  };
  BarraLateral* barra = montar();
  listaDeConversas(*estado).linhasDaLista = lista("a-");
  nucleo(*estado).notifyListeners();
  ASSERT_TRUE(teste::esperarAte([&] { return barra->emDia(); }));
  teste::girar(50ms);
  GtkAdjustment* adj = gtk_scrolled_window_get_vadjustment(
      GTK_SCROLLED_WINDOW(gtk_widget_get_ancestor(barra->lista(), GTK_TYPE_SCROLLED_WINDOW)));
  const double pagina = gtk_adjustment_get_page_size(adj);
  const int altura = gtk_widget_get_allocated_height(linha(barra, "conversa:a-0"));
  // Taller than the least a row can be, or this shows nothing.
  ASSERT_GT(altura, 30);

  listaDeConversas(*estado).linhasDaLista = lista("b-");
  nucleo(*estado).notifyListeners();
  const auto agoraFeitas = linhas(barra);
  const auto novas = std::count_if(agoraFeitas.begin(), agoraFeitas.end(),
                                   [](const std::string& k) { return k.starts_with("conversa:b-"); });
  const auto cabem = static_cast<long>(pagina / altura);
  EXPECT_GE(novas, cabem);
  EXPECT_LE(novas, cabem + 3);
  EXPECT_EQ(agoraFeitas.front(), "conversa:b-0");
  ASSERT_TRUE(teste::esperarAte([&] { return barra->emDia(); }));
  EXPECT_EQ(linhas(barra).size(), BarraLateral::kLote);
  EXPECT_EQ(linhas(barra).back(), "conversa:b-" + std::to_string(BarraLateral::kLote - 1));
}
