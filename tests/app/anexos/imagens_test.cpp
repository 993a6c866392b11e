// Pictures become JPEGs cheap to store and send, and stored images are found
// again only when their content matches.
#include <gtest/gtest.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>

#include <cstdio>
#include <csetjmp>
#include <filesystem>
#include <random>
#include <stdexcept>

#include <jpeglib.h>

#include "app/chat/midias/gravacao_na_biblioteca.hpp"
#include "app/chat/midias/imagem_compacta.hpp"
#include "app/chat/midias/imagem_remota.hpp"
#include "data/registros/content_part.hpp"
#include "tests/comum/arquivos.hpp"

namespace fs = std::filesystem;
using namespace zerezi;

namespace {

struct FormaDoPng {
  bool alfa = false;
  bool ruido = false;
};
std::vector<std::uint8_t> png(int largura, int altura, FormaDoPng forma = {}) {
  const auto [alfa, ruido] = forma;
  GdkPixbuf* p = gdk_pixbuf_new(GDK_COLORSPACE_RGB, alfa, 8, largura, altura);
  guchar* px = gdk_pixbuf_get_pixels(p);
  const int passo = gdk_pixbuf_get_rowstride(p), n = gdk_pixbuf_get_n_channels(p);
  std::mt19937 gerador(7);
  for (int y = 0; y < altura; ++y)
    for (int x = 0; x < largura; ++x) {
      guchar* c = px + y * passo + x * n;
      c[0] = ruido ? gerador() & 0xff : 200;
      c[1] = ruido ? gerador() & 0xff : 30;
      c[2] = ruido ? gerador() & 0xff : 30;
      if (alfa) c[3] = 0; // fully transparent
    }
  gchar* saida = nullptr;
  gsize tamanho = 0;
  gdk_pixbuf_save_to_buffer(p, &saida, &tamanho, "png", nullptr, nullptr);
  g_object_unref(p);
  std::vector<std::uint8_t> r(saida, saida + tamanho);
  g_free(saida);
  return r;
}

struct Cabecalho {
  int largura = 0, altura = 0, amostragemDoLuma = 0, canais = 0;
  bool exif = false;
};

struct ErroLido {
  jpeg_error_mgr padrao;
  std::jmp_buf volta;
};

Cabecalho lerCabecalho(const std::vector<std::uint8_t>& jpeg) {
  jpeg_decompress_struct d;
  ErroLido erro;
  d.err = jpeg_std_error(&erro.padrao);
  erro.padrao.error_exit = [](j_common_ptr c) { std::longjmp(reinterpret_cast<ErroLido*>(c->err)->volta, 1); };
  Cabecalho r;
  if (setjmp(erro.volta)) {
    jpeg_destroy_decompress(&d);
    return r;
  }
  jpeg_create_decompress(&d);
  jpeg_mem_src(&d, jpeg.data(), jpeg.size());
  jpeg_save_markers(&d, JPEG_APP0 + 1, 0xffff);
  jpeg_read_header(&d, TRUE);
  r = {static_cast<int>(d.image_width), static_cast<int>(d.image_height), d.comp_info[0].h_samp_factor,
       d.num_components, d.marker_list != nullptr};
  jpeg_destroy_decompress(&d);
  return r;
}

// The middle pixel, decoded.
std::array<int, 3> pixelDoMeio(const std::vector<std::uint8_t>& jpeg) {
  GdkPixbufLoader* l = gdk_pixbuf_loader_new();
  gdk_pixbuf_loader_write(l, jpeg.data(), jpeg.size(), nullptr);
  gdk_pixbuf_loader_close(l, nullptr);
  GdkPixbuf* p = gdk_pixbuf_loader_get_pixbuf(l);
  const guchar* c = gdk_pixbuf_read_pixels(p) + (gdk_pixbuf_get_height(p) / 2) * gdk_pixbuf_get_rowstride(p) +
                    (gdk_pixbuf_get_width(p) / 2) * gdk_pixbuf_get_n_channels(p);
  std::array<int, 3> r{c[0], c[1], c[2]};
  g_object_unref(l);
  return r;
}

class ImagensTest : public ::testing::Test {
protected:
  void SetUp() override {
    char* r = g_dir_make_tmp("imagens-XXXXXX", nullptr);
    raiz_ = r;
    g_free(r);
    if (const char* h = g_getenv("HOME")) antigo_ = h;
    g_setenv("HOME", raiz_.c_str(), TRUE);
  }
  void TearDown() override {
    g_setenv("HOME", antigo_.c_str(), TRUE);
    fs::remove_all(raiz_);
  }
  std::string raiz_, antigo_;
};

TEST_F(ImagensTest, TheLongerSideIsBroughtTo1920WithFullChroma) {
  struct Caso {
    int w, h, esperadaW, esperadaH;
  } casos[] = {{4000, 3000, 1920, 1440}, {3000, 4000, 1440, 1920}, {800, 600, 800, 600}, {1920, 1920, 1920, 1920}};
  for (const auto& c : casos) {
    auto r = imagem_compacta::compactarImagemEmBytes(png(c.w, c.h));
    EXPECT_EQ(r.largura, c.esperadaW) << c.w << "x" << c.h;
    EXPECT_EQ(r.altura, c.esperadaH) << c.w << "x" << c.h;
    const Cabecalho cab = lerCabecalho(r.bytes);
    EXPECT_EQ(cab.largura, c.esperadaW);
    EXPECT_EQ(cab.altura, c.esperadaH);
    EXPECT_EQ(cab.canais, 3);
    EXPECT_EQ(cab.amostragemDoLuma, 1) << "4:4:4 while the quality steps suffice";
    EXPECT_FALSE(cab.exif);
    EXPECT_LE(r.bytes.size(), 716800u);
  }
}

TEST_F(ImagensTest, TransparencyBecomesWhite) {
  auto r = imagem_compacta::compactarImagemEmBytes(png(64, 48, {.alfa = true}));
  auto c = pixelDoMeio(r.bytes);
  for (int canal : c) EXPECT_GE(canal, 250);
}

TEST_F(ImagensTest, APictureTooDetailedShrinksInStepsWithHalfChroma) {
  // Noise does not compress: 1920 px of it stays far above the target at quality 52.
  auto r = imagem_compacta::compactarImagemEmBytes(png(2400, 1800, {.ruido = true}));
  EXPECT_LT(r.largura, 1920);
  EXPECT_EQ(lerCabecalho(r.bytes).amostragemDoLuma, 2);
  EXPECT_TRUE(r.bytes.size() <= 716800u || (r.largura <= 720 && r.altura <= 720));
}

TEST_F(ImagensTest, BytesThatAreNoPictureAreRefused) {
  for (const std::vector<std::uint8_t>& b : {std::vector<std::uint8_t>{}, std::vector<std::uint8_t>{'o', 'i'}}) {
    try {
      imagem_compacta::compactarImagemEmBytes(b);
      ADD_FAILURE() << "accepted";
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), "imagem inválida ou formato não suportado");
    }
  }
}

TEST_F(ImagensTest, AStoredImageIsNamedAfterTheTimeAndItsHash) {
  auto salva = base::rodar(imagem_compacta::guardarImagemCompactada(png(300, 200)));
  EXPECT_EQ(salva.mime, "image/jpeg");
  const fs::path p(salva.caminho);
  EXPECT_EQ(p.parent_path(), fs::path(raiz_) / ".zerezi" / "biblioteca" / "imagens");
  const std::string bytes = teste::lerArquivo(salva.caminho);
  EXPECT_EQ(static_cast<std::int64_t>(bytes.size()), salva.tamanho);
  const std::string nome = p.filename().string();
  ASSERT_EQ(p.extension(), ".jpg");
  const auto traco = nome.find('-');
  ASSERT_NE(traco, std::string::npos);
  EXPECT_EQ(nome.substr(traco + 1, 12), biblioteca::sha256Hex(bytes).substr(0, 12));
  EXPECT_GT(std::stoll(nome.substr(0, traco)), 1600000000000000LL); // microseconds
}

TEST_F(ImagensTest, ALocalCopyMustHaveTheSameContentNotOnlyTheSameSize) {
  const fs::path geradas = fs::path(raiz_) / "imagens" / "geradas";
  fs::create_directories(geradas);
  // Two images of one size; only the second is the one wanted.
  teste::escreverArquivo((geradas / "a.png").string(), "AAAA");
  teste::escreverArquivo((geradas / "b.png").string(), "BBBB");
  std::vector<ContentPart> partes{ContentPart::image("image/png", (geradas / "a.png").string()),
                                  ContentPart::image("image/png", (geradas / "b.png").string())};
  const std::string deB = biblioteca::sha256Hex("BBBB");
  imagem_compacta::SomasDosArquivos somas;
  auto achada = imagem_compacta::copiaLocalDaMesmaImagem(partes, {}, 4, deB, somas);
  ASSERT_TRUE(achada);
  EXPECT_EQ(*achada->path(), (geradas / "b.png").string());
  // Already matched, a wrong size, or no hash to compare: nothing.
  EXPECT_FALSE(imagem_compacta::copiaLocalDaMesmaImagem(partes, {partes[1]}, 4, deB, somas));
  EXPECT_FALSE(imagem_compacta::copiaLocalDaMesmaImagem(partes, {}, 5, deB, somas));
  EXPECT_FALSE(imagem_compacta::copiaLocalDaMesmaImagem(partes, {}, 4, {}, somas));
  EXPECT_FALSE(imagem_compacta::copiaLocalDaMesmaImagem(partes, {}, 4, biblioteca::sha256Hex("CCCC"), somas));
}

TEST_F(ImagensTest, ContentAddressedWritesKeepTheFirstCopyAndLeaveNoTemporaries) {
  const std::string alvo = raiz_ + "/x.png";
  biblioteca::gravarSeNovo(alvo, "um");
  biblioteca::gravarSeNovo(alvo, "dois");
  EXPECT_EQ(teste::lerArquivo(alvo), "um");
  biblioteca::gravarNoDisco(alvo, "tres");
  EXPECT_EQ(teste::lerArquivo(alvo), "tres");
  int n = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(raiz_)) ++n;
  EXPECT_EQ(n, 1);
  EXPECT_THROW(biblioteca::gravarNoDisco(raiz_ + "/nao/existe.png", "x"), std::runtime_error);
}

} // namespace
