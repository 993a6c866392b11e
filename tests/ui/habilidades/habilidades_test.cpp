// The hub's MCP tab: its search and chips reach the servers section, and the
// way to the scheduled reports follows the search.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "tests/ui/mcp_servidores/apoio.hpp"
#include "textos/idioma.hpp"
#include "ui/habilidades/habilidades_page.hpp"

using namespace zerezi;

namespace {

struct AbaMcpDoHub : teste::TelaDoMcp {};

TEST_F(AbaMcpDoHub, TheSearchAndTheChipsChooseTheServersAndTheReportsEntryFollowsTheSearch) {
  auto& m = Mcp::instance();
  auto local = servidor("Arquivos", "arquivos");
  local.comando = "mcp-server-filesystem /tmp";
  m.servidores = {servidor("Docs", "docs"), local};
  ferramentas("docs", {{"buscar", "Procura no Postgres"}});
  int leituras = 0;
  GtkWidget* pagina = mostrar(HabilidadesPage(*estado, false, [&](std::string) -> base::Tarefa<ResultadoLojaMcp> {
    ++leituras;
    co_return ResultadoLojaMcp{};
  }));
  gtk_stack_set_visible_child_name(GTK_STACK(teste::achar(pagina, "habilidades-abas")), "mcp");
  ASSERT_TRUE(teste::esperarAte([&] { return linha("docs") && gtk_widget_is_visible(linha("docs")); }));
  EXPECT_TRUE(visivel("habilidades-relatorios-mcp"));
  // The entry shows its name, not an empty button.
  auto rotulos = teste::todos(w("habilidades-relatorios-mcp"), [](GtkWidget* x) { return GTK_IS_LABEL(x); });
  ASSERT_EQ(rotulos.size(), 1u);
  EXPECT_TRUE(gtk_widget_is_visible(rotulos[0]));
  EXPECT_EQ(teste::textoDe(rotulos[0]), t("Relatórios programados"));

  GtkWidget* busca = w("habilidades-busca-mcp");
  struct Caso {
    const char* busca;
    const char* chip;
    std::vector<std::string> linhas;
    bool relatorios;
  } casos[] = {
      {"postgres", "todos", {"docs"}, false},
      {"  RELAT", "todos", {}, true},
      {"", "local", {"arquivos"}, true},
      {"", "remoto", {"docs"}, true},
      {"", "ativas", {"docs", "arquivos"}, true},
      {"", "todos", {"docs", "arquivos"}, true},
  };
  for (const auto& c : casos) {
    gtk_entry_set_text(GTK_ENTRY(busca), c.busca);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(w(std::string("habilidades-filtro-mcp-") + c.chip)), TRUE);
    teste::girar(std::chrono::milliseconds(20));
    EXPECT_EQ(linhas(), c.linhas) << c.busca << " " << c.chip;
    EXPECT_EQ(visivel("habilidades-relatorios-mcp"), c.relatorios) << c.busca;
  }
  EXPECT_EQ(leituras, 1) << "the store is read once, not at every keystroke";
  EXPECT_TRUE(teste::controlesMalNomeados(pagina).empty()) << testing::PrintToString(teste::controlesMalNomeados(pagina));
}

} // namespace
