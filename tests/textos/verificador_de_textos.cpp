#include "tests/textos/verificador_de_textos.hpp"

#include "base/regex.hpp"
#include "textos/idioma.hpp"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace teste {
namespace {

namespace fs = std::filesystem;

// t("...") or Idioma::texto("...") with a single literal; a call with any
// other argument is not a fixed text.
const base::Regex& chamada() {
  static const base::Regex r(R"re((?<![\w.>])(?:t|Idioma::texto)\(\s*"((?:[^"\\\n]|\\.)*)"\s*\))re");
  return r;
}

std::string desfazerEscapes(const std::string& literal) {
  std::string s;
  for (std::size_t i = 0; i < literal.size(); ++i) {
    if (literal[i] != '\\' || i + 1 == literal.size()) {
      s.push_back(literal[i]);
      continue;
    }
    char c = literal[++i];
    switch (c) {
    case 'n': s.push_back('\n'); break;
    case 't': s.push_back('\t'); break;
    case 'r': s.push_back('\r'); break;
    default: s.push_back(c); break; // \" \\ \'
    }
  }
  return s;
}

bool eFonte(const fs::path& p) {
  auto ext = p.extension().string();
  return ext == ".cpp" || ext == ".hpp" || ext == ".h" || ext == ".cc";
}

} // namespace

std::vector<TextoSemTraducao> textosSemTraducao(const fs::path& raiz, const std::vector<std::string>& fora) {
  std::vector<fs::path> arquivos;
  for (auto it = fs::recursive_directory_iterator(raiz); it != fs::recursive_directory_iterator(); ++it) {
    const auto nome = it->path().filename().string();
    if (it->is_directory()) {
      bool topo = it.depth() == 0;
      if (nome.starts_with(".") || nome.starts_with("build") ||
          (topo && std::find(fora.begin(), fora.end(), nome) != fora.end()))
        it.disable_recursion_pending();
      continue;
    }
    if (it->is_regular_file() && eFonte(it->path())) arquivos.push_back(it->path());
  }
  std::sort(arquivos.begin(), arquivos.end());

  std::vector<TextoSemTraducao> faltas;
  for (const auto& arquivo : arquivos) {
    std::ifstream entrada(arquivo, std::ios::binary);
    std::stringstream conteudo;
    conteudo << entrada.rdbuf();
    const std::string texto = conteudo.str();
    for (const auto& m : chamada().todas(texto)) {
      std::string fonte = desfazerEscapes(m.grupo(1)->texto);
      TextoSemTraducao falta;
      for (const char* codigo : {"en", "es", "ja"})
        if (!zerezi::Idioma::traducao(codigo, fonte)) falta.idiomas.emplace_back(codigo);
      if (falta.idiomas.empty()) continue;
      falta.arquivo = fs::relative(arquivo, raiz).string();
      falta.linha = 1 + static_cast<int>(std::count(texto.begin(), texto.begin() + long(m.inicio()), '\n'));
      falta.texto = std::move(fonte);
      faltas.push_back(std::move(falta));
    }
  }
  return faltas;
}

std::string relatorio(const std::vector<TextoSemTraducao>& faltas) {
  std::string r = std::to_string(faltas.size()) + " text(s) without translation:\n";
  for (const auto& f : faltas) {
    r += "  " + f.arquivo + ":" + std::to_string(f.linha) + "  \"" + f.texto + "\"  missing:";
    for (const auto& i : f.idiomas) r += " " + i;
    r += "\n";
  }
  return r;
}

} // namespace teste
