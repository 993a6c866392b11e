// The code-review dialog as a person meets it: its width for the window, the
// file list or the narrow drop-down, long hunks paged, the theme's colours
// and opening a reviewed page, over stand-in review operations.
#include <gtest/gtest.h>
#include <glib/gstdio.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/estado/nucleo/processo.hpp"
#include "app/janela/abertura_de_urls.hpp"
#include "app/janela/navegador.hpp"
#include "base/tarefa.hpp"
#include "base/texto.hpp"
#include "core/previa/servidor_previa.hpp"
#include "data/preferencias/store.hpp"
#include "motor/canal.hpp"
#include "motor/entrada.hpp"
#include "plataforma/plugins.hpp"
#include "tests/comum/laco.hpp"
#include "tests/comum/store_no_app.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/revisao_de_codigo/pecas_da_revisao.hpp"
#include "ui/revisao_de_codigo/publico/revisao_de_codigo.hpp"

using namespace zerezi;
using namespace std::chrono_literals;
using teste::achar;

namespace {

std::string linhas(int n, const std::string& prefixo = "linha ") {
  std::string r;
  for (int i = 1; i <= n; ++i) r += prefixo + std::to_string(i) + "\n";
  return r;
}

ArquivoDoCheckpoint registro(const std::string& caminho, bool existia = true, const std::string& depois = "h1",
                             const std::string& revisao = "pendente") {
  ArquivoDoCheckpoint a;
  a.caminho = caminho;
  a.existia = existia;
  a.hashAntes = existia ? "h0" : "";
  a.hashDepois = depois;
  a.revisao = revisao;
  return a;
}

struct Revisao : ::testing::Test {
  // The application's services read the process's store for each test.
  teste::StoreNoApp uso_{zerezi::Store::instance()};

  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void TearDown() override {
    if (GtkWidget* d = teste::janelaChamada("revisao-de-codigo")) gtk_widget_destroy(d);
    if (janela) gtk_widget_destroy(janela);
    g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", FALSE, nullptr);
  }

  GtkWidget* janelaDe(int largura) {
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), largura, 700);
    gtk_widget_show_all(janela);
    teste::girar(30ms);
    return janela;
  }

  // Opens the dialog over `arquivos`; each file reviews as `antes` → `depois[caminho]`.
  GtkWidget* abrir(std::vector<ArquivoDoCheckpoint> arquivos, int largura = 1200) {
    EntradasDaRevisaoDeCodigo e;
    e.janela = GTK_WINDOW(janelaDe(largura));
    e.arquivos = std::move(arquivos);
    e.operacoes.revisarArquivo = [this](std::string caminho) -> base::Tarefa<ArquivoParaRevisao> {
      revisados.push_back(caminho);
      ArquivoParaRevisao r;
      for (const auto& a : arquivos_)
        if (a.caminho == caminho) r.arquivo = a;
      r.diff = DiffProfissional::criar(antes, depois[caminho]);
      co_return r;
    };
    e.operacoes.aceitarArquivo = [](std::string) -> base::Tarefa<void> { co_return; };
    e.operacoes.desfazerArquivo = [](std::string) -> base::Tarefa<void> { co_return; };
    e.operacoes.desfazerHunk = [](std::string, int) -> base::Tarefa<void> { co_return; };
    arquivos_ = e.arquivos;
    GtkWidget* d = abrirRevisaoDeCodigo(std::move(e));
    teste::girar(50ms);
    return d;
  }

  GtkWidget* janela = nullptr;
  std::string antes;
  std::map<std::string, std::string> depois;
  std::vector<std::string> revisados;
  std::vector<ArquivoDoCheckpoint> arquivos_;
};

TEST(PecasDaRevisao, NamesSizesAndLinesReadAsTheyShould) {
  EXPECT_EQ(revisao::baseDe("lib/a.txt"), "a.txt");
  EXPECT_EQ(revisao::pastaDe("lib/a.txt"), "lib/");
  EXPECT_EQ(revisao::baseDe("a.txt"), "a.txt");
  EXPECT_EQ(revisao::pastaDe("a.txt"), "a.txt");
  EXPECT_EQ(revisao::baseDe("src\\x\\b.cpp"), "b.cpp");
  EXPECT_EQ(revisao::baseDe("lib/"), "lib");

  const std::pair<std::size_t, const char*> tamanhos[] = {
      {1023, "1023 B"}, {1024, "1.0 KB"}, {1048575, "1024.0 KB"}, {1048576, "1.0 MB"}};
  for (const auto& [n, texto] : tamanhos) EXPECT_EQ(revisao::textoDeBytes(n), texto) << n;

  const std::pair<std::size_t, std::size_t> paginas[] = {{0, 1}, {120, 1}, {121, 2}, {240, 2}, {241, 3}, {5000000, 9999}};
  for (const auto& [l, n] : paginas) EXPECT_EQ(revisao::paginasDe(l), n) << l;

  LinhaDoDiff nova{TipoLinhaDoDiff::adicionada, "x", std::nullopt, 7};
  EXPECT_EQ(revisao::linhaVisual(nova), "        7 + x");
  LinhaDoDiff longe{TipoLinhaDoDiff::removida, "y", 12345, std::nullopt};
  EXPECT_EQ(revisao::linhaVisual(longe), "12345      - y");
  LinhaDoDiff movida{TipoLinhaDoDiff::movidaPara, "z", 3, 4};
  EXPECT_EQ(revisao::linhaVisual(movida), "   3    4 \u2194+ z");
}

// The evidence comment the guided panel posts: counts of what the turn did,
// one safe line per item, blank items dropped before the cut, a size cap.
TEST(PecasDaRevisao, EvidenceCommentCountsCleansAndCuts) {
  AcaoDaIa::Campos ok;
  ok.ferramenta = "rodar_comando";
  AcaoDaIa::Campos falhou = ok;
  falhou.ok = false;
  const std::vector<AcaoDaIa> acoes = {AcaoDaIa(ok), AcaoDaIa(falhou)};
  std::vector<std::string> evidencias;
  for (int i = 1; i <= 13; ++i) evidencias.push_back(i == 5 ? " \r\n " : "teste " + std::to_string(i) + "\nok");
  const auto md = revisao::evidenciasMarkdown(acoes, {registro("lib/a.txt"), registro("b.txt", true, "h0")},
                                              "concluida", evidencias, {"falta a doc"});
  EXPECT_EQ(md.rfind("## Evidências do Zerezi\n\n- Estado: concluida\n- Arquivos alterados: 1\n"
                     "- Ações executadas: 2 (1 falharam)\n\n### Arquivos\n\n- `a.txt`\n\n### Verificações\n\n",
                     0),
            0u)
      << md;
  EXPECT_NE(md.find("- teste 1 ok\n"), std::string::npos);
  EXPECT_NE(md.find("- teste 13 ok\n"), std::string::npos) << "the blank one does not take a place";
  EXPECT_NE(md.find("\n### Pendências\n\n- falta a doc\n"), std::string::npos);
  EXPECT_TRUE(md.ends_with("\n_Gerado pelo Zerezi após confirmação da pessoa._\n"));

  const auto semArquivos = revisao::evidenciasMarkdown({}, {registro("b.txt", true, "h0")}, "x", {}, {});
  EXPECT_NE(semArquivos.find("- Arquivos alterados: 0\n"), std::string::npos);
  EXPECT_EQ(semArquivos.find("### Arquivos"), std::string::npos);

  const auto longo = revisao::evidenciasMarkdown({}, {}, std::string(20000, 'e'), {}, {});
  EXPECT_EQ(base::comprimentoUtf16(longo), 9500u + 2); // characters, then the line feed and the ellipsis
  EXPECT_TRUE(longo.ends_with("\n…"));
}

// Below 720 the dialog takes the whole width and chooses files from a
// drop-down; from 720 on it keeps a 290-wide list with a filter.
TEST_F(Revisao, TheWindowWidthChoosesTheLayout) {
  struct Caso {
    int janela, dialogo;
    bool estreita;
  };
  for (const Caso c : {Caso{719, 719, true}, Caso{720, 720, false}, Caso{1000, 900, false}, Caso{2000, 1320, false}}) {
    SCOPED_TRACE(c.janela);
    revisados.clear();
    GtkWidget* d = abrir({registro("lib/a.txt"), registro("src/b.txt")}, c.janela);
    ASSERT_NE(d, nullptr);
    int w = 0, h = 0;
    gtk_window_get_default_size(GTK_WINDOW(d), &w, &h);
    EXPECT_EQ(w, c.dialogo);
    EXPECT_EQ(h, 700);
    GtkWidget* escolha = achar(d, "arquivo-em-revisao-escolha");
    EXPECT_EQ(escolha != nullptr, c.estreita);
    EXPECT_EQ(achar(d, "filtrar-arquivos") == nullptr, c.estreita);
    EXPECT_EQ(gtk_notebook_get_scrollable(GTK_NOTEBOOK(achar(d, "abas-da-revisao"))), c.estreita);
    ASSERT_TRUE(teste::esperarAte([&] { return revisados == std::vector<std::string>{"lib/a.txt"}; }));
    if (c.estreita) {
      gtk_combo_box_set_active(GTK_COMBO_BOX(escolha), 1);
      ASSERT_TRUE(teste::esperarAte([&] { return revisados.size() == 2 && revisados[1] == "src/b.txt"; }));
    } else {
      int l = 0;
      gtk_widget_get_size_request(gtk_widget_get_parent(achar(d, "filtrar-arquivos")), &l, nullptr);
      EXPECT_EQ(l, 290);
    }
    gtk_widget_destroy(d);
    gtk_widget_destroy(std::exchange(janela, nullptr));
  }
}

// The filter narrows the list, case and blanks aside, and never moves the
// pane off the chosen file; each row carries its kind and review marker.
TEST_F(Revisao, TheFileListFiltersAndMarksWithoutLosingTheChoice) {
  GtkWidget* d = abrir({registro("lib/a.txt", false, "-"), registro("src/Lib/b.txt", true, "-", "aceita"),
                        registro("c.txt", true, "h1", "parcial"), registro("d.txt", true, "h1", "outra")});
  auto linha = [&](int i) { return achar(d, "arquivo-da-revisao-" + std::to_string(i)); };
  auto visivel = [&](int i) { return gtk_widget_get_child_visible(gtk_widget_get_parent(linha(i))) != FALSE; };
  auto icone = [&](int i) {
    const char* nome = nullptr;
    gtk_image_get_icon_name(GTK_IMAGE(achar(linha(i), "icone-do-arquivo")), &nome, nullptr);
    return std::string(nome ? nome : "");
  };
  auto dica = [&](int i) {
    GtkWidget* m = achar(linha(i), "marca-da-revisao");
    if (!m) return std::string("-");
    char* t = gtk_widget_get_tooltip_text(m);
    std::string r = t ? t : "";
    g_free(t);
    return r;
  };
  EXPECT_EQ(icone(0), "document-new-symbolic"); // not there before, even though deleted after
  EXPECT_EQ(icone(1), "edit-delete-symbolic");
  EXPECT_EQ(icone(2), "document-edit-symbolic");
  EXPECT_EQ(dica(0), "-");
  EXPECT_EQ(dica(1), "Revisão aceita");
  EXPECT_EQ(dica(2), "Revisão parcial");
  EXPECT_EQ(dica(3), "Revisão parcial");

  gtk_list_box_select_row(GTK_LIST_BOX(achar(d, "arquivos-da-revisao")),
                          GTK_LIST_BOX_ROW(gtk_widget_get_parent(linha(2))));
  ASSERT_TRUE(teste::esperarAte([&] { return !revisados.empty() && revisados.back() == "c.txt"; }));
  GtkWidget* filtro = achar(d, "filtrar-arquivos");
  gtk_entry_set_text(GTK_ENTRY(filtro), "  LIB/ ");
  teste::girar(30ms);
  EXPECT_TRUE(visivel(0));
  EXPECT_TRUE(visivel(1));
  EXPECT_FALSE(visivel(2));
  EXPECT_FALSE(visivel(3));
  ASSERT_TRUE(teste::esperarAte([&] { return achar(d, "arquivo-em-revisao") != nullptr; }));
  EXPECT_EQ(revisados.back(), "c.txt");
  gtk_entry_set_text(GTK_ENTRY(filtro), "   ");
  teste::girar(30ms);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(visivel(i)) << i;
}

// A hunk shows 120 lines at a time; the paging row appears only past them.
TEST_F(Revisao, LongHunksArePagedByOneHundredTwenty) {
  depois["curto.txt"] = linhas(120);
  depois["longo.txt"] = linhas(121);
  GtkWidget* d = abrir({registro("curto.txt", false), registro("longo.txt", false)});
  const std::string id = std::to_string(DiffProfissional::criar("", linhas(121)).hunks.at(0).id);
  auto nome = [&](const char* n) { return std::string(n) + "-" + id; };
  ASSERT_TRUE(teste::esperarAte([&] { return achar(d, nome("corpo-do-trecho")) != nullptr; }));
  GtkWidget* paginacao = achar(d, nome("paginacao"));
  EXPECT_FALSE(gtk_widget_get_visible(paginacao));
  auto mostradas = [&] {
    const std::string t = teste::textoDe(achar(d, "linhas-do-trecho"));
    return std::count(t.begin(), t.end(), '\n') + 1;
  };
  EXPECT_EQ(mostradas(), 120);

  gtk_list_box_select_row(GTK_LIST_BOX(achar(d, "arquivos-da-revisao")),
                          gtk_list_box_get_row_at_index(GTK_LIST_BOX(achar(d, "arquivos-da-revisao")), 1));
  ASSERT_TRUE(teste::esperarAte([&] {
    GtkWidget* a = achar(d, "arquivo-em-revisao");
    return a && revisados.back() == "longo.txt" && achar(a, nome("paginacao")) &&
           gtk_widget_get_visible(achar(a, nome("paginacao")));
  }));
  EXPECT_EQ(teste::textoDe(achar(d, nome("pagina"))), "Página 1/2");
  EXPECT_EQ(mostradas(), 120);
  GtkWidget* anterior = achar(d, nome("pagina-anterior"));
  GtkWidget* seguinte = achar(d, nome("pagina-seguinte"));
  EXPECT_FALSE(gtk_widget_get_sensitive(anterior));
  ASSERT_TRUE(gtk_widget_get_sensitive(seguinte));
  gtk_button_clicked(GTK_BUTTON(seguinte));
  teste::girar(20ms);
  EXPECT_EQ(teste::textoDe(achar(d, nome("pagina"))), "Página 2/2");
  EXPECT_EQ(mostradas(), 1);
  EXPECT_NE(teste::textoDe(achar(d, "linhas-do-trecho")).find("121 + linha 121"), std::string::npos);
  EXPECT_TRUE(gtk_widget_get_sensitive(anterior));
  EXPECT_FALSE(gtk_widget_get_sensitive(seguinte));
  gtk_button_clicked(GTK_BUTTON(anterior));
  teste::girar(20ms);
  EXPECT_EQ(teste::textoDe(achar(d, nome("pagina"))), "Página 1/2");

  // Closing the card hides its lines; the title stays.
  gtk_expander_set_expanded(GTK_EXPANDER(achar(d, nome("abrir-trecho"))), FALSE);
  EXPECT_FALSE(gtk_widget_get_visible(achar(d, nome("corpo-do-trecho"))));
}

// Lines and the code background take the dark theme's colours when it is on.
TEST_F(Revisao, TheDiffTakesTheThemeColours) {
  struct Caso {
    gboolean escuro;
    const char* adicionada;
    const char* removida;
    GdkRGBA fundo;
  };
  const Caso casos[] = {{FALSE, "#1E7B45", "#B3261E", {0xF6 / 255.0, 0xF8 / 255.0, 0xFA / 255.0, 1}},
                        {TRUE, "#6FCF97", "#EB8686", {0x11 / 255.0, 0x15 / 255.0, 0x1C / 255.0, 1}}};
  antes = "a\nb\n";
  depois["x.txt"] = "a\nc\n";
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.escuro);
    g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", c.escuro, nullptr);
    GtkWidget* d = abrir({registro("x.txt")});
    ASSERT_TRUE(teste::esperarAte([&] { return achar(d, "linhas-do-trecho") != nullptr; }));
    const std::string mk = gtk_label_get_label(GTK_LABEL(achar(d, "linhas-do-trecho")));
    EXPECT_NE(mk.find(c.adicionada), std::string::npos) << mk;
    EXPECT_NE(mk.find(c.removida), std::string::npos) << mk;
    GtkWidget* codigo = achar(d, "codigo-do-trecho-" + std::to_string(DiffProfissional::criar(antes, depois["x.txt"]).hunks.at(0).id));
    GdkRGBA* fundo = nullptr;
    GtkStyleContext* e = gtk_widget_get_style_context(codigo);
    gtk_style_context_get(e, gtk_style_context_get_state(e), "background-color", &fundo, nullptr);
    ASSERT_NE(fundo, nullptr);
    EXPECT_TRUE(gdk_rgba_equal(fundo, &c.fundo)) << gdk_rgba_to_string(fundo);
    gdk_rgba_free(fundo);
    gtk_widget_destroy(d);
    gtk_widget_destroy(std::exchange(janela, nullptr));
  }
}

// "Testar no navegador" is offered for pages only and opens the file as it is
// on disk, in the browser chosen from the open-with menu; a file that is gone
// opens nothing.
TEST_F(Revisao, TestingAPageOpensItOnlyWhenItIsThere) {
  auto [nativo, app] = motor::Mensageiro::par();
  std::vector<std::string> abertos;
  motor::CanalDeMetodo plugin(nativo, plataforma::canalDoPlugin("abertura_de_urls"));
  plugin.definirTratador([&](motor::ChamadaDeMetodo chamada, motor::RespostaPendente r) {
    if (chamada.metodo == "abrirArquivo") abertos.push_back(chamada.argumento.em("caminho")->texto());
    // A page reaches the browser through the preview server.
    if (chamada.metodo == "abrir") abertos.push_back(chamada.argumento.em("url")->texto());
    r.sucesso();
  });
  AberturaDeUrls::instance().usarMensageiro(app);
  std::string modelo = (std::filesystem::temp_directory_path() / "zerezi-revisao-XXXXXX").string();
  const std::string pasta = g_mkdtemp(modelo.data());
  const std::string pagina = pasta + "/index.html", sumida = pasta + "/sumida.html", texto = pasta + "/notas.txt";
  std::ofstream(pagina) << "<p>oi</p>\n";
  std::ofstream(texto) << "oi\n";
  GtkWidget* d = abrir({registro(texto), registro(pagina), registro(sumida)});
  ASSERT_TRUE(teste::esperarAte([&] { return achar(d, "arquivo-em-revisao") != nullptr; }));
  EXPECT_EQ(achar(d, "testar-no-navegador"), nullptr);

  GtkListBox* lista = GTK_LIST_BOX(achar(d, "arquivos-da-revisao"));
  for (int i : {1, 2}) {
    gtk_list_box_select_row(lista, gtk_list_box_get_row_at_index(lista, i));
    GtkWidget* testar = nullptr;
    ASSERT_TRUE(teste::esperarAte([&] {
      return revisados.back() == (i == 1 ? pagina : sumida) && (testar = achar(d, "testar-no-navegador")) != nullptr;
    }));
    gtk_button_clicked(GTK_BUTTON(testar));
    // The page offers the open-with menu under the button; the file that is gone, nothing.
    auto entrada = [&]() -> GtkWidget* {
      GList* menus = gtk_menu_get_for_attach_widget(testar);
      GtkWidget* menu = menus ? GTK_WIDGET(g_list_last(menus)->data) : nullptr;
      return menu && gtk_widget_get_mapped(menu) ? achar(menu, "abrir-com-navegadorPadrao") : nullptr;
    };
    if (i == 1) {
      GtkWidget* e = nullptr;
      ASSERT_TRUE(teste::esperarAte([&] { return (e = entrada()) != nullptr; }));
      GtkWidget* menu = gtk_widget_get_parent(e);
      gtk_menu_item_activate(GTK_MENU_ITEM(e));
      gtk_menu_shell_deactivate(GTK_MENU_SHELL(menu));
      ASSERT_TRUE(teste::esperarAte([&] { return !abertos.empty(); }));
    } else {
      teste::girar(150ms);
      EXPECT_EQ(entrada(), nullptr);
    }
  }
  ASSERT_EQ(abertos.size(), 1u);
  EXPECT_TRUE(abertos.front().starts_with("http://127.0.0.1:")) << abertos.front();
  EXPECT_TRUE(abertos.front().ends_with("/index.html")) << abertos.front();
  gtk_widget_destroy(d);
  base::rodar(ServidorPrevia::encerrar());
  g_remove(pagina.c_str());
  g_remove(texto.c_str());
  g_rmdir(pasta.c_str());
}

// The window's page stack, where the in-app preview stands.
class PilhaDaRevisao : public Navegador {
public:
  GtkWindow* janela() const override { return nullptr; }
  bool temTelaAtual() const override { return true; }
  GtkWidget* sobreposicao() const override { return nullptr; }
  void empilhar(GtkWidget* p) override {
    gtk_container_add(GTK_CONTAINER(caixa), p);
    paginas.push_back(p);
  }
  void desempilhar() override {}
  void substituir(GtkWidget*) override {}
  void voltarAoPrimeiro() override {}
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  std::vector<GtkWidget*> paginas;
};

class AppDaRevisao final : public motor::Aplicativo {
public:
  explicit AppDaRevisao(motor::Mensageiro m) : m_(std::move(m)) {}
  const std::vector<std::string>& argumentos() const override { return args_; }
  GtkWidget* conteudo() override { return nullptr; }
  motor::Mensageiro mensageiro() override { return m_; }
  void aposOProximoQuadro(std::function<void()> f) override { f(); }

private:
  motor::Mensageiro m_;
  std::vector<std::string> args_;
};

// "Testar no Zerezi" stands the reviewed page in the app's own preview,
// served from its folder; a file that is gone opens nothing, and a file that
// is no page offers neither button.
TEST_F(Revisao, TestingAPageInTheAppShowsItsPreview) {
  auto [nativo, app] = motor::Mensageiro::par();
  AppDaRevisao aplicativo(app);
  processo::definirAplicativo(&aplicativo);
  PilhaDaRevisao pilha;
  g_object_ref_sink(pilha.caixa);
  Navegador::definirRaiz(&pilha);
  std::vector<std::string> urls;
  motor::CanalDeMetodo janelaDaPrevia(nativo, "varnoque.zu/previa_linux");
  janelaDaPrevia.definirTratador([&](motor::ChamadaDeMetodo c, motor::RespostaPendente r) {
    if (c.metodo == "abrir") urls.push_back(c.argumento.em("url")->texto());
    r.sucesso();
  });
  std::string modelo = (std::filesystem::temp_directory_path() / "zerezi-revisao-XXXXXX").string();
  const std::string pasta = g_mkdtemp(modelo.data());
  const std::string pagina = pasta + "/index.html", sumida = pasta + "/sumida.html", texto = pasta + "/notas.txt";
  std::ofstream(pagina) << "<p>oi</p>\n";
  std::ofstream(texto) << "oi\n";
  GtkWidget* d = abrir({registro(texto), registro(sumida), registro(pagina)});
  ASSERT_TRUE(teste::esperarAte([&] { return achar(d, "arquivo-em-revisao") != nullptr; }));
  EXPECT_EQ(achar(d, "testar-no-zerezi"), nullptr);

  GtkListBox* lista = GTK_LIST_BOX(achar(d, "arquivos-da-revisao"));
  for (int i : {1, 2}) {
    gtk_list_box_select_row(lista, gtk_list_box_get_row_at_index(lista, i));
    GtkWidget* testar = nullptr;
    ASSERT_TRUE(teste::esperarAte([&] {
      return revisados.back() == (i == 1 ? sumida : pagina) && (testar = achar(d, "testar-no-zerezi")) != nullptr;
    }));
    gtk_button_clicked(GTK_BUTTON(testar));
    if (i == 1) teste::girar(150ms);
  }
  ASSERT_TRUE(teste::esperarAte([&] { return !urls.empty(); }));
  ASSERT_EQ(pilha.paginas.size(), 1u);
  EXPECT_EQ(teste::textoDe(achar(pilha.paginas[0], "previa-titulo")), "index.html");
  EXPECT_TRUE(urls[0].starts_with("http://127.0.0.1:") && urls[0].ends_with("/index.html")) << urls[0];

  for (GtkWidget* p : pilha.paginas) gtk_widget_destroy(p);
  teste::girar(250ms);
  gtk_widget_destroy(d);
  base::rodar(ServidorPrevia::encerrar());
  Navegador::definirRaiz(nullptr);
  processo::definirAplicativo(nullptr);
  g_object_unref(pilha.caixa);
  std::filesystem::remove_all(pasta);
}

} // namespace
