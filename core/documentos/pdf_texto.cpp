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
#include <unordered_set>
#include <vector>

#include "base/regex.hpp"
#include "base/texto.hpp"
#include "core/documentos/leitura_em_bytes.hpp"
#include "core/documentos/pdf_mapa_de_caracteres.hpp"

namespace zerezi {

bool ResultadoPdf::ok() const { return !erro && !base::apararVista(texto).empty(); }

// Named, so that a unity batch with the other readers stays unambiguous.
namespace leitor_pdf {
namespace {

// A small file may still inflate this much; past it, 64 times its size.
constexpr std::size_t kPisoPorArquivo = 32u << 20;
constexpr std::size_t kVezesOArquivo = 64;
// What the ToUnicode maps of one file may hold: some 25 maps of the whole
// two-byte code space, more than any real file carries.
constexpr std::size_t kTetoDosMapas = 32u << 20;

// How a stream's bytes in the file become its data.
enum class Dados : std::uint8_t { nenhum, crus, zlib, deflate };

// Every piece of text here is a view into the file or into an object
// stream's inflated data, which the object keeps.
struct Obj {
  std::string_view dicionario;
  std::string_view fluxo;
  Dados dados = Dados::nenhum;
  // Whether the data hold "BT", seen while they were inflated.
  bool temBT = false;
  std::unique_ptr<const std::string> inflado;
};

// Object numbers in the order they were first seen; a later definition
// takes the earlier one's place.
struct Tabela {
  std::vector<std::pair<std::int64_t, Obj>> itens;
  std::unordered_map<std::int64_t, std::size_t> indice;

  // The object's place in the list.
  std::size_t por(std::int64_t n, Obj o) {
    auto [it, novo] = indice.emplace(n, itens.size());
    if (novo) itens.emplace_back(n, std::move(o));
    else itens[it->second].second = std::move(o);
    return it->second;
  }
  const Obj* achar(std::int64_t n) const {
    auto it = indice.find(n);
    return it == indice.end() ? nullptr : &itens[it->second].second;
  }
};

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
bool dePalavra(char c) { return digito(c) || c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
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

// The next occurrence of a word at or after a position that only grows:
// each stretch of the file is searched once, however many objects ask.
class Busca {
public:
  Busca(std::string_view texto, std::string_view agulha) : texto_(texto), agulha_(agulha) {}
  std::size_t depois(std::size_t p) {
    if (!feita_ || p < desde_ || (achado_ != std::string_view::npos && achado_ < p)) achado_ = texto_.find(agulha_, p);
    desde_ = p;
    feita_ = true;
    return achado_;
  }

private:
  std::string_view texto_, agulha_;
  std::size_t desde_ = 0, achado_ = std::string_view::npos;
  bool feita_ = false;
};

struct Cabecalho {
  std::size_t inicio, fim;
  std::string_view numero;
};

// The first (\d+)\s+(\d+)\s+obj\b that starts at or after `desde`, found by
// its "obj" and read backwards: a run of digits can make a pattern search
// start again at each of its digits.
std::optional<Cabecalho> cabecalho(std::string_view t, std::size_t desde) {
  auto voltar = [&](std::size_t fim, bool (*classe)(char)) {
    while (fim > desde && classe(t[fim - 1])) --fim;
    return fim;
  };
  for (std::size_t q = t.find("obj", desde); q != std::string_view::npos; q = t.find("obj", q + 1)) {
    if (q + 3 < t.size() && dePalavra(t[q + 3])) continue;
    const std::size_t b2 = voltar(q, branco);
    if (b2 == q) continue;
    const std::size_t d2 = voltar(b2, digito);
    if (d2 == b2) continue;
    const std::size_t b1 = voltar(d2, branco);
    if (b1 == d2) continue;
    const std::size_t d1 = voltar(b1, digito);
    if (d1 == b1) continue;
    return Cabecalho{d1, q + 3, t.substr(d1, b1 - d1)};
  }
  return std::nullopt;
}

// What the streams of one file may still inflate to.
struct Orcamento {
  std::size_t inflar;
  std::size_t mapas = kTetoDosMapas;
  // The text read out of the content streams, half of what may be inflated:
  // a map can make one code many letters.
  std::size_t texto;

  explicit Orcamento(std::size_t tamanhoDoArquivo)
      : inflar(std::min(PdfTexto::kTetoPorArquivo,
                        std::max(kPisoPorArquivo, tamanhoDoArquivo > PdfTexto::kTetoPorArquivo / kVezesOArquivo
                                                      ? PdfTexto::kTetoPorArquivo
                                                      : tamanhoDoArquivo * kVezesOArquivo))),
        texto(inflar / 2) {}
};

// Inflates `entrada`, handing each piece to `peca`; false when the bytes are
// not of that format. `restante` is the file's budget.
template <typename F>
bool inflar(std::string_view entrada, GZlibCompressorFormat formato, std::size_t& restante, F&& peca) {
  GZlibDecompressor* d = g_zlib_decompressor_new(formato);
  std::unique_ptr<GZlibDecompressor, decltype(&g_object_unref)> dono(d, g_object_unref);
  std::size_t lido = 0, total = 0;
  char bloco[65536];
  for (;;) {
    gsize leu = 0, escreveu = 0;
    GError* erro = nullptr;
    const GConverterResult r =
        g_converter_convert(G_CONVERTER(d), entrada.data() + lido, entrada.size() - lido, bloco, sizeof bloco,
                            G_CONVERTER_INPUT_AT_END, &leu, &escreveu, &erro);
    if (r == G_CONVERTER_ERROR) {
      g_clear_error(&erro);
      return false;
    }
    lido += leu;
    if (total + escreveu > PdfTexto::kTetoPorFluxo || escreveu > restante)
      throw ErroDeTetoDoPdf("fluxo do PDF grande demais ao descomprimir");
    total += escreveu;
    restante -= escreveu;
    peca(std::string_view(bloco, escreveu));
    if (r == G_CONVERTER_FINISHED) return true;
    if (leu == 0 && escreveu == 0) return false;
  }
}

// First reading of a stream: how its data decode, charged to the file's
// budget, and whether they hold "BT". Only an object stream keeps what it
// inflates; the others are inflated again when read, one at a time.
void examinar(Obj& o, Orcamento& orcamento) {
  const std::string_view bytes = o.fluxo;
  if (bytes.empty()) return;
  if (contem(o.dicionario, "/FlateDecode")) {
    const bool guardar = contem(o.dicionario, "/ObjStm");
    std::string inflado;
    char anterior = 0;
    auto peca = [&](std::string_view p) {
      if (p.empty()) return;
      if (!o.temBT) o.temBT = contem(p, "BT") || (anterior == 'B' && p.front() == 'T');
      anterior = p.back();
      if (guardar) inflado += p;
    };
    auto tentar = [&](GZlibCompressorFormat formato, Dados dados) {
      o.temBT = false;
      anterior = 0;
      inflado.clear();
      if (!inflar(bytes, formato, orcamento.inflar, peca)) return false;
      o.dados = dados;
      if (guardar) o.inflado = std::make_unique<const std::string>(std::move(inflado));
      return true;
    };
    const std::size_t antes = orcamento.inflar;
    if (tentar(G_ZLIB_COMPRESSOR_FORMAT_ZLIB, Dados::zlib)) return;
    orcamento.inflar = antes; // a failed attempt keeps nothing
    if (!tentar(G_ZLIB_COMPRESSOR_FORMAT_RAW, Dados::deflate)) o.temBT = false;
    return;
  }
  if (contem(o.dicionario, "/Filter")) return;
  o.dados = Dados::crus;
  o.temBT = contem(bytes, "BT");
}

// The data of a stream examined before: the file's bytes, what its object
// stream kept, or inflated again into `guarda`.
std::string_view dadosDe(const Obj& o, std::string& guarda) {
  if (o.dados == Dados::crus) return o.fluxo;
  if (o.inflado) return *o.inflado;
  guarda.clear();
  std::size_t restante = PdfTexto::kTetoPorFluxo;
  inflar(o.fluxo, o.dados == Dados::zlib ? G_ZLIB_COMPRESSOR_FORMAT_ZLIB : G_ZLIB_COMPRESSOR_FORMAT_RAW, restante,
         [&](std::string_view p) { guarda += p; });
  return guarda;
}

bool ehImagem(std::string_view dicionario) {
  return contem(dicionario, "/Subtype /Image") || contem(dicionario, "/Subtype/Image");
}

void abrirObjStm(std::string_view dicionario, std::string_view t, Tabela& tabela) {
  const auto n = inteiroDe(dicionario, "/N");
  const auto primeiro = inteiroDe(dicionario, "/First");
  if (!n || !primeiro) return;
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
  // Objects come in the order of their offsets; one that would begin inside
  // the one before is damage, and skipped, or a few offsets could have every
  // object span the whole stream.
  std::size_t fimDoAnterior = 0;
  for (std::size_t i = 0; i + 1 < fichas.size() && static_cast<std::int64_t>(i / 2) < *n; i += 2) {
    const auto numero = comoInteiro(fichas[i]);
    const auto desloc = comoInteiro(fichas[i + 1]);
    if (!numero || !desloc || *desloc < 0) continue;
    if (static_cast<std::uint64_t>(*desloc) >= t.size() - first) continue;
    const std::size_t inicio = first + static_cast<std::size_t>(*desloc);
    if (inicio < fimDoAnterior) continue;
    std::size_t fim = t.size();
    if (i + 3 < fichas.size()) {
      if (auto prox = comoInteiro(fichas[i + 3]); prox && *prox >= 0)
        fim = static_cast<std::uint64_t>(*prox) >= t.size() - first
                  ? t.size()
                  : std::max(first + static_cast<std::size_t>(*prox), inicio);
    }
    if (!tabela.achar(*numero)) {
      tabela.por(*numero, Obj{t.substr(inicio, fim - inicio), {}, Dados::nenhum, false, nullptr});
      fimDoAnterior = fim;
    }
  }
}

// Every object of the file. An object's text ends at its "endobj" or at
// the next object's header; a stream whose data end at the same
// "endstream" as a later one's ends at the next header too (its
// "endstream" was lost, or its "stream" was damage). Nothing is read twice,
// so a file of headers without ends costs its size, not its size squared.
Tabela lerObjetos(std::string_view texto, Orcamento& orcamento) {
  Tabela tabela;
  Busca endobj(texto, "endobj"), stream(texto, "stream"), endstream(texto, "endstream");
  // The last stream read, examined once the next one shows where its data end.
  struct Pendente {
    std::size_t lugar;
    const char* fluxo;
    std::size_t fim, proximoCabecalho;
  };
  std::optional<Pendente> pendente;
  auto resolver = [&](std::size_t fimDoProximo) {
    if (!pendente) return;
    Obj& o = tabela.itens[pendente->lugar].second;
    // An object of the same number may have taken its place since.
    if (o.fluxo.data() == pendente->fluxo) {
      if (fimDoProximo == pendente->fim) {
        const auto inicio = static_cast<std::size_t>(o.fluxo.data() - texto.data());
        o.fluxo = o.fluxo.substr(0, std::max(pendente->proximoCabecalho, inicio) - inicio);
      }
      // Pictures never carry text: their pixels are not inflated at all.
      if (!ehImagem(o.dicionario)) examinar(o, orcamento);
    }
    pendente.reset();
  };
  for (std::optional<Cabecalho> atual = cabecalho(texto, 0); atual;) {
    const std::int64_t n = inteiro(atual->numero);
    const std::size_t d = atual->fim;
    std::optional<Cabecalho> seguinte = cabecalho(texto, d);
    const std::size_t fimDoObjeto =
        std::min({endobj.depois(d), seguinte ? seguinte->inicio : texto.size(), texto.size()});
    const std::size_t f = stream.depois(d);
    if (f == std::string_view::npos || f + 6 > fimDoObjeto) {
      tabela.por(n, Obj{texto.substr(d, fimDoObjeto - d), {}, Dados::nenhum, false, nullptr});
    } else {
      Obj o{texto.substr(d, f - d), {}, Dados::nenhum, false, nullptr};
      std::size_t inicio = f + 6;
      if (inicio < texto.size() && texto[inicio] == '\r') ++inicio;
      if (inicio < texto.size() && texto[inicio] == '\n') ++inicio;
      const std::size_t fim = endstream.depois(inicio);
      if (fim == std::string_view::npos) {
        tabela.por(n, std::move(o));
      } else {
        resolver(fim);
        o.fluxo = texto.substr(inicio, fim - inicio);
        const char* fluxo = o.fluxo.data();
        pendente = Pendente{tabela.por(n, std::move(o)), fluxo, fim, seguinte ? seguinte->inicio : texto.size()};
      }
    }
    atual = std::move(seguinte);
  }
  resolver(std::string_view::npos);
  const std::size_t diretos = tabela.itens.size();
  for (std::size_t i = 0; i < diretos; ++i) {
    const Obj& o = tabela.itens[i].second;
    if (o.dados == Dados::nenhum || !contem(o.dicionario, "/ObjStm")) continue;
    // The table may grow under it; the views stay, the data being the
    // file's or kept by the object on the heap since its first reading.
    if (o.dados != Dados::crus && !o.inflado) continue;
    const std::string_view dicionario = o.dicionario, dados = o.inflado ? *o.inflado : o.fluxo;
    abrirObjStm(dicionario, dados, tabela);
  }
  return tabela;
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
  std::unordered_map<std::string, const MapaDeCodigos*> mapas;
  std::unordered_map<std::string, int> larguras;
  std::set<std::string> semMapa;
};

struct Leitor {
  Leitor(const Fontes& f, std::size_t& restante) : fontes(f), restante(restante) {}
  const Fontes& fontes;
  std::size_t& restante;
  std::string saida;
  std::size_t unidades = 0;
  const MapaDeCodigos* mapa = nullptr;
  int bytesPorCodigo = 1;
  bool semMapa = false;
  std::string ultimoNome;
  // What the fonts say of the last name, looked up once per name read: a
  // long name shown with many times must not be hashed each time.
  const MapaDeCodigos* mapaDoNome = nullptr;
  int larguraDoNome = 1;
  bool nomeSemMapa = false;
  double tamanho = 12.0;
  double escala = 1.0;
  double avanco = 0.0;
  std::optional<double> ultimoX, ultimoY;
  bool terminaEmBranco = true;
  std::deque<double> janela;
  bool emLista = false;

  void nomear(std::string_view nome) {
    ultimoNome.assign(nome);
    auto m = fontes.mapas.find(ultimoNome);
    mapaDoNome = m == fontes.mapas.end() ? nullptr : m->second;
    auto l = fontes.larguras.find(ultimoNome);
    larguraDoNome = l == fontes.larguras.end() ? 1 : l->second;
    nomeSemMapa = fontes.semMapa.count(ultimoNome) > 0;
  }

  double alturaViva() const { return std::clamp(std::fabs(tamanho * escala), 1.0, 200.0); }

  void escrever(std::string_view peca) {
    if (peca.empty()) return;
    if (peca.size() > restante) throw ErroDeTetoDoPdf("texto do PDF grande demais");
    restante -= peca.size();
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
    if (mapa && mapa->vazio()) {
      semMapa = true;
      return;
    }
    if (!mapa) {
      if (!codigos.empty() && nomeSemMapa) semMapa = true;
      for (std::uint8_t c : codigos) escrever(reserva(c));
    } else {
      const std::size_t passo = static_cast<std::size_t>(bytesPorCodigo);
      for (std::size_t i = 0; i < codigos.size(); i += passo) {
        std::uint32_t c = codigos[i];
        if (passo == 2 && i + 1 < codigos.size()) c = c * 256 + codigos[i + 1];
        if (auto t = mapa->achar(c)) escrever(*t);
        else if (!(hex && passo == 2)) escrever(reserva(c));
      }
    }
    avanco += static_cast<double>(unidades - inicio) * alturaViva() * 0.5;
  }

  void operador(std::string_view op) {
    if (op == "Tf") {
      mapa = mapaDoNome;
      bytesPorCodigo = larguraDoNome;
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
        nomear(t.substr(i, j - i));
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

  Orcamento orcamento(bytes.size());
  const Tabela tabela = lerObjetos(texto, orcamento);
  if (tabela.itens.empty()) return motivo("não consegui abrir o miolo do arquivo");

  // Each map is read once, however many objects name it.
  std::unordered_map<std::int64_t, CMap> cmaps;
  std::unordered_set<std::int64_t> vistos;
  std::string guarda;
  for (const auto& [n, o] : tabela.itens) {
    const auto r = refDe(o.dicionario, "/ToUnicode");
    if (!r || !vistos.insert(*r).second) continue;
    const Obj* alvo = tabela.achar(*r);
    if (!alvo || alvo->dados == Dados::nenhum) continue;
    CMap c = lerCMap(dadosDe(*alvo, guarda), orcamento.mapas);
    if (!c.mapa.vazio()) cmaps.emplace(*r, std::move(c));
  }

  // What each font object says, judged once however many names point at it.
  struct Fonte {
    bool ehFonte = false, type0 = false, semMapa = false;
    std::optional<std::int64_t> toUnicode;
  };
  std::unordered_map<std::int64_t, Fonte> julgadas;
  auto julgar = [&](std::int64_t k) -> const Fonte& {
    auto [it, nova] = julgadas.try_emplace(k);
    if (!nova) return it->second;
    const Obj* f = tabela.achar(k);
    const std::string_view dic = f ? f->dicionario : std::string_view();
    Fonte& j = it->second;
    j.ehFonte = contem(dic, "/Font");
    if (!j.ehFonte) return j;
    j.toUnicode = refDe(dic, "/ToUnicode");
    j.type0 = contem(dic, "/Type0");
    j.semMapa = contem(dic, "/Differences") || reSubconjunto().testar(dic);
    return j;
  };
  Fontes fontes;
  static const MapaDeCodigos vazio;
  for (const auto& [n, o] : tabela.itens) {
    if (o.dicionario.find('R') == std::string::npos) continue;
    for (const auto& m : reFontesNoDicionario().todas(o.dicionario)) {
      const Fonte& f = julgar(inteiro(m.grupo(2)->texto));
      if (!f.ehFonte) continue;
      const std::string nome = "/" + m.grupo(1)->texto;
      if (auto c = f.toUnicode ? cmaps.find(*f.toUnicode) : cmaps.end(); c != cmaps.end()) {
        fontes.mapas[nome] = &c->second.mapa;
        fontes.larguras[nome] = c->second.bytes;
      } else if (f.type0) {
        fontes.mapas[nome] = &vazio;
        fontes.larguras[nome] = 2;
        fontes.semMapa.insert(nome);
      } else if (f.semMapa) {
        fontes.semMapa.insert(nome);
      }
    }
  }

  // One stream's data in memory at a time.
  std::string todo;
  bool algumSemMapa = false;
  for (const auto& [n, o] : tabela.itens) {
    if (o.dados == Dados::nenhum || !o.temBT || ehImagem(o.dicionario)) continue;
    Leitor leitor(fontes, orcamento.texto);
    leitor.ler(dadosDe(o, guarda));
    algumSemMapa = algumSemMapa || leitor.semMapa;
    if (!base::apararVista(leitor.saida).empty()) {
      todo += leitor.saida;
      todo += '\n';
    }
  }
  guarda = std::string();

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
