// The tools the connected MCP servers offer a model.
#include <algorithm>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "core/mcp/mcp.hpp"

namespace zerezi {

namespace {

using nlohmann::ordered_json;

ordered_json campoServidor(const std::vector<std::string>& slugs) {
  std::string lista;
  for (const auto& s : slugs) lista += (lista.empty() ? "" : ", ") + s;
  return ordered_json{{"type", "string"}, {"enum", slugs}, {"description", "Servidor MCP (slug): " + lista + "."}};
}

FerramentaSpec generica(std::string nome, std::string descricao, ordered_json propriedades,
                        std::vector<std::string> obrigatorios) {
  ordered_json esquema{{"type", "object"}, {"properties", std::move(propriedades)}};
  if (!obrigatorios.empty()) esquema["required"] = std::move(obrigatorios);
  return FerramentaSpec{std::move(nome), std::move(descricao), ValorJson(std::move(esquema))};
}

} // namespace

EstadoMcp Mcp::estadoDe(const ServidorMcp& servidor) const {
  auto it = canais.find(servidor.slugEfetivo());
  return it == canais.end() ? EstadoMcp::desligado : it->second.estado;
}

std::vector<FerramentaSpec> Mcp::ferramentasDe(const ServidorMcp& servidor) const {
  auto it = canais.find(servidor.slugEfetivo());
  return it == canais.end() ? std::vector<FerramentaSpec>{} : it->second.ferramentas;
}

std::string Mcp::descricaoComServidor(const ServidorMcp& servidor, const std::string& descricao) {
  const std::string rotulo = "[Servidor MCP: " + servidor.nome + "]";
  if (descricao.starts_with(rotulo)) return descricao;
  if (base::aparar(descricao).empty()) return rotulo;
  return rotulo + " " + descricao;
}

std::vector<FerramentaSpec> Mcp::especsPara(const std::set<std::string>& slugs) const {
  std::vector<FerramentaSpec> r;
  std::vector<std::string> comRecursos;
  std::vector<std::string> comPrompts;
  for (const auto& s : servidores) {
    const std::string slug = s.slugEfetivo();
    if (!slugs.contains(slug) || !s.ligado || s.referenciaLocal) continue;
    auto canal = canais.find(slug);
    if (canal == canais.end() || canal->second.estado != EstadoMcp::pronto) continue;
    if (canal->second.recursos) comRecursos.push_back(slug);
    if (canal->second.prompts) comPrompts.push_back(slug);
    for (const auto& f : canal->second.ferramentas) {
      std::string descricao = slug == kSlugDaCasa ? f.descricao : descricaoComServidor(s, f.descricao);
      r.push_back(FerramentaSpec{"mcp__" + slug + "__" + f.nome, std::move(descricao), f.esquema});
    }
  }
  if (!comRecursos.empty()) {
    r.push_back(generica("mcp_listar_recursos",
                         "Lista os recursos (arquivos, documentos, registros) que servidores MCP desta conversa "
                         "oferecem para leitura, com o URI de cada um. Sem \"servidor\", lista de todos.",
                         ordered_json{{"servidor", campoServidor(comRecursos)}}, {}));
    r.push_back(generica("mcp_ler_recurso",
                         "Lê um recurso de um servidor MCP pelo URI (veja mcp_listar_recursos). Texto volta como "
                         "texto; imagem volta como imagem.",
                         ordered_json{{"servidor", campoServidor(comRecursos)},
                                      {"uri", {{"type", "string"}, {"description", "URI exato do recurso."}}}},
                         {"servidor", "uri"}));
  }
  if (!comPrompts.empty()) {
    r.push_back(generica("mcp_listar_prompts",
                         "Lista os prompts prontos (roteiros) que servidores MCP desta conversa oferecem, com os "
                         "argumentos de cada um. Sem \"servidor\", lista de todos.",
                         ordered_json{{"servidor", campoServidor(comPrompts)}}, {}));
    r.push_back(generica(
        "mcp_usar_prompt",
        "Obtém as mensagens de um prompt de servidor MCP (veja mcp_listar_prompts), já preenchido com os argumentos.",
        ordered_json{{"servidor", campoServidor(comPrompts)},
                     {"nome", {{"type", "string"}, {"description", "Nome do prompt."}}},
                     {"argumentos", {{"type", "object"}, {"description", "Argumentos do prompt: nome → valor em texto."}}}},
        {"servidor", "nome"}));
  }
  return r;
}

void Mcp::relerFerramentasSeVelhas(std::int64_t agoraMs) {
  if (!atualizarFerramentas) return;
  std::vector<std::string> velhos;
  for (const auto& [slug, canal] : canais) {
    if (canal.estado != EstadoMcp::pronto) continue;
    if (!canal.lidasEm || agoraMs - *canal.lidasEm >= kFerramentasVelhasMs) velhos.push_back(slug);
  }
  for (const auto& slug : velhos) base::disparar(atualizarFerramentas(slug), "reler as ferramentas MCP");
}

void Mcp::relerFerramentasSeVelhas() { relerFerramentasSeVelhas(g_get_real_time() / 1000); }

} // namespace zerezi
