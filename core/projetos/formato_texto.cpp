#include "core/projetos/formato_texto.hpp"

#include <glib.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

#include "base/texto.hpp"

namespace zerezi::formato_texto {

namespace {

constexpr std::string_view kFtBom = "\xEF\xBB\xBF";
constexpr std::size_t kFtVizinhosPorPasta = 16;
// A rules file is project input: its brace groups multiply, so the work one
// pattern may cost is bounded and a hostile file cannot stall a write.
constexpr long kFtOrcamentoDoPadrao = 1L << 22;

std::string ftSemBom(std::string texto) {
  if (texto.starts_with(kFtBom)) texto.erase(0, kFtBom.size());
  return texto;
}

std::vector<std::string> ftLinhas(const std::string& texto) {
  std::vector<std::string> linhas;
  const std::string normal = normalizarQuebras(texto);
  std::size_t ini = 0;
  while (true) {
    const auto fim = normal.find('\n', ini);
    linhas.push_back(normal.substr(ini, fim == std::string::npos ? std::string::npos : fim - ini));
    if (fim == std::string::npos) break;
    ini = fim + 1;
  }
  return linhas;
}

bool ftBranco(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == '\n'; }

std::vector<std::string> ftCampos(const std::string& linha) {
  std::vector<std::string> campos;
  std::size_t i = 0;
  while (i < linha.size()) {
    while (i < linha.size() && ftBranco(linha[i])) ++i;
    std::size_t f = i;
    while (f < linha.size() && !ftBranco(linha[f])) ++f;
    if (f > i) campos.push_back(linha.substr(i, f - i));
    i = f;
  }
  return campos;
}

// "chave = valor" with blanks allowed around both, in lower case.
std::optional<std::pair<std::string, std::string>> ftChaveValor(const std::string& linha) {
  const auto igual = linha.find('=');
  if (igual == std::string::npos) return std::nullopt;
  auto aparado = [](std::string s) {
    while (!s.empty() && ftBranco(s.back())) s.pop_back();
    std::size_t i = 0;
    while (i < s.size() && ftBranco(s[i])) ++i;
    return base::minusculasAscii(s.substr(i));
  };
  return std::make_pair(aparado(linha.substr(0, igual)), aparado(linha.substr(igual + 1)));
}

// Patterns are matched over code points; an ill-formed byte stands alone.
std::vector<std::uint32_t> ftCodigos(std::string_view s) {
  std::vector<std::uint32_t> r;
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    const std::size_t n = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    const gunichar u = n > 1 && i + n <= s.size() ? g_utf8_get_char_validated(s.data() + i, static_cast<gssize>(n))
                                                  : static_cast<gunichar>(-1);
    if (n == 1 || u == static_cast<gunichar>(-1) || u == static_cast<gunichar>(-2)) {
      r.push_back(c < 0x80 ? c : 0x110000u + c);
      ++i;
    } else {
      r.push_back(u);
      i += n;
    }
  }
  return r;
}

enum class FtPeca { literal, umCaractere, noSegmento, qualquer, pastas };
struct FtToken {
  FtPeca peca;
  std::uint32_t c = 0;
};

std::vector<FtToken> ftTokens(const std::vector<std::uint32_t>& p) {
  std::vector<FtToken> r;
  for (std::size_t i = 0; i < p.size(); ++i) {
    if (p[i] == '*' && i + 1 < p.size() && p[i + 1] == '*') {
      const bool pastas = i + 2 < p.size() && p[i + 2] == '/';
      r.push_back({pastas ? FtPeca::pastas : FtPeca::qualquer});
      i += pastas ? 2 : 1;
    } else if (p[i] == '*') {
      r.push_back({FtPeca::noSegmento});
    } else if (p[i] == '?') {
      r.push_back({FtPeca::umCaractere});
    } else {
      r.push_back({FtPeca::literal, p[i]});
    }
  }
  return r;
}

// The pattern as an automaton walked over the text at once (no backtracking):
// `em[j]` stands before token j, `dentro[j]` inside a "**/" that has not yet
// reached its closing "/".
bool ftCasaInteiro(const std::vector<FtToken>& t, const std::vector<std::uint32_t>& texto) {
  const std::size_t m = t.size();
  std::vector<char> em(m + 1, 0), dentro(m + 1, 0);
  auto fechar = [&](std::vector<char>& e, std::vector<char>& d) {
    for (std::size_t j = 0; j < m; ++j) {
      if (!e[j]) continue;
      if (t[j].peca == FtPeca::noSegmento || t[j].peca == FtPeca::qualquer || t[j].peca == FtPeca::pastas) e[j + 1] = 1;
      if (t[j].peca == FtPeca::pastas) d[j] = 1;
    }
  };
  em[0] = 1;
  fechar(em, dentro);
  for (const std::uint32_t x : texto) {
    std::vector<char> novoEm(m + 1, 0), novoDentro(m + 1, 0);
    bool algum = false;
    for (std::size_t j = 0; j < m; ++j) {
      if (dentro[j]) {
        novoDentro[j] = 1;
        if (x == '/') novoEm[j + 1] = 1;
        algum = true;
      }
      if (!em[j]) continue;
      switch (t[j].peca) {
      case FtPeca::literal:
        if (x == t[j].c) novoEm[j + 1] = algum = true;
        break;
      case FtPeca::umCaractere:
        if (x != '/') novoEm[j + 1] = algum = true;
        break;
      case FtPeca::noSegmento:
        if (x != '/') novoEm[j] = algum = true;
        break;
      case FtPeca::qualquer:
        novoEm[j] = algum = true;
        break;
      case FtPeca::pastas:
        break;
      }
    }
    if (!algum) return false;
    fechar(novoEm, novoDentro);
    em.swap(novoEm);
    dentro.swap(novoDentro);
  }
  return em[m];
}

bool ftCasa(const std::string& padrao, const std::string& caminho, long& orcamento) {
  std::string p = padrao;
  const bool ancorado = p.starts_with('/');
  if (ancorado) p.erase(0, 1);
  for (auto a = p.find('{'); a != std::string::npos; a = p.find('{', a + 1)) {
    auto b = a + 1;
    while (b < p.size() && p[b] != '{' && p[b] != '}') ++b;
    if (b >= p.size() || p[b] != '}' || b == a + 1) continue;
    const std::string antes = p.substr(0, a), depois = p.substr(b + 1), dentro = p.substr(a + 1, b - a - 1);
    std::size_t ini = 0;
    while (true) {
      const auto virgula = dentro.find(',', ini);
      const auto parte = dentro.substr(ini, virgula == std::string::npos ? std::string::npos : virgula - ini);
      if (ftCasa(antes + parte + depois, caminho, orcamento)) return true;
      if (virgula == std::string::npos || orcamento <= 0) return false;
      ini = virgula + 1;
    }
  }
  orcamento -= static_cast<long>(p.size() + caminho.size() + 1);
  if (orcamento < 0) return false;
  std::string_view alvo = caminho;
  if (!ancorado && p.find('/') == std::string::npos) {
    const auto barra = alvo.find_last_of('/');
    if (barra != std::string_view::npos) alvo.remove_prefix(barra + 1);
  }
  return ftCasaInteiro(ftTokens(ftCodigos(p)), ftCodigos(alvo));
}

// Later lines override earlier ones; "!eol" and "-eol" clear the rule.
void ftAplicarAtributos(const std::string& texto, const std::string& relativo, std::optional<std::string>& regra) {
  for (const auto& linha : ftLinhas(ftSemBom(texto))) {
    const auto campos = ftCampos(base::aparar(linha));
    if (campos.size() < 2 || campos[0][0] == '#' || campos[0][0] == '!' || !_casa(campos[0], relativo)) continue;
    for (std::size_t i = 1; i < campos.size(); ++i) {
      if (campos[i] == "eol=lf") regra = "\n";
      else if (campos[i] == "eol=crlf") regra = "\r\n";
      else if (campos[i] == "!eol" || campos[i] == "-eol") regra.reset();
    }
  }
}

// A file that declares itself root drops what the folders above it said.
void ftAplicarEditor(const std::string& texto, const std::string& relativo, std::optional<std::string>& regra,
                     std::optional<bool>& bom) {
  const auto linhas = ftLinhas(ftSemBom(texto));
  for (const auto& l : linhas)
    if (ftChaveValor(base::aparar(l)) == std::make_pair(std::string("root"), std::string("true"))) {
      regra.reset();
      bom.reset();
      break;
    }
  bool aplica = false;
  for (const auto& l : linhas) {
    const std::string linha = base::aparar(l);
    if (linha.empty() || linha[0] == '#' || linha[0] == ';') continue;
    if (linha.size() >= 2 && linha.front() == '[' && linha.back() == ']') {
      aplica = _casa(linha.substr(1, linha.size() - 2), relativo);
      continue;
    }
    const auto kv = aplica ? ftChaveValor(linha) : std::nullopt;
    if (kv && kv->first == "charset") {
      // Every other charset is written without a mark.
      if (kv->second == "unset")
        bom.reset();
      else
        bom = kv->second == "utf-8-bom";
      continue;
    }
    if (!kv || kv->first != "end_of_line") continue;
    if (kv->second == "lf") regra = "\n";
    else if (kv->second == "crlf") regra = "\r\n";
    else if (kv->second == "cr") regra = "\r";
    else if (kv->second == "unset") regra.reset();
  }
}

// A path split into its root ("/", "C:\", "\\server\share\" or nothing) and
// its segments, with "." dropped and ".." applied.
struct FtCaminho {
  std::string prefixo;
  std::vector<std::string> partes;
};

FtCaminho ftNormalizar(std::string s, bool windows) {
  const char sep = windows ? '\\' : '/';
  if (windows) std::replace(s.begin(), s.end(), '/', '\\');
  FtCaminho r;
  std::size_t i = 0;
  if (windows && s.starts_with("\\\\")) {
    const auto servidor = s.find('\\', 2);
    const auto fim = servidor == std::string::npos ? std::string::npos : s.find('\\', servidor + 1);
    r.prefixo = s.substr(0, fim) + "\\";
    i = fim == std::string::npos ? s.size() : fim + 1;
  } else if (windows && s.size() >= 2 && g_ascii_isalpha(s[0]) && s[1] == ':') {
    i = s.size() > 2 && s[2] == '\\' ? 3 : 2;
    r.prefixo = s.substr(0, i);
  } else if (!s.empty() && s[0] == sep) {
    r.prefixo = std::string(1, sep);
    i = 1;
  }
  while (i <= s.size()) {
    auto f = s.find(sep, i);
    if (f == std::string::npos) f = s.size();
    const std::string seg = s.substr(i, f - i);
    if (seg == "..") {
      if (!r.partes.empty() && r.partes.back() != "..") r.partes.pop_back();
      else if (r.prefixo.empty()) r.partes.push_back(seg);
    } else if (!seg.empty() && seg != ".") {
      r.partes.push_back(seg);
    }
    i = f + 1;
  }
  return r;
}

std::string ftTexto(const FtCaminho& c, std::size_t n, char sep) {
  std::string r = c.prefixo;
  for (std::size_t i = 0; i < n && i < c.partes.size(); ++i) {
    if (i) r += sep;
    r += c.partes[i];
  }
  return r;
}

// Windows compares names without regard to the case of ASCII letters.
bool ftIgual(const std::string& a, const std::string& b, bool windows) {
  return windows ? a.size() == b.size() && g_ascii_strncasecmp(a.c_str(), b.c_str(), a.size()) == 0 : a == b;
}

bool ftDentro(const FtCaminho& raiz, const FtCaminho& c, bool windows) {
  if (!ftIgual(raiz.prefixo, c.prefixo, windows) || c.partes.size() <= raiz.partes.size()) return false;
  for (std::size_t i = 0; i < raiz.partes.size(); ++i)
    if (!ftIgual(raiz.partes[i], c.partes[i], windows) || raiz.partes[i] == "..") return false;
  return true;
}

std::string ftJuntar(const std::string& pasta, const std::string& nome, char sep) {
  if (pasta.empty()) return nome;
  return pasta.back() == sep ? pasta + nome : pasta + sep + nome;
}

std::string ftExtensao(const std::string& nome) {
  const auto pos = nome.find_last_of('.');
  return pos == std::string::npos || pos == 0 ? std::string() : nome.substr(pos);
}

} // namespace

std::string decodificarTextoComBom(const std::vector<std::uint8_t>& bytes) {
  std::string texto(bytes.begin(), bytes.end());
  if (!g_utf8_validate(texto.data(), static_cast<gssize>(texto.size()), nullptr))
    throw TextoInvalido("utf8_invalido");
  return texto;
}

std::string normalizarQuebras(const std::string& texto) {
  std::string r;
  r.reserve(texto.size());
  for (std::size_t i = 0; i < texto.size(); ++i) {
    if (texto[i] != '\r') {
      r.push_back(texto[i]);
      continue;
    }
    r.push_back('\n');
    if (i + 1 < texto.size() && texto[i + 1] == '\n') ++i;
  }
  return r;
}

std::string quebraDominante(const std::string& texto, const std::string& padrao) {
  static const std::array<const char*, 3> kQuebras{"\r\n", "\r", "\n"};
  std::array<std::size_t, 3> contas{}, primeira{};
  for (std::size_t i = 0; i < texto.size(); ++i) {
    int k;
    if (texto[i] == '\r' && i + 1 < texto.size() && texto[i + 1] == '\n') k = 0;
    else if (texto[i] == '\r') k = 1;
    else if (texto[i] == '\n') k = 2;
    else continue;
    if (contas[k]++ == 0) primeira[k] = i;
    if (k == 0) ++i;
  }
  int melhor = -1;
  for (int k = 0; k < 3; ++k) {
    if (!contas[k]) continue;
    if (melhor < 0 || contas[k] > contas[melhor] || (contas[k] == contas[melhor] && primeira[k] < primeira[melhor]))
      melhor = k;
  }
  return melhor < 0 ? padrao : kQuebras[melhor];
}

std::string formatarTexto(const std::string& texto, const std::optional<std::string>& original,
                          const std::string& padrao) {
  const bool comBom = original ? original->starts_with(kFtBom) : texto.starts_with(kFtBom);
  const std::string quebra = original ? quebraDominante(*original, padrao) : padrao;
  const std::string corpo = normalizarQuebras(ftSemBom(texto));
  std::string r = comBom ? std::string(kFtBom) : std::string();
  r.reserve(r.size() + corpo.size());
  for (const char c : corpo) {
    if (c == '\n') r += quebra;
    else r.push_back(c);
  }
  return r;
}

bool _casa(const std::string& padrao, const std::string& caminho) {
  long orcamento = kFtOrcamentoDoPadrao;
  return ftCasa(padrao, caminho, orcamento);
}

base::Tarefa<std::string> padraoDeQuebraDoProjeto(std::string caminho, LerTexto lerTexto, std::string raiz,
                                                  ListarArquivos listar, bool windows) {
  auto formato =
      formatoDeArquivoNovo(std::move(caminho), std::move(lerTexto), std::move(raiz), std::move(listar), windows);
  co_return (co_await std::move(formato)).quebra;
}

base::Tarefa<FormatoDeArquivoNovo> formatoDeArquivoNovo(std::string caminho, LerTexto lerTexto, std::string raiz,
                                                        ListarArquivos listar, bool windows) {
  const char sep = windows ? '\\' : '/';
  const FtCaminho arquivo = ftNormalizar(caminho, windows), daRaiz = ftNormalizar(raiz, windows);
  if (!ftDentro(daRaiz, arquivo, windows)) co_return FormatoDeArquivoNovo{};
  const std::size_t nRaiz = daRaiz.partes.size(), nArquivo = arquivo.partes.size();

  // From the root down, so a deeper folder's rules override a higher one's.
  std::optional<std::string> atributos, editor;
  std::optional<bool> bom;
  for (std::size_t k = nRaiz; k < nArquivo; ++k) {
    const std::string pasta = ftTexto(arquivo, k, sep);
    std::string relativo;
    for (std::size_t i = k; i < nArquivo; ++i) relativo += (i > k ? "/" : "") + arquivo.partes[i];
    std::replace(relativo.begin(), relativo.end(), '\\', '/');
    auto lerAtributos = lerTexto(ftJuntar(pasta, ".gitattributes", sep));
    const auto textoAtributos = co_await std::move(lerAtributos);
    if (textoAtributos) ftAplicarAtributos(*textoAtributos, relativo, atributos);
    auto lerEditor = lerTexto(ftJuntar(pasta, ".editorconfig", sep));
    const auto textoEditor = co_await std::move(lerEditor);
    if (textoEditor) ftAplicarEditor(*textoEditor, relativo, editor, bom);
  }
  const bool comBom = bom.value_or(false);
  if (atributos) co_return FormatoDeArquivoNovo{*atributos, comBom};
  if (editor) co_return FormatoDeArquivoNovo{*editor, comBom};

  const std::string proprio = ftTexto(arquivo, nArquivo, sep);
  const std::string extensao = ftExtensao(arquivo.partes.back());
  for (std::size_t k = nArquivo; k-- > nRaiz;) {
    auto listagem = listar(ftTexto(arquivo, k, sep));
    const auto arquivos = co_await std::move(listagem);
    std::vector<std::string> mesma, outras;
    for (const auto& a : arquivos) {
      const FtCaminho n = ftNormalizar(a, windows);
      if (n.partes.empty() || n.partes.back().starts_with('.')) continue;
      if (ftIgual(ftTexto(n, n.partes.size(), sep), proprio, windows)) continue;
      (ftExtensao(n.partes.back()) == extensao ? mesma : outras).push_back(a);
    }
    std::sort(mesma.begin(), mesma.end());
    std::sort(outras.begin(), outras.end());
    mesma.insert(mesma.end(), outras.begin(), outras.end());
    if (mesma.size() > kFtVizinhosPorPasta) mesma.resize(kFtVizinhosPorPasta);
    for (const auto& a : mesma) {
      auto leitura = lerTexto(a);
      const auto texto = co_await std::move(leitura);
      if (texto && texto->find_first_of("\r\n") != std::string::npos)
        co_return FormatoDeArquivoNovo{quebraDominante(*texto), comBom};
    }
  }
  co_return FormatoDeArquivoNovo{"\n", comBom};
}

} // namespace zerezi::formato_texto
