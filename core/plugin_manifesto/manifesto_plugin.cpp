#include "core/plugin_manifesto/manifesto_plugin.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "base/json_campos.hpp"
#include "base/texto.hpp"

namespace zerezi {

namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// The value's text form, trimmed; absent or null is empty.
std::string campoAparado(const json& mapa, const char* chave) {
  return base::aparar(base::campo::formaDeTexto(mapa, chave));
}

// An absent or null list is empty; any other kind that is no list is a type error.
const json* listaOuNada(const json& mapa, const char* chave) {
  auto it = mapa.find(chave);
  if (it == mapa.end() || it->is_null()) return nullptr;
  if (!it->is_array()) throw ErroDeTipoNoManifesto(std::string("\"") + chave + "\" não é uma lista.");
  return &*it;
}

// Texts trimmed, empty ones dropped, exact repeats dropped after the first.
std::vector<std::string> textosSemRepetir(const json& mapa, const char* chave) {
  std::vector<std::string> r;
  if (const json* lista = listaOuNada(mapa, chave))
    for (const auto& e : *lista) {
      std::string t = base::aparar(base::campo::comoTexto(e));
      if (!t.empty() && std::find(r.begin(), r.end(), t) == r.end()) r.push_back(std::move(t));
    }
  return r;
}

} // namespace

std::string nomeDoTipoDeComponente(TipoComponentePlugin tipo) {
  switch (tipo) {
  case TipoComponentePlugin::habilidade: return "habilidade";
  case TipoComponentePlugin::mcp: return "mcp";
  case TipoComponentePlugin::agente: return "agente";
  case TipoComponentePlugin::hook: return "hook";
  }
  return {};
}

std::string nomeDaOrigem(OrigemPlugin origem) {
  switch (origem) {
  case OrigemPlugin::zerezi: return "zerezi";
  case OrigemPlugin::conta: return "conta";
  case OrigemPlugin::local: return "local";
  case OrigemPlugin::externo: return "externo";
  }
  return {};
}

std::optional<TipoComponentePlugin> tipoDeComponentePorNome(const std::string& nome) {
  for (auto t : {TipoComponentePlugin::habilidade, TipoComponentePlugin::mcp, TipoComponentePlugin::agente,
                 TipoComponentePlugin::hook})
    if (nomeDoTipoDeComponente(t) == nome) return t;
  return std::nullopt;
}

std::optional<OrigemPlugin> origemPorNome(const std::string& nome) {
  for (auto o : {OrigemPlugin::zerezi, OrigemPlugin::conta, OrigemPlugin::local, OrigemPlugin::externo})
    if (nomeDaOrigem(o) == nome) return o;
  return std::nullopt;
}

ReferenciaComponentePlugin ReferenciaComponentePlugin::fromJson(const json& mapa) {
  const auto tipo = tipoDeComponentePorNome(base::campo::formaDeTexto(mapa, "tipo"));
  std::string id = campoAparado(mapa, "id");
  if (!tipo || id.empty()) throw std::invalid_argument("Referência de componente inválida.");
  return {.tipo = *tipo, .id = std::move(id)};
}

ordered_json ReferenciaComponentePlugin::toJson() const {
  return ordered_json{{"tipo", nomeDoTipoDeComponente(tipo)}, {"id", id}};
}

std::optional<DefinicaoServidorMcp> DefinicaoServidorMcp::fromJson(const json& mapa) {
  DefinicaoServidorMcp d;
  d.slug = base::minusculas(campoAparado(mapa, "slug"));
  d.url = campoAparado(mapa, "url");
  if (d.slug.empty() || d.url.empty()) return std::nullopt;
  d.nome = base::campo::membro(mapa, "nome") ? campoAparado(mapa, "nome") : d.slug;
  d.descricao = campoAparado(mapa, "descricao");
  return d;
}

ordered_json DefinicaoServidorMcp::toJson() const {
  ordered_json j{{"slug", slug}, {"nome", nome}, {"url", url}};
  if (!descricao.empty()) j["descricao"] = descricao;
  return j;
}

ManifestoPluginZerezi ManifestoPluginZerezi::fromJson(const json& mapa, bool importado) {
  if (!mapa.is_object()) throw std::invalid_argument("Esquema de plugin incompatível.");
  if (base::campo::formaDeTexto(mapa, "schema") != kSchema)
    throw std::invalid_argument("Esquema de plugin incompatível.");
  const auto origem = origemPorNome(base::campo::formaDeTexto(mapa, "origem"));
  if (!origem) throw std::invalid_argument("Origem inválida.");
  ManifestoPluginZerezi m;
  m.origem = *origem;
  if (const json* lista = listaOuNada(mapa, "componentes"))
    for (const auto& e : *lista)
      if (e.is_object()) m.componentes.push_back(ReferenciaComponentePlugin::fromJson(e));
  m.id = campoAparado(mapa, "id");
  m.nome = campoAparado(mapa, "nome");
  m.versao = campoAparado(mapa, "versao");
  m.descricao = campoAparado(mapa, "descricao");
  m.versaoMinimaZerezi = campoAparado(mapa, "versao_minima_zerezi");
  m.autor = campoAparado(mapa, "autor");
  m.site = campoAparado(mapa, "site");
  m.plataformas = textosSemRepetir(mapa, "plataformas");
  m.permissoes = textosSemRepetir(mapa, "permissoes");
  if (const json* lista = listaOuNada(mapa, "mcp_servidores"))
    for (const auto& e : *lista)
      if (e.is_object())
        if (auto d = DefinicaoServidorMcp::fromJson(e)) m.mcpServidores.push_back(std::move(*d));
  if (!importado) {
    auto it = mapa.find("habilitado");
    m.habilitado = it != mapa.end() && it->is_boolean() && it->get<bool>();
  }
  return m;
}

ordered_json ManifestoPluginZerezi::toJson() const {
  ordered_json j{{"schema", kSchema}, {"id", id}, {"nome", nome}, {"versao", versao}, {"origem", nomeDaOrigem(origem)}};
  if (!descricao.empty()) j["descricao"] = descricao;
  if (!versaoMinimaZerezi.empty()) j["versao_minima_zerezi"] = versaoMinimaZerezi;
  if (!plataformas.empty()) j["plataformas"] = plataformas;
  if (!permissoes.empty()) j["permissoes"] = permissoes;
  if (!mcpServidores.empty()) {
    auto lista = ordered_json::array();
    for (const auto& d : mcpServidores) lista.push_back(d.toJson());
    j["mcp_servidores"] = std::move(lista);
  }
  if (!autor.empty()) j["autor"] = autor;
  if (!site.empty()) j["site"] = site;
  auto componentesJson = ordered_json::array();
  for (const auto& c : componentes) componentesJson.push_back(c.toJson());
  j["componentes"] = std::move(componentesJson);
  j["habilitado"] = habilitado;
  return j;
}

} // namespace zerezi
