#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"
#include "tests/comum/arquivos.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/comum/laco.hpp"
#include "tests/ui/vista/estado_com_aplicativo.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/raiz/varnoque_ze_rav.hpp"
#include "vexo/captura.hpp"
#include "vexo/nucleo/modelos.hpp"
#include "vexo/nucleo/sessao.hpp"
#include "vexo/nucleo/textos.hpp"
#include "vexo/revisao_da_captura.hpp"

namespace fs = std::filesystem;
using namespace zerezi;
using namespace std::chrono_literals;

namespace teste_captura {

constexpr const char* kPython = "/usr/bin/python3";

std::string python(const std::string& script, const std::vector<std::string>& args, int* status) {
  std::vector<const char*> argv{kPython, "-c", script.c_str()};
  for (const auto& a : args) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  gchar* out = nullptr;
  *status = -1;
  if (!g_spawn_sync(nullptr, const_cast<gchar**>(argv.data()), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, &out,
                    nullptr, status, nullptr))
    return {};
  std::string s = out ? out : "";
  g_free(out);
  return s;
}

bool temPil() {
  int status = -1;
  python("import PIL", {}, &status);
  return status == 0;
}

// The first widget named `nome` under `raiz`, internal children too.
GtkWidget* procurar(GtkWidget* raiz, const std::string& nome) {
  std::pair<std::string, GtkWidget*> busca(nome, nullptr);
  struct F {
    static void em(GtkWidget* w, gpointer d) {
      auto* b = static_cast<std::pair<std::string, GtkWidget*>*>(d);
      if (b->second) return;
      if (b->first == gtk_widget_get_name(w)) {
        b->second = w;
        return;
      }
      if (GTK_IS_CONTAINER(w)) gtk_container_forall(GTK_CONTAINER(w), &F::em, d);
    }
  };
  F::em(raiz, &busca);
  return busca.second;
}

GtkWidget* dialogoAberto() {
  GtkWidget* achado = nullptr;
  GList* janelas = gtk_window_list_toplevels();
  for (GList* j = janelas; j; j = j->next)
    if (g_strcmp0(gtk_widget_get_name(GTK_WIDGET(j->data)), "vexo:revisao") == 0 &&
        gtk_widget_get_visible(GTK_WIDGET(j->data)))
      achado = GTK_WIDGET(j->data);
  g_list_free(janelas);
  return achado;
}

// Left half red, right half blue.
gboolean metadesVermelhaEAzul(GtkWidget* w, cairo_t* cr, gpointer) {
  const double l = gtk_widget_get_allocated_width(w), a = gtk_widget_get_allocated_height(w);
  cairo_set_source_rgb(cr, 1, 0, 0);
  cairo_rectangle(cr, 0, 0, l / 2, a);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0, 0, 1);
  cairo_rectangle(cr, l / 2, 0, l / 2, a);
  cairo_fill(cr);
  return FALSE;
}

// A screenshot of `w` × `h`: white, with a red "secret" rectangle.
ImagemDaCaptura capturaDeTeste(int w, int h, int sx, int sy, int sw, int sh) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 1, 0, 0);
  cairo_rectangle(cr, sx, sy, sw, sh);
  cairo_fill(cr);
  cairo_destroy(cr);
  return ImagemDaCaptura(s, cairo_surface_destroy);
}

std::uint32_t pixel(cairo_surface_t* s, int x, int y) {
  cairo_surface_flush(s);
  const unsigned char* d = cairo_image_surface_get_data(s);
  return *reinterpret_cast<const std::uint32_t*>(d + y * cairo_image_surface_get_stride(s) + x * 4) & 0xFFFFFF;
}

// A PNG decoded by cairo, none when it is not one.
ImagemDaCaptura lerPng(const std::string& bytes) {
  struct Leitura {
    const std::string* b;
    std::size_t pos = 0;
  } l{&bytes};
  cairo_surface_t* s = cairo_image_surface_create_from_png_stream(
      [](void* p, unsigned char* dados, unsigned int n) {
        auto* l = static_cast<Leitura*>(p);
        if (l->pos + n > l->b->size()) return CAIRO_STATUS_READ_ERROR;
        std::copy_n(l->b->data() + l->pos, n, dados);
        l->pos += n;
        return CAIRO_STATUS_SUCCESS;
      },
      &l);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return {};
  }
  return ImagemDaCaptura(s, cairo_surface_destroy);
}

void evento(GtkWidget* area, GdkEventType tipo, double x, double y) {
  GdkEvent* e = gdk_event_new(tipo);
  GdkWindow* janela = gtk_widget_get_window(area);
  GdkDevice* ponteiro = gdk_seat_get_pointer(gdk_display_get_default_seat(gtk_widget_get_display(area)));
  if (tipo == GDK_MOTION_NOTIFY) {
    e->motion.window = GDK_WINDOW(g_object_ref(janela));
    e->motion.x = x;
    e->motion.y = y;
    e->motion.state = GDK_BUTTON1_MASK;
    e->motion.time = GDK_CURRENT_TIME;
  } else {
    e->button.window = GDK_WINDOW(g_object_ref(janela));
    e->button.x = x;
    e->button.y = y;
    e->button.button = 1;
    e->button.state = tipo == GDK_BUTTON_RELEASE ? GDK_BUTTON1_MASK : 0;
    e->button.time = GDK_CURRENT_TIME;
  }
  gdk_event_set_device(e, ponteiro);
  gtk_main_do_event(e);
  gdk_event_free(e);
}

// A drag in pixels of the image area: press, a few moves, release.
void arrastar(GtkWidget* area, double x0, double y0, double x1, double y1) {
  evento(area, GDK_BUTTON_PRESS, x0, y0);
  for (int i = 1; i <= 4; ++i) evento(area, GDK_MOTION_NOTIFY, x0 + (x1 - x0) * i / 4, y0 + (y1 - y0) * i / 4);
  evento(area, GDK_BUTTON_RELEASE, x1, y1);
  teste::esvaziar();
}

struct Identidade {
  IdentidadeDoRelato id{.conta = "conta-1", .contaLocal = "local", .provedor = "zi", .geracao = 1};
};

base::Tarefa<void> revisar(GtkWidget* contexto, ImagemDaCaptura captura, const VexoTextos& textos,
                           VexoSessao& sessao, std::optional<std::optional<VexoAnexo>>* saida) {
  auto revisao = revisarCaptura(contexto, std::move(captura), textos, sessao);
  *saida = co_await std::move(revisao);
}

class Revisao : public ::testing::Test {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }

  void SetUp() override {
    std::string modelo = (std::filesystem::temp_directory_path() / "vexo-captura-XXXXXX").string();
    ASSERT_NE(g_mkdtemp(modelo.data()), nullptr);
    pasta = modelo;
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), 800, 600);
    gtk_widget_show_all(janela);
    sessao = std::make_unique<VexoSessao>(fonte, [this] { return identidade.id; });
  }
  void TearDown() override {
    escopo.reset();
    sessao.reset();
    gtk_widget_destroy(janela);
    teste::esvaziar();
    fs::remove_all(pasta);
  }

  // Opens the review of a 1920 × 1080 screenshot whose secret lies at
  // (100, 100) – (300, 200).
  GtkWidget* abrir() {
    escopo = std::make_unique<base::EscopoDeTarefas>();
    escopo->disparar(revisar(janela, capturaDeTeste(1920, 1080, 100, 100, 200, 100), textos, *sessao, &saida), "revisar");
    EXPECT_TRUE(teste::esperarAte([] { return dialogoAberto() != nullptr; }));
    GtkWidget* d = dialogoAberto();
    GtkWidget* area = d ? procurar(d, "vexo:imagem-revisao") : nullptr;
    EXPECT_TRUE(teste::esperarAte([&] { return area && gtk_widget_get_mapped(area) && gtk_widget_get_allocated_width(area) > 1; }));
    return d;
  }

  // Area pixels of a point of the 1920 × 1080 screenshot.
  static std::pair<double, double> naArea(GtkWidget* area, double x, double y) {
    return {x * gtk_widget_get_allocated_width(area) / 1920.0, y * gtk_widget_get_allocated_height(area) / 1080.0};
  }

  void clicar(GtkWidget* d, const char* nome) {
    GtkWidget* b = procurar(d, nome);
    ASSERT_NE(b, nullptr) << nome;
    ASSERT_TRUE(gtk_widget_is_sensitive(b)) << nome;
    gtk_button_clicked(GTK_BUTTON(b));
  }

  bool respondeu() { return teste::esperarAte([this] { return saida.has_value(); }, 10s); }

  std::string pasta;
  GtkWidget* janela = nullptr;
  base::Ouvivel fonte;
  Identidade identidade;
  std::unique_ptr<VexoSessao> sessao;
  VexoTextos textos{"pt"};
  std::unique_ptr<base::EscopoDeTarefas> escopo;
  std::optional<std::optional<VexoAnexo>> saida;
};

} // namespace teste_captura

using namespace teste_captura;

TEST(CoberturaNormalizada, EmQualquerOrdemEPresaABorda) {
  struct Caso {
    double x0, y0, x1, y1;
    CoberturaDaCaptura esperada;
  };
  const Caso casos[] = {
      {100, 50, 300, 150, {0.25, 0.25, 0.5, 0.5}},
      {300, 150, 100, 50, {0.25, 0.25, 0.5, 0.5}}, // from the lower right
      {300, 50, 100, 150, {0.25, 0.25, 0.5, 0.5}},
      {-50, -20, 200, 100, {0, 0, 0.5, 0.5}},      // past the top left
      {200, 100, 900, 500, {0.5, 0.5, 0.5, 0.5}},  // past the bottom right
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(testing::Message() << c.x0 << "," << c.y0 << " → " << c.x1 << "," << c.y1);
    EXPECT_EQ(coberturaNormalizada(c.x0, c.y0, c.x1, c.y1, 400, 200), c.esperada);
  }
}

TEST(CoberturaAjustada, FicaInteiraNaImagemENuncaSome) {
  struct Caso {
    const char* oque;
    CoberturaDaCaptura c;
    double dx, dy, dl, da;
    CoberturaDaCaptura esperada;
  };
  const Caso casos[] = {
      {"moved inside", {0.4, 0.4, 0.2, 0.2}, -0.1, 0.1, 0, 0, {0.3, 0.5, 0.2, 0.2}},
      {"moved past the left and top", {0.05, 0.02, 0.2, 0.2}, -0.1, -0.1, 0, 0, {0, 0, 0.2, 0.2}},
      {"moved past the right and bottom", {0.7, 0.75, 0.2, 0.2}, 0.2, 0.2, 0, 0, {0.8, 0.8, 0.2, 0.2}},
      {"grown past the right edge", {0.8, 0.1, 0.15, 0.2}, 0, 0, 0.1, 0, {0.75, 0.1, 0.25, 0.2}},
      {"grown past the whole image", {0.2, 0.2, 0.9, 0.5}, 0, 0, 0.5, 0.8, {0, 0, 1, 1}},
      {"shrunk to nothing", {0.3, 0.3, 0.02, 0.05}, 0, 0, -0.1, -0.1,
       {0.3, 0.3, kMenorLadoDaCobertura, kMenorLadoDaCobertura}},
  };
  for (const auto& c : casos) {
    const CoberturaDaCaptura r = coberturaAjustada(c.c, c.dx, c.dy, c.dl, c.da);
    EXPECT_NEAR(r.x, c.esperada.x, 1e-9) << c.oque;
    EXPECT_NEAR(r.y, c.esperada.y, 1e-9) << c.oque;
    EXPECT_NEAR(r.largura, c.esperada.largura, 1e-9) << c.oque;
    EXPECT_NEAR(r.altura, c.esperada.altura, 1e-9) << c.oque;
  }
}

TEST(CapturaCoberta, CobreEmPixelsInteirosEGuardaORestoIgual) {
  auto img = capturaDeTeste(1000, 500, 0, 0, 0, 0);
  // A cover whose edges fall inside pixels takes those pixels whole.
  auto png = capturaCobertaEmPng(img.get(), {{0.1005, 0.2005, 0.1, 0.2}});
  ASSERT_FALSE(png.empty());
  ImagemDaCaptura lida = lerPng(std::string(png.begin(), png.end()));
  ASSERT_TRUE(lida);
  // x 100.5 .. 200.5 and y 100.25 .. 200.25: pixels 100 to 200 on both axes.
  for (auto [x, y] : {std::pair{100, 100}, {200, 200}, {150, 150}}) EXPECT_EQ(pixel(lida.get(), x, y), 0u) << x << "," << y;
  for (auto [x, y] : {std::pair{99, 150}, {201, 150}, {150, 99}, {150, 201}, {500, 400}})
    EXPECT_EQ(pixel(lida.get(), x, y), 0xFFFFFFu) << x << "," << y;
}

TEST(VexoCaptura, DesenhaOConteudoDaJanelaComOLadoMaiorAte1920) {
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display";
  struct Caso {
    int largura, altura, esperadaL, esperadaA;
  };
  for (const Caso c : {Caso{1280, 720, 1280, 720}, Caso{3840, 2160, 1920, 1080}}) {
    SCOPED_TRACE(std::to_string(c.largura) + "x" + std::to_string(c.altura));
    GtkWidget* janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget* desenho = gtk_drawing_area_new();
    gtk_widget_set_size_request(desenho, c.largura, c.altura);
    g_signal_connect(desenho, "draw", G_CALLBACK(metadesVermelhaEAzul), nullptr);
    gtk_container_add(GTK_CONTAINER(janela), VexoCaptura::envolver(desenho));
    gtk_widget_show_all(janela);
    ASSERT_TRUE(teste::esperarAte([&] {
      return gtk_widget_get_mapped(desenho) && gtk_widget_get_allocated_width(desenho) == c.largura;
    }));
    ImagemDaCaptura img = VexoCaptura::capturar(desenho);
    ASSERT_TRUE(img);
    EXPECT_EQ(cairo_image_surface_get_width(img.get()), c.esperadaL);
    EXPECT_EQ(cairo_image_surface_get_height(img.get()), c.esperadaA);
    EXPECT_EQ(pixel(img.get(), 10, 10), 0xFF0000u);
    EXPECT_EQ(pixel(img.get(), c.esperadaL - 10, c.esperadaA - 10), 0x0000FFu);
    gtk_widget_destroy(janela);
    teste::esvaziar();
  }
  // No boundary on screen: no screenshot.
  GtkWidget* solta = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_widget_show_all(solta);
  EXPECT_FALSE(VexoCaptura::capturar(solta));
  gtk_widget_destroy(solta);
}

TEST_F(Revisao, AsCoberturasFicamQueimadasNoPngQueSai) {
  if (!temPil()) GTEST_SKIP() << "python3-pil ausente";
  GtkWidget* d = abrir();
  ASSERT_NE(d, nullptr);
  GtkWidget* area = procurar(d, "vexo:imagem-revisao");
  // The secret, dragged from its lower right to its upper left, a little wider.
  auto [x1, y1] = naArea(area, 310, 210);
  auto [x0, y0] = naArea(area, 90, 90);
  arrastar(area, x1, y1, x0, y0);
  // A second cover, then dragged past the area's right edge.
  auto [x2, y2] = naArea(area, 1700, 900);
  arrastar(area, x2, y2, gtk_widget_get_allocated_width(area) + 300, y2 + 20);
  clicar(d, "vexo:anexar-print");
  ASSERT_TRUE(respondeu());
  ASSERT_TRUE(saida->has_value());
  const VexoAnexo& a = **saida;
  EXPECT_EQ(a.nome(), "captura.png");
  EXPECT_EQ(a.mime(), "image/png");
  const std::string png = pasta + "/captura.png";
  teste::escreverArquivo(png, a.bytes());
  int status = -1;
  const std::string lido = python(R"(
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert("RGB")
w, h = im.size
px = im.load()
vermelhos = sum(1 for y in range(h) for x in range(w) if px[x, y] == (255, 0, 0))
segredo = all(px[x, y] == (0, 0, 0) for y in range(100, 200) for x in range(100, 300))
borda = all(px[1919, y] == (0, 0, 0) for y in range(905, 915))
print(w, h, vermelhos, segredo, px[50, 50], px[1000, 500], borda)
)",
                                  {png}, &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(lido, "1920 1080 0 True (255, 255, 255) (255, 255, 255) True\n");
}

// Without the pointer: the keys reach the image through the dialog, each
// change is put in the image's name for a screen reader, and the covers
// placed, moved, resized and removed this way are the ones burnt in.
TEST_F(Revisao, CoberturasPeloTecladoPoemMovemMudamETiramEOLeitorOuve) {
  GtkWidget* d = abrir();
  ASSERT_NE(d, nullptr);
  GtkWidget* area = procurar(d, "vexo:imagem-revisao");
  ASSERT_NE(procurar(d, "vexo:revisao-teclado"), nullptr);
  const std::string ajuda = textos.t("revisar_teclado");
  EXPECT_NE(std::string(atk_object_get_description(gtk_widget_get_accessible(area))).find(ajuda), std::string::npos);
  gtk_widget_grab_focus(area);
  auto tecla = [&](guint keyval, guint mods = 0, int vezes = 1) {
    for (int i = 0; i < vezes; ++i) {
      GdkEvent* ev = gdk_event_new(GDK_KEY_PRESS);
      ev->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(d)));
      ev->key.keyval = keyval;
      ev->key.state = mods;
      gdk_event_set_device(ev, gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default())));
      gtk_widget_event(d, ev);
      gdk_event_free(ev);
    }
  };
  auto lido = [&] { return std::string(atk_object_get_name(gtk_widget_get_accessible(area))); };
  const std::string nome = textos.t("print");

  // An arrow with no cover chosen moves the focus, as anywhere else.
  tecla(GDK_KEY_Right);
  EXPECT_EQ(lido(), nome);
  gtk_widget_grab_focus(area);

  tecla(GDK_KEY_Return);
  EXPECT_EQ(lido(), nome + ". Cobertura 1 de 1: 40% da esquerda, 40% do topo, 20% de largura, 20% de altura.");
  // Over the secret at (100, 100) – (300, 200) of 1920 × 1080.
  tecla(GDK_KEY_Left, GDK_CONTROL_MASK, 3);
  tecla(GDK_KEY_Left, 0, 3);
  tecla(GDK_KEY_Up, GDK_CONTROL_MASK, 3);
  tecla(GDK_KEY_Up);
  EXPECT_EQ(lido(), nome + ". Cobertura 1 de 1: 4% da esquerda, 8% do topo, 20% de largura, 20% de altura.");
  tecla(GDK_KEY_Right, GDK_SHIFT_MASK, 2);
  tecla(GDK_KEY_Down, GDK_SHIFT_MASK);
  EXPECT_EQ(lido(), nome + ". Cobertura 1 de 1: 4% da esquerda, 8% do topo, 24% de largura, 22% de altura.");

  // A second one in the middle, chosen, then removed: the first is chosen again.
  tecla(GDK_KEY_Return);
  EXPECT_EQ(lido(), nome + ". Cobertura 2 de 2: 44% da esquerda, 44% do topo, 20% de largura, 20% de altura.");
  tecla(GDK_KEY_Page_Down);
  EXPECT_EQ(lido(), nome + ". Cobertura 1 de 2: 4% da esquerda, 8% do topo, 24% de largura, 22% de altura.");
  tecla(GDK_KEY_Page_Up);
  tecla(GDK_KEY_Delete);
  EXPECT_EQ(lido(), nome + ". Cobertura removida. Restam 1. Cobertura 1 de 1: 4% da esquerda, 8% do topo, 24% de "
                           "largura, 22% de altura.");
  EXPECT_TRUE(gtk_widget_is_focus(area));
  teste::fotografar(d, "ZEREZI_FOTOS", "revisao-pelo-teclado.png");

  clicar(d, "vexo:anexar-print");
  ASSERT_TRUE(respondeu());
  ASSERT_TRUE(saida->has_value());
  ImagemDaCaptura lida = lerPng((*saida)->bytes());
  ASSERT_TRUE(lida);
  for (auto [x, y] : {std::pair{100, 100}, {299, 199}, {150, 150}}) EXPECT_EQ(pixel(lida.get(), x, y), 0u) << x << "," << y;
  // Where the removed cover was, and past the first one's grown edge.
  for (auto [x, y] : {std::pair{1000, 560}, {540, 150}, {150, 340}})
    EXPECT_EQ(pixel(lida.get(), x, y), 0xFFFFFFu) << x << "," << y;
}

TEST_F(Revisao, DesfazerCancelarEFecharNaoTrazemCobertura) {
  GtkWidget* d = abrir();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(teste::controlesMalNomeados(d), std::vector<std::string>{});
  teste::fotografar(d, "ZEREZI_FOTOS", "revisao-da-captura.png");
  GtkWidget* area = procurar(d, "vexo:imagem-revisao");
  auto [x0, y0] = naArea(area, 90, 90);
  auto [x1, y1] = naArea(area, 310, 210);
  arrastar(area, x0, y0, x1, y1);
  clicar(d, "vexo:limpar");
  clicar(d, "vexo:anexar-print");
  ASSERT_TRUE(respondeu());
  ASSERT_TRUE(saida->has_value());
  // Undone: the secret is still there, nothing black.
  ImagemDaCaptura lida = lerPng((*saida)->bytes());
  ASSERT_TRUE(lida);
  EXPECT_EQ(pixel(lida.get(), 150, 150), 0xFF0000u);

  // Cancel answers nothing.
  saida.reset();
  d = abrir();
  ASSERT_NE(d, nullptr);
  clicar(d, "vexo:cancelar");
  ASSERT_TRUE(respondeu());
  EXPECT_FALSE(saida->has_value());

  // Escape (the window's close) answers nothing.
  saida.reset();
  d = abrir();
  ASSERT_NE(d, nullptr);
  gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_DELETE_EVENT);
  ASSERT_TRUE(respondeu());
  EXPECT_FALSE(saida->has_value());
}

TEST_F(Revisao, OutraContaFechaARevisaoSemAnexo) {
  GtkWidget* d = abrir();
  ASSERT_NE(d, nullptr);
  identidade.id.conta = "conta-2";
  fonte.notifyListeners();
  teste::esvaziar();
  GtkWidget* aviso = procurar(d, "vexo:conta-alterada");
  ASSERT_NE(aviso, nullptr);
  EXPECT_TRUE(gtk_widget_is_visible(aviso));
  EXPECT_EQ(std::string(gtk_label_get_text(GTK_LABEL(aviso))), textos.t("conta_alterada"));
  EXPECT_FALSE(gtk_widget_is_visible(procurar(d, "vexo:anexar-print")));
  EXPECT_FALSE(gtk_widget_is_visible(procurar(d, "vexo:imagem-revisao")));
  clicar(d, "vexo:fechar-revisao");
  ASSERT_TRUE(respondeu());
  EXPECT_FALSE(saida->has_value());
}

TEST_F(Revisao, UmaContaQueMudaEnquantoOPngSaiNaoDevolveNada) {
  GtkWidget* d = abrir();
  ASSERT_NE(d, nullptr);
  clicar(d, "vexo:anexar-print");
  GtkWidget* limpar = procurar(d, "vexo:limpar");
  EXPECT_FALSE(gtk_widget_is_sensitive(limpar)); // busy
  // Before the worker's answer can reach the loop.
  identidade.id.geracao = 2;
  fonte.notifyListeners();
  ASSERT_TRUE(teste::esperarAte([&] { return gtk_widget_is_sensitive(limpar); }, 10s)) << "the PNG never ended";
  teste::esvaziar();
  EXPECT_FALSE(saida.has_value()) << "the dialog answered with another account";
  EXPECT_TRUE(gtk_widget_get_visible(procurar(d, "vexo:conta-alterada")));
  clicar(d, "vexo:fechar-revisao");
  ASSERT_TRUE(respondeu());
  EXPECT_FALSE(saida->has_value());
}

namespace teste_captura {

struct JanelaDoApp : teste::EstadoComAplicativo {};

} // namespace teste_captura

TEST_F(JanelaDoApp, OPrintMostraAsPaginasSemABarraDaJanela) {
  GtkWidget* pagina = gtk_drawing_area_new();
  g_signal_connect(pagina, "draw", G_CALLBACK(metadesVermelhaEAzul), nullptr);
  OpcoesDaVista o;
  o.paginaInicial = pagina;
  o.barraPropria = true;
  o.estado = estado.get();
  rodarVista(app.get(), std::move(o));
  gtk_window_resize(GTK_WINDOW(app->janela()), 1000, 700);
  gtk_widget_show_all(app->janela());
  ASSERT_TRUE(teste::esperarAte([&] { return gtk_widget_get_mapped(pagina) && gtk_widget_get_allocated_width(pagina) > 100; }));
  teste::esvaziar();
  ImagemDaCaptura img = VexoCaptura::capturar(app->conteudo());
  ASSERT_TRUE(img);
  const int w = cairo_image_surface_get_width(img.get()), h = cairo_image_surface_get_height(img.get());
  // The pages fill the screenshot; the window's own title bar is left out.
  EXPECT_LT(h, gtk_widget_get_allocated_height(app->conteudo()));
  int x = 0, y = 0;
  gtk_widget_translate_coordinates(pagina, teste::achar(app->conteudo(), "zez_captura"), 0, 0, &x, &y);
  EXPECT_EQ(pixel(img.get(), x + 5, y + 5), 0xFF0000u);
  EXPECT_EQ(pixel(img.get(), std::min(w - 1, x + gtk_widget_get_allocated_width(pagina) - 5), y + 5), 0x0000FFu);
}
