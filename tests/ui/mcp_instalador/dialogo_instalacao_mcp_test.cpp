// The MCP install dialog: a result continues with the command line, a
// failure offers retry and close, and nothing closes it while it installs.
#include "ui/mcp_instalador/dialogo_instalacao_mcp.hpp"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/mcp_loja/instalador_mcp.hpp"
#include "core/mcp_loja/loja_mcp.hpp"
#include "tests/comum/laco.hpp"
#include "tests/core/mcp_loja/apoio_da_loja.hpp"
#include "tests/core/oficial/apoio_do_oficial.hpp"
#include "tests/ui/vista/widgets.hpp"

using namespace zerezi;
using namespace std::chrono_literals;
using teste::achar;
using teste::textoDe;

namespace {

using JsonDoDialogoMcp = nlohmann::ordered_json;

// A curated local entry; `npm` makes it an npm package to install.
ItemDaLoja itemDoDialogoMcp(bool npm, bool curada = true) {
  JsonDoDialogoMcp j = {{"slug", "arquivos"},
                        {"nome", "Arquivos"},
                        {"visibilidade", "publica"},
                        {"comando", " node servidor.js --x "},
                        {"ferramentas", {{{"nome", "ler"}, {"acesso", "leitura"}, {"evidencia", "src"}}}}};
  if (npm) {
    j["pacote_npm"] = "arquivos";
    j["versao_npm"] = "1.0.0";
    j["bin_npm"] = "arquivos";
  }
  if (curada) {
    j["curadoria"] = teste::curadoriaAprovadaDaLoja();
  }
  return ItemDaLoja::fromJson(ValorJson(j));
}

void teclarEscapeNoDialogoMcp(GtkWidget* janela) {
  GdkEvent* e = gdk_event_new(GDK_KEY_PRESS);
  e->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(janela)));
  e->key.keyval = GDK_KEY_Escape;
  gtk_widget_event(janela, e);
  gdk_event_free(e);
}

struct DialogoInstalacaoMcpTest : ::testing::Test {
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void TearDown() override {
    if (GtkWidget* p = teste::janelaChamada("instalacao-mcp")) gtk_widget_destroy(p);
    teste::girar(30ms);
  }
  GtkWidget* abrir(ItemDaLoja item) {
    auto f = fim;
    base::disparar(
        [](ItemDaLoja item, std::shared_ptr<std::optional<std::optional<std::string>>> f) -> base::Tarefa<void> {
          const std::string comando = item.comando;
          auto d = abrirDialogoInstalacaoMcp(nullptr, std::move(item), comando);
          *f = co_await std::move(d);
        }(std::move(item), f),
        "abrir o diálogo do MCP");
    GtkWidget* d = nullptr;
    teste::esperarAte([&] { return (d = teste::janelaChamada("instalacao-mcp")) != nullptr; });
    return d;
  }
  bool visivel(GtkWidget* d, const char* nome) { return gtk_widget_get_visible(achar(d, nome)); }
  std::shared_ptr<std::optional<std::optional<std::string>>> fim =
      std::make_shared<std::optional<std::optional<std::string>>>();
};

TEST_F(DialogoInstalacaoMcpTest, AResultContinuesWithTheCommandLine) {
  GtkWidget* d = abrir(itemDoDialogoMcp(false));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(textoDe(achar(d, "instalacao-mcp-titulo")), "Instalar Arquivos");
  ASSERT_TRUE(teste::esperarAte([&] { return visivel(d, "instalacao-mcp-continuar"); }));
  EXPECT_EQ(textoDe(achar(d, "instalacao-mcp-estado")), "Pacote instalado");
  EXPECT_DOUBLE_EQ(gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(achar(d, "instalacao-mcp-barra"))), 1.0);
  EXPECT_FALSE(visivel(d, "instalacao-mcp-tentar"));
  EXPECT_FALSE(visivel(d, "instalacao-mcp-fechar"));
  EXPECT_FALSE(visivel(d, "instalacao-mcp-dica"));
  EXPECT_TRUE(teste::controlesMalNomeados(d).empty());
  gtk_button_clicked(GTK_BUTTON(achar(d, "instalacao-mcp-continuar")));
  ASSERT_TRUE(teste::esperarAte([&] { return fim->has_value(); }));
  EXPECT_EQ(**fim, std::optional<std::string>("node servidor.js --x"));
}

TEST_F(DialogoInstalacaoMcpTest, AFailureOffersRetryAndEscapeThenClosesWithNothing) {
  GtkWidget* d = abrir(itemDoDialogoMcp(false, false));
  ASSERT_NE(d, nullptr);
  ASSERT_TRUE(teste::esperarAte([&] { return visivel(d, "instalacao-mcp-tentar"); }));
  EXPECT_EQ(textoDe(achar(d, "instalacao-mcp-estado")), "A instalação não terminou");
  EXPECT_EQ(textoDe(achar(d, "instalacao-mcp-detalhe")), "Em implementação");
  EXPECT_TRUE(visivel(d, "instalacao-mcp-fechar"));
  EXPECT_FALSE(visivel(d, "instalacao-mcp-continuar"));
  gtk_button_clicked(GTK_BUTTON(achar(d, "instalacao-mcp-tentar")));
  ASSERT_TRUE(teste::esperarAte([&] { return visivel(d, "instalacao-mcp-tentar"); }));
  EXPECT_EQ(textoDe(achar(d, "instalacao-mcp-detalhe")), "Em implementação");
  teclarEscapeNoDialogoMcp(d);
  ASSERT_TRUE(teste::esperarAte([&] { return fim->has_value(); }));
  EXPECT_EQ(**fim, std::nullopt);
}

TEST_F(DialogoInstalacaoMcpTest, NothingClosesItWhileItInstalls) {
  teste::PathFalso path;
  path.script("node", "sleep 1; echo v22.0.0");
  const std::string registroAntes = InstaladorMcpLocal::registry();
  InstaladorMcpLocal::registry() = "https://127.0.0.1:1";
  GtkWidget* d = abrir(itemDoDialogoMcp(true));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(textoDe(achar(d, "instalacao-mcp-estado")), "Preparando instalação");
  EXPECT_TRUE(visivel(d, "instalacao-mcp-dica"));
  for (const char* botao : {"instalacao-mcp-tentar", "instalacao-mcp-fechar", "instalacao-mcp-continuar"})
    EXPECT_FALSE(visivel(d, botao)) << botao;
  teclarEscapeNoDialogoMcp(d);
  teste::girar(100ms);
  EXPECT_FALSE(fim->has_value()) << "Escape closed a running install";
  EXPECT_EQ(teste::janelaChamada("instalacao-mcp"), d);
  // The registry cannot be reached: the run ends with its error, then closes.
  ASSERT_TRUE(teste::esperarAte([&] { return visivel(d, "instalacao-mcp-fechar"); }, 15s));
  EXPECT_FALSE(textoDe(achar(d, "instalacao-mcp-detalhe")).empty());
  gtk_button_clicked(GTK_BUTTON(achar(d, "instalacao-mcp-fechar")));
  ASSERT_TRUE(teste::esperarAte([&] { return fim->has_value(); }));
  EXPECT_EQ(**fim, std::nullopt);
  InstaladorMcpLocal::registry() = registroAntes;
}

TEST(BytesDaInstalacaoMcpTest, UnitsWithOneDecimalAndAPoint) {
  struct Caso {
    std::int64_t n;
    const char* texto;
  };
  const Caso casos[] = {{0, "0 B"},           {1023, "1023 B"},        {1024, "1.0 KB"},
                        {1536, "1.5 KB"},     {1048575, "1024.0 KB"},  {1048576, "1.0 MB"},
                        {5 * 1048576 + 104858, "5.1 MB"}};
  for (const auto& c : casos) EXPECT_EQ(bytesDaInstalacaoMcp(c.n), c.texto) << c.n;
}

} // namespace
