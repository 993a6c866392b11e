// The tools the connected MCP servers offer a model.
#include <algorithm>
#include <stdexcept>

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

std::string FerramentaMcp::nomeCompleto() const { return "mcp__" + servidor + "__" + name; }

bool Mcp::anuncia(const ServidorMcp& servidor, const std::string& chave) const {
  auto it = canais.find(servidor.slugEfetivo());
  return it != canais.end() && it->second && it->second->capabilities.json().is_object() &&
         it->second->capabilities.json().contains(chave);
}

bool Mcp::minha(const std::string& nome) {
  return nome.starts_with("mcp__") || nome == "mcp_listar_recursos" || nome == "mcp_ler_recurso" ||
         nome == "mcp_listar_prompts" || nome == "mcp_usar_prompt";
}

std::string Mcp::nomeCurto(const std::string& nome) {
  if (!nome.starts_with("mcp__")) return nome;
  auto p = nome.find("__", 5);
  return p == std::string::npos ? std::string() : nome.substr(p + 2);
}

base::Tarefa<ResultadoMcp> Mcp::executar(std::string, ValorJson, std::optional<std::string>) {
  throw std::runtime_error("MCP indisponível.");
  co_return ResultadoMcp{};
}

std::string instrucaoDosMcpsDaConversa(const std::vector<ServidorDaInstrucaoMcp>&) { return {}; }

ResultadoMcp conteudoMcpParaOModelo(const ValorJson&) { return {}; }

std::string resumirArgumentosMcp(const ValorJson& argumentos) { return argumentos.json().dump(); }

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
    if (estadoDe(s) != EstadoMcp::pronto) continue;
    if (anuncia(s, "resources")) comRecursos.push_back(slug);
    if (anuncia(s, "prompts")) comPrompts.push_back(slug);
    for (const auto& f : ferramentasDe(s)) {
      std::string descricao = slug == kSlugDaCasa ? f.description : descricaoComServidor(s, f.description);
      r.push_back(FerramentaSpec{f.nomeCompleto(), std::move(descricao), f.inputSchema});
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

} // namespace zerezi
