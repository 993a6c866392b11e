#include "ia_local/catalogo_de_modelos.hpp"

#include <cstdio>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "base/json_campos.hpp"

namespace zerezi {
namespace {

namespace campo = base::campo;

// A number field read as an integer: absent when missing or null, false when
// it holds anything but a number, which makes the whole record unreadable.
template <typename J>
bool inteiroOuAusente(const J& j, std::string_view chave, std::optional<std::int64_t>& saida) {
  const J* v = campo::membro(j, chave);
  if (!v) return true;
  if (!v->is_number()) return false;
  saida = campo::comoInteiro(*v);
  return true;
}

template <typename J>
bool realOuAusente(const J& j, std::string_view chave, std::optional<double>& saida) {
  const J* v = campo::membro(j, chave);
  if (!v) return true;
  if (!v->is_number()) return false;
  saida = v->template get<double>();
  return true;
}

// A list field that is there but no list spoils the record.
template <typename J>
bool listaOuAusente(const J& j, std::string_view chave) {
  const J* v = campo::membro(j, chave);
  return !v || v->is_array();
}

template <typename J>
std::optional<ModeloParaBaixar::Data> dataDe(const J& j, std::string_view chave) {
  const J* v = campo::membro(j, chave);
  if (!v || !v->is_string()) return std::nullopt;
  return lerData(v->template get_ref<const std::string&>());
}

template <typename J>
std::optional<ArquivoDoModelo> lerArquivo(const J& j) {
  if (!j.is_object()) return std::nullopt;
  ArquivoDoModelo a;
  a.nome = campo::formaDeTexto(j, "nome");
  std::optional<std::int64_t> tamanho;
  if (!inteiroOuAusente(j, "tamanho", tamanho)) return std::nullopt;
  a.tamanho = tamanho.value_or(0);
  a.sha256 = campo::formaDeTexto(j, "sha256");
  for (char& c : a.sha256) c = g_ascii_tolower(c);
  return a;
}

template <typename J>
std::optional<ModeloParaBaixar> lerModelo(const J& j, bool curado) {
  if (!j.is_object()) return std::nullopt;
  if (!listaOuAusente(j, "arquivos") || !listaOuAusente(j, "tags")) return std::nullopt;
  ModeloParaBaixar m;
  // A missing id stays empty rather than the text "null", so readers that
  // skip id-less records do skip it and two of them never share an id.
  m.id = campo::formaDeTexto(j, "id");
  m.nome = campo::formaDeTexto(j, "nome", m.id);
  m.repo = campo::formaDeTexto(j, "repo");
  if (const J* arquivos = campo::membro(j, "arquivos")) {
    for (const auto& e : *arquivos) {
      auto a = lerArquivo(e);
      if (!a) return std::nullopt;
      m.arquivos.push_back(std::move(*a));
    }
  }
  m.familia = campo::formaDeTexto(j, "familia");
  m.licenca = campo::formaDeTexto(j, "licenca");
  m.licencaUrl = campo::formaDeTexto(j, "licencaUrl");
  if (!realOuAusente(j, "parametrosB", m.parametrosB) ||
      !inteiroOuAusente(j, "camadas", m.camadas) ||
      !inteiroOuAusente(j, "kvBytesPorToken", m.kvBytesPorToken) ||
      !inteiroOuAusente(j, "contextoMaximo", m.contextoMaximo) ||
      !inteiroOuAusente(j, "downloads", m.downloads) ||
      !inteiroOuAusente(j, "curtidas", m.curtidas))
    return std::nullopt;
  m.tags = campo::textos(j, "tags");
  if (const J* d = campo::membro(j, "descricao"); d && d->is_object()) {
    for (auto it = d->begin(); it != d->end(); ++it) m.descricao[it.key()] = campo::comoTexto(it.value());
  }
  m.curado = curado;
  m.autor = campo::formaDeTexto(j, "autor");
  m.logo = campo::formaDeTexto(j, "logo");
  m.criadoEm = dataDe(j, "criadoEm");
  m.atualizadoEm = dataDe(j, "atualizadoEm");
  m.descoberto = campo::booleano(j, "descoberto", false);
  return m;
}

bool soDigitos(std::string_view s) {
  for (char c : s)
    if (!g_ascii_isdigit(c)) return false;
  return true;
}

bool terminaSemCaixa(std::string_view s, std::string_view fim) {
  return s.size() >= fim.size() &&
         g_ascii_strncasecmp(s.data() + s.size() - fim.size(), fim.data(), fim.size()) == 0;
}

} // namespace

std::optional<ArquivoDoModelo> ArquivoDoModelo::fromJson(const nlohmann::json& j) { return lerArquivo(j); }
std::optional<ArquivoDoModelo> ArquivoDoModelo::fromJson(const nlohmann::ordered_json& j) {
  return lerArquivo(j);
}

nlohmann::ordered_json ArquivoDoModelo::toJson() const {
  nlohmann::ordered_json j;
  j["nome"] = nome;
  j["tamanho"] = tamanho;
  if (!sha256.empty()) j["sha256"] = sha256;
  return j;
}

std::optional<ModeloParaBaixar> ModeloParaBaixar::fromJson(const nlohmann::json& j, bool curado) {
  return lerModelo(j, curado);
}
std::optional<ModeloParaBaixar> ModeloParaBaixar::fromJson(const nlohmann::ordered_json& j, bool curado) {
  return lerModelo(j, curado);
}

nlohmann::ordered_json ModeloParaBaixar::toJson() const {
  nlohmann::ordered_json j;
  j["id"] = id;
  j["nome"] = nome;
  j["repo"] = repo;
  auto lista = nlohmann::ordered_json::array();
  for (const auto& a : arquivos) lista.push_back(a.toJson());
  j["arquivos"] = std::move(lista);
  j["familia"] = familia;
  j["licenca"] = licenca;
  j["licencaUrl"] = licencaUrl;
  if (parametrosB) j["parametrosB"] = *parametrosB;
  if (camadas) j["camadas"] = *camadas;
  if (kvBytesPorToken) j["kvBytesPorToken"] = *kvBytesPorToken;
  if (contextoMaximo) j["contextoMaximo"] = *contextoMaximo;
  j["tags"] = tags;
  auto d = nlohmann::ordered_json::object();
  for (const auto& [idioma, texto] : descricao) d[idioma] = texto;
  j["descricao"] = std::move(d);
  j["curado"] = curado;
  if (!autor.empty()) j["autor"] = autor;
  if (!logo.empty()) j["logo"] = logo;
  if (downloads) j["downloads"] = *downloads;
  if (curtidas) j["curtidas"] = *curtidas;
  if (criadoEm) j["criadoEm"] = diaDe(*criadoEm);
  if (atualizadoEm) j["atualizadoEm"] = diaDe(*atualizadoEm);
  if (descoberto) j["descoberto"] = true;
  return j;
}

std::int64_t ModeloParaBaixar::tamanho() const {
  std::int64_t total = 0;
  for (const auto& a : arquivos) total += a.tamanho;
  return total;
}

std::string ModeloParaBaixar::descricaoNoIdioma(std::string_view idioma) const {
  for (std::string_view chave : {idioma, std::string_view("en"), std::string_view("pt")}) {
    auto it = descricao.find(std::string(chave));
    if (it != descricao.end()) return it->second;
  }
  return {};
}

std::optional<ModeloParaBaixar::Data> lerData(std::string_view texto) {
  std::string iso(texto);
  // GLib wants a time; a bare day is that day's midnight.
  if ((iso.size() == 10 && iso[4] == '-' && iso[7] == '-') || (iso.size() == 8 && soDigitos(iso)))
    iso += "T00:00:00";
  GTimeZone* utc = g_time_zone_new_utc();
  GDateTime* d = g_date_time_new_from_iso8601(iso.c_str(), utc);
  g_time_zone_unref(utc);
  if (!d) return std::nullopt;
  const auto segundos = g_date_time_to_unix(d);
  g_date_time_unref(d);
  return ModeloParaBaixar::Data(std::chrono::seconds(segundos));
}

std::string diaDe(ModeloParaBaixar::Data data) {
  const std::chrono::year_month_day dia{std::chrono::floor<std::chrono::days>(data)};
  char texto[32];
  std::snprintf(texto, sizeof texto, "%04d-%02u-%02u", static_cast<int>(dia.year()),
                static_cast<unsigned>(dia.month()), static_cast<unsigned>(dia.day()));
  return texto;
}

bool caminhoDeLogoSeguro(std::string_view caminho) {
  constexpr std::string_view kPasta = "logos/";
  constexpr std::string_view kFim = ".webp";
  if (!caminho.starts_with(kPasta) || !caminho.ends_with(kFim)) return false;
  if (caminho.find("..") != std::string_view::npos) return false;
  const auto nome = caminho.substr(kPasta.size(), caminho.size() - kPasta.size() - kFim.size());
  if (nome.empty() || nome.size() > 81) return false;
  auto minusculaOuDigito = [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); };
  if (!minusculaOuDigito(nome[0])) return false;
  for (char c : nome.substr(1))
    if (!minusculaOuDigito(c) && c != '.' && c != '_' && c != '-') return false;
  return true;
}

std::optional<ParteDoArquivo> parteDoArquivo(std::string_view nome) {
  // "-NNNNN-of-NNNNN.gguf"
  constexpr std::size_t kComprimento = 20;
  if (nome.size() < kComprimento || !terminaSemCaixa(nome, ".gguf")) return std::nullopt;
  const auto sufixo = nome.substr(nome.size() - kComprimento);
  if (sufixo[0] != '-' || !soDigitos(sufixo.substr(1, 5)) ||
      g_ascii_strncasecmp(sufixo.data() + 6, "-of-", 4) != 0 || !soDigitos(sufixo.substr(10, 5)))
    return std::nullopt;
  ParteDoArquivo p;
  p.parte = std::stoi(std::string(sufixo.substr(1, 5)));
  p.partes = std::stoi(std::string(sufixo.substr(10, 5)));
  p.inicio = nome.size() - kComprimento;
  return p;
}

} // namespace zerezi
