#include "ia_local/vitrine.hpp"

#include <glib.h>

#include <algorithm>
#include <cmath>
#include <regex>

#include "ia_local/catalogo_de_modelos.hpp"
#include "ia_local/ia_local.hpp"
#include "ia_local/modelos_no_pc.hpp"
#include "textos/idioma.hpp"
#include "textos/numero_curto.hpp"
#include "textos/tabelas.hpp"

namespace zerezi {

// Named, not anonymous: the folder is built as one unit with its neighbours.
namespace vitrine_d {
using textos::Traducao;
constexpr Traducao kLinhas[] = {
    {"Recomendados", "Recommended", "Recomendados", "おすすめ"},
    {"Recomendados para este PC", "Recommended for this PC", "Recomendados para este PC", "この PC におすすめ"},
    {"Menores", "Smallest", "Más pequeños", "小さい順"},
    {"Menores primeiro", "Smallest first", "Más pequeños primero", "小さいものから"},
    {"Mais baixados", "Most downloaded", "Más descargados", "ダウンロード数順"},
    {"Mais novos", "Newest", "Más nuevos", "新しい順"},
    {"Qualquer tamanho", "Any size", "Cualquier tamaño", "すべてのサイズ"},
    {"Até 3 GB", "Up to 3 GB", "Hasta 3 GB", "3 GB まで"},
    {"3 a 8 GB", "3 to 8 GB", "De 3 a 8 GB", "3〜8 GB"},
    {"Mais de 8 GB", "Over 8 GB", "Más de 8 GB", "8 GB 超"},
    {"Rodam liso aqui", "Run smoothly here", "Funcionan fluidos aquí", "この PC で快適に動作"},
    {"Leves", "Light", "Ligeros", "軽量"},
    {"Programar", "Coding", "Programar", "プログラミングする"},
    {"Papear / assistente", "Chat / assistant", "Charlar / asistente", "雑談 / アシスタント"},
    {"Deixar um agente rodando", "Leave an agent running", "Dejar un agente en marcha", "エージェントを動かし続ける"},
    {"Ler documentos / imagens", "Read documents / images", "Leer documentos / imágenes", "文書 / 画像を読む"},
    {"Catálogo", "Catalogue", "Catálogo", "カタログ"},
    {"Meu computador", "My computer", "Mi computadora", "このコンピューター"},
    {"Servidor local", "Local server", "Servidor local", "ローカルサーバー"},
};
textos::RegistroDeTabela registro(kLinhas);

std::string minusculas(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = static_cast<char>(g_ascii_tolower(c));
  return r;
}

bool temTag(const ModeloParaBaixar& m, std::string_view tag) {
  return std::find(m.tags.begin(), m.tags.end(), tag) != m.tags.end();
}

std::int64_t baixados(const ModeloParaBaixar& m) { return m.downloads.value_or(0); }

int posicaoDoSelo(const std::optional<Selo>& s) {
  if (!s) return 2;
  switch (*s) {
  case Selo::liso: return 0;
  case Selo::lento: return 1;
  case Selo::naoCabe: return 3;
  }
  return 2;
}

// A model with what the comparators need, worked out once.
struct Item {
  const ModeloParaBaixar* modelo;
  std::optional<Selo> selo;
  double parametros = 0;
};

bool antesNosRecomendados(const Item& a, const Item& b) {
  const int pa = posicaoDoSelo(a.selo), pb = posicaoDoSelo(b.selo);
  if (pa != pb) return pa < pb;
  if (!a.selo) {
    const bool ra = temTag(*a.modelo, "recomendado"), rb = temTag(*b.modelo, "recomendado");
    if (ra != rb) return ra;
    return baixados(*a.modelo) > baixados(*b.modelo);
  }
  if (a.parametros != b.parametros)
    return *a.selo == Selo::liso ? a.parametros > b.parametros : a.parametros < b.parametros;
  return baixados(*a.modelo) > baixados(*b.modelo);
}

bool antes(const Item& a, const Item& b, OrdemDoCatalogo ordem) {
  const ModeloParaBaixar& ma = *a.modelo;
  const ModeloParaBaixar& mb = *b.modelo;
  switch (ordem) {
  case OrdemDoCatalogo::recomendados: return antesNosRecomendados(a, b);
  case OrdemDoCatalogo::menores:
    if (ma.tamanho() != mb.tamanho()) return ma.tamanho() < mb.tamanho();
    return ma.nome < mb.nome;
  case OrdemDoCatalogo::maisBaixados:
    if (baixados(ma) != baixados(mb)) return baixados(ma) > baixados(mb);
    return ma.nome < mb.nome;
  case OrdemDoCatalogo::maisNovos:
    if (ma.criadoEm.has_value() != mb.criadoEm.has_value()) return ma.criadoEm.has_value();
    if (ma.criadoEm && *ma.criadoEm != *mb.criadoEm) return *ma.criadoEm > *mb.criadoEm;
    return baixados(ma) > baixados(mb);
  }
  return false;
}

std::vector<Item> itens(const std::vector<ModeloParaBaixar>& modelos, OrdemDoCatalogo ordem, const FuncaoDeSelo& selo) {
  std::vector<Item> r;
  r.reserve(modelos.size());
  for (const auto& m : modelos) {
    Item i{&m, std::nullopt, 0};
    // Only the recommended order looks at the fit; a verdict is not free.
    if (ordem == OrdemDoCatalogo::recomendados) {
      if (selo) i.selo = selo(m);
      i.parametros = parametrosDe(m);
    }
    r.push_back(i);
  }
  std::stable_sort(r.begin(), r.end(), [ordem](const Item& a, const Item& b) { return antes(a, b, ordem); });
  return r;
}

// x rounded half away from zero, without decimals from 100 up or when whole,
// else with one.
std::string uma(double x, std::string_view idioma) {
  if (x >= 100 || x == std::floor(x)) return std::to_string(static_cast<long long>(std::llround(x)));
  return formatos::numeroCurto(x, 1, idioma);
}

} // namespace vitrine_d

std::span<const IntencaoLocal> intencoesLocais() {
  static constexpr IntencaoLocal kTodas[] = {IntencaoLocal::programar, IntencaoLocal::papear, IntencaoLocal::agente,
                                             IntencaoLocal::documentos};
  return kTodas;
}

const char* rotuloDe(OrdemDoCatalogo o) {
  switch (o) {
  case OrdemDoCatalogo::recomendados: return t("Recomendados");
  case OrdemDoCatalogo::menores: return t("Menores");
  case OrdemDoCatalogo::maisBaixados: return t("Mais baixados");
  case OrdemDoCatalogo::maisNovos: return t("Mais novos");
  }
  return "";
}

const char* rotuloNoMenu(OrdemDoCatalogo o) {
  switch (o) {
  case OrdemDoCatalogo::recomendados: return t("Recomendados para este PC");
  case OrdemDoCatalogo::menores: return t("Menores primeiro");
  case OrdemDoCatalogo::maisBaixados:
  case OrdemDoCatalogo::maisNovos: return rotuloDe(o);
  }
  return "";
}

const char* rotuloDe(TamanhoNoCatalogo v) {
  switch (v) {
  case TamanhoNoCatalogo::qualquer: return t("Qualquer tamanho");
  case TamanhoNoCatalogo::pequeno: return t("Até 3 GB");
  case TamanhoNoCatalogo::medio: return t("3 a 8 GB");
  case TamanhoNoCatalogo::grande: return t("Mais de 8 GB");
  }
  return "";
}

const char* rotuloDe(UsoNoCatalogo u) {
  switch (u) {
  case UsoNoCatalogo::todos: return t("Todos");
  case UsoNoCatalogo::cabem: return t("Rodam liso aqui");
  case UsoNoCatalogo::leves: return t("Leves");
  case UsoNoCatalogo::codigo: return t("Programação");
  case UsoNoCatalogo::raciocinio: return t("Raciocínio");
  }
  return "";
}

const char* rotuloDe(AbaDaIaLocal a) {
  switch (a) {
  case AbaDaIaLocal::visao: return t("Visão geral");
  case AbaDaIaLocal::motor: return t("Motor");
  case AbaDaIaLocal::modelos: return t("Modelos");
  case AbaDaIaLocal::catalogo: return t("Catálogo");
  case AbaDaIaLocal::computador: return t("Meu computador");
  case AbaDaIaLocal::ajustes: return t("Ajustes");
  case AbaDaIaLocal::servidor: return t("Servidor local");
  }
  return "";
}

const char* rotuloDe(IntencaoLocal i) {
  switch (i) {
  case IntencaoLocal::programar: return t("Programar");
  case IntencaoLocal::papear: return t("Papear / assistente");
  case IntencaoLocal::agente: return t("Deixar um agente rodando");
  case IntencaoLocal::documentos: return t("Ler documentos / imagens");
  }
  return "";
}

const char* rotuloDe(Selo s) {
  switch (s) {
  case Selo::liso: return t("Roda liso");
  case Selo::lento: return t("Roda lento");
  case Selo::naoCabe: return t("Não cabe");
  }
  return "";
}

const char* rotuloDe(OrigemDoModelo o) {
  switch (o) {
  case OrigemDoModelo::zerezi: return "Zerezi";
  case OrigemDoModelo::lmStudio: return "LM Studio";
  case OrigemDoModelo::ollama: return "Ollama";
  }
  return "";
}

const char* nomeDe(OrdemDoCatalogo o) {
  switch (o) {
  case OrdemDoCatalogo::recomendados: return "recomendados";
  case OrdemDoCatalogo::menores: return "menores";
  case OrdemDoCatalogo::maisBaixados: return "maisBaixados";
  case OrdemDoCatalogo::maisNovos: return "maisNovos";
  }
  return "";
}

const char* nomeDe(TamanhoNoCatalogo v) {
  switch (v) {
  case TamanhoNoCatalogo::qualquer: return "qualquer";
  case TamanhoNoCatalogo::pequeno: return "pequeno";
  case TamanhoNoCatalogo::medio: return "medio";
  case TamanhoNoCatalogo::grande: return "grande";
  }
  return "";
}

const char* nomeDe(UsoNoCatalogo u) {
  switch (u) {
  case UsoNoCatalogo::todos: return "todos";
  case UsoNoCatalogo::cabem: return "cabem";
  case UsoNoCatalogo::leves: return "leves";
  case UsoNoCatalogo::codigo: return "codigo";
  case UsoNoCatalogo::raciocinio: return "raciocinio";
  }
  return "";
}

const char* nomeDe(AbaDaIaLocal a) {
  switch (a) {
  case AbaDaIaLocal::visao: return "visao";
  case AbaDaIaLocal::motor: return "motor";
  case AbaDaIaLocal::modelos: return "modelos";
  case AbaDaIaLocal::catalogo: return "catalogo";
  case AbaDaIaLocal::computador: return "computador";
  case AbaDaIaLocal::ajustes: return "ajustes";
  case AbaDaIaLocal::servidor: return "servidor";
  }
  return "";
}

const char* nomeDe(IntencaoLocal i) {
  switch (i) {
  case IntencaoLocal::programar: return "programar";
  case IntencaoLocal::papear: return "papear";
  case IntencaoLocal::agente: return "agente";
  case IntencaoLocal::documentos: return "documentos";
  }
  return "";
}

FiltroDoCatalogo FiltroDoCatalogo::copiar(const Mudancas& m) const {
  FiltroDoCatalogo r = *this;
  if (m.uso) r.uso = *m.uso;
  if (m.tamanho) r.tamanho = *m.tamanho;
  if (m.familia) r.familia = m.familia;
  if (m.todasAsFamilias) r.familia.reset();
  if (m.ordem) r.ordem = *m.ordem;
  return r;
}

FiltroDoCatalogo FiltroDoCatalogo::padrao() { return {}; }

FiltroDoCatalogo FiltroDoCatalogo::queCabem() {
  FiltroDoCatalogo f;
  f.uso = UsoNoCatalogo::cabem;
  return f;
}

bool passaNoFiltro(const ModeloParaBaixar& modelo, const FiltroDoCatalogo& filtro, const FuncaoDeSelo& selo) {
  switch (filtro.uso) {
  case UsoNoCatalogo::todos: break;
  case UsoNoCatalogo::cabem:
    if (!selo || selo(modelo) != Selo::liso) return false;
    break;
  case UsoNoCatalogo::leves:
    if (!vitrine_d::temTag(modelo, "leve")) return false;
    break;
  case UsoNoCatalogo::codigo:
    if (!vitrine_d::temTag(modelo, "codigo")) return false;
    break;
  case UsoNoCatalogo::raciocinio:
    if (!vitrine_d::temTag(modelo, "raciocinio")) return false;
    break;
  }
  const double s = static_cast<double>(modelo.tamanho()) / 1073741824.0;
  switch (filtro.tamanho) {
  case TamanhoNoCatalogo::qualquer: break;
  case TamanhoNoCatalogo::pequeno:
    if (!(s < 3)) return false;
    break;
  case TamanhoNoCatalogo::medio:
    if (!(s >= 3 && s < 8)) return false;
    break;
  case TamanhoNoCatalogo::grande:
    if (!(s >= 8)) return false;
    break;
  }
  return !filtro.familia || modelo.familia == *filtro.familia;
}

std::vector<ModeloParaBaixar> ordenar(std::vector<ModeloParaBaixar> modelos, OrdemDoCatalogo ordem,
                                      const FuncaoDeSelo& selo) {
  std::vector<ModeloParaBaixar> r;
  r.reserve(modelos.size());
  for (const vitrine_d::Item& i : vitrine_d::itens(modelos, ordem, selo))
    r.push_back(std::move(modelos[static_cast<std::size_t>(i.modelo - modelos.data())]));
  return r;
}

std::vector<std::pair<std::string, std::vector<ModeloParaBaixar>>>
agruparPorFamilia(const std::vector<ModeloParaBaixar>& ordenados) {
  std::vector<std::pair<std::string, std::vector<ModeloParaBaixar>>> grupos;
  for (const auto& m : ordenados) {
    auto g = std::find_if(grupos.begin(), grupos.end(), [&](const auto& p) { return p.first == m.familia; });
    if (g == grupos.end()) g = grupos.insert(grupos.end(), {m.familia, {}});
    g->second.push_back(m);
  }
  return grupos;
}

std::optional<ModeloParaBaixar> recomendadoPara(const std::vector<ModeloParaBaixar>& modelos,
                                                const FuncaoDeSelo& selo) {
  if (!selo) return std::nullopt;
  std::vector<vitrine_d::Item> lisos, lentos;
  for (const auto& m : modelos) {
    const auto s = selo(m);
    if (s == Selo::liso)
      lisos.push_back({&m, s, parametrosDe(m)});
    else if (s == Selo::lento)
      lentos.push_back({&m, s, parametrosDe(m)});
  }
  auto& escolhidos = lisos.empty() ? lentos : lisos;
  if (escolhidos.empty()) return std::nullopt;
  return *std::min_element(escolhidos.begin(), escolhidos.end(), vitrine_d::antesNosRecomendados)->modelo;
}

std::string familiaPeloNome(std::string_view nome) {
  static const std::regex kMistral("(mi|de|ma)stral|mixtral|ministral");
  static const std::regex kPhi("(^|[^a-z])phi[-_ ]?[0-9]");
  const std::string n = vitrine_d::minusculas(nome);
  const auto tem = [&n](const char* s) { return n.find(s) != std::string::npos; };
  if (tem("deepseek")) return "DeepSeek";
  if (tem("qwen") || tem("qwq")) return "Qwen";
  if (tem("gemma")) return "Gemma";
  if (std::regex_search(n, kMistral)) return "Mistral";
  if (std::regex_search(n, kPhi)) return "Phi";
  if (tem("granite")) return "Granite";
  if (tem("llama")) return "Llama";
  return "";
}

std::string iniciais(std::string_view nome) {
  const auto separa = [](char c) { return g_ascii_isspace(c) || c == '_' || c == '-' || c == '/'; };
  std::string r;
  std::size_t i = 0;
  while (i < nome.size() && r.size() < 2) {
    while (i < nome.size() && separa(nome[i])) ++i;
    if (i >= nome.size()) break;
    if (g_ascii_isalpha(nome[i])) r += g_ascii_toupper(nome[i]);
    while (i < nome.size() && !separa(nome[i])) ++i;
  }
  if (!r.empty()) return r;
  if (nome.empty()) return "?";
  // The whole first character, which may take several bytes.
  const std::string copia(nome);
  if (!g_utf8_validate(copia.c_str(), static_cast<gssize>(copia.size()), nullptr))
    return std::string(1, g_ascii_toupper(nome[0]));
  char buf[8] = {};
  const gint n = g_unichar_to_utf8(g_unichar_toupper(g_utf8_get_char(copia.c_str())), buf);
  return std::string(buf, static_cast<std::size_t>(n));
}

std::string numeroCurto(std::int64_t n, std::string_view idioma) {
  const double x = static_cast<double>(n);
  if (idioma == "ja") {
    if (n >= 100000000) return vitrine_d::uma(x / 1e8, idioma) + "億";
    if (n >= 10000) return vitrine_d::uma(x / 1e4, idioma) + "万";
    return std::to_string(n);
  }
  if (n >= 1000000) {
    const char* sufixo = idioma == "en" ? "M" : idioma == "es" ? " M" : " mi";
    return vitrine_d::uma(x / 1e6, idioma) + sufixo;
  }
  if (n >= 1000) return vitrine_d::uma(x / 1e3, idioma) + (idioma == "en" ? "k" : " mil");
  return std::to_string(n);
}

EspecificacaoDoModelo especificacaoDoCatalogo(const ModeloParaBaixar& modelo) {
  EspecificacaoDoModelo e;
  e.tamanho = modelo.tamanho();
  e.parametrosB = modelo.parametrosB;
  e.camadas = modelo.camadas;
  e.kvPorToken = modelo.kvBytesPorToken;
  e.contextoMaximo = modelo.contextoMaximo;
  if (!modelo.arquivos.empty()) e.nome = modelo.arquivos.front().nome;
  return e;
}

double parametrosDe(const ModeloParaBaixar& modelo) { return especificacaoDoCatalogo(modelo).parametrosEstimados(); }

} // namespace zerezi
