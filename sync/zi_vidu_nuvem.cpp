// The account's SSH-key vault, its SSH connections kept in the cloud and the house cloud.
#include <glib.h>
#include <nlohmann/json.hpp>

#include "data/log_local.hpp"
#include "rede/llm_exception.hpp"
#include "sync/zi_vidu.hpp"
#include "sync/zi_vidu_corpo.hpp"

namespace zerezi {

namespace {

// A query value with every reserved character escaped.
std::string escapado(const std::string& valor) {
  char* e = g_uri_escape_string(valor.c_str(), nullptr, FALSE);
  std::string r = e;
  g_free(e);
  return r;
}

// The key and where it opens; the pass phrase only when there is one.
nlohmann::json corpoDaChave(const std::string& chavePem, const std::string& conexaoId, const std::string& host,
                            int porta, const std::string& senhaChave, const std::string& usuario) {
  nlohmann::json corpo = {{"conexao_id", conexaoId}, {"host", host},        {"porta", porta},
                          {"usuario", usuario},      {"chave_pem", chavePem}};
  if (!senhaChave.empty()) corpo["senha_chave"] = senhaChave;
  return corpo;
}

} // namespace

base::Tarefa<nlohmann::json> ZiVidu::nuvemChave(std::string conexaoId) const {
  auto pedido = _send("GET", _urlNuvem("/chave?conexao_id=" + escapado(conexaoId)));
  co_return co_await std::move(pedido);
}

base::Tarefa<void> ZiVidu::nuvemGuardarChave(std::string chavePem, std::string conexaoId, std::string host,
                                             int porta, std::string senhaChave, std::string usuario) const {
  nlohmann::json corpo = corpoDaChave(chavePem, conexaoId, host, porta, senhaChave, usuario);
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

base::Tarefa<nlohmann::json> ZiVidu::nuvemLigar(std::string chavePem, std::string conexaoId, std::string host,
                                              int porta, std::string senhaChave, std::string usuario) const {
  return enviarComCorpo(*this, "POST", _urlNuvem("/ligar"),
                        corpoDaChave(chavePem, conexaoId, host, porta, senhaChave, usuario));
}

base::Tarefa<nlohmann::json> ZiVidu::nuvemSessoes() const { return _send("GET", _urlNuvem("/sessoes")); }

namespace {

// The client is a parameter, so the task's frame holds its copy.
base::Tarefa<nlohmann::json> chaveDaNuvem(ZiVidu z, std::string conexaoId) {
  auto pedido = z.nuvemChave(std::move(conexaoId));
  co_return co_await std::move(pedido);
}

} // namespace

std::function<base::Tarefa<nlohmann::json>(std::string)> ZiVidu::nuvemChaveLigada() const {
  return [z = *this](std::string conexaoId) { return chaveDaNuvem(z, std::move(conexaoId)); };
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
    LogLocal::instance().registrarFalha("uso_de_recurso_falhou", std::current_exception(), NivelDoLog::info);
  }
}

} // namespace zerezi
