#include "core/documentos/leitores_office.hpp"

#include <glib.h>

#include <algorithm>
#include <limits>

#include "base/texto.hpp"
#include "core/documentos/leitura_em_bytes.hpp"
#include "data/preferencias/store.hpp"
#include "textos/idioma.hpp"

namespace zerezi::documentos {
namespace {

// The markup is matched by plain searches rather than std::regex, whose
// backtracking recurses per character and overflows on a part of megabytes.

bool officeDigito(char c) { return c >= '0' && c <= '9'; }

bool officeEspaco(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Whether an element name ends here, so that "w:t" never matches "w:tab".
bool officeFimDoNome(std::string_view xml, std::size_t i) {
  return i < xml.size() && (officeEspaco(xml[i]) || xml[i] == '/' || xml[i] == '>');
}

struct ElementoOffice {
  std::string_view abertura; // the start tag, "<" to ">"
  std::string_view conteudo; // empty for a self-closing element
  std::size_t fim = 0;       // just past the element
};

// The element named exactly `nome` whose start tag begins at `i`, running
// to its first end tag; none when it is another element or never ends.
std::optional<ElementoOffice> officeElementoEm(std::string_view xml, std::size_t i, std::string_view nome) {
  if (xml.compare(i, 1, "<") != 0 || xml.compare(i + 1, nome.size(), nome) != 0 ||
      !officeFimDoNome(xml, i + 1 + nome.size()))
    return std::nullopt;
  const std::size_t maior = xml.find('>', i);
  if (maior == std::string_view::npos) return std::nullopt;
  ElementoOffice e;
  e.abertura = xml.substr(i, maior + 1 - i);
  if (xml[maior - 1] == '/') {
    e.fim = maior + 1;
    return e;
  }
  const std::string fecho = "</" + std::string(nome) + ">";
  const std::size_t f = xml.find(fecho, maior + 1);
  if (f == std::string_view::npos) return std::nullopt;
  e.conteudo = xml.substr(maior + 1, f - maior - 1);
  e.fim = f + fecho.size();
  return e;
}

// Every element named `nome` in document order.
std::vector<ElementoOffice> officeElementos(std::string_view xml, std::string_view nome) {
  std::vector<ElementoOffice> r;
  const std::string marca = "<" + std::string(nome);
  for (std::size_t i = xml.find(marca); i != std::string_view::npos;) {
    if (auto e = officeElementoEm(xml, i, nome)) {
      r.push_back(*e);
      i = xml.find(marca, e->fim);
    } else {
      i = xml.find(marca, i + 1);
    }
  }
  return r;
}

// Each stretch from `inicio` (followed by one of `seguidos`, when given) to
// the first following `fecho`: paragraphs and rows.
std::vector<std::string_view> officeTrechos(std::string_view xml, std::string_view inicio, std::string_view seguidos,
                                      std::string_view fecho) {
  std::vector<std::string_view> r;
  const std::size_t passo = inicio.size() + (seguidos.empty() ? 0 : 1);
  for (std::size_t i = xml.find(inicio); i != std::string_view::npos;) {
    if (!seguidos.empty() && (i + inicio.size() >= xml.size() ||
                              seguidos.find(xml[i + inicio.size()]) == std::string_view::npos)) {
      i = xml.find(inicio, i + 1);
      continue;
    }
    const std::size_t f = xml.find(fecho, i + passo);
    // Without an end no later start has one either.
    if (f == std::string_view::npos) break;
    r.push_back(xml.substr(i, f + fecho.size() - i));
    i = xml.find(inicio, f + fecho.size());
  }
  return r;
}

// The value of the attribute named exactly `nome` in double quotes.
std::optional<std::string_view> officeAtributo(std::string_view abertura, std::string_view nome) {
  const std::string marca = std::string(nome) + "=\"";
  for (std::size_t i = abertura.find(marca); i != std::string_view::npos; i = abertura.find(marca, i + 1)) {
    if (i == 0 || !officeEspaco(abertura[i - 1])) continue;
    const std::size_t inicio = i + marca.size();
    const std::size_t fim = abertura.find('"', inicio);
    if (fim == std::string_view::npos) return std::nullopt;
    return abertura.substr(inicio, fim - inicio);
  }
  return std::nullopt;
}

std::string officeTrocarTodos(std::string s, std::string_view de, std::string_view para) {
  std::string r;
  std::size_t i = 0;
  for (std::size_t j = s.find(de); j != std::string::npos; j = s.find(de, i)) {
    r.append(s, i, j - i);
    r.append(para);
    i = j + de.size();
  }
  r.append(s, i, std::string::npos);
  return r;
}

bool officeDigitoHex(char c) { return g_ascii_isxdigit(c) != 0; }

// The code of "&#...;" digits, none when they are no number in that base or
// no Unicode scalar value.
std::optional<gunichar> officeCodigoDaReferencia(std::string_view digitos, bool hexa) {
  std::uint64_t v = 0;
  for (char c : digitos) {
    const int d = hexa ? g_ascii_xdigit_value(c) : g_ascii_digit_value(c);
    if (d < 0) return std::nullopt;
    v = v * (hexa ? 16 : 10) + static_cast<std::uint64_t>(d);
    if (v > 0x10FFFF) return std::nullopt;
  }
  if (v >= 0xD800 && v <= 0xDFFF) return std::nullopt;
  return static_cast<gunichar>(v);
}

std::string officeSemReferenciasNumericas(std::string_view s) {
  std::string r;
  std::size_t i = 0;
  for (std::size_t j = s.find("&#"); j != std::string_view::npos; j = s.find("&#", i)) {
    std::size_t k = j + 2;
    const bool hexa = k < s.size() && s[k] == 'x';
    if (hexa) ++k;
    const std::size_t inicio = k;
    while (k < s.size() && officeDigitoHex(s[k])) ++k;
    if (k == inicio || k >= s.size() || s[k] != ';') {
      r.append(s.substr(i, j + 1 - i));
      i = j + 1;
      continue;
    }
    r.append(s.substr(i, j - i));
    if (const auto codigo = officeCodigoDaReferencia(s.substr(inicio, k - inicio), hexa)) {
      char utf8[6];
      r.append(utf8, static_cast<std::size_t>(g_unichar_to_utf8(*codigo, utf8)));
    } else {
      r.append(s.substr(j, k + 1 - j));
    }
    i = k + 1;
  }
  r.append(s.substr(i));
  return r;
}

std::string officeJuntarLinhas(const std::vector<std::string>& linhas) {
  std::string r;
  for (std::size_t i = 0; i < linhas.size(); ++i) {
    if (i) r += '\n';
    r += linhas[i];
  }
  return r;
}

// A paragraph's w:t, w:tab and w:br in document order; every w:tab counts,
// the tab stops of its properties too.
std::string linhaDoParagrafo(std::string_view p) {
  std::string linha;
  for (std::size_t i = p.find("<w:"); i != std::string_view::npos;) {
    std::optional<ElementoOffice> e;
    if ((e = officeElementoEm(p, i, "w:t"))) linha += _semEntidade(e->conteudo);
    else if ((e = officeElementoEm(p, i, "w:tab"))) linha += '\t';
    else if ((e = officeElementoEm(p, i, "w:br"))) linha += '\n';
    i = p.find("<w:", e ? e->fim : i + 1);
  }
  return std::string(semBrancoNoFim(linha));
}

std::string textoDosTs(std::string_view xml, std::string_view nome) {
  std::string r;
  for (const auto& e : officeElementos(xml, nome)) r += _semEntidade(e.conteudo);
  return r;
}

std::vector<std::string> tabelaCompartilhada(const ooxml::Pacote& pacote) {
  std::vector<std::string> r;
  const auto xml = _parte(pacote, "xl/sharedStrings.xml");
  if (!xml) return r;
  for (auto si : officeTrechos(*xml, "<si>", {}, "</si>")) r.push_back(textoDosTs(si, "t"));
  return r;
}

std::string valorDaCelula(const ElementoOffice& c, const std::vector<std::string>& compartilhadas) {
  const auto tipo = officeAtributo(c.abertura, "t");
  const auto vs = officeElementos(c.conteudo, "v");
  const std::optional<std::string_view> bruto = vs.empty() ? std::nullopt : std::optional(vs.front().conteudo);
  if (tipo == "s") {
    if (!bruto || bruto->empty() || !std::all_of(bruto->begin(), bruto->end(), officeDigito)) return {};
    std::size_t indice = 0;
    for (char d : *bruto) {
      indice = indice * 10 + static_cast<std::size_t>(d - '0');
      if (indice >= compartilhadas.size()) return {};
    }
    return compartilhadas[indice];
  }
  if (tipo == "inlineStr") {
    const auto ts = officeElementos(c.conteudo, "t");
    return ts.empty() ? std::string() : _semEntidade(ts.front().conteudo);
  }
  return bruto ? _semEntidade(*bruto) : std::string();
}

// A row's values without its trailing blank cells; none when all are blank.
std::optional<std::string> linhaDaPlanilha(std::string_view row, const std::vector<std::string>& compartilhadas) {
  std::vector<std::string> valores;
  for (const auto& c : officeElementos(row, "c")) valores.push_back(valorDaCelula(c, compartilhadas));
  while (!valores.empty() && base::apararVista(valores.back()).empty()) valores.pop_back();
  if (valores.empty()) return std::nullopt;
  std::string r;
  for (std::size_t i = 0; i < valores.size(); ++i) r += (i ? " | " : "") + valores[i];
  return r;
}

} // namespace

std::uint64_t _ordem(std::string_view nome) {
  const auto inicio = std::find_if(nome.begin(), nome.end(), officeDigito);
  std::uint64_t v = 0;
  for (auto it = inicio; it != nome.end() && officeDigito(*it); ++it) {
    const auto d = static_cast<std::uint64_t>(*it - '0');
    if (v > (std::numeric_limits<std::uint64_t>::max() - d) / 10) return std::numeric_limits<std::uint64_t>::max();
    v = v * 10 + d;
  }
  return v;
}

std::string _semEntidade(std::string_view texto) {
  std::string s(texto);
  s = officeTrocarTodos(std::move(s), "&lt;", "<");
  s = officeTrocarTodos(std::move(s), "&gt;", ">");
  s = officeTrocarTodos(std::move(s), "&quot;", "\"");
  s = officeTrocarTodos(std::move(s), "&apos;", "'");
  s = officeSemReferenciasNumericas(s);
  return officeTrocarTodos(std::move(s), "&amp;", "&");
}

ooxml::Pacote _zip(const std::string& bytes) {
  // libzip takes no bytes for an empty archive; no file is one.
  if (bytes.empty()) throw ErroDeFormato("arquivo vazio");
  return ooxml::Pacote::ler(bytes);
}

std::optional<std::string> _parte(const ooxml::Pacote& pacote, const std::string& nome) {
  for (const auto& [n, conteudo] : pacote.partes())
    if (n == nome) return base::utf8Leniente(conteudo);
  return std::nullopt;
}

std::vector<std::string> _partes(const ooxml::Pacote& pacote, const base::Regex& padrao) {
  std::vector<std::pair<std::uint64_t, const std::string*>> achadas;
  for (const auto& [nome, conteudo] : pacote.partes()) {
    const auto c = padrao.buscar(nome);
    if (c && c->inicio() == 0 && c->fim() == nome.size()) achadas.emplace_back(_ordem(nome), &conteudo);
  }
  std::stable_sort(achadas.begin(), achadas.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> r;
  for (const auto& [_, conteudo] : achadas) r.push_back(base::utf8Leniente(*conteudo));
  return r;
}

std::vector<std::string> _nomesDasAbas(const ooxml::Pacote& pacote) {
  std::vector<std::string> r;
  const auto xml = _parte(pacote, "xl/workbook.xml");
  if (!xml) return r;
  const std::string_view w = *xml;
  for (std::size_t i = w.find("<sheet"); i != std::string_view::npos; i = w.find("<sheet", i + 1)) {
    if (!officeFimDoNome(w, i + 6)) continue;
    const std::size_t maior = w.find('>', i);
    if (maior == std::string_view::npos) break;
    if (const auto nome = officeAtributo(w.substr(i, maior + 1 - i), "name")) r.push_back(_semEntidade(*nome));
  }
  return r;
}

std::string _docx(const std::string& bytes) {
  const auto pacote = _zip(bytes);
  const auto documento = _parte(pacote, "word/document.xml");
  if (!documento) throw ErroDeFormato("sem document.xml");
  std::vector<std::string> linhas;
  for (auto p : officeTrechos(*documento, "<w:p", " >", "</w:p>")) linhas.push_back(linhaDoParagrafo(p));
  return _enxugar(officeJuntarLinhas(linhas));
}

std::string _pptx(const std::string& bytes) {
  const auto pacote = _zip(bytes);
  std::vector<std::string> linhas;
  int k = 0;
  for (const auto& nome : pacote.slides()) {
    const std::string slide = base::utf8Leniente(pacote.parte(nome));
    linhas.push_back(std::string("## ") + t("Slide") + " " + std::to_string(++k));
    for (auto p : officeTrechos(slide, "<a:p>", {}, "</a:p>")) {
      std::string texto = textoDosTs(p, "a:t");
      if (!base::apararVista(texto).empty()) linhas.push_back(std::move(texto));
    }
    linhas.emplace_back();
  }
  return _enxugar(officeJuntarLinhas(linhas));
}

std::string _xlsx(const std::string& bytes) {
  const auto pacote = _zip(bytes);
  const auto compartilhadas = tabelaCompartilhada(pacote);
  const auto nomes = _nomesDasAbas(pacote);
  static const base::Regex kAbas(R"(^xl/worksheets/sheet[0-9]+\.xml$)");
  std::vector<std::string> linhas;
  std::size_t i = 0;
  for (const auto& aba : _partes(pacote, kAbas)) {
    // Paired by position only, as the workbook lists them.
    linhas.push_back("## " + (i < nomes.size() ? nomes[i] : "Planilha " + std::to_string(i + 1)));
    ++i;
    for (auto row : officeTrechos(aba, "<row", " >", "</row>"))
      if (auto linha = linhaDaPlanilha(row, compartilhadas)) linhas.push_back(std::move(*linha));
    linhas.emplace_back();
  }
  return _enxugar(officeJuntarLinhas(linhas));
}

} // namespace zerezi::documentos
