#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/estado/nucleo/familia.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "app/estado/app_state.hpp"
#include "data/banco/db.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "tests/comum/laco.hpp"
#include "tests/ui/menu_da_mensagem/janela_com_estado.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/mensagem/message_view.hpp"

using namespace zerezi;
using namespace std::chrono_literals;
using teste::achar;

namespace {

struct MenuDaMensagem : teste::JanelaComEstado {
  GtkWidget* mostrar(const Message& m) {
    EntradasDaMensagem e;
    e.message = &m;
    e.aoAgir = [this](const std::string& c) { codigos.push_back(c); };
    return mostrarVista(e);
  }
  // Opens the menu through the message's "Mais" button and gives its items.
  std::vector<GtkWidget*> abrirMenu(GtkWidget* vista) {
    GtkWidget* mais = achar(vista, "mais-da-mensagem");
    EXPECT_NE(mais, nullptr);
    if (!mais) return {};
    gtk_button_clicked(GTK_BUTTON(mais));
    teste::girar(5ms);
    return itensDe(ultimoMenu(mais));
  }
  static GtkWidget* ultimoMenu(GtkWidget* ancora) {
    GList* menus = gtk_menu_get_for_attach_widget(ancora);
    // The newest menu comes first.
    GtkWidget* m = menus ? GTK_WIDGET(menus->data) : nullptr;
    return m;
  }
  static std::vector<GtkWidget*> itensDe(GtkWidget* menu) {
    std::vector<GtkWidget*> r;
    if (!menu) return r;
    GList* filhos = gtk_container_get_children(GTK_CONTAINER(menu));
    for (GList* f = filhos; f; f = f->next) r.push_back(GTK_WIDGET(f->data));
    g_list_free(filhos);
    return r;
  }
  static std::vector<std::string> nomes(const std::vector<GtkWidget*>& itens) {
    std::vector<std::string> r;
    for (GtkWidget* i : itens) r.push_back(gtk_widget_get_name(i));
    return r;
  }
  static GtkWidget* item(const std::vector<GtkWidget*>& itens, const std::string& nome) {
    for (GtkWidget* i : itens)
      if (nome == gtk_widget_get_name(i)) return i;
    return nullptr;
  }
  std::string areaDeTransferencia() {
    teste::girar(5ms);
    gchar* s = gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
    std::string r = s ? s : "";
    g_free(s);
    return r;
  }
  Message mensagem(const std::string& papel, const std::string& texto) {
    Message m("m" + std::to_string(++n), "c1", papel, {ContentPart::text(texto)}, 1000, 46000);
    m.status = "completed";
    return m;
  }

  // Menus alive anywhere: each one lives in a toplevel window of its own.
  static int menusVivos() {
    int n = 0;
    GList* topos = gtk_window_list_toplevels();
    for (GList* t = topos; t; t = t->next)
      if (GTK_IS_MENU(gtk_bin_get_child(GTK_BIN(t->data)))) ++n;
    g_list_free(topos);
    return n;
  }

  std::vector<std::string> codigos;
  int n = 0;
};

using Nomes = std::vector<std::string>;

TEST_F(MenuDaMensagem, EntradasPorPapel) {
  Message usuario = mensagem("user", "Olá, veja https://exemplo.com/a.");
  EXPECT_EQ(nomes(abrirMenu(mostrar(usuario))), (Nomes{"menu-copy", "menu-copy_link", "menu-citar", "menu-criar_tarefa",
                                                         "menu-fixar_pessoal", "menu-edit", "menu-delete"}));
  Message resposta = mensagem("assistant", "Sem links.");
  EXPECT_EQ(nomes(abrirMenu(mostrar(resposta))),
            (Nomes{"menu-copy", "menu-citar", "menu-criar_tarefa", "menu-fixar_pessoal", "menu-regenerate", "menu-delete"}));
}

// Opened before its window is on screen, the menu is not created (it could
// never show nor close); once the window shows, the same button opens it.
TEST_F(MenuDaMensagem, AntesDaJanelaAparecerNaoFicaMenu) {
  struct Caso {
    const char* nome;
    bool numaJanela;
  };
  for (const Caso c : {Caso{"solta", false}, Caso{"janela ainda escondida", true}}) {
    SCOPED_TRACE(c.nome);
    const int antes = menusVivos();
    Message resposta = mensagem("assistant", "Texto");
    EntradasDaMensagem e;
    e.message = &resposta;
    GtkWidget* v = GTK_WIDGET(g_object_ref_sink(MessageView(*estado, e)));
    GtkWidget* outra = nullptr;
    if (c.numaJanela) {
      outra = gtk_window_new(GTK_WINDOW_TOPLEVEL);
      gtk_container_add(GTK_CONTAINER(outra), v);
    }
    GtkWidget* mais = achar(v, "mais-da-mensagem");
    ASSERT_NE(mais, nullptr);
    gtk_button_clicked(GTK_BUTTON(mais));
    teste::girar(10ms);
    EXPECT_EQ(ultimoMenu(mais), nullptr);
    EXPECT_EQ(menusVivos(), antes);

    if (outra) {
      gtk_widget_show_all(outra);
      teste::girar(20ms);
      gtk_button_clicked(GTK_BUTTON(mais));
      teste::girar(10ms);
      GtkWidget* menu = ultimoMenu(mais);
      ASSERT_NE(menu, nullptr);
      EXPECT_TRUE(gtk_widget_get_mapped(menu));
      EXPECT_EQ(menusVivos(), antes + 1);
      gtk_menu_shell_deactivate(GTK_MENU_SHELL(menu));
      // Closing destroys the menu on a later turn of the loop.
      EXPECT_TRUE(teste::esperarAte([&] { return menusVivos() == antes; }));
      gtk_widget_destroy(outra);
    } else {
      gtk_widget_destroy(v);
    }
    g_object_unref(v);
    teste::girar(5ms);
  }
}

TEST_F(MenuDaMensagem, CopiaOTextoPublicoEOLink) {
  Message resposta = mensagem("assistant",
                              "<zerezi_contexto_interno tipo=\"x\">\nsegredo\n</zerezi_contexto_interno>\nVeja https://exemplo.com/a.");
  GtkWidget* v = mostrar(resposta);
  auto itens = abrirMenu(v);
  gtk_menu_item_activate(GTK_MENU_ITEM(item(itens, "menu-copy")));
  const std::string copiado = areaDeTransferencia();
  EXPECT_NE(copiado.find("Veja https://exemplo.com/a."), std::string::npos);
  EXPECT_EQ(copiado.find("segredo"), std::string::npos);

  itens = abrirMenu(v);
  gtk_menu_item_activate(GTK_MENU_ITEM(item(itens, "menu-copy_link")));
  EXPECT_EQ(areaDeTransferencia(), "https://exemplo.com/a");
}

TEST_F(MenuDaMensagem, VariosLinksAbremUmSegundoMenu) {
  Message resposta = mensagem("assistant", "Um https://a.com e outro https://b.org/x e https://a.com de novo");
  GtkWidget* v = mostrar(resposta);
  gtk_menu_item_activate(GTK_MENU_ITEM(item(abrirMenu(v), "menu-copy_link")));
  teste::girar(5ms);
  const auto links = itensDe(ultimoMenu(v));
  ASSERT_EQ(links.size(), 2u);
  gtk_menu_item_activate(GTK_MENU_ITEM(links[1]));
  EXPECT_EQ(areaDeTransferencia(), "https://b.org/x");
}

TEST_F(MenuDaMensagem, ApagarSoDepoisDeConfirmar) {
  Message resposta = mensagem("assistant", "Texto");
  GtkWidget* v = mostrar(resposta);
  for (int resposta_ : {GTK_RESPONSE_CANCEL, GTK_RESPONSE_DELETE_EVENT, GTK_RESPONSE_ACCEPT}) {
    gtk_menu_item_activate(GTK_MENU_ITEM(item(abrirMenu(v), "menu-delete")));
    teste::girar(5ms);
    GtkWidget* d = teste::janelaChamada("dialogo-apagar-mensagem");
    ASSERT_NE(d, nullptr);
    gtk_dialog_response(GTK_DIALOG(d), resposta_);
    teste::girar(5ms);
    EXPECT_EQ(codigos, resposta_ == GTK_RESPONSE_ACCEPT ? Nomes{"delete"} : Nomes{}) << resposta_;
  }
}

TEST_F(MenuDaMensagem, TrocaDeContaDescartaAEscolha) {
  Message resposta = mensagem("assistant", "Texto");
  GtkWidget* v = mostrar(resposta);
  const auto itens = abrirMenu(v);
  base::disparar(nucleo(*estado).store.setContaLocal("outra@exemplo.com"), "trocar de conta");
  teste::girar(10ms);
  gtk_menu_item_activate(GTK_MENU_ITEM(item(itens, "menu-citar")));
  EXPECT_TRUE(codigos.empty());
}

TEST_F(MenuDaMensagem, FixarAlternaEOMenuMostraOEstado) {
  Message resposta = mensagem("assistant", "Texto");
  // Only a message the database holds in a conversation of this account is pinned.
  base::rodar(db->upsertConversation(Conversation("c1", estado->contaDasConversas(), "", "", "C", 1000, 1000)));
  base::rodar(db->upsertMessage(resposta));
  GtkWidget* v = mostrar(resposta);
  gtk_menu_item_activate(GTK_MENU_ITEM(item(abrirMenu(v), "menu-fixar_pessoal")));
  teste::girar(20ms);
  EXPECT_EQ(nucleo(*estado).store.mensagensFixadas("c1").count(resposta.id()), 1u);
  GtkWidget* fixar = item(abrirMenu(v), "menu-fixar_pessoal");
  const auto rotulos = teste::todos(fixar, [](GtkWidget* w) { return GTK_IS_LABEL(w); });
  ASSERT_EQ(rotulos.size(), 1u);
  EXPECT_EQ(teste::textoDe(rotulos[0]), "Desafixar mensagem");
  gtk_menu_item_activate(GTK_MENU_ITEM(fixar));
  teste::girar(20ms);
  EXPECT_EQ(nucleo(*estado).store.mensagensFixadas("c1").count(resposta.id()), 0u);
  EXPECT_TRUE(codigos.empty());
}

} // namespace
