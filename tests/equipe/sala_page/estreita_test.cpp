// On a narrow window Messages opens a team room as a page of its own over
// the list, drawn whole, and its back button returns to the list.
#include "tests/equipe/sala_page/apoio_da_sala.hpp"

namespace estrada_da_sala_teste {
namespace {

TEST_F(EstradaDaSala, NumaJanelaEstreitaASalaAbreInteiraPorCimaDaListaEVolta) {
  gtk_window_resize(GTK_WINDOW(janela), 700, 800);
  GtkWidget* lista = esperar("mensagens-lista");
  ASSERT_NE(lista, nullptr);
  ASSERT_TRUE(teste::esperarAte([&] { return gtk_widget_get_allocated_width(janela) <= 700; }, 10s));
  GtkWidget* linha = esperar("mensagens-equipe-" + sala);
  ASSERT_NE(linha, nullptr);
  g_signal_emit_by_name(lista, "row-activated", linha);

  // The whole page: its header, its thread and its composer, not an empty frame.
  ASSERT_NE(esperar("sala-page-" + sala), nullptr);
  EXPECT_NE(esperar("equipe-compositor"), nullptr);
  EXPECT_NE(esperar("sala-linha-" + sala), nullptr);

  clicar("equipe-sala-voltar");
  EXPECT_TRUE(teste::esperarAte([&] { return naTela("sala-page-" + sala) == nullptr; }, 30s));
  EXPECT_NE(esperar("mensagens-lista"), nullptr);
}

} // namespace
} // namespace estrada_da_sala_teste
