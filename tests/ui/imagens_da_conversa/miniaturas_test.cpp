#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "data/registros/acao_da_ia.hpp"
#include "tests/comum/laco.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/mensagem/cartoes/miniaturas_da_acao.hpp"
#include "ui/mensagem/midias/image_viewer.hpp"
#include "ui/mensagem/midias/transparencia_midia.hpp"

using namespace zerezi;

namespace {

class Miniaturas : public ::testing::Test {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void TearDown() override {
    for (GtkWidget* w : feitos) gtk_widget_destroy(w);
  }
  GtkWidget* guardar(GtkWidget* w) {
    if (w) feitos.push_back(g_object_ref_sink(w));
    return w;
  }
  std::vector<GtkWidget*> feitos;
};

MidiaDaAcao arquivo(const std::string& fonte, bool sensivel = false, const std::string& mime = "application/pdf",
                    const std::string& miniatura = {}) {
  return MidiaDaAcao(fonte, mime, "x", {.miniatura = miniatura, .sensivel = sensivel});
}

std::string iconeDe(GtkWidget* tile) {
  GtkWidget* filho = gtk_bin_get_child(GTK_BIN(tile));
  if (!GTK_IS_IMAGE(filho)) return {};
  const char* nome = nullptr;
  gtk_image_get_icon_name(GTK_IMAGE(filho), &nome, nullptr);
  return nome ? nome : "";
}

TEST_F(Miniaturas, TresVisiveisEContadorDoResto) {
  struct Caso {
    int midias;
    int tiles;
    const char* mais; // nullptr: no counter
  };
  for (const Caso c : {Caso{5, 3, "+2"}, Caso{3, 3, nullptr}, Caso{1, 1, nullptr}}) {
    std::vector<MidiaDaAcao> itens;
    for (int i = 0; i < c.midias; ++i) itens.push_back(arquivo("/tmp/f" + std::to_string(i) + ".pdf"));
    GtkWidget* w = guardar(MiniaturasDaAcao(itens, "Relatório"));
    for (int k = 0; k < 3; ++k) EXPECT_EQ(teste::achar(w, "miniatura-acao-" + std::to_string(k)) != nullptr, k < c.tiles);
    GtkWidget* mais = teste::achar(w, "miniaturas-mais");
    if (c.mais) {
      ASSERT_TRUE(mais);
      EXPECT_EQ(teste::textoDe(mais), c.mais);
    } else {
      EXPECT_EQ(mais, nullptr);
    }
  }
  EXPECT_EQ(MiniaturasDaAcao({}, "x"), nullptr);
}

TEST_F(Miniaturas, CadeadoTambemParaQuemDivideOArquivoComUmaSensivel) {
  GtkWidget* w = guardar(MiniaturasDaAcao({arquivo("/tmp/a.pdf", true), arquivo("/tmp/a.pdf"), arquivo("/tmp/b.pdf"),},
                                          "Arquivos"));
  EXPECT_EQ(iconeDe(teste::achar(w, "miniatura-acao-0")), "changes-prevent-symbolic");
  EXPECT_EQ(iconeDe(teste::achar(w, "miniatura-acao-1")), "changes-prevent-symbolic");
  EXPECT_EQ(iconeDe(teste::achar(w, "miniatura-acao-2")), "application-pdf-symbolic");
}

TEST_F(Miniaturas, CapturaDescartadaMostraAmpulheta) {
  GtkWidget* w = guardar(MiniaturasDaAcao({arquivo("", false, "image/png")}, "Tela"));
  EXPECT_EQ(iconeDe(teste::achar(w, "miniatura-acao-0")), "alarm-symbolic");
}

TEST(PedidoDasMiniaturas, ImagensPelaFonteOutrasPelaMiniaturaEArquivosSempreAFonte) {
  const std::vector<MidiaDaAcao> itens = {
      MidiaDaAcao("/tmp/tela.png", "image/png", "tela",
                  {.miniatura = "/tmp/tela-p.png", .origem = "https://origem.com"}),
      MidiaDaAcao("/tmp/video.mp4", "video/mp4", "video", {.miniatura = "/tmp/capa.jpg", .sensivel = true}),
      MidiaDaAcao("/tmp/doc.pdf", "application/pdf", "doc"),
  };
  const PedidoDaImagem p = pedidoDasMiniaturas(itens, "Ação", 1);
  EXPECT_EQ(p.indice, 1);
  EXPECT_EQ(p.fontes, (std::vector<std::string>{"/tmp/tela.png", "/tmp/capa.jpg", ""}));
  EXPECT_EQ(*p.arquivos, (std::vector<std::string>{"/tmp/tela.png", "/tmp/video.mp4", "/tmp/doc.pdf"}));
  EXPECT_EQ(*p.sensiveis, (std::vector<bool>{false, true, false}));
  EXPECT_EQ(*p.mimes, (std::vector<std::string>{"image/png", "video/mp4", "application/pdf"}));
  EXPECT_EQ((*p.legendas)[2], "Ação · 3 de 3");
  EXPECT_EQ((*p.origens)[0], "https://origem.com");
  EXPECT_TRUE(p.reveladas.empty());
}

TEST_F(Miniaturas, NotaDaMidiaSoMostraAFilaEnquantoAtiva) {
  GtkWidget* ativa = guardar(TransparenciaDaMidia(true, 4.0, 30.0, [] {}));
  EXPECT_NE(teste::achar(ativa, "midia-fila-real"), nullptr);
  EXPECT_NE(teste::achar(ativa, "midia-conectar-ferramentas"), nullptr);
  GtkWidget* pronta = guardar(TransparenciaDaMidia(false, 4.0, 30.0));
  EXPECT_EQ(teste::achar(pronta, "midia-fila-real"), nullptr);
  EXPECT_STREQ(gtk_widget_get_name(pronta), "transparencia-midia-zerezi");
}

// Resting on a thumbnail shows the floating card with the larger face and the
// caption; leaving it takes the card away.
TEST_F(Miniaturas, RepousarNaMiniaturaMostraOCartaoFlutuante) {
  GtkWidget* janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(janela), 600, 400);
  GtkWidget* w = MiniaturasDaAcao({arquivo("/tmp/a.pdf"), arquivo("/tmp/b.pdf")}, "Relatório");
  gtk_widget_set_margin_top(w, 300);
  gtk_widget_set_valign(w, GTK_ALIGN_START);
  gtk_container_add(GTK_CONTAINER(janela), w);
  gtk_widget_show_all(janela);
  GtkWidget* tile = teste::achar(w, "miniatura-acao-1");
  ASSERT_NE(tile, nullptr);
  GtkWidget* alvo = gtk_widget_get_parent(tile);
  ASSERT_STREQ(gtk_widget_get_name(alvo), "previa-flutuante-alvo");
  ASSERT_TRUE(teste::esperarAte([&] { return gtk_widget_get_mapped(alvo); }));
  auto cruzar = [&](GdkEventType tipo) {
    GdkEvent* e = gdk_event_new(tipo);
    e->crossing.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(alvo)));
    e->crossing.detail = GDK_NOTIFY_ANCESTOR;
    e->crossing.mode = GDK_CROSSING_NORMAL;
    gdk_event_set_device(e, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
    gboolean tratado = FALSE;
    g_signal_emit_by_name(alvo, tipo == GDK_ENTER_NOTIFY ? "enter-notify-event" : "leave-notify-event", e, &tratado);
    gdk_event_free(e);
  };
  cruzar(GDK_ENTER_NOTIFY);
  GtkWidget* cartao = nullptr;
  ASSERT_TRUE(teste::esperarAte([&] {
    cartao = teste::acharNasJanelas("previa-flutuante");
    return cartao && gtk_widget_get_mapped(cartao) && teste::achar(cartao, "miniatura-previa-legenda");
  }));
  EXPECT_NE(teste::achar(cartao, "miniatura-previa-1"), nullptr) << "the card of the thumbnail rested on";
  EXPECT_EQ(teste::textoDe(teste::achar(cartao, "miniatura-previa-legenda")), "Relatório · 2 de 2");
  EXPECT_FALSE(gtk_widget_get_has_tooltip(tile)) << "no second preview as a tooltip";
  cruzar(GDK_LEAVE_NOTIFY);
  EXPECT_TRUE(teste::esperarAte([&] { return !gtk_widget_get_visible(cartao); }));
  gtk_widget_destroy(janela);
}

} // namespace
