#include "core/markdown/links_da_conversa.hpp"

#include <glib.h>

#include <array>
#include <filesystem>
#include <system_error>

#include "base/regex.hpp"
#include "base/texto.hpp"
#include "core/markdown/links_no_texto.hpp"

namespace zerezi {
namespace {

namespace fs = std::filesystem;

bool contem(std::string_view lista, std::string_view palavra) {
  std::size_t i = 0;
  while (i <= lista.size()) {
    std::size_t f = lista.find(' ', i);
    if (f == std::string_view::npos) f = lista.size();
    if (lista.substr(i, f - i) == palavra) return true;
    i = f + 1;
  }
  return false;
}

} // namespace

std::optional<std::string> uriWebSeguraDaConversa(std::string_view texto) {
  return linkSeguroNormalizado(base::aparar(texto));
}

std::string hostDoLink(std::string_view endereco) {
  std::string host = base::minusculasAscii(hostDoEndereco(base::aparar(endereco)));
  if (host.starts_with("www.")) host.erase(0, 4);
  return host;
}

std::string extensaoDoLink(std::string_view texto) {
  std::string s(texto.substr(0, texto.find_first_of("?#")));
  for (char& c : s)
    if (c == '\\') c = '/';
  const std::string_view seg = std::string_view(s).substr(s.rfind('/') == std::string::npos ? 0 : s.rfind('/') + 1);
  const std::size_t p = seg.rfind('.');
  if (p == std::string_view::npos || p == 0 || p + 1 == seg.size()) return {};
  return base::minusculasAscii(seg.substr(p + 1));
}

bool linkEhDownloadDaConversa(std::string_view destino, std::string_view rotulo) {
  static constexpr std::string_view kExtensoes =
      "7z apk csv doc docx exe gif glb jpeg jpg pdf png ppt pptx rar tar webp xls xlsx zip";
  if (const std::string e = extensaoDoLink(destino); !e.empty() && contem(kExtensoes, e)) return true;
  static const base::Regex palavras(R"(\b(?:baixar|download|salvar|instalador|arquivo)\b)", {.ignorarCaixa = true});
  return palavras.testar(rotulo);
}

std::optional<int> linhaDaReferenciaDaConversa(std::string_view destino, std::string_view rotulo) {
  static const std::array<base::Regex, 3> padroes{
      base::Regex(R"(\((?:line|linha)\s+(\d+)\))", {.ignorarCaixa = true}),
      base::Regex(R"(#[Ll](\d+))"),
      base::Regex(R"(\.[A-Za-z0-9]{1,10}:(\d+)(?::\d+)?(?:\D|$))"),
  };
  for (std::string_view texto : {rotulo, destino}) {
    for (const auto& p : padroes) {
      auto m = p.buscar(texto);
      if (!m) continue;
      const std::string& d = m->grupo(1)->texto;
      const long n = d.size() > 9 ? 0 : std::stol(d);
      if (n > 0) return int(n);
      break;
    }
  }
  return std::nullopt;
}

TipoReferenciaDaConversa tipoReferenciaDaConversa(std::string_view bruto) {
  using T = TipoReferenciaDaConversa;
  static constexpr std::string_view kConhecidas =
      "7z apk bat c cpp cs css csv dart db doc docx exe gif glb html java jpeg jpg js json md mjs pdf php png ppt "
      "pptx ps1 py rar sql sqlite svg tar ts tsx txt webp xls xlsx xml yaml yml zip";
  const std::string texto = base::aparar(bruto);
  if (const std::string e = extensaoDoLink(texto); !e.empty() && contem(kConhecidas, e))
    return e == "db" || e == "sqlite" || e == "sql" ? T::banco : T::arquivo;
  static const base::Regex prefixo(R"(^(?:db|database|banco|tabela|table|schema):)", {.ignorarCaixa = true});
  if (prefixo.testar(texto)) return T::banco;
  if (contem("mysql postgres postgresql mongodb sqlite supabase", base::minusculasAscii(texto))) return T::banco;
  const bool barra = texto.find('/') != std::string::npos, contra = texto.find('\\') != std::string::npos;
  if (texto.starts_with("/") && !contra) return T::codigo;
  if (!barra && !contra) return T::codigo;
  if (texto.find("://") != std::string::npos) return T::codigo;
  return T::pasta;
}

const char* nomeDoTipoDeReferencia(TipoReferenciaDaConversa tipo) {
  switch (tipo) {
  case TipoReferenciaDaConversa::arquivo: return "arquivo";
  case TipoReferenciaDaConversa::pasta: return "pasta";
  case TipoReferenciaDaConversa::banco: return "banco";
  case TipoReferenciaDaConversa::codigo: break;
  }
  return "codigo";
}

namespace {

// A drive letter, a colon and a slash or backslash at `i`.
bool referenciaUnidade(const std::string& d, std::size_t i) {
  return d.size() >= i + 3 && g_ascii_isalpha(d[i]) && d[i + 1] == ':' && (d[i + 2] == '/' || d[i + 2] == '\\');
}

// Percent escapes decoded; none when they are malformed or decode to NUL.
std::optional<std::string> referenciaDecodificada(const std::string& d) {
  char* c = g_uri_unescape_string(d.c_str(), nullptr);
  if (!c) return std::nullopt;
  std::string r = c;
  g_free(c);
  return r;
}

// A file address's path, read with POSIX rules: no host, query or fragment.
std::optional<std::string> referenciaDoArquivo(std::string resto) {
  if (resto.starts_with("//")) {
    const auto barra = resto.find('/', 2);
    if (barra != 2) return std::nullopt;
    resto.erase(0, 2);
  }
  if (resto.find_first_of("?#") != std::string::npos) return std::nullopt;
  return referenciaDecodificada(resto);
}

} // namespace

std::optional<std::string> caminhoDaReferencia(std::string_view bruto) {
  std::string d = base::aparar(bruto);
  if (d.size() >= 2 && d.front() == '<' && d.back() == '>') d = d.substr(1, d.size() - 2);
  if (d.empty()) return std::nullopt;
  for (unsigned char c : d)
    if (c < 32) return std::nullopt;
  if (d[0] == '/' && referenciaUnidade(d, 1)) d.erase(0, 1);
  if (referenciaUnidade(d, 0)) {
    d = referenciaDecodificada(d).value_or(d);
  } else {
    if (d.starts_with("//") || d.starts_with("\\\\")) return std::nullopt;
    // "main.cpp:12" parses with "main.cpp" as its scheme, and so names no file.
    static const base::Regex esquema(R"(^[A-Za-z][A-Za-z0-9+.-]*:)");
    if (const auto m = esquema.buscar(d)) {
      if (base::minusculasAscii(d.substr(0, m->fim() - 1)) != "file") return std::nullopt;
      auto caminho = referenciaDoArquivo(d.substr(m->fim()));
      if (!caminho) return std::nullopt;
      d = std::move(*caminho);
    } else {
      // An anchor or a query names no more of the file.
      d.erase(std::min(d.find('#'), d.size()));
      d.erase(std::min(d.find('?'), d.size()));
      d = referenciaDecodificada(d).value_or(d);
    }
  }
  static const base::Regex nota(R"(:\d+(?::\d+)?$)");
  if (auto m = nota.buscar(d)) d.erase(m->inicio());
  if (d.empty()) return std::nullopt;
  return d;
}

std::optional<std::string> referenciaDentroDoProjeto(std::string_view bruto, const std::string& raiz) {
  if (raiz.empty() || raiz[0] != '/') return std::nullopt;
  auto c = caminhoDaReferencia(bruto);
  if (!c || referenciaUnidade(*c, 0)) return std::nullopt;
  const std::string& d = *c;
  const fs::path r = fs::path(raiz).lexically_normal();
  const fs::path p = (fs::path(d).is_absolute() ? fs::path(d) : r / d).lexically_normal();
  const fs::path rel = p.lexically_relative(r);
  if (rel.empty() || *rel.begin() == "..") return std::nullopt;
  std::string s = p.string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

std::optional<std::string> caminhoDentroDaRaiz(const std::string& candidato, const std::string& raiz) {
  std::error_code e;
  const fs::path raizReal = fs::canonical(raiz, e);
  if (e) return std::nullopt;
  const auto estado = fs::symlink_status(candidato, e);
  if (e && e != std::errc::no_such_file_or_directory) return std::nullopt;
  if (!fs::exists(estado)) {
    // A dangling link still points somewhere: follow what it can.
    if (fs::is_symlink(estado)) return std::nullopt;
    // Its existing parents may still be links out of the project.
    fs::path pai = fs::path(candidato).parent_path();
    while (!pai.empty() && !fs::exists(pai, e)) pai = pai.parent_path();
    const fs::path paiReal = fs::canonical(pai, e);
    if (e) return std::nullopt;
    const fs::path rel = paiReal.lexically_relative(raizReal);
    if (rel.empty() || *rel.begin() == "..") return std::nullopt;
    return candidato;
  }
  const fs::path real = fs::canonical(candidato, e);
  if (e) return std::nullopt;
  const fs::path rel = real.lexically_relative(raizReal);
  if (rel.empty() || *rel.begin() == "..") return std::nullopt;
  return candidato;
}

} // namespace zerezi
