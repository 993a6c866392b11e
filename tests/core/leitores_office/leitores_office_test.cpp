// The text of Word, PowerPoint and Excel files as the models receive it:
// packages made here part by part for the edge cases, by our own writers,
// and by python-docx and openpyxl for files that are not ours.
#include <gtest/gtest.h>
#include <glib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/documentos/leitores_office.hpp"
#include "core/documentos/leitura_em_bytes.hpp"
#include "core/documentos_office/documentos_office.hpp"
#include "core/documentos_office/pacote_ooxml.hpp"
#include "core/documentos_office/planilhas_excel.hpp"

namespace {

namespace fs = std::filesystem;
using zerezi::documentos::lerBytes;

std::string leitoresPacote(const std::vector<std::pair<std::string, std::string>>& partes) {
  zerezi::ooxml::Pacote p;
  for (const auto& [nome, conteudo] : partes) p.por(nome, conteudo);
  return p.gravar();
}

std::string leitoresWord(const std::string& corpo) {
  return leitoresPacote({{"word/document.xml",
                          R"(<?xml version="1.0"?><w:document xmlns:w="x"><w:body>)" + corpo +
                              "</w:body></w:document>"}});
}

std::string leitoresSlide(const std::string& paragrafos) {
  return R"(<p:sld><p:cSld><p:spTree><p:sp><p:txBody>)" + paragrafos + "</p:txBody></p:sp></p:spTree></p:cSld></p:sld>";
}

std::string leitoresAba(const std::string& linhas) {
  return R"(<worksheet><cols><col min="1" max="2"/></cols><sheetData>)" + linhas + "</sheetData></worksheet>";
}

// What the dispatch gives: the text, or "!" and the reason.
std::string leitoresLido(const std::string& bytes, const std::string& nome) {
  const auto l = lerBytes(bytes, nome);
  return l.erro ? "!" + *l.erro : l.texto;
}

TEST(LeitoresOffice, ReferenciasDeCaractereDecodificadas) {
  const std::pair<const char*, const char*> casos[] = {
      {"&lt;b&gt; &quot;x&quot; &apos;y&apos;", "<b> \"x\" 'y'"},
      {"&#65;&#x41;", "AA"},
      {"&#X41; &#1F; &#x; &#;", "&#X41; &#1F; &#x; &#;"},
      {"&#xe9;&#233;&#x1F600;", "éé\xF0\x9F\x98\x80"},
      // Escaped references stay references.
      {"&amp;lt; &amp;#65; &amp;amp;", "&lt; &#65; &amp;"},
      {"sem nada", "sem nada"},
      // Beyond Unicode: as written.
      {"&#x110000;", "&#x110000;"},
  };
  for (const auto& [xml, texto] : casos) EXPECT_EQ(zerezi::documentos::_semEntidade(xml), texto) << xml;
}

TEST(LeitoresOffice, OrdemDaParteEOsNomesQueCasam) {
  EXPECT_EQ(zerezi::documentos::_ordem("ppt/slides/slide12.xml"), 12u);
  EXPECT_EQ(zerezi::documentos::_ordem("xl/workbook.xml"), 0u);
  const auto pacote = zerezi::documentos::_zip(leitoresPacote({{"ppt/slides/slide10.xml", "dez"},
                                                               {"ppt/slides/slide2.xml", "dois"},
                                                               {"ppt/slides/_rels/slide1.xml.rels", "rel"},
                                                               {"ppt/slides/slide1.xml", "um"},
                                                               {"ppt/slides/slideX.xml", "x"}}));
  EXPECT_EQ(zerezi::documentos::_partes(pacote, base::Regex(R"(ppt/slides/slide[0-9]+\.xml)")),
            (std::vector<std::string>{"um", "dois", "dez"}));
  EXPECT_EQ(zerezi::documentos::_parte(pacote, "ppt/slides/slide2.xml"), std::optional<std::string>("dois"));
  EXPECT_EQ(zerezi::documentos::_parte(pacote, "ppt/slides/slide3.xml"), std::nullopt);
  EXPECT_TRUE(zerezi::documentos::_nomesDasAbas(pacote).empty());
}

TEST(LeitoresOffice, ParagrafosDoWord) {
  const std::pair<std::string, std::string> casos[] = {
      {"<w:p><w:r><w:t>a</w:t></w:r><w:r><w:tab/></w:r><w:r><w:t>b</w:t></w:r></w:p>", "a\tb"},
      {"<w:p><w:r><w:t>um</w:t><w:br/><w:t>dois</w:t></w:r></w:p>", "um\ndois"},
      // Properties begin no paragraph of their own.
      {R"(<w:p w:rsidR="1"><w:pPr><w:jc w:val="center"/></w:pPr><w:r><w:t>centro</w:t></w:r></w:p>)", "centro"},
      {R"(<w:p><w:r><w:t xml:space="preserve">a </w:t><w:t>b</w:t></w:r></w:p>)", "a b"},
      // w:tbl and w:tabs are other elements; the tab stop itself still counts.
      {"<w:p><w:r><w:t>x</w:t></w:r></w:p><w:p><w:pPr><w:tabs><w:tab w:pos=\"720\"/></w:tabs></w:pPr>"
       "<w:r><w:t>y</w:t></w:r></w:p>",
       "x\n\ty"},
      // Empty paragraphs are empty lines, a run of them one; a trailing break goes.
      {"<w:p><w:r><w:t>a</w:t><w:br/></w:r></w:p><w:p></w:p><w:p> </w:p><w:p><w:r><w:t>b</w:t></w:r></w:p>",
       "a\n\nb"},
      {"<w:p><w:r><w:t>&amp;lt;tag&amp;gt; &lt;ok&gt; &#233;</w:t></w:r></w:p>", "&lt;tag&gt; <ok> é"},
      {"<w:tbl><w:tr><w:tc><w:p><w:r><w:t>c1</w:t></w:r></w:p></w:tc><w:tc><w:p><w:r><w:t>c2</w:t></w:r></w:p>"
       "</w:tc></w:tr></w:tbl>",
       "c1\nc2"},
      // Other prefixes are not read.
      {"<x:p><x:r><x:t>outro</x:t></x:r></x:p>", "!o arquivo não tem texto dentro"},
  };
  for (const auto& [corpo, texto] : casos) EXPECT_EQ(leitoresLido(leitoresWord(corpo), "a.docx"), texto) << corpo;
}

TEST(LeitoresOffice, SlidesPelaOrdemDoNumero) {
  const std::string pptx = leitoresPacote({
      {"ppt/slides/slide10.xml", leitoresSlide("<a:p><a:r><a:t>terceiro</a:t></a:r></a:p>")},
      {"ppt/slides/slide2.xml", leitoresSlide("<a:p><a:pPr/></a:p><a:p><a:r><a:t> </a:t></a:r></a:p>")},
      {"ppt/notesSlides/notesSlide1.xml", leitoresSlide("<a:p><a:r><a:t>nota</a:t></a:r></a:p>")},
      {"ppt/slides/slide1.xml",
       leitoresSlide(R"(<a:p><a:r><a:t>Pri</a:t></a:r><a:r><a:rPr b="1"/><a:t xml:space="x">meiro &amp; só</a:t></a:r></a:p>)"
                     "<a:p><a:r><a:t>  recuado</a:t></a:r></a:p>")},
  });
  EXPECT_EQ(leitoresLido(pptx, "aula.pptx"), "## Slide 1\nPrimeiro & só\n  recuado\n\n## Slide 2\n\n## Slide 3\nterceiro");
  EXPECT_EQ(leitoresLido(leitoresPacote({{"ppt/presentation.xml", "<p:presentation/>"}}), "v.pptx"),
            "!o arquivo não tem texto dentro");
}

TEST(LeitoresOffice, LinhasDaPlanilha) {
  const std::string compartilhadas =
      "<sst><si><t>zero</t></si><si><r><t>um </t></r><r><rPr/><t xml:space=\"preserve\">rico</t></r></si>"
      "<si><t>&lt;dois&gt;</t></si></sst>";
  const std::string linhas =
      // a, empty, b, a blank and an empty cell.
      R"(<row r="1"><c r="A1" t="inlineStr"><is><t>a</t></is></c><c r="B1"/><c r="C1" t="s"><v>2</v></c>)"
      R"(<c r="D1" t="inlineStr"><is><t> </t></is></c><c r="E1" s="3"/></row>)"
      R"(<row r="2"><c r="A2" s="1"/><c r="B2" t="s"><v>1</v></c></row>)"
      R"(<row r="3"><c r="A3" t="s"><v>7</v></c><c r="B3" t="s"><v>x</v></c><c r="C3"><v>4.5</v></c></row>)"
      R"(<row r="4"><c r="A4" t="b"><v>1</v></c><c r="C4" t="e"><v>#DIV/0!</v></c><c r="D4"><f>A1</f></c></row>)"
      R"(<row r="5"><c r="A5" t="s"><v>9</v></c></row><row r="6"/>)";
  const std::string xlsx = leitoresPacote({
      {"xl/workbook.xml", R"(<workbook><sheets><sheet name="Vendas &amp; custos" sheetId="1" r:id="rId1"/>)"
                          R"(<sheet sheetId="2" name="Outra"/></sheets></workbook>)"},
      {"xl/sharedStrings.xml", compartilhadas},
      {"xl/worksheets/sheet3.xml", leitoresAba(R"(<row r="1"><c r="A1"><v>3</v></c></row>)")},
      {"xl/worksheets/sheet1.xml", leitoresAba(linhas)},
      {"xl/worksheets/sheet2.xml", leitoresAba("")},
  });
  EXPECT_EQ(leitoresLido(xlsx, "contas.xlsx"), "## Vendas & custos\n"
                                               "a |  | <dois>\n"
                                               " | um rico\n"
                                               " |  | 4.5\n"
                                               "1 | #DIV/0!\n"
                                               "\n"
                                               "## Outra\n"
                                               "\n"
                                               "## Planilha 3\n"
                                               "3");
  // Without the workbook and the shared strings.
  EXPECT_EQ(leitoresLido(leitoresPacote({{"xl/worksheets/sheet1.xml",
                                          leitoresAba(R"(<row r="1"><c t="s"><v>0</v></c><c><v>5</v></c></row>)")}}),
                         "b.xlsx"),
            "## Planilha 1\n | 5");
}

TEST(LeitoresOffice, ODespachoDizPorQueNaoHaTexto) {
  const std::string latin1 = "caf\xE9 \xE0 tarde";
  const std::pair<std::pair<std::string, std::string>, std::string> casos[] = {
      {{"não é zip", "a.docx"}, "!o arquivo parece danificado"},
      {{"PK\x03\x04 quebrado", "a.xlsx"}, "!o arquivo parece danificado"},
      {{"", "a.pptx"}, "!o arquivo parece danificado"},
      {{leitoresPacote({{"word/outra.xml", "<w:p><w:t>x</w:t></w:p>"}}), "a.docx"}, "!o arquivo parece danificado"},
      {{leitoresWord("<w:p><w:r><w:t>  </w:t><w:tab/></w:r></w:p><w:p></w:p>"), "a.docx"},
       "!o arquivo não tem texto dentro"},
      {{leitoresPacote({{"xl/worksheets/sheet1.xml", leitoresAba("<row><c t=\"inlineStr\"><is><t> </t></is></c></row>")}}),
        "a.xlsx"},
       "## Planilha 1"},
      {{leitoresWord("<w:p><w:r><w:t>ok</w:t></w:r></w:p>"), "RELATORIO.DOCX"}, "ok"},
      {{"a\r\n\r\n\r\nb  \r\n", "notas.md"}, "a\n\nb"},
      {{"\n\n  \n", "vazio.txt"}, "!o arquivo não tem texto dentro"},
      {{latin1, "velho.csv"}, "café à tarde"},
      {{"\xEF\xBB\xBF" "com marca", "bom.txt"}, "com marca"},
      {{"FROM debian", "Dockerfile"}, "FROM debian"},
      {{"<template/>", "c.vue"}, "<template/>"},
      {{"echo oi", "x.sh"}, "echo oi"},
      {{"x", "a.doc"}, "!formato antigo do Office — precisa de conta para ler no servidor, ou salve como .docx, .xlsx ou PDF"},
      {{"x", "a.odt"}, "!formato que o app não sabe ler"},
      {{"x", "notas"}, "!formato que o app não sabe ler"},
  };
  for (const auto& [entrada, esperado] : casos)
    EXPECT_EQ(leitoresLido(entrada.first, entrada.second), esperado) << entrada.second;
}

TEST(LeitoresOffice, ArquivosDosNossosEscritores) {
  const std::string docx = zerezi::DocumentosOffice::criarWord("# Plano\n\nPrimeiro **passo** & resto\n- item <um>", "p");
  EXPECT_EQ(leitoresLido(docx, "plano.docx"), "Plano\nPrimeiro **passo** & resto\n• item <um>");
  const auto slides = nlohmann::ordered_json::parse(
      R"([{"titulo": "Abertura", "topicos": ["um", "dois"]}, {"titulo": "Fim", "conteudo": "- três"}])");
  EXPECT_EQ(leitoresLido(zerezi::DocumentosOffice::criarPowerPoint(slides, "aula"), "aula.pptx"),
            "## Slide 1\nAbertura\num\ndois\n\n## Slide 2\nFim\ntrês");
  // An empty cell is not written, and a formula has no value until a program computes it.
  const auto linhas = nlohmann::ordered_json::parse(R"([["Nome", "Total"], ["Café", 3.5], [null, true], ["=1+1"]])");
  EXPECT_EQ(leitoresLido(zerezi::PlanilhasExcel::criar(linhas, "Caixa"), "caixa.xlsx"),
            "## Caixa\nNome | Total\nCafé | 3.5\n1");
}

// The file a Python script writes to the path it is given; empty when the
// module is missing.
std::string leitoresDoPython(const std::string& modulo, const std::string& script, const std::string& pasta) {
  const std::string caminho = pasta + "/feito";
  std::string programa = "import sys\ntry:\n  import " + modulo + "\nexcept ImportError:\n  sys.exit(3)\n" + script;
  gchar* saida = nullptr;
  gchar* erros = nullptr;
  gint estado = 0;
  std::vector<std::string> args = {"/usr/bin/python3", "-c", programa, caminho};
  std::vector<gchar*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const bool rodou = g_spawn_sync(nullptr, argv.data(), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, &saida, &erros,
                                  &estado, nullptr);
  const std::string mensagem = erros ? erros : "";
  g_free(saida);
  g_free(erros);
  if (!rodou || !g_spawn_check_wait_status(estado, nullptr)) {
    EXPECT_TRUE(rodou && WIFEXITED(estado) && WEXITSTATUS(estado) == 3) << mensagem;
    return {};
  }
  std::ifstream in(caminho, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

class LeitoresOfficeDeFora : public ::testing::Test {
protected:
  void SetUp() override {
    gchar* p = g_dir_make_tmp("leitores-office-XXXXXX", nullptr);
    ASSERT_NE(p, nullptr);
    pasta = p;
    g_free(p);
  }
  void TearDown() override { fs::remove_all(pasta); }
  std::string pasta;
};

TEST_F(LeitoresOfficeDeFora, DocumentoDoPythonDocx) {
  const std::string docx = leitoresDoPython("docx", R"py(
d = docx.Document()
d.add_heading("Relatório", 1)
p = d.add_paragraph("Antes")
p.add_run().add_tab()
p.add_run("depois")
q = d.add_paragraph("linha um")
q.add_run().add_break()
q.add_run("linha dois")
d.add_paragraph("a < b & c")
t = d.add_table(rows=1, cols=2)
t.cell(0, 0).text = "x"
t.cell(0, 1).text = "y"
d.save(sys.argv[1])
)py",
                                            pasta);
  if (docx.empty()) GTEST_SKIP() << "python3-docx (scripts/install-deps.sh) faz o documento de fora";
  EXPECT_EQ(leitoresLido(docx, "fora.docx"), "Relatório\nAntes\tdepois\nlinha um\nlinha dois\na < b & c\nx\ny");
}

TEST_F(LeitoresOfficeDeFora, PlanilhaDoOpenpyxl) {
  const std::string xlsx = leitoresDoPython("openpyxl", R"py(
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Vendas"
ws.append(["Produto", "Qtd", "Preço"])
ws.append(["Café & leite", 3, 2.5])
ws["A4"] = "sozinha"
ws["C4"] = True
ws2 = wb.create_sheet("Custos")
ws2["B2"] = "<caro>"
wb.save(sys.argv[1])
)py",
                                            pasta);
  if (xlsx.empty()) GTEST_SKIP() << "python3-openpyxl (scripts/install-deps.sh) faz a planilha de fora";
  EXPECT_EQ(leitoresLido(xlsx, "fora.xlsx"),
            "## Vendas\nProduto | Qtd | Preço\nCafé & leite | 3 | 2.5\nsozinha | 1\n\n## Custos\n<caro>");
}

} // namespace
