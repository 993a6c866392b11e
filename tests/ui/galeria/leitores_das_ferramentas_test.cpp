// ler_arquivo on pictures, through the reader the media viewer lends the
// file tools: the real compaction.
#include <cairo.h>
#include <glib.h>

#include <filesystem>
#include <fstream>

#include "core/ferramentas/ferramentas.hpp"
#include "core/ferramentas/ferramentas_de_arquivo.hpp"
#include "core/governanca/permissoes.hpp"
#include "core/projetos/projetos.hpp"
#include "tests/app/ferramentas_do_turno/apoio_ferramentas.hpp"
#include "ui/galeria/leitores_das_ferramentas.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

cairo_status_t leitoresJuntar(void* destino, const unsigned char* dados, unsigned int n) {
  static_cast<std::string*>(destino)->append(reinterpret_cast<const char*>(dados), n);
  return CAIRO_STATUS_SUCCESS;
}

std::string leitoresPng(int largura, int altura) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, largura, altura);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, 0.2, 0.4, 0.8);
  cairo_paint(cr);
  cairo_destroy(cr);
  std::string png;
  cairo_surface_write_to_png_stream(s, leitoresJuntar, &png);
  cairo_surface_destroy(s);
  return png;
}

class LeitoresDasFerramentas : public teste::FerramentasTeste {
protected:
  void SetUp() override {
    FerramentasTeste::SetUp();
    pasta = raiz_ + "/projeto";
    fs::create_directories(pasta);
    zerezi::Projetos::instance().usar(*store);
    projeto.nome = "projeto";
    projeto.caminho = pasta;
    base::rodar(zerezi::Projetos::instance().abrir(projeto));
    zerezi::registrarFerramentasDeArquivo();
    zerezi::ligarVizinhosDasFerramentasDeArquivo();
    zerezi::galeria::instalarLeitoresDasFerramentas();
    for (const char* n : {"ler_arquivo", "listar_pasta", "encontrar_arquivos", "buscar_arquivos", "escrever_arquivo",
                          "editar_arquivo", "aplicar_patch", "remover_arquivo", "editar_notebook"})
      registradas.push_back(n);
    zerezi::Permissoes::instance().aoPerguntar = [](zerezi::Capacidade, std::string) -> base::Tarefa<bool> {
      co_return true;
    };
  }
  void TearDown() override {
    zerezi::Permissoes::instance().aoPerguntar = {};
    zerezi::Ferramentas::instance().vizinhos = {};
    zerezi::Projetos::instance().trecho = zerezi::TrechoDeEdicao::padrao();
    FerramentasTeste::TearDown();
  }

  void escrever(const std::string& nome, const std::string& bytes) {
    std::ofstream(pasta + "/" + nome, std::ios::binary) << bytes;
  }
  zerezi::Acao ler(const std::string& nome) {
    zerezi::ChamadaDeFerramenta c;
    c.conversaId = conversa.id();
    c.projeto = projeto;
    return base::rodar(zerezi::Ferramentas::instance().executar(
        "ler_arquivo", zerezi::ValorJson(nlohmann::ordered_json{{"caminho", nome}}), std::move(c)));
  }

  std::string pasta;
  zerezi::Projeto projeto;
};

TEST_F(LeitoresDasFerramentas, ImagemChegaCompactadaComSeuTamanhoOuFalhaDizendoPorque) {
  escrever("Foto.PNG", leitoresPng(40, 30));
  const auto a = ler("Foto.PNG");
  ASSERT_TRUE(a.ok) << a.texto;
  EXPECT_EQ(a.rotulo, "Olhou Foto.PNG");
  EXPECT_TRUE(a.texto.starts_with("Imagem Foto.PNG (")) << a.texto;
  EXPECT_TRUE(a.texto.ends_with(" KB), anexada abaixo em 40x30.")) << a.texto;
  ASSERT_EQ(a.imagens.size(), 1u);
  EXPECT_EQ(a.imagens[0].mime, "image/jpeg");
  gsize n = 0;
  guchar* jpeg = g_base64_decode(a.imagens[0].base64.c_str(), &n);
  ASSERT_GE(n, 3u);
  EXPECT_EQ(jpeg[0], 0xFF);
  EXPECT_EQ(jpeg[1], 0xD8);
  g_free(jpeg);

  escrever("quebrada.jpg", "não é uma imagem");
  const auto quebrada = ler("quebrada.jpg");
  EXPECT_FALSE(quebrada.ok);
  EXPECT_TRUE(quebrada.texto.starts_with("Erro em ler_arquivo: Não consegui abrir quebrada.jpg como imagem: "))
      << quebrada.texto;

  // Refused by its size before anything is decoded.
  {
    std::ofstream grande(pasta + "/grande.webp", std::ios::binary);
    grande.seekp(26214400);
    grande.put('x');
  }
  EXPECT_TRUE(ler("grande.webp").texto.starts_with(
      "Erro em ler_arquivo: grande.webp tem 25 MB; imagem acima de 25 MB não é aberta para olhar."));
}

} // namespace
