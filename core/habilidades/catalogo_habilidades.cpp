#include "core/habilidades/catalogo_habilidades.hpp"

#include <glib.h>

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "core/mcp/mcp.hpp"

namespace zerezi {

namespace {

struct ConectorDoFabricante {
  std::string_view id;
  std::string_view slug;
};

// The maker's own services, served to the application as MCP servers.
constexpr std::array<ConectorDoFabricante, 9> kConectores{{
    {"mcp_tamsel", "tamsel"},
    {"mcp_pralico", "pralico"},
    {"mcp_lumar", "lumar"},
    {"mcp_vetrio", "vetrio"},
    {"mcp_quenda", "quenda"},
    {"mcp_sorvela", "sorvela"},
    {"mcp_tibaru", "tibaru"},
    {"mcp_nevoca", "nevoca"},
    {"financas_orvi", "orvi_fin"},
}};

// The finance service's server is also known by the names it had before.
constexpr std::string_view kSlugFinancas = "orvi_fin";
constexpr std::array<std::string_view, 2> kApelidosFinancas{"orvi", "orvi_pagamentos"};

const ConectorDoFabricante* conectorDe(const std::string& id) {
  for (const auto& c : kConectores)
    if (c.id == id) return &c;
  return nullptr;
}

// The last path segment, when the address parses and has a path segment.
std::optional<std::string> ultimoSegmento(const std::string& url) {
  GUri* uri = g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return std::nullopt;
  std::string caminho = g_uri_get_path(uri);
  g_uri_unref(uri);
  if (!caminho.empty() && caminho.front() == '/') caminho.erase(0, 1);
  if (caminho.empty()) return std::nullopt;
  const auto barra = caminho.rfind('/');
  return barra == std::string::npos ? caminho : caminho.substr(barra + 1);
}

const char* const kFormatoInesperado = "O catálogo veio em um formato inesperado.";

} // namespace

std::vector<ValorJson> normalizarCatalogoHabilidades(const std::vector<ValorJson>& entradas) {
  std::vector<ValorJson> r;
  r.reserve(entradas.size());
  for (const auto& entrada : entradas) {
    const std::string id = textoDaHabilidade(entrada, "id");
    if (id == "zu") continue;
    ValorJson copia = entrada;
    auto& j = copia.json();
    if (j.is_object()) {
      if (const auto* c = conectorDe(id)) {
        j["tipo"] = "nativa";
        j["categoria"] = "mcp";
        j["mcp_servidor"] = std::string(c->slug);
      } else if (id == "database_read") {
        j["tipo"] = "conectar";
        j["provedor"] = "database";
        j["categoria"] = "conexao";
        j["grupo"] = "Bancos de dados";
      }
    }
    r.push_back(std::move(copia));
  }
  return r;
}

std::vector<ValorJson> entradasDaResposta(const nlohmann::json& resposta) {
  std::vector<ValorJson> r;
  if (resposta.is_null()) return r;
  if (!resposta.is_object()) throw std::runtime_error(kFormatoInesperado);
  auto d = resposta.find("data");
  if (d == resposta.end() || d->is_null()) return r;
  if (!d->is_array()) throw std::runtime_error(kFormatoInesperado);
  r.reserve(d->size());
  for (const auto& e : *d) {
    if (!e.is_object()) throw std::runtime_error(kFormatoInesperado);
    r.emplace_back(nlohmann::ordered_json::parse(e.dump()));
  }
  return r;
}

std::string textoDaHabilidade(const ValorJson& entrada, const char* chave) {
  const auto& j = entrada.json();
  if (!j.is_object()) return {};
  auto it = j.find(chave);
  if (it == j.end() || it->is_null()) return {};
  return it->is_string() ? it->get<std::string>() : it->dump();
}

bool flagDaHabilidade(const ValorJson& entrada, const char* chave) {
  const auto& j = entrada.json();
  if (!j.is_object()) return false;
  auto it = j.find(chave);
  return it != j.end() && it->is_boolean() && it->get<bool>();
}

std::string categoriaDaHabilidade(const ValorJson& entrada) {
  const auto& j = entrada.json();
  if (!j.is_object() || !j.contains("categoria") || j["categoria"].is_null()) return "habilidade";
  return textoDaHabilidade(entrada, "categoria");
}

std::optional<std::string> servidorMcpDaHabilidade(const ValorJson& entrada) {
  std::string s = base::aparar(textoDaHabilidade(entrada, "mcp_servidor"));
  if (!s.empty()) return s;
  if (const auto* c = conectorDe(textoDaHabilidade(entrada, "id"))) return std::string(c->slug);
  return std::nullopt;
}

std::string identidadeMcp(const std::string& texto) {
  std::string r;
  bool sep = false;
  for (char c : base::minusculas(texto)) {
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      if (sep && !r.empty()) r += '_';
      sep = false;
      r += c;
    } else {
      sep = true;
    }
  }
  return r;
}

bool habilidadePertenceAoServidorMcp(const ValorJson& entrada, const ServidorMcp& servidor) {
  const auto slug = servidorMcpDaHabilidade(entrada);
  if (!slug) return false;
  // A slug of separators only has no identity and would match every nameless server.
  const std::string procurada = identidadeMcp(*slug);
  if (procurada.empty()) return false;

  std::vector<std::string> identidades{identidadeMcp(servidor.slug()), identidadeMcp(servidor.nome)};
  if (auto segmento = ultimoSegmento(servidor.url)) identidades.push_back(identidadeMcp(*segmento));
  for (const auto& apelido : kApelidosFinancas)
    if (std::find(identidades.begin(), identidades.end(), apelido) != identidades.end()) {
      identidades.emplace_back(kSlugFinancas);
      break;
    }
  return std::find(identidades.begin(), identidades.end(), procurada) != identidades.end();
}

UltimoCatalogoHabilidades& UltimoCatalogoHabilidades::instance() {
  static UltimoCatalogoHabilidades u;
  return u;
}

void UltimoCatalogoHabilidades::definir(std::vector<ValorJson> entradas) {
  valor_ = std::move(entradas);
  notifyListeners();
}

} // namespace zerezi
