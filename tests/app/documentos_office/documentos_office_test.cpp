// The office tools through the executor on a real project folder, each file
// read back by a reader that is not ours: openpyxl for workbooks,
// python-docx for documents and LibreOffice for presentations. Files made
// by those programs are edited too, and must keep what the edit left alone.
#include <glib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "app/estado/familias/lista_de_ferramentas.hpp"
#include "core/checkpoints/checkpoints.hpp"
#include "core/ferramentas/arquivos/ferramentas_de_arquivo.hpp"
#include "core/ferramentas/executor/ferramentas.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/projetos/projetos.hpp"
#include "tests/app/ferramentas_do_turno/apoio_ferramentas.hpp"
#include "tests/comum/arquivos.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct SaidaDoLeitor {
  int codigo = -1;
  std::string texto;
};

SaidaDoLeitor officeRodar(const std::vector<std::string>& argv, const std::string& pasta = {}) {
  std::vector<char*> a;
  for (const auto& s : argv) a.push_back(const_cast<char*>(s.c_str()));
  a.push_back(nullptr);
  gchar* out = nullptr;
  gchar* err = nullptr;
  gint estado = 0;
  GError* erro = nullptr;
  SaidaDoLeitor r;
  if (!g_spawn_sync(pasta.empty() ? nullptr : pasta.c_str(), a.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr,
                    &out, &err, &estado, &erro)) {
    r.texto = erro->message;
    g_error_free(erro);
    return r;
  }
  r.codigo = g_spawn_check_wait_status(estado, nullptr) ? 0 : 1;
  r.texto = std::string(out ? out : "") + (r.codigo ? std::string(err ? err : "") : "");
  g_free(out);
  g_free(err);
  return r;
}

constexpr const char* kOfficePython = "/usr/bin/python3";

bool officeTemModulo(const char* modulo) {
  return officeRodar({kOfficePython, "-c", std::string("import ") + modulo}).codigo == 0;
}

// A Python script of the independent reader, its printed JSON.
json officePython(const std::string& script, const std::string& arquivo) {
  const SaidaDoLeitor s = officeRodar({kOfficePython, "-c", script, arquivo});
  EXPECT_EQ(s.codigo, 0) << s.texto;
  if (s.codigo != 0) return nullptr;
  return json::parse(s.texto);
}

// Every sheet's values (formulas as their text) and the bold cells.
const char* kOfficeLerPlanilha = R"py(
import json, sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
r = {}
for ws in wb.worksheets:
    r[ws.title] = {
        "linhas": [list(l) for l in ws.iter_rows(values_only=True)],
        "negrito": sorted(c.coordinate for l in ws.iter_rows() for c in l if c.font and c.font.b),
    }
print(json.dumps(r, default=str))
)py";

// Every paragraph's style, text and the bold of its first run; the title.
const char* kOfficeLerDocumento = R"py(
import json, sys, docx
d = docx.Document(sys.argv[1])
ps = [[p.style.name, p.text, bool(p.runs and p.runs[0].bold)] for p in d.paragraphs]
celulas = [c.text for t in d.tables for l in t.rows for c in l.cells]
print(json.dumps({"titulo": d.core_properties.title, "paragrafos": ps, "celulas": celulas}))
)py";

class FerramentasDeOffice : public teste::FerramentasTeste {
protected:
  void SetUp() override {
    FerramentasTeste::SetUp();
    pasta = raiz_ + "/proj";
    fs::create_directories(pasta);
    zerezi::Projetos::instance().usar(*store);
    projeto.nome = "proj";
    projeto.caminho = pasta;
    base::rodar(zerezi::Projetos::instance().abrir(projeto));
    conversa.projeto = "proj";
    conversa.codigo = true;
    base::rodar(db->upsertConversation(conversa));
    zerezi::registrarFerramentasDeArquivo();
    zerezi::ligarVizinhosDasFerramentasDeArquivo();
    zerezi::Permissoes::instance().aoPerguntar = [](zerezi::Capacidade, std::string pedido) -> base::Tarefa<bool> {
      co_return pedido.find("recusado") == std::string::npos;
    };
  }
  void TearDown() override {
    zerezi::Permissoes::instance().aoPerguntar = {};
    zerezi::Ferramentas::instance().vizinhos = {};
    zerezi::Checkpoints::instance().validarEscopoDeEscrita = {};
    zerezi::Checkpoints::instance().validarAlvoNoEscopoDeEscrita = {};
    zerezi::Projetos::instance().trecho = zerezi::TrechoDeEdicao::padrao();
    FerramentasTeste::TearDown();
  }

  zerezi::Acao executar(const std::string& nome, json args, const std::string& turno = {}) {
    zerezi::ChamadaDeFerramenta c;
    c.conversaId = conversa.id();
    c.projeto = projeto;
    c.nomeDoProjeto = "proj";
    c.mensagemId = turno;
    return base::rodar(zerezi::Ferramentas::instance().executar(nome, zerezi::ValorJson(nlohmann::ordered_json(args)),
                                                                std::move(c)));
  }

  std::string em(const std::string& nome) const { return pasta + "/" + nome; }

  // The presentation as LibreOffice reads it, in its own flat format.
  std::string pelaLibreOffice(const std::string& arquivo, const std::string& formato) {
    const std::string saida = raiz_ + "/lo-" + formato;
    fs::create_directories(saida);
    const SaidaDoLeitor s = officeRodar({"timeout", "180", "soffice", "-env:UserInstallation=file://" + raiz_ + "/lo-perfil",
                                 "--headless", "--convert-to", formato, "--outdir", saida, arquivo});
    EXPECT_EQ(s.codigo, 0) << s.texto;
    const std::string convertido = saida + "/" + fs::path(arquivo).stem().string() + "." + formato;
    EXPECT_TRUE(fs::exists(convertido)) << s.texto;
    return convertido;
  }

  std::string pasta;
  zerezi::Projeto projeto;
};

int officeContar(const std::string& texto, const std::string& parte) {
  int n = 0;
  for (auto i = texto.find(parte); i != std::string::npos; i = texto.find(parte, i + parte.size())) ++n;
  return n;
}

TEST_F(FerramentasDeOffice, CadaTipoCriadoAbreNoLeitorDeOutroPrograma) {
  if (!officeTemModulo("openpyxl") || !officeTemModulo("docx"))
    GTEST_SKIP() << "python3-openpyxl e python3-docx (scripts/install-deps.sh) são os leitores independentes";

  const auto planilha = executar(
      "criar_planilha",
      {{"caminho", "contas.xlsx"},
       {"aba", "Março"},
       {"dados", json::array({json::array({"Item", "Valor", "Pago"}), json::array({"Luz <&> \"gás\"", 120.5, true}),
                              json::array({"Água\u0001", 80, false}), json::array(),
                              json::array({"Total", "=SUM(B2:B3)", nullptr, "fim"})})}});
  ASSERT_TRUE(planilha.ok) << planilha.texto;
  EXPECT_EQ(planilha.rotulo, "Criou planilha contas.xlsx");
  EXPECT_EQ(planilha.texto, "Planilha gravada: " + em("contas.xlsx") + " (5 linhas, 13 células).");
  EXPECT_EQ(planilha.detalhe, em("contas.xlsx"));
  const json lida = officePython(kOfficeLerPlanilha, em("contas.xlsx"));
  ASSERT_TRUE(lida.contains("Março")) << lida.dump();
  EXPECT_EQ(lida["Março"]["linhas"],
            json::parse(R"([["Item","Valor","Pago",null],["Luz <&> \"gás\"",120.5,true,null],["Água",80,false,null],)"
                        R"j([null,null,null,null],["Total","=SUM(B2:B3)",null,"fim"]])j"));

  const auto documento = executar("criar_documento", {{"caminho", "relatorio.docx"},
                                                      {"conteudo", "# Relatório\n\nTexto com **destaque** no meio.\n"
                                                                   "## Itens\n- primeiro\n- segundo\n### Fim\nobrigado"}});
  ASSERT_TRUE(documento.ok) << documento.texto;
  EXPECT_EQ(documento.rotulo, "Criou documento relatorio.docx");
  EXPECT_EQ(documento.texto, "Documento Word gravado: " + em("relatorio.docx") + ".");
  const json doc = officePython(kOfficeLerDocumento, em("relatorio.docx"));
  EXPECT_EQ(doc["titulo"], "relatorio.docx");
  // "# " is the title, "## " and "### " the headings, "- " a bullet; asterisks stay as typed.
  EXPECT_EQ(doc["paragrafos"], json::parse(R"([["Title","Relatório",false],["Normal","",false],)"
                                           R"(["Normal","Texto com **destaque** no meio.",false],)"
                                           R"(["Heading 1","Itens",false],["List Paragraph","• primeiro",false],)"
                                           R"(["List Paragraph","• segundo",false],["Heading 2","Fim",false],)"
                                           R"(["Normal","obrigado",false]])"));

  const auto comTitulo = executar("criar_documento", {{"caminho", "b.docx"}, {"conteudo", "**tudo forte**"},
                                                      {"titulo", "Carta"}});
  ASSERT_TRUE(comTitulo.ok) << comTitulo.texto;
  const json carta = officePython(kOfficeLerDocumento, em("b.docx"));
  EXPECT_EQ(carta["titulo"], "Carta");
  EXPECT_EQ(carta["paragrafos"], json::parse(R"([["Normal","**tudo forte**",false]])"));
}

TEST_F(FerramentasDeOffice, ApresentacaoCriadaEEditadaAbreNaLibreOffice) {
  if (!g_find_program_in_path("soffice"))
    GTEST_SKIP() << "sem soffice (libreoffice-impress-nogui em scripts/install-deps.sh) não há leitor de .pptx";
  const auto criada = executar(
      "criar_apresentacao",
      {{"caminho", "aula.pptx"},
       {"titulo", "Aula de química"},
       {"slides", json::array({{{"titulo", "Abertura"}, {"topicos", json::array({"Átomos & moléculas", "Ligações"})}},
                               {{"titulo", "Prática"}, {"conteudo", "- Tubo de ensaio\n\n- Bico de Bunsen"}},
                               {{"titulo", "Fim"}}})}});
  ASSERT_TRUE(criada.ok) << criada.texto;
  EXPECT_EQ(criada.rotulo, "Criou apresentação aula.pptx");
  EXPECT_EQ(criada.texto, "PowerPoint gravado: " + em("aula.pptx") + " (3 slides).");

  const std::string lida = teste::lerArquivo(pelaLibreOffice(em("aula.pptx"), "fodp"));
  EXPECT_EQ(officeContar(lida, "<draw:page "), 3) << lida.substr(0, 400);
  for (const char* texto : {"Abertura", "Átomos &amp; moléculas", "Ligações", "Prática", "Tubo de ensaio",
                            "Bico de Bunsen", "Fim", "Aula de química"})
    EXPECT_NE(lida.find(texto), std::string::npos) << texto;
  EXPECT_EQ(lida.find("- Tubo"), std::string::npos);

  // A presentation LibreOffice wrote, edited on one slide only.
  const std::string deFora = pelaLibreOffice(em("aula.pptx"), "pptx");
  fs::copy_file(deFora, em("deles.pptx"));
  const auto editada = executar("editar_apresentacao",
                                {{"caminho", "deles.pptx"},
                                 {"substituicoes", json::array({{{"slide", 2}, {"antigo", "Bunsen"}, {"novo", "álcool"}},
                                                                {{"slide", "1"}, {"antigo", "Ligações"},
                                                                 {"novo", "Ligações químicas"}}})}});
  ASSERT_TRUE(editada.ok) << editada.texto;
  EXPECT_EQ(editada.rotulo, "Editou apresentação deles.pptx");
  EXPECT_EQ(editada.texto, "PowerPoint editado: " + em("deles.pptx") + " (2 trocas).");
  const std::string relida = teste::lerArquivo(pelaLibreOffice(em("deles.pptx"), "fodp"));
  EXPECT_EQ(officeContar(relida, "<draw:page "), 3);
  EXPECT_NE(relida.find("Bico de álcool"), std::string::npos);
  EXPECT_NE(relida.find("Ligações químicas"), std::string::npos);
  EXPECT_EQ(relida.find("Bunsen"), std::string::npos);
  EXPECT_NE(relida.find("Átomos &amp; moléculas"), std::string::npos);

  // A text on another slide than the one named is not found there.
  const std::string antes = teste::lerArquivo(em("deles.pptx"));
  const auto errada = executar("editar_apresentacao",
                               {{"caminho", "deles.pptx"},
                                {"substituicoes", json::array({{{"slide", 3}, {"antigo", "Abertura"}, {"novo", "x"}}})}});
  EXPECT_FALSE(errada.ok);
  EXPECT_NE(errada.texto.find("Não achei o texto exato \"Abertura\"."), std::string::npos) << errada.texto;
  EXPECT_EQ(teste::lerArquivo(em("deles.pptx")), antes);
}

TEST_F(FerramentasDeOffice, EdicaoDeArquivoDeOutroProgramaMudaSoOPedido) {
  if (!officeTemModulo("openpyxl") || !officeTemModulo("docx"))
    GTEST_SKIP() << "python3-openpyxl e python3-docx (scripts/install-deps.sh) são os leitores independentes";

  // A workbook openpyxl made: two sheets, a bold cell, a formula.
  const SaidaDoLeitor feita = officeRodar({kOfficePython, "-c", R"py(
import sys, openpyxl
from openpyxl.styles import Font
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Vendas"
ws.append(["Mês", "Total"])
ws.append(["jan", 10])
ws.append(["fev", 20])
ws["B4"] = "=B2+B3"
ws["B2"].font = Font(bold=True)
ws["A5"] = "apagar"
outra = wb.create_sheet("Notas")
outra["A1"] = "intocada"
wb.save(sys.argv[1])
)py", em("vendas.xlsx")});
  ASSERT_EQ(feita.codigo, 0) << feita.texto;
  const auto editada = executar(
      "editar_planilha",
      {{"caminho", "vendas.xlsx"},
       {"aba", "Vendas"},
       {"alteracoes", json::array({{{"celula", "B2"}, {"valor", 15}},
                                   {{"celula", "c1"}, {"valor", "Meta"}},
                                   {{"celula", "C3"}, {"formula", "=B3*2"}},
                                   {{"celula", "A5"}, {"valor", nullptr}},
                                   {{"celula", "D7"}, {"valor", "=B4"}},
                                   {{"celula", "A1"}, {"valor", "Mês de venda"}}})}});
  ASSERT_TRUE(editada.ok) << editada.texto;
  EXPECT_EQ(editada.rotulo, "Editou planilha vendas.xlsx");
  EXPECT_EQ(editada.texto, "Planilha editada: " + em("vendas.xlsx") + " (6 células alteradas).");
  const json lida = officePython(kOfficeLerPlanilha, em("vendas.xlsx"));
  EXPECT_EQ(lida["Vendas"]["linhas"], json::parse(R"([["Mês de venda","Total","Meta",null],["jan",15,null,null],)"
                                                  R"(["fev",20,"=B3*2",null],[null,"=B2+B3",null,null],)"
                                                  R"([null,null,null,null],[null,null,null,null],)"
                                                  R"([null,null,null,"=B4"]])"));
  EXPECT_EQ(lida["Vendas"]["negrito"], json::array({"B2"}));
  EXPECT_EQ(lida["Notas"]["linhas"], json::parse(R"([["intocada"]])"));
  // An empty sheet name is the first sheet.
  ASSERT_TRUE(executar("editar_planilha", {{"caminho", "vendas.xlsx"},
                                           {"alteracoes", json::array({{{"celula", "A2"}, {"valor", "janeiro"}}})}})
                  .ok);
  EXPECT_EQ(officePython(kOfficeLerPlanilha, em("vendas.xlsx"))["Vendas"]["linhas"][1][0], "janeiro");

  // A document python-docx made, whose old text runs across a bold run and a plain one.
  const SaidaDoLeitor doc = officeRodar({kOfficePython, "-c", R"py(
import sys, docx
d = docx.Document()
d.add_heading("Contrato", 1)
p = d.add_paragraph()
p.add_run("Valor: R$ ").bold = True
p.add_run("1.000,00 por mês.")
t = d.add_table(rows=1, cols=2)
t.cell(0, 0).text = "Prazo: 30 dias"
t.cell(0, 1).text = "Multa: 2%"
d.save(sys.argv[1])
)py", em("contrato.docx")});
  ASSERT_EQ(doc.codigo, 0) << doc.texto;
  const auto contrato = executar(
      "editar_documento",
      {{"caminho", "contrato.docx"},
       {"substituicoes", json::array({{{"antigo", "R$ 1.000,00"}, {"novo", "R$ 1.500,00"}},
                                      {{"antigo", "30 dias"}, {"novo", "45 dias"}}})},
       {"acrescentar", "## Assinaturas\n- contratante\n- contratada"}});
  ASSERT_TRUE(contrato.ok) << contrato.texto;
  EXPECT_EQ(contrato.rotulo, "Editou documento contrato.docx");
  EXPECT_EQ(contrato.texto, "Documento Word editado: " + em("contrato.docx") + " (2 trocas e conteúdo acrescentado).");
  const json relido = officePython(kOfficeLerDocumento, em("contrato.docx"));
  EXPECT_EQ(relido["paragrafos"], json::parse(R"([["Heading 1","Contrato",false],)"
                                              R"(["Normal","Valor: R$ 1.500,00 por mês.",true],)"
                                              R"(["Heading 1","Assinaturas",false],)"
                                              R"(["List Paragraph","• contratante",false],)"
                                              R"(["List Paragraph","• contratada",false]])"));
  EXPECT_EQ(relido["celulas"], json::parse(R"(["Prazo: 45 dias","Multa: 2%"])"));
}

TEST_F(FerramentasDeOffice, PedidoMalFormadoOuRecusadoNaoTocaNoArquivo) {
  ASSERT_TRUE(executar("criar_planilha", {{"caminho", "a.xlsx"}, {"dados", json::array({json::array({1})})}}).ok);
  ASSERT_TRUE(executar("criar_documento", {{"caminho", "a.docx"}, {"conteudo", "um dois um"}}).ok);
  ASSERT_TRUE(executar("criar_apresentacao",
                       {{"caminho", "a.pptx"}, {"slides", json::array({{{"titulo", "Só"}}, {{"titulo", "Dois"}}})}})
                  .ok);
  auto linhas = [](std::size_t quantas, std::size_t largura) {
    json r = json::array();
    for (std::size_t i = 0; i < quantas; ++i) r.push_back(json(std::vector<int>(largura, 1)));
    return r;
  };
  json passaDoLimite = linhas(1000, 100);
  passaDoLimite.push_back(json::array({1}));
  passaDoLimite.push_back(json::array());
  const json quinhentasEUma = json(std::vector<json>(501, {{"antigo", "a"}, {"novo", "b"}}));
  struct Caso {
    const char* ferramenta;
    json args;
    std::string falha; // after "Erro em <ferramenta>: "
  };
  const std::vector<Caso> casos = {
      {"criar_planilha", {{"caminho", "a.xls"}, {"dados", json::array()}}, "A planilha precisa terminar em .xlsx."},
      {"editar_planilha", {{"caminho", "a.csv"}}, "A planilha precisa terminar em .xlsx."},
      {"criar_documento", {{"caminho", "a.doc"}, {"conteudo", "x"}}, "O documento precisa terminar em .docx."},
      {"editar_documento", {{"caminho", "a.txt"}}, "O documento precisa terminar em .docx."},
      {"criar_apresentacao", {{"caminho", "a.ppt"}}, "A apresentação precisa terminar em .pptx."},
      {"editar_apresentacao", {{"caminho", "a.key"}}, "A apresentação precisa terminar em .pptx."},
      {"criar_planilha", {{"caminho", "a.xlsx"}, {"dados", "1,2"}}, "dados precisa ser uma lista de linhas."},
      {"criar_planilha", {{"caminho", "a.xlsx"}, {"dados", json::array({1})}}, "Cada linha de dados precisa ser uma lista."},
      {"criar_planilha", {{"caminho", "a.xlsx"}, {"dados", passaDoLimite}},
       "A planilha passa do limite de 100 mil células por criação."},
      {"criar_planilha", {{"caminho", "a.xlsx"}, {"dados", json::array()}, {"aba", "a/b"}}, "O nome da aba deve ter até 31 caracteres e não pode conter \\ / * ? : [ ]."},
      {"criar_planilha", {{"caminho", "a.xlsx"}, {"dados", json::array({json::array({1, std::string(32768, 'x')})})}},
       "O texto de B1 passa de 32.767 caracteres, o limite de uma célula do Excel."},
      {"editar_planilha", {{"caminho", "a.xlsx"}, {"alteracoes", json::array()}},
       "alteracoes precisa ter entre 1 e 10 mil células."},
      {"editar_planilha", {{"caminho", "a.xlsx"}, {"alteracoes", json::array({"A1"})}},
       "Cada alteração precisa ser um objeto."},
      {"editar_planilha", {{"caminho", "a.xlsx"}, {"alteracoes", json::array({{{"celula", "1A"}, {"valor", 1}}})}},
       "Célula inválida: \"1A\". Use A1, B2, C3…"},
      {"editar_planilha",
       {{"caminho", "a.xlsx"}, {"aba", "Outra"}, {"alteracoes", json::array({{{"celula", "A1"}, {"valor", 1}}})}},
       "Não achei a aba \"Outra\"."},
      {"criar_documento", {{"caminho", "a.docx"}}, "O conteúdo do documento está vazio."},
      {"editar_documento", {{"caminho", "a.docx"}, {"substituicoes", quinhentasEUma}},
       "substituicoes precisa ser uma lista de até 500 trocas."},
      {"editar_documento", {{"caminho", "a.docx"}, {"substituicoes", json::array({"x"})}},
       "Cada substituição precisa ser um objeto."},
      {"editar_documento", {{"caminho", "a.docx"}, {"acrescentar", "  "}},
       "Informe uma substituição ou um conteúdo para acrescentar."},
      {"editar_documento", {{"caminho", "a.docx"}, {"substituicoes", json::array({{{"antigo", "um"}, {"novo", "1"}}})}},
       "O texto \"um\" aparece 2 vezes; envie mais contexto."},
      {"editar_documento",
       {{"caminho", "a.docx"}, {"substituicoes", json::array({{{"antigo", "dois"}, {"novo", "2"}},
                                                              {{"antigo", "três"}, {"novo", "3"}}})}},
       "Não achei o texto exato \"três\"."},
      {"criar_apresentacao", {{"caminho", "a.pptx"}, {"slides", json::array()}}, "slides precisa ter entre 1 e 200 itens."},
      {"criar_apresentacao", {{"caminho", "a.pptx"}, {"slides", json::array({"Só"})}}, "Cada slide precisa ser um objeto."},
      // An empty list is refused before the file is looked for.
      {"editar_apresentacao", {{"caminho", "nao-existe.pptx"}, {"substituicoes", json::array()}},
       "substituicoes precisa ter entre 1 e 500 trocas."},
      {"editar_apresentacao", {{"caminho", "nao-existe.pptx"}, {"substituicoes", json::array({{{"antigo", "a"}}})}},
       "Arquivo não encontrado: " + em("nao-existe.pptx")},
      {"editar_apresentacao",
       {{"caminho", "a.pptx"}, {"substituicoes", json::array({{{"slide", 0}, {"antigo", "Só"}, {"novo", "x"}}})}},
       "O número do slide precisa começar em 1."},
      {"editar_apresentacao",
       {{"caminho", "a.pptx"}, {"substituicoes", json::array({{{"slide", 3}, {"antigo", "Só"}, {"novo", "x"}}})}},
       "Não achei o slide 3."},
      {"editar_apresentacao", {{"caminho", "a.pptx"}, {"substituicoes", json::array({{{"antigo", "Três"}, {"novo", "x"}}})}},
       "O número do slide precisa começar em 1."},
      {"editar_planilha", {{"caminho", "a.docx"}, {"alteracoes", json::array({{{"celula", "A1"}, {"valor", 1}}})}},
       "A planilha precisa terminar em .xlsx."},
  };
  std::map<std::string, std::string> antes;
  for (const char* n : {"a.xlsx", "a.docx", "a.pptx"}) antes[n] = teste::lerArquivo(em(n));
  for (const auto& c : casos) {
    const auto r = executar(c.ferramenta, c.args);
    EXPECT_FALSE(r.ok) << c.ferramenta << " " << c.args.dump().substr(0, 120);
    EXPECT_TRUE(r.texto.starts_with("Erro em " + std::string(c.ferramenta) + ": " + c.falha))
        << c.ferramenta << "\n" << r.texto.substr(0, 300);
  }
  for (const auto& [n, bytes] : antes) EXPECT_EQ(teste::lerArquivo(em(n)), bytes) << n;
  EXPECT_FALSE(fs::exists(em("a.xls")));
  EXPECT_FALSE(fs::exists(em("nao-existe.pptx")));

  // The edges that pass: 100 thousand cells with empty rows after them, an
  // upper-case extension, appending without replacements.
  json noLimite = linhas(1000, 100);
  noLimite.push_back(json::array());
  const auto cheia = executar("criar_planilha", {{"caminho", "cheia.XLSX"}, {"dados", noLimite}});
  EXPECT_TRUE(cheia.ok) << cheia.texto;
  EXPECT_EQ(cheia.texto, "Planilha gravada: " + em("cheia.XLSX") + " (1001 linhas, 100000 células).");
  const auto acrescentado = executar("editar_documento", {{"caminho", "a.docx"}, {"acrescentar", "mais"}});
  EXPECT_TRUE(acrescentado.ok) << acrescentado.texto;
  EXPECT_EQ(acrescentado.texto, "Documento Word editado: " + em("a.docx") + " (0 trocas e conteúdo acrescentado).");

  // A path the person refuses is neither written nor created.
  const auto recusada = executar("criar_planilha", {{"caminho", "recusado.xlsx"}, {"dados", json::array()}});
  EXPECT_FALSE(recusada.ok);
  EXPECT_EQ(recusada.texto, "Sem permissão para criar_planilha. Arquivos: recusado.");
  EXPECT_FALSE(fs::exists(em("recusado.xlsx")));

  // Bytes that are no office package fail the editor, not the file.
  std::ofstream(em("falso.docx"), std::ios::binary) << "não sou zip";
  const auto falso = executar("editar_documento", {{"caminho", "falso.docx"}, {"acrescentar", "x"}});
  EXPECT_TRUE(falso.texto.starts_with("Erro em editar_documento: O arquivo não é um pacote Office válido"))
      << falso.texto;
  EXPECT_EQ(teste::lerArquivo(em("falso.docx")), "não sou zip");
  std::ofstream(em("grande.xlsx"), std::ios::binary) << std::string(21u * 1024u * 1024u, 'x');
  const auto grande = executar("editar_planilha", {{"caminho", "grande.xlsx"},
                                                   {"alteracoes", json::array({{{"celula", "A1"}, {"valor", 1}}})}});
  EXPECT_TRUE(grande.texto.starts_with("Erro em editar_planilha: A planilha está vazia ou passa de 20 MB."))
      << grande.texto.substr(0, 200);
}

// Excel keeps a formula filled down a column once, in its first cell; that
// cell changes only when no other cell copies it any more.
TEST_F(FerramentasDeOffice, FormulaCompartilhadaSoMudaQuandoNinguemMaisACopia) {
  if (!officeTemModulo("openpyxl")) GTEST_SKIP() << "python3-openpyxl (scripts/install-deps.sh) é o leitor independente";
  const SaidaDoLeitor feita = officeRodar({kOfficePython, "-c", R"py(
import re, sys, zipfile, openpyxl
wb = openpyxl.Workbook()
wb.active.append([1])
wb.save(sys.argv[1])
with zipfile.ZipFile(sys.argv[1]) as z:
    partes = {n: z.read(n) for n in z.namelist()}
dados = ('<sheetData>'
         '<row r="1"><c r="A1"><v>1</v></c><c r="B1"><f t="shared" ref="B1:B3" si="0">A1*2</f><v>2</v></c></row>'
         '<row r="2"><c r="A2"><v>2</v></c><c r="B2"><f t="shared" si="0"/><v>4</v></c></row>'
         '<row r="3"><c r="A3"><v>3</v></c><c r="B3"><f t="shared" si="0"/><v>6</v></c></row></sheetData>')
folha = partes["xl/worksheets/sheet1.xml"].decode()
partes["xl/worksheets/sheet1.xml"] = re.sub(r"<sheetData>.*</sheetData>|<sheetData\s*/>", dados, folha, flags=re.S).encode()
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    for n, b in partes.items():
        z.writestr(n, b)
)py", em("f.xlsx")});
  ASSERT_EQ(feita.codigo, 0) << feita.texto;
  auto mudar = [&](json alteracoes) {
    return executar("editar_planilha", {{"caminho", "f.xlsx"}, {"alteracoes", std::move(alteracoes)}});
  };
  const std::string antes = teste::lerArquivo(em("f.xlsx"));
  const auto recusada = mudar(json::array({{{"celula", "B1"}, {"valor", 10}}}));
  EXPECT_FALSE(recusada.ok);
  EXPECT_NE(recusada.texto.find("A célula B1 abre a fórmula compartilhada de B1:B3"), std::string::npos)
      << recusada.texto;
  EXPECT_EQ(teste::lerArquivo(em("f.xlsx")), antes);

  ASSERT_TRUE(mudar(json::array({{{"celula", "B2"}, {"formula", "=A2*3"}}, {{"celula", "B3"}, {"valor", 7}}})).ok);
  const auto agora = mudar(json::array({{{"celula", "B1"}, {"valor", 10}}}));
  EXPECT_TRUE(agora.ok) << agora.texto;
  EXPECT_EQ(officePython(kOfficeLerPlanilha, em("f.xlsx"))["Sheet"]["linhas"],
            json::parse(R"([[1,10],[2,"=A2*3"],[3,7]])"));
}

TEST_F(FerramentasDeOffice, CriarPorCimaDizSubstituiuEODesfazerDoTurnoDevolveOsBytes) {
  ASSERT_TRUE(executar("criar_documento", {{"caminho", "nota.docx"}, {"conteudo", "primeira"}}).ok);
  ASSERT_TRUE(executar("criar_planilha", {{"caminho", "p.xlsx"}, {"dados", json::array({json::array({1})})}}).ok);
  const std::string docAntes = teste::lerArquivo(em("nota.docx"));
  const std::string planilhaAntes = teste::lerArquivo(em("p.xlsx"));

  auto& s = preparar();
  const std::string turno = *s.mensagemId;
  const auto por = executar("criar_documento", {{"caminho", "nota.docx"}, {"conteudo", "segunda"}}, turno);
  ASSERT_TRUE(por.ok) << por.texto;
  EXPECT_EQ(por.rotulo, "Substituiu documento nota.docx");
  const auto editada =
      executar("editar_planilha",
               {{"caminho", "p.xlsx"}, {"alteracoes", json::array({{{"celula", "A1"}, {"valor", 2}}})}}, turno);
  ASSERT_TRUE(editada.ok) << editada.texto;
  ASSERT_TRUE(executar("criar_apresentacao", {{"caminho", "nova.pptx"}, {"slides", json::array({{{"titulo", "x"}}})}},
                       turno)
                  .ok);
  EXPECT_NE(teste::lerArquivo(em("nota.docx")), docAntes);
  EXPECT_NE(teste::lerArquivo(em("p.xlsx")), planilhaAntes);

  auto registro = zerezi::Checkpoints::instance().recuperarTurno(turno);
  ASSERT_TRUE(registro);
  EXPECT_EQ(registro->arquivos.size(), 3u);
  const auto r = base::rodar(zerezi::Checkpoints::instance().restaurar(*registro, &projeto));
  EXPECT_TRUE(r.concluiu());
  EXPECT_EQ(teste::lerArquivo(em("nota.docx")), docAntes);
  EXPECT_EQ(teste::lerArquivo(em("p.xlsx")), planilhaAntes);
  EXPECT_FALSE(fs::exists(em("nova.pptx")));
  motorDeTurnos(*estado)._sessaoDe(conversa.id()).gerando = false;
}

// A coding turn offers the six tools with the catalogue's own schema, and
// the model's call runs through the turn's tool loop.
TEST_F(FerramentasDeOffice, UmTurnoDeCodigoOfereceAsSeisFerramentasEAChamadaRoda) {
  zerezi::ProviderProfile p("p");
  p.kind = zerezi::ProviderKind::openai;
  p.baseUrl = "http://127.0.0.1:9/v1";
  const auto lista = zerezi::listaDeFerramentas(*estado).ferramentasPara(p, "m", conversa);
  for (const char* nome : {"criar_planilha", "editar_planilha", "criar_documento", "editar_documento",
                           "criar_apresentacao", "editar_apresentacao"}) {
    const auto it = std::find_if(lista.begin(), lista.end(), [&](const auto& f) { return f.nome == nome; });
    ASSERT_NE(it, lista.end()) << nome;
    EXPECT_EQ(it->esquema.json(), zerezi::ferramentaPor(nome)->esquema.json()) << nome;
  }

  roteiro({chamadas({{"c1", "criar_documento", {{"caminho", "ata.docx"}, {"conteudo", "# Ata"}}}}),
           fakes::RoteiroDaResposta::emPedacos(fakes::formato::sseOpenAi({fakes::formato::deltaOpenAi("Pronto.")}))});
  auto& sessao = preparar();
  auto e = entrada();
  e.ferramentas = lista;
  EXPECT_EQ(escutar(sessao, std::move(e)), "");
  sessao.gerando = false;
  EXPECT_TRUE(fs::exists(em("ata.docx")));
  const auto& pedidos = provedor.pedidos();
  ASSERT_EQ(pedidos.size(), 2u);
  EXPECT_NE(pedidos[1].corpo.find("Documento Word gravado: " + em("ata.docx") + "."), std::string::npos);
}

} // namespace
