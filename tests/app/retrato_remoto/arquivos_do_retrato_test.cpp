// The local copies a snapshot makes: cloud files, inline images, and the
// image links a text loses once their picture is attached.
#include <glib.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "app/chat/midias/imagem_remota.hpp"
#include "base/tarefa.hpp"
#include "core/documentos/documentos.hpp"
#include "data/preferencias/store.hpp"

namespace fs = std::filesystem;
using zerezi::Documentos;

namespace {

class ArquivosDoRetratoTest : public ::testing::Test {
protected:
  void SetUp() override {
    char* r = g_dir_make_tmp("arquivos-XXXXXX", nullptr);
    raiz_ = r;
    g_free(r);
    g_setenv("HOME", raiz_.c_str(), TRUE);
  }
  void TearDown() override { fs::remove_all(raiz_); }
  static std::string dataUrl(const std::string& mime, const std::string& bytes) {
    gchar* b = g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
    std::string r = "data:" + mime + ";base64," + b;
    g_free(b);
    return r;
  }
  std::string raiz_;
};

TEST_F(ArquivosDoRetratoTest, ACloudFileReachesTheDiskOnlyUnderItsOwnIdAndAnAllowedKind) {
  const std::vector<std::uint8_t> bytes{'o', 'i'};
  const std::string id(32, 'a');
  for (const auto& [idDaNuvem, nome, tamanho] : std::vector<std::tuple<std::string, std::string, std::size_t>>{
           {"../../fora", "a.txt", 2},
           {std::string(32, 'A'), "a.txt", 2},
           {id, "instalador.exe", 2},
           {id, "semextensao", 2},
           {id, "a.txt", 0},
           {id, "a.txt", 20971521}}) {
    std::vector<std::uint8_t> b(tamanho, 'x');
    EXPECT_THROW(base::rodar(Documentos::guardarDaNuvem(b, idDaNuvem, nome)), zerezi::ErroDeFormato) << idDaNuvem << nome;
  }
  const std::string caminho = base::rodar(Documentos::guardarDaNuvem(bytes, id, "Nota.TXT"));
  EXPECT_EQ(fs::path(caminho).filename(), id + ".txt");
  EXPECT_EQ(fs::path(caminho).parent_path().filename(), "nuvem");
  auto lida = base::rodar(Documentos::ler(caminho));
  EXPECT_EQ(lida.texto, "oi");
  EXPECT_FALSE(lida.motivo);
  EXPECT_EQ(base::rodar(Documentos::ler(raiz_ + "/sumiu.txt")).motivo, "o arquivo sumiu da pasta");
  EXPECT_EQ(Documentos::extensaoDe("pasta/Dockerfile"), "dockerfile");
}

TEST_F(ArquivosDoRetratoTest, OnlyDecodableImagesOfAcceptedSizeAreStored) {
  auto png = zerezi::imagem_compacta::cachearImagemRemota(dataUrl("image/png", "abc"));
  ASSERT_TRUE(png);
  EXPECT_EQ(png->mime, "image/png");
  EXPECT_EQ(fs::path(png->path).extension(), ".png");
  EXPECT_TRUE(fs::exists(png->path));
  EXPECT_EQ(zerezi::imagem_compacta::cachearImagemRemota(dataUrl("image/png", "abc"))->path, png->path);
  EXPECT_EQ(fs::path(zerezi::imagem_compacta::cachearImagemRemota(dataUrl("image/gif", "g"))->path).extension(), ".jpg");
  for (const std::string& endereco : {dataUrl("text/plain", "abc"), std::string("data:image/png;base64,"),
                                      std::string("data:image/png;base64,@@@@"), std::string("data:image/png,abc"),
                                      dataUrl("image/png", std::string(3145729, 'x'))})
    EXPECT_FALSE(zerezi::imagem_compacta::cachearImagemRemota(endereco)) << endereco.substr(0, 30);
  EXPECT_TRUE(zerezi::imagem_compacta::cachearImagemRemota(dataUrl("image/png", std::string(3145728, 'x'))));
}

TEST_F(ArquivosDoRetratoTest, AttachedImagesLeaveTheTextAndOthersStay) {
  EXPECT_EQ(zerezi::imagem_compacta::textoSemAImagemAnexada(
                "antes\n\n![a](https://x.com/i.png?s=1)\n\n\n![b](https://y.com/j.png)\n\n\n\ndepois",
                {"https://x.com/i.png"}),
            "antes\n\n![b](https://y.com/j.png)\n\ndepois");
}

} // namespace
