#include "core/documentos_office/planilhas_excel.hpp"

#include <glib.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <iterator>
#include <cstring>
#include <optional>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "base/json_campos.hpp"
#include "base/texto.hpp"
#include "core/documentos_office/ooxml_privado.hpp"

namespace zerezi {
namespace {

using Json = nlohmann::ordered_json;

constexpr int kMaximoDeColunas = 16384;
constexpr int kMaximoDeLinhas = 1048576;
constexpr const char* kNsPlanilha = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr const char* kNsRelacoes = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// Column letters, A to XFD.
std::string excelColuna(int coluna) {
  if (coluna < 1 || coluna > kMaximoDeColunas) throw std::runtime_error("A planilha passou do limite de colunas.");
  std::string r;
  for (int c = coluna; c > 0; c = (c - 1) / 26) r.insert(r.begin(), static_cast<char>('A' + (c - 1) % 26));
  return r;
}

struct Celula {
  int linha = 0;
  int coluna = 0;
};

[[noreturn]] void excelReferenciaInvalida(const std::string& ref) {
  throw std::runtime_error("Célula inválida: \"" + ref + "\". Use A1, B2, C3…");
}

// One to three letters and a row number without a leading zero, already
// trimmed and upper-cased.
Celula excelReferencia(const std::string& ref) {
  std::size_t i = 0;
  while (i < ref.size() && ref[i] >= 'A' && ref[i] <= 'Z') ++i;
  const std::size_t letras = i;
  if (letras < 1 || letras > 3 || i >= ref.size() || ref[i] < '1' || ref[i] > '9' || ref.size() - letras > 7)
    excelReferenciaInvalida(ref);
  for (std::size_t k = letras; k < ref.size(); ++k)
    if (ref[k] < '0' || ref[k] > '9') excelReferenciaInvalida(ref);
  Celula c;
  for (std::size_t k = 0; k < letras; ++k) c.coluna = c.coluna * 26 + (ref[k] - 'A' + 1);
  c.linha = std::stoi(ref.substr(letras));
  if (c.coluna > kMaximoDeColunas) throw std::runtime_error("A planilha passou do limite de colunas.");
  if (c.linha > kMaximoDeLinhas) excelReferenciaInvalida(ref);
  return c;
}

// The shortest text that reads back as the same double, laid out as
// JavaScript writes numbers: plain digits from 1e-6 up to 1e21, the
// exponent form outside.
std::string excelDecimal(double d) {
  if (d == 0) return "0";
  char buf[64];
  const auto [fim, erro] = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
  if (erro != std::errc()) return "0";
  std::string s(buf, fim);
  const bool negativo = s[0] == '-';
  if (negativo) s.erase(0, 1);
  const auto e = s.find('e');
  std::string digitos = s.substr(0, e);
  digitos.erase(std::remove(digitos.begin(), digitos.end(), '.'), digitos.end());
  const int expoente = std::stoi(s.substr(e + 1));
  const int k = static_cast<int>(digitos.size());
  const int n = expoente + 1; // where the point goes, counted from the first digit
  std::string r;
  if (k <= n && n <= 21) {
    r = digitos + std::string(static_cast<std::size_t>(n - k), '0');
  } else if (0 < n && n <= 21) {
    r = digitos.substr(0, static_cast<std::size_t>(n)) + "." + digitos.substr(static_cast<std::size_t>(n));
  } else if (-6 < n && n <= 0) {
    r = "0." + std::string(static_cast<std::size_t>(-n), '0') + digitos;
  } else {
    r = digitos.substr(0, 1) + (k > 1 ? "." + digitos.substr(1) : std::string()) + "e" + (n - 1 >= 0 ? "+" : "-") +
        std::to_string(std::abs(n - 1));
  }
  return negativo ? "-" + r : r;
}

// An integer as its digits; any other number with a point or an exponent.
std::string excelNumero(const Json& v, const std::string& ref) {
  if (v.is_number_integer()) return std::to_string(v.get<long long>());
  if (v.is_number_unsigned()) return std::to_string(v.get<unsigned long long>());
  const double d = v.get<double>();
  if (!std::isfinite(d)) throw std::runtime_error("Valor numérico inválido em " + ref + ".");
  std::string r = excelDecimal(d);
  if (r.find_first_of(".e") == std::string::npos) r += ".0";
  return r;
}

bool excelFormula(const Json& v) {
  return v.is_string() && v.get_ref<const std::string&>().size() > 1 && v.get_ref<const std::string&>()[0] == '=';
}

std::string excelTextoDe(const Json& v) { return base::campo::comoTexto(v); }

// A cell's text; Excel refuses to open a file with a longer one.
std::string excelTextoDaCelula(const Json& v, const std::string& ref) {
  std::string t = ooxml::textoParaXml(excelTextoDe(v));
  if (base::comprimentoUtf16(t) > 32767)
    throw std::runtime_error("O texto de " + ref + " passa de 32.767 caracteres, o limite de uma célula do Excel.");
  return t;
}

// The formula's text without its "=", refused when nothing is left.
std::string excelTextoDaFormula(const Json& formula) {
  std::string f = base::aparar(excelTextoDe(formula));
  if (f.starts_with("=")) f.erase(0, 1);
  f = ooxml::textoParaXml(f);
  if (f.empty()) throw std::runtime_error("A fórmula está vazia.");
  return f;
}

// The name a new sheet gets; what XML cannot carry is left out first.
std::string excelNomeDaAba(const std::string& aba) {
  std::string nome = base::aparar(ooxml::textoParaXml(aba));
  if (nome.empty()) return "Planilha1";
  if (base::comprimentoUtf16(nome) > 31 || nome.find_first_of(":\\/?*[]") != std::string::npos)
    throw std::runtime_error("O nome da aba deve ter até 31 caracteres e não pode conter \\ / * ? : [ ].");
  return nome;
}

std::string excelAbertura(const std::string& ref, const char* tipo) {
  return "<c r=\"" + ref + "\"" + (tipo ? std::string(" t=\"") + tipo + "\"" : std::string()) + ">";
}

// One cell of a new sheet as XML; empty for a null value.
std::string excelCelulaNova(const std::string& ref, const Json& v) {
  if (v.is_null()) return {};
  if (v.is_boolean()) return excelAbertura(ref, "b") + "<v>" + (v.get<bool>() ? "1" : "0") + "</v></c>";
  if (v.is_number()) return excelAbertura(ref, nullptr) + "<v>" + excelNumero(v, ref) + "</v></c>";
  if (excelFormula(v)) return excelAbertura(ref, nullptr) + "<f>" + ooxml::escapar(excelTextoDaFormula(v)) + "</f><v></v></c>";
  const std::string t = excelTextoDaCelula(v, ref);
  const bool preservar = t != base::aparar(t);
  return excelAbertura(ref, "inlineStr") + "<is><t" + (preservar ? " xml:space=\"preserve\"" : "") + ">" +
         ooxml::escapar(t) + "</t></is></c>";
}

// ---- editing ----

// A row's or cell's number from its r attribute; by position after the one
// before when it has none (the format allows leaving it out).
int excelIndice(const pugi::xml_node& no, int anterior) {
  const char* r = no.attribute("r").value();
  if (!*r) return anterior + 1;
  if (ooxml::nomeLocal(no) == "c") {
    int coluna = 0;
    for (const char* p = r; *p && coluna <= kMaximoDeColunas; ++p) {
      if (*p == '$') continue;
      const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
      if (c < 'A' || c > 'Z') break;
      coluna = coluna * 26 + (c - 'A' + 1);
    }
    return coluna >= 1 ? coluna : anterior + 1;
  }
  int n = 0;
  const auto [fim, erro] = std::from_chars(r, r + std::strlen(r), n);
  return erro == std::errc() && n >= 1 ? n : anterior + 1;
}

// The element for a row or cell at number `n`, created in order when missing.
pugi::xml_node excelFilhoEm(pugi::xml_node pai, std::string_view local, int n, bool criar,
                            const std::string& referencia) {
  int anterior = 0;
  for (pugi::xml_node f = pai.first_child(); f; f = f.next_sibling()) {
    if (f.type() != pugi::node_element || ooxml::nomeLocal(f) != local) continue;
    const int i = excelIndice(f, anterior);
    anterior = i;
    if (i == n) {
      // A positional neighbour inserted before it later would renumber it.
      if (!f.attribute("r")) f.append_attribute("r") = referencia.c_str();
      return f;
    }
    if (i > n) {
      if (!criar) return {};
      auto novo = ooxml::novoFilhoAntes(pai, local, f);
      novo.append_attribute("r") = referencia.c_str();
      return novo;
    }
  }
  if (!criar) return {};
  auto novo = ooxml::novoFilho(pai, local);
  novo.append_attribute("r") = referencia.c_str();
  return novo;
}

// The cell emptied of its value and type; its style stays.
void excelEsvaziar(pugi::xml_node c) {
  c.remove_attribute("t");
  while (pugi::xml_node f = c.first_child()) c.remove_child(f);
}

void excelPorValor(pugi::xml_node c, const Json& v, const std::string& ref) {
  if (v.is_boolean()) {
    excelEsvaziar(c);
    c.append_attribute("t") = "b";
    ooxml::novoFilho(c, "v").text().set(v.get<bool>() ? "1" : "0");
  } else if (v.is_number()) {
    const std::string numero = excelNumero(v, ref);
    excelEsvaziar(c);
    ooxml::novoFilho(c, "v").text().set(numero.c_str());
  } else {
    const std::string texto = excelTextoDaCelula(v, ref);
    excelEsvaziar(c);
    c.append_attribute("t") = "inlineStr";
    auto t = ooxml::novoFilho(ooxml::novoFilho(c, "is"), "t");
    if (texto != base::aparar(texto)) t.append_attribute("xml:space") = "preserve";
    t.text().set(texto.c_str());
  }
}

// No cached value: the workbook recalculates on opening.
void excelPorFormula(pugi::xml_node c, const Json& formula) {
  const std::string f = excelTextoDaFormula(formula);
  excelEsvaziar(c);
  ooxml::novoFilho(c, "f").text().set(f.c_str());
  ooxml::novoFilho(c, "v");
}

// Whether a cell other than the first still copies the shared formula `si`.
bool excelCopiasDaFormula(const pugi::xml_node& dados, std::string_view si, const pugi::xml_node& primeira) {
  for (pugi::xml_node row = ooxml::filho(dados, "row"); row; row = row.next_sibling()) {
    for (pugi::xml_node c = ooxml::filho(row, "c"); c; c = c.next_sibling()) {
      if (c == primeira) continue;
      const pugi::xml_node f = ooxml::filho(c, "f");
      if (f && std::string_view(f.attribute("t").value()) == "shared" && si == f.attribute("si").value()) return true;
    }
  }
  return false;
}

// The cells the sheet uses, for its dimension; none when it has none.
std::optional<std::string> excelDimensao(const pugi::xml_node& dados) {
  int l0 = kMaximoDeLinhas + 1, l1 = 0, c0 = kMaximoDeColunas + 1, c1 = 0;
  int linhaAnterior = 0;
  for (pugi::xml_node row = ooxml::filho(dados, "row"); row; row = row.next_sibling()) {
    if (ooxml::nomeLocal(row) != "row") continue;
    const int l = excelIndice(row, linhaAnterior);
    linhaAnterior = l;
    int colunaAnterior = 0;
    for (pugi::xml_node c = ooxml::filho(row, "c"); c; c = c.next_sibling()) {
      if (ooxml::nomeLocal(c) != "c") continue;
      const int k = excelIndice(c, colunaAnterior);
      colunaAnterior = k;
      l0 = std::min(l0, l), l1 = std::max(l1, l), c0 = std::min(c0, k), c1 = std::max(c1, k);
    }
  }
  if (l1 == 0) return std::nullopt;
  const std::string de = excelColuna(c0) + std::to_string(l0);
  const std::string ate = excelColuna(c1) + std::to_string(l1);
  return de == ate ? de : de + ":" + ate;
}

struct AbaDoLivro {
  std::string nome;
  std::string parte;
};

// The worksheet part of the sheet named `aba` (any case), the first sheet
// when `aba` is blank.
AbaDoLivro excelCaminhoDaAba(const ooxml::Pacote& pacote, const std::string& livro, const std::string& aba) {
  pugi::xml_document wb;
  ooxml::lerXml(wb, base::utf8Leniente(pacote.parte(livro)), livro);
  std::vector<pugi::xml_node> abas;
  for (pugi::xml_node s = ooxml::filho(ooxml::filho(wb.document_element(), "sheets"), "sheet"); s;
       s = s.next_sibling())
    if (s.type() == pugi::node_element && ooxml::nomeLocal(s) == "sheet") abas.push_back(s);
  if (abas.empty()) throw std::runtime_error("Arquivo XLSX sem planilhas.");
  const std::string procurada = base::minusculas(base::aparar(aba));
  std::size_t posicao = 0;
  if (!procurada.empty()) {
    while (posicao < abas.size() && base::minusculas(abas[posicao].attribute("name").value()) != procurada) ++posicao;
    if (posicao == abas.size()) throw std::runtime_error("Não achei a aba \"" + aba + "\".");
  }
  const pugi::xml_node folha = abas[posicao];
  AbaDoLivro r{folha.attribute("name").value(), {}};
  std::optional<std::string> id;
  for (auto a : folha.attributes())
    if (std::string_view(a.name()).ends_with(":id")) id = a.value();
  if (!id) {
    r.parte = ooxml::alvoRelativo(livro, "worksheets/sheet" + std::to_string(posicao + 1) + ".xml");
  } else {
    const std::string parteRels = ooxml::relacoesDe(livro);
    if (!pacote.tem(parteRels)) throw std::runtime_error("Workbook sem relações.");
    pugi::xml_document rels;
    ooxml::lerXml(rels, pacote.parte(parteRels), parteRels);
    bool achou = false;
    for (pugi::xml_node rel = ooxml::filho(rels.document_element(), "Relationship"); rel && !achou;
         rel = rel.next_sibling()) {
      if (*id != rel.attribute("Id").value()) continue;
      r.parte = ooxml::alvoRelativo(livro, rel.attribute("Target").value());
      achou = true;
    }
    if (!achou) throw std::runtime_error("Não achei o arquivo da aba \"" + aba + "\".");
  }
  if (!pacote.tem(r.parte))
    throw std::runtime_error("Não achei a aba " + (base::aparar(aba).empty() ? std::string("inicial") : "\"" + aba + "\"") +
                             ".");
  return r;
}

// The calculation chain names formula cells; after a change it may name
// ones that are no more, which Excel answers with a repair. Dropped, it is
// rebuilt, and the workbook recalculates on opening.
void excelRecalcularAoAbrir(ooxml::Pacote& pacote, const std::string& livro) {
  const std::string parteRels = ooxml::relacoesDe(livro);
  pugi::xml_document rels;
  if (pacote.tem(parteRels)) ooxml::lerXml(rels, pacote.parte(parteRels), parteRels);
  for (pugi::xml_node rel = ooxml::filho(rels.document_element(), "Relationship"); rel;) {
    pugi::xml_node proxima = rel.next_sibling();
    if (std::string_view(rel.attribute("Type").value()).ends_with("/calcChain")) {
      const std::string alvo = ooxml::alvoRelativo(livro, rel.attribute("Target").value());
      pacote.remover(alvo);
      rels.document_element().remove_child(rel);
      if (pacote.tem("[Content_Types].xml")) {
        pugi::xml_document tipos;
        ooxml::lerXml(tipos, pacote.parte("[Content_Types].xml"), "[Content_Types].xml");
        for (pugi::xml_node o = tipos.document_element().first_child(); o;) {
          pugi::xml_node seguinte = o.next_sibling();
          if (std::string_view(o.attribute("PartName").value()) == "/" + alvo) tipos.document_element().remove_child(o);
          o = seguinte;
        }
        pacote.por("[Content_Types].xml", ooxml::gravarXml(tipos));
      }
    }
    rel = proxima;
  }
  if (pacote.tem(parteRels)) pacote.por(parteRels, ooxml::gravarXml(rels));

  pugi::xml_document wb;
  ooxml::lerXml(wb, pacote.parte(livro), livro);
  pugi::xml_node raiz = wb.document_element();
  pugi::xml_node calc = ooxml::filho(raiz, "calcPr");
  if (!calc) {
    // Its place in the schema's order: after the sheets and the names.
    pugi::xml_node depois;
    for (const char* antes : {"sheets", "functionGroups", "externalReferences", "definedNames"})
      if (auto n = ooxml::filho(raiz, antes)) depois = n;
    const std::string nome = std::string(ooxml::prefixoDe(raiz)) + "calcPr";
    calc = depois ? raiz.insert_child_after(nome.c_str(), depois) : raiz.append_child(nome.c_str());
  }
  if (!calc.attribute("fullCalcOnLoad")) calc.append_attribute("fullCalcOnLoad");
  calc.attribute("fullCalcOnLoad") = "1";
  pacote.por(livro, ooxml::gravarXml(wb));
}

} // namespace

std::string PlanilhasExcel::criar(const nlohmann::ordered_json& linhas, const std::string& aba) {
  if (!linhas.is_array()) throw std::runtime_error("dados precisa ser uma lista de linhas.");
  const std::string nomeDaAba = excelNomeDaAba(aba);
  if (linhas.size() > static_cast<std::size_t>(kMaximoDeLinhas))
    throw std::runtime_error("A planilha passa de 1.048.576 linhas.");

  std::string dados;
  int maisLarga = 1;
  int numero = 0;
  for (const auto& linha : linhas) {
    ++numero;
    if (!linha.is_array()) throw std::runtime_error("Cada linha de dados precisa ser uma lista.");
    std::string celulas;
    int coluna = 0;
    for (const auto& v : linha) {
      ++coluna;
      // A null leaves its column empty; only a value needs letters.
      if (v.is_null()) continue;
      celulas += excelCelulaNova(excelColuna(coluna) + std::to_string(numero), v);
      maisLarga = std::max(maisLarga, coluna);
    }
    if (celulas.empty()) continue;
    dados += "<row r=\"" + std::to_string(numero) + "\">" + celulas + "</row>";
  }
  const std::string dimensao = "A1:" + excelColuna(maisLarga) + std::to_string(std::max(numero, 1));

  ooxml::Pacote p;
  const std::string cab = ooxml::kCabecalhoXml;
  p.por("[Content_Types].xml",
        cab + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
              "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
              "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
              "<Override PartName=\"/xl/workbook.xml\" "
              "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
              "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
              "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
              "<Override PartName=\"/xl/styles.xml\" "
              "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
              "</Types>");
  p.por("_rels/.rels",
        cab + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
              "<Relationship Id=\"rId1\" "
              "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
              "Target=\"xl/workbook.xml\"/>"
              "</Relationships>");
  // Formulas are written without a cached value: calculated on opening.
  p.por("xl/workbook.xml", cab + "<workbook xmlns=\"" + kNsPlanilha + "\" xmlns:r=\"" + kNsRelacoes +
                               "\"><sheets><sheet name=\"" + ooxml::escapar(nomeDaAba) +
                               "\" sheetId=\"1\" r:id=\"rId1\"/></sheets>"
                               "<calcPr fullCalcOnLoad=\"1\"/></workbook>");
  p.por("xl/_rels/workbook.xml.rels",
        cab + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
              "<Relationship Id=\"rId1\" "
              "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
              "Target=\"worksheets/sheet1.xml\"/>"
              "<Relationship Id=\"rId2\" "
              "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
              "Target=\"styles.xml\"/>"
              "</Relationships>");
  p.por("xl/styles.xml",
        cab + "<styleSheet xmlns=\"" + kNsPlanilha +
            "\"><fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
            "<fills count=\"1\"><fill><patternFill patternType=\"none\"/></fill></fills>"
            "<borders count=\"1\"><border/></borders>"
            "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
            "<cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/></cellXfs>"
            "</styleSheet>");
  p.por("xl/worksheets/sheet1.xml", cab + "<worksheet xmlns=\"" + kNsPlanilha + "\"><dimension ref=\"" + dimensao +
                                        "\"/><sheetViews><sheetView workbookViewId=\"0\"/></sheetViews>"
                                        "<sheetFormatPr defaultRowHeight=\"15\"/><sheetData>" +
                                        dados + "</sheetData></worksheet>");
  return p.gravar();
}

std::string PlanilhasExcel::editar(const std::string& bytes, const nlohmann::ordered_json& alteracoes,
                                   const std::string& aba) {
  if (bytes.empty() || bytes.size() > ooxml::kMaximoDoArquivo)
    throw std::runtime_error("A planilha está vazia ou passa de 20 MB.");
  if (!alteracoes.is_array() || alteracoes.empty()) throw std::runtime_error("Informe ao menos uma célula para editar.");
  ooxml::Pacote pacote = ooxml::Pacote::ler(bytes);
  const std::string livro = ooxml::parteRaiz(pacote, "xl/workbook.xml");
  if (!pacote.tem(livro)) throw std::runtime_error("Arquivo XLSX sem workbook.");
  const AbaDoLivro alvo = excelCaminhoDaAba(pacote, livro, aba);

  const std::string& texto = pacote.parte(alvo.parte);
  if (!base::utf8SemReparo(texto)) throw std::runtime_error("A parte " + alvo.parte + " não é UTF-8 válido.");
  pugi::xml_document folha;
  ooxml::lerXml(folha, texto, alvo.parte);
  // An empty sheet's grid, written <sheetData/>, takes cells like any other.
  pugi::xml_node dados = ooxml::filho(folha.document_element(), "sheetData");
  if (!dados) throw std::runtime_error("A planilha não possui uma grade editável.");

  for (const auto& alteracao : alteracoes) {
    if (!alteracao.is_object()) throw std::runtime_error("Cada alteração precisa ser um objeto.");
    const auto itCelula = alteracao.find("celula");
    std::string ref = itCelula != alteracao.end() ? excelTextoDe(*itCelula) : std::string();
    ref = base::aparar(ref);
    std::transform(ref.begin(), ref.end(), ref.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    const Celula celula = excelReferencia(ref);
    const auto itFormula = alteracao.find("formula");
    const auto itValor = alteracao.find("valor");
    const bool temFormula = itFormula != alteracao.end();
    const bool limpar = !temFormula && (itValor == alteracao.end() || itValor->is_null());
    pugi::xml_node row = excelFilhoEm(dados, "row", celula.linha, !limpar, std::to_string(celula.linha));
    // The row's span of columns is only a hint, and may no longer hold.
    if (row) row.remove_attribute("spans");
    pugi::xml_node c = row ? excelFilhoEm(row, "c", celula.coluna, !limpar, ref) : pugi::xml_node();
    // The first cell of a shared formula holds the text the others copy;
    // changed while they still copy it, they would be left without one.
    if (pugi::xml_node f = c ? ooxml::filho(c, "f") : pugi::xml_node();
        f && std::string_view(f.attribute("t").value()) == "shared" && f.attribute("ref") &&
        excelCopiasDaFormula(dados, f.attribute("si").value(), c))
      throw std::runtime_error("A célula " + ref + " abre a fórmula compartilhada de " + f.attribute("ref").value() +
                               "; mude antes as outras células desse intervalo, cada uma com a sua formula.");
    if (limpar) {
      if (!c) continue;
      excelEsvaziar(c);
      // A cell with a format of its own keeps it; any other is no cell at all,
      // and a row it leaves bare of cells and attributes goes with it.
      if (!c.attribute("s")) row.remove_child(c);
      if (!ooxml::filho(row, "c") && std::distance(row.attributes_begin(), row.attributes_end()) <= 1)
        dados.remove_child(row);
      continue;
    }
    if (temFormula) {
      excelPorFormula(c, *itFormula);
    } else if (excelFormula(*itValor)) {
      excelPorFormula(c, *itValor);
    } else {
      excelPorValor(c, *itValor, ref);
    }
  }
  if (pugi::xml_node dim = ooxml::filho(folha.document_element(), "dimension")) {
    const auto d = excelDimensao(dados);
    if (!dim.attribute("ref")) dim.append_attribute("ref");
    dim.attribute("ref") = d.value_or("A1").c_str();
  }
  pacote.por(alvo.parte, ooxml::gravarXml(folha));
  excelRecalcularAoAbrir(pacote, livro);
  return pacote.gravar();
}

} // namespace zerezi
