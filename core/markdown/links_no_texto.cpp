#include "core/markdown/links_no_texto.hpp"

#include <glib.h>

#include <algorithm>
#include <memory>

#include "base/regex.hpp"

namespace zerezi {
namespace {

// Kinds in the order they are tried at one offset; a line start (offset 0 or
// a CR or LF, which then belongs to the match) opens fences and indented lines.
const base::Regex& tokensDeLink() {
  static const base::Regex r(
      R"((?:^|[\r\n])[ ]{0,3}(?<crase>`{3,})[^`\r\n]*(?:[\s\S]*?[\r\n][ ]{0,3}\k<crase>`*[ \t]*(?=[\r\n]|$)|[\s\S]*$))"
      R"(|(?:^|[\r\n])[ ]{0,3}(?<til>~{3,})[^\r\n]*(?:[\s\S]*?[\r\n][ ]{0,3}\k<til>~*[ \t]*(?=[\r\n]|$)|[\s\S]*$))"
      R"(|(?<!`)(?<span>`+)(?!`)[\s\S]*?[^`]\k<span>(?!`))"
      R"(|!?\[(?<rotulo>[^\]\n]+)\]\s*\(\s*(?<destino><[^<>\r\n]*>|https?://(?:[^\s()]|\([^\s()]*\))+)\s*\))"
      R"(|https?://[^\s<>]+)"
      R"(|@[\p{L}\p{N}_-]+)"
      R"(|(?<indentada>(?:^|[\r\n])(?: {4}| {0,3}\t)[^\r\n]*))");
  return r;
}

bool hex(char c) { return g_ascii_isxdigit(c); }

// Characters no URI may hold as they are (controls, space, non-ASCII and a
// few delimiters) percent-encoded; a '%' that starts no escape too.
std::string codificarParaUri(std::string_view s) {
  static const std::string_view kProibidos = "\"<>\\^`{|}";
  std::string r;
  r.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    auto c = static_cast<unsigned char>(s[i]);
    const bool escape = c == '%' && i + 2 < s.size() && hex(s[i + 1]) && hex(s[i + 2]);
    if (c == '%' && !escape) {
      r += "%25";
    } else if (c <= 0x20 || c >= 0x7F || kProibidos.find(char(c)) != std::string_view::npos) {
      char b[4];
      g_snprintf(b, sizeof b, "%%%02X", c);
      r += b;
    } else {
      r += char(c);
    }
  }
  return r;
}

struct SoltarUri {
  void operator()(GUri* u) const { g_uri_unref(u); }
};
using Uri = std::unique_ptr<GUri, SoltarUri>;

Uri lerUri(std::string_view texto) {
  const std::string codificado = codificarParaUri(texto);
  return Uri(g_uri_parse(codificado.c_str(), GUriFlags(G_URI_FLAGS_ENCODED | G_URI_FLAGS_SCHEME_NORMALIZE), nullptr));
}

std::string textoDaUri(GUri* u) {
  char* s = g_uri_to_string(u);
  std::string r = s ? s : "";
  g_free(s);
  return r;
}

bool uriSegura(GUri* u) {
  if (!u) return false;
  const char* esquema = g_uri_get_scheme(u);
  const char* host = g_uri_get_host(u);
  const char* usuario = g_uri_get_userinfo(u);
  return esquema && (g_ascii_strcasecmp(esquema, "http") == 0 || g_ascii_strcasecmp(esquema, "https") == 0) &&
         host && *host && !usuario;
}

// Trailing . ! , ; : ? dropped, and a ')' that closes nothing kept inside.
std::string semPontuacaoFinal(std::string s) {
  while (!s.empty()) {
    char c = s.back();
    if (c == '.' || c == '!' || c == ',' || c == ';' || c == ':' || c == '?') {
      s.pop_back();
    } else if (c == ')') {
      std::size_t abre = 0, fecha = 0;
      for (char x : s) {
        abre += x == '(';
        fecha += x == ')';
      }
      if (fecha > abre) s.pop_back();
      else break;
    } else {
      break;
    }
  }
  return s;
}

bool entreSinais(std::string_view s) { return s.size() >= 2 && s.front() == '<' && s.back() == '>'; }

void partesForaDaCitacao(std::string_view trecho, std::vector<ParteDoTexto>& saida) {
  std::size_t pos = 0;
  auto simples = [&](std::string_view s) {
    if (!s.empty()) saida.push_back({std::string(s), std::nullopt});
  };
  for (const auto& m : tokensDeLink().todas(trecho)) {
    simples(trecho.substr(pos, m.inicio() - pos));
    pos = m.fim();
    const std::string& t = m.texto();
    const bool escapado = m.inicio() > 0 && trecho[m.inicio() - 1] == '\\';
    if (m.grupo("indentada") || t.empty() || t[0] == '`' || t[0] == '!' || escapado) {
      simples(t);
      continue;
    }
    const auto& destinoMd = m.grupo("destino");
    std::string destino = destinoMd ? destinoMd->texto : semPontuacaoFinal(t);
    if (entreSinais(destino)) destino = destino.substr(1, destino.size() - 2);
    if (!linkSeguro(destino)) {
      simples(t);
      continue;
    }
    if (destinoMd) {
      saida.push_back({m.grupo("rotulo")->texto, destino});
    } else {
      const std::string semFinal = semPontuacaoFinal(t);
      saida.push_back({destino, destino});
      simples(std::string_view(t).substr(semFinal.size()));
    }
  }
  simples(trecho.substr(pos));
}

std::string reescreverLinks(std::string_view trecho, bool arquivosLocais) {
  std::string saida;
  saida.reserve(trecho.size() + 16);
  std::size_t pos = 0;
  for (const auto& m : tokensDeLink().todas(trecho)) {
    saida.append(trecho.substr(pos, m.inicio() - pos));
    pos = m.fim();
    const auto& destinoMd = m.grupo("destino");
    const bool escapado = m.inicio() > 0 && trecho[m.inicio() - 1] == '\\';
    if (!destinoMd || m.texto()[0] == '!' || escapado) {
      saida += m.texto();
      continue;
    }
    std::string destino = destinoMd->texto;
    const bool entre = entreSinais(destino);
    if (entre) destino = destino.substr(1, destino.size() - 2);
    std::optional<std::string> resolvido;
    if (Uri u = lerUri(destino); uriSegura(u.get())) {
      resolvido = entre ? textoDaUri(u.get()) : destino;
    } else if (arquivosLocais && entre) {
      resolvido = destinoLocalMarkdown(destino);
    }
    if (!resolvido) {
      saida += m.texto();
      continue;
    }
    std::string d;
    for (char c : *resolvido) {
      if (entre && c == '(') d += "%28";
      else if (entre && c == ')') d += "%29";
      else d += c;
    }
    saida += "[" + m.grupo("rotulo")->texto + "](" + d + ")";
  }
  saida.append(trecho.substr(pos));
  return saida;
}

// Percent-encoding for a path: unreserved, sub-delimiters, ':', '@' and '/'
// stay; everything else (space, '#', '?', '%', non-ASCII) is escaped.
std::string codificarCaminho(std::string_view s) {
  static const std::string_view kMantidos = "-._~!$&'()*+,;=:@/";
  std::string r;
  for (unsigned char c : s) {
    if (g_ascii_isalnum(c) || kMantidos.find(char(c)) != std::string_view::npos) {
      r += char(c);
    } else {
      char b[4];
      g_snprintf(b, sizeof b, "%%%02X", c);
      r += b;
    }
  }
  return r;
}

bool letraDeUnidade(std::string_view s) {
  return s.size() >= 3 && g_ascii_isalpha(s[0]) && s[1] == ':' && (s[2] == '/' || s[2] == '\\');
}

std::size_t fimDoEsquema(std::string_view s) {
  if (s.empty() || !g_ascii_isalpha(s[0])) return 0;
  for (std::size_t i = 1; i < s.size(); ++i) {
    char c = s[i];
    if (c == ':') return i;
    if (!g_ascii_isalnum(c) && c != '+' && c != '-' && c != '.') return 0;
  }
  return 0;
}

// Up to three spaces, then '>' and at most one space or tab, repeated.
std::size_t profundidadeDaCitacao(std::string_view linha, std::size_t& inicioDoConteudo) {
  std::size_t profundidade = 0, pos = 0;
  for (;;) {
    std::size_t p = pos, espacos = 0;
    while (p < linha.size() && linha[p] == ' ' && espacos < 3) ++p, ++espacos;
    if (p < linha.size() && linha[p] == '>') {
      ++profundidade;
      pos = p + 1;
      if (pos < linha.size() && (linha[pos] == ' ' || linha[pos] == '\t')) ++pos;
    } else {
      break;
    }
  }
  inicioDoConteudo = pos;
  return profundidade;
}

std::size_t recuo(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && i < 3 && s[i] == ' ') ++i;
  return i;
}

// The fence run an opening line starts, or empty.
std::string abreCerca(std::string_view conteudo) {
  std::size_t i = recuo(conteudo);
  if (i >= conteudo.size() || (conteudo[i] != '`' && conteudo[i] != '~')) return {};
  const char c = conteudo[i];
  std::size_t j = i;
  while (j < conteudo.size() && conteudo[j] == c) ++j;
  if (j - i < 3) return {};
  if (c == '`' && conteudo.substr(j).find('`') != std::string_view::npos) return {};
  return std::string(conteudo.substr(i, j - i));
}

bool fechaCerca(std::string_view conteudo, const std::string& corrida) {
  std::size_t i = recuo(conteudo);
  std::size_t j = i;
  while (j < conteudo.size() && conteudo[j] == corrida[0]) ++j;
  if (j - i < corrida.size()) return false;
  for (std::size_t k = j; k < conteudo.size(); ++k)
    if (conteudo[k] != ' ' && conteudo[k] != '\t') return false;
  return true;
}

bool linhaIndentada(std::string_view conteudo) {
  if (conteudo.substr(0, 4) == "    ") return true;
  std::size_t i = recuo(conteudo);
  return i < conteudo.size() && conteudo[i] == '\t';
}

} // namespace

const char* padraoDeUrlCru() { return R"((?i)https?://[^\s<>"']+)"; }

bool linkSeguro(std::string_view destino) {
  Uri u = lerUri(destino);
  return uriSegura(u.get());
}

std::optional<std::string> linkSeguroNormalizado(std::string_view destino) {
  Uri u = lerUri(destino);
  if (!uriSegura(u.get())) return std::nullopt;
  return textoDaUri(u.get());
}

std::string hostDoEndereco(std::string_view destino) {
  Uri u = lerUri(destino);
  const char* h = u ? g_uri_get_host(u.get()) : nullptr;
  return h ? h : "";
}

std::vector<std::pair<std::size_t, std::size_t>> codigoCitado(std::string_view texto) {
  std::vector<std::pair<std::size_t, std::size_t>> faixas;
  struct Cerca {
    std::size_t inicio;
    std::size_t profundidade;
    std::string corrida;
  };
  std::optional<Cerca> citada;
  std::optional<std::string> solta;
  std::size_t ini = 0;
  while (ini < texto.size()) {
    std::size_t fimConteudo = texto.find_first_of("\r\n", ini);
    std::size_t fimLinha;
    if (fimConteudo == std::string_view::npos) {
      fimConteudo = fimLinha = texto.size();
    } else {
      fimLinha = fimConteudo + 1;
      if (texto[fimConteudo] == '\r' && fimLinha < texto.size() && texto[fimLinha] == '\n') ++fimLinha;
    }
    const std::string_view linha = texto.substr(ini, fimConteudo - ini);
    std::size_t inicioDoConteudo = 0;
    const std::size_t profundidade = profundidadeDaCitacao(linha, inicioDoConteudo);
    const std::string_view conteudo = linha.substr(inicioDoConteudo);
    const std::size_t esta = ini;
    ini = fimLinha;

    if (citada) {
      if (profundidade >= citada->profundidade) {
        if (profundidade == citada->profundidade && fechaCerca(conteudo, citada->corrida)) {
          faixas.emplace_back(citada->inicio, fimLinha);
          citada.reset();
        }
        continue;
      }
      faixas.emplace_back(citada->inicio, esta);
      citada.reset();
    }
    if (solta) {
      if (profundidade == 0 && fechaCerca(conteudo, *solta)) solta.reset();
      continue;
    }
    std::string corrida = abreCerca(conteudo);
    if (profundidade >= 1) {
      if (!corrida.empty()) citada = Cerca{esta, profundidade, corrida};
      else if (linhaIndentada(conteudo)) faixas.emplace_back(esta, fimLinha);
    } else if (!corrida.empty()) {
      solta = corrida;
    }
  }
  if (citada) faixas.emplace_back(citada->inicio, texto.size());
  return faixas;
}

std::vector<std::pair<std::size_t, std::size_t>> faixasDeCodigo(std::string_view texto) {
  auto faixas = codigoCitado(texto);
  for (const auto& m : tokensDeLink().todas(texto)) {
    if (m.grupo("crase") || m.grupo("til") || m.grupo("span") || m.grupo("indentada"))
      faixas.emplace_back(m.inicio(), m.fim());
  }
  std::sort(faixas.begin(), faixas.end());
  return faixas;
}

std::vector<ParteDoTexto> partesComLinks(std::string_view texto) {
  std::vector<ParteDoTexto> partes;
  std::size_t pos = 0;
  for (auto [a, b] : codigoCitado(texto)) {
    partesForaDaCitacao(texto.substr(pos, a - pos), partes);
    partes.push_back({std::string(texto.substr(a, b - a)), std::nullopt});
    pos = b;
  }
  partesForaDaCitacao(texto.substr(pos), partes);
  return partes;
}

std::string normalizarLinksMarkdown(std::string_view texto, bool arquivosLocais) {
  std::string saida;
  std::size_t pos = 0;
  for (auto [a, b] : codigoCitado(texto)) {
    saida += reescreverLinks(texto.substr(pos, a - pos), arquivosLocais);
    saida.append(texto.substr(a, b - a));
    pos = b;
  }
  saida += reescreverLinks(texto.substr(pos), arquivosLocais);
  return saida;
}

std::optional<std::string> destinoLocalMarkdown(std::string_view destino) {
  if (destino.empty()) return std::nullopt;
  for (unsigned char c : destino)
    if (c < 0x20) return std::nullopt;
  std::string d(destino);
  if (d[0] == '/' && letraDeUnidade(std::string_view(d).substr(1))) d.erase(0, 1);
  if (letraDeUnidade(d)) {
    std::string caminho = d;
    for (char& c : caminho)
      if (c == '\\') c = '/';
    return "file:///" + codificarCaminho(caminho);
  }
  if (fimDoEsquema(d) > 0) {
    Uri u = lerUri(d);
    if (!u) return std::nullopt;
    if (g_ascii_strcasecmp(g_uri_get_scheme(u.get()), "file") != 0) return std::nullopt;
    const char* host = g_uri_get_host(u.get());
    if (host && *host) return std::nullopt;
    return textoDaUri(u.get());
  }
  if (d.rfind("//", 0) == 0 || d.rfind("\\\\", 0) == 0) return std::nullopt;
  for (char& c : d)
    if (c == '\\') c = '/';
  return codificarCaminho(d);
}

std::pair<std::string, std::string> separarSufixoDoLink(std::string_view texto) {
  std::size_t fim = texto.size();
  auto pontuacao = [](char c) { return c == '.' || c == ',' || c == ';' || c == ':' || c == '!' || c == '?'; };
  while (fim > 0 && pontuacao(texto[fim - 1])) --fim;
  for (;;) {
    if (fim == 0) break;
    const char c = texto[fim - 1];
    const char par = c == ')' ? '(' : c == ']' ? '[' : c == '}' ? '{' : 0;
    if (!par) break;
    std::size_t abre = 0, fecha = 0;
    for (std::size_t i = 0; i < fim; ++i) {
      abre += texto[i] == par;
      fecha += texto[i] == c;
    }
    if (abre >= fecha) break;
    --fim;
  }
  return {std::string(texto.substr(0, fim)), std::string(texto.substr(fim))};
}

} // namespace zerezi
