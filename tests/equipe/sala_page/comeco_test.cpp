// A channel Ana creates from Messages opens on its beginning and stays open
// while the team inbox changes around it; its first message takes the
// beginning's place.
#include "tests/equipe/sala_page/apoio_da_sala.hpp"

namespace estrada_da_sala_teste {
namespace {

TEST_F(EstradaDaSala, CanalNovoAbreNoComecoEFicaAbertoEnquantoACaixaMuda) {
  equipes.equipe(equipe)["permissoes"]["cria_canal"] = "todos";
  base::rodar(zerezi::EquipeEstado::instance().carregar());
  ASSERT_NE(esperar("mensagens-equipe-" + sala), nullptr);
  escolherNoMenu(esperar("mensagens-nova-conversa"), "mensagens-nova-canal");
  GtkWidget* campo = nullptr;
  ASSERT_TRUE(teste::esperarAte([&] { return (campo = emDialogo("equipe-campo-sala")) != nullptr; }, 30s));
  gtk_entry_set_text(GTK_ENTRY(campo), "avisos");
  gtk_button_clicked(GTK_BUTTON(emDialogo("equipe-criar-sala")));

  std::string nova;
  ASSERT_TRUE(teste::esperarAte([&] {
    for (const auto& s : equipes.salas(equipe))
      if (s.value("nome", "") == "avisos") nova = s.value("id", "");
    return !nova.empty();
  }, 30s));
  ASSERT_NE(esperar("sala-page-" + nova), nullptr);
  ASSERT_NE(esperar("equipe-canal-vazio"), nullptr);

  // The inbox answers again and again (another room's messages, the new
  // room listed or not yet): the empty channel stays open on its beginning.
  for (int i = 0; i < 3; ++i) {
    equipes.postar(sala, "conta-bia", {{"texto", "No geral " + std::to_string(i)}});
    teste::girar(400ms);
    EXPECT_NE(naTela("sala-page-" + nova), nullptr) << "round " << i;
    EXPECT_NE(naTela("equipe-canal-vazio"), nullptr) << "round " << i;
  }
  ASSERT_TRUE(teste::esperarAte([&] { return zerezi::CaixaDaEquipe::instance().porId(nova).has_value(); }, 30s));
  EXPECT_NE(naTela("sala-page-" + nova), nullptr);

  // The first message takes the beginning's place.
  const json primeira = equipes.postar(nova, "conta-bia", {{"texto", "Primeira do canal"}});
  ASSERT_NE(esperar("equipe-msg-" + primeira.value("id", "")), nullptr);
  EXPECT_EQ(naTela("equipe-canal-vazio"), nullptr);
  EXPECT_NE(naTela("sala-page-" + nova), nullptr);
}

} // namespace
} // namespace estrada_da_sala_teste
