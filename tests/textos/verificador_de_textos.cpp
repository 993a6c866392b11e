#include "tests/textos/verificador_de_textos.hpp"

#include "base/regex.hpp"
#include "textos/idioma.hpp"

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <unordered_map>

namespace teste {
namespace {

namespace fs = std::filesystem;
using zerezi::textos::TabelaRegistrada;
using zerezi::textos::Traducao;

// t("...") or Idioma::texto("...") with a single literal; a call with any
// other argument is not a fixed text.
const base::Regex& chamada() {
  static const base::Regex r(R"re((?<![\w.>])(?:t|Idioma::texto)\(\s*"((?:[^"\\\n]|\\.)*)"\s*\))re");
  return r;
}

// t(kX) or Idioma::texto(ns::kX): group 1 is the name without its scope.
const base::Regex& chamadaComNome() {
  static const base::Regex r(R"re((?<![\w.>])(?:t|Idioma::texto)\(\s*(?:\w+::)*([A-Za-z_]\w*)\s*\))re");
  return r;
}

// A const or constexpr name defined as a string literal, pieces joined:
// `constexpr const char* kX = "..."`, `const char kX[] = "..."`,
// `constexpr std::string_view kX{"..."}`. Group 1 the name, 2 the literals.
const base::Regex& definicao() {
  static const base::Regex r(
      R"re(\b(?:constexpr|const)\b[^;={}()"]*?\b([A-Za-z_]\w*)\s*(?:\[\s*\w*\s*\])?\s*(?:=\s*\{?|\{)\s*((?:"(?:[^"\\\n]|\\.)*"\s*)+)\}?\s*;)re");
  return r;
}

const base::Regex& pedacoDeLiteral() {
  static const base::Regex r(R"re("((?:[^"\\\n]|\\.)*)")re");
  return r;
}

const base::Regex& inclusao() {
  static const base::Regex r(R"re(^[ \t]*#[ \t]*include[ \t]*"([^"\n]+)")re", {.multilinha = true});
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

std::string ler(const fs::path& arquivo) {
  std::ifstream entrada(arquivo, std::ios::binary);
  std::stringstream conteudo;
  conteudo << entrada.rdbuf();
  return conteudo.str();
}

struct Definicao {
  std::size_t posicao;
  std::string nome;
  std::string valor;
};

struct Arquivo {
  std::string texto;
  std::vector<Definicao> definicoes;
  std::vector<fs::path> inclusoes; // the quoted includes found in the tree
};

// Every file read once; headers reached by an include are read on demand,
// scanned or not, since a constant may live in any header of the tree.
class Arvore {
public:
  explicit Arvore(fs::path raiz) : raiz_(std::move(raiz)) {}

  const Arquivo& arquivo(const fs::path& caminho) {
    auto it = lidos_.find(caminho.string());
    if (it != lidos_.end()) return it->second;
    Arquivo a;
    a.texto = ler(caminho);
    for (const auto& m : definicao().todas(a.texto)) {
      std::string valor;
      for (const auto& p : pedacoDeLiteral().todas(m.grupo(2)->texto)) valor += desfazerEscapes(p.grupo(1)->texto);
      a.definicoes.push_back({m.inicio(), m.grupo(1)->texto, std::move(valor)});
    }
    for (const auto& m : inclusao().todas(a.texto)) {
      const std::string& nome = m.grupo(1)->texto;
      for (const fs::path& candidato : {raiz_ / nome, caminho.parent_path() / nome}) {
        std::error_code erro;
        if (fs::is_regular_file(candidato, erro)) {
          a.inclusoes.push_back(candidato.lexically_normal());
          break;
        }
      }
    }
    return lidos_.emplace(caminho.string(), std::move(a)).first->second;
  }

  // The literal `nome` stands for at `posicao` of `caminho`: the definition
  // nearest before the call in the same file (else the first after it), then
  // the one value the headers it includes, directly or not, agree on.
  std::optional<std::string> resolver(const fs::path& caminho, std::size_t posicao, const std::string& nome) {
    const Definicao* achada = nullptr;
    for (const auto& d : arquivo(caminho).definicoes) {
      if (d.nome != nome) continue;
      if (d.posicao < posicao || !achada) achada = &d;
      if (d.posicao > posicao) break;
    }
    if (achada) return achada->valor;

    std::set<std::string> valores;
    std::set<std::string> vistos;
    std::vector<fs::path> pendentes = arquivo(caminho).inclusoes;
    while (!pendentes.empty()) {
      fs::path h = std::move(pendentes.back());
      pendentes.pop_back();
      if (!vistos.insert(h.string()).second) continue;
      const Arquivo& a = arquivo(h);
      for (const auto& d : a.definicoes)
        if (d.nome == nome) valores.insert(d.valor);
      pendentes.insert(pendentes.end(), a.inclusoes.begin(), a.inclusoes.end());
    }
    if (valores.size() != 1) return std::nullopt;
    return *valores.begin();
  }

private:
  fs::path raiz_;
  std::unordered_map<std::string, Arquivo> lidos_;
};

struct Chamada {
  std::size_t posicao;
  std::string fonte;
  std::string constante;
};

std::string_view relativo(std::string_view arquivo, const fs::path& raiz) {
  const std::string prefixo = raiz.string() + "/";
  if (arquivo.starts_with(prefixo)) return arquivo.substr(prefixo.size());
  while (arquivo.starts_with("../") || arquivo.starts_with("./")) arquivo.remove_prefix(arquivo.find('/') + 1);
  return arquivo;
}

std::string entreAspas(const char* s) { return s ? "\"" + std::string(s) + "\"" : "(none)"; }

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
    if (it->is_regular_file() && eFonte(it->path())) arquivos.push_back(it->path().lexically_normal());
  }
  std::sort(arquivos.begin(), arquivos.end());

  Arvore arvore(raiz.lexically_normal());
  std::vector<TextoSemTraducao> faltas;
  for (const auto& arquivo : arquivos) {
    const std::string& texto = arvore.arquivo(arquivo).texto;
    std::vector<Chamada> chamadas;
    for (const auto& m : chamada().todas(texto)) chamadas.push_back({m.inicio(), desfazerEscapes(m.grupo(1)->texto), ""});
    for (const auto& m : chamadaComNome().todas(texto)) {
      const std::string& nome = m.grupo(1)->texto;
      if (auto valor = arvore.resolver(arquivo, m.inicio(), nome)) chamadas.push_back({m.inicio(), *valor, nome});
    }
    std::sort(chamadas.begin(), chamadas.end(), [](const Chamada& a, const Chamada& b) { return a.posicao < b.posicao; });

    for (auto& c : chamadas) {
      TextoSemTraducao falta;
      for (const char* codigo : {"en", "es", "ja"})
        if (!zerezi::Idioma::traducao(codigo, c.fonte)) falta.idiomas.emplace_back(codigo);
      if (falta.idiomas.empty()) continue;
      falta.arquivo = fs::relative(arquivo, raiz).string();
      falta.linha = 1 + static_cast<int>(std::count(texto.begin(), texto.begin() + long(c.posicao), '\n'));
      falta.texto = std::move(c.fonte);
      falta.constante = std::move(c.constante);
      faltas.push_back(std::move(falta));
    }
  }
  return faltas;
}

std::string relatorio(const std::vector<TextoSemTraducao>& faltas) {
  std::string r = std::to_string(faltas.size()) + " text(s) without translation:\n";
  for (const auto& f : faltas) {
    r += "  " + f.arquivo + ":" + std::to_string(f.linha) + "  ";
    if (!f.constante.empty()) r += f.constante + " = ";
    r += "\"" + f.texto + "\"  missing:";
    for (const auto& i : f.idiomas) r += " " + i;
    r += "\n";
  }
  return r;
}

std::vector<FonteRepetida> fontesRepetidas(std::span<const TabelaRegistrada> tabelas) {
  std::map<std::string_view, std::size_t> posicoes;
  std::vector<FonteRepetida> todas;
  for (const auto& tabela : tabelas)
    for (const auto& linha : tabela.linhas) {
      auto [it, nova] = posicoes.try_emplace(linha.pt, todas.size());
      if (nova) todas.push_back({linha.pt, {}, false});
      todas[it->second].entradas.push_back({tabela.arquivo, &linha});
    }

  auto igual = [](const char* a, const char* b) { return a == b || (a && b && std::string_view(a) == b); };
  std::vector<FonteRepetida> repetidas;
  for (auto& f : todas) {
    if (f.entradas.size() < 2) continue;
    const Traducao& primeira = *f.entradas.front().linha;
    for (const auto& e : f.entradas)
      if (!igual(e.linha->en, primeira.en) || !igual(e.linha->es, primeira.es) || !igual(e.linha->ja, primeira.ja))
        f.divergente = true;
    repetidas.push_back(std::move(f));
  }
  return repetidas;
}

std::vector<TabelaRegistrada> tabelasRegistradas(const fs::path& raiz) {
  std::vector<TabelaRegistrada> tabelas = {{"textos/tabela_principal.cpp", zerezi::textos::tabelaPrincipal()},
                                           {"textos/tabela_suplementar.cpp", zerezi::textos::tabelaSuplementar()}};
  for (const auto& t : zerezi::textos::tabelasDasPastas()) tabelas.push_back({relativo(t.arquivo, raiz), t.linhas});
  return tabelas;
}

std::string relatorio(const std::vector<FonteRepetida>& repetidas) {
  auto divergentes = std::count_if(repetidas.begin(), repetidas.end(), [](const auto& f) { return f.divergente; });
  std::string r = std::to_string(repetidas.size()) + " source text(s) with more than one row, " +
                  std::to_string(divergentes) + " translated differently:\n";
  for (const auto& f : repetidas) {
    r += std::string(f.divergente ? "  differs  \"" : "  repeated \"") + f.texto + "\"\n";
    for (const auto& e : f.entradas) {
      r += "      " + std::string(e.arquivo);
      if (f.divergente) r += "  " + entreAspas(e.linha->en) + " " + entreAspas(e.linha->es) + " " + entreAspas(e.linha->ja);
      r += "\n";
    }
  }
  return r;
}

} // namespace teste
