#pragma once
// What the two MCP channels share: the JSON-RPC framing, the handshake's
// parameters and the reading of an answer.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/mcp/mcp.hpp"

namespace zerezi::canal_mcp {

// The newest protocol version we speak, and the one a server that refuses it gets.
inline constexpr const char* kVersaoAtual = "2025-06-18";
inline constexpr const char* kVersaoAnterior = "2024-11-05";
// An HTTP body or one stdio line past this many bytes ends the exchange.
inline constexpr std::size_t kLimiteDaMensagem = 4u * 1024u * 1024u;

// {"jsonrpc", "id", "method", "params"}, in that order.
nlohmann::ordered_json pedido(int id, const std::string& metodo, const ValorJson& params);
nlohmann::ordered_json avisoInicializado();
nlohmann::ordered_json paramsInitialize(const std::string& versao);
// The failure of a first initialize names the protocol or its version.
bool recusouVersao(const std::string& falha);
// Keeps the initialize answer's capabilities and version on the channel.
void guardarAperto(CanalMcp& canal, const nlohmann::ordered_json& resultado);
// The "result" object of an answer; raises the answer's error.
nlohmann::ordered_json resultadoDe(const nlohmann::ordered_json& resposta);
// The reply to a request from the server: "ping" is answered, anything else
// refused with -32601, since this client offers no sampling or elicitation.
nlohmann::ordered_json respostaAoServidor(const nlohmann::ordered_json& id, const std::string& metodo);
// "A ferramenta MCP excedeu <N> segundos."; the handshake names itself.
std::string textoDoTempo(const std::string& metodo, int segundos);

// The entries ("NAME=value") of `origem` a local server may see.
std::vector<std::string> ambienteDoServidorMcp(const std::vector<std::string>& origem);

// Builders behind novoCanalMcp.
std::unique_ptr<CanalMcp> canalHttp(const ServidorMcp& servidor, OpcoesDoCanalMcp opcoes);
std::unique_ptr<CanalMcp> canalProcesso(const ServidorMcp& servidor, OpcoesDoCanalMcp opcoes);

} // namespace zerezi::canal_mcp
