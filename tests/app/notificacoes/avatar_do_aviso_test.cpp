// The sender's round picture: its photo, else its initials or glyph on its
// colour, with its badge; drawn once per appearance.
#include <gtest/gtest.h>

#include <cairo.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib/gstdio.h>

#include <random>

#include "app/desktop/avatar_do_aviso.hpp"
#include "app/desktop/notificacoes.hpp"
#include "base/sinal.hpp"
#include "base/tarefa.hpp"
#include "tests/comum/laco.hpp"

namespace {

using zerezi::AvataresDosAvisos;
using zerezi::RemetenteDoAviso;

cairo_status_t juntar(void* d, const unsigned char* dados, unsigned int n) {
  static_cast<std::string*>(d)->append(reinterpret_cast<const char*>(dados), n);
  return CAIRO_STATUS_SUCCESS;
}

// A PNG of one colour, or of noise that does not compress.
std::string png(int lado, std::uint32_t rgb, bool ruido = false) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, lado, lado);
  cairo_surface_flush(s);
  std::mt19937 gerador(7);
  auto* dados = cairo_image_surface_get_data(s);
  for (int y = 0; y < lado; ++y)
    for (int x = 0; x < lado; ++x)
      reinterpret_cast<std::uint32_t*>(dados + y * cairo_image_surface_get_stride(s))[x] = ruido ? gerador() : rgb;
  cairo_surface_mark_dirty(s);
  std::string r;
  cairo_surface_write_to_png_stream(s, juntar, &r);
  cairo_surface_destroy(s);
  return r;
}

struct Imagem {
  GdkPixbuf* p = nullptr;
  explicit Imagem(const std::string& bytes) {
    GdkPixbufLoader* l = gdk_pixbuf_loader_new_with_type("png", nullptr);
    gdk_pixbuf_loader_write(l, reinterpret_cast<const guchar*>(bytes.data()), bytes.size(), nullptr);
    gdk_pixbuf_loader_close(l, nullptr);
    if (GdkPixbuf* q = gdk_pixbuf_loader_get_pixbuf(l)) p = GDK_PIXBUF(g_object_ref(q));
    g_object_unref(l);
  }
  ~Imagem() { g_clear_object(&p); }
  // 0xAARRGGBB
  std::uint32_t em(int x, int y) const {
    const guchar* px = gdk_pixbuf_read_pixels(p) + y * gdk_pixbuf_get_rowstride(p) + x * gdk_pixbuf_get_n_channels(p);
    const std::uint32_t a = gdk_pixbuf_get_has_alpha(p) ? px[3] : 255;
    return (a << 24) | (px[0] << 16) | (px[1] << 8) | px[2];
  }
};

RemetenteDoAviso remetente(std::optional<std::string> foto = std::nullopt) {
  RemetenteDoAviso r;
  r.nome = "ana maria silva";
  r.chave = "u2:/ana";
  r.foto = std::move(foto);
  r.cor = 0xFF112233;
  return r;
}

TEST(AvatarDoAviso, APhotoFillsTheCircleAndTheCornersStayClear) {
  const Imagem i(base::rodar(AvataresDosAvisos::renderizar(remetente(png(300, 0xFF0000)))));
  ASSERT_NE(i.p, nullptr);
  EXPECT_EQ(gdk_pixbuf_get_width(i.p), 128);
  EXPECT_EQ(gdk_pixbuf_get_height(i.p), 128);
  EXPECT_EQ(i.em(64, 64), 0xFFFF0000u);
  EXPECT_EQ(i.em(64, 6), 0xFFFF0000u);
  EXPECT_EQ(i.em(1, 1) >> 24, 0u);
}

TEST(AvatarDoAviso, WithoutAUsablePhotoTheColourShows) {
  struct Caso {
    const char* oque;
    std::optional<std::string> foto;
  };
  const Caso casos[] = {{"sem foto", std::nullopt},
                        {"não é imagem", std::string("GIF-falso")},
                        {"maior que 128 KiB", png(300, 0, true)}};
  ASSERT_GT(casos[2].foto->size(), 131072u);
  for (const auto& c : casos) {
    const Imagem i(base::rodar(AvataresDosAvisos::renderizar(remetente(c.foto))));
    ASSERT_NE(i.p, nullptr) << c.oque;
    EXPECT_EQ(i.em(64, 6), 0xFF112233u) << c.oque;
    EXPECT_EQ(i.em(1, 1) >> 24, 0u) << c.oque;
  }
}

TEST(AvatarDoAviso, TheBadgeSitsInItsOwnCircleAndAMissingColourComesFromTheKey) {
  RemetenteDoAviso r = remetente();
  r.cor.reset();
  r.selo = "W";
  const Imagem i(base::rodar(AvataresDosAvisos::renderizar(r)));
  ASSERT_NE(i.p, nullptr);
  EXPECT_EQ(i.em(90, 106), 0xFF227969u);
  const std::uint32_t fundo = i.em(64, 6);
  const std::uint32_t cores[] = {0xFF4763A9, 0xFF227969, 0xFF875599, 0xFFA45438};
  EXPECT_NE(std::find(std::begin(cores), std::end(cores), fundo), std::end(cores)) << std::hex << fundo;
}

TEST(AvatarDoAviso, TheDefaultSenderWearsThePortraitAndTheHiddenOneTheProductsInitial) {
  if (!g_getenv("ZEREZI_BUNDLE")) GTEST_SKIP() << "needs the bundle's assets (ctest sets ZEREZI_BUNDLE)";
  const Imagem retrato(base::rodar(AvataresDosAvisos::renderizar(zerezi::Notificacoes::remetentePadrao())));
  const Imagem oculto(base::rodar(AvataresDosAvisos::renderizar(zerezi::Notificacoes::remetenteOculto())));
  ASSERT_NE(retrato.p, nullptr);
  ASSERT_NE(oculto.p, nullptr);
  // Without the portrait both would be the same "Z" on the same colour.
  int diferentes = 0;
  for (int y = 8; y < 120; y += 8)
    for (int x = 8; x < 120; x += 8) diferentes += retrato.em(x, y) != oculto.em(x, y);
  EXPECT_GT(diferentes, 20);
}

base::Tarefa<void> prepararGuardando(RemetenteDoAviso r, std::string& caminho, std::optional<std::string>& erro,
                                     int& prontos) {
  try {
    auto t = AvataresDosAvisos::instance().preparar(std::move(r));
    caminho = co_await std::move(t);
  } catch (const zerezi::ContaAlterada& e) {
    erro = e.what();
  }
  ++prontos;
}

TEST(AvatarDoAviso, OnePictureIsDrawnPerAppearanceAndClearingDeletesThem) {
  auto& a = AvataresDosAvisos::instance();
  std::string p1, p2;
  std::optional<std::string> erro;
  int prontos = 0;
  for (std::string* destino : {&p1, &p2}) base::disparar(prepararGuardando(remetente(), *destino, erro, prontos), "foto");
  ASSERT_TRUE(teste::esperarAte([&] { return prontos == 2; }));
  EXPECT_EQ(p1, p2);
  EXPECT_TRUE(g_file_test(p1.c_str(), G_FILE_TEST_IS_REGULAR));
  RemetenteDoAviso outro = remetente();
  outro.selo = "S";
  EXPECT_NE(base::rodar(a.preparar(outro)), p1);

  // A drawing under way when the account changes keeps nothing.
  auto liberada = std::make_shared<base::Sinal>();
  RemetenteDoAviso lento = remetente();
  lento.chave = "lento";
  lento.carregarFoto = [liberada]() -> base::Tarefa<std::optional<std::string>> {
    auto espera = liberada;
    co_await espera->esperar();
    co_return std::nullopt;
  };
  std::string caminho;
  base::disparar(prepararGuardando(lento, caminho, erro, prontos), "lenta");
  const std::string pasta = a.pasta();
  base::rodar(a.limpar());
  EXPECT_FALSE(g_file_test(pasta.c_str(), G_FILE_TEST_EXISTS));
  liberada->disparar();
  ASSERT_TRUE(teste::esperarAte([&] { return prontos == 3; }));
  EXPECT_EQ(erro, "conta alterada");
  EXPECT_TRUE(caminho.empty());
  EXPECT_TRUE(a.pasta().empty());
}

} // namespace
