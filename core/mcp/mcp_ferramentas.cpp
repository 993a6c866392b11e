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

constexpr std::size_t kResumoMaxTotal = 5000;
constexpr std::size_t kResumoMaxTexto = 600;
constexpr std::size_t kResumoMaxItens = 20;
constexpr std::size_t kResumoMaxCampos = 40;
constexpr int kResumoProfundidade = 5;

// Permission requests show the call's shape, never a payload that buries it.
ordered_json resumoMcp(const ordered_json& valor, int profundidade) {
  if (profundidade >= kResumoProfundidade) return "[conteúdo aninhado]";
  if (valor.is_string()) {
    const auto& s = valor.get_ref<const std::string&>();
    const std::size_t n = base::comprimentoUtf16(s);
    if (n <= kResumoMaxTexto) return valor;
    return base::cortarUtf16(s, kResumoMaxTexto) + "… [" + std::to_string(n) + " caracteres]";
  }
  if (valor.is_array()) {
    ordered_json r = ordered_json::array();
    for (std::size_t i = 0; i < valor.size() && i < kResumoMaxItens; ++i) r.push_back(resumoMcp(valor[i], profundidade + 1));
    if (valor.size() > kResumoMaxItens) r.push_back("[mais " + std::to_string(valor.size() - kResumoMaxItens) + " itens]");
    return r;
  }
  if (valor.is_object()) {
    ordered_json r = ordered_json::object();
    std::size_t i = 0;
    for (auto it = valor.begin(); it != valor.end() && i < kResumoMaxCampos; ++it, ++i)
      r[it.key()] = resumoMcp(it.value(), profundidade + 1);
    if (valor.size() > kResumoMaxCampos) r["…"] = "[mais " + std::to_string(valor.size() - kResumoMaxCampos) + " campos]";
    return r;
  }
  return valor;
}

} // namespace

std::string FerramentaMcp::nomeCompleto() const { return "mcp__" + servidor + "__" + name; }

bool Mcp::anuncia(const ServidorMcp& servidor, const std::string& chave) const {
  auto it = canais.find(servidor.slug());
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

std::string instrucaoDosMcpsDaConversa(const std::vector<ServidorDaInstrucaoMcp>& servidores) {
  if (servidores.empty()) return {};
  std::string lista;
  bool algumFixo = false;
  for (const auto& s : servidores) {
    if (!lista.empty()) lista += ", ";
    lista += "\"" + s.nome + "\" (ferramentas mcp__" + s.slug + "__*)";
    algumFixo = algumFixo || s.fixo;
  }
  std::string r = "Servidores MCP: esta conversa está ligada a " + lista +
                  ". Cada ferramenta MCP age somente no servidor que aparece no nome dela. Resultados anteriores de "
                  "uma ferramenta mcp__<servidor>__ pertencem àquele servidor; nunca atribua a um servidor o que veio "
                  "de outro.";
  if (algumFixo) {
    r += " Estes servidores são fixos nesta conversa. Não existe outro servidor MCP aqui: se a pessoa pedir para agir "
         "em outra máquina ou sistema, explique que é preciso abrir uma nova conversa com aquele MCP.";
  }
  return r;
}

std::string resumirArgumentosMcp(const ValorJson& argumentos) {
  std::string r = resumoMcp(argumentos.json(), 0).dump(-1, ' ', false, ordered_json::error_handler_t::replace);
  if (base::comprimentoUtf16(r) > kResumoMaxTotal) r = base::cortarUtf16(r, kResumoMaxTotal) + "… [prévia limitada]";
  return r;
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
    const std::string slug = s.slug();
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
