// Workbooks written and edited here, read back by openpyxl; workbooks made
// by openpyxl, LibreOffice and by hand edited here, keeping what the edit
// left alone.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/documentos_office/planilhas_excel.hpp"
#include "tests/core/documentos_office_escrita/leitores_de_fora.hpp"

namespace {

using nlohmann::json;
using OJson = nlohmann::ordered_json;
using zerezi::PlanilhasExcel;
using namespace escrita_office;

// Every sheet's rows (formulas as their text) and its dimension as openpyxl sees them.
const char* kPlanilhasLer = R"py(
import json, sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
r = {}
for ws in wb.worksheets:
    r[ws.title] = {"linhas": [list(l) for l in ws.iter_rows(values_only=True)],
                   "negrito": sorted(c.coordinate for l in ws.iter_rows() for c in l if c.font and c.font.b)}
print(json.dumps(r, default=str))
)py";

// The grid of a worksheet of our own, with the workbook around it.
std::string planilhasComGrade(const std::string& grade, const std::string& nome = "Dados") {
  const std::string ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  return pacote({
      {"[Content_Types].xml",
       R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
       R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
       R"(<Default Extension="xml" ContentType="application/xml"/>)"
       R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)"
       R"(<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)"
       R"(</Types>)"},
      {"_rels/.rels",
       R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
       R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>)"
       R"(</Relationships>)"},
      {"xl/workbook.xml", R"(<?xml version="1.0" encoding="UTF-8"?><workbook xmlns=")" + ns +
                              R"(" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
                              R"(<sheets><sheet name=")" + nome + R"(" sheetId="1" r:id="rId1"/></sheets></workbook>)"},
      {"xl/_rels/workbook.xml.rels",
       R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
       R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
       R"(</Relationships>)"},
      {"xl/worksheets/sheet1.xml",
       R"(<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns=")" + ns + R"(">)" + grade + "</worksheet>"},
  });
}

class Planilhas : public PastaDeTrabalho {
protected:
  void SetUp() override {
    PastaDeTrabalho::SetUp();
    if (!temModulo("openpyxl")) GTEST_SKIP() << "python3-openpyxl (scripts/install-deps.sh) é o leitor independente";
  }
  json lida(const std::string& bytes) { return python(kPlanilhasLer, {gravar("p.xlsx", bytes)}); }
};

TEST_F(Planilhas, CriadaAbreNoOpenpyxlComCadaTipoDeValor) {
  const auto linhas = OJson::parse(R"j([[1, null, 3], [], ["=SUM(A1:A3)", "=", " com espaço", true, false],
                                       [2.5, 3, 3.0, "a<b>&\"c'"]])j");
  OJson comControle = linhas;
  comControle[3].push_back("fim\u000bda\u0001linha\ttab");
  const std::string bytes = PlanilhasExcel::criar(comControle, " Caixa\u0002 ");
  const json r = lida(bytes);
  ASSERT_TRUE(r.contains("Caixa")) << r.dump();
  EXPECT_EQ(r["Caixa"]["linhas"], json::parse(R"([[1,null,3,null,null],[null,null,null,null,null],)"
                                              R"j(["=SUM(A1:A3)","="," com espaço",true,false],)j"
                                              R"([2.5,3,3.0,"a<b>&\"c'","fimdalinha\ttab"]])"));
  const std::string folha = parte(bytes, "xl/worksheets/sheet1.xml");
  EXPECT_NE(folha.find(R"(<dimension ref="A1:E4"/>)"), std::string::npos) << folha;
  EXPECT_NE(folha.find(R"(<c r="A3"><f>SUM(A1:A3)</f><v></v></c>)"), std::string::npos) << folha;
  EXPECT_NE(folha.find(R"(<t xml:space="preserve"> com espaço</t>)"), std::string::npos) << folha;
  EXPECT_NE(folha.find(R"(<c r="B3" t="inlineStr"><is><t>=</t></is></c>)"), std::string::npos) << folha;
  EXPECT_NE(folha.find(R"(<c r="D3" t="b"><v>1</v></c>)"), std::string::npos) << folha;
  EXPECT_NE(folha.find(R"(<c r="C4"><v>3.0</v></c>)"), std::string::npos) << folha;
  EXPECT_EQ(folha.find(R"(<row r="2")"), std::string::npos) << "a row without cells is not written";
}

TEST(PlanilhasNumeros, TextoMaisCurtoQueVoltaAoMesmoValor) {
  const std::vector<std::pair<OJson, std::string>> casos = {
      {OJson(3), "3"},         {OJson(-7), "-7"},          {OJson(2.5), "2.5"},
      {OJson(3.0), "3.0"},     {OJson(0.1), "0.1"},        {OJson(1e21), "1e+21"},
      {OJson(1e20), "100000000000000000000.0"},            {OJson(1.5e-7), "1.5e-7"},
      {OJson(0.000001), "0.000001"},                       {OJson(-0.5), "-0.5"},
      {OJson(123456.789), "123456.789"},
  };
  for (const auto& [valor, texto] : casos) {
    const std::string bytes = PlanilhasExcel::criar(OJson::array({OJson::array({valor})}), "");
    EXPECT_NE(parte(bytes, "xl/worksheets/sheet1.xml").find("<v>" + texto + "</v>"), std::string::npos)
        << valor.dump() << " " << texto;
  }
  EXPECT_EQ(falha([] { PlanilhasExcel::criar(OJson::array({OJson::array({std::nan("")})}), ""); }),
            "Valor numérico inválido em A1.");
}

TEST(PlanilhasNomes, NomesDeAbaRecusadosOuTrocados) {
  const std::string recusa = "O nome da aba deve ter até 31 caracteres e não pode conter \\ / * ? : [ ].";
  for (const std::string& nome : {std::string(32, 'x'), std::string("a:b"), std::string("a/b"), std::string("[x]"),
                                 std::string("a?"), std::string("a*"), std::string("a\\b")})
    EXPECT_EQ(falha([&] { PlanilhasExcel::criar(OJson::array(), nome); }), recusa) << nome;
  EXPECT_EQ(falha([] { PlanilhasExcel::criar(OJson::array(), std::string(31, 'x')); }), "");
  const std::string branco = PlanilhasExcel::criar(OJson::array(), "   ");
  EXPECT_NE(parte(branco, "xl/workbook.xml").find(R"(name="Planilha1")"), std::string::npos);
  EXPECT_NE(parte(branco, "xl/worksheets/sheet1.xml").find(R"(<dimension ref="A1:A1"/>)"), std::string::npos);
  OJson largo = OJson::array({OJson::array()});
  for (int i = 0; i < 16385; ++i) largo[0].push_back(i == 16384 ? OJson(1) : OJson());
  EXPECT_EQ(falha([&] { PlanilhasExcel::criar(largo, ""); }), "A planilha passou do limite de colunas.");
}

// The format lets rows and cells leave out their reference: they stand where
// their position puts them, and an edit keeps them all.
TEST_F(Planilhas, LinhasECelulasSemReferenciaSobrevivemAEdicao) {
  const std::string antes = planilhasComGrade(
      "<sheetData>"
      R"(<row><c t="inlineStr"><is><t>a</t></is></c><c><v>2</v></c></row>)"
      R"(<row r="3"><c r="A3"><v>5</v></c><c><v>6</v></c></row>)"
      R"(<row><c r="B4"><v>7</v></c><c><v>8</v></c></row>)"
      "</sheetData>");
  const std::string depois = PlanilhasExcel::editar(
      antes,
      OJson::parse(R"([{"celula": "b2", "valor": "x\u0001y"}, {"celula": "C1", "formula": "=A1&\u0007B1"},
                       {"celula": "C4", "valor": 9}])"),
      "");
  EXPECT_EQ(lida(depois)["Dados"]["linhas"],
            json::parse(R"([["a",2,"=A1&B1"],[null,"xy",null],[5,6,null],[null,7,9]])"));
}

TEST_F(Planilhas, EdicaoDeArquivoDoOpenpyxlMudaSoOPedido) {
  const Saida feita = rodar({"/usr/bin/python3", "-c", R"py(
import sys, openpyxl
from openpyxl.styles import Font
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Dados"
for i in range(1, 6):
    ws.append([f"a{i}", None, f"c{i}"])
ws["A2"].font = Font(bold=True)
ws["C3"] = "=A1"
wb.create_sheet("Outra")["A1"] = "intocada"
wb.save(sys.argv[1])
)py", pasta + "/fora.xlsx"});
  ASSERT_EQ(feita.codigo, 0) << feita.texto;
  const std::string antes = teste::lerArquivo(pasta + "/fora.xlsx");
  for (const char* aba : {"dados", "DADOS", " Dados "}) {
    const std::string depois = PlanilhasExcel::editar(
        antes,
        OJson::parse(R"([{"celula": "B2", "valor": 10}, {"celula": "Z10", "valor": "longe"},
                         {"celula": "A2", "valor": "negrito"}, {"celula": "c5"}, {"celula": "A5", "valor": null}])"),
        aba);
    const json r = lida(depois);
    ASSERT_EQ(r["Dados"]["linhas"].size(), 10u) << aba;
    EXPECT_EQ(r["Dados"]["linhas"][1][0], "negrito");
    EXPECT_EQ(r["Dados"]["linhas"][1][1], 10);
    EXPECT_EQ(r["Dados"]["linhas"][1][2], "c2");
    EXPECT_EQ(r["Dados"]["linhas"][2][2], "=A1");
    EXPECT_EQ(r["Dados"]["linhas"][4], json(std::vector<json>(26, nullptr)));
    EXPECT_EQ(r["Dados"]["linhas"][9][25], "longe");
    EXPECT_EQ(r["Dados"]["negrito"], json::array({"A2"}));
    EXPECT_EQ(r["Outra"]["linhas"], json::parse(R"([["intocada"]])"));
    const std::string folha = parte(depois, "xl/worksheets/sheet1.xml");
    const auto a2 = folha.find(R"(r="A2")"), b2 = folha.find(R"(r="B2")"), c2 = folha.find(R"(r="C2")");
    EXPECT_TRUE(a2 < b2 && b2 < c2) << folha;
    // Row 5 lost its last cell and had nothing else: it goes; row 10 comes after row 4.
    EXPECT_EQ(folha.find(R"(<row r="5")"), std::string::npos) << folha;
    EXPECT_LT(folha.find(R"(<row r="4")"), folha.find(R"(<row r="10")"));
  }
}

TEST_F(Planilhas, ArquivoDaLibreOfficeEditadoERelido) {
  if (!temLibreOffice()) GTEST_SKIP() << "sem soffice (scripts/install-deps.sh)";
  const std::string csv = gravar("contas.csv", "Item,Valor\nLuz,120\nÁgua,80\n");
  const std::string xlsx = converter(csv, "xlsx:Calc MS Excel 2007 XML", "CSV:44,34,76,1");
  ASSERT_FALSE(xlsx.empty());
  const std::string depois = PlanilhasExcel::editar(
      teste::lerArquivo(xlsx), OJson::parse(R"j([{"celula": "B3", "valor": 85.5}, {"celula": "B4", "formula": "SUM(B2:B3)"},
                                                {"celula": "A4", "valor": "Total"}])j"),
      "");
  const json r = lida(depois);
  ASSERT_EQ(r.size(), 1u) << r.dump();
  EXPECT_EQ(r.begin().value()["linhas"],
            json::parse(R"j([["Item","Valor"],["Luz",120],["Água",85.5],["Total","=SUM(B2:B3)"]])j"));
  // LibreOffice itself opens what we wrote and computes the formula.
  const std::string deVolta = converter(gravar("editada.xlsx", depois), "csv:Text - txt - csv (StarCalc):44,34,76");
  ASSERT_FALSE(deVolta.empty());
  EXPECT_EQ(teste::lerArquivo(deVolta), "Item,Valor\nLuz,120\nÁgua,85.5\nTotal,205.5\n");
}

TEST(PlanilhasRecusas, CadaRecusaComSuaMensagem) {
  const std::string boa = planilhasComGrade("<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>");
  const OJson uma = OJson::parse(R"([{"celula": "A1", "valor": 2}])");
  auto semParte = [&](const std::string& nome) {
    zerezi::ooxml::Pacote p = zerezi::ooxml::Pacote::ler(boa);
    p.remover(nome);
    return p.gravar();
  };
  auto trocar = [&](const std::string& nome, const std::string& de, const std::string& para) {
    zerezi::ooxml::Pacote p = zerezi::ooxml::Pacote::ler(boa);
    std::string t = p.parte(nome);
    t.replace(t.find(de), de.size(), para);
    p.por(nome, t);
    return p.gravar();
  };
  struct Caso {
    std::string bytes;
    OJson alteracoes;
    std::string aba;
    std::string mensagem;
  };
  const std::vector<Caso> casos = {
      {"", uma, "", "A planilha está vazia ou passa de 20 MB."},
      {std::string(20u * 1024u * 1024u + 1u, 'x'), uma, "", "A planilha está vazia ou passa de 20 MB."},
      {boa, OJson::array(), "", "Informe ao menos uma célula para editar."},
      {semParte("xl/workbook.xml"), uma, "", "Arquivo XLSX sem workbook."},
      {trocar("xl/workbook.xml", "<sheet name=", "<folha name="), uma, "", "Arquivo XLSX sem planilhas."},
      {boa, uma, "Resumo", "Não achei a aba \"Resumo\"."},
      {semParte("xl/_rels/workbook.xml.rels"), uma, "", "Workbook sem relações."},
      {trocar("xl/_rels/workbook.xml.rels", "Id=\"rId1\"", "Id=\"rId9\""), uma, "Dados",
       "Não achei o arquivo da aba \"Dados\"."},
      {semParte("xl/worksheets/sheet1.xml"), uma, "", "Não achei a aba inicial."},
      {semParte("xl/worksheets/sheet1.xml"), uma, "dados", "Não achei a aba \"dados\"."},
      {trocar("xl/worksheets/sheet1.xml", "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>", ""), uma, "",
       "A planilha não possui uma grade editável."},
      {boa, OJson::parse(R"([{"celula": "A1", "formula": null}])"), "", "A fórmula está vazia."},
      {boa, OJson::parse(R"([{"celula": "A1", "formula": " = "}])"), "", "A fórmula está vazia."},
      {boa, OJson::parse(R"([{"celula": "XFE1", "valor": 1}])"), "", "A planilha passou do limite de colunas."},
      {"não sou zip", uma, "", "O arquivo não é um pacote Office válido (zip)."},
  };
  for (const auto& c : casos)
    EXPECT_EQ(falha([&] { PlanilhasExcel::editar(c.bytes, c.alteracoes, c.aba); }), c.mensagem) << c.mensagem;
  for (const char* ref : {"AAAA1", "A01", "1A", "", "A", "A0", "A12345678", "$A$1", "A-1"})
    EXPECT_EQ(falha([&] { PlanilhasExcel::editar(boa, OJson::array({{{"celula", ref}, {"valor", 1}}}), ""); }),
              std::string("Célula inválida: \"") + ref + "\". Use A1, B2, C3…")
        << ref;
  // A failing change takes the earlier ones of the call with it: nothing is returned.
  EXPECT_EQ(falha([&] {
              PlanilhasExcel::editar(boa, OJson::parse(R"([{"celula": "B1", "valor": 1}, {"celula": "B0"}])"), "");
            }),
            "Célula inválida: \"B0\". Use A1, B2, C3…");
}

} // namespace
