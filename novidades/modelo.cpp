#include "novidades/modelo.hpp"

#include <glib.h>

#include <algorithm>
#include <charconv>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "base/json_campos.hpp"
#include "base/texto.hpp"

namespace zerezi {

namespace {

using nlohmann::json;

constexpr const char* kLinguas[] = {"pt", "en", "ja"};

// A scalar as trimmed text; absent or null is empty.
std::string textoDe(const json* v) { return v ? base::aparar(base::campo::comoTexto(*v)) : std::string(); }

std::string textoDe(const json& o, std::string_view chave) { return textoDe(base::campo::membro(o, chave)); }

std::optional<std::string> vazioENada(std::string t) {
  if (t.empty()) return std::nullopt;
  return t;
}

std::vector<std::string> listaDeTextos(const json* v) {
  std::vector<std::string> fora;
  if (!v || !v->is_array()) return fora;
  for (const auto& e : *v) {
    auto t = textoDe(&e);
    if (!t.empty()) fora.push_back(std::move(t));
  }
  return fora;
}

// Lower-cased, not trimmed: " linux" is not Linux.
std::optional<std::vector<std::string>> plataformasDe(const json& o) {
  const json* v = base::campo::membro(o, "plataformas");
  if (!v || !v->is_array()) return std::nullopt;
  std::vector<std::string> fora;
  for (const auto& e : *v) fora.push_back(base::minusculas(base::campo::comoTexto(e)));
  return fora;
}

// An ISO 8601 date, with or without a time of day; no zone means local time.
std::optional<std::int64_t> instanteDe(const std::string& texto) {
  if (texto.size() < 10) return std::nullopt;
  std::string s = texto;
  if (s.size() == 10) s += "T00:00:00";
  else if (s[10] == ' ') s[10] = 'T';
  GTimeZone* local = g_time_zone_new_local();
  GDateTime* d = g_date_time_new_from_iso8601(s.c_str(), local);
  g_time_zone_unref(local);
  if (!d) return std::nullopt;
  const std::int64_t ms = g_date_time_to_unix(d) * 1000 + g_date_time_get_microsecond(d) / 1000;
  g_date_time_unref(d);
  return ms;
}

// A texts member: null or absent is none; any other kind fails the document.
const json* objetoDosTextos(const json& o, std::string_view chave) {
  const json* v = base::campo::membro(o, chave);
  if (!v) return nullptr;
  if (!v->is_object()) throw std::invalid_argument("\"" + std::string(chave) + "\" não é um objeto");
  return v;
}

void lerComuns(Novidade& n, const json& o) {
  n.id = vazioENada(textoDe(o, "id"));
  n.noAr = vazioENada(textoDe(o, "noAr"));
  n.imagem = textoDe(o, "imagem");
  n.plataformas = plataformasDe(o);
}

std::string versaoDe(const json& o, std::string_view chave) {
  const json* v = base::campo::membro(o, chave);
  return v ? textoDe(v) : textoDe(o, "noAr");
}

} // namespace

std::string Novidade::chave() const {
  if (doServidor()) return "srv:" + (id ? *id : versao);
  return versao;
}

const TextoNovidade& Novidade::texto(std::string_view lingua) const {
  static const TextoNovidade vazio;
  const TextoNovidade* pt = nullptr;
  for (const auto& [l, t] : textos) {
    if (l == lingua && t.completo()) return t;
    if (l == "pt") pt = &t;
  }
  if (pt) return *pt;
  return textos.empty() ? vazio : textos.front().second;
}

bool Novidade::completa() const {
  for (const char* l : kLinguas) {
    auto it = std::find_if(textos.begin(), textos.end(), [&](const auto& p) { return p.first == l; });
    if (it == textos.end() || !it->second.completo()) return false;
  }
  return true;
}

bool Novidade::valeEm() const {
  return !plataformas || std::find(plataformas->begin(), plataformas->end(), "linux") != plataformas->end();
}

int novidades::compararVersoes(std::string_view a, std::string_view b) {
  auto partes = [](std::string_view v) {
    v = v.substr(0, v.find('+'));
    std::vector<std::int64_t> fora;
    std::size_t inicio = 0;
    for (std::size_t i = 0; i <= v.size(); ++i) {
      if (i < v.size() && v[i] != '.' && v[i] != '-') continue;
      const std::string parte = base::aparar(v.substr(inicio, i - inicio));
      std::int64_t n = 0;
      const char* fim = parte.data() + parte.size();
      auto [p, erro] = std::from_chars(parte.data(), fim, n);
      if (erro != std::errc() || p != fim || parte.empty()) n = 0;
      fora.push_back(n);
      inicio = i + 1;
    }
    return fora;
  };
  const auto pa = partes(a);
  const auto pb = partes(b);
  for (std::size_t i = 0; i < std::max(pa.size(), pb.size()); ++i) {
    const std::int64_t x = i < pa.size() ? pa[i] : 0;
    const std::int64_t y = i < pb.size() ? pb[i] : 0;
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

std::optional<Novidade> novidadeDoFeed(const json& o) {
  Novidade n;
  n.versao = versaoDe(o, "versao");
  n.tipo = vazioENada(textoDe(o, "tipo"));
  const json* tipoCru = base::campo::membro(o, "tipo");
  const bool servidor = tipoCru && tipoCru->is_string() && tipoCru->get<std::string>() == "servidor";
  lerComuns(n, o);
  n.publicadoEm = instanteDe(textoDe(o, "publicado_em"));
  const json* textos = objetoDosTextos(o, "textos");
  if (n.versao.empty() && !servidor) return std::nullopt;
  if (textos) {
    for (const char* l : kLinguas) {
      const json* t = base::campo::membro(*textos, l);
      if (!t || !t->is_object()) continue;
      n.textos.emplace_back(l, TextoNovidade{textoDe(*t, "titulo"), textoDe(*t, "frase"),
                                             listaDeTextos(base::campo::membro(*t, "itens"))});
    }
  }
  if (n.textos.empty()) return std::nullopt;
  return n;
}

std::optional<Novidade> novidadeDoHistory(const json& o) {
  Novidade n;
  n.versao = versaoDe(o, "version");
  n.tipo = vazioENada(textoDe(o, "tipo"));
  if (n.versao.empty() && !n.doServidor()) return std::nullopt;
  const json* titulos = objetoDosTextos(o, "titles");
  const json* frases = objetoDosTextos(o, "frases");
  const json* mudancas = objetoDosTextos(o, "changesByLanguage");
  lerComuns(n, o);
  n.publicadoEm = instanteDe(textoDe(o, "publishedAt"));
  auto daLingua = [](const json* mapa, const char* l) -> const json* {
    return mapa ? base::campo::membro(*mapa, l) : nullptr;
  };
  for (const char* l : kLinguas) {
    const bool pt = std::string_view(l) == "pt";
    const json* titulo = daLingua(titulos, l);
    const json* frase = daLingua(frases, l);
    const json* itens = daLingua(mudancas, l);
    if (pt && !titulo) titulo = base::campo::membro(o, "title");
    if (pt && !frase) frase = base::campo::membro(o, "frase");
    if (pt && !itens) {
      itens = base::campo::membro(o, "changes");
      if (!itens) itens = base::campo::membro(o, "notes");
    }
    TextoNovidade t{textoDe(titulo), textoDe(frase), listaDeTextos(itens)};
    if (t.titulo.empty() && t.frase.empty() && t.itens.empty()) continue;
    n.textos.emplace_back(l, std::move(t));
  }
  if (n.textos.empty()) return std::nullopt;
  return n;
}

std::vector<Novidade> lerNovidades(std::string_view texto) {
  json doc = base::campo::deFora<json>(texto);
  if (doc.is_discarded()) throw std::invalid_argument("não é JSON");
  std::vector<Novidade> fora;
  if (doc.is_object()) {
    const json* versoes = base::campo::membro(doc, "versoes");
    if (versoes && versoes->is_array()) {
      for (const auto& e : *versoes)
        if (e.is_object())
          if (auto n = novidadeDoFeed(e)) fora.push_back(std::move(*n));
      return fora;
    }
    const json* releases = base::campo::membro(doc, "releases");
    if (!releases) return fora;
    json r = *releases;
    doc = std::move(r);
  }
  if (!doc.is_array()) return fora;
  for (const auto& e : doc)
    if (e.is_object())
      if (auto n = novidadeDoHistory(e)) fora.push_back(std::move(*n));
  return fora;
}

} // namespace zerezi
