// The main road of a team channel on screen: Ana opens it from Messages,
// writes to Bia with a mention, Bia (played through the stand-in team
// service with her own key) answers and reads it, so Ana's tick turns to
// read; Ana drops a file into the composer and sends it, reacts to Bia's
// message from its menu, and leaves the channel from the room's menu.
#include "tests/equipe/sala_page/apoio_da_sala.hpp"

namespace estrada_da_sala_teste {
namespace {

TEST_F(EstradaDaSala, EscreveComMencaoRecebeRespostaVeOTiqueLidoSoltaArquivoReageESai) {
  // Opened from the Messages list, beside it on a wide window.
  GtkWidget* linha = esperar("mensagens-equipe-" + sala);
  ASSERT_NE(linha, nullptr);
  g_signal_emit_by_name(esperar("mensagens-lista"), "row-activated", linha);
  ASSERT_NE(esperar("sala-page-" + sala), nullptr);
  ASSERT_NE(esperar("sala-linha-" + sala), nullptr);
  EXPECT_EQ(teste::textoDe(esperar("equipe-sala-titulo")), "# geral");
  EXPECT_EQ(naTela("equipe-sala-voltar"), nullptr);
  EXPECT_NE(esperar("equipe-canal-membros"), nullptr);
  EXPECT_TRUE(teste::controlesMalNomeados(naTela("sala-page-" + sala)).empty())
      << testing::PrintToString(teste::controlesMalNomeados(naTela("sala-page-" + sala)));

  // A mention from the picker, then the text; Enter-free: the send button.
  ASSERT_TRUE(teste::esperarAte([&] { return estadoDaSala() && !estadoDaSala()->_membros.empty(); }, 30s));
  escolherNoMenu(esperar("equipe-mencionar"), "equipe-mencionar-conta-bia");
  GtkWidget* campo = esperar("equipe-compositor");
  ASSERT_TRUE(teste::esperarAte([&] { return teste::textoDe(campo) == "@Bia "; })) << teste::textoDe(campo);
  GtkTextBuffer* b = gtk_text_view_get_buffer(GTK_TEXT_VIEW(campo));
  GtkTextIter fim;
  gtk_text_buffer_get_end_iter(b, &fim);
  gtk_text_buffer_insert(b, &fim, "pode revisar a vitrine?", -1);
  clicar("equipe-enviar");
  ASSERT_TRUE(teste::esperarAte([&] { return !corpos("POST", "/sala/" + sala + "/mensagens").empty(); }, 30s));
  const json enviado = corpos("POST", "/sala/" + sala + "/mensagens").back();
  EXPECT_EQ(enviado.value("texto", ""), "@Bia pode revisar a vitrine?");
  EXPECT_EQ(enviado.value("mencoes", json::array()), json::array({"conta-bia"}));
  ASSERT_TRUE(teste::esperarAte([&] { return !ultimaDe("conta-ana").is_null(); }, 30s));
  const json minha = ultimaDe("conta-ana");
  const std::string minhaId = minha.value("id", "");
  ASSERT_NE(esperar("equipe-msg-" + minhaId), nullptr);
  EXPECT_TRUE(teste::textoDe(campo).empty());

  // Bia answers from her own device and reads the room.
  const auto resposta = pedidos_ao_servico::pedir(servico.endereco(), "chave-bia", "POST",
                                                  "/sala/" + sala + "/mensagens",
                                                  json{{"texto", "Posso sim, Ana!"}, {"cid", "bia-1"}});
  ASSERT_EQ(resposta.status, 200u) << resposta.bruto;
  const std::string delaId = ultimaDe("conta-bia").value("id", "");
  ASSERT_FALSE(delaId.empty());
  ASSERT_NE(esperar("equipe-msg-" + delaId), nullptr);
  const auto vista = pedidos_ao_servico::pedir(servico.endereco(), "chave-bia", "POST", "/sala/" + sala + "/vista",
                                               json{{"ordem", ultimaDe("conta-bia").value("ordem", 0)}});
  ASSERT_EQ(vista.status, 200u) << vista.bruto;
  ASSERT_TRUE(teste::esperarAte([&] {
    GtkWidget* m = naTela("equipe-msg-" + minhaId);
    return m && teste::achar(m, "tique-lida") != nullptr;
  }, 30s));
  GtkWidget* visto = esperar("equipe-visto");
  ASSERT_NE(visto, nullptr);
  EXPECT_STREQ(gtk_widget_get_tooltip_text(visto), "Lida por Bia");

  // A file dropped on the composer waits, then goes with the next send.
  const std::string arquivo = raiz_ + "/vitrine.txt";
  std::ofstream(arquivo) << "vitrine de verão";
  GtkWidget* zona = teste::achar(naTela("sala-page-" + sala), "soltar-arquivos");
  ASSERT_NE(zona, nullptr);
  ASSERT_TRUE(teste::soltarArquivosEm(zona, {arquivo}));
  ASSERT_NE(esperar("equipe-anexo-espera-0"), nullptr);
  clicar("equipe-enviar");
  ASSERT_TRUE(teste::esperarAte([&] { return corpos("POST", "/sala/" + sala + "/mensagens").size() == 2; }, 30s));
  const json comArquivo = corpos("POST", "/sala/" + sala + "/mensagens").back();
  ASSERT_EQ(comArquivo.value("anexos", json::array()).size(), 1u) << comArquivo.dump();
  EXPECT_EQ(comArquivo["anexos"][0].value("nome", ""), "vitrine.txt");
  ASSERT_TRUE(teste::esperarAte([&] { return naTela("equipe-anexo-espera-0") == nullptr; }, 30s));

  // A reaction from Bia's message's menu (the Menu key on the bubble).
  GtkWidget* dela = esperar("equipe-msg-" + delaId);
  ASSERT_NE(dela, nullptr);
  GtkWidget* toque = teste::achar(dela, "conversa-balao-acoes");
  ASSERT_NE(toque, nullptr);
  GtkWidget* pagina = naTela("sala-page-" + sala);
  escolherNoMenu(
      toque, "equipe-reagir-👍",
      [toque] {
        gboolean tratado = FALSE;
        g_signal_emit_by_name(toque, "popup-menu", &tratado);
      },
      pagina);
  ASSERT_TRUE(teste::esperarAte([&] { return !corpos("POST", "/mensagem/" + delaId + "/reacao").empty(); }, 30s));
  EXPECT_EQ(corpos("POST", "/mensagem/" + delaId + "/reacao").back(), (json{{"emoji", "👍"}}));
  EXPECT_TRUE(teste::esperarAte([&] {
    GtkWidget* m = naTela("equipe-msg-" + delaId);
    return m && teste::achar(m, "equipe-reacao-👍") != nullptr;
  }, 30s));

  // Leaving from the room's menu closes the page beside the list.
  escolherNoMenu(esperar("equipe-sala-acoes"), "conversa-menu-sair", {}, pagina);
  GtkWidget* confirmar = nullptr;
  ASSERT_TRUE(teste::esperarAte([&] { return (confirmar = emDialogo("equipe-confirmar")) != nullptr; }, 30s));
  gtk_button_clicked(GTK_BUTTON(confirmar));
  ASSERT_TRUE(teste::esperarAte([&] { return !corpos("POST", "/sala/" + sala + "/sair").empty(); }, 30s));
  EXPECT_TRUE(teste::esperarAte([&] { return naTela("sala-page-" + sala) == nullptr; }, 30s));
}

} // namespace
} // namespace estrada_da_sala_teste
