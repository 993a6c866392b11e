// In a long room a new message at the bottom leaves the rows already shown
// as they are: the oldest one stays, built once, and one row is added.
#include "tests/equipe/sala_page/apoio_da_sala.hpp"

namespace estrada_da_sala_teste {
namespace {

GtkWidget* primeiroFilho(GtkWidget* lista, guint* quantos) {
  GList* f = gtk_container_get_children(GTK_CONTAINER(lista));
  GtkWidget* r = f ? GTK_WIDGET(f->data) : nullptr;
  *quantos = g_list_length(f);
  g_list_free(f);
  return r;
}

TEST_F(EstradaDaSala, NumaSalaLongaAMensagemNovaNaoRefazAsLinhasMostradas) {
  std::string ultima;
  for (int i = 0; i < 220; ++i)
    ultima = equipes.postar(sala, "conta-ana", {{"texto", "Antiga " + std::to_string(i)}}).value("id", "");
  // The inbox's list is rebuilt as the posts arrive: the row is looked up again until the room opens.
  ASSERT_TRUE(teste::esperarAte([&] {
    if (naTela("sala-linha-" + sala)) return true;
    if (GtkWidget* linha = naTela("mensagens-equipe-" + sala))
      g_signal_emit_by_name(naTela("mensagens-lista"), "row-activated", linha);
    teste::girar(100ms);
    return false;
  }, 30s));
  ASSERT_NE(esperar("equipe-msg-" + ultima), nullptr);
  GtkWidget* lista = teste::achar(esperar("sala-linha-" + sala), "conversa-linha-do-tempo");
  ASSERT_NE(lista, nullptr);
  teste::girar(300ms);
  guint antes = 0;
  GtkWidget* topo = primeiroFilho(lista, &antes);
  ASSERT_NE(topo, nullptr);
  // Held, so a rebuilt row can never come back at the same address.
  std::unique_ptr<GObject, decltype(&g_object_unref)> segura(G_OBJECT(g_object_ref(topo)), g_object_unref);

  for (int i = 0; i < 3; ++i) {
    const std::string id = equipes.postar(sala, "conta-bia", {{"texto", "Nova " + std::to_string(i)}}).value("id", "");
    ASSERT_NE(esperar("equipe-msg-" + id), nullptr);
    guint agora = 0;
    EXPECT_EQ(primeiroFilho(lista, &agora), topo) << "the oldest row shown stays, built once";
    EXPECT_EQ(agora, antes + i + 1);
  }
}

} // namespace
} // namespace estrada_da_sala_teste
