// A server's detail sheet: its tool search, its counts and what it offers
// for a server that only refers to another computer's command.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <tuple>

#include "tests/ui/mcp_servidores/apoio.hpp"
#include "textos/idioma.hpp"

using namespace zerezi;

namespace {

struct FichaDeServidorMcp : teste::TelaDoMcp {
  GtkWidget* abrir(const ServidorMcp& s) {
    abrirFichaDoServidorMcp(*estado, janela, s);
    GtkWidget* f = nullptr;
    EXPECT_TRUE(teste::esperarAte([&] { return (f = teste::janelaChamada("mcp-ficha-compacta")) != nullptr; }));
    return f;
  }
  // The tools' names in reading order: row by row, left to right.
  static std::vector<std::string> ferramentasNaGrade(GtkWidget* f, int* colunas = nullptr) {
    GtkWidget* grade = teste::achar(f, "mcp-ferramentas-grade-compacta");
    std::vector<std::tuple<int, int, std::string>> lidas;
    if (grade)
      for (GtkWidget* x : teste::todos(grade, [](GtkWidget* x) { return std::string("mcp-ferramenta") == gtk_widget_get_name(x); })) {
        int coluna = 0, linha = 0;
        gtk_container_child_get(GTK_CONTAINER(grade), x, "left-attach", &coluna, "top-attach", &linha, nullptr);
        lidas.emplace_back(linha, coluna, teste::textoDe(teste::achar(x, "mcp-ferramenta-nome")));
        if (colunas) *colunas = std::max(*colunas, coluna + 1);
      }
    std::sort(lidas.begin(), lidas.end());
    std::vector<std::string> r;
    for (auto& l : lidas) r.push_back(std::get<2>(l));
    return r;
  }
  static std::string titulo(GtkWidget* f) { return teste::textoDe(teste::achar(f, "mcp-ficha-ferramentas-titulo")); }
};

TEST_F(FichaDeServidorMcp, TheSearchMatchesNameAndDescriptionWhileTheHeaderKeepsTheTotal) {
  auto s = servidor("Banco", "banco");
  Mcp::instance().servidores = {s};
  ferramentas("banco", {{"consultar", "Roda uma consulta SQL"}, {"listar_tabelas", "Mostra as tabelas"},
                        {"backup", "  "}});
  GtkWidget* f = abrir(s);
  const std::string total = std::string("3 ") + t("ferramentas");
  EXPECT_EQ(teste::textoDe(teste::achar(f, "mcp-ficha-total")), total);
  const std::string cabeca = t("O que ele sabe fazer");
  struct Caso {
    const char* busca;
    std::vector<std::string> achadas;
  } casos[] = {
      {"", {"consultar", "listar_tabelas", "backup"}},
      {"  SQL ", {"consultar"}},
      {"tabelas", {"listar_tabelas"}},
      {"nada disso", {}},
  };
  int colunas = 0;
  ferramentasNaGrade(f, &colunas);
  EXPECT_EQ(colunas, 2) << "a window 1100 wide shows two columns";
  GtkWidget* busca = teste::achar(f, "mcp-ficha-busca");
  ASSERT_TRUE(busca);
  for (const auto& c : casos) {
    gtk_entry_set_text(GTK_ENTRY(busca), c.busca);
    EXPECT_EQ(ferramentasNaGrade(f), c.achadas) << c.busca;
    EXPECT_EQ(titulo(f), cabeca + " (" + std::to_string(c.achadas.size()) + ")") << c.busca;
    EXPECT_EQ(teste::achar(f, "mcp-ficha-sem-ferramentas") != nullptr, c.achadas.empty()) << c.busca;
    EXPECT_EQ(teste::textoDe(teste::achar(f, "mcp-ficha-total")), total);
  }
  EXPECT_EQ(teste::textoDe(teste::achar(f, "mcp-ficha-onde")), "https://banco.exemplo/mcp");
  EXPECT_TRUE(teste::achar(f, "mcp-ficha-editar"));
  EXPECT_TRUE(teste::controlesMalNomeados(f).empty()) << testing::PrintToString(teste::controlesMalNomeados(f));
}

TEST_F(FichaDeServidorMcp, WithoutToolsThereIsNoSearchAndAReferenceCannotBeEdited) {
  auto s = servidor("Longe", "longe");
  s.referenciaLocal = true;
  s.comando = "mcp-em-outro-lugar";
  s.exclusivo = true;
  GtkWidget* f = abrir(s);
  EXPECT_EQ(teste::textoDe(teste::achar(f, "mcp-ficha-total")), std::string("0 ") + t("ferramentas"));
  EXPECT_EQ(titulo(f), std::string(t("O que ele sabe fazer")) + " (0)");
  EXPECT_FALSE(teste::achar(f, "mcp-ficha-busca"));
  EXPECT_EQ(teste::textoDe(teste::achar(f, "mcp-ficha-sem-ferramentas")),
            t("Nenhuma ferramenta listada. O servidor pode estar desligado, fora do ar, ou ainda não respondeu."));
  EXPECT_EQ(teste::textoDe(teste::achar(f, "mcp-ficha-onde")), t("O comando permanece somente no computador de origem."));
  EXPECT_FALSE(teste::achar(f, "mcp-ficha-editar"));
  EXPECT_TRUE(teste::achar(f, "mcp-ficha-renomear"));
  // Without the event tools there is no way to their notifications.
  EXPECT_FALSE(teste::achar(f, "mcp-eventos-abrir"));
}

TEST_F(FichaDeServidorMcp, EditOpensTheFormForThisServerAfterTheSheetCloses) {
  auto s = servidor("Docs", "docs");
  Mcp::instance().servidores = {s};
  GtkWidget* f = abrir(s);
  gtk_button_clicked(GTK_BUTTON(teste::achar(f, "mcp-ficha-editar")));
  GtkWidget* form = nullptr;
  ASSERT_TRUE(teste::esperarAte([&] { return (form = teste::janelaChamada("mcp-formulario")) != nullptr; }));
  EXPECT_FALSE(teste::janelaChamada("mcp-ficha-compacta"));
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(teste::achar(form, "mcp-form-nome"))), "Docs");
}

} // namespace

namespace {

TEST_F(FichaDeServidorMcp, ANarrowWindowLaysTheToolsInOneColumn) {
  gtk_window_resize(GTK_WINDOW(janela), 700, 700);
  ASSERT_TRUE(teste::esperarAte([&] {
    int l = 0, a = 0;
    gtk_window_get_size(GTK_WINDOW(janela), &l, &a);
    return l == 700;
  }));
  auto s = servidor("Banco", "banco");
  ferramentas("banco", {{"a", ""}, {"b", ""}, {"c", ""}});
  GtkWidget* f = abrir(s);
  int colunas = 0;
  EXPECT_EQ(ferramentasNaGrade(f, &colunas), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(colunas, 1);
  int largura = 0;
  gtk_widget_get_size_request(teste::achar(f, "mcp-ficha-busca"), &largura, nullptr);
  EXPECT_EQ(largura, 190);
}

} // namespace
