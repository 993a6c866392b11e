// The framing both MCP channels speak, and the choice between them.
#include <algorithm>

#include "base/texto.hpp"
#include "core/mcp/canal_mcp_privado.hpp"

namespace zerezi {

namespace canal_mcp {

nlohmann::ordered_json pedido(int id, const std::string& metodo, const ValorJson& params) {
  nlohmann::ordered_json p = params.json().is_object() ? params.json() : nlohmann::ordered_json::object();
  return {{"jsonrpc", "2.0"}, {"id", id}, {"method", metodo}, {"params", std::move(p)}};
}

nlohmann::ordered_json avisoInicializado() {
  return {{"jsonrpc", "2.0"}, {"method", "notifications/initialized"}};
}

nlohmann::ordered_json paramsInitialize(const std::string& versao) {
  return {{"protocolVersion", versao},
          {"capabilities", nlohmann::ordered_json::object()},
          {"clientInfo", {{"name", "Chat Zerezi IA"}, {"version", "1.0"}}}};
}

bool recusouVersao(const std::string& falha) {
  const std::string minusculo = base::minusculasAscii(falha);
  return minusculo.find("protocol") != std::string::npos || minusculo.find("version") != std::string::npos;
}

void guardarAperto(CanalMcp& canal, const nlohmann::ordered_json& resultado) {
  const auto c = resultado.find("capabilities");
  canal.capabilities =
      c != resultado.end() && c->is_object() ? ValorJson(*c) : ValorJson(nlohmann::ordered_json::object());
  const auto v = resultado.find("protocolVersion");
  if (v == resultado.end() || v->is_null())
    canal.versaoProtocolo.clear();
  else
    canal.versaoProtocolo = v->is_string() ? v->get<std::string>() : v->dump();
}

nlohmann::ordered_json resultadoDe(const nlohmann::ordered_json& resposta) {
  const auto erro = resposta.find("error");
  if (erro != resposta.end() && erro->is_object()) {
    const auto m = erro->find("message");
    if (m == erro->end()) throw FalhaDoCanalMcp(erro->dump());
    throw FalhaDoCanalMcp(m->is_string() ? m->get<std::string>() : m->dump());
  }
  const auto r = resposta.find("result");
  if (r == resposta.end() || r->is_null()) return nlohmann::ordered_json::object();
  if (!r->is_object()) throw std::runtime_error("O servidor MCP devolveu um resultado que não é um objeto.");
  return *r;
}

nlohmann::ordered_json respostaAoServidor(const nlohmann::ordered_json& id, const std::string& metodo) {
  nlohmann::ordered_json resposta = {{"jsonrpc", "2.0"}, {"id", id}};
  if (metodo == "ping")
    resposta["result"] = nlohmann::ordered_json::object();
  else
    resposta["error"] = {{"code", -32601}, {"message", "Método não suportado por este cliente: " + metodo}};
  return resposta;
}

std::string textoDoTempo(const std::string& metodo, int segundos) {
  if (metodo == "initialize")
    return "O servidor MCP não respondeu ao início da conexão (initialize) em " + std::to_string(segundos) +
           " segundos.";
  return "A ferramenta MCP excedeu " + std::to_string(segundos) + " segundos.";
}

} // namespace canal_mcp

std::unique_ptr<CanalMcp> novoCanalMcp(const ServidorMcp& servidor, OpcoesDoCanalMcp opcoes) {
  return servidor.local() ? canal_mcp::canalProcesso(servidor, opcoes) : canal_mcp::canalHttp(servidor, opcoes);
}

int timeoutMcpPara(const std::string& metodo, int segundos) {
  if (metodo == "tools/call" || metodo == "resources/read" || metodo == "prompts/get")
    return std::clamp(segundos, 30, 1800);
  return 30;
}

std::string textoDaFalhaMcp(std::exception_ptr falha) {
  try {
    std::rethrow_exception(falha);
  } catch (const FalhaDoCanalMcp& e) {
    return std::string("Exception: ") + e.what();
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "Falha desconhecida.";
  }
}

} // namespace zerezi
