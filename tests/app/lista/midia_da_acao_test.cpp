// Action media: which action produced a medium, stored previews, and the
// compaction of pictures.
#include <cstdlib>
#include <filesystem>

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>
#include <gtest/gtest.h>

#include <gio/gio.h>

#include "app/biblioteca/guardar_imagem_gerada.hpp"
#include "app/chat/midias/imagem_compacta.hpp"
#include "core/ferramentas/midia_da_acao.hpp"

namespace fs = std::filesystem;

namespace zerezi {
namespace {

AcaoDaIa acao(std::string id, std::string ferramenta, std::vector<MidiaDaAcao> midias = {}) {
  AcaoDaIa::Campos c;
  c.id = std::move(id);
  c.ferramenta = std::move(ferramenta);
  c.midias = std::move(midias);
  return AcaoDaIa(std::move(c));
}

TEST(EtapaDaMidiaGerada, ByIdThenPathThenTheKindsTool) {
  const MidiaDaAcao v("/v.mp4", "video/mp4", "v", {.miniatura = "/v.webp"});
  const std::vector<AcaoDaIa> acoes{acao("a", "ler_arquivo"), acao("b", "gerar_video", {v}),
                                    acao("c", "mcp__generate_image"), acao("d", "gerar_imagem", {v})};
  struct Caso {
    std::string caminho, tipo, id;
    int esperado;
  };
  const Caso casos[] = {
      {"/v.mp4", "video", "c", 2},     // the id decides first
      {"/v.mp4", "video", "", -1},     // two actions hold the path
      {"/outro.mp4", "video", "", 1},  // the one video generator
      {"", "imagem", "", -1},          // two image generators
      {"/v.webp", "3d", "zzz", -1},    // held twice by thumbnail
      {"/nada", "3d", "", -1},
  };
  for (const auto& c : casos) EXPECT_EQ(etapaDaMidiaGerada(acoes, c.caminho, c.tipo, c.id), c.esperado) << c.caminho;
  EXPECT_EQ(etapaDaMidiaGerada({acao("x", "srv__generate_image")}, "", "imagem"), 0);
}

std::vector<std::uint8_t> png(int w, int h, bool alfa = false) {
  GdkPixbuf* p = gdk_pixbuf_new(GDK_COLORSPACE_RGB, alfa, 8, w, h);
  gdk_pixbuf_fill(p, alfa ? 0x33669900 : 0x336699ff);
  gchar* b = nullptr;
  gsize n = 0;
  gdk_pixbuf_save_to_buffer(p, &b, &n, "png", nullptr, nullptr);
  std::vector<std::uint8_t> r(reinterpret_cast<std::uint8_t*>(b), reinterpret_cast<std::uint8_t*>(b) + n);
  g_free(b);
  g_object_unref(p);
  return r;
}

std::pair<int, int> tamanhoDe(const std::string& caminho) {
  int w = 0, h = 0;
  gdk_pixbuf_get_file_info(caminho.c_str(), &w, &h);
  return {w, h};
}

class PreviaTest : public ::testing::Test {
protected:
  void SetUp() override {
    char* r = g_dir_make_tmp("previa-XXXXXX", nullptr);
    raiz_ = r;
    g_free(r);
    const char* h = std::getenv("HOME");
    antigo_ = h ? h : "";
    g_setenv("HOME", raiz_.c_str(), TRUE);
  }
  void TearDown() override {
    g_setenv("HOME", antigo_.c_str(), TRUE);
    std::error_code ec;
    fs::remove_all(raiz_, ec);
  }
  std::size_t arquivos() {
    std::error_code ec;
    std::size_t n = 0;
    for (auto it = fs::recursive_directory_iterator(raiz_, ec); it != fs::recursive_directory_iterator(); ++it)
      n += it->is_regular_file() ? 1 : 0;
    return n;
  }
  std::string raiz_, antigo_;
};

TEST_F(PreviaTest, ThumbnailSizesAndFilesWrittenOnce) {
  struct Caso {
    int w, h, mw, mh;
  };
  for (auto c : {Caso{100, 50, 100, 50}, Caso{4000, 1000, 160, 40}, Caso{1, 5000, 1, 160}}) {
    auto m = base::rodar(guardarPreviaDaAcao(png(c.w, c.h), "image/png", {.nome = "n", .origem = "gerada"}));
    ASSERT_TRUE(m) << c.w << "x" << c.h;
    EXPECT_EQ(tamanhoDe(m->miniatura()), std::make_pair(c.mw, c.mh));
    EXPECT_TRUE(fs::exists(m->fonte()));
    EXPECT_FALSE(m->sensivel());
    EXPECT_EQ(m->origem(), "gerada");
  }
  const auto antes = arquivos();
  auto de_novo = base::rodar(guardarPreviaDaAcao(png(100, 50), "image/png"));
  ASSERT_TRUE(de_novo);
  EXPECT_EQ(arquivos(), antes);
  // With a source of its own only the thumbnail is stored.
  auto comFonte = base::rodar(guardarPreviaDaAcao(png(30, 30), "image/png", {.fonte = "/v.mp4"}));
  ASSERT_TRUE(comFonte);
  EXPECT_EQ(comFonte->fonte(), "/v.mp4");
  EXPECT_EQ(arquivos(), antes + 1);
}

TEST_F(PreviaTest, SensitiveMediaStayInMemoryAndBadInputGivesNone) {
  auto m = base::rodar(guardarPreviaDaAcao(png(10, 10), "image/png", {.sensivel = true}));
  ASSERT_TRUE(m);
  EXPECT_TRUE(m->fonte().starts_with("data:image/png;base64,"));
  EXPECT_TRUE(m->miniatura().starts_with("data:image/png;base64,"));
  EXPECT_TRUE(m->efemera());
  EXPECT_EQ(arquivos(), 0u);
  EXPECT_FALSE(base::rodar(guardarPreviaDaAcao({}, "image/png")));
  EXPECT_FALSE(base::rodar(guardarPreviaDaAcao({1, 2, 3}, "image/png")));
}

TEST_F(PreviaTest, CompactionBoundsTheSideAndWhitensTransparency) {
  auto c = imagem_compacta::compactarImagemEmBytes(png(3000, 1000));
  EXPECT_EQ(c.largura, 1920);
  EXPECT_EQ(c.altura, 640);
  auto retrato = imagem_compacta::compactarImagemEmBytes(png(500, 4000, true));
  EXPECT_EQ(retrato.altura, 1920);
  EXPECT_EQ(retrato.largura, 240);
  EXPECT_LE(retrato.bytes.size(), 716800u);
  EXPECT_THROW(imagem_compacta::compactarImagemEmBytes({1, 2, 3}), std::invalid_argument);

  auto salva = base::rodar(imagem_compacta::guardarImagemCompactada(png(20, 20, true)));
  EXPECT_EQ(salva.mime, "image/jpeg");
  EXPECT_EQ(fs::path(salva.caminho).parent_path().filename(), "imagens");
  EXPECT_EQ(static_cast<std::int64_t>(fs::file_size(salva.caminho)), salva.tamanho);
}

TEST_F(PreviaTest, OnlyHttpsImagesAreDownloaded) {
  for (const char* e : {"http://exemplo/x.png", "file:///etc/passwd", "https:///sem-host", "nada"})
    EXPECT_FALSE(base::rodar(guardarImagemGerada(e, true))) << e;
  EXPECT_EQ(arquivos(), 0u);
}

} // namespace
} // namespace zerezi
