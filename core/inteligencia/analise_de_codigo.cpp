#include "core/inteligencia/analise_de_codigo.hpp"

#include <algorithm>
#include <set>
#include <unordered_map>

#include "base/regex.hpp"
#include "base/texto.hpp"

namespace zerezi::indice {

namespace {

const std::unordered_map<std::string, std::string>& linguagensPorExtensao() {
  static const std::unordered_map<std::string, std::string> tabela = [] {
    std::unordered_map<std::string, std::string> t;
    auto por = [&](std::initializer_list<const char*> extensoes, const char* linguagem) {
      for (const char* e : extensoes) t.emplace(e, linguagem);
    };
    por({".dart"}, "Dart");
    por({".ts", ".tsx"}, "TypeScript");
    por({".js", ".jsx", ".mjs", ".cjs"}, "JavaScript");
    por({".py"}, "Python");
    por({".php"}, "PHP");
    por({".rs"}, "Rust");
    por({".go"}, "Go");
    por({".java"}, "Java");
    por({".kt", ".kts"}, "Kotlin");
    por({".cs"}, "C#");
    por({".c", ".h"}, "C");
    por({".cc", ".cpp", ".cxx", ".hpp"}, "C++");
    por({".swift"}, "Swift");
    por({".rb"}, "Ruby");
    por({".html", ".htm"}, "HTML");
    por({".css", ".scss", ".sass"}, "CSS");
    por({".sql"}, "SQL");
    por({".sh", ".bash", ".zsh"}, "Shell");
    por({".ps1"}, "PowerShell");
    por({".yaml", ".yml"}, "YAML");
    por({".json"}, "JSON");
    por({".md"}, "Markdown");
    return t;
  }();
  return tabela;
}

const base::OpcoesDeRegex kMultilinha{.ignorarCaixa = false, .multilinha = true, .pontoTudo = false};

struct PadraoDeSimbolo {
  base::Regex regex;
  bool comTipo; // group 1 is the kind, group 2 the name; else the kind is "função"
};

const std::vector<PadraoDeSimbolo>& padroesDeSimbolo() {
  static const std::vector<PadraoDeSimbolo> p{
      {base::Regex(R"(^\s*(?:abstract\s+|sealed\s+)?(class|enum|mixin|extension|interface|trait|typedef|type)\s+([A-Za-z_$][\w$]*))",
                   kMultilinha),
       true},
      {base::Regex(R"(^\s*(?:export\s+)?(?:async\s+)?(function|def|fn|func)\s+([A-Za-z_$][\w$]*))", kMultilinha), true},
      {base::Regex(R"(^\s*(?:export\s+)?(?:const|final|let|var)\s+([A-Za-z_$][\w$]*)\s*=\s*(?:async\s*)?\(?[^=\n]*\)?\s*=>)",
                   kMultilinha),
       false},
  };
  return p;
}

const std::vector<base::Regex>& padroesDeImportacao(std::string_view linguagem) {
  static const std::vector<base::Regex> dart{base::Regex(R"(^\s*(?:import|export|part)\s+['"]([^'"]+))", kMultilinha)};
  static const std::vector<base::Regex> js{base::Regex(R"((?:from\s+|require\s*\(\s*)['"]([^'"]+))"),
                                           base::Regex(R"(^\s*import\s+['"]([^'"]+))", kMultilinha)};
  static const std::vector<base::Regex> python{base::Regex(R"(^\s*from\s+([\w.]+)\s+import\s+)", kMultilinha),
                                               base::Regex(R"(^\s*import\s+([\w.]+))", kMultilinha)};
  static const std::vector<base::Regex> go{base::Regex(R"(['"]([^'"]+)['"])")};
  static const std::vector<base::Regex> php{base::Regex(R"((?:require|include)(?:_once)?\s*\(?\s*['"]([^'"]+))")};
  static const std::vector<base::Regex> nenhum;
  if (linguagem == "Dart") return dart;
  if (linguagem == "JavaScript" || linguagem == "TypeScript") return js;
  if (linguagem == "Python") return python;
  if (linguagem == "Go") return go;
  if (linguagem == "PHP") return php;
  return nenhum;
}

// A byte-order mark would hide the first line from "^\s*": JavaScript's \s
// takes it, ours does not.
std::string_view semBom(std::string_view texto) {
  return texto.starts_with("\xEF\xBB\xBF") ? texto.substr(3) : texto;
}

} // namespace

std::string _minusculo(std::string_view texto) {
  std::string r;
  r.reserve(texto.size());
  std::size_t i = 0;
  while (i < texto.size()) {
    const char c = texto[i];
    if (static_cast<unsigned char>(c) < 0x80) {
      r += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
      ++i;
      continue;
    }
    // A run of other characters (a whole word of a cased script) at once.
    std::size_t fim = i;
    while (fim < texto.size() && static_cast<unsigned char>(texto[fim]) >= 0x80) ++fim;
    const std::string_view trecho = texto.substr(i, fim - i);
    if (trecho == "\xC2\xB7") r += trecho; // the " · " of every symbol
    else r += base::minusculas(trecho);
    i = fim;
  }
  return r;
}

std::string _nomeDoArquivo(std::string_view caminho) {
  const std::size_t barra = caminho.find_last_of("/\\");
  return std::string(barra == std::string_view::npos ? caminho : caminho.substr(barra + 1));
}

std::string _extensao(std::string_view nome) {
  const std::size_t ponto = nome.rfind('.');
  if (ponto == std::string_view::npos || ponto == 0) return {};
  return std::string(nome.substr(ponto));
}

std::string _linguagem(std::string_view caminho) {
  const std::string nome = _minusculo(_nomeDoArquivo(caminho));
  if (nome == "dockerfile") return "Dockerfile";
  const auto& tabela = linguagensPorExtensao();
  auto it = tabela.find(_extensao(nome));
  return it == tabela.end() ? std::string() : it->second;
}

bool _ehTeste(std::string_view caminho) {
  std::string p = _minusculo(caminho);
  std::replace(p.begin(), p.end(), '\\', '/');
  // A root "tests/" folder is the most common place for tests of all.
  if (p.starts_with("test/") || p.starts_with("tests/") || p.find("/test/") != std::string::npos ||
      p.find("/tests/") != std::string::npos)
    return true;
  const std::string nome = _nomeDoArquivo(p);
  for (const char* fim : {"_test.dart", "_test.py", ".test.js", ".spec.ts"})
    if (nome.ends_with(fim)) return true;
  return false;
}

std::vector<std::string> _simbolos(std::string_view texto, std::string_view linguagem) {
  std::vector<std::string> r;
  if (linguagem.empty() || linguagem == "JSON" || linguagem == "YAML" || linguagem == "Markdown") return r;
  texto = semBom(texto);
  for (const auto& padrao : padroesDeSimbolo()) {
    std::size_t pos = 0, linha = 1, contadoAte = 0;
    while (r.size() < kMaximoDeSimbolos && pos <= texto.size()) {
      auto m = padrao.regex.buscar(texto, pos);
      if (!m) break;
      linha += static_cast<std::size_t>(std::count(texto.begin() + static_cast<std::ptrdiff_t>(contadoAte),
                                                   texto.begin() + static_cast<std::ptrdiff_t>(m->inicio()), '\n'));
      contadoAte = m->inicio();
      pos = m->fim() > m->inicio() ? m->fim() : m->inicio() + 1;
      const auto& nome = padrao.comTipo ? m->grupo(2) : m->grupo(1);
      if (!nome || nome->texto.empty()) continue;
      const std::string tipo = padrao.comTipo ? m->grupo(1)->texto : std::string("função");
      r.push_back(tipo + " " + nome->texto + " · linha " + std::to_string(linha));
    }
    if (r.size() >= kMaximoDeSimbolos) break;
  }
  return r;
}

std::vector<std::string> _importacoes(std::string_view texto, std::string_view linguagem) {
  std::vector<std::string> r;
  std::set<std::string> vistas;
  for (const auto& padrao : padroesDeImportacao(linguagem)) {
    std::size_t pos = 0;
    while (r.size() < kMaximoDeImportacoes && pos <= texto.size()) {
      auto m = padrao.buscar(texto, pos);
      if (!m) break;
      pos = m->fim() > m->inicio() ? m->fim() : m->inicio() + 1;
      if (!m->grupo(1)) continue;
      std::string nome = base::aparar(m->grupo(1)->texto);
      if (!nome.empty() && vistas.insert(nome).second) r.push_back(std::move(nome));
    }
    if (r.size() >= kMaximoDeImportacoes) break;
  }
  return r;
}

} // namespace zerezi::indice
