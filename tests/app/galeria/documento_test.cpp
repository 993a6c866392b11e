#include "app/galeria/documento.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "data/registros/content_part.hpp"
#include "tests/data/preferencias/apoio.hpp"

namespace {

using zerezi::ContentPart;
using namespace zerezi::galeria;

ContentPart doc(std::optional<std::string> nome, std::optional<std::string> path, bool lido,
                std::optional<std::int64_t> tamanho = {}) {
  ContentPart::Campos c;
  c.type = "doc";
  c.nome = std::move(nome);
  c.path = std::move(path);
  c.lido = lido;
  c.tamanho = tamanho;
  return ContentPart(std::move(c));
}

class DocumentoTest : public ::testing::Test {
protected:
  std::string escrever(const std::string& nome, const std::string& conteudo) {
    const std::string p = pasta.caminho() + "/" + nome;
    std::ofstream(p) << conteudo;
    return p;
  }
  teste::PastaTemporaria pasta;
};

TEST_F(DocumentoTest, TextoSalvoVenceORelidoEBrancoNaoConta) {
  const auto p = escrever("notas.md", "do arquivo");
  EXPECT_EQ(base::rodar(textoDoDocumento(doc("notas.md", p, true))), "do arquivo");
  escrever("notas.md.txt", "extraído antes");
  EXPECT_EQ(base::rodar(textoDoDocumento(doc("notas.md", p, true))), "extraído antes");
  escrever("notas.md.txt", " \n\t ");
  EXPECT_EQ(base::rodar(textoDoDocumento(doc("notas.md", p, true))), std::nullopt);
}

TEST_F(DocumentoTest, SemLeituraNoAnexoSemCaminhoOuArquivoSumidoNaoHaTexto) {
  const auto p = escrever("notas.md", "legível");
  EXPECT_EQ(base::rodar(textoDoDocumento(doc("notas.md", p, false))), std::nullopt);
  EXPECT_EQ(base::rodar(textoDoDocumento(doc("notas.md", std::nullopt, true))), std::nullopt);
  EXPECT_EQ(base::rodar(textoDoDocumento(doc("x.md", pasta.caminho() + "/sumiu.md", true))), std::nullopt);
}

TEST(Documento, RotuloESubtitulo) {
  EXPECT_EQ(rotuloDoDocumento("a.PDF"), "PDF");
  EXPECT_EQ(rotuloDoDocumento("a.doc"), "Word");
  EXPECT_EQ(rotuloDoDocumento("b.xlsx"), "Excel");
  EXPECT_EQ(rotuloDoDocumento("c.ppt"), "PowerPoint");
  EXPECT_EQ(rotuloDoDocumento("d.csv"), "CSV");
  EXPECT_EQ(rotuloDoDocumento("e.md"), "MD");
  EXPECT_EQ(rotuloDoDocumento("sem"), "");
  EXPECT_EQ(subtituloDoDocumento(doc(std::nullopt, std::nullopt, false)), " · 0 B");
  EXPECT_EQ(subtituloDoDocumento(doc("r.pdf", std::nullopt, false, 512)), "PDF · 512 B");
}

} // namespace
