// The terminal view over a real shell on a real pseudo-terminal, shown in
// a window with the VTE emulator.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "core/area_trabalho/area_trabalho.hpp"
#include "core/area_trabalho/visualizadores_de_arquivo.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/projetos/projetos.hpp"
#include "core/terminal/terminal.hpp"
#include "data/preferencias/store.hpp"
#include "tests/comum/laco.hpp"
#include "tests/comum/store_no_app.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/terminal/emulador_na_tela.hpp"
#include "ui/terminal/terminal_view.hpp"

namespace {

using namespace std::chrono_literals;
using teste::achar;
using teste::esperarAte;
using teste::textoDe;
using zerezi::Capacidade;
using zerezi::Permissao;
using zerezi::Permissoes;
using zerezi::Terminais;
using zerezi::Terminal;

std::string textoNaTela(Terminal& t) {
  std::string r;
  for (const auto& l : t.emulador().ultimasLinhas(200)) r += l + "\n";
  return r;
}

bool temClasse(GtkWidget* w, const char* classe) {
  return w && gtk_style_context_has_class(gtk_widget_get_style_context(w), classe);
}

class VistaDoTerminal : public ::testing::Test {
protected:
  // The application's services read the process's store for each test.
  teste::StoreNoApp uso_{zerezi::Store::instance()};

  static void SetUpTestSuite() {
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display";
    char* pasta = g_dir_make_tmp("vista-do-terminal-XXXXXX", nullptr);
    g_setenv("HOME", pasta, TRUE);
    if (!zerezi::Store::instance().pronto())
      base::rodar(zerezi::Store::instance().init(std::string(pasta) + "/configuracoes.json"));
    g_free(pasta);
    zerezi::instalarEmuladorDeTerminal();
  }
  void SetUp() override {
    Permissoes::instance().carregar();
    permitir(Permissao::permitir);
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), 900, 600);
    // Notices go to the overlay around the view.
    GtkWidget* sobre = gtk_overlay_new();
    caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_container_add(GTK_CONTAINER(sobre), caixa);
    gtk_container_add(GTK_CONTAINER(janela), sobre);
    gtk_widget_show_all(janela);
  }
  void TearDown() override {
    gtk_widget_destroy(janela);
    auto fechar = Terminais::instance().fecharTodos();
    base::rodar(std::move(fechar));
    // A file opened from the terminal opens the viewer beside the chat of
    // no conversation; left open, it narrows every later window of the
    // process that shows that layout.
    zerezi::VisualizadoresDeArquivo::instance().fecharTodas(zerezi::AreaTrabalho::kChaveAvulsa);
    auto& area = zerezi::AreaTrabalho::instance();
    if (const auto aberto = area.lateralAberto()) area.abrirPainelEm(*aberto);
    zerezi::Projetos::instance().atual.reset();
    teste::girar(20ms);
  }
  static void permitir(Permissao p) { base::rodar(Permissoes::instance().definir(Capacidade::terminalLocal, p)); }

  GtkWidget* mostrar(std::optional<std::string> id) {
    GtkWidget* v = zerezi::TerminalView(std::move(id));
    gtk_box_pack_start(GTK_BOX(caixa), v, TRUE, TRUE, 0);
    gtk_widget_show_all(v);
    return v;
  }
  std::string aviso(GtkWidget* v) {
    GtkWidget* r = achar(v, "terminal-aviso-texto");
    return r && gtk_widget_is_visible(r) ? textoDe(r) : "";
  }

  GtkWidget* janela = nullptr;
  GtkWidget* caixa = nullptr;
};

TEST_F(VistaDoTerminal, ACommandTheModelRanShowsInTheViewAndItsShellOpensByItself) {
  GtkWidget* v = mostrar("c1");
  Terminal& t = Terminais::instance().de("c1");
  ASSERT_TRUE(esperarAte([&] { return t.aberto; }, 10s)) << "the view opens the shell after its first frame";
  auto* emulador = zerezi::EmuladorNaTela::de(t.emulador());
  ASSERT_NE(emulador, nullptr);
  ASSERT_TRUE(emulador->temWidget());
  EXPECT_EQ(gtk_widget_get_parent(emulador->widget()), achar(v, "terminal-emulador"));

  auto rodar = t.rodar("echo feito-pela-$((40+2))", std::nullopt);
  const auto saida = base::rodar(std::move(rodar));
  ASSERT_TRUE(saida.has_value());
  EXPECT_EQ(saida->codigo, 0);
  EXPECT_TRUE(esperarAte([&] { return textoNaTela(t).find("feito-pela-42") != std::string::npos; }, 10s))
      << textoNaTela(t);
  EXPECT_TRUE(gtk_widget_get_sensitive(achar(v, "terminal-encerrar")));
  EXPECT_TRUE(temClasse(achar(v, "terminal-icone"), "terminal-ligado"));

  // The widget outlives the view, with its text.
  gtk_widget_destroy(v);
  teste::girar(20ms);
  EXPECT_EQ(gtk_widget_get_parent(emulador->widget()), nullptr);
  EXPECT_NE(textoNaTela(t).find("feito-pela-42"), std::string::npos);
}

TEST_F(VistaDoTerminal, AViewLeftOverItsDeletedConversationNoLongerTouchesTheTerminal) {
  GtkWidget* v = mostrar("c8");
  Terminal& t = Terminais::instance().de("c8");
  ASSERT_TRUE(esperarAte([&] { return t.aberto; }, 10s));
  GtkWidget* lugar = achar(v, "terminal-emulador");
  auto mostrados = [lugar] {
    GList* l = gtk_container_get_children(GTK_CONTAINER(lugar));
    const guint n = g_list_length(l);
    g_list_free(l);
    return n;
  };
  ASSERT_EQ(mostrados(), 1u);
  base::rodar(Terminais::instance().descartar("c8"));
  // The terminal is freed once nothing of it is still going, its widget with
  // it; a mosaic cell stays until it closes.
  ASSERT_TRUE(esperarAte([&] { return mostrados() == 0; }));

  // What may still reach the view: a rebuild, taps on its buttons, its end.
  permitir(Permissao::perguntar);
  teste::girar(50ms);
  for (const char* botao : {"terminal-limpar", "terminal-encerrar"}) gtk_button_clicked(GTK_BUTTON(achar(v, botao)));
  teste::girar(50ms);
  EXPECT_EQ(Terminais::instance().existente("c8"), nullptr) << "nothing made the conversation a new one";
  gtk_widget_destroy(v);
  teste::girar(20ms);
}

TEST_F(VistaDoTerminal, AClosedShellOffersToOpenAgain) {
  GtkWidget* v = mostrar("c2");
  Terminal& t = Terminais::instance().de("c2");
  ASSERT_TRUE(esperarAte([&] { return t.aberto && aviso(v).empty(); }, 10s)) << aviso(v);
  gtk_button_clicked(GTK_BUTTON(achar(v, "terminal-encerrar")));
  ASSERT_TRUE(esperarAte([&] { return !t.aberto && aviso(v) == "Sessão encerrada."; }, 10s)) << aviso(v);
  EXPECT_FALSE(gtk_widget_get_sensitive(achar(v, "terminal-encerrar")));
  GtkWidget* abrir = achar(v, "terminal-abrir-de-novo");
  ASSERT_NE(abrir, nullptr);
  gtk_button_clicked(GTK_BUTTON(abrir));
  EXPECT_TRUE(esperarAte([&] { return t.aberto && aviso(v).empty(); }, 10s))
      << t.aberto << " " << aviso(v) << " " << t.erro.value_or("-");
}

TEST_F(VistaDoTerminal, ABlockedTerminalSaysSoInsteadOfTheClosedNotice) {
  permitir(Permissao::negar);
  GtkWidget* v = mostrar("c3");
  Terminal& t = Terminais::instance().de("c3");
  ASSERT_TRUE(esperarAte([&] { return achar(v, "terminal-aviso-bloqueado") != nullptr; }));
  teste::girar(200ms);
  EXPECT_FALSE(t.aberto);
  EXPECT_EQ(aviso(v), "Terminal deste computador está bloqueado. Libere em Ajustes → Permissões.");
  EXPECT_EQ(achar(v, "terminal-abrir-de-novo"), nullptr);

  permitir(Permissao::perguntar);
  EXPECT_TRUE(esperarAte([&] { return aviso(v) == "Sessão encerrada." || (t.erro && aviso(v) == *t.erro); }))
      << aviso(v);
}

TEST_F(VistaDoTerminal, OnlyAViewWithoutAConversationOffersThePlaces) {
  GtkWidget* solta = mostrar(std::nullopt);
  GtkWidget* presa = mostrar("c4");
  EXPECT_NE(achar(solta, "terminal-embaixo"), nullptr);
  EXPECT_NE(achar(solta, "terminal-ao-lado"), nullptr);
  EXPECT_EQ(achar(presa, "terminal-embaixo"), nullptr);
  EXPECT_EQ(zerezi::terminal_view::terminalDe(presa), &Terminais::instance().de("c4"));
  EXPECT_EQ(zerezi::terminal_view::terminalDe(solta), &Terminais::instance().de(""));
}

TEST_F(VistaDoTerminal, OutputIsRescannedOncePer700MsAndFeedsTheOutputBar) {
  GtkWidget* v = mostrar("c5");
  Terminal& t = Terminais::instance().de("c5");
  ASSERT_TRUE(esperarAte([&] { return t.aberto; }, 10s));
  teste::girar(800ms);
  const int antes = zerezi::terminal_view::releiturasDe(v);
  // About 2 s of output, a line every 20 ms.
  auto rodar = t.rodar("for i in $(seq 1 100); do echo linha $i; sleep 0.02; done; "
                       "echo 'src/a.c:3:7: error: boom'; echo '5 passed, 1 failed'",
                       std::nullopt);
  base::rodar(std::move(rodar));
  teste::girar(800ms);
  const int releituras = zerezi::terminal_view::releiturasDe(v) - antes;
  EXPECT_GE(releituras, 2);
  EXPECT_LE(releituras, 6) << "one rescan per 700 ms, not one per line";

  GtkWidget* problemas = achar(v, "terminal-problemas");
  ASSERT_NE(problemas, nullptr);
  EXPECT_TRUE(gtk_widget_is_visible(problemas));
  EXPECT_TRUE(temClasse(problemas, "terminal-problemas-erro"));
  GtkWidget* testes = achar(v, "terminal-testes");
  ASSERT_NE(testes, nullptr);
  EXPECT_EQ(textoDe(testes), "Testes: 5 passaram · 1 falharam");
  EXPECT_TRUE(temClasse(testes, "terminal-testes-falhou"));

  gtk_button_clicked(GTK_BUTTON(achar(v, "terminal-limpar")));
  EXPECT_TRUE(esperarAte([&] { return !gtk_widget_is_visible(achar(v, "terminal-saida")); }, 10s))
      << "problems that left the screen disappear";
}

// Clicks the screen row showing `texto`, at its column `coluna`.
bool tocarNaLinha(zerezi::EmuladorNaTela& e, const std::string& texto, int coluna) {
  GtkWidget* w = e.widget();
  for (int y = 0; y < gtk_widget_get_allocated_height(w); y += 2) {
    for (int x = 0; x < 400; x += 2) {
      const auto l = e.linhaEm(x, y);
      if (!l || l->texto != texto || l->coluna != coluna) continue;
      for (GdkEventType tipo : {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE}) {
        GdkEvent* ev = gdk_event_new(tipo);
        ev->button.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(w)));
        ev->button.button = GDK_BUTTON_PRIMARY;
        ev->button.x = x;
        ev->button.y = y;
        gdk_event_set_device(ev, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
        gtk_widget_event(w, ev);
        gdk_event_free(ev);
      }
      return true;
    }
  }
  return false;
}

TEST_F(VistaDoTerminal, ATapOnAFileReferenceOpensItAtItsLineOrSaysItIsMissing) {
  namespace fs = std::filesystem;
  const fs::path raiz = fs::path(g_get_home_dir()) / "projeto-do-toque";
  fs::create_directories(raiz / "src");
  std::ofstream(raiz / "src" / "a.cpp") << "int main() {}\n";
  zerezi::Projeto projeto;
  projeto.nome = "projeto-do-toque";
  projeto.caminho = raiz.string();
  zerezi::Projetos::instance().atual = projeto;

  mostrar(std::nullopt);
  Terminal& t = Terminal::instance();
  auto* e = zerezi::EmuladorNaTela::de(t.emulador());
  ASSERT_NE(e, nullptr);
  ASSERT_TRUE(esperarAte([&] { return e->temWidget() && gtk_widget_get_mapped(e->widget()); }));
  t.emulador().escrever("\r\nsrc/a.cpp:7:3: error: boom\r\nsrc/falta.cpp:2: warning: x\r\n");
  ASSERT_TRUE(esperarAte([&] {
    const auto l = e->linhasNaTela(4);
    return std::find(l.begin(), l.end(), "src/falta.cpp:2: warning: x") != l.end();
  }));
  teste::girar(50ms);

  ASSERT_TRUE(tocarNaLinha(*e, "src/a.cpp:7:3: error: boom", 4));
  ASSERT_TRUE(esperarAte([&] {
    const auto* abas = zerezi::VisualizadoresDeArquivo::instance().abasDe(zerezi::AreaTrabalho::kChaveAvulsa);
    return abas && !abas->arquivos.empty() && abas->arquivos.back().nome == "a.cpp";
  }));
  const auto& aberto = zerezi::VisualizadoresDeArquivo::instance().abasDe(zerezi::AreaTrabalho::kChaveAvulsa)->arquivos.back();
  EXPECT_EQ(aberto.linha, 7);
  EXPECT_EQ(fs::path(aberto.caminhoLocal), raiz / "src" / "a.cpp");

  ASSERT_TRUE(tocarNaLinha(*e, "src/falta.cpp:2: warning: x", 20)) << "past the reference: nothing";
  ASSERT_TRUE(tocarNaLinha(*e, "src/falta.cpp:2: warning: x", 2));
  EXPECT_TRUE(esperarAte([&] {
    return !teste::todos(janela, [](GtkWidget* w) {
              return GTK_IS_LABEL(w) && textoDe(w) == "Arquivo não encontrado";
            }).empty();
  }));
  EXPECT_EQ(zerezi::VisualizadoresDeArquivo::instance().abasDe(zerezi::AreaTrabalho::kChaveAvulsa)->arquivos.back().nome,
            "a.cpp");
  zerezi::Projetos::instance().atual.reset();
}

} // namespace
