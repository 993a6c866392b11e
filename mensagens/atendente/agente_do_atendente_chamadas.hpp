#pragma once
// The service calls of one saved agent beyond create, change and delete
// (which go through AtendenteEstado so that the settings reload): its tools,
// its own MCP servers and a test question. Failures arrive as the messaging
// client raises them; textoDoErroDeMensagens gives the person's text.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/tarefa.hpp"
#include "data/registros/valor_json.hpp"

namespace zerezi {

struct FerramentaDoAgente {
  std::string nome;     // full name; a connector's tools carry a prefix up to the last "__"
  bool leitura = false; // only reads; anything else changes something
};

// A tool's name as shown: the part after the last "__", else the whole name.
std::string nomeVisivelDaFerramenta(std::string_view nome);

struct FerramentasDoMcp {
  std::string id;   // the own MCP server's id
  std::string erro; // empty when the service had nothing to say about it
  std::vector<FerramentaDoAgente> ferramentas;
  std::vector<std::string> escrita; // write tools released for the agent
};

struct FerramentasDoConector {
  std::string slug;
  std::vector<FerramentaDoAgente> ferramentas;
};

// The tools answer: per own MCP server and per account connector.
struct FerramentasDoAgente {
  std::vector<FerramentasDoMcp> proprios;
  std::vector<FerramentasDoConector> conectores;

  static FerramentasDoAgente de(const ValorJson& resposta);
  const FerramentasDoMcp* doMcp(std::string_view mcpId) const;
  // The tools of every connector entry with that slug.
  std::vector<FerramentaDoAgente> doConector(std::string_view slug) const;
};

// The write tools of one own MCP server once `nome` is released or
// withdrawn, starting from what the last tools answer (none when not loaded)
// says is released.
std::vector<std::string> escritaDoMcpCom(const std::optional<FerramentasDoAgente>& ferramentas,
                                         std::string_view mcpId, const std::string& nome, bool liberar);

// What the agent would do with a customer's question.
struct TesteDoAgente {
  std::string acao;     // "responder", else it would hand over to a person
  std::string resposta; // used when it answers
  std::string motivo;   // hand-over reason code (rotuloDoMotivo)

  bool responderia() const { return acao == "responder"; }
  static TesteDoAgente de(const ValorJson& resposta);
};

class ChamadasDoAgente {
public:
  static constexpr std::chrono::milliseconds prazoDasFerramentas{60000};
  static constexpr std::chrono::milliseconds prazoDoMcp{60000};
  static constexpr std::chrono::milliseconds prazoDoTeste{150000};

  // GET /atendente/agentes/<id>/ferramentas.
  static base::Tarefa<FerramentasDoAgente> ferramentas(std::string agenteId);
  // Connects an own MCP server; address, token and name are trimmed, the
  // token (may be empty) goes in this one body and is kept nowhere. Answers
  // the service's record of the server (none when it sent none).
  static base::Tarefa<std::optional<ValorJson>> adicionarMcp(std::string agenteId, std::string url, std::string token,
                                                             std::string nome);
  // The full list of the server's write tools released for the agent.
  static base::Tarefa<void> liberarEscritaMcp(std::string agenteId, std::string mcpId,
                                              std::vector<std::string> escrita);
  static base::Tarefa<void> removerMcp(std::string agenteId, std::string mcpId);
  // The question goes exactly as typed, blanks and all.
  static base::Tarefa<TesteDoAgente> testar(std::string agenteId, std::string pergunta);
};

} // namespace zerezi
