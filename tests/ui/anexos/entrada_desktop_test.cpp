// Paste and drop on a real window under Xvfb: the clipboard through its
// plug-in, a drop dragged with the X test extension.
#include <gtest/gtest.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <X11/extensions/XTest.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/janela/area_de_transferencia.hpp"
#include "motor/vista.hpp"
#include "tests/comum/laco.hpp"
#include "tests/plataforma/plugins/vista_de_teste.hpp"
#include "ui/entrada_desktop/colagem.hpp"
#include "ui/entrada_desktop/entrada_desktop.hpp"
#include "ui/entrada_desktop/soltar_arquivos_desktop.hpp"

using namespace zerezi;
using namespace std::chrono_literals;

namespace {

// What the clipboard offers in a test: a list of URIs, an image, or text.
struct Oferta {
  std::string uris;
  GdkPixbuf* imagem = nullptr;
  std::string copiadosDoGnome; // "copy\n" and one URI a line, the only target offered
};

void oferecer(GtkClipboard* area, Oferta* oferta) {
  GtkTargetList* lista = gtk_target_list_new(nullptr, 0);
  if (!oferta->uris.empty()) gtk_target_list_add_uri_targets(lista, 1);
  if (oferta->imagem) gtk_target_list_add_image_targets(lista, 2, TRUE);
  if (!oferta->copiadosDoGnome.empty())
    gtk_target_list_add(lista, gdk_atom_intern_static_string("x-special/gnome-copied-files"), 0, 3);
  gint n = 0;
  GtkTargetEntry* alvos = gtk_target_table_new_from_list(lista, &n);
  gtk_clipboard_set_with_data(
      area, alvos, static_cast<guint>(n),
      [](GtkClipboard*, GtkSelectionData* dados, guint info, gpointer d) {
        auto* o = static_cast<Oferta*>(d);
        if (info == 1) {
          gchar** linhas = g_strsplit(o->uris.c_str(), "\n", -1);
          gtk_selection_data_set_uris(dados, linhas);
          g_strfreev(linhas);
        } else if (info == 2) {
          gtk_selection_data_set_pixbuf(dados, o->imagem);
        } else if (info == 3) {
          gtk_selection_data_set(dados, gtk_selection_data_get_target(dados), 8,
                                 reinterpret_cast<const guchar*>(o->copiadosDoGnome.data()),
                                 static_cast<gint>(o->copiadosDoGnome.size()));
        }
      },
      nullptr, oferta);
  gtk_target_table_free(alvos, n);
  gtk_target_list_unref(lista);
}

class EntradaDesktopTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display";
    vista_ = std::make_unique<teste::VistaDeTeste>(true);
    AreaDeTransferencia::instance().usarMensageiro(vista_->mensageiroDoApp());
    area_ = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  }
  void TearDown() override {
    if (janela_) gtk_widget_destroy(janela_);
    gtk_clipboard_clear(area_);
    if (oferta_.imagem) g_object_unref(oferta_.imagem);
    vista_.reset();
  }

  void copiarTexto(const char* texto) {
    gtk_clipboard_set_text(area_, texto, -1);
    teste::girar(20ms);
  }
  void copiar(std::string uris, bool comImagem) {
    oferta_.uris = std::move(uris);
    if (comImagem && !oferta_.imagem) {
      oferta_.imagem = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 12, 10);
      gdk_pixbuf_fill(oferta_.imagem, 0x10a040ff);
    }
    if (!comImagem && oferta_.imagem) {
      g_object_unref(oferta_.imagem);
      oferta_.imagem = nullptr;
    }
    oferecer(area_, &oferta_);
    teste::girar(20ms);
  }

  std::vector<ArquivoDeEntrada> lerArquivos() { return base::rodar(lerArquivosDaAreaDeTransferencia()); }

  // A window with the wrapped text field, shown.
  void montar(bool* habilitado) {
    janela_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    g_object_add_weak_pointer(G_OBJECT(janela_), reinterpret_cast<gpointer*>(&janela_));
    gtk_window_set_default_size(GTK_WINDOW(janela_), 300, 200);
    campo_ = gtk_text_view_new();
    GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_box_pack_start(GTK_BOX(caixa), campo_, TRUE, TRUE, 0);
    entrada_ = EntradaDesktop(CamposDaEntradaDesktop{
        .foco = campo_,
        .child = caixa,
        .prepararAnexos = [this](std::vector<ArquivoDeEntrada> a) -> base::Tarefa<void> {
          recebidos.push_back(std::move(a));
          while (segurar) co_await base::esperar(10ms);
        },
        .habilitado = [habilitado] { return *habilitado; },
        .aoColarTexto = [this] { ++colagensDeTexto; },
        .identidade = [this] { return identidade; },
    });
    gtk_container_add(GTK_CONTAINER(janela_), entrada_);
    gtk_widget_show_all(janela_);
    ASSERT_TRUE(teste::esperarAte([this] { return gtk_widget_get_mapped(campo_); }));
    teste::girar(50ms);
  }

  // A key press delivered to the field as the window would deliver it.
  bool teclar(guint tecla, GdkModifierType mods) {
    GdkEvent* e = gdk_event_new(GDK_KEY_PRESS);
    e->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(campo_)));
    e->key.keyval = tecla;
    e->key.state = mods;
    e->key.time = GDK_CURRENT_TIME;
    gdk_event_set_device(e, gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default())));
    gboolean tratado = gtk_widget_event(campo_, e);
    gdk_event_free(e);
    return tratado;
  }

  std::string textoDoCampo() {
    GtkTextBuffer* b = gtk_text_view_get_buffer(GTK_TEXT_VIEW(campo_));
    GtkTextIter i, f;
    gtk_text_buffer_get_bounds(b, &i, &f);
    gchar* s = gtk_text_buffer_get_text(b, &i, &f, FALSE);
    std::string r = s;
    g_free(s);
    return r;
  }

  std::unique_ptr<teste::VistaDeTeste> vista_;
  GtkClipboard* area_ = nullptr;
  Oferta oferta_;
  GtkWidget* janela_ = nullptr;
  GtkWidget* campo_ = nullptr;
  GtkWidget* entrada_ = nullptr;
  std::vector<std::vector<ArquivoDeEntrada>> recebidos;
  int colagensDeTexto = 0;
  bool segurar = false; // the owner is still storing what it received
  std::string identidade = "conta-1|conversa-1";
};

TEST_F(EntradaDesktopTest, TheClipboardGivesItsFilesElseItsImageAsOnePng) {
  copiar("file:///tmp/a%20b/notas.txt\nfile:///tmp/foto.PNG", true);
  auto arquivos = lerArquivos();
  ASSERT_EQ(arquivos.size(), 2u) << "files win over the image";
  EXPECT_EQ(arquivos[0].caminho, "/tmp/a b/notas.txt");
  EXPECT_EQ(arquivos[0].nome, "notas.txt");
  EXPECT_EQ(arquivos[1].nome, "foto.PNG");
  EXPECT_FALSE(arquivos[0].bytes);

  copiar("", true);
  arquivos = lerArquivos();
  ASSERT_EQ(arquivos.size(), 1u);
  EXPECT_EQ(arquivos[0].nome, "clipboard.png");
  EXPECT_EQ(arquivos[0].mime, "image/png");
  ASSERT_TRUE(arquivos[0].bytes);
  GdkPixbufLoader* l = gdk_pixbuf_loader_new_with_type("png", nullptr);
  ASSERT_TRUE(gdk_pixbuf_loader_write(l, arquivos[0].bytes->data(), arquivos[0].bytes->size(), nullptr));
  ASSERT_TRUE(gdk_pixbuf_loader_close(l, nullptr));
  EXPECT_EQ(gdk_pixbuf_get_width(gdk_pixbuf_loader_get_pixbuf(l)), 12);
  g_object_unref(l);

  copiarTexto("só texto");
  EXPECT_TRUE(lerArquivos().empty());

  // GNOME's file managers offer their own list.
  oferta_.copiadosDoGnome = "copy\nfile:///tmp/um.txt\nfile:///tmp/dois.txt";
  copiar("", false);
  arquivos = lerArquivos();
  ASSERT_EQ(arquivos.size(), 2u);
  EXPECT_EQ(arquivos[1].caminho, "/tmp/dois.txt");
}

TEST_F(EntradaDesktopTest, WithoutTheClipboardPluginThereIsNothingToPaste) {
  // An engine view on which no plug-in was registered.
  GtkWidget* semPlugins = motor::vista::criar(motor::Projeto([](motor::Aplicativo*) {}));
  g_object_ref_sink(semPlugins);
  AreaDeTransferencia::instance().usarMensageiro(motor::vista::mensageiroDoApp(semPlugins));
  copiar("file:///tmp/x.txt", false);
  EXPECT_TRUE(lerArquivos().empty());
  AreaDeTransferencia::instance().usarMensageiro(vista_->mensageiroDoApp());
  gtk_widget_destroy(semPlugins);
  g_object_unref(semPlugins);
}

TEST_F(EntradaDesktopTest, CtrlVHandsCopiedFilesToTheOwner) {
  bool habilitado = true;
  montar(&habilitado);
  copiar("file:///tmp/um.txt\nfile:///tmp/dois.png", false);
  EXPECT_TRUE(teclar(GDK_KEY_v, GDK_CONTROL_MASK));
  ASSERT_TRUE(teste::esperarAte([this] { return !recebidos.empty(); }));
  ASSERT_EQ(recebidos[0].size(), 2u);
  EXPECT_EQ(recebidos[0][1].caminho, "/tmp/dois.png");
  EXPECT_EQ(textoDoCampo(), "");
  EXPECT_TRUE(teste::esperarAte([this] { return !colandoEm(entrada_); }));
  EXPECT_TRUE(gtk_widget_is_focus(campo_));
}

TEST_F(EntradaDesktopTest, TextIsPastedOverTheSelectionWithTheCaretAfterIt) {
  bool habilitado = true;
  montar(&habilitado);
  GtkTextBuffer* b = gtk_text_view_get_buffer(GTK_TEXT_VIEW(campo_));
  gtk_text_buffer_set_text(b, "abc", -1);
  GtkTextIter i, f;
  gtk_text_buffer_get_iter_at_offset(b, &i, 1);
  gtk_text_buffer_get_iter_at_offset(b, &f, 2);
  gtk_text_buffer_select_range(b, &i, &f);
  copiarTexto("colado");
  EXPECT_TRUE(teclar(GDK_KEY_v, GDK_CONTROL_MASK));
  ASSERT_TRUE(teste::esperarAte([this] { return colagensDeTexto == 1; }));
  EXPECT_EQ(textoDoCampo(), "acoladoc");
  GtkTextIter cursor;
  gtk_text_buffer_get_iter_at_mark(b, &cursor, gtk_text_buffer_get_insert(b));
  EXPECT_EQ(gtk_text_iter_get_offset(&cursor), 7);
  EXPECT_FALSE(gtk_text_buffer_get_has_selection(b));
  EXPECT_TRUE(recebidos.empty());
}

TEST_F(EntradaDesktopTest, OnlyCtrlVIsTakenAndNothingPastesWhileDisabledOrAfterTheTargetChanged) {
  bool habilitado = true;
  montar(&habilitado);
  copiarTexto("x");
  struct Caso {
    guint tecla;
    GdkModifierType mods;
    bool eDoAtalho;
  } casos[] = {{GDK_KEY_v, GdkModifierType(GDK_CONTROL_MASK | GDK_SHIFT_MASK), false},
               {GDK_KEY_v, GdkModifierType(GDK_CONTROL_MASK | GDK_MOD1_MASK), false},
               {GDK_KEY_V, GdkModifierType(GDK_CONTROL_MASK | GDK_SHIFT_MASK), false},
               {GDK_KEY_c, GDK_CONTROL_MASK, false},
               {GDK_KEY_V, GDK_CONTROL_MASK, true},
               {GDK_KEY_v, GdkModifierType(GDK_CONTROL_MASK | GDK_MOD2_MASK), true}};
  for (const auto& c : casos) {
    GdkEventKey e{};
    e.type = GDK_KEY_PRESS;
    e.keyval = c.tecla;
    e.state = c.mods;
    EXPECT_EQ(ehAtalhoDeColar(&e), c.eDoAtalho) << c.tecla << " " << c.mods;
  }
  GdkEventKey solta{};
  solta.type = GDK_KEY_RELEASE;
  solta.keyval = GDK_KEY_v;
  solta.state = GDK_CONTROL_MASK;
  EXPECT_FALSE(ehAtalhoDeColar(&solta));

  // Disabled: swallowed, nothing pasted.
  habilitado = false;
  EXPECT_TRUE(teclar(GDK_KEY_v, GDK_CONTROL_MASK));
  teste::girar(100ms);
  EXPECT_EQ(textoDoCampo(), "");
  EXPECT_EQ(colagensDeTexto, 0);

  // Another conversation while the clipboard is read: dropped silently.
  habilitado = true;
  EXPECT_TRUE(teclar(GDK_KEY_v, GDK_CONTROL_MASK));
  identidade = "conta-1|conversa-2";
  teste::girar(150ms);
  EXPECT_EQ(textoDoCampo(), "");
  EXPECT_EQ(colagensDeTexto, 0);
  EXPECT_FALSE(colandoEm(entrada_));
}

// A real drag: pressed on a source window, moved over the input, released.
class ArrastoTest : public EntradaDesktopTest {
protected:
  void SetUp() override {
    EntradaDesktopTest::SetUp();
    fonte_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_move(GTK_WINDOW(fonte_), 0, 0);
    gtk_window_set_default_size(GTK_WINDOW(fonte_), 100, 100);
    GtkWidget* alca = gtk_event_box_new();
    gtk_container_add(GTK_CONTAINER(fonte_), alca);
    GtkTargetEntry alvo{const_cast<gchar*>("text/uri-list"), 0, 0};
    gtk_drag_source_set(alca, GDK_BUTTON1_MASK, &alvo, 1, GDK_ACTION_COPY);
    auto dar = +[](GtkWidget*, GdkDragContext*, GtkSelectionData* dados, guint, guint, gpointer d) {
      gchar* uris[] = {const_cast<gchar*>(static_cast<std::string*>(d)->c_str()), nullptr};
      gtk_selection_data_set_uris(dados, uris);
    };
    g_signal_connect(alca, "drag-data-get", G_CALLBACK(dar), &uri_);

    gtk_widget_show_all(fonte_);
    ASSERT_TRUE(teste::esperarAte([this] { return gtk_widget_get_mapped(fonte_); }));
  }
  void TearDown() override {
    gtk_widget_destroy(fonte_);
    // The pointer is left in a corner no test window covers: the display has
    // no window manager, so the window under it gets the keyboard focus.
    Screen* tela = DefaultScreenOfDisplay(xdisplay());
    XTestFakeMotionEvent(xdisplay(), -1, WidthOfScreen(tela) - 1, HeightOfScreen(tela) - 1, 0);
    XFlush(xdisplay());
    EntradaDesktopTest::TearDown();
  }

  void montarAlvo(bool* habilitado) {
    montar(habilitado);
    gtk_window_move(GTK_WINDOW(janela_), 300, 0);
    teste::girar(100ms);

  }

  void mover(int x, int y) {
    XTestFakeMotionEvent(xdisplay(), -1, x, y, 0);
    XFlush(xdisplay());
    teste::girar(60ms);
  }
  void botao(bool apertado) {
    XTestFakeButtonEvent(xdisplay(), 1, apertado, 0);
    XFlush(xdisplay());
    teste::girar(60ms);
  }
  // Drags from the source onto the middle of the input; `noMeio` runs while over it.
  void arrastar(const std::function<void()>& noMeio = {}) {
    mover(50, 50);
    botao(true);
    for (int x = 60; x <= 420; x += 40) mover(x, 60);
    mover(450, 100);
    if (noMeio) noMeio();
    botao(false);
    teste::girar(200ms);
  }
  Display* xdisplay() { return gdk_x11_display_get_xdisplay(gdk_display_get_default()); }

  GtkWidget* fonte_ = nullptr;
  std::string uri_ = "file:///tmp/solto.pdf";
};

TEST_F(ArrastoTest, DroppedFilesReachTheOwnerAndTheCoverShowsWhileOver) {
  bool habilitado = true;
  montarAlvo(&habilitado);
  bool cobertura = false;
  // The drag protocol answers a motion a round trip later: nudge until it has.
  arrastar([&] {
    for (int i = 0; i < 20 && !(cobertura = arrastandoSobre(entrada_)); ++i) mover(450 + i % 2, 100);
  });
  EXPECT_TRUE(cobertura) << "\"Solte os arquivos aqui\" while files hover";
  ASSERT_TRUE(teste::esperarAte([this] { return !recebidos.empty(); }, 2000ms));
  ASSERT_EQ(recebidos[0].size(), 1u);
  EXPECT_EQ(recebidos[0][0].caminho, "/tmp/solto.pdf");
  EXPECT_EQ(recebidos[0][0].nome, "solto.pdf");
  EXPECT_FALSE(arrastandoSobre(entrada_));
  EXPECT_EQ(textoDoCampo(), "") << "the text field does not take the address as text";

  // A second drop while the first is still being handed over is ignored.
  segurar = true;
  arrastar();
  ASSERT_EQ(recebidos.size(), 2u);
  EXPECT_TRUE(recebendoEm(entrada_));
  arrastar();
  EXPECT_EQ(recebidos.size(), 2u);
  segurar = false;
  ASSERT_TRUE(teste::esperarAte([this] { return !recebendoEm(entrada_); }));

  // Disabled: the drop is refused.
  habilitado = false;
  arrastar();
  EXPECT_EQ(recebidos.size(), 2u);
}

} // namespace
