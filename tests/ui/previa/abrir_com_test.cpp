// Where a preview opens when the person asks: the permission gate, the
// preferred browser with its fallback, and the open-with menu, over real
// files served by the preview server.
#include <gtest/gtest.h>
#include <glib/gstdio.h>
#include <gtk/gtk.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/chat/cartoes/entrega_da_tarefa.hpp"
#include "app/janela/abertura_de_urls.hpp"
#include "base/tarefa.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/previa/previa.hpp"
#include "core/previa/servidor_previa.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/acao_da_ia.hpp"
#include "motor/canal.hpp"
#include "motor/entrada.hpp"
#include "plataforma/plugins.hpp"
#include "tests/comum/arquivos.hpp"
#include "tests/comum/laco.hpp"
#include "app/chat/cartoes/entrega_da_tarefa.hpp"
#include "data/registros/acao_da_ia.hpp"
#include "tests/comum/store_no_app.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/mensagem/cartoes/acoes_da_entrega.hpp"
#include "ui/mensagem/cartoes/linha_de_acao.hpp"
#include "ui/mensagem/codigo/codigo_realce.hpp"
#include "ui/previa/previa_page.hpp"

namespace zerezi {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class AbrirComTest : public ::testing::Test {
protected:
  // The application's services read the process's store for each test.
  teste::StoreNoApp uso_{zerezi::Store::instance()};

  static void SetUpTestSuite() {
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display";
    if (!Store::instance().pronto()) {
      char* pasta = g_dir_make_tmp("abrir-com-XXXXXX", nullptr);
      base::rodar(Store::instance().init(std::string(pasta) + "/configuracoes.json"));
      g_free(pasta);
    }
  }
  void SetUp() override {
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), 800, 600);
    GtkWidget* sobreposicao = gtk_overlay_new();
    gtk_container_add(GTK_CONTAINER(janela), sobreposicao);
    GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_container_add(GTK_CONTAINER(sobreposicao), caixa);
    ancora = gtk_button_new_with_label("testar");
    gtk_widget_set_halign(ancora, GTK_ALIGN_START);
    gtk_widget_set_valign(ancora, GTK_ALIGN_START);
    gtk_box_pack_start(GTK_BOX(caixa), ancora, FALSE, FALSE, 0);
    gtk_widget_show_all(janela);
    ASSERT_TRUE(teste::esperarAte([&] { return gtk_widget_get_mapped(ancora); }));

    std::string modelo = (std::filesystem::temp_directory_path() / "zerezi-abrir-com-XXXXXX").string();
    pasta = g_mkdtemp(modelo.data());
    fs::create_directories(pasta + "/bin");
    teste::escreverArquivo(pasta + "/index.html", "<p>oi</p>");
    pathAntes = g_getenv("PATH") ? g_getenv("PATH") : "";
    // Only this folder's browsers, then the system's.
    g_setenv("PATH", (pasta + "/bin:" + pathAntes).c_str(), TRUE);
    padraoAntes = Previa::abrirNoNavegadorPadrao();
    Previa::abrirNoNavegadorPadrao() = [this](std::string u) -> base::Tarefa<bool> {
      noPadrao.push_back(u);
      co_return padraoAbre;
    };
    base::rodar(Store::instance().gravarPermissoesDoProjeto("", "{}"));
    Permissoes::instance().carregar();
    base::rodar(Permissoes::instance().limparHistorico());
  }
  void TearDown() override {
    Previa::abrirNoNavegadorPadrao() = padraoAntes;
    g_setenv("PATH", pathAntes.c_str(), TRUE);
    base::rodar(ServidorPrevia::encerrar());
    gtk_widget_destroy(janela);
    fs::remove_all(pasta);
  }
  // The texts of the notices drawn over the window.
  bool avisou(const std::string& texto) {
    return !teste::todos(janela, [&](GtkWidget* w) {
              return GTK_IS_LABEL(w) && gtk_widget_get_mapped(w) && teste::textoDe(w) == texto;
            }).empty();
  }
  template <typename T>
  std::optional<T> rodarAte(base::Tarefa<T> tarefa, const std::function<void()>& enquanto = {}) {
    auto fim = std::make_shared<std::optional<T>>();
    base::disparar([](base::Tarefa<T> t, std::shared_ptr<std::optional<T>> fim) -> base::Tarefa<void> {
      *fim = co_await std::move(t);
    }(std::move(tarefa), fim), "teste");
    if (enquanto) enquanto();
    teste::esperarAte([&] { return fim->has_value(); }, 10s);
    return *fim;
  }
  // The entry of the menu open under the anchor, or none.
  GtkWidget* noMenu(const std::string& entrada) {
    if (!ancora) return nullptr;
    GList* menus = gtk_menu_get_for_attach_widget(ancora);
    GtkWidget* menu = menus ? GTK_WIDGET(g_list_last(menus)->data) : nullptr;
    if (!menu || !gtk_widget_get_mapped(menu)) return nullptr;
    return teste::achar(menu, entrada);
  }
  bool menuAberto() {
    return teste::esperarAte([&] { return noMenu("abrir-com-navegadorPadrao") != nullptr; });
  }
  void escolher(const std::string& entrada) {
    GtkWidget* e = nullptr;
    ASSERT_TRUE(teste::esperarAte([&] { return (e = noMenu(entrada)) != nullptr; })) << entrada;
    GtkWidget* menu = gtk_widget_get_parent(e);
    gtk_menu_item_activate(GTK_MENU_ITEM(e));
    gtk_menu_shell_deactivate(GTK_MENU_SHELL(menu));
  }
  std::string local() const { return "file://" + pasta + "/index.html"; }

  GtkWidget* janela = nullptr;
  GtkWidget* ancora = nullptr;
  std::string pasta, pathAntes;
  Previa::AbrirNoNavegadorPadrao padraoAntes;
  std::vector<std::string> noPadrao;
  bool padraoAbre = true;
};

// The person's own click passes anything but a denial, and is written down.
TEST_F(AbrirComTest, TheGateStopsOnlyADenialAndRecordsWhatPassed) {
  base::rodar(Permissoes::instance().definir(Capacidade::navegador, Permissao::negar));
  EXPECT_EQ(rodarAte(previa_page::testarUriNoZerezi(ancora, "http://127.0.0.1:9/x", "x")), false);
  EXPECT_TRUE(teste::esperarAte([&] { return avisou("Navegador integrado: bloqueado em Ajustes → Permissões."); }));
  EXPECT_TRUE(Permissoes::instance().historico().empty());

  base::rodar(Permissoes::instance().definir(Capacidade::navegador, Permissao::perguntar));
  bool perguntou = false;
  Permissoes::instance().aoPerguntar = [&](Capacidade, std::string) -> base::Tarefa<bool> {
    perguntou = true;
    co_return false;
  };
  // No navigator here to stand the page in: the gate's part is what counts.
  rodarAte(previa_page::testarUriNoZerezi(ancora, "http://127.0.0.1:9/x", "x"));
  Permissoes::instance().aoPerguntar = {};
  EXPECT_FALSE(perguntou);
  const auto historico = Permissoes::instance().historico();
  ASSERT_FALSE(historico.empty());
  EXPECT_EQ(historico.front().capacidade, "navegador");
  EXPECT_EQ(historico.front().detalhe, "prévia interna: http://127.0.0.1:9/x");
  EXPECT_EQ(historico.front().resultado, "aberto por você");
}

// A file that is no page goes to the desktop's program for it, an outside
// program like a browser: a denial opens nothing, anything else opens it and
// is written down.
TEST_F(AbrirComTest, AFileThatIsNoPagePassesTheGateForOutsidePrograms) {
  auto [nativo, app] = motor::Mensageiro::par();
  std::vector<std::string> abertos;
  motor::CanalDeMetodo plugin(nativo, plataforma::canalDoPlugin("abertura_de_urls"));
  plugin.definirTratador([&](motor::ChamadaDeMetodo chamada, motor::RespostaPendente r) {
    abertos.push_back(chamada.metodo + " " + (chamada.argumento.em("caminho") ? chamada.argumento.em("caminho")->texto()
                                                                               : std::string()));
    r.sucesso();
  });
  AberturaDeUrls::instance().usarMensageiro(app);
  const std::string notas = pasta + "/notas.txt";
  teste::escreverArquivo(notas, "oi");

  base::rodar(Permissoes::instance().definir(Capacidade::aplicativos, Permissao::negar));
  EXPECT_EQ(rodarAte(previa_page::testarNoDestinoPadrao(ancora, notas)), false);
  EXPECT_TRUE(teste::esperarAte(
      [&] { return avisou("Navegador e programas externos: bloqueado em Ajustes → Permissões."); }));
  teste::girar(200ms);
  EXPECT_TRUE(abertos.empty()) << abertos.front();
  EXPECT_TRUE(Permissoes::instance().historico().empty());

  base::rodar(Permissoes::instance().definir(Capacidade::aplicativos, Permissao::perguntar));
  EXPECT_EQ(rodarAte(previa_page::testarNoDestinoPadrao(ancora, notas)), true);
  EXPECT_EQ(abertos, std::vector<std::string>{"abrirArquivo " + notas});
  const auto historico = Permissoes::instance().historico();
  ASSERT_FALSE(historico.empty());
  EXPECT_EQ(historico.front().capacidade, "aplicativos");
  EXPECT_EQ(historico.front().detalhe, "abrir " + notas);
  EXPECT_EQ(historico.front().resultado, "aberto por você");
}

// A browser asked for and not installed: the default one, said so; neither: said so.
TEST_F(AbrirComTest, AMissingPreferredBrowserFallsBackToTheDefaultOne) {
  struct Caso {
    bool chrome, edge, padraoAbre;
    bool abriu;
    const char* aviso;
  } casos[] = {
      {false, true, true, true, "Edge não encontrado; abri no navegador padrão."},
      {true, false, true, true, "Chrome não encontrado; abri no navegador padrão."},
      {false, true, false, false, "Não consegui abrir o navegador."},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.aviso);
    noPadrao.clear();
    padraoAbre = c.padraoAbre;
    EXPECT_EQ(rodarAte(previa_page::testarNoNavegador(ancora, pasta + "/index.html", c.chrome, c.edge)), c.abriu);
    EXPECT_TRUE(teste::esperarAte([&] { return avisou(c.aviso); }));
    ASSERT_EQ(noPadrao.size(), 1u);
    EXPECT_TRUE(noPadrao.front().starts_with("http://127.0.0.1:")) << noPadrao.front();
  }
  // A file not there opens nothing.
  noPadrao.clear();
  EXPECT_EQ(rodarAte(previa_page::testarNoNavegador(ancora, pasta + "/sumida.html", false, true)), false);
  EXPECT_TRUE(teste::esperarAte([&] { return avisou("O arquivo não existe ainda: sumida.html"); }));
  EXPECT_TRUE(noPadrao.empty());
}

// An installed browser is offered by name and started with the served page.
TEST_F(AbrirComTest, TheMenuOffersInstalledBrowsersAndRemembersTheChoice) {
  const std::string chrome = pasta + "/bin/google-chrome";
  teste::escreverArquivo(chrome, "#!/bin/sh\nprintf '%s' \"$1\" > \"$0.tmp\"\n/bin/mv \"$0.tmp\" \"$0.args\"\n");
  fs::permissions(chrome, fs::perms::owner_all);
  EXPECT_EQ(rodarAte(previa_page::mostrarAbrirCom(ancora, local(), pasta + "/index.html"),
                     [&] { escolher("abrir-com-chrome"); }),
            true);
  ASSERT_TRUE(teste::esperarAte([&] { return fs::exists(chrome + ".args"); }));
  const std::string aberto = teste::lerArquivo(chrome + ".args");
  EXPECT_TRUE(aberto.starts_with("http://127.0.0.1:") && aberto.ends_with("/index.html")) << aberto;
  EXPECT_EQ(Store::instance().ultimoAbrirCom(), "chrome");

  // The default browser gets the page as the editor holds it, unsaved.
  EXPECT_EQ(rodarAte(previa_page::mostrarAbrirCom(ancora, local(), pasta + "/index.html",
                                                  previa_page::OpcoesDoAbrirCom{.conteudoAtual = "<p>novo</p>"}),
                     [&] { escolher("abrir-com-navegadorPadrao"); }),
            true);
  ASSERT_EQ(noPadrao.size(), 1u);
  EXPECT_EQ(Store::instance().ultimoAbrirCom(), "navegadorPadrao");
  // The remembered choice is the marked entry.
  rodarAte(previa_page::mostrarAbrirCom(ancora, "https://example.com/", std::nullopt), [&] {
    ASSERT_TRUE(menuAberto());
    auto marcado = [&](const char* e) {
      return gtk_style_context_has_class(gtk_widget_get_style_context(noMenu(e)), "marcado");
    };
    EXPECT_TRUE(marcado("abrir-com-navegadorPadrao"));
    EXPECT_FALSE(marcado("abrir-com-chrome"));
    EXPECT_FALSE(marcado("abrir-com-zerezi"));
    gtk_menu_shell_deactivate(GTK_MENU_SHELL(gtk_widget_get_parent(noMenu("abrir-com-zerezi"))));
  });
}

TEST_F(AbrirComTest, AWebLinkHasOneSectionAndALocalFileTwo) {
  struct Caso {
    std::string uri;
    std::optional<std::string> local;
    bool secaoLocal;
  } casos[] = {
      {"https://example.com/", std::nullopt, false},
      {local(), pasta + "/index.html", true},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.uri);
    const auto r = rodarAte(previa_page::mostrarAbrirCom(ancora, c.uri, c.local), [&] {
      ASSERT_TRUE(menuAberto());
      EXPECT_NE(noMenu("abrir-com-zerezi"), nullptr);
      EXPECT_EQ(noMenu("abrir-pasta") != nullptr, c.secaoLocal);
      EXPECT_EQ(noMenu("copiar-caminho") != nullptr, c.secaoLocal);
      gtk_menu_shell_deactivate(GTK_MENU_SHELL(gtk_widget_get_parent(noMenu("abrir-com-zerezi"))));
    });
    EXPECT_EQ(r, false) << "dismissed";
    EXPECT_TRUE(noPadrao.empty());
  }
  // Without a preview window, only outside browsers.
  rodarAte(previa_page::mostrarAbrirCom(ancora, "https://example.com/", std::nullopt,
                                        previa_page::OpcoesDoAbrirCom{.permitirZerezi = false}),
           [&] {
             ASSERT_TRUE(menuAberto());
             EXPECT_EQ(noMenu("abrir-com-zerezi"), nullptr);
             escolher("abrir-com-navegadorPadrao");
           });
  EXPECT_EQ(noPadrao, std::vector<std::string>{"https://example.com/"});
}

TEST_F(AbrirComTest, CopyingThePathWorksEvenForAFileJustRemoved) {
  const std::string arquivo = pasta + "/index.html";
  const auto r = rodarAte(previa_page::mostrarAbrirCom(ancora, local(), arquivo), [&] {
    ASSERT_TRUE(teste::esperarAte([&] { return noMenu("copiar-caminho") != nullptr; }));
    fs::remove(arquivo);
    escolher("copiar-caminho");
  });
  EXPECT_EQ(r, true);
  gchar* copiado = gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
  EXPECT_STREQ(copiado, arquivo.c_str());
  g_free(copiado);
}

// "Abrir pasta" starts the file manager on the file's folder, as one argument.
TEST_F(AbrirComTest, OpeningTheFolderHandsItToTheFileManager) {
  const std::string gerenciador = pasta + "/bin/xdg-open";
  teste::escreverArquivo(gerenciador, "#!/bin/sh\nprintf '%s|' \"$@\" > \"$0.tmp\"\n/bin/mv \"$0.tmp\" \"$0.args\"\n");
  fs::permissions(gerenciador, fs::perms::owner_all);
  EXPECT_EQ(rodarAte(previa_page::mostrarAbrirCom(ancora, local(), pasta + "/index.html"),
                     [&] { escolher("abrir-pasta"); }),
            true);
  ASSERT_TRUE(teste::esperarAte([&] { return fs::exists(gerenciador + ".args"); }));
  EXPECT_EQ(teste::lerArquivo(gerenciador + ".args"), pasta + "|");
  EXPECT_TRUE(noPadrao.empty());
  EXPECT_EQ(Permissoes::instance().historico().front().detalhe, "abrir pasta");
  // Refused in the settings, nothing starts.
  fs::remove(gerenciador + ".args");
  base::rodar(Permissoes::instance().definir(Capacidade::aplicativos, Permissao::negar));
  EXPECT_EQ(rodarAte(previa_page::mostrarAbrirCom(ancora, local(), pasta + "/index.html"),
                     [&] { escolher("abrir-pasta"); }),
            false);
  EXPECT_TRUE(teste::esperarAte(
      [&] { return avisou("Navegador e programas externos: bloqueado em Ajustes → Permissões."); }));
  teste::girar(100ms);
  EXPECT_FALSE(fs::exists(gerenciador + ".args"));
}

// Another account signed in while the menu is open: the choice does nothing.
TEST_F(AbrirComTest, AChoiceMadeAfterTheAccountChangedOpensNothing) {
  const std::string contaAntes = Store::instance().contaLocal();
  const auto r = rodarAte(previa_page::mostrarAbrirCom(ancora, "https://example.com/", std::nullopt), [&] {
    ASSERT_TRUE(menuAberto());
    base::rodar(Store::instance().setContaLocal(contaAntes + "-outra"));
    escolher("abrir-com-navegadorPadrao");
  });
  base::rodar(Store::instance().setContaLocal(contaAntes));
  EXPECT_EQ(r, false);
  EXPECT_TRUE(noPadrao.empty());
}

// The chat's own test buttons: the menu hangs from the pressed button with
// the remembered destination marked, and the choice gets the page through
// the preview server.
TEST_F(AbrirComTest, TheChatsTestButtonsShowTheMenuWithThePreferredDestinationMarked) {
  const std::string pagina = pasta + "/index.html";
  AcaoDaIa::Campos campos;
  campos.ferramenta = "editar_arquivo";
  campos.rotulo = "Editou index.html";
  campos.detalhe = pagina;
  campos.diferenca = "+1 -0";
  campos.ok = true;
  const AcaoDaIa editou(campos);
  cartoes::EntregaDaTarefa entrega;
  entrega.previa = pagina;
  struct Caso {
    const char* nome;
    std::function<GtkWidget*()> criar;
    const char* cabecalho; // clicked first to show the button, when set
    const char* botao;
  } casos[] = {
      {"linha de ação", [&] { return LinhaDeAcao({&editou, false}); }, "cabecalho-da-acao", "testar-no-navegador"},
      {"entrega", [&] { return AcoesDaEntrega(entrega, {}); }, nullptr, "conclusao-testar-navegador"},
      {"bloco de código", [] { return BlocoDeCodigo("html", "<p>do bloco</p>"); }, nullptr,
       "bloco_de_codigo_previa"},
  };
  GtkWidget* caixa = gtk_widget_get_parent(ancora);
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    base::rodar(Store::instance().setUltimoAbrirCom("zerezi"));
    noPadrao.clear();
    GtkWidget* w = c.criar();
    gtk_box_pack_start(GTK_BOX(caixa), w, FALSE, FALSE, 0);
    gtk_widget_show_all(w);
    if (c.cabecalho) {
      GtkWidget* cabecalho = teste::achar(w, c.cabecalho);
      ASSERT_NE(cabecalho, nullptr);
      gtk_button_clicked(GTK_BUTTON(cabecalho));
    }
    GtkWidget* botao = nullptr;
    ASSERT_TRUE(teste::esperarAte([&] { return (botao = teste::achar(w, c.botao)) && gtk_widget_get_mapped(botao); }));
    ancora = botao;
    gtk_button_clicked(GTK_BUTTON(botao));
    ASSERT_TRUE(menuAberto());
    EXPECT_NE(noMenu("abrir-com-zerezi"), nullptr);
    EXPECT_TRUE(gtk_style_context_has_class(gtk_widget_get_style_context(noMenu("abrir-com-zerezi")), "marcado"));
    EXPECT_FALSE(gtk_style_context_has_class(gtk_widget_get_style_context(noMenu("abrir-com-navegadorPadrao")),
                                             "marcado"));
    escolher("abrir-com-navegadorPadrao");
    ASSERT_TRUE(teste::esperarAte([&] { return !noPadrao.empty(); }));
    EXPECT_TRUE(noPadrao.front().starts_with("http://127.0.0.1:")) << noPadrao.front();
    EXPECT_TRUE(teste::esperarAte([&] { return Store::instance().ultimoAbrirCom() == "navegadorPadrao"; }));
    gtk_widget_destroy(w);
    ancora = nullptr;
  }
}

} // namespace
} // namespace zerezi
