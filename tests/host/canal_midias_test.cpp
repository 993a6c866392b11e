#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <optional>

#include "host/canal_midias.hpp"
#include "motor/canal.hpp"
#include "motor/vista.hpp"
#include "tests/comum/laco.hpp"

using motor::Resposta;
using motor::Valor;

namespace {

struct CanalMidias : ::testing::Test {
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override {
    vista = g_object_ref_sink(motor::vista::criar(motor::Projeto(nullptr)));
    host::registrarCanalMidias(vista);
  }
  void TearDown() override {
    gtk_widget_destroy(vista);
    g_object_unref(vista);
  }
  Resposta chamar(const std::string& metodo, Valor arg) {
    std::optional<Resposta> r;
    motor::CanalDeMetodo c(motor::vista::mensageiroDoApp(vista), "varnoque.zu/midias");
    c.invocar(metodo, std::move(arg), [&](Resposta x) { r = std::move(x); });
    EXPECT_TRUE(teste::esperarAte([&] { return r.has_value(); }, std::chrono::seconds(30)));
    return r.value_or(Resposta::erro("sem_resposta", ""));
  }
  GtkWidget* vista = nullptr;
};

motor::Bytes png(int w, int h) {
  GdkPixbuf* p = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, w, h);
  gdk_pixbuf_fill(p, 0x3366ccff);
  gchar* buf = nullptr;
  gsize n = 0;
  gdk_pixbuf_save_to_buffer(p, &buf, &n, "png", nullptr, "compression", "1", nullptr);
  motor::Bytes b(buf, buf + n);
  g_free(buf);
  g_object_unref(p);
  return b;
}

void esperarErro(const Resposta& r, const char* mensagem) {
  EXPECT_EQ(r.tipo, Resposta::Tipo::erro);
  EXPECT_EQ(r.codigo, "imagem_invalida");
  EXPECT_EQ(r.mensagem, mensagem);
}

} // namespace

TEST(TamanhoNaAreaDeTransferencia, ScalesOnlyPastTheLimit) {
  struct Caso { int w, h, ew, eh; };
  const Caso casos[] = {
      {8000, 2000, 4096, 1024}, {5000, 5000, 4096, 4096}, {4096, 4096, 4096, 4096},
      {4097, 1, 4096, 1},       {1, 100000, 1, 4096},     {300, 200, 300, 200},
  };
  for (const auto& c : casos) {
    auto [w, h] = host::tamanhoNaAreaDeTransferencia(c.w, c.h);
    EXPECT_EQ(w, c.ew) << c.w << "x" << c.h;
    EXPECT_EQ(h, c.eh) << c.w << "x" << c.h;
  }
}

TEST_F(CanalMidias, RefusesWhatIsNotAnImageWithinTheLimit) {
  esperarErro(chamar("copiarImagem", Valor("not bytes")), "Invalid image");
  esperarErro(chamar("copiarImagem", Valor()), "Invalid image");
  esperarErro(chamar("copiarImagem", Valor(motor::Bytes(host::kMaximoDaImagem + 1, 0))), "Invalid image");
  // At the limit the bytes are decoded, and these do not decode.
  esperarErro(chamar("copiarImagem", Valor(motor::Bytes(host::kMaximoDaImagem, 0))), "Cannot decode image");
  esperarErro(chamar("copiarImagem", Valor(motor::Bytes{})), "Cannot decode image");
  EXPECT_EQ(chamar("colar", Valor()).tipo, Resposta::Tipo::naoImplementado);
}

TEST_F(CanalMidias, PutsTheImageOnTheClipboardScaledDown) {
  Resposta r = chamar("copiarImagem", Valor(png(8000, 2000)));
  ASSERT_EQ(r.tipo, Resposta::Tipo::sucesso) << r.mensagem;
  EXPECT_TRUE(r.valor.nulo());
  GtkClipboard* area = gtk_clipboard_get_for_display(gdk_display_get_default(), GDK_SELECTION_CLIPBOARD);
  GdkPixbuf* imagem = gtk_clipboard_wait_for_image(area);
  ASSERT_NE(imagem, nullptr);
  EXPECT_EQ(gdk_pixbuf_get_width(imagem), 4096);
  EXPECT_EQ(gdk_pixbuf_get_height(imagem), 1024);
  g_object_unref(imagem);
}
