#include "core/inteligencia/regras_de_ignorar.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <unordered_set>

#include "base/texto.hpp"
#include "core/inteligencia/analise_de_codigo.hpp"

namespace zerezi::indice {

namespace {

const std::unordered_set<std::string_view>& pastasSempreIgnoradas() {
  static const std::unordered_set<std::string_view> p{".git",  ".dart_tool", ".idea",    ".vscode",
                                                      ".zerezi", "node_modules", "build", "dist",
                                                      "coverage", "vendor", "__pycache__", ".next"};
  return p;
}

const std::unordered_set<std::string_view>& extensoesIgnoradas() {
  static const std::unordered_set<std::string_view> e{".pem", ".key", ".p12", ".pfx", ".keystore", ".jks",
                                                      ".sqlite", ".db", ".exe", ".dll", ".so", ".dylib",
                                                      ".apk", ".zip", ".tar", ".gz", ".7z", ".png",
                                                      ".jpg", ".jpeg", ".gif", ".webp", ".pdf"};
  return e;
}

// An unreadable or non-UTF-8 file stops at what was read before: nothing.
bool lerTexto(const std::string& caminho, std::string& texto) {
  std::ifstream f(caminho, std::ios::binary);
  if (!f) return false;
  texto.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  return !f.bad() && base::utf8SemReparo(texto);
}

} // namespace

bool _pastaSempreIgnorada(std::string_view nome) { return pastasSempreIgnoradas().contains(nome); }

std::string _glob(std::string_view entrada) {
  std::string padrao(entrada);
  std::replace(padrao.begin(), padrao.end(), '\\', '/');
  const bool pasta = padrao.ends_with('/');
  if (pasta) padrao.pop_back();
  const bool ancorado = padrao.starts_with('/');
  if (ancorado) padrao.erase(0, 1);
  std::string r = ancorado || padrao.find('/') != std::string::npos ? "^" : "(^|.*/)";
  for (std::size_t i = 0; i < padrao.size(); ++i) {
    const char c = padrao[i];
    if (c == '*' && i + 1 < padrao.size() && padrao[i + 1] == '*') {
      r += ".*";
      ++i;
    } else if (c == '*') {
      r += "[^/]*";
    } else if (c == '?') {
      r += "[^/]";
    } else if (std::string_view(".+()[]{}^$|").find(c) != std::string_view::npos) {
      r += '\\';
      r += c;
    } else {
      r += c;
    }
  }
  r += pasta ? "(/.*)?$" : "$";
  return r;
}

void Ignorador::acrescentarLinhas(std::string_view texto) {
  std::size_t inicio = 0;
  while (inicio <= texto.size()) {
    std::size_t fim = texto.find('\n', inicio);
    if (fim == std::string_view::npos) fim = texto.size();
    const std::string linha = base::aparar(texto.substr(inicio, fim - inicio));
    inicio = fim + 1;
    if (linha.empty() || linha.starts_with('#')) continue;
    const bool negar = linha.starts_with('!');
    try {
      regras.push_back({negar, base::Regex(_glob(negar ? std::string_view(linha).substr(1) : std::string_view(linha)))});
    } catch (const base::ErroDeRegex&) {
      return;
    }
  }
}

Ignorador Ignorador::criar(const std::string& raiz) {
  Ignorador r;
  for (const char* nome : {"/.gitignore", "/.zereziignore"}) {
    std::string texto;
    if (lerTexto(raiz + nome, texto)) r.acrescentarLinhas(texto);
  }
  return r;
}

bool Ignorador::ignora(std::string_view caminho) const {
  bool fora = false;
  for (const auto& regra : regras)
    if (regra.regex.testar(caminho)) fora = !regra.negar;
  return fora;
}

bool _deveIgnorar(std::string_view entrada, const Ignorador& ignorador) {
  std::string caminho(entrada);
  std::replace(caminho.begin(), caminho.end(), '\\', '/');
  std::size_t inicio = 0;
  while (inicio <= caminho.size()) {
    std::size_t fim = caminho.find('/', inicio);
    if (fim == std::string::npos) fim = caminho.size();
    if (_pastaSempreIgnorada(std::string_view(caminho).substr(inicio, fim - inicio))) return true;
    inicio = fim + 1;
  }
  const std::string nome = _minusculo(_nomeDoArquivo(caminho));
  if (nome == ".env" || nome.starts_with(".env.") || nome == "credentials" || nome.starts_with("credentials.") ||
      nome.find("secret") != std::string::npos || nome == "id_rsa" || nome == "id_ed25519")
    return true;
  if (extensoesIgnoradas().contains(_extensao(nome))) return true;
  return ignorador.ignora(caminho);
}

} // namespace zerezi::indice
