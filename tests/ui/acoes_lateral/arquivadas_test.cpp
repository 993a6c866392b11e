#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>

#include "app/estado/familias/operacoes_da_biblioteca.hpp"
#include "app/estado/nucleo/familia.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "data/banco/db.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/conversation.hpp"
#include "tests/comum/laco.hpp"
#include "tests/ui/acoes_lateral/apoio_acoes.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/moldura/acoes_da_lateral/conversas_arquivadas.hpp"

using namespace zerezi;
using namespace std::chrono_literals;
using teste::achar;

namespace {

class Arquivadas : public teste::AcoesTeste {
protected:
  GtkWidget* montar() {
    pagina = ConversasArquivadasPage(*estado);
    gtk_box_pack_start(GTK_BOX(lateral), pagina, TRUE, TRUE, 0);
    gtk_widget_show(pagina);
    return pagina;
  }
  void arquivar(const std::string& id) { base::rodar(store->definirConversaArquivada(id, true)); }
  bool mostra(const std::string& nome) {
    GtkWidget* w = achar(pagina, nome);
    return w && gtk_widget_get_visible(w);
  }
  void clicarComODireito(GtkWidget* linha) {
    GtkWidget* alvo = gtk_bin_get_child(GTK_BIN(linha));
    GdkEvent* e = gdk_event_new(GDK_BUTTON_PRESS);
    e->button.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(alvo)));
    e->button.button = GDK_BUTTON_SECONDARY;
    e->button.send_event = TRUE;
    gdk_event_set_device(e, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
    gtk_widget_event(alvo, e);
    gdk_event_free(e);
  }

  GtkWidget* pagina = nullptr;
};

TEST_F(Arquivadas, SemArquivadasDizQueNaoHa) {
  montar();
  EXPECT_TRUE(teste::esperarAte([&] { return mostra("arquivadas-vazia"); }));
  EXPECT_EQ(teste::textoDe(achar(pagina, "arquivadas-vazia")), "Nenhuma conversa arquivada");
}

TEST_F(Arquivadas, ListaSoAsConversasDaContaComMensagens) {
  auto boa = gravarConversaComMensagem("Guardada", 1000);
  auto vazia = gravarConversa("Sem mensagens", 2000);
  auto alheia = gravarConversaComMensagem("Alheia", 3000);
  alheia.conta = "outra@exemplo.com";
  base::rodar(db->upsertConversation(alheia));
  auto filha = gravarConversaComMensagem("Filha", 4000);
  filha.conversaPaiId = boa.id();
  base::rodar(db->upsertConversation(filha));
  for (const auto& c : {boa, vazia, alheia, filha}) arquivar(c.id());
  montar();
  ASSERT_TRUE(teste::esperarAte([&] { return mostra("arquivada-" + boa.id()); }));
  for (const auto& c : {vazia, alheia, filha}) EXPECT_EQ(achar(pagina, "arquivada-" + c.id()), nullptr) << c.title;
}

TEST_F(Arquivadas, DesarquivarPeloBotaoOuPeloMenuTiraALinha) {
  auto a = gravarConversaComMensagem("A", 1000);
  auto b = gravarConversaComMensagem("B", 2000);
  arquivar(a.id());
  arquivar(b.id());
  montar();
  ASSERT_TRUE(teste::esperarAte([&] { return mostra("arquivada-" + a.id()) && mostra("arquivada-" + b.id()); }));

  gtk_button_clicked(GTK_BUTTON(achar(pagina, "desarquivar-" + a.id())));
  EXPECT_TRUE(teste::esperarAte([&] { return !achar(pagina, "arquivada-" + a.id()) && mostra("arquivada-" + b.id()); }));
  EXPECT_FALSE(store->conversasArquivadas().contains(a.id()));
  ASSERT_TRUE(mostra("arquivada-" + b.id()));

  clicarComODireito(achar(pagina, "arquivada-" + b.id()));
  escolher("menu-com-secoes", "menu-arquivada-item-restaurar");
  EXPECT_TRUE(teste::esperarAte([&] { return mostra("arquivadas-vazia"); }));
  EXPECT_TRUE(store->conversasArquivadas().empty());
}

TEST_F(Arquivadas, AbrirNaoDesarquivaEArquivarLaForaAtualizaAPagina) {
  auto a = gravarConversaComMensagem("A", 1000);
  auto b = gravarConversaComMensagem("B", 2000);
  arquivar(a.id());
  montar();
  ASSERT_TRUE(teste::esperarAte([&] { return mostra("arquivada-" + a.id()); }));
  g_signal_emit_by_name(achar(pagina, "arquivadas-lista"), "row-activated", achar(pagina, "arquivada-" + a.id()));
  EXPECT_TRUE(teste::esperarAte([&] { return nucleo(*estado).current && nucleo(*estado).current->id() == a.id(); }));
  EXPECT_TRUE(store->conversasArquivadas().contains(a.id()));

  base::rodar(operacoesDaBiblioteca(*estado).definirConversaArquivada(b.id(), true));
  EXPECT_TRUE(teste::esperarAte([&] { return mostra("arquivada-" + b.id()); }));
}

} // namespace
