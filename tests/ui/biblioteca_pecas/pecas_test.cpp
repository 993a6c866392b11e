// The library pieces under a display: covers (blurred when sensitive), the
// row's meta line, what taps, long presses and menu keys reach while
// selecting, the storage pill, the type box and the video cover.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include <nlohmann/json.hpp>

#include "app/estado/app_state.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/comum/laco.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/biblioteca_pecas/pecas_biblioteca.hpp"

using namespace zerezi;
using namespace zerezi::biblioteca_ui;
using namespace std::chrono_literals;

namespace fs = std::filesystem;

namespace {

// Black and white squares of `celula` pixels: any blur flattens them.
std::string xadrez(const std::string& caminho, int lado, int celula) {
  GdkPixbuf* p = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, lado, lado);
  guchar* px = gdk_pixbuf_get_pixels(p);
  const int linha = gdk_pixbuf_get_rowstride(p);
  for (int y = 0; y < lado; ++y)
    for (int x = 0; x < lado; ++x) {
      const guchar v = ((x / celula + y / celula) % 2) ? 255 : 0;
      for (int c = 0; c < 3; ++c) px[y * linha + x * 3 + c] = v;
    }
  gdk_pixbuf_save(p, caminho.c_str(), "png", nullptr, nullptr);
  g_object_unref(p);
  return caminho;
}

// What `w` paints, in the middle half of its box: how opaque, how bright on
// average, and how far apart its darkest and brightest pixels are.
struct Pintura {
  double opacidade = 0, media = 0, contraste = 0;
};

Pintura pintura(GtkWidget* w) {
  const int l = gtk_widget_get_allocated_width(w), a = gtk_widget_get_allocated_height(w);
  Pintura r;
  if (l < 4 || a < 4) return r;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, l, a);
  cairo_t* cr = cairo_create(s);
  gtk_widget_draw(w, cr);
  cairo_destroy(cr);
  cairo_surface_flush(s);
  const unsigned char* d = cairo_image_surface_get_data(s);
  const int passo = cairo_image_surface_get_stride(s);
  double soma = 0, somaA = 0, menor = 255, maior = 0;
  int n = 0;
  for (int y = a / 4; y < 3 * a / 4; ++y)
    for (int x = l / 4; x < 3 * l / 4; ++x) {
      const auto* p = d + y * passo + x * 4; // premultiplied BGRA
      const double v = (p[0] + p[1] + p[2]) / 3.0;
      soma += v;
      somaA += p[3];
      menor = std::min(menor, v);
      maior = std::max(maior, v);
      ++n;
    }
  cairo_surface_destroy(s);
  r.opacidade = somaA / n / 255;
  r.media = soma / n;
  r.contraste = maior - menor;
  return r;
}

class PecasDaBiblioteca : public teste::EstadoTeste {
protected:
  void SetUp() override {
    teste::EstadoTeste::SetUp();
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display";
    const char* casa = g_getenv("HOME");
    casaAntes_ = casa ? casa : "";
    // Generated-video covers live under the home folder.
    g_setenv("HOME", raiz_.c_str(), TRUE);
    janela_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela_), 400, 300);
    caixa_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
    gtk_container_add(GTK_CONTAINER(janela_), caixa_);
    gtk_widget_show_all(janela_);
  }
  void TearDown() override {
    gtk_widget_destroy(janela_);
    teste::girar(10ms);
    g_setenv("HOME", casaAntes_.c_str(), TRUE);
    teste::EstadoTeste::TearDown();
  }

  // Shows `w` in the window at `largura` x `altura` and waits for it to be laid out.
  GtkWidget* mostrar(GtkWidget* w, int largura, int altura) {
    gtk_widget_set_size_request(w, largura, altura);
    gtk_widget_set_halign(w, GTK_ALIGN_START);
    gtk_box_pack_start(GTK_BOX(caixa_), w, FALSE, FALSE, 0);
    gtk_widget_show(w);
    teste::esperarAte([&] { return gtk_widget_get_mapped(w) && gtk_widget_get_allocated_height(w) >= altura; });
    teste::girar(20ms);
    return w;
  }

  ItemDaBiblioteca item(const std::string& id, const std::string& nome, const std::string& mime) {
    ItemDaBiblioteca it;
    it.id = id;
    it.mensagemId = "m";
    it.nome = nome;
    it.mime = mime;
    it.caminho = raiz_ + "/" + nome;
    it.tituloDaConversa = "Conversa Azul";
    it.origem = OrigemImagem::recebida;
    it.criadoEm = 1700000000000;
    return it;
  }

  GtkWidget* janela_ = nullptr;
  GtkWidget* caixa_ = nullptr;
  std::string casaAntes_;
};

TEST_F(PecasDaBiblioteca, ASensitiveImageIsBlurredAndVeiledInBothSizes) {
  xadrez(raiz_ + "/foto.png", 512, 32);
  auto plano = item("m:0", "foto.png", "image/png");
  auto sensivel = plano;
  sensivel.id = "m:1";
  sensivel.sensivel = true;

  GtkWidget* tilePlano = mostrar(_Miniatura(*estado, plano, false, false, {}), 160, 160);
  GtkWidget* tile = mostrar(_Miniatura(*estado, sensivel, false, false, {}), 160, 160);
  GtkWidget* linha = mostrar(_Linha(*estado, sensivel, false, false, false, {}, nullptr), 380, 56);

  GtkWidget* capaPlana = teste::achar(tilePlano, "capa-imagem-m:0");
  GtkWidget* capaCheia = teste::achar(tile, "capa-sensivel-m:1");
  GtkWidget* capaCompacta = teste::achar(linha, "capa-sensivel-m:1");
  ASSERT_TRUE(capaPlana && capaCheia && capaCompacta);
  EXPECT_EQ(teste::achar(tile, "capa-imagem-m:1"), nullptr);
  EXPECT_EQ(gtk_widget_get_allocated_width(capaCompacta), 44);

  // Loaded once the picture paints opaque where the tint alone would not.
  for (GtkWidget* c : {capaPlana, capaCheia, capaCompacta})
    ASSERT_TRUE(teste::esperarAte([&] { return pintura(c).opacidade > 0.99; })) << gtk_widget_get_name(c);
  EXPECT_GT(pintura(capaPlana).contraste, 200) << "the plain picture keeps its squares";
  for (GtkWidget* c : {capaCheia, capaCompacta}) {
    const auto p = pintura(c);
    EXPECT_LT(p.contraste, 40) << gtk_widget_get_name(c);
    // Half grey under a 28 % black veil.
    EXPECT_NEAR(p.media, 127.5 * 0.72, 25) << gtk_widget_get_name(c);
  }

  GtkWidget* selo = teste::achar(tile, "selinho-sensivel-m:1");
  ASSERT_NE(selo, nullptr);
  bool leSensivel = false;
  for (GtkWidget* l : teste::todos(selo, [](GtkWidget* w) { return GTK_IS_LABEL(w); }))
    leSensivel |= teste::textoDe(l) == "Sensível";
  EXPECT_TRUE(leSensivel);
  EXPECT_EQ(teste::achar(tilePlano, "selinho-sensivel-m:0"), nullptr);
  EXPECT_NE(teste::achar(linha, "linha-biblioteca-sensivel-m:1"), nullptr);
  EXPECT_STREQ(atk_object_get_name(gtk_widget_get_accessible(teste::achar(tile, "botao-imagem-biblioteca-m:1"))),
               "Conversa Azul · Recebido");
}

TEST_F(PecasDaBiblioteca, TheRowsMetaLine) {
  struct Caso {
    const char* nome;
    const char* mime;
    std::int64_t tamanho;
    bool soUmaConversa;
    bool comTitulo;
    bool comTamanho;
  };
  const Caso casos[] = {
      {"foto.png", "image/png", 2048, false, false, true}, // a picture never names its conversation
      {"contrato.pdf", "application/pdf", 2048, false, true, true},
      {"contrato.pdf", "application/pdf", 2048, true, false, true}, // nor does a page bound to one
      {"vazio.txt", "text/plain", 0, false, true, false},
  };
  int i = 0;
  for (const auto& c : casos) {
    auto it = item("m:" + std::to_string(i++), c.nome, c.mime);
    it.tamanho = c.tamanho;
    GtkWidget* linha = _Linha(*estado, it, c.soUmaConversa, false, false, {}, nullptr);
    g_object_ref_sink(linha);
    const std::string meta = teste::textoDe(teste::achar(linha, "linha-biblioteca-meta-" + it.id));
    std::string esperado = "Recebido · " + _quando(it.criadoEm);
    if (c.comTamanho) esperado += " · 2 KB";
    if (c.comTitulo) esperado += " · Conversa Azul";
    EXPECT_EQ(meta, esperado) << c.nome << " " << c.soUmaConversa;
    g_object_unref(linha);
  }
}

// Synthetic input: presses on the piece's own input window, keys through the window.
class Entrada {
public:
  explicit Entrada(GtkWidget* alvo) : alvo_(alvo) {}

  void apertar(guint botao, std::chrono::milliseconds segurar = 0ms) {
    GdkWindow* janela = janelaDeEntrada(alvo_);
    ASSERT_NE(janela, nullptr);
    GdkDevice* d = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default()));
    for (GdkEventType tipo : {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE}) {
      GdkEvent* e = gdk_event_new(tipo);
      e->button.window = GDK_WINDOW(g_object_ref(janela));
      e->button.send_event = TRUE;
      e->button.time = guint32(g_get_monotonic_time() / 1000);
      e->button.x = gtk_widget_get_allocated_width(alvo_) / 2.0;
      e->button.y = gtk_widget_get_allocated_height(alvo_) / 2.0;
      e->button.button = botao;
      gdk_event_set_device(e, d);
      gtk_main_do_event(e);
      gdk_event_free(e);
      if (tipo == GDK_BUTTON_PRESS) teste::girar(segurar);
    }
    teste::girar(20ms);
  }

  void tecla(guint valor, GdkModifierType estado = GdkModifierType(0)) {
    gtk_widget_grab_focus(alvo_);
    GdkDevice* d = gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default()));
    GdkEvent* e = gdk_event_new(GDK_KEY_PRESS);
    e->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(gtk_widget_get_toplevel(alvo_))));
    e->key.send_event = TRUE;
    e->key.time = guint32(g_get_monotonic_time() / 1000);
    e->key.keyval = valor;
    e->key.state = estado;
    gdk_event_set_device(e, d);
    gtk_main_do_event(e);
    gdk_event_free(e);
    teste::girar(20ms);
  }

private:
  // A button listens on an input window of its own inside its parent's.
  static GdkWindow* janelaDeEntrada(GtkWidget* w) {
    GdkWindow* pai = gtk_widget_get_window(w);
    for (GList* l = gdk_window_peek_children(pai); l; l = l->next) {
      gpointer dono = nullptr;
      gdk_window_get_user_data(GDK_WINDOW(l->data), &dono);
      if (dono == w) return GDK_WINDOW(l->data);
    }
    return pai;
  }
  GtkWidget* alvo_;
};

TEST_F(PecasDaBiblioteca, WhileSelectingOnlyTheTapReachesThePage) {
  auto it = item("m:0", "contrato.pdf", "application/pdf");
  for (bool selecionando : {false, true}) {
    for (bool linha : {false, true}) {
      int toques = 0, longos = 0, menus = 0;
      ToquesDoItem t{[&] { ++toques; }, [&] { ++longos; }, [&](int, int) { ++menus; }};
      GtkWidget* botaoDeMenu = nullptr;
      if (linha && !selecionando) botaoDeMenu = gtk_button_new_from_icon_name("view-more-symbolic", GTK_ICON_SIZE_BUTTON);
      GtkWidget* peca = linha ? _Linha(*estado, it, false, selecionando, false, t, botaoDeMenu)
                              : _Miniatura(*estado, it, selecionando, false, t);
      mostrar(peca, linha ? 380 : 160, linha ? 56 : 160);
      GtkWidget* botao = teste::achar(peca, std::string(linha ? "botao-linha-biblioteca-" : "botao-imagem-biblioteca-") + it.id);
      ASSERT_NE(botao, nullptr);
      const std::string caso = std::string(linha ? "row" : "tile") + (selecionando ? " selecting" : "");
      Entrada e(botao);

      e.apertar(GDK_BUTTON_PRIMARY);
      EXPECT_EQ(toques, 1) << caso;
      e.apertar(GDK_BUTTON_SECONDARY);
      e.tecla(GDK_KEY_Menu);
      e.tecla(GDK_KEY_F10, GDK_SHIFT_MASK);
      e.tecla(GDK_KEY_F10); // F10 alone is no menu key
      EXPECT_EQ(menus, selecionando ? 0 : 3) << caso;
      e.apertar(GDK_BUTTON_PRIMARY, 1200ms);
      EXPECT_EQ(longos, selecionando ? 0 : 1) << caso;
      // While selecting the long press is a tap; otherwise its release is not.
      EXPECT_EQ(toques, selecionando ? 2 : 1) << caso;
      EXPECT_EQ(teste::achar(peca, "selecionar-imagem-" + it.id) != nullptr, selecionando) << caso;
      gtk_widget_destroy(peca);
    }
  }
}

TEST_F(PecasDaBiblioteca, ASelectedTileShowsItsMarkAndInsetCover) {
  auto it = item("m:7", "contrato.pdf", "application/pdf");
  auto recuo = [](GtkWidget* tile, const std::string& id) {
    return gtk_widget_get_margin_top(teste::achar(tile, "capa-tipo-" + id));
  };
  GtkWidget* antes = mostrar(_Miniatura(*estado, it, true, false, {}), 160, 160);
  EXPECT_EQ(recuo(antes, it.id), 0);
  gtk_widget_destroy(antes);

  // The page builds the tile again when it is selected: the cover moves in.
  GtkWidget* depois = mostrar(_Miniatura(*estado, it, true, true, {}), 160, 160);
  const gchar* marca = nullptr;
  gtk_image_get_icon_name(GTK_IMAGE(teste::achar(depois, "selecionar-imagem-m:7")), &marca, nullptr);
  EXPECT_STREQ(marca, "emblem-ok-symbolic");
  EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(teste::achar(depois, "botao-imagem-biblioteca-m:7"))));
  EXPECT_TRUE(teste::esperarAte([&] { return recuo(depois, it.id) == 6; }, 2000ms));
  gtk_widget_destroy(depois);

  GtkWidget* solto = mostrar(_Miniatura(*estado, it, true, false, {}), 160, 160);
  gtk_image_get_icon_name(GTK_IMAGE(teste::achar(solto, "selecionar-imagem-m:7")), &marca, nullptr);
  EXPECT_STREQ(marca, "radio-symbolic");
  EXPECT_TRUE(teste::esperarAte([&] { return recuo(solto, it.id) == 0; }, 2000ms)) << "animated back";
}

TEST_F(PecasDaBiblioteca, TheStoragePill) {
  struct Caso {
    nlohmann::json uso;
    bool indisponivel;
    const char* texto; // nullptr: nothing shown
    double fracao;     // < 0: no bar
    bool vermelho;
  };
  const Caso casos[] = {
      {nlohmann::json::object(), false, nullptr, -1, false},
      {nlohmann::json::object(), true, "Neste aparelho", -1, false},
      {{{"unlimited", true}, {"used_bytes", 5}}, false, "Nuvem sem limite", -1, false},
      {{{"used_bytes", 500}, {"limit_bytes", 1000}}, false, "500 B / 1000 B", 0.5, false},
      {{{"used_bytes", 950}, {"limit_bytes", 1000}}, false, "950 B / 1000 B", 0.95, true},
      {{{"used_bytes", 2048}}, false, "2 KB / 0 B", 1, true}, // no limit: a full red bar
      {{{"used_bytes", 3000.7}, {"limit_bytes", 1000}}, false, "3 KB / 1000 B", 1, true},
  };
  for (const auto& c : casos) {
    GtkWidget* raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_container_add(GTK_CONTAINER(raiz), _ArmazenamentoCompacto(c.uso, c.indisponivel));
    gtk_widget_show_all(raiz);
    GtkWidget* pilula = teste::achar(raiz, "biblioteca-armazenamento");
    const std::string caso = c.uso.dump();
    if (!c.texto) {
      EXPECT_EQ(pilula, nullptr) << caso;
      for (GtkWidget* w : teste::todos(raiz, [raiz](GtkWidget* w) { return w != raiz; }))
        EXPECT_FALSE(gtk_widget_get_visible(w)) << caso;
      g_object_ref_sink(raiz);
      g_object_unref(raiz);
      continue;
    }
    ASSERT_NE(pilula, nullptr) << caso;
    bool achou = false;
    for (GtkWidget* l : teste::todos(pilula, [](GtkWidget* w) { return GTK_IS_LABEL(w); }))
      achou |= teste::textoDe(l) == c.texto;
    EXPECT_TRUE(achou) << caso;
    EXPECT_NE(gtk_widget_get_tooltip_text(pilula), nullptr) << caso;
    GtkWidget* barra = teste::achar(pilula, "biblioteca-armazenamento-barra");
    EXPECT_EQ(barra != nullptr, c.fracao >= 0) << caso;
    if (barra) {
      EXPECT_DOUBLE_EQ(gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(barra)), c.fracao) << caso;
    }
    EXPECT_EQ(bool(gtk_style_context_has_class(gtk_widget_get_style_context(pilula), "zb-cheio")), c.vermelho) << caso;
    g_object_ref_sink(raiz);
    g_object_unref(raiz);
  }
}

TEST_F(PecasDaBiblioteca, TheTypeBoxShowsTheExtensionOnlyWhenLarge) {
  struct Caso {
    const char* nome;
    bool compacto;
    int altura;
    const char* extensao; // nullptr: the icon alone
  };
  const Caso casos[] = {
      {"LEIAME", false, 160, "Arquivo"},
      {"relatorio.final.pdf", false, 160, "PDF"},
      {"relatorio.pdf", false, 80, nullptr}, // less than 90 high
      {"relatorio.pdf", true, 160, nullptr},
  };
  int i = 0;
  for (const auto& c : casos) {
    auto it = item("t:" + std::to_string(i++), c.nome, "text/plain");
    GtkWidget* capa = mostrar(_Capa(*estado, it, c.compacto), 160, c.altura);
    teste::girar(30ms);
    GtkWidget* extensao = teste::achar(capa, "capa-tipo-extensao-" + it.id);
    GtkWidget* nome = teste::achar(capa, "capa-tipo-nome-" + it.id);
    GtkWidget* icone = teste::achar(capa, "capa-tipo-icone-" + it.id);
    ASSERT_TRUE(extensao && nome && icone) << c.nome;
    EXPECT_EQ(bool(gtk_widget_get_visible(extensao)), c.extensao != nullptr) << c.nome << " " << c.altura;
    EXPECT_EQ(bool(gtk_widget_get_visible(nome)), c.extensao != nullptr) << c.nome << " " << c.altura;
    EXPECT_EQ(gtk_image_get_pixel_size(GTK_IMAGE(icone)), c.extensao ? 30 : 20) << c.nome;
    if (c.extensao) {
      EXPECT_EQ(teste::textoDe(extensao), c.extensao);
    }
    gtk_widget_destroy(capa);
  }
  // A picture held only at a remote address has no picture to show.
  auto link = item("t:9", "foto.png", "image/png");
  link.remoto = true;
  GtkWidget* capa = _Capa(*estado, link, false);
  g_object_ref_sink(capa);
  EXPECT_NE(teste::achar(capa, "capa-tipo-t:9"), nullptr);
  g_object_unref(capa);
}

TEST_F(PecasDaBiblioteca, AVideoCoverShowsItsCoverFileAndADurationWhenFull) {
  const std::string id(32, 'a');
  const fs::path pasta = fs::path(raiz_) / ".zerezi/biblioteca/videos/gerados";
  fs::create_directories(pasta);
  xadrez((pasta / (id + ".webp")).string(), 256, 16); // the decoder reads the content, not the name

  auto video = item("v:0", "video-gerado-aaaaaaaa.mp4", "video/mp4");
  video.videoId = id;
  video.duracao = 65.4;
  video.caminho.clear();
  GtkWidget* cheia = mostrar(_Capa(*estado, video, false), 160, 90);
  ASSERT_EQ(teste::achar(cheia, "capa-video-v:0"), cheia);
  GtkWidget* duracao = teste::achar(cheia, "duracao-video-v:0");
  ASSERT_NE(duracao, nullptr);
  EXPECT_EQ(teste::textoDe(duracao), "1:05");
  GtkWidget* area = gtk_bin_get_child(GTK_BIN(cheia));
  EXPECT_TRUE(teste::esperarAte([&] { return pintura(area).contraste > 60; })) << "the cover file is shown";

  GtkWidget* compacta = mostrar(_Capa(*estado, video, true), 44, 44);
  EXPECT_EQ(teste::achar(compacta, "duracao-video-v:0"), nullptr);
  video.duracao = 0;
  GtkWidget* semDuracao = _Capa(*estado, video, false);
  g_object_ref_sink(semDuracao);
  EXPECT_EQ(teste::achar(semDuracao, "duracao-video-v:0"), nullptr);
  g_object_unref(semDuracao);

  // No cover file and no service: the tinted box stays, in the video colour.
  auto semCapa = video;
  semCapa.id = "v:1";
  semCapa.videoId = std::string(32, 'b');
  GtkWidget* tinta = mostrar(_Capa(*estado, semCapa, false), 160, 90);
  teste::girar(200ms);
  const auto p = pintura(gtk_bin_get_child(GTK_BIN(tinta)));
  EXPECT_LT(p.contraste, 10);
  EXPECT_GT(p.opacidade, 0.1);
  EXPECT_LT(p.opacidade, 0.5);
}

TEST_F(PecasDaBiblioteca, ChipsStatesAndTheViewToggle) {
  int toques = 0;
  CorDaPeca cor;
  cor.r = 0.85;
  GtkWidget* ativa = _Pastilha("biblioteca-tipo-video", "Vídeos", "video-x-generic-symbolic", cor, true,
                               [&] { ++toques; }, true);
  GtkWidget* inativa = _Pastilha("biblioteca-tipo-audio", "Áudio", "audio-x-generic-symbolic", cor, false, {});
  mostrar(ativa, 120, 30);
  mostrar(inativa, 120, 30);
  gtk_button_clicked(GTK_BUTTON(ativa));
  gtk_button_clicked(GTK_BUTTON(inativa));
  EXPECT_EQ(toques, 1);
  EXPECT_STREQ(gtk_widget_get_name(ativa), "biblioteca-tipo-video");
  EXPECT_STREQ(atk_object_get_name(gtk_widget_get_accessible(ativa)), "Vídeos");
  EXPECT_TRUE(gtk_style_context_has_class(gtk_widget_get_style_context(ativa), "zb-ativa"));
  EXPECT_FALSE(gtk_style_context_has_class(gtk_widget_get_style_context(inativa), "zb-ativa"));

  int repetir = 0;
  GtkWidget* vazio = _Estado("network-offline-symbolic", "Não consegui carregar a biblioteca",
                              "Confira a conexão e tente novamente.", [&] { ++repetir; });
  mostrar(vazio, 300, 120);
  EXPECT_STREQ(gtk_widget_get_name(vazio), "biblioteca-vazia");
  gtk_button_clicked(GTK_BUTTON(teste::achar(vazio, "biblioteca-tentar-novamente")));
  EXPECT_EQ(repetir, 1);
  GtkWidget* semRepetir = _Estado("edit-find-symbolic", "Nada encontrado", "Tente outro nome.", {});
  g_object_ref_sink(semRepetir);
  EXPECT_EQ(teste::achar(semRepetir, "biblioteca-tentar-novamente"), nullptr);
  g_object_unref(semRepetir);

  std::vector<VisualizacaoBiblioteca> escolhas;
  GtkWidget* par = mostrar(_AlternadorVisualizacao(VisualizacaoBiblioteca::grade,
                                                   [&](VisualizacaoBiblioteca v) { escolhas.push_back(v); }),
                           80, 30);
  GtkWidget* grade = teste::achar(par, "biblioteca-modo-grade");
  GtkWidget* lista = teste::achar(par, "biblioteca-modo-lista");
  EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(grade)));
  EXPECT_FALSE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(lista)));
  gtk_button_clicked(GTK_BUTTON(grade)); // the current view again
  EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(grade)));
  gtk_button_clicked(GTK_BUTTON(lista));
  EXPECT_EQ(escolhas, std::vector<VisualizacaoBiblioteca>{VisualizacaoBiblioteca::lista});
  for (const auto& m : teste::controlesMalNomeados(par)) ADD_FAILURE() << m;
}

} // namespace
