// Choosing a team logo: the size limit, the crop dialog's square as a
// 512 × 512 PNG with its drag and zoom, and every way out without a logo.
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include <glib.h>

#include "app/janela/navegador.hpp"
#include "base/objeto_g.hpp"
#include "base/tarefa.hpp"
#include "tests/comum/laco.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/equipe/logo_da_equipe.hpp"
#include "ui/navegador/pilha_de_paginas.hpp"

namespace logo_da_equipe_teste {

using namespace std::chrono_literals;

struct Cor {
  std::uint8_t r, g, b, a = 255;
};

// A picture of `largura` × `altura` whose columns take the colours in
// equal bands, left to right.
base::ObjetoG<GdkPixbuf> faixas(int largura, int altura, std::initializer_list<Cor> cores) {
  base::ObjetoG<GdkPixbuf> p(gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, largura, altura));
  const std::vector<Cor> v(cores);
  guchar* px = gdk_pixbuf_get_pixels(p.get());
  const int passo = gdk_pixbuf_get_rowstride(p.get());
  for (int y = 0; y < altura; ++y)
    for (int x = 0; x < largura; ++x) {
      const Cor& c = v[std::size_t(x) * v.size() / std::size_t(largura)];
      guchar* q = px + y * passo + x * 4;
      q[0] = c.r, q[1] = c.g, q[2] = c.b, q[3] = c.a;
    }
  return p;
}

Cor pixel(GdkPixbuf* p, int x, int y) {
  const guchar* q = gdk_pixbuf_get_pixels(p) + y * gdk_pixbuf_get_rowstride(p) + x * gdk_pixbuf_get_n_channels(p);
  return {q[0], q[1], q[2], gdk_pixbuf_get_has_alpha(p) ? q[3] : std::uint8_t(255)};
}

bool perto(Cor a, Cor b) { return std::abs(a.r - b.r) < 24 && std::abs(a.g - b.g) < 24 && std::abs(a.b - b.b) < 24; }

constexpr Cor kVermelho{220, 20, 20}, kVerde{20, 200, 20}, kAzul{20, 20, 220}, kBranco{255, 255, 255};

class LogoDaEquipe : public ::testing::Test {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }

  void SetUp() override {
    gchar* p = g_dir_make_tmp("logo-equipe-XXXXXX", nullptr);
    pasta = p;
    g_free(p);
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), 900, 700);
    pilha = std::make_unique<zerezi::PilhaDePaginas>();
    gtk_container_add(GTK_CONTAINER(janela), pilha->widget());
    zerezi::Navegador::definirRaiz(pilha.get());
    pagina = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    pilha->empilhar(pagina);
    gtk_widget_show_all(janela);
    teste::esvaziar();
    zerezi::logo_da_equipe::escolhaDeArquivo() = [this](GtkWidget*) -> base::Tarefa<std::optional<std::string>> {
      ++escolhas;
      co_return escolhido;
    };
  }

  void TearDown() override {
    zerezi::logo_da_equipe::escolhaDeArquivo() = {};
    while (GtkWidget* d = teste::janelaChamada("equipe-recorte-dialogo")) gtk_widget_destroy(d);
    teste::esvaziar();
    zerezi::Navegador::definirRaiz(nullptr);
    gtk_widget_destroy(janela);
    pilha.reset();
    teste::esvaziar();
    const gchar* argv[] = {"rm", "-rf", pasta.c_str(), nullptr};
    g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr, nullptr,
                 nullptr, nullptr);
  }

  std::string salvar(GdkPixbuf* p, const char* nome, const char* tipo = "png") {
    const std::string caminho = pasta + "/" + nome;
    EXPECT_TRUE(gdk_pixbuf_save(p, caminho.c_str(), tipo, nullptr, nullptr));
    return caminho;
  }

  struct Corrida {
    bool fim = false;
    std::optional<std::string> logo;
  };
  std::shared_ptr<Corrida> escolher() {
    auto c = std::make_shared<Corrida>();
    base::disparar(
        [](std::shared_ptr<Corrida> c, GtkWidget* tela) -> base::Tarefa<void> {
          auto t = zerezi::escolherLogoDaEquipe(tela);
          c->logo = co_await std::move(t);
          c->fim = true;
        }(c, pagina),
        "escolher a logo");
    return c;
  }
  static GtkWidget* recorte() {
    GtkWidget* d = nullptr;
    teste::esperarAte([&] { return (d = teste::janelaChamada("equipe-recorte-dialogo")) && gtk_widget_get_mapped(d); },
                      10s);
    return d;
  }
  static void tecla(GtkWidget* alvo, guint keyval, int vezes = 1) {
    for (int i = 0; i < vezes; ++i) {
      GdkEvent* e = gdk_event_new(GDK_KEY_PRESS);
      e->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(alvo)));
      e->key.keyval = keyval;
      e->key.send_event = TRUE;
      gboolean tratado = FALSE;
      g_signal_emit_by_name(alvo, "key-press-event", &e->key, &tratado);
      gdk_event_free(e);
    }
  }
  // Presses in the frame, moves `dx` to the side in steps and lets go.
  static void arrastar(GtkWidget* area, double dx) {
    GdkWindow* janela = gtk_widget_get_window(area);
    GdkDevice* d = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default()));
    const double x0 = gtk_widget_get_allocated_width(area) / 2.0, y0 = gtk_widget_get_allocated_height(area) / 2.0;
    auto evento = [&](GdkEventType tipo, double x) {
      GdkEvent* e = gdk_event_new(tipo);
      if (tipo == GDK_MOTION_NOTIFY) {
        e->motion.window = GDK_WINDOW(g_object_ref(janela));
        e->motion.send_event = TRUE;
        e->motion.time = guint32(g_get_monotonic_time() / 1000);
        e->motion.x = x, e->motion.y = y0;
        e->motion.state = GDK_BUTTON1_MASK;
      } else {
        e->button.window = GDK_WINDOW(g_object_ref(janela));
        e->button.send_event = TRUE;
        e->button.time = guint32(g_get_monotonic_time() / 1000);
        e->button.x = x, e->button.y = y0;
        e->button.button = 1;
      }
      gdk_event_set_device(e, d);
      gtk_main_do_event(e);
      gdk_event_free(e);
    };
    evento(GDK_BUTTON_PRESS, x0);
    for (int i = 1; i <= 10; ++i) evento(GDK_MOTION_NOTIFY, x0 + dx * i / 10);
    evento(GDK_BUTTON_RELEASE, x0 + dx);
    teste::esvaziar();
  }
  // The logo the dialog gives once "Usar esta logo" is pressed, decoded.
  base::ObjetoG<GdkPixbuf> usar(GtkWidget* d, const std::shared_ptr<Corrida>& c) {
    gtk_button_clicked(GTK_BUTTON(teste::achar(d, "equipe-recorte-pronto")));
    EXPECT_TRUE(teste::esperarAte([&] { return c->fim; }, 10s));
    if (!c->logo) return {};
    EXPECT_EQ(c->logo->substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    GdkPixbufLoader* l = gdk_pixbuf_loader_new_with_type("png", nullptr);
    gdk_pixbuf_loader_write(l, reinterpret_cast<const guchar*>(c->logo->data()), c->logo->size(), nullptr);
    gdk_pixbuf_loader_close(l, nullptr);
    auto p = base::ObjetoG<GdkPixbuf>::referenciar(gdk_pixbuf_loader_get_pixbuf(l));
    g_object_unref(l);
    return p;
  }

  std::string pasta;
  GtkWidget* janela = nullptr;
  GtkWidget* pagina = nullptr;
  std::unique_ptr<zerezi::PilhaDePaginas> pilha;
  std::optional<std::string> escolhido;
  int escolhas = 0;
};

TEST_F(LogoDaEquipe, AWidePictureFillsTheFrameByItsHeightAndTheFirstFrameGivesItsCentreAs512Square) {
  auto larga = faixas(600, 200, {kVermelho, kVerde, kAzul});
  escolhido = salvar(larga.get(), "larga.png");
  auto c = escolher();
  GtkWidget* d = recorte();
  ASSERT_TRUE(d);
  EXPECT_TRUE(teste::achar(d, "equipe-recorte"));
  EXPECT_TRUE(teste::controlesMalNomeados(d).empty());
  auto logo = usar(d, c);
  ASSERT_TRUE(logo);
  EXPECT_EQ(gdk_pixbuf_get_width(logo.get()), 512);
  EXPECT_EQ(gdk_pixbuf_get_height(logo.get()), 512);
  for (auto [x, y] : {std::pair{4, 4}, {256, 256}, {507, 507}, {4, 507}})
    EXPECT_TRUE(perto(pixel(logo.get(), x, y), kVerde)) << x << "," << y;
  EXPECT_FALSE(teste::janelaChamada("equipe-recorte-dialogo"));
}

TEST_F(LogoDaEquipe, TheKeyboardZoomsUpToSixTimesDragAndArrowsPanAndTransparencyBecomesWhite) {
  // Twelve bands, the first red: at 6× the frame holds two of them.
  auto bandas = faixas(480, 480, {kVermelho, kAzul, kAzul, kAzul, kAzul, kAzul, kAzul, kAzul, kAzul, kAzul, kAzul, kAzul});
  escolhido = salvar(bandas.get(), "bandas.png");
  auto c = escolher();
  GtkWidget* d = recorte();
  ASSERT_TRUE(d);
  GtkWidget* area = teste::achar(d, "equipe-recorte");
  tecla(area, GDK_KEY_plus, 20); // far past the largest zoom
  tecla(area, GDK_KEY_Left, 200); // the picture's left edge into the frame
  auto esquerda = usar(d, c);
  ASSERT_TRUE(esquerda);
  EXPECT_TRUE(perto(pixel(esquerda.get(), 120, 256), kVermelho));
  EXPECT_TRUE(perto(pixel(esquerda.get(), 392, 256), kAzul));

  // Dragging to the right brings the left edge in as well.
  c = escolher();
  d = recorte();
  ASSERT_TRUE(d);
  area = teste::achar(d, "equipe-recorte");
  tecla(area, GDK_KEY_plus, 20);
  arrastar(area, 5000);
  auto arrastada = usar(d, c);
  ASSERT_TRUE(arrastada);
  EXPECT_TRUE(perto(pixel(arrastada.get(), 120, 256), kVermelho));
  EXPECT_TRUE(perto(pixel(arrastada.get(), 392, 256), kAzul));

  // Left half red, right half transparent.
  auto meia = faixas(400, 400, {kVermelho, Cor{0, 0, 255, 0}});
  escolhido = salvar(meia.get(), "meia.png");
  c = escolher();
  d = recorte();
  ASSERT_TRUE(d);
  area = teste::achar(d, "equipe-recorte");
  tecla(area, GDK_KEY_plus, 3);
  tecla(area, GDK_KEY_Right, 200);
  auto direita = usar(d, c);
  ASSERT_TRUE(direita);
  EXPECT_TRUE(perto(pixel(direita.get(), 256, 256), kBranco));
  EXPECT_EQ(pixel(direita.get(), 256, 256).a, 255);

  // Zoomed out again, the whole height is back in the frame: both halves show.
  c = escolher();
  d = recorte();
  ASSERT_TRUE(d);
  area = teste::achar(d, "equipe-recorte");
  tecla(area, GDK_KEY_plus, 5);
  tecla(area, GDK_KEY_minus, 20);
  tecla(area, GDK_KEY_Right, 200); // nothing to pan at 1×
  auto inteira = usar(d, c);
  ASSERT_TRUE(inteira);
  EXPECT_TRUE(perto(pixel(inteira.get(), 100, 256), kVermelho));
  EXPECT_TRUE(perto(pixel(inteira.get(), 400, 256), kBranco));
}

TEST_F(LogoDaEquipe, AFileOverTwelveMebibytesIsRefusedWithANoticeAndOneOfExactlyThatSizeIsRead) {
  const std::string grande = pasta + "/grande.png";
  {
    std::ofstream f(grande, std::ios::binary);
    f << std::string(zerezi::logo_da_equipe::kMaiorArquivo + 1, 'x');
  }
  escolhido = grande;
  auto c = escolher();
  ASSERT_TRUE(teste::esperarAte([&] { return c->fim; }, 10s));
  EXPECT_FALSE(c->logo);
  EXPECT_TRUE(teste::mostraAviso(janela, "Imagem grande demais (até 12 MB)."));
  EXPECT_FALSE(teste::janelaChamada("equipe-recorte-dialogo"));

  // Exactly the limit passes the size check (and then reads as no picture).
  std::filesystem::resize_file(grande, zerezi::logo_da_equipe::kMaiorArquivo);
  c = escolher();
  ASSERT_TRUE(teste::esperarAte([&] { return c->fim; }, 10s));
  EXPECT_FALSE(c->logo);
  EXPECT_TRUE(teste::mostraAviso(janela, "Não consegui ler esta imagem."));
}

TEST_F(LogoDaEquipe, NothingPickedCancelAndEscapeGiveNoLogo) {
  escolhido.reset();
  auto nada = escolher();
  ASSERT_TRUE(teste::esperarAte([&] { return nada->fim; }, 5s));
  EXPECT_FALSE(nada->logo);
  EXPECT_FALSE(teste::janelaChamada("equipe-recorte-dialogo"));

  auto quadrada = faixas(64, 64, {kAzul});
  escolhido = salvar(quadrada.get(), "quadrada.jpg", "jpeg");
  auto c = escolher();
  GtkWidget* d = recorte();
  ASSERT_TRUE(d);
  gtk_button_clicked(GTK_BUTTON(teste::achar(d, "equipe-recorte-cancelar")));
  ASSERT_TRUE(teste::esperarAte([&] { return c->fim; }, 5s));
  EXPECT_FALSE(c->logo);

  c = escolher();
  d = recorte();
  ASSERT_TRUE(d);
  tecla(d, GDK_KEY_Escape);
  ASSERT_TRUE(teste::esperarAte([&] { return c->fim; }, 5s));
  EXPECT_FALSE(c->logo);
  EXPECT_EQ(escolhas, 3);
}

} // namespace logo_da_equipe_teste
