#pragma once
// The AI attendant on the fake account service: a stateful model of the
// routes under /zu/mensagens/atendente, so that a second read shows what a
// write changed.
//
// GET /atendente answers {agentes, padrao, contas, conversas, conectores}.
// PUT /atendente/padrao and PUT /atendente/conta/<inbox> take mode settings
// {modo, agente, escopo} (an inbox only from its "dono" or "administrar").
// Per conversation (/atendente/conta/<inbox>/conversa/<c>): POST /assumir
// (precisa {motivo: "manual"}), POST /devolver, PUT /modo {modo} (answers
// {aviso: avisoDoModo()}; "padrao" removes the own mode), PUT /etiquetas
// {etiquetas}. Agents: POST /atendente/agentes (a blank nome is 400; the
// record gets an id "ag-<n>"), PATCH and DELETE /atendente/agentes/<id>
// (deleting turns the inboxes that used it back to "desligado"), GET
// .../ferramentas, POST .../mcp {url, token, nome} (answers {mcp: {id, nome,
// url}}; the token is kept apart and never answered), PATCH and DELETE
// .../mcp/<mcp> ({escrita}), POST .../testar {pergunta} (answers
// respostaDoTeste()), POST .../aprendizados {texto, conta}, PATCH and DELETE
// .../aprendizados/<id>. A stored agent's tem_informacao is worked out as the
// service does: business text, a FAQ answer, a file, a connector or an MCP.
//
// Refusals carry {"error": {"type", "message"}}: 401 "nao_autorizado" without
// a bearer key; 403 "sem_permissao"; 404 "nao_encontrado" for an unknown agent,
// MCP server, learning or route; 400 "pedido_invalido". Every request stays
// in ServicoDeConta::pedidos().
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/fakes/servico_de_conta.hpp"

namespace fakes {

class AtendenteNaConta {
public:
  // Serves /zu/mensagens/atendente from now on, in place of the desk's
  // simpler routes when those were registered before.
  explicit AtendenteNaConta(ServicoDeConta& servico);
  ~AtendenteNaConta();
  AtendenteNaConta(const AtendenteNaConta&) = delete;
  AtendenteNaConta& operator=(const AtendenteNaConta&) = delete;

  // An inbox the signed-in person has with that role; `campos` adds config,
  // padrao_da_dona, agentes_da_dona.
  void caixa(const std::string& id, const std::string& papel = "dono",
             nlohmann::json campos = nlohmann::json::object());
  // A new stored agent from a record (gets an id when it has none); answers the id.
  std::string agente(nlohmann::json registro);
  // The stored agent, or null when there is none.
  const nlohmann::json* agenteGuardado(const std::string& id) const;

  // What GET /atendente answers, part by part; a test may change them.
  nlohmann::json& agentes();
  nlohmann::json& padrao();     // null for none
  nlohmann::json& contas();     // inbox id -> entry
  nlohmann::json& conversas();  // inbox id -> conversation id -> entry
  nlohmann::json& conectores(); // [{slug, nome}]

  // The tools an own MCP server offers ({nome, leitura}), and a connector's.
  void ferramentasDoMcp(const std::string& url, nlohmann::json ferramentas, const std::string& erro = {});
  void ferramentasDoConector(const std::string& slug, nlohmann::json ferramentas);
  // The token the service received with that MCP server ("" when none came).
  std::optional<std::string> tokenDoMcp(const std::string& agente, const std::string& mcp) const;

  // What PUT .../modo answers as `aviso` ("" at start), and what a test
  // answers ({acao: "responder", resposta: "Olá!"} at start).
  std::string& avisoDoModo();
  nlohmann::json& respostaDoTeste();
  // Questions tested so far, as they came.
  std::vector<std::string> perguntas() const;

  // The next `vezes` attendant requests of `metodo` whose path ends with
  // `sufixo` answer `status` with {"error": {type, message}}.
  void falhar(const std::string& metodo, const std::string& sufixo, unsigned status, const std::string& mensagem,
              int vezes = 1);

  struct Estado;

private:
  std::shared_ptr<Estado> e_;
};

} // namespace fakes
