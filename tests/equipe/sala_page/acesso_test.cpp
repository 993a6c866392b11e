// In a team channel an emoji goes to the cursor and a mention to the end;
// once Ana is taken out of the channel only the access-lost view and its
// close are left.
#include "tests/equipe/sala_page/apoio_da_sala.hpp"

namespace estrada_da_sala_teste {
namespace {

TEST_F(EstradaDaSala, EmojiNoCursorMencaoNoFimEQuemPerdeOAcessoSoPodeFechar) {
  GtkWidget* linha = esperar("mensagens-equipe-" + sala);
  ASSERT_NE(linha, nullptr);
  g_signal_emit_by_name(esperar("mensagens-lista"), "row-activated", linha);
  ASSERT_NE(esperar("sala-linha-" + sala), nullptr);

  // With the cursor inside the text the emoji goes there; a mention goes to the end.
  GtkWidget* campo = esperar("equipe-compositor");
  GtkTextBuffer* b = gtk_text_view_get_buffer(GTK_TEXT_VIEW(campo));
  gtk_text_buffer_set_text(b, "olá mundo", -1);
  GtkTextIter i;
  gtk_text_buffer_get_iter_at_offset(b, &i, 3);
  gtk_text_buffer_place_cursor(b, &i);
  escolherNoMenu(esperar("equipe-emoji"), "equipe-emoji-🎉");
  ASSERT_TRUE(teste::esperarAte([&] { return teste::textoDe(campo) == "olá🎉 mundo"; })) << teste::textoDe(campo);
  escolherNoMenu(esperar("equipe-mencionar"), "equipe-mencionar-ia");
  ASSERT_TRUE(teste::esperarAte([&] { return teste::textoDe(campo) == "olá🎉 mundo @IA "; })) << teste::textoDe(campo);
  ASSERT_NE(estadoDaSala(), nullptr);
  EXPECT_EQ(estadoDaSala()->_mencoes, (std::set<std::string>{"ia"}));

  // Taken out of the channel: only the access-lost view and its close are left.
  equipes.dadosDaSala(sala)["membros"] = json::array({"conta-bia"});
  equipes.mudou(sala);
  ASSERT_NE(esperar("equipe-sala-sem-acesso"), nullptr);
  EXPECT_EQ(naTela("equipe-compositor"), nullptr);
  EXPECT_EQ(naTela("equipe-sala-acoes"), nullptr);
  EXPECT_EQ(naTela("equipe-canal-membros"), nullptr);
  clicar("equipe-sala-sem-acesso-fechar");
  EXPECT_TRUE(teste::esperarAte([&] { return naTela("sala-page-" + sala) == nullptr; }, 30s));
}

} // namespace
} // namespace estrada_da_sala_teste
