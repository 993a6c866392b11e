#pragma once
// The account's skills catalogue as the hub and its neighbours read it: the
// normaliser every loaded catalogue passes through, which entry belongs to
// which MCP server, how connections group by provider, and the wait for a
// connection the person completes in the browser.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "base/ouvivel.hpp"
#include "data/registros/valor_json.hpp"

namespace zerezi {

struct ServidorMcp;

// ---- the catalogue ----
// New entries, in order: "zu" dropped, the maker's connectors marked
// "nativa"/"mcp" with their server, "database_read" made a database connection.
std::vector<ValorJson> normalizarCatalogoHabilidades(const std::vector<ValorJson>& entradas);
// The catalogue answer's "data" (absent or null: empty); throws
// std::runtime_error "O catálogo veio em um formato inesperado." when "data"
// is not a list of objects.
std::vector<ValorJson> entradasDaResposta(const nlohmann::json& resposta);
// The trimmed "mcp_servidor", else the maker's table for the id, else none.
std::optional<std::string> servidorMcpDaHabilidade(const ValorJson& entrada);
// Lower case, each run outside a–z0–9 one "_", none at the ends.
std::string identidadeMcp(const std::string& texto);
// The entry's server identity is one of the server's slug, name or last
// address path segment (the finance service also answers to its old names).
bool habilidadePertenceAoServidorMcp(const ValorJson& entrada, const ServidorMcp& servidor);

// Loose readers of an entry: a text is the text form of whatever the key
// holds (absent: empty); a flag counts only when it is true.
std::string textoDaHabilidade(const ValorJson& entrada, const char* chave);
bool flagDaHabilidade(const ValorJson& entrada, const char* chave);
// "habilidade" when absent.
std::string categoriaDaHabilidade(const ValorJson& entrada);

// ---- connections by provider ----
struct GrupoDeProvedor {
  std::string nome;
  std::vector<ValorJson> itens;
  std::string conta;         // the first non-empty trimmed "conta"
  bool faltaConectar = false; // some "conectar" entry not connected
  bool conectado() const;
};
std::string provedorDe(const ValorJson& entrada);
int ordemDoProvedor(const std::string& nome);
std::vector<GrupoDeProvedor> porProvedor(const std::vector<ValorJson>& entradas);
// "Google" for every name that begins with it; the name otherwise.
std::string chaveDoProvedor(const std::string& nome);
bool provedorConectavel(const std::string& nome);
// Source texts (translate before showing).
std::string rotuloConectar(const std::string& nome, bool ocupado);
std::string rotuloDesconectar(const std::string& nome);

// ---- the wait for a connection completed outside the application ----
// The time and the pause the wait uses; tests move them.
struct RelogioDaConexao {
  std::function<std::int64_t()> agoraMs;
  std::function<base::Tarefa<void>(std::chrono::milliseconds)> esperar;
  static RelogioDaConexao& padrao(); // the monotonic clock and base::esperar
};
// "success", "pending", or a text beginning "error:".
using InterpretarConexao = std::function<std::string(const nlohmann::json& resposta)>;
using ConsultarConexao = std::function<base::Tarefa<nlohmann::json>()>;
// Marks a status line: provider, source text already chosen, error, notice.
using MarcarConexao = std::function<void(const std::string& provedor, const std::string& texto, bool erro, bool avisar)>;
// Marks "Aguardando confirmação", polls every 2 s one at a time until
// success, an error, three failures in a row or `limite`; true on success.
// A cancelled task ends the wait without a mark.
base::Tarefa<bool> acompanharConexao(InterpretarConexao interpretar, ConsultarConexao consultar,
                                     MarcarConexao marcar, std::string provedor,
                                     std::chrono::seconds limite = std::chrono::seconds(180),
                                     RelogioDaConexao relogio = RelogioDaConexao::padrao());

// ---- the last catalogue stored by any hub, for the pages that show it too ----
class UltimoCatalogoHabilidades : public base::Ouvivel {
public:
  static UltimoCatalogoHabilidades& instance();
  const std::vector<ValorJson>& valor() const { return valor_; }
  // Replaces the copy and notifies.
  void definir(std::vector<ValorJson> entradas);

private:
  std::vector<ValorJson> valor_;
};

} // namespace zerezi
