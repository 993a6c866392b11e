#include "core/documentos_office/planilhas_excel.hpp"

#include <glib.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <optional>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "core/documentos_office/ooxml_privado.hpp"

namespace zerezi {
namespace {

using Json = nlohmann::ordered_json;

constexpr int kMaximoDeColunas = 16384;
constexpr int kMaximoDeLinhas = 1048576;
constexpr const char* kNsPlanilha = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr const char* kNsRelacoes = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

std::string excelColuna(int coluna) {
  std::string r;
  for (int c = coluna; c > 0; c = (c - 1) / 26) r.insert(r.begin(), static_cast<char>('A' + (c - 1) % 26));
  return r;
}

struct Celula {
  int linha = 0;
  int coluna = 0;
};

// "B2", "b2" or "$B$2"; none for anything else or outside the sheet.
std::optional<Celula> excelReferencia(std::string_view ref) {
  Celula c;
  std::size_t i = 0;
  if (i < ref.size() && ref[i] == '$') ++i;
  const std::size_t inicioColuna = i;
  while (i < ref.size() && std::isalpha(static_cast<unsigned char>(ref[i])) && i - inicioColuna < 3) {
    c.coluna = c.coluna * 26 + (std::toupper(static_cast<unsigned char>(ref[i])) - 'A' + 1);
    ++i;
  }
  if (i == inicioColuna) return std::nullopt;
  if (i < ref.size() && ref[i] == '$') ++i;
  const auto [fim, erro] = std::from_chars(ref.data() + i, ref.data() + ref.size(), c.linha);
  if (erro != std::errc() || fim != ref.data() + ref.size() || ref[i] == '+' || ref[i] == '-') return std::nullopt;
  if (c.linha < 1 || c.linha > kMaximoDeLinhas || c.coluna < 1 || c.coluna > kMaximoDeColunas) return std::nullopt;
  return c;
}

std::string excelNumero(const Json& v) {
  if (v.is_number_integer()) return std::to_string(v.get<long long>());
  if (v.is_number_unsigned()) return std::to_string(v.get<unsigned long long>());
  const double d = v.get<double>();
  char buf[64];
  const auto [fim, erro] = std::to_chars(buf, buf + sizeof buf, d);
  return erro == std::errc() ? std::string(buf, fim) : std::string("0");
}

bool excelFormula(const Json& v) {
  return v.is_string() && v.get_ref<const std::string&>().size() > 1 && v.get_ref<const std::string&>()[0] == '=';
}

// A cell's text; Excel refuses to open a file with a longer one.
std::string excelTextoDe(const Json& v, const std::string& ref) {
  std::string t = v.is_string() ? v.get<std::string>() : v.dump();
  if (g_utf8_strlen(t.c_str(), static_cast<gssize>(t.size())) > 32767)
    throw std::runtime_error("O texto de " + ref + " passa de 32.767 caracteres, o limite de uma célula do Excel.");
  return t;
}

void excelConferirAba(const std::string& aba) {
  constexpr std::string_view proibidos = ":\\/?*[]";
  const bool vazia = aba.find_first_not_of(" \t") == std::string::npos;
  const long comprimento = g_utf8_strlen(aba.c_str(), static_cast<gssize>(aba.size()));
  if (vazia || comprimento > 31 || aba.find_first_of(proibidos) != std::string::npos || aba.front() == '\'' ||
      aba.back() == '\'')
    throw std::runtime_error("Nome de aba inválido: \"" + aba +
                             "\". Use até 31 caracteres, sem : \\ / ? * [ ] nem apóstrofo nas pontas.");
}

// One cell of a new sheet as XML; empty for a null value.
std::string excelCelulaNova(const std::string& ref, const Json& v) {
  if (v.is_null()) return {};
  if (v.is_boolean()) return "<c r=\"" + ref + "\" t=\"b\"><v>" + (v.get<bool>() ? "1" : "0") + "</v></c>";
  if (v.is_number()) return "<c r=\"" + ref + "\"><v>" + excelNumero(v) + "</v></c>";
  if (excelFormula(v)) return "<c r=\"" + ref + "\"><f>" + ooxml::escapar(v.get<std::string>().substr(1)) + "</f></c>";
  return "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t xml:space=\"preserve\">" + ooxml::escapar(excelTextoDe(v, ref)) +
         "</t></is></c>";
}

// ---- editing ----

int excelIndice(const pugi::xml_node& no, const char* atributo, int anterior) {
  const char* r = no.attribute(atributo).value();
  if (!*r) return anterior + 1;
  if (std::string_view(atributo) == "r" && ooxml::nomeLocal(no) == "c") {
    const auto c = excelReferencia(r);
    return c ? c->coluna : anterior + 1;
  }
  int n = 0;
  const auto [fim, erro] = std::from_chars(r, r + std::strlen(r), n);
  return erro == std::errc() ? n : anterior + 1;
}

// The element for a row or cell at index `n`, created in order when missing.
pugi::xml_node excelFilhoEm(pugi::xml_node pai, std::string_view local, int n, bool criar,
                            const std::string& referencia) {
  int anterior = 0;
  for (pugi::xml_node f = pai.first_child(); f; f = f.next_sibling()) {
    if (f.type() != pugi::node_element || ooxml::nomeLocal(f) != local) continue;
    const int i = excelIndice(f, "r", anterior);
    anterior = i;
    if (i == n) return f;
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
  excelEsvaziar(c);
  if (v.is_boolean()) {
    c.append_attribute("t") = "b";
    ooxml::novoFilho(c, "v").text().set(v.get<bool>() ? "1" : "0");
  } else if (v.is_number()) {
    ooxml::novoFilho(c, "v").text().set(excelNumero(v).c_str());
  } else {
    c.append_attribute("t") = "inlineStr";
    auto t = ooxml::novoFilho(ooxml::novoFilho(c, "is"), "t");
    t.append_attribute("xml:space") = "preserve";
    t.text().set(ooxml::textoParaXml(excelTextoDe(v, ref)).c_str());
  }
}

void excelPorFormula(pugi::xml_node c, std::string formula) {
  excelEsvaziar(c);
  if (formula.starts_with("=")) formula.erase(0, 1);
  ooxml::novoFilho(c, "f").text().set(ooxml::textoParaXml(formula).c_str());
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
    const int l = excelIndice(row, "r", linhaAnterior);
    linhaAnterior = l;
    int colunaAnterior = 0;
    for (pugi::xml_node c = ooxml::filho(row, "c"); c; c = c.next_sibling()) {
      if (ooxml::nomeLocal(c) != "c") continue;
      const int k = excelIndice(c, "r", colunaAnterior);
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

std::vector<AbaDoLivro> excelAbas(const ooxml::Pacote& pacote, const std::string& livro) {
  pugi::xml_document wb;
  ooxml::lerXml(wb, pacote.parte(livro), livro);
  pugi::xml_document rels;
  const std::string parteRels = ooxml::relacoesDe(livro);
  ooxml::lerXml(rels, pacote.parte(parteRels), parteRels);
  std::vector<AbaDoLivro> r;
  for (pugi::xml_node s = ooxml::filho(ooxml::filho(wb.document_element(), "sheets"), "sheet"); s;
       s = s.next_sibling()) {
    if (ooxml::nomeLocal(s) != "sheet") continue;
    std::string id;
    for (auto a : s.attributes())
      if (std::string_view(a.name()).ends_with(":id")) id = a.value();
    for (pugi::xml_node rel = ooxml::filho(rels.document_element(), "Relationship"); rel; rel = rel.next_sibling()) {
      if (id == rel.attribute("Id").value())
        r.push_back({s.attribute("name").value(), ooxml::alvoRelativo(livro, rel.attribute("Target").value())});
    }
  }
  return r;
}

// The calculation chain names formula cells; after a change it may name
// ones that are no more, which Excel answers with a repair. Dropped, it is
// rebuilt, and the workbook recalculates on opening.
void excelRecalcularAoAbrir(ooxml::Pacote& pacote, const std::string& livro) {
  const std::string parteRels = ooxml::relacoesDe(livro);
  pugi::xml_document rels;
  ooxml::lerXml(rels, pacote.parte(parteRels), parteRels);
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
  pacote.por(parteRels, ooxml::gravarXml(rels));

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
  const std::string nomeDaAba = aba.empty() ? std::string("Planilha1") : aba;
  excelConferirAba(nomeDaAba);
  if (linhas.size() > static_cast<std::size_t>(kMaximoDeLinhas))
    throw std::runtime_error("A planilha passa de 1.048.576 linhas.");

  std::string dados;
  int l0 = 0, l1 = 0, c1 = 0;
  int numero = 0;
  for (const auto& linha : linhas) {
    ++numero;
    if (!linha.is_array()) throw std::runtime_error("Cada linha de dados precisa ser uma lista.");
    if (linha.size() > static_cast<std::size_t>(kMaximoDeColunas))
      throw std::runtime_error("A linha " + std::to_string(numero) + " passa de 16.384 colunas.");
    std::string celulas;
    int coluna = 0;
    for (const auto& v : linha) {
      ++coluna;
      const std::string c = excelCelulaNova(excelColuna(coluna) + std::to_string(numero), v);
      if (c.empty()) continue;
      celulas += c;
      c1 = std::max(c1, coluna);
    }
    if (celulas.empty()) continue;
    if (!l0) l0 = numero;
    l1 = numero;
    dados += "<row r=\"" + std::to_string(numero) + "\">" + celulas + "</row>";
  }
  const std::string dimensao = l1 ? "A" + std::to_string(l0) + ":" + excelColuna(c1) + std::to_string(l1) : "A1";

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
              "<Override PartName=\"/docProps/core.xml\" "
              "ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>"
              "<Override PartName=\"/docProps/app.xml\" "
              "ContentType=\"application/vnd.openxmlformats-officedocument.extended-properties+xml\"/>"
              "</Types>");
  p.por("_rels/.rels",
        cab + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
              "<Relationship Id=\"rId1\" "
              "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
              "Target=\"xl/workbook.xml\"/>"
              "<Relationship Id=\"rId2\" "
              "Type=\"http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties\" "
              "Target=\"docProps/core.xml\"/>"
              "<Relationship Id=\"rId3\" "
              "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties\" "
              "Target=\"docProps/app.xml\"/>"
              "</Relationships>");
  p.por("xl/workbook.xml", cab + "<workbook xmlns=\"" + kNsPlanilha + "\" xmlns:r=\"" + kNsRelacoes +
                               "\"><sheets><sheet name=\"" + ooxml::escapar(nomeDaAba) +
                               "\" sheetId=\"1\" r:id=\"rId1\"/></sheets>"
                               "<calcPr calcId=\"0\" fullCalcOnLoad=\"1\"/></workbook>");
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
            "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
            "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
            "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
            "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
            "<cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/></cellXfs>"
            "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
            "</styleSheet>");
  p.por("xl/worksheets/sheet1.xml", cab + "<worksheet xmlns=\"" + kNsPlanilha + "\" xmlns:r=\"" + kNsRelacoes +
                                        "\"><dimension ref=\"" + dimensao + "\"/><sheetData>" + dados +
                                        "</sheetData></worksheet>");
  p.por("docProps/core.xml", ooxml::propriedadesDoNucleo(nomeDaAba));
  p.por("docProps/app.xml", ooxml::propriedadesDoAplicativo());
  return p.gravar();
}

std::string PlanilhasExcel::editar(const std::string& bytes, const nlohmann::ordered_json& alteracoes,
                                   const std::string& aba) {
  if (!alteracoes.is_array() || alteracoes.empty())
    throw std::runtime_error("Nenhuma célula para alterar.");
  ooxml::Pacote pacote = ooxml::Pacote::ler(bytes);
  const std::string livro = ooxml::parteRaiz(pacote, "xl/workbook.xml");
  if (!pacote.tem(livro)) throw std::runtime_error("O arquivo não é uma planilha Excel (.xlsx).");
  const auto abas = excelAbas(pacote, livro);
  if (abas.empty()) throw std::runtime_error("A planilha não tem abas.");
  const AbaDoLivro* alvo = nullptr;
  if (aba.empty()) {
    alvo = &abas.front();
  } else {
    for (const auto& a : abas)
      if (a.nome == aba) alvo = &a;
  }
  if (!alvo) {
    std::string nomes;
    for (const auto& a : abas) nomes += (nomes.empty() ? "" : ", ") + a.nome;
    throw std::runtime_error("Aba não encontrada: \"" + aba + "\". Abas da planilha: " + nomes + ".");
  }

  pugi::xml_document folha;
  ooxml::lerXml(folha, pacote.parte(alvo->parte), alvo->parte);
  pugi::xml_node dados = ooxml::filho(folha.document_element(), "sheetData");
  if (!dados) throw std::runtime_error("A aba \"" + alvo->nome + "\" não tem células (sheetData).");

  for (const auto& alteracao : alteracoes) {
    if (!alteracao.is_object()) throw std::runtime_error("Cada alteração precisa ser um objeto.");
    const auto itCelula = alteracao.find("celula");
    const std::string ref = itCelula != alteracao.end() && itCelula->is_string() ? itCelula->get<std::string>() : "";
    const auto celula = excelReferencia(ref);
    if (!celula) throw std::runtime_error("Célula inválida: \"" + ref + "\". Use a forma B2.");
    const auto itFormula = alteracao.find("formula");
    const auto itValor = alteracao.find("valor");
    const bool temFormula = itFormula != alteracao.end() && itFormula->is_string() &&
                            !itFormula->get_ref<const std::string&>().empty();
    if (!temFormula && itValor == alteracao.end())
      throw std::runtime_error("A alteração de " + ref + " precisa de valor ou formula.");
    const std::string nomeDaCelula = excelColuna(celula->coluna) + std::to_string(celula->linha);
    const bool limpar = !temFormula && itValor->is_null();
    pugi::xml_node row = excelFilhoEm(dados, "row", celula->linha, !limpar, std::to_string(celula->linha));
    // The row's span of columns is only a hint, and may no longer hold.
    if (row) row.remove_attribute("spans");
    pugi::xml_node c = row ? excelFilhoEm(row, "c", celula->coluna, !limpar, nomeDaCelula) : pugi::xml_node();
    // The first cell of a shared formula holds the text the others copy;
    // changed while they still copy it, they would be left without one.
    if (pugi::xml_node f = c ? ooxml::filho(c, "f") : pugi::xml_node();
        f && std::string_view(f.attribute("t").value()) == "shared" && f.attribute("ref") &&
        excelCopiasDaFormula(dados, f.attribute("si").value(), c))
      throw std::runtime_error("A célula " + nomeDaCelula + " abre a fórmula compartilhada de " +
                               f.attribute("ref").value() +
                               "; mude antes as outras células desse intervalo, cada uma com a sua formula.");
    if (limpar) {
      if (!c) continue;
      excelEsvaziar(c);
      // A cell with no format of its own is no cell at all.
      if (!c.attribute("s")) row.remove_child(c);
      continue;
    }
    if (temFormula) {
      excelPorFormula(c, itFormula->get<std::string>());
    } else if (excelFormula(*itValor)) {
      excelPorFormula(c, itValor->get<std::string>());
    } else {
      excelPorValor(c, *itValor, nomeDaCelula);
    }
  }
  if (pugi::xml_node dim = ooxml::filho(folha.document_element(), "dimension")) {
    const auto d = excelDimensao(dados);
    if (!dim.attribute("ref")) dim.append_attribute("ref");
    dim.attribute("ref") = d.value_or("A1").c_str();
  }
  pacote.por(alvo->parte, ooxml::gravarXml(folha));
  excelRecalcularAoAbrir(pacote, livro);
  return pacote.gravar();
}

} // namespace zerezi
