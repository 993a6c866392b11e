// Action media: which action produced a medium, stored previews, and the
// compaction of pictures.
#include <cstdlib>
#include <filesystem>

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <gio/gio.h>

#include "app/chat/midias/guardar_imagem_gerada.hpp"
#include "app/chat/midias/imagem_compacta.hpp"
#include "core/ferramentas/executor/midia_da_acao.hpp"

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

std::uint32_t crc32(const std::string& bytes) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : bytes) {
    c ^= b;
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return c ^ 0xFFFFFFFFu;
}

std::string bigEndian(std::uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

std::string pedaco(const std::string& tipo, const std::string& dados) {
  return bigEndian(static_cast<std::uint32_t>(dados.size())) + tipo + dados + bigEndian(crc32(tipo + dados));
}

// A valid one-bit grey PNG, tiny on disk however many pixels it claims.
std::vector<std::uint8_t> pngGrande(std::uint32_t w, std::uint32_t h) {
  const std::string linha(1 + (w + 7) / 8, '\0');
  std::string cru;
  cru.reserve(linha.size() * h);
  for (std::uint32_t i = 0; i < h; ++i) cru += linha;
  GZlibCompressor* z = g_zlib_compressor_new(G_ZLIB_COMPRESSOR_FORMAT_ZLIB, 9);
  std::string comprimido(cru.size() / 100 + 4096, '\0');
  gsize lidos = 0, escritos = 0;
  g_converter_convert(G_CONVERTER(z), cru.data(), cru.size(), comprimido.data(), comprimido.size(),
                      G_CONVERTER_INPUT_AT_END, &lidos, &escritos, nullptr);
  g_object_unref(z);
  comprimido.resize(escritos);
  const std::string ihdr = bigEndian(w) + bigEndian(h) + std::string("\x01\x00\x00\x00\x00", 5);
  const std::string r = std::string("\x89PNG\r\n\x1a\n", 8) + pedaco("IHDR", ihdr) + pedaco("IDAT", comprimido) +
                        pedaco("IEND", "");
  return {r.begin(), r.end()};
}

long picoDeMemoriaKb() {
  rusage uso{};
  getrusage(RUSAGE_SELF, &uso);
  return uso.ru_maxrss;
}

TEST_F(PreviaTest, ImagesPastTheBoundsGiveNone) {
  // The decoder reads this one whole: it is the control for the bound below.
  auto pequena = pngGrande(2000, 2000);
  ASSERT_TRUE(base::rodar(guardarPreviaDaAcao(pequena, "image/png")));
  // Refused from its header alone: decoding it would take some 300 MB.
  auto grande = pngGrande(10000, 10000);
  const long antes = picoDeMemoriaKb();
  EXPECT_FALSE(base::rodar(guardarPreviaDaAcao(grande, "image/png")));
  EXPECT_LT(picoDeMemoriaKb() - antes, 100 * 1024);
  std::vector<std::uint8_t> demais = png(10, 10);
  demais.resize(26214401, 0);
  EXPECT_FALSE(base::rodar(guardarPreviaDaAcao(demais, "image/png")));
}

TEST(MesclarMidiaGerada, FundeComAEntradaDoMesmoArquivo) {
  const MidiaDaAcao video("/v.mp4", "video/mp4", "v", {.miniatura = "/antiga.png", .origem = "gerada"});
  const MidiaDaAcao imagem("/a.png", "image/png", "a", {.miniatura = "/a-mini.png"});
  const MidiaDaAcao outra("/b.png", "image/png", "b");
  const std::vector<MidiaDaAcao> lista{outra, video, imagem};
  struct Caso {
    const char* nome;
    MidiaDaAcao nova;
    std::string anterior;
    std::vector<MidiaDaAcao> esperada;
  };
  const Caso casos[] = {
      {"a video only takes the new image as its thumbnail",
       MidiaDaAcao("/quadro.png", "image/png", "quadro", {.sensivel = true}), "/v.mp4",
       {outra, MidiaDaAcao("/v.mp4", "video/mp4", "v", {.miniatura = "/quadro.png", .origem = "gerada", .sensivel = true}),
        imagem}},
      {"an image takes the new non-empty values and keeps the rest",
       MidiaDaAcao("/a-grande.png", "", "", {.efemera = true, .origem = "ferramenta"}), "/a-mini.png",
       {outra, video,
        MidiaDaAcao("/a-grande.png", "image/png", "a", {.efemera = true, .miniatura = "/a-mini.png", .origem = "ferramenta"})}},
      {"found by the new source in a thumbnail", MidiaDaAcao("/antiga.png", "image/png", "q"), "https://x/y.png",
       {outra, MidiaDaAcao("/v.mp4", "video/mp4", "v", {.miniatura = "/antiga.png", .origem = "gerada"}), imagem}},
      {"nothing stands for it: appended", MidiaDaAcao("/c.png", "image/png", "c"), "https://x/c.png",
       {outra, video, imagem, MidiaDaAcao("/c.png", "image/png", "c")}},
      {"an empty key matches nothing", MidiaDaAcao("", "image/png", "sem"), "",
       {outra, video, imagem, MidiaDaAcao("", "image/png", "sem")}},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(mesclarMidiaGerada(lista, c.nova, c.anterior), c.esperada) << c.nome;
    EXPECT_EQ(lista[1].miniatura(), "/antiga.png") << "the input list is never changed";
  }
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

  // A tool's image as the model receives it.
  const auto largo = png(3000, 1000, true);
  gchar* b64 = g_base64_encode(largo.data(), largo.size());
  const auto paraOModelo = base::rodar(imagem_compacta::imagemParaOModelo({b64, "image/png"}));
  g_free(b64);
  EXPECT_EQ(paraOModelo.mime, "image/jpeg");
  gsize n = 0;
  guchar* jpeg = g_base64_decode(paraOModelo.base64.c_str(), &n);
  GdkPixbufLoader* l = gdk_pixbuf_loader_new();
  gdk_pixbuf_loader_write(l, jpeg, n, nullptr);
  gdk_pixbuf_loader_close(l, nullptr);
  g_free(jpeg);
  GdkPixbuf* lido = gdk_pixbuf_loader_get_pixbuf(l);
  ASSERT_TRUE(lido);
  EXPECT_EQ(gdk_pixbuf_get_width(lido), 1920);
  EXPECT_EQ(gdk_pixbuf_get_height(lido), 640);
  g_object_unref(l);
  EXPECT_THROW(base::rodar(imagem_compacta::imagemParaOModelo({"AQID", "image/png"})), std::invalid_argument);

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
