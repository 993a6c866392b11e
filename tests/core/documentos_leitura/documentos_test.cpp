// Which reader a document reaches by its name, what the reasons are, the
// small facts the chat shows about files, the framing the model receives,
// and JSON decoded in place or on a worker.
#include <gtest/gtest.h>
#include <glib.h>

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "base/json_fora.hpp"
#include "base/tarefa.hpp"
#include "core/documentos/documentos.hpp"
#include "core/documentos/leitura_em_bytes.hpp"
#include "tests/comum/arquivos.hpp"
#include "textos/idioma.hpp"

namespace documentos_leitura_teste {

namespace fs = std::filesystem;
using zerezi::Documentos;

const std::string kPdf =
    "%PDF-1.4\n1 0 obj\n<< >>\nstream\nBT (Ola do PDF) Tj ET\nendstream\nendobj\ntrailer << >>\n%%EOF\n";

std::string lido(const zerezi::LeituraDoc& l) { return l.erro ? "!" + *l.erro : l.texto; }

TEST(DocumentosLeitura, EachNameReachesItsReaderOrItsReason) {
  struct {
    const char* nome;
    std::string bytes;
    const char* esperado;
  } casos[] = {
      {"Relatorio.PDF", kPdf, "Ola do PDF"},
      {"/pasta/x.pdf", "nada disso", "!não parece um PDF"},
      {"x.pdf", "%PDF-1.4\n99999999999999999999 0 obj << >> endobj", "!o arquivo parece danificado"},
      {"Dockerfile", "FROM debian\n", "FROM debian"},
      {"sub/Makefile", "all:\n\ttrue\n", "all:\n\ttrue"},
      {"notas", "texto", "!formato que o app não sabe ler"},
      {"a.odt", "texto", "!formato que o app não sabe ler"},
      {".bashrc", "export A=1", "!formato que o app não sabe ler"},
      {"velho.doc", "x", "!formato antigo do Office — precisa de conta para ler no servidor, ou salve como .docx, "
                         ".xlsx ou PDF"},
      {"velho.PPT", "x", "!formato antigo do Office — precisa de conta para ler no servidor, ou salve como .docx, "
                         ".xlsx ou PDF"},
      {"quebrado.docx", "não é um zip", "!o arquivo parece danificado"},
      {"latin.txt", "caf\xe9 e p\xe3o", "café e pão"},
      {"branco.md", "\r\n  \n\t\n", "!o arquivo não tem texto dentro"},
      {"linhas.csv", "a\r\n\r\n\r\nb  \r\n", "a\n\nb"},
      {"x.json", "\n\n{\"a\": 1}\n\n\n\n", "{\"a\": 1}"},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(lido(Documentos::lerBytes(c.bytes, c.nome)), c.esperado) << c.nome;
    EXPECT_EQ(lido(zerezi::documentos::lerDocumentoNoFundo({c.bytes, c.nome})), c.esperado) << c.nome;
  }
}

class DocumentosNoDisco : public ::testing::Test {
protected:
  std::string pasta;
  void SetUp() override {
    char* p = g_dir_make_tmp("documentos-XXXXXX", nullptr);
    pasta = p;
    g_free(p);
  }
  void TearDown() override { fs::remove_all(pasta); }
  std::string ler(const std::string& caminho) {
    const auto l = base::rodar(Documentos::ler(caminho));
    return l.motivo ? "!" + *l.motivo : l.texto;
  }
};

TEST_F(DocumentosNoDisco, ReadsUpToTheSizeCapThroughTheSameReaders) {
  EXPECT_EQ(ler(pasta + "/sumiu.txt"), "!o arquivo sumiu da pasta");
  EXPECT_EQ(ler(pasta), "!não consegui abrir o arquivo");
  teste::escreverArquivo(pasta + "/Anexo.Pdf", kPdf);
  EXPECT_EQ(ler(pasta + "/Anexo.Pdf"), "Ola do PDF");

  std::string grande(20971520, 'a');
  teste::escreverArquivo(pasta + "/teto.txt", grande);
  EXPECT_EQ(ler(pasta + "/teto.txt").size(), grande.size());
  grande += 'a';
  teste::escreverArquivo(pasta + "/acima.txt", grande);
  EXPECT_EQ(ler(pasta + "/acima.txt"), "!passa do teto de tamanho");
}

TEST(DocumentosLeitura, FactsOfAFileName) {
  struct {
    const char* nome;
    const char* mime;
    const char* rotulo;
    bool naBiblioteca;
    bool imagem;
  } casos[] = {
      {"x.md", "text/plain", "MD", true, false},
      {"x.json", "text/plain", "JSON", true, false},
      {"contrato.pdf", "application/pdf", "PDF", true, false},
      {"x.docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document", "Word", true, false},
      {"planilha.xls", "application/vnd.ms-excel", "Excel", true, false},
      {"x.ppt", "application/octet-stream", "PowerPoint", true, false},
      {"tabela.CSV", "text/plain", "CSV", true, false},
      {"planta.dxf", "image/vnd.dxf", "DXF", true, false},
      {"foto.png", "image/png", "PNG", true, true},
      {"Foto.JPEG", "image/jpeg", "JPEG", true, true},
      {"arquivo.tar.gz", "application/octet-stream", "GZ", false, false},
      {"instalar.sh", "application/octet-stream", "SH", false, false},
      {"pacote.zip", "application/octet-stream", "ZIP", false, false},
      {"leia-me", "application/octet-stream", "", false, false},
      {"Dockerfile", "text/plain", "DOCKERFILE", true, false},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(Documentos::mimeDe(c.nome), c.mime) << c.nome;
    EXPECT_EQ(Documentos::rotuloDe(c.nome), c.rotulo) << c.nome;
    EXPECT_EQ(Documentos::permitidoNaBiblioteca(c.nome), c.naBiblioteca) << c.nome;
    EXPECT_EQ(Documentos::ehImagemRaster(c.nome), c.imagem) << c.nome;
  }
}

TEST(DocumentosLeitura, TheModelReceivesTheTextBetweenMarkersCutAt60000Units) {
  zerezi::Idioma::aplicar("pt");
  const std::string inicio = "[Documento anexado: a.txt]\n", fim = "\n[fim do documento: a.txt]";
  const std::string exato(60000, 'x');
  // Compared whole, printed never: 60,000 characters.
  EXPECT_TRUE(Documentos::paraOModelo("a.txt", exato) == inicio + exato + fim);
  EXPECT_TRUE(Documentos::paraOModelo("a.txt", exato + "y") ==
              inicio + exato + "\n[documento cortado aqui: é maior que cabe numa mensagem]" + fim);
  // Counted in UTF-16 units: an emoji is two, and is never split.
  const std::string emojis = std::string(59998, 'x') + "😀";
  EXPECT_TRUE(Documentos::paraOModelo("a.txt", emojis) == inicio + emojis + fim);
  EXPECT_TRUE(Documentos::paraOModelo("a.txt", emojis + "z") ==
              inicio + emojis + "\n[documento cortado aqui: é maior que cabe numa mensagem]" + fim);
  zerezi::Idioma::aplicar("en");
  EXPECT_EQ(Documentos::paraOModelo("b.pdf", "t"), "[Attached document: b.pdf]\nt\n[end of document: b.pdf]");
  zerezi::Idioma::aplicar("pt");
}

TEST(JsonFora, DecodesSmallTextsAtOnceAndLargeOnesOnAWorker) {
  using zerezi::json_fora::jsonDecodeFora;
  // A valid text padded to n characters.
  auto texto = [](std::size_t n) { return "\"" + std::string(n - 2, 'a') + "\""; };
  for (std::size_t n : {std::size_t{10}, std::size_t{65535}, std::size_t{65536}, std::size_t{300000}}) {
    const auto v = base::rodar(jsonDecodeFora(texto(n)));
    EXPECT_EQ(v.get<std::string>().size(), n - 2) << n;
  }
  const auto mapa = base::rodar(jsonDecodeFora(R"({"b": [1, 2.5, null], "a": {"c": "ç"}})"));
  EXPECT_EQ(mapa.begin().key(), "b");
  EXPECT_EQ(mapa["a"]["c"], "ç");

  // Small and invalid: at the call. Large and invalid: through the task.
  EXPECT_THROW(jsonDecodeFora("{\"a\": 1,}"), nlohmann::json::parse_error);
  const std::string grande = "[\"" + std::string(99996, 'a') + "\",";
  auto tarefa = jsonDecodeFora(grande);
  EXPECT_THROW(base::rodar(std::move(tarefa)), nlohmann::json::parse_error);
  // The threshold counts UTF-16 units, not bytes.
  std::string acentos = "\"";
  while (acentos.size() < 70000) acentos += "é";
  acentos += "\"";
  EXPECT_NO_THROW(base::rodar(jsonDecodeFora(acentos)));
  EXPECT_THROW(jsonDecodeFora(acentos.substr(0, acentos.size() - 1)), nlohmann::json::parse_error);
}

} // namespace documentos_leitura_teste
