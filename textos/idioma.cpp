#include "textos/idioma.hpp"

#include "base/texto.hpp"
#include "textos/tabelas.hpp"

#include <array>
#include <cstdlib>
#include <unordered_map>
#include <vector>

namespace zerezi {
namespace {

constexpr std::array<std::string_view, 3> kCodigosComTabela = {"en", "es", "ja"};

using Secao = std::unordered_map<std::string_view, const char*>;

// One section per language of one table, keyed by the exact source text.
struct Indice {
  std::array<Secao, kCodigosComTabela.size()> secoes;

  explicit Indice(std::span<const textos::Traducao> linhas) {
    for (auto& s : secoes) s.reserve(linhas.size());
    for (const auto& l : linhas) {
      const char* traducoes[] = {l.en, l.es, l.ja};
      for (std::size_t i = 0; i < secoes.size(); ++i)
        if (traducoes[i]) secoes[i].emplace(l.pt, traducoes[i]);
    }
  }
};

const Indice& principal() {
  static const Indice indice(textos::tabelaPrincipal());
  return indice;
}

const Indice& suplementar() {
  static const Indice indice(textos::tabelaSuplementar());
  return indice;
}

int posicaoDaSecao(std::string_view codigo) {
  for (std::size_t i = 0; i < kCodigosComTabela.size(); ++i)
    if (kCodigosComTabela[i] == codigo) return static_cast<int>(i);
  return -1;
}

std::vector<textos::TabelaRegistrada>& registradas() {
  static std::vector<textos::TabelaRegistrada> lista;
  return lista;
}

// Built at the first lookup, after every static registration has run.
const Indice& dasPastas() {
  static const Indice indice = [] {
    std::vector<textos::Traducao> todas;
    for (const auto& t : registradas()) todas.insert(todas.end(), t.linhas.begin(), t.linhas.end());
    static std::vector<textos::Traducao> guardadas;
    guardadas = std::move(todas);
    return Indice(guardadas);
  }();
  return indice;
}

const char* buscar(int secao, std::string_view fonte) {
  for (const Indice* indice : {&principal(), &suplementar(), &dasPastas()}) {
    const Secao& s = indice->secoes[static_cast<std::size_t>(secao)];
    if (auto it = s.find(fonte); it != s.end()) return it->second;
  }
  return nullptr;
}

} // namespace

textos::RegistroDeTabela::RegistroDeTabela(std::span<const Traducao> linhas, std::source_location onde) {
  registradas().push_back({onde.file_name(), linhas});
}

std::span<const textos::TabelaRegistrada> textos::tabelasDasPastas() { return registradas(); }

namespace {

std::string& atualMutavel() {
  static std::string atual = "pt";
  return atual;
}

std::string& escolhidoMutavel() {
  static std::string escolhido;
  return escolhido;
}

// Cached position of atual() in the sections, -1 for Portuguese.
int& secaoAtual() {
  static int secao = -1;
  return secao;
}

void mudarPara(std::string codigo) {
  secaoAtual() = posicaoDaSecao(codigo);
  atualMutavel() = std::move(codigo);
}

std::string idiomaPeloSistema(const std::vector<std::string>& locais) {
  for (const auto& local : locais) {
    std::string codigo = Idioma::idiomaDoLocal(local);
    if (codigo.empty() || codigo == "und") continue;
    if (codigo == "pt") return "pt";
    if (Idioma::temTabela(codigo)) return codigo;
  }
  return "pt";
}

} // namespace

const std::string& Idioma::atual() { return atualMutavel(); }

const char* Idioma::texto(const char* fonte) {
  int secao = secaoAtual();
  if (secao < 0 || !fonte) return fonte;
  const char* traduzido = buscar(secao, fonte);
  return traduzido ? traduzido : fonte;
}

std::string Idioma::texto(std::string_view fonte) {
  int secao = secaoAtual();
  if (secao < 0) return std::string(fonte);
  const char* traduzido = buscar(secao, fonte);
  return traduzido ? std::string(traduzido) : std::string(fonte);
}

std::string Idioma::texto(const std::string& fonte) { return texto(std::string_view(fonte)); }

bool Idioma::temTabela(std::string_view codigo) { return posicaoDaSecao(codigo) >= 0; }

const char* Idioma::traducao(std::string_view codigo, std::string_view fonte) {
  int secao = posicaoDaSecao(codigo);
  return secao < 0 ? nullptr : buscar(secao, fonte);
}

void Idioma::aplicar(std::string_view codigo) {
  if (!codigo.empty()) {
    aplicar(codigo, {});
    return;
  }
  aplicar(codigo, locaisDoSistema());
}

void Idioma::aplicar(std::string_view codigo, const std::vector<std::string>& locais) {
  // A chosen language never falls back to the system's.
  if (!codigo.empty())
    mudarPara(temTabela(codigo) ? std::string(codigo) : std::string("pt"));
  else
    mudarPara(idiomaPeloSistema(locais));
}

void Idioma::definir(std::string_view codigo) {
  escolhidoMutavel() = std::string(codigo);
  aplicar(codigo);
}

const std::string& Idioma::escolhido() { return escolhidoMutavel(); }

bool Idioma::revisar() {
  if (!escolhido().empty()) return false;
  return revisar(locaisDoSistema());
}

bool Idioma::revisar(const std::vector<std::string>& locais) {
  if (!escolhido().empty()) return false;
  std::string antes = atual();
  aplicar("", locais);
  return atual() != antes;
}

std::vector<std::string> Idioma::locaisDoSistema() {
  std::vector<std::string> locais;
  if (const char* lista = std::getenv("LANGUAGE"); lista && *lista) {
    std::string_view resto(lista);
    while (!resto.empty()) {
      auto fim = resto.find(':');
      std::string_view item = resto.substr(0, fim);
      if (!item.empty()) locais.emplace_back(item);
      if (fim == std::string_view::npos) break;
      resto.remove_prefix(fim + 1);
    }
  }
  for (const char* nome : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    if (const char* valor = std::getenv(nome); valor && *valor) {
      locais.emplace_back(valor);
      break;
    }
  }
  return locais;
}

std::string Idioma::idiomaDoLocal(std::string_view local) {
  std::string_view idioma = local.substr(0, local.find_first_of(".@_-"));
  std::string codigo = base::minusculasAscii(idioma);
  if (codigo == "c" || codigo == "posix") return "";
  static const std::pair<std::string_view, std::string_view> kAntigos[] = {
      {"iw", "he"}, {"in", "id"}, {"ji", "yi"}, {"jw", "jv"}, {"mo", "ro"}};
  for (const auto& [antigo, novo] : kAntigos)
    if (codigo == antigo) return std::string(novo);
  return codigo;
}

LocalDaInterface Idioma::locale() {
  if (atual() == "pt") return {"pt", "BR"};
  return {atual(), ""};
}

std::vector<LocalDaInterface> Idioma::locaisSuportados() {
  std::vector<LocalDaInterface> locais{{"pt", "BR"}};
  for (const auto& opcao : opcoesDoMenu()) {
    std::string_view codigo = opcao.codigo;
    if (!codigo.empty() && codigo != "pt") locais.push_back({std::string(codigo), ""});
  }
  return locais;
}

const std::vector<OpcaoDeIdioma>& Idioma::opcoesDoMenu() {
  static const std::vector<OpcaoDeIdioma> opcoes = {
      {"", "Como o aparelho"}, {"pt", "Português"}, {"en", "English"}, {"es", "Español"}, {"ja", "日本語"},
  };
  return opcoes;
}

const char* t(const char* fonte) { return Idioma::texto(fonte); }
std::string t(const std::string& fonte) { return Idioma::texto(fonte); }
std::string t(std::string_view fonte) { return Idioma::texto(fonte); }

std::string tituloDaConversa(std::string_view titulo) {
  std::string aparado = base::aparar(titulo);
  if (aparado.empty() || aparado == "Nova conversa") return t("Nova conversa");
  return aparado;
}

std::string preencher(std::string texto,
                      std::initializer_list<std::pair<std::string_view, std::string_view>> valores) {
  // One pass, so a value that itself holds braces is never filled again.
  std::string resultado;
  resultado.reserve(texto.size());
  std::size_t i = 0;
  while (i < texto.size()) {
    std::size_t abre = texto.find('{', i);
    if (abre == std::string::npos) break;
    std::size_t fecha = texto.find('}', abre + 1);
    if (fecha == std::string::npos) break;
    std::string_view nome(texto.data() + abre + 1, fecha - abre - 1);
    const std::pair<std::string_view, std::string_view>* achado = nullptr;
    for (const auto& par : valores)
      if (par.first == nome) achado = &par;
    resultado.append(texto, i, abre - i);
    if (achado) {
      resultado.append(achado->second);
      i = fecha + 1;
    } else {
      resultado.push_back('{');
      i = abre + 1;
    }
  }
  resultado.append(texto, i, std::string::npos);
  return resultado;
}

} // namespace zerezi
