// The MCP pill of the compose box and the selector it opens, over a real
// state: each row's status and control, a pinned conversation, ZU.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>

#include <nlohmann/json.hpp>

#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "core/mcp/mcp.hpp"
#include "data/banco/db.hpp"
#include "data/preferencias/store.hpp"
#include "tests/comum/laco.hpp"
#include "tests/ui/compositor/apoio_compositor.hpp"
#include "tests/ui/vista/widgets.hpp"

namespace zerezi {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using teste::achar;

class SeletorMcp : public teste::PaginaComCompositor {
protected:
  void SetUp() override {
    PaginaComCompositor::SetUp();
    limpar();
    base::rodar(store->setServidoresMcp(
        json::array({{{"nome", "Arquivos"}, {"slug", "fs"}, {"url", "http://127.0.0.1:9/mcp"}},
                     {{"nome", "Planilhas"}, {"slug", "pl"}, {"url", "http://127.0.0.1:9/pl"}},
                     {{"nome", "Outro PC"}, {"slug", "op"}, {"comando", "npx op"}, {"referencia_local", true}},
                     {{"nome", "Parado"}, {"slug", "off"}, {"url", "http://127.0.0.1:9/off"}, {"ligado", false}},
                     {{"nome", "Só"}, {"slug", "so"}, {"comando", "npx so"}, {"exclusivo", true}}})
            .dump()));
    auto& mcp = Mcp::instance();
    mcp.estados["fs"] = EstadoMcp::pronto;
    mcp.ferramentas["fs"] = {FerramentaMcp{"fs", "ler", "", ValorJson(), false},
                             FerramentaMcp{"fs", "gravar", "", ValorJson(), false}};
    mcp.estados["pl"] = EstadoMcp::erro;
    mcp.erros["pl"] = "Exception:  recusou a conexão";
    mcp.estados["so"] = EstadoMcp::conectando;
  }
  void TearDown() override {
    limpar();
    PaginaComCompositor::TearDown();
  }
  static void limpar() {
    auto& mcp = Mcp::instance();
    mcp.estados.clear();
    mcp.erros.clear();
    mcp.ferramentas.clear();
  }
  GtkWidget* pilula() { return achar(pagina, "pastilha-mcp"); }
  void abrirSeletor() {
    ASSERT_NE(pilula(), nullptr);
    gtk_button_clicked(GTK_BUTTON(pilula()));
    ASSERT_TRUE(teste::esperarAte([&] { return achar(janela, "seletor-mcp-da-conversa") != nullptr; }));
  }
  void fecharSeletor() {
    gtk_widget_destroy(gtk_widget_get_ancestor(achar(janela, "seletor-mcp-da-conversa"), GTK_TYPE_POPOVER));
    teste::girar(30ms);
  }
  std::string estadoDe(const std::string& slug) { return teste::textoDe(achar(janela, "mcp-conversa-estado-" + slug)); }
  GtkWidget* controle(const std::string& slug) { return achar(janela, "mcp-conversa-" + slug); }
  std::string nomeLido(GtkWidget* w) { return atk_object_get_name(gtk_widget_get_accessible(w)); }
};

TEST_F(SeletorMcp, EachRowSaysWhatTheServerIsDoingAndWhetherItCanBeChosen) {
  abrirPagina();
  abrirSeletor();
  EXPECT_EQ(teste::textoDe(achar(janela, "mcp-conversa-contador")), "0/5");
  struct Linha {
    const char* slug;
    std::string estado;
    bool podeLigar;
  };
  const std::vector<Linha> linhas = {
      {"fs", "2 ferramentas", true},
      {"pl", "recusou a conexão", true},
      {"op",
       "Requer o computador onde foi instalado · Este MCP usa um processo instalado em outro computador. Abra o chat "
       "naquele computador para usá-lo.",
       false},
      {"off", "Desligado em Habilidades · Ative este servidor em Ajustes > Habilidades > MCP.", false},
      {"so", "Conectando… · Uso exclusivo", true},
  };
  for (const auto& l : linhas) {
    EXPECT_EQ(estadoDe(l.slug), l.estado) << l.slug;
    GtkWidget* c = controle(l.slug);
    ASSERT_TRUE(c && GTK_IS_SWITCH(c)) << l.slug;
    EXPECT_EQ(gtk_widget_get_sensitive(c) != FALSE, l.podeLigar) << l.slug;
    EXPECT_FALSE(nomeLido(c).empty()) << l.slug << ": a switch is named for screen readers";
  }
  EXPECT_EQ(nomeLido(controle("fs")), "Arquivos");
  EXPECT_EQ(teste::controlesMalNomeados(achar(janela, "seletor-mcp-da-conversa")), std::vector<std::string>{});

  // Switched on: stored, counted, and the pill lights up with its label.
  gtk_switch_set_active(GTK_SWITCH(controle("fs")), TRUE);
  ASSERT_TRUE(teste::esperarAte([&] { return teste::textoDe(achar(janela, "mcp-conversa-contador")) == "1/5"; }));
  EXPECT_EQ(store->mcpsPorConversa()[conversa->id()], std::vector<std::string>{"fs"});
  fecharSeletor();
  ASSERT_TRUE(teste::esperarAte([&] {
    GtkWidget* p = pilula();
    return p && teste::textoDe(achar(p, "pastilha-compositor-rotulo")) == "MCP";
  }));
  EXPECT_EQ(gtk_widget_get_tooltip_text(pilula()), std::string("Escolher MCPs desta conversa (1)"));
}

// A server's error of one long unbroken word, followed by the last lines
// of its stderr, used to widen the panel past the window.
TEST_F(SeletorMcp, ALongErrorBreaksInsideThePanelAndIsWholeInItsTooltip) {
  std::string erro = "O comando do servidor MCP não foi encontrado (código 127). Últimas linhas de erro do servidor:";
  for (int i = 0; i < 8; ++i) erro += "\n/bin/sh: 1: /opt/" + std::string(300, 'x') + std::to_string(i) + ": not found";
  Mcp::instance().erros["pl"] = "Exception: " + erro;
  abrirPagina();
  abrirSeletor();
  GtkWidget* painel = achar(janela, "seletor-mcp-da-conversa");
  GtkWidget* estado = achar(janela, "mcp-conversa-estado-pl");
  ASSERT_NE(estado, nullptr);
  teste::girar(50ms);
  GtkAllocation p{}, e{};
  gtk_widget_get_allocation(painel, &p);
  gtk_widget_get_allocation(estado, &e);
  EXPECT_LE(p.width, 420);
  EXPECT_LE(e.width, p.width);
  EXPECT_LT(e.height, 120) << "a few lines, not the whole text";
  gchar* dica = gtk_widget_get_tooltip_text(estado);
  EXPECT_EQ(dica ? std::string(dica) : std::string(), erro);
  g_free(dica);
  // The switch beside it is still inside the panel.
  GtkAllocation c{};
  gtk_widget_get_allocation(controle("pl"), &c);
  int x = 0, y = 0;
  gtk_widget_translate_coordinates(controle("pl"), painel, 0, 0, &x, &y);
  EXPECT_LE(x + c.width, p.width);
}

TEST_F(SeletorMcp, APinnedConversationLocksItsServerAndOffersANewConversationForAnother) {
  base::rodar(store->setMcpsPorConversa({{conversa->id(), {"fs"}}}));
  base::rodar(store->setMcpsCravados({{conversa->id(), {"fs"}}}));
  abrirPagina();
  EXPECT_EQ(gtk_widget_get_tooltip_text(pilula()), std::string("MCP fixo nesta conversa"));
  abrirSeletor();
  ASSERT_NE(achar(janela, "mcp-conversa-trava"), nullptr);
  EXPECT_TRUE(GTK_IS_IMAGE(controle("fs"))) << "nothing to change on a pinned server";
  EXPECT_NE(estadoDe("fs").find("Fixo nesta conversa"), std::string::npos);
  GtkWidget* nova = controle("pl");
  ASSERT_TRUE(nova && GTK_IS_BUTTON(nova) && !GTK_IS_SWITCH(nova)) << "a second system server needs a new chat";
  EXPECT_EQ(teste::textoDe(nova), "Nova conversa");
  EXPECT_FALSE(gtk_widget_get_sensitive(controle("op"))) << "blocked, so no new chat either";
  ASSERT_NE(achar(janela, "mcp-conversa-nova"), nullptr);

  gtk_button_clicked(GTK_BUTTON(nova));
  ASSERT_TRUE(teste::esperarAte([&] { return !nucleo(*estado).current; })) << "a new blank chat";
  EXPECT_EQ(achar(janela, "seletor-mcp-da-conversa"), nullptr) << "the panel closed";
  EXPECT_TRUE(teste::esperarAte([&] { return store->mcpsPorConversa()[""] == std::vector<std::string>{"pl"}; }))
      << "the new chat starts with the server";
}

TEST_F(SeletorMcp, AZuConversationShowsOnlyTheNotice) {
  abrirPagina();
  abrirSeletor();
  nucleo(*estado).current->zu = true;
  nucleo(*estado).notifyListeners();
  ASSERT_TRUE(teste::esperarAte([&] { return achar(janela, "aviso-mcp") != nullptr; }));
  EXPECT_EQ(controle("fs"), nullptr);
  EXPECT_EQ(achar(janela, "mcp-conversa-trava"), nullptr);
}

} // namespace
} // namespace zerezi
