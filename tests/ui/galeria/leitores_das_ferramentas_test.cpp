// ler_arquivo on pictures and PDFs, through the readers the media viewer
// lends the file tools: the real compaction, Poppler's page and text.
#include <cairo-pdf.h>
#include <cairo.h>
#include <glib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/documentos_office/documentos_office.hpp"
#include "core/ferramentas/arquivos/ferramentas_de_arquivo.hpp"
#include "core/ferramentas/executor/ferramentas.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/projetos/projetos.hpp"
#include "tests/app/ferramentas_do_turno/apoio_ferramentas.hpp"
#include "tests/ui/galeria/pdf_de_teste.hpp"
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

// A page with a drawing and no text layer, as a scan gives.
std::string leitoresPdfSemTexto() {
  std::string bytes;
  cairo_surface_t* s = cairo_pdf_surface_create_for_stream(leitoresJuntar, &bytes, 144, 72);
  cairo_t* cr = cairo_create(s);
  cairo_rectangle(cr, 10, 10, 50, 30);
  cairo_fill(cr);
  cairo_show_page(cr);
  cairo_destroy(cr);
  cairo_surface_finish(s);
  cairo_surface_destroy(s);
  return bytes;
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

TEST_F(LeitoresDasFerramentas, PdfDaOTextoAPrimeiraPaginaEUmaCopiaGuardadaPeloConteudo) {
  const std::string bytes = teste::pdfDeTeste(2);
  escrever("relatorio.pdf", bytes);
  const auto a = ler("relatorio.pdf");
  ASSERT_TRUE(a.ok) << a.texto;
  EXPECT_EQ(a.rotulo, "Leu relatorio.pdf");
  EXPECT_EQ(a.detalhe, pasta + "/relatorio.pdf");
  EXPECT_TRUE(a.texto.starts_with("     1\t1")) << a.texto;
  EXPECT_NE(a.texto.find("\t2"), std::string::npos) << a.texto;
  ASSERT_EQ(a.imagens.size(), 1u);
  EXPECT_EQ(a.imagens[0].mime, "image/png");
  ASSERT_EQ(a.midias.size(), 1u);
  const auto& m = a.midias[0];
  EXPECT_EQ(m.mime(), "application/pdf");
  EXPECT_EQ(m.nome(), "relatorio.pdf");
  EXPECT_FALSE(m.miniatura().empty());
  gchar* h = g_compute_checksum_for_data(G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
  EXPECT_EQ(fs::path(m.fonte()).filename().string(), std::string(h) + ".pdf");
  g_free(h);
  std::ifstream copia(m.fonte(), std::ios::binary);
  std::stringstream lida;
  lida << copia.rdbuf();
  EXPECT_EQ(lida.str(), bytes);

  escrever("scan.pdf", leitoresPdfSemTexto());
  const auto scan = ler("scan.pdf");
  ASSERT_TRUE(scan.ok) << scan.texto;
  EXPECT_EQ(scan.texto, "A primeira página do PDF está anexada como imagem.");
  EXPECT_EQ(scan.imagens.size(), 1u);

  escrever("ruim.pdf", "%PDF-1.4 quebrado");
  const auto ruim = ler("ruim.pdf");
  EXPECT_FALSE(ruim.ok);
  EXPECT_TRUE(ruim.texto.starts_with("Erro em ler_arquivo: Não consegui ler ruim.pdf: não consegui abrir o miolo do arquivo."))
      << ruim.texto;
}

// Word, Excel and PowerPoint go through the document reader the viewer lends,
// which hands them to the Office text readers.
TEST_F(LeitoresDasFerramentas, WordChegaComoTextoNumeradoEUmPacoteQuebradoDizPorque) {
  escrever("plano.docx", zerezi::DocumentosOffice::criarWord("# Plano\n\nPrimeiro **passo**\n- item", "plano"));
  const auto a = ler("plano.docx");
  ASSERT_TRUE(a.ok) << a.texto;
  EXPECT_EQ(a.rotulo, "Leu plano.docx");
  EXPECT_EQ(a.detalhe, pasta + "/plano.docx");
  EXPECT_TRUE(a.texto.starts_with("     1\tPlano\n     2\tPrimeiro **passo**\n     3\t• item")) << a.texto;
  EXPECT_TRUE(a.imagens.empty());

  escrever("quebrada.xlsx", "PK\x03\x04 não é um pacote");
  const auto quebrada = ler("quebrada.xlsx");
  EXPECT_FALSE(quebrada.ok);
  EXPECT_TRUE(quebrada.texto.starts_with(
      "Erro em ler_arquivo: Não consegui ler quebrada.xlsx: o arquivo parece danificado."))
      << quebrada.texto;
}

} // namespace
