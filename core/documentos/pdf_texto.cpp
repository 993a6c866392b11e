#include "core/documentos/pdf_texto.hpp"

#include <gio/gio.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <deque>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

#include "base/regex.hpp"
#include "base/texto.hpp"
#include "core/documentos/leitura_em_bytes.hpp"

namespace zerezi {

bool ResultadoPdf::ok() const { return !erro && !base::apararVista(texto).empty(); }

// Named, so that a unity batch with the other readers stays unambiguous.
namespace leitor_pdf {
namespace {

using Mapa = std::unordered_map<std::uint32_t, std::string>;

struct CMap {
  int bytes = 1;
  Mapa mapa;
};

struct Obj {
  std::string dicionario;
  std::optional<std::string> dados;
};

// Object numbers in the order they were first seen; a later definition
// takes the earlier one's place.
struct Tabela {
  std::vector<std::pair<std::int64_t, Obj>> itens;
  std::unordered_map<std::int64_t, std::size_t> indice;

  void por(std::int64_t n, Obj o) {
    auto [it, novo] = indice.emplace(n, itens.size());
    if (novo) itens.emplace_back(n, std::move(o));
    else itens[it->second].second = std::move(o);
  }
  const Obj* achar(std::int64_t n) const {
    auto it = indice.find(n);
    return it == indice.end() ? nullptr : &itens[it->second].second;
  }
};

const base::Regex& reObjeto() {
  static const base::Regex r(R"((\d+)\s+(\d+)\s+obj\b)");
  return r;
}
const base::Regex& reFontesNoDicionario() {
  static const base::Regex r(R"(/([A-Za-z0-9#_.+-]+)\s+(\d+)\s+\d+\s+R)");
  return r;
}
const base::Regex& reSubconjunto() {
  static const base::Regex r(R"(/BaseFont\s*/[A-Z]{6}\+)");
  return r;
}

// \s as the patterns read it.
bool branco(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool digito(char c) { return c >= '0' && c <= '9'; }
bool contem(std::string_view t, std::string_view s) { return t.find(s) != std::string_view::npos; }

// Digits of an object number or count; too many of them is damage, raised.
std::int64_t inteiro(std::string_view s) {
  std::int64_t v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size()) throw std::out_of_range("número grande demais no PDF");
  return v;
}

std::size_t pularBrancos(std::string_view t, std::size_t i) {
  while (i < t.size() && branco(t[i])) ++i;
  return i;
}
std::size_t pularDigitos(std::string_view t, std::size_t i) {
  while (i < t.size() && digito(t[i])) ++i;
  return i;
}

// key \s+ (\d+) \s+ \d+ \s+ R: the first reference the key makes.
std::optional<std::int64_t> refDe(std::string_view d, std::string_view chave) {
  for (std::size_t p = d.find(chave); p != std::string_view::npos; p = d.find(chave, p + 1)) {
    std::size_t i = p + chave.size(), j = pularBrancos(d, i);
    if (j == i) continue;
    std::size_t k = pularDigitos(d, j);
    if (k == j) continue;
    std::size_t l = pularBrancos(d, k);
    if (l == k) continue;
    std::size_t m = pularDigitos(d, l);
    if (m == l) continue;
    std::size_t o = pularBrancos(d, m);
    if (o == m || o >= d.size() || d[o] != 'R') continue;
    return inteiro(d.substr(j, k - j));
  }
  return std::nullopt;
}

// key \s+ (\d+)
std::optional<std::int64_t> inteiroDe(std::string_view d, std::string_view chave) {
  for (std::size_t p = d.find(chave); p != std::string_view::npos; p = d.find(chave, p + 1)) {
    std::size_t i = p + chave.size(), j = pularBrancos(d, i);
    if (j == i) continue;
    std::size_t k = pularDigitos(d, j);
    if (k == j) continue;
    return inteiro(d.substr(j, k - j));
  }
  return std::nullopt;
}

// What all the streams of one file may still inflate to.
struct Orcamento {
  std::size_t restante = PdfTexto::kTetoPorArquivo;
};

std::optional<std::string> inflar(std::string_view entrada, GZlibCompressorFormat formato, Orcamento& orcamento) {
  GZlibDecompressor* d = g_zlib_decompressor_new(formato);
  std::unique_ptr<GZlibDecompressor, decltype(&g_object_unref)> dono(d, g_object_unref);
  std::string saida;
  std::size_t lido = 0;
  char bloco[65536];
  for (;;) {
    gsize leu = 0, escreveu = 0;
    GError* erro = nullptr;
    const GConverterResult r =
        g_converter_convert(G_CONVERTER(d), entrada.data() + lido, entrada.size() - lido, bloco, sizeof bloco,
                            G_CONVERTER_INPUT_AT_END, &leu, &escreveu, &erro);
    if (r == G_CONVERTER_ERROR) {
      g_clear_error(&erro);
      return std::nullopt;
    }
    lido += leu;
    if (saida.size() + escreveu > PdfTexto::kTetoPorFluxo || escreveu > orcamento.restante)
      throw ErroDeTetoDoPdf("fluxo do PDF grande demais ao descomprimir");
    saida.append(bloco, escreveu);
    orcamento.restante -= escreveu;
    if (r == G_CONVERTER_FINISHED) return saida;
    if (leu == 0 && escreveu == 0) return std::nullopt;
  }
}

std::optional<std::string> descomprimir(std::string_view dicionario, std::string_view bytes, Orcamento& orcamento) {
  if (bytes.empty()) return std::nullopt;
  if (contem(dicionario, "/FlateDecode")) {
    const std::size_t antes = orcamento.restante;
    if (auto z = inflar(bytes, G_ZLIB_COMPRESSOR_FORMAT_ZLIB, orcamento)) return z;
    orcamento.restante = antes; // a failed attempt keeps nothing
    return inflar(bytes, G_ZLIB_COMPRESSOR_FORMAT_RAW, orcamento);
  }
  if (contem(dicionario, "/Filter")) return std::nullopt;
  return std::string(bytes);
}

bool ehImagem(std::string_view dicionario) {
  return contem(dicionario, "/Subtype /Image") || contem(dicionario, "/Subtype/Image");
}

void abrirObjStm(const Obj& o, Tabela& tabela) {
  const auto n = inteiroDe(o.dicionario, "/N");
  const auto primeiro = inteiroDe(o.dicionario, "/First");
  if (!n || !primeiro) return;
  const std::string& t = *o.dados;
  if (static_cast<std::int64_t>(t.size()) < *primeiro) return;
  const std::size_t first = static_cast<std::size_t>(*primeiro);
  std::vector<std::string_view> fichas;
  const std::string_view cabeca(t.data(), first);
  for (std::size_t i = 0; i < cabeca.size();) {
    i = pularBrancos(cabeca, i);
    std::size_t j = i;
    while (j < cabeca.size() && !branco(cabeca[j])) ++j;
    if (j > i) fichas.push_back(cabeca.substr(i, j - i));
    i = j;
  }
  auto comoInteiro = [](std::string_view s) -> std::optional<std::int64_t> {
    std::int64_t v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
    return v;
  };
  for (std::size_t i = 0; i + 1 < fichas.size() && static_cast<std::int64_t>(i / 2) < *n; i += 2) {
    const auto numero = comoInteiro(fichas[i]);
    const auto desloc = comoInteiro(fichas[i + 1]);
    if (!numero || !desloc || *desloc < 0) continue;
    const std::size_t inicio = first + static_cast<std::size_t>(*desloc);
    if (inicio >= t.size()) continue;
    std::size_t fim = t.size();
    if (i + 3 < fichas.size()) {
      if (auto prox = comoInteiro(fichas[i + 3]); prox && *prox >= 0)
        fim = std::clamp(first + static_cast<std::size_t>(*prox), inicio, t.size());
    }
    if (!tabela.achar(*numero)) tabela.por(*numero, Obj{t.substr(inicio, fim - inicio), std::nullopt});
  }
}

Tabela lerObjetos(std::string_view texto, Orcamento& orcamento) {
  Tabela tabela;
  std::size_t pos = 0;
  while (auto m = reObjeto().buscar(texto, pos)) {
    pos = m->fim() > m->inicio() ? m->fim() : m->inicio() + 1;
    const std::int64_t n = inteiro(m->grupo(1)->texto);
    const std::size_t d = m->fim();
    std::size_t fimDoObjeto = texto.find("endobj", d);
    if (fimDoObjeto == std::string_view::npos) fimDoObjeto = texto.size();
    const std::string_view b = texto.substr(d, fimDoObjeto - d);
    const std::size_t f = b.find("stream");
    if (f == std::string_view::npos) {
      tabela.por(n, Obj{std::string(b), std::nullopt});
      continue;
    }
    Obj o{std::string(b.substr(0, f)), std::nullopt};
    std::size_t inicio = d + f + 6;
    if (inicio < texto.size() && texto[inicio] == '\r') ++inicio;
    if (inicio < texto.size() && texto[inicio] == '\n') ++inicio;
    const std::size_t fim = texto.find("endstream", inicio);
    // Pictures never carry text: their pixels are not inflated at all.
    if (fim != std::string_view::npos && !ehImagem(o.dicionario))
      o.dados = descomprimir(o.dicionario, texto.substr(inicio, fim - inicio), orcamento);
    tabela.por(n, std::move(o));
  }
  const std::size_t diretos = tabela.itens.size();
  for (std::size_t i = 0; i < diretos; ++i) {
    const Obj& o = tabela.itens[i].second;
    if (o.dados && contem(o.dicionario, "/ObjStm")) {
      const Obj copia = o; // the table may grow under it
      abrirObjStm(copia, tabela);
    }
  }
  return tabela;
}

void utf8De(std::uint32_t cp, std::string& s) {
  if (cp >= 0xD800 && cp <= 0xDFFF) cp = 0xFFFD;
  if (cp < 0x80) {
    s += static_cast<char>(cp);
  } else if (cp < 0x800) {
    s += static_cast<char>(0xC0 | (cp >> 6));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    s += static_cast<char>(0xE0 | (cp >> 12));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (cp >> 18));
    s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string deUnidades(const std::vector<std::uint16_t>& u) {
  std::string s;
  for (std::size_t i = 0; i < u.size(); ++i) {
    std::uint32_t c = u[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < u.size() && u[i + 1] >= 0xDC00 && u[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (u[i + 1] - 0xDC00);
      ++i;
    }
    utf8De(c, s);
  }
  return s;
}

int valorHex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::vector<std::uint16_t> utf16(std::string_view hex) {
  std::vector<std::uint16_t> u;
  for (std::size_t i = 0; i + 3 <= hex.size(); i += 4) {
    std::uint32_t v = 0;
    for (std::size_t k = 0; k < 4; ++k) v = v * 16 + (i + k < hex.size() ? valorHex(hex[i + k]) : 0);
    u.push_back(static_cast<std::uint16_t>(v));
  }
  return u;
}

std::optional<std::uint32_t> codigo(std::string_view hex) {
  std::uint64_t v = 0;
  for (char c : hex) {
    v = v * 16 + static_cast<std::uint64_t>(valorHex(c));
    if (v > 0xFFFFFFFFu) return std::nullopt;
  }
  return static_cast<std::uint32_t>(v);
}

CMap lerCMap(std::string_view texto) {
  static const base::Regex reChar(R"(beginbfchar([\s\S]*?)endbfchar)");
  static const base::Regex reRange(R"(beginbfrange([\s\S]*?)endbfrange)");
  static const base::Regex reEspaco(R"(begincodespacerange([\s\S]*?)endcodespacerange)");
  static const base::Regex rePar(R"(<([0-9A-Fa-f]+)>\s*<([0-9A-Fa-f]+)>)");
  static const base::Regex reLista(R"(<([0-9A-Fa-f]+)>\s*<([0-9A-Fa-f]+)>\s*\[([\s\S]*?)\])");
  static const base::Regex reTres(R"(<([0-9A-Fa-f]+)>\s*<([0-9A-Fa-f]+)>\s*<([0-9A-Fa-f]+)>)");
  static const base::Regex reHex(R"(<([0-9A-Fa-f]+)>)");
  CMap r;
  std::uint32_t maior = 0;
  auto mapear = [&](std::uint32_t c, std::string t) {
    maior = std::max(maior, c);
    r.mapa[c] = std::move(t);
  };
  for (const auto& bloco : reChar.todas(texto)) {
    for (const auto& m : rePar.todas(bloco.grupo(1)->texto)) {
      if (auto c = codigo(m.grupo(1)->texto)) mapear(*c, deUnidades(utf16(m.grupo(2)->texto)));
    }
  }
  for (const auto& bloco : reRange.todas(texto)) {
    std::string resto = bloco.grupo(1)->texto;
    for (const auto& m : reLista.todas(resto)) {
      auto baixo = codigo(m.grupo(1)->texto);
      if (!baixo) continue;
      std::uint32_t c = *baixo;
      for (const auto& h : reHex.todas(m.grupo(3)->texto)) mapear(c++, deUnidades(utf16(h.grupo(1)->texto)));
    }
    // What the arrays took is not read again as start-form entries.
    resto = reLista.substituir(resto, " ");
    for (const auto& m : reTres.todas(resto)) {
      auto baixo = codigo(m.grupo(1)->texto), alto = codigo(m.grupo(2)->texto);
      if (!baixo || !alto || *alto < *baixo || *alto - *baixo > 65535) continue;
      const std::vector<std::uint16_t> destino = utf16(m.grupo(3)->texto);
      for (std::uint32_t c = *baixo;; ++c) {
        std::vector<std::uint16_t> u = destino;
        if (!u.empty()) u.back() = static_cast<std::uint16_t>(u.back() + (c - *baixo));
        mapear(c, deUnidades(u));
        if (c == *alto) break;
      }
    }
  }
  r.bytes = maior > 255 ? 2 : 1;
  if (auto e = reEspaco.buscar(texto)) {
    if (auto h = reHex.buscar(e->grupo(1)->texto)) {
      const std::size_t digitos = h->grupo(1)->texto.size();
      r.bytes = static_cast<int>(std::clamp<std::size_t>((digitos + 1) / 2, 1, 2));
    }
  }
  return r;
}

std::size_t unidadesUtf16(std::string_view s) {
  std::size_t n = 0;
  for (unsigned char c : s) {
    if ((c & 0xC0) != 0x80) n += c >= 0xF0 ? 2 : 1;
  }
  return n;
}

const char* winAnsi(std::uint32_t c) {
  switch (c) {
    case 145: return "‘";
    case 146: return "’";
    case 147: return "“";
    case 148: return "”";
    case 149: return "•";
    case 150: return "–";
    case 151: return "—";
    case 133: return "…";
    case 128: return "€";
    case 138: return "Š";
    case 154: return "š";
    case 153: return "™";
    default: return nullptr;
  }
}

std::string reserva(std::uint32_t c) {
  if (const char* w = winAnsi(c)) return w;
  std::string s;
  if (c > 31 || c == 9 || c == 10) utf8De(c, s);
  return s;
}

struct Fontes {
  std::unordered_map<std::string, const Mapa*> mapas;
  std::unordered_map<std::string, int> larguras;
  std::set<std::string> semMapa;
};

struct Leitor {
  explicit Leitor(const Fontes& f) : fontes(f) {}
  const Fontes& fontes;
  std::string saida;
  std::size_t unidades = 0;
  const Mapa* mapa = nullptr;
  int bytesPorCodigo = 1;
  bool semMapa = false;
  std::string ultimoNome;
  double tamanho = 12.0;
  double escala = 1.0;
  double avanco = 0.0;
  std::optional<double> ultimoX, ultimoY;
  bool terminaEmBranco = true;
  std::deque<double> janela;
  bool emLista = false;

  double alturaViva() const { return std::clamp(std::fabs(tamanho * escala), 1.0, 200.0); }

  void escrever(std::string_view peca) {
    if (peca.empty()) return;
    saida += peca;
    unidades += unidadesUtf16(peca);
    terminaEmBranco = peca.back() == ' ' || peca.back() == '\n';
  }
  void espaco() {
    if (!terminaEmBranco) escrever(" ");
  }
  void quebra() {
    if (!saida.empty() && saida.back() != '\n') escrever("\n");
  }

  void mostrar(const std::vector<std::uint8_t>& codigos, bool hex) {
    const std::size_t inicio = unidades;
    if (mapa && mapa->empty()) {
      semMapa = true;
      return;
    }
    if (!mapa) {
      if (!codigos.empty() && fontes.semMapa.count(ultimoNome)) semMapa = true;
      for (std::uint8_t c : codigos) escrever(reserva(c));
    } else {
      const std::size_t passo = static_cast<std::size_t>(bytesPorCodigo);
      for (std::size_t i = 0; i < codigos.size(); i += passo) {
        std::uint32_t c = codigos[i];
        if (passo == 2 && i + 1 < codigos.size()) c = c * 256 + codigos[i + 1];
        if (auto it = mapa->find(c); it != mapa->end()) escrever(it->second);
        else if (!(hex && passo == 2)) escrever(reserva(c));
      }
    }
    avanco += static_cast<double>(unidades - inicio) * alturaViva() * 0.5;
  }

  void operador(std::string_view op) {
    if (op == "Tf") {
      auto m = fontes.mapas.find(ultimoNome);
      mapa = m == fontes.mapas.end() ? nullptr : m->second;
      auto l = fontes.larguras.find(ultimoNome);
      bytesPorCodigo = l == fontes.larguras.end() ? 1 : l->second;
      if (!janela.empty()) tamanho = janela.back();
    } else if (op == "Td" || op == "TD") {
      if (janela.empty()) return;
      const double ty = janela.back();
      if (std::fabs(ty) > 0.01) {
        quebra();
        ultimoX.reset();
        ultimoY.reset();
        avanco = 0;
      } else if (janela.size() >= 2) {
        const double tx = janela[janela.size() - 2];
        if (tx - avanco > 0.22 * alturaViva() && !terminaEmBranco) escrever(" ");
        avanco = 0;
      }
    } else if (op == "Tm") {
      if (janela.size() != 6) return;
      escala = janela[3] == 0 ? 1.0 : janela[3];
      const double x = janela[4], y = janela[5], h = alturaViva();
      if (ultimoY && std::fabs(y - *ultimoY) > 0.3 * h) {
        quebra();
        avanco = 0;
      } else if (ultimoX) {
        if (x - *ultimoX - avanco > 0.22 * h && !terminaEmBranco) escrever(" ");
        avanco = 0;
      }
      ultimoX = x;
      ultimoY = y;
    } else if (op == "T*" || op == "ET" || op == "BT" || op == "'" || op == "\"") {
      quebra();
      ultimoX.reset();
      ultimoY.reset();
      avanco = 0;
    }
  }

  static std::pair<std::vector<std::uint8_t>, std::size_t> literal(std::string_view t, std::size_t i) {
    std::vector<std::uint8_t> c;
    int profundidade = 0;
    while (i < t.size()) {
      const char ch = t[i];
      if (ch == '(') {
        if (++profundidade >= 2) c.push_back('(');
        ++i;
      } else if (ch == ')') {
        if (profundidade == 1) return {std::move(c), i + 1};
        c.push_back(')');
        --profundidade;
        ++i;
      } else if (ch == '\\') {
        if (i + 1 >= t.size()) break;
        const char p = t[i + 1];
        switch (p) {
          case 'n': c.push_back(10); i += 2; continue;
          case 'r': c.push_back(13); i += 2; continue;
          case 't': c.push_back(9); i += 2; continue;
          case 'b': c.push_back(8); i += 2; continue;
          case 'f': c.push_back(12); i += 2; continue;
          case '\n': i += 2; continue;
          default: break;
        }
        if (p >= '0' && p <= '7') {
          std::size_t j = i + 1;
          unsigned v = 0;
          while (j < t.size() && j < i + 4 && t[j] >= '0' && t[j] <= '7') v = v * 8 + static_cast<unsigned>(t[j++] - '0');
          c.push_back(static_cast<std::uint8_t>(v & 0xFF));
          i = j;
        } else {
          c.push_back(static_cast<std::uint8_t>(p));
          i += 2;
        }
      } else {
        c.push_back(static_cast<std::uint8_t>(ch));
        ++i;
      }
    }
    return {std::move(c), t.size()};
  }

  static std::vector<std::uint8_t> hexa(std::string_view dentro) {
    std::vector<std::uint8_t> c;
    int alto = -1;
    for (char ch : dentro) {
      const int v = valorHex(ch);
      if (v < 0) continue;
      if (alto < 0) {
        alto = v;
      } else {
        c.push_back(static_cast<std::uint8_t>(alto * 16 + v));
        alto = -1;
      }
    }
    if (alto >= 0) c.push_back(static_cast<std::uint8_t>(alto * 16));
    return c;
  }

  static bool caractereDeNome(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || digito(c) || c == '#' || c == '_' || c == '.' ||
           c == '+' || c == '-';
  }
  static bool caractereDeOperador(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '*' || c == '\'' || c == '"';
  }

  // [-+]?[0-9]*\.?[0-9]+ at i; its end, or i when none.
  static std::size_t numero(std::string_view t, std::size_t i) {
    std::size_t j = i;
    if (j < t.size() && (t[j] == '-' || t[j] == '+')) ++j;
    const std::size_t a = pularDigitos(t, j);
    if (a < t.size() && t[a] == '.' && a + 1 < t.size() && digito(t[a + 1])) return pularDigitos(t, a + 1);
    return a > j ? a : i;
  }

  void ler(std::string_view t) {
    std::size_t i = 0;
    while (i < t.size()) {
      const char c = t[i];
      if (c == '(') {
        auto [codigos, depois] = literal(t, i);
        mostrar(codigos, false);
        i = depois;
      } else if (c == '[') {
        emLista = true;
        ++i;
      } else if (c == ']') {
        emLista = false;
        ++i;
      } else if (c == '<' && i + 1 < t.size() && t[i + 1] != '<') {
        const std::size_t fecha = t.find('>', i + 1);
        if (fecha == std::string_view::npos) return;
        mostrar(hexa(t.substr(i + 1, fecha - i - 1)), true);
        i = fecha + 1;
      } else if (c == '<' && i + 1 < t.size()) {
        i += 2;
      } else if (c == '/' && i + 1 < t.size() && caractereDeNome(t[i + 1])) {
        std::size_t j = i + 1;
        while (j < t.size() && caractereDeNome(t[j])) ++j;
        ultimoNome.assign(t.substr(i, j - i));
        i = j;
      } else if (const std::size_t fim = numero(t, i); fim > i) {
        double v = 0;
        const char* inicio = t.data() + i + (t[i] == '+' ? 1 : 0);
        std::from_chars(inicio, t.data() + fim, v);
        if (emLista && v <= -140 && !terminaEmBranco) espaco();
        janela.push_back(v);
        if (janela.size() > 6) janela.pop_front();
        i = fim;
      } else if (caractereDeOperador(c)) {
        std::size_t j = i + 1;
        while (j < t.size() && caractereDeOperador(t[j])) ++j;
        operador(t.substr(i, j - i));
        i = j;
      } else {
        ++i;
      }
    }
  }
};

std::string arrumar(std::string_view texto) {
  std::vector<std::string_view> linhas;
  std::size_t i = 0;
  while (i <= texto.size()) {
    std::size_t fim = texto.find_first_of("\r\n", i);
    if (fim == std::string_view::npos) fim = texto.size();
    const std::string_view linha = documentos::semBrancoNoFim(texto.substr(i, fim - i));
    i = fim + 1;
    if (linha.empty() && (linhas.empty() || linhas.back().empty())) continue;
    linhas.push_back(linha);
  }
  std::string r;
  for (std::size_t k = 0; k < linhas.size(); ++k) {
    if (k) r += '\n';
    r += linhas[k];
  }
  return base::aparar(r);
}

bool pareceTexto(std::string_view texto) {
  if (base::apararVista(texto).empty()) return false;
  std::size_t todos = 0, ruins = 0;
  for (std::size_t i = 0; i < texto.size();) {
    const unsigned char b = static_cast<unsigned char>(texto[i]);
    std::uint32_t cp = b;
    std::size_t n = 1;
    if (b >= 0xF0) n = 4, cp = b & 0x07;
    else if (b >= 0xE0) n = 3, cp = b & 0x0F;
    else if (b >= 0xC0) n = 2, cp = b & 0x1F;
    for (std::size_t k = 1; k < n && i + k < texto.size(); ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(texto[i + k]) & 0x3F);
    i += n;
    ++todos;
    if ((cp < 32 && cp != 9 && cp != 10) || (cp >= 0xE000 && cp <= 0xF8FF) || cp == 0xFFFD) ++ruins;
  }
  return static_cast<double>(ruins) / static_cast<double>(todos) < 0.08;
}

ResultadoPdf motivo(const char* m) { return {{}, std::string(m)}; }

} // namespace

ResultadoPdf extrair(std::string_view bytes) {
  if (bytes.size() < 5) return motivo("arquivo vazio");
  // Each byte stands for one character: positions found are byte offsets.
  const std::string_view texto = bytes;
  if (!texto.starts_with("%PDF")) return motivo("não parece um PDF");
  if (contem(texto.substr(texto.size() > 3000 ? texto.size() - 3000 : 0), "/Encrypt"))
    return motivo("protegido por senha");

  Orcamento orcamento;
  const Tabela tabela = lerObjetos(texto, orcamento);
  if (tabela.itens.empty()) return motivo("não consegui abrir o miolo do arquivo");

  std::unordered_map<std::int64_t, CMap> cmaps;
  for (const auto& [n, o] : tabela.itens) {
    const auto r = refDe(o.dicionario, "/ToUnicode");
    if (!r || cmaps.count(*r)) continue;
    const Obj* alvo = tabela.achar(*r);
    if (!alvo || !alvo->dados) continue;
    CMap c = lerCMap(*alvo->dados);
    if (!c.mapa.empty()) cmaps.emplace(*r, std::move(c));
  }

  Fontes fontes;
  for (const auto& [n, o] : tabela.itens) {
    if (o.dicionario.find('R') == std::string::npos) continue;
    for (const auto& m : reFontesNoDicionario().todas(o.dicionario)) {
      const Obj* f = tabela.achar(inteiro(m.grupo(2)->texto));
      const std::string_view dic = f ? std::string_view(f->dicionario) : std::string_view();
      if (!contem(dic, "/Font")) continue;
      const std::string nome = "/" + m.grupo(1)->texto;
      const auto ref = refDe(dic, "/ToUnicode");
      if (auto c = ref ? cmaps.find(*ref) : cmaps.end(); c != cmaps.end()) {
        fontes.mapas[nome] = &c->second.mapa;
        fontes.larguras[nome] = c->second.bytes;
      } else if (contem(dic, "/Type0")) {
        static const Mapa vazio;
        fontes.mapas[nome] = &vazio;
        fontes.larguras[nome] = 2;
        fontes.semMapa.insert(nome);
      } else if (contem(dic, "/Differences") || reSubconjunto().testar(dic)) {
        fontes.semMapa.insert(nome);
      }
    }
  }

  std::string todo;
  bool algumSemMapa = false;
  for (const auto& [n, o] : tabela.itens) {
    if (!o.dados || ehImagem(o.dicionario) || !contem(*o.dados, "BT")) continue;
    Leitor leitor(fontes);
    leitor.ler(*o.dados);
    algumSemMapa = algumSemMapa || leitor.semMapa;
    if (!base::apararVista(leitor.saida).empty()) {
      todo += leitor.saida;
      todo += '\n';
    }
  }

  std::string arrumado = arrumar(todo);
  if (!base::apararVista(arrumado).empty()) {
    if (!pareceTexto(arrumado)) return motivo("o texto saiu embaralhado");
    return {std::move(arrumado), std::nullopt};
  }
  return motivo(algumSemMapa ? "as letras deste PDF não trazem mapa de caracteres"
                             : "este PDF não tem texto — parece digitalizado (imagem)");
}

} // namespace leitor_pdf

ResultadoPdf PdfTexto::extrair(std::string_view bytes) { return leitor_pdf::extrair(bytes); }

} // namespace zerezi
