#pragma once
// A plug-in manifest ("zerezi.plugin.v1"): skills, MCP servers, agents and
// hooks that already exist here, grouped under one name, plus the remote MCP
// servers installing it registers. Reading rejects only what cannot be
// represented; the validator judges the rest.
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace zerezi {

enum class TipoComponentePlugin { habilidade, mcp, agente, hook };
enum class OrigemPlugin { zerezi, conta, local, externo };

std::string nomeDoTipoDeComponente(TipoComponentePlugin tipo);
std::string nomeDaOrigem(OrigemPlugin origem);
// Exactly the name, letter case included.
std::optional<TipoComponentePlugin> tipoDeComponentePorNome(const std::string& nome);
std::optional<OrigemPlugin> origemPorNome(const std::string& nome);

// A list field holding the wrong kind of JSON value: not a format error, so
// readers that skip unreadable manifests do not skip these.
class ErroDeTipoNoManifesto : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// One component a plug-in includes, by its kind and its id within the kind.
struct ReferenciaComponentePlugin {
  TipoComponentePlugin tipo = TipoComponentePlugin::habilidade;
  std::string id;

  // "<kind>:<id>", as shown and as reported.
  std::string chave() const { return nomeDoTipoDeComponente(tipo) + ":" + id; }
  // Raises std::invalid_argument "Referência de componente inválida.".
  static ReferenciaComponentePlugin fromJson(const nlohmann::json& mapa);
  nlohmann::ordered_json toJson() const;
  bool operator==(const ReferenciaComponentePlugin&) const = default;
};

// A remote MCP server the plug-in brings.
struct DefinicaoServidorMcp {
  std::string slug; // lower case
  std::string nome;
  std::string url;
  std::string descricao;

  // None when the slug or the address is empty.
  static std::optional<DefinicaoServidorMcp> fromJson(const nlohmann::json& mapa);
  nlohmann::ordered_json toJson() const;
  bool operator==(const DefinicaoServidorMcp&) const = default;
};

struct ManifestoPluginZerezi {
  static constexpr const char* kSchema = "zerezi.plugin.v1";

  std::string id;
  std::string nome;
  std::string versao;
  OrigemPlugin origem = OrigemPlugin::local;
  std::vector<ReferenciaComponentePlugin> componentes;
  std::string descricao;
  std::string versaoMinimaZerezi; // carried, not enforced
  std::vector<std::string> plataformas;
  std::vector<std::string> permissoes;
  std::vector<DefinicaoServidorMcp> mcpServidores;
  std::string autor;
  std::string site;
  bool habilitado = false;

  // `importado` (every reading but the catalogue's): the manifest's own
  // switch is ignored and it arrives off. Raises std::invalid_argument with
  // the person's message, or ErroDeTipoNoManifesto for a malformed list.
  static ManifestoPluginZerezi fromJson(const nlohmann::json& mapa, bool importado = true);
  nlohmann::ordered_json toJson() const;
  ManifestoPluginZerezi copiarCom(bool ligado) const {
    ManifestoPluginZerezi c = *this;
    c.habilitado = ligado;
    return c;
  }
  bool operator==(const ManifestoPluginZerezi&) const = default;
};

} // namespace zerezi
