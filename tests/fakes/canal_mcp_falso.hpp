#pragma once
// An open MCP channel that answers in process as the reference "everything"
// server does for its echo tool, records every request, and lets a test
// answer any method its own way (or fail it) through `responder`.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "core/mcp/mcp.hpp"

namespace fakes {

class CanalMcpFalso : public zerezi::CanalMcp {
public:
  struct Pedido {
    std::string metodo;
    nlohmann::ordered_json params;
  };
  // Answers a request; none (a null value) falls back to the echo server.
  using Responder = std::function<nlohmann::ordered_json(const std::string& metodo, const nlohmann::ordered_json& params)>;

  explicit CanalMcpFalso(nlohmann::ordered_json capacidades = nlohmann::ordered_json::object()) {
    capabilities = zerezi::ValorJson(std::move(capacidades));
    versaoProtocolo = "2025-06-18";
  }

  std::vector<Pedido> pedidos;
  Responder responder;
  // What tools/list answers.
  nlohmann::ordered_json ferramentas = ferramentasDoEco();

  int quantos(const std::string& metodo) const {
    int n = 0;
    for (const auto& p : pedidos) n += p.metodo == metodo;
    return n;
  }

  // The tool list of the echo server.
  static nlohmann::ordered_json ferramentasDoEco() {
    return nlohmann::ordered_json::array(
        {{{"name", "echo"},
          {"description", "Echoes back the input"},
          {"inputSchema",
           {{"type", "object"},
            {"properties", {{"message", {{"type", "string"}, {"description", "Message to echo"}}}}},
            {"required", {"message"}}}}}});
  }

  base::Tarefa<void> abrir() override { co_return; }
  base::Tarefa<zerezi::ValorJson> chamar(std::string metodo, zerezi::ValorJson params) override {
    pedidos.push_back({metodo, params.json()});
    if (responder) {
      auto r = responder(metodo, params.json());
      if (!r.is_null()) co_return zerezi::ValorJson(std::move(r));
    }
    if (metodo == "tools/list") co_return zerezi::ValorJson(nlohmann::ordered_json{{"tools", ferramentas}});
    if (metodo == "tools/call") {
      const auto& p = params.json();
      if (p.value("name", "") != "echo") throw std::runtime_error("MCP error -32602: Unknown tool: " + p.value("name", ""));
      const auto& args = p.contains("arguments") ? p["arguments"] : nlohmann::ordered_json::object();
      const std::string mensagem = args.is_object() && args.contains("message") && args["message"].is_string()
                                       ? args["message"].get<std::string>()
                                       : "";
      co_return zerezi::ValorJson(
          nlohmann::ordered_json{{"content", nlohmann::ordered_json::array({{{"type", "text"}, {"text", "Echo: " + mensagem}}})}});
    }
    throw std::runtime_error("MCP error -32601: Method not found");
  }
  base::Tarefa<void> fechar() override { co_return; }
};

} // namespace fakes
