// The account's SSH-key vault and house cloud.
#include <glib.h>
#include <nlohmann/json.hpp>

#include "llm/llm_exception.hpp"
#include "sync/zi_vidu.hpp"

namespace zerezi {

namespace {

// A query value with every reserved character escaped.
std::string escapado(const std::string& valor) {
  char* e = g_uri_escape_string(valor.c_str(), nullptr, FALSE);
  std::string r = e;
  g_free(e);
  return r;
}

} // namespace

base::Tarefa<nlohmann::json> ZiVidu::nuvemChave(std::string conexaoId) const {
  auto pedido = _send("GET", _urlNuvem("/chave?conexao_id=" + escapado(conexaoId)));
  co_return co_await std::move(pedido);
}

base::Tarefa<void> ZiVidu::nuvemGuardarChave(std::string chavePem, std::string conexaoId, std::string host,
                                             int porta, std::string senhaChave, std::string usuario) const {
  nlohmann::json corpo = {{"conexao_id", conexaoId}, {"host", host},        {"porta", porta},
                          {"usuario", usuario},      {"chave_pem", chavePem}};
  if (!senhaChave.empty()) corpo["senha_chave"] = senhaChave;
  OpcoesDoEnvio o;
  o.body = &corpo;
  auto pedido = _send("POST", _urlNuvem("/guardar"), std::move(o));
  co_await std::move(pedido);
}

base::Tarefa<void> ZiVidu::nuvemDesligar(std::string conexaoId) const {
  nlohmann::json corpo = {{"conexao_id", conexaoId}};
  OpcoesDoEnvio o;
  o.body = &corpo;
  auto pedido = _send("POST", _urlNuvem("/desligar"), std::move(o));
  co_await std::move(pedido);
}

base::Tarefa<nlohmann::json> ZiVidu::nuvemDaCasa() const {
  auto pedido = _send("GET", _url("/nuvem"));
  co_return co_await std::move(pedido);
}

base::Tarefa<void> ZiVidu::registrarUsoDeRecurso(std::string recurso) const {
  nlohmann::json corpo = {{"recurso", recurso}};
  OpcoesDoEnvio o;
  o.body = &corpo;
  try {
    auto pedido = _send("POST", _url("/uso"), std::move(o));
    co_await std::move(pedido);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception&) {
    // Usage reports never stop the feature that made them.
  }
}

} // namespace zerezi
