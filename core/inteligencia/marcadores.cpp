#include "core/inteligencia/marcadores.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "base/regex.hpp"
#include "base/texto.hpp"
#include "core/inteligencia/analise_de_codigo.hpp"

namespace zerezi::indice {

namespace {

std::vector<std::string_view> linhas(std::string_view texto) {
  std::vector<std::string_view> r;
  std::size_t inicio = 0;
  for (;;) {
    const std::size_t fim = texto.find('\n', inicio);
    if (fim == std::string_view::npos) {
      r.push_back(texto.substr(inicio));
      return r;
    }
    r.push_back(texto.substr(inicio, fim - inicio));
    inicio = fim + 1;
  }
}

bool ehBranco(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// requirements.txt and pyproject.toml: the name before any version or marker.
void dependenciasPorLinha(std::string_view texto, LidoDosMarcadores& lido) {
  for (auto l : linhas(texto)) {
    const std::string linha = base::aparar(l);
    std::size_t fim = 0;
    while (fim < linha.size() && std::string_view("<>=~![").find(linha[fim]) == std::string_view::npos &&
           !ehBranco(linha[fim]))
      ++fim;
    const std::string nome = linha.substr(0, fim);
    if (!nome.empty() && !nome.starts_with('#')) lido.dependencias.insert(nome);
  }
}

void lerPackageJson(const std::string& texto, LidoDosMarcadores& lido) {
  const auto j = nlohmann::json::parse(texto, nullptr, false);
  if (!j.is_object()) return;
  auto objeto = [&](const char* chave, const nlohmann::json*& saida) {
    auto it = j.find(chave);
    saida = it == j.end() || it->is_null() ? nullptr : &*it;
    return !saida || saida->is_object();
  };
  const nlohmann::json* scripts = nullptr;
  if (!objeto("scripts", scripts)) return;
  if (scripts)
    for (const char* nome : {"test", "lint", "typecheck", "build"})
      if (scripts->contains(nome)) lido.comando(std::string("npm run ") + nome);
  for (const char* chave : {"dependencies", "devDependencies"}) {
    const nlohmann::json* deps = nullptr;
    if (!objeto(chave, deps)) return;
    if (deps)
      for (auto it = deps->begin(); it != deps->end(); ++it) lido.dependencias.insert(it.key());
  }
}

} // namespace

void LidoDosMarcadores::comando(std::string c) {
  if (std::find(comandos.begin(), comandos.end(), c) == comandos.end()) comandos.push_back(std::move(c));
}

bool _ehMarcador(std::string_view caminho) {
  const std::string nome = _minusculo(_nomeDoArquivo(caminho));
  for (const char* m : {"pubspec.yaml", "package.json", "requirements.txt", "pyproject.toml", "cargo.toml", "go.mod",
                        "composer.json", "pom.xml", "build.gradle", "build.gradle.kts", "makefile", "dockerfile"})
    if (nome == m) return true;
  return false;
}

std::vector<std::string> _dependenciasYaml(std::string_view texto) {
  static const base::Regex abre(R"(^(dependencies|dev_dependencies):\s*$)");
  static const base::Regex chave(R"(^\s{2}([A-Za-z0-9_\-]+):)");
  std::vector<std::string> r;
  bool dentro = false;
  for (auto linha : linhas(texto)) {
    if (abre.testar(linha)) {
      dentro = true;
      continue;
    }
    if (!dentro) continue;
    if (!linha.empty() && linha.front() != ' ') {
      dentro = false;
      continue;
    }
    if (auto m = chave.buscar(linha); m && m->grupo(1) && m->grupo(1)->texto != "flutter") r.push_back(m->grupo(1)->texto);
  }
  return r;
}

void _lerMarcador(std::string_view caminho, const std::string& texto, LidoDosMarcadores& lido) {
  static const base::Regex flutter(R"(^\s*flutter:\s*$)", {.ignorarCaixa = false, .multilinha = true, .pontoTudo = false});
  const std::string nome = _minusculo(_nomeDoArquivo(caminho));
  if (nome == "pubspec.yaml") {
    const bool comFlutter = flutter.testar(texto);
    lido.comando(comFlutter ? "flutter analyze" : "dart analyze");
    lido.comando(comFlutter ? "flutter test" : "dart test");
    for (auto& d : _dependenciasYaml(texto)) lido.dependencias.insert(std::move(d));
  } else if (nome == "package.json") {
    lerPackageJson(texto, lido);
  } else if (nome == "requirements.txt" || nome == "pyproject.toml") {
    lido.comando("python -m pytest");
    dependenciasPorLinha(texto, lido);
  } else if (nome == "cargo.toml") {
    lido.comando("cargo check");
    lido.comando("cargo test");
  } else if (nome == "go.mod") {
    lido.comando("go test ./...");
  } else if (nome == "composer.json") {
    lido.comando("composer test");
  } else if (nome == "pom.xml") {
    lido.comando("mvn test");
  } else if (nome == "build.gradle" || nome == "build.gradle.kts") {
    lido.comando("./gradlew test");
  }
}

LidoDosMarcadores _lerMarcadores(const std::string& raiz, const std::vector<std::string>& marcadores) {
  LidoDosMarcadores lido;
  for (const auto& m : marcadores) {
    std::ifstream f(raiz + "/" + m, std::ios::binary);
    if (!f) continue;
    std::string texto((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (f.bad() || !base::utf8SemReparo(texto)) continue;
    _lerMarcador(m, texto, lido);
  }
  return lido;
}

} // namespace zerezi::indice
