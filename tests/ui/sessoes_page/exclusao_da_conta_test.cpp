// Deleting the account leaves nothing of it on this computer.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "app/estado/familias/lista_de_conversas.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/message.hpp"
#include "tests/ui/conta_extra/apoio.hpp"
#include "ui/ajustes/paginas_dos_ajustes.hpp"
#include "ui/conta_extra/paginas_da_conta_extra.hpp"

using namespace zerezi;
using namespace std::chrono_literals;

namespace {

struct ExclusaoDaConta : teste::TelaDaConta {
  GtkWidget* dialogo() const { return teste::janelaChamada("dialogo-excluir-conta"); }
  GtkWidget* d(const char* nome) const { return teste::achar(dialogo(), nome); }
  void guardarConversas() {
    for (const char* titulo : {"Plano da viagem", "Receitas"}) {
      Conversation c(NucleoDoEstado::newId(), sincronizacaoDaConta(*estado).contaDasConversas(), "conta-zerezi", "m",
                     titulo, 1, 1);
      base::rodar(db->upsertConversation(c));
      // The list shows conversations that hold a message.
      base::rodar(db->upsertMessage(Message(NucleoDoEstado::newId(), c.id(), "user", {ContentPart::text("oi")}, 1, 1)));
    }
    base::rodar(listaDeConversas(*estado).refreshConversations());
    ASSERT_EQ(listaDeConversas(*estado).conversations.size(), 2u);
  }
  void excluir() {
    instalarPaginasDaContaExtra();
    // The profile card opens the flow by this id.
    PaginasDosAjustes::criar("excluir-conta", *estado, false);
    ASSERT_TRUE(teste::esperarAte([&] { return dialogo() != nullptr; }));
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(d("excluir-entendi")), TRUE);
    gtk_entry_set_text(GTK_ENTRY(d("excluir-senha")), "segredo certo");
    gtk_button_clicked(GTK_BUTTON(d("excluir-confirmar")));
  }
};

TEST_F(ExclusaoDaConta, EmptiesTheConversationsAndGoesBackToTheFirstPage) {
  entrar();
  guardarConversas();
  const std::string dona = sincronizacaoDaConta(*estado).contaDasConversas();
  mostrar(gtk_label_new("perfil"));
  mostrar(gtk_label_new("outra"));
  excluir();
  // The notice comes once everything here is done.
  ASSERT_TRUE(teste::esperarAte([&] { return !avisos().empty(); }));
  EXPECT_TRUE(conta.excluida);
  EXPECT_TRUE(listaDeConversas(*estado).conversations.empty());
  EXPECT_EQ(base::rodar(db->stats(dona)).conversas, 0);
  EXPECT_EQ(avisos().back(), "Conta excluída. Não sobrou nada nosso.");
  EXPECT_EQ(sincronizacaoDaConta(*estado).syncProvider(), nullptr);
  EXPECT_EQ(pilha->quantidade(), 1u);
  EXPECT_EQ(teste::textoDe(pilha->paginaAtual()), "inicio");
}

TEST_F(ExclusaoDaConta, ARefusedDeletionKeepsEverything) {
  entrar();
  guardarConversas();
  conta.falhaDaExclusao = 500;
  excluir();
  ASSERT_TRUE(teste::esperarAte([&] { return gtk_widget_is_visible(d("excluir-erro")); }));
  gtk_widget_destroy(dialogo());
  teste::girar(30ms);
  EXPECT_EQ(listaDeConversas(*estado).conversations.size(), 2u);
  EXPECT_NE(sincronizacaoDaConta(*estado).syncProvider(), nullptr);
}

} // namespace
