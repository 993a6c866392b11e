// The team's shared rooms as rows of the conversation sidebar: where they
// stand among the chats, what a tap and the menu ask for, the search, and
// the photos beside a shared conversation's title.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/estado/familias/lista_de_conversas.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/lateral/estado_da_lateral.hpp"
#include "base/tarefa.hpp"
#include "data/banco/db.hpp"
#include "equipe/caixa_da_equipe.hpp"
#include "equipe/telas/fotinhas_do_chat_compartilhado.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/comum/laco.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/moldura/lateral/barra_lateral.hpp"
#include "ui/moldura/lateral/ganchos_da_lateral.hpp"

namespace salas_na_lateral_teste {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using zerezi::BarraLateral;
using zerezi::CaixaDaEquipe;
using zerezi::ConversaDaCaixa;
using zerezi::GanchosDaLateral;

class SalasNaLateralNaTela : public teste::EstadoTeste {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override {
    teste::EstadoTeste::SetUp();
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), 320, 700);
    ganchosAntes = GanchosDaLateral::instance();
    auto& g = GanchosDaLateral::instance();
    g.abrirSalaCompartilhada = [this](GtkWidget*, const std::string& id) { abertas.push_back(id); };
    g.menuDaSalaCompartilhada = [this](GtkWidget*, const std::string& id, GanchosDaLateral::Ponto) {
      menus.push_back(id);
    };
  }
  void TearDown() override {
    if (janela) gtk_widget_destroy(janela);
    teste::girar(20ms);
    GanchosDaLateral::instance() = ganchosAntes;
    CaixaDaEquipe::instance().parar();
    teste::EstadoTeste::TearDown();
  }
  BarraLateral* montar() {
    GtkWidget* w = BarraLateral::criar(*estado, {});
    gtk_container_add(GTK_CONTAINER(janela), w);
    gtk_widget_show_all(janela);
    teste::girar(20ms);
    return BarraLateral::de(w);
  }
  std::vector<std::string> linhas(BarraLateral* b) {
    std::vector<std::string> r;
    for (int i = 0;; ++i) {
      GtkListBoxRow* row = gtk_list_box_get_row_at_index(GTK_LIST_BOX(b->lista()), i);
      if (!row) break;
      if (std::string k = BarraLateral::chaveNaLista(GTK_WIDGET(row)); !k.empty()) r.push_back(std::move(k));
    }
    return r;
  }
  static ConversaDaCaixa sala(const std::string& id, const std::string& nome, std::int64_t atividadeS) {
    return ConversaDaCaixa(json{{"id", id}, {"tipo", "ia"}, {"nome", nome}, {"atividade", atividadeS},
                                {"equipe_nome", "Acme"}});
  }

  GtkWidget* janela = nullptr;
  GanchosDaLateral ganchosAntes;
  std::vector<std::string> abertas, menus;
  std::int64_t t0 = zerezi::NucleoDoEstado::nowMs() - 3'600'000;
};

TEST_F(SalasNaLateralNaTela, RoomsStandAmongTheChatsByActivityAndOpenThroughTheirHooks) {
  auto antiga = gravarConversaComMensagem("antiga", t0);
  auto nova = gravarConversaComMensagem("nova", t0 + 600'000);
  base::rodar(zerezi::listaDeConversas(*estado).refreshConversations());
  BarraLateral* b = montar();
  const auto antes = linhas(b);
  ASSERT_FALSE(antes.empty());

  // One room between the two conversations, one older than both.
  CaixaDaEquipe::instance().definirConversas({sala("s-meio", "Planejamento", (t0 + 300'000) / 1000),
                                              sala("s-velha", "Arquivo morto", (t0 - 600'000) / 1000)});
  ASSERT_TRUE(teste::esperarAte([&] { return linhas(b).size() == antes.size() + 2; }, 5s));
  auto l = linhas(b);
  auto pos = [&](const std::string& k) { return std::find(l.begin(), l.end(), k) - l.begin(); };
  EXPECT_LT(pos("conversa:" + nova.id()), pos("sala:s-meio"));
  EXPECT_LT(pos("sala:s-meio"), pos("conversa:" + antiga.id()));
  EXPECT_LT(pos("conversa:" + antiga.id()), pos("sala:s-velha"));
  EXPECT_EQ(pos("sala:s-velha"), std::ptrdiff_t(l.size()) - 1);

  GtkWidget* linha = BarraLateral::linhaNaLista(b->lista(), "sala:s-meio");
  ASSERT_TRUE(linha);
  EXPECT_EQ(teste::textoDe(teste::achar(linha, "titulo-da-conversa")), "Planejamento");
  EXPECT_FALSE(gtk_list_box_row_get_selectable(GTK_LIST_BOX_ROW(linha))) << "a room is no local conversation";

  g_signal_emit_by_name(b->lista(), "row-activated", linha);
  EXPECT_EQ(abertas, (std::vector<std::string>{"s-meio"}));
  gtk_button_clicked(GTK_BUTTON(teste::achar(linha, "mais-da-sala-compartilhada")));
  EXPECT_EQ(menus, (std::vector<std::string>{"s-meio"}));

  // A room gone from the inbox leaves the list at once.
  CaixaDaEquipe::instance().definirConversas({sala("s-velha", "Arquivo morto", (t0 - 600'000) / 1000)});
  ASSERT_TRUE(teste::esperarAte([&] { return !BarraLateral::linhaNaLista(b->lista(), "sala:s-meio"); }, 5s));
  EXPECT_TRUE(BarraLateral::linhaNaLista(b->lista(), "sala:s-velha"));
}

TEST_F(SalasNaLateralNaTela, TheSearchKeepsOnlyRoomsWhoseNameHoldsIt) {
  gravarConversaComMensagem("uma", t0);
  base::rodar(zerezi::listaDeConversas(*estado).refreshConversations());
  BarraLateral* b = montar();
  CaixaDaEquipe::instance().definirConversas(
      {sala("s1", "Vendas de Março", t0 / 1000), sala("s2", "Suporte", t0 / 1000)});
  ASSERT_TRUE(teste::esperarAte([&] { return BarraLateral::linhaNaLista(b->lista(), "sala:s2") != nullptr; }, 5s));
  b->modelo().busca = "MARÇO";
  zerezi::nucleo(*estado).notifyListeners();
  ASSERT_TRUE(teste::esperarAte([&] { return !BarraLateral::linhaNaLista(b->lista(), "sala:s2"); }, 5s));
  EXPECT_TRUE(BarraLateral::linhaNaLista(b->lista(), "sala:s1"));
}

TEST_F(SalasNaLateralNaTela, ThePhotosFollowTheInboxAndHideWhenTheSharingStops) {
  auto comPessoas = [](bool ativo) {
    return ConversaDaCaixa(json{{"id", "s1"},
                                {"tipo", "ia"},
                                {"nome", "Sala"},
                                {"compartilhamento_ativo", ativo},
                                {"pessoas", json::array({{{"id", "u1"}, {"nome", "Ana"}}, {{"id", "u2"}, {"nome", "Bia"}}})}});
  };
  CaixaDaEquipe::instance().definirConversas({comPessoas(true)});
  GtkWidget* fotos = zerezi::FotinhasDoChatCompartilhado("sala_s1");
  gtk_container_add(GTK_CONTAINER(janela), fotos);
  gtk_widget_show_all(janela);
  EXPECT_STREQ(gtk_widget_get_name(fotos), "chat-compartilhado-pessoas");
  EXPECT_TRUE(gtk_widget_get_visible(fotos));
  EXPECT_TRUE(teste::achar(fotos, "pilha-de-fotos"));
  gchar* dica = gtk_widget_get_tooltip_text(fotos);
  EXPECT_STREQ(dica, "Pessoas nesta conversa\nAna\nBia");
  g_free(dica);

  CaixaDaEquipe::instance().definirConversas({comPessoas(false)});
  EXPECT_FALSE(gtk_widget_get_visible(fotos));

  // Pointed at a conversation that is not shared, and back.
  CaixaDaEquipe::instance().definirConversas({comPessoas(true)});
  EXPECT_TRUE(gtk_widget_get_visible(fotos));
  zerezi::definirConversaDasFotinhas(fotos, "outra");
  EXPECT_FALSE(gtk_widget_get_visible(fotos));
  zerezi::definirConversaDasFotinhas(fotos, "sala_s1");
  EXPECT_TRUE(gtk_widget_get_visible(fotos));
}

} // namespace
} // namespace salas_na_lateral_teste
