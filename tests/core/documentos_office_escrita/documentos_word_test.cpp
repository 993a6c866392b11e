// Word documents written and edited here, read back by python-docx;
// documents made by hand and by LibreOffice edited here.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/documentos_office/documentos_office.hpp"
#include "tests/core/documentos_office_escrita/leitores_de_fora.hpp"

namespace {

using nlohmann::json;
using OJson = nlohmann::ordered_json;
using zerezi::DocumentosOffice;
using namespace escrita_office;

// Every paragraph's style and text, the bold of its first run, the sections
// and the core properties.
const char* kWordLer = R"py(
import json, sys, docx
d = docx.Document(sys.argv[1])
print(json.dumps({
    "paragrafos": [[p.style.name if p.style else None, p.text, bool(p.runs and p.runs[0].bold)] for p in d.paragraphs],
    "secoes": len(d.sections),
    "titulo": d.core_properties.title, "autor": d.core_properties.author,
    "modificou": d.core_properties.last_modified_by}))
)py";

// A document of our own making: the body's markup as given.
std::string wordComCorpo(const std::string& corpo) {
  return pacote({
      {"[Content_Types].xml",
       R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
       R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
       R"(<Default Extension="xml" ContentType="application/xml"/>)"
       R"(<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>)"
       R"(</Types>)"},
      {"_rels/.rels",
       R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
       R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>)"
       R"(</Relationships>)"},
      {"word/document.xml",
       R"(<?xml version="1.0" encoding="UTF-8"?><w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>)" +
           corpo + "</w:body></w:document>"},
  });
}

class Word : public PastaDeTrabalho {
protected:
  void SetUp() override {
    PastaDeTrabalho::SetUp();
    if (!temModulo("docx")) GTEST_SKIP() << "python3-docx (scripts/install-deps.sh) é o leitor independente";
  }
  json lido(const std::string& bytes) { return python(kWordLer, {gravar("d.docx", bytes)}); }
};

TEST_F(Word, CriadoAbreNoPythonDocxComCadaEstilo) {
  const std::string bytes = DocumentosOffice::criarWord(
      "# Relatório\r\n\n## Parte\n### Fim\n* item\n-   outro\n1. numerado\n#### quatro\n-colado\nfim\u000b do\u0001 texto **sem** negrito",
      "  Título <x>  ");
  const json r = lido(bytes);
  EXPECT_EQ(r["paragrafos"], json::parse(R"([["Title","Relatório",false],["Normal","",false],)"
                                         R"(["Heading 1","Parte",false],["Heading 2","Fim",false],)"
                                         R"(["List Paragraph","• item",false],["List Paragraph","• outro",false],)"
                                         R"(["Normal","1. numerado",false],["Normal","#### quatro",false],)"
                                         R"(["Normal","-colado",false],["Normal","fim do texto **sem** negrito",false]])"));
  EXPECT_EQ(r["titulo"], "Título <x>");
  EXPECT_EQ(r["autor"], "Zerezi");
  EXPECT_EQ(r["modificou"], "Zerezi");
  EXPECT_EQ(falha([] { DocumentosOffice::criarWord(" \n\t", "t"); }), "O conteúdo do documento está vazio.");
}

// A numeric character reference is the sign it stands for: matched as that
// sign, and never written back as visible "&#169;".
TEST_F(Word, ReferenciaNumericaNoParagrafoEditadoContinuaOSinal) {
  const std::string antes = wordComCorpo(
      R"(<w:p><w:r><w:t xml:space="preserve">&#169; 2024 Zerezi &#x2014; </w:t></w:r><w:r><w:t>todos</w:t></w:r></w:p>)"
      R"(<w:p><w:r><w:t>&#65;&#x42;C</w:t></w:r></w:p>)");
  const std::string depois = DocumentosOffice::editarWord(
      antes, OJson::parse(R"([{"antigo": "2024", "novo": "2025"}, {"antigo": "— todos", "novo": "— tudo"},
                              {"antigo": "ABC", "novo": "A&B"}])"),
      "");
  EXPECT_EQ(lido(depois)["paragrafos"],
            json::parse(R"([["Normal","© 2025 Zerezi — tudo",false],["Normal","A&B",false]])"));
  EXPECT_EQ(parte(depois, "word/document.xml").find("&amp;#"), std::string::npos);
}

// In a document of two sections the first section's properties stand in a
// paragraph's properties; new paragraphs go before the body's own, last.
TEST_F(Word, AcrescimoAntesDaSecaoDoCorpoNaoDentroDeUmParagrafo) {
  const std::string secao = R"(<w:sectPr><w:pgSz w:w="11906" w:h="16838"/></w:sectPr>)";
  const std::string antes = wordComCorpo(R"(<w:p><w:pPr>)" + secao + R"(</w:pPr><w:r><w:t>primeira</w:t></w:r></w:p>)" +
                                         R"(<w:p><w:r><w:t>segunda</w:t></w:r></w:p>)" + secao);
  const std::string depois = DocumentosOffice::editarWord(antes, OJson::array(), "## Novo\nfim");
  const json r = lido(depois);
  EXPECT_EQ(r["secoes"], 2);
  ASSERT_EQ(r["paragrafos"].size(), 4u) << r.dump();
  EXPECT_EQ(r["paragrafos"][2][1], "Novo");
  EXPECT_EQ(r["paragrafos"][3][1], "fim");
  const std::string xml = parte(depois, "word/document.xml");
  EXPECT_EQ(xml.find("Novo"), xml.find("Novo", xml.find("segunda")));
  EXPECT_LT(xml.find(">fim<"), xml.rfind("<w:sectPr>"));
  EXPECT_GT(xml.find(">fim<"), xml.find("segunda"));

  // One of our own: after what it held, before its section properties.
  const std::string nosso =
      DocumentosOffice::editarWord(DocumentosOffice::criarWord("um\ndois", "t"), OJson::array(), "- três");
  const json n = lido(nosso);
  EXPECT_EQ(n["paragrafos"], json::parse(R"([["Normal","um",false],["Normal","dois",false],)"
                                         R"(["List Paragraph","• três",false]])"));
  const std::string xn = parte(nosso, "word/document.xml");
  EXPECT_LT(xn.find("três"), xn.find("<w:sectPr"));
}

TEST_F(Word, TextoEmTresRunsVaiParaOPrimeiroComSeuFormato) {
  const std::string antes = wordComCorpo(
      R"(<w:p><w:r><w:rPr><w:b/></w:rPr><w:t>Valor: R</w:t></w:r><w:r><w:t>$ 1.0</w:t></w:r>)"
      R"(<w:r><w:rPr><w:i/></w:rPr><w:t>00,00 por mês</w:t></w:r></w:p>)");
  const std::string depois =
      DocumentosOffice::editarWord(antes, OJson::parse(R"([{"antigo": "R$ 1.000,00", "novo": "R$ 1.500,00"}])"), "");
  EXPECT_EQ(lido(depois)["paragrafos"], json::parse(R"([["Normal","Valor: R$ 1.500,00 por mês",true]])"));
  const std::string xml = parte(depois, "word/document.xml");
  EXPECT_NE(xml.find(R"(<w:b/></w:rPr><w:t xml:space="preserve">Valor: R$ 1.500,00</w:t>)"), std::string::npos) << xml;
  EXPECT_NE(xml.find("> por mês</w:t>"), std::string::npos) << xml;
}

TEST_F(Word, ArquivoDaLibreOfficeEditadoERelido) {
  if (!temLibreOffice()) GTEST_SKIP() << "sem soffice (scripts/install-deps.sh)";
  const std::string txt = gravar("carta.txt", "Prezados,\n\nO prazo é de 30 dias.\nAtenciosamente\n");
  const std::string docx = converter(txt, "docx:MS Word 2007 XML", "Text (encoded):UTF8,LF,,,");
  ASSERT_FALSE(docx.empty());
  const std::string depois = DocumentosOffice::editarWord(
      teste::lerArquivo(docx), OJson::parse(R"([{"antigo": "30 dias", "novo": "45 dias"}])"), "# Anexo\n- item");
  const json r = lido(depois);
  std::vector<std::string> textos;
  for (const auto& p : r["paragrafos"]) textos.push_back(p[1]);
  ASSERT_GE(textos.size(), 6u);
  EXPECT_EQ(std::vector<std::string>(textos.begin(), textos.begin() + 4),
            (std::vector<std::string>{"Prezados,", "", "O prazo é de 45 dias.", "Atenciosamente"}));
  EXPECT_EQ(std::vector<std::string>(textos.end() - 2, textos.end()), (std::vector<std::string>{"Anexo", "• item"}));
  // And LibreOffice opens what we wrote.
  const std::string deVolta = converter(gravar("editada.docx", depois), "txt:Text (encoded):UTF8");
  ASSERT_FALSE(deVolta.empty());
  EXPECT_NE(teste::lerArquivo(deVolta).find("O prazo é de 45 dias."), std::string::npos);
}

TEST(WordRecusas, CadaRecusaComSuaMensagem) {
  const std::string doc = wordComCorpo(R"(<w:p><w:r><w:t>um dois um</w:t></w:r></w:p>)"
                                       R"(<w:p><w:r><w:t>três</w:t></w:r></w:p><w:p><w:r><w:t>três</w:t></w:r></w:p>)");
  auto uma = [](const char* antigo) { return OJson::array({{{"antigo", antigo}, {"novo", "x"}}}); };
  zerezi::ooxml::Pacote semDocumento = zerezi::ooxml::Pacote::ler(doc);
  semDocumento.remover("word/document.xml");
  zerezi::ooxml::Pacote latin1 = zerezi::ooxml::Pacote::ler(doc);
  latin1.por("word/document.xml", latin1.parte("word/document.xml") + "\xE9");
  struct Caso {
    std::string bytes;
    OJson substituicoes;
    std::string acrescentar;
    std::string mensagem;
  };
  const std::vector<Caso> casos = {
      {"", uma("um"), "", "O documento está vazio ou passa de 20 MB."},
      {std::string(20u * 1024u * 1024u + 1u, 'x'), uma("um"), "", "O documento está vazio ou passa de 20 MB."},
      {doc, OJson::array(), " \n ", "Informe uma substituição ou um conteúdo para acrescentar."},
      {semDocumento.gravar(), uma("um"), "", "DOCX sem document.xml."},
      {doc, uma(""), "", "O texto antigo não pode ser vazio."},
      {doc, OJson::array({{{"novo", "x"}}}), "", "O texto antigo não pode ser vazio."},
      {doc, uma("cinco"), "", "Não achei o texto exato \"cinco\"."},
      {doc, uma("um"), "", "O texto \"um\" aparece 2 vezes; envie mais contexto."},
      {doc, uma("três"), "", "O texto \"três\" aparece 2 vezes; envie mais contexto."},
      // Across two paragraphs a text is never found.
      {doc, uma("umtrês"), "", "Não achei o texto exato \"umtrês\"."},
      {doc, OJson::parse(R"([{"antigo": "dois", "novo": "2"}, {"antigo": "dois", "novo": "3"}])"), "",
       "Não achei o texto exato \"dois\"."},
      {latin1.gravar(), uma("dois"), "", "A parte word/document.xml do arquivo não é UTF-8 válido."},
  };
  for (const auto& c : casos)
    EXPECT_EQ(falha([&] { DocumentosOffice::editarWord(c.bytes, c.substituicoes, c.acrescentar); }), c.mensagem)
        << c.mensagem;
}

} // namespace
