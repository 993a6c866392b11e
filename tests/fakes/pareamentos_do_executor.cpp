#include "tests/fakes/pareamentos_do_executor.hpp"

#include <glib.h>

#include "sync/canal_executor_crypto.hpp"

namespace fakes {

namespace {

using zerezi::CanalExecutorCrypto;

std::string caminho(std::initializer_list<std::string_view> partes) {
  std::string r = "/zu";
  for (auto p : partes) r += "/" + std::string(p);
  return r;
}

} // namespace

void PareamentosDoExecutor::parear(const std::string& id, const std::string& segredo, const std::string& aparelho) {
  pareamentos_[id] = Pareamento{segredo, aparelho, {}};
  servico_.responder("GET", caminho({"executor-pairings", id, "tasks"}), [this, id](const PedidoAoServico& p) {
    auto& par = pareamentos_.at(id);
    auto q = camposDaConsulta(p.consulta);
    const std::string esperado =
        CanalExecutorCrypto::prova(std::string(CanalExecutorCrypto::kEtiquetaDaConsulta) + "|" + id + "|" +
                                       q["device_id"] + "|" + q["bucket"],
                                   par.segredo);
    const std::int64_t balde = g_get_real_time() / 60000000;
    const bool baldeOk = !q["bucket"].empty() && std::llabs(std::stoll(q["bucket"]) - balde) <= 1;
    if (q["device_id"] != par.aparelho || q["proof"] != esperado || !baldeOk) {
      ++consultasRecusadas;
      return RespostaDoServico{401, R"({"error":"bad_proof"})"};
    }
    ++consultas;
    ultimaConsulta = std::chrono::steady_clock::now() + atrasoDaConsulta;
    return RespostaDoServico{200, nlohmann::json{{"data", par.pendentes}}.dump(), {}, atrasoDaConsulta};
  });
  servico_.responder("GET", caminho({"executor-pairings", id}), [this, id](const PedidoAoServico&) {
    const auto& par = pareamentos_.at(id);
    const nlohmann::json estado = {{"id", id},
                                   {"state", "accepted"},
                                   {"conversation_id", par.conversa},
                                   {"device", {{"aparelho_id", par.aparelho}}}};
    return RespostaDoServico{200, estado.dump()};
  });
  servico_.responder("DELETE", caminho({"executor-pairings", id}), [this, id](const PedidoAoServico&) {
    revogados.push_back(id);
    return RespostaDoServico{200, "{}"};
  });
}

void PareamentosDoExecutor::responderAoAceite(const std::string& id, unsigned status, nlohmann::json resposta) {
  servico_.responder("POST", caminho({"executor-pairings", id, "accept"}),
                     [this, status, resposta](const PedidoAoServico& p) {
                       aceites.push_back(nlohmann::json::parse(p.corpo, nullptr, false));
                       return RespostaDoServico{status, resposta.dump()};
                     });
  servico_.responder("DELETE", caminho({"executor-pairings", id}), [this, id](const PedidoAoServico&) {
    revogados.push_back(id);
    return RespostaDoServico{200, "{}"};
  });
}

nlohmann::json PareamentosDoExecutor::oferecer(const std::string& pareamento, const std::string& id,
                                              const nlohmann::ordered_json& payload, nlohmann::json extras) {
  const auto selado = CanalExecutorCrypto::cifrar(payload, pareamentos_.at(pareamento).segredo);
  nlohmann::json envelope = {{"id", id}, {"nonce", selado.nonce}, {"ciphertext", selado.ciphertext}};
  for (auto& [k, v] : extras.items()) envelope[k] = v;
  oferecerEnvelope(pareamento, envelope);
  return envelope;
}

void PareamentosDoExecutor::oferecerEnvelope(const std::string& pareamento, nlohmann::json envelope) {
  rotaDeConclusao(pareamento, envelope.value("id", ""));
  pareamentos_.at(pareamento).pendentes.push_back(std::move(envelope));
}

void PareamentosDoExecutor::rotaDeConclusao(const std::string& pareamento, const std::string& operacao) {
  servico_.responder(
      "POST", caminho({"executor-pairings", pareamento, "tasks", operacao, "complete"}),
      [this, pareamento, operacao](const PedidoAoServico& p) {
        auto& par = pareamentos_.at(pareamento);
        Conclusao c{pareamento, operacao, nlohmann::json::parse(p.corpo, nullptr, false), {}, false,
                    std::chrono::steady_clock::now()};
        const std::string nonce = c.corpo.value("nonce", ""), cifrado = c.corpo.value("ciphertext", "");
        try {
          if (abrirRespostas) c.resposta = CanalExecutorCrypto::decifrar(nonce, cifrado, par.segredo);
        } catch (const std::exception& e) {
          c.resposta = {{"selo_invalido", e.what()}};
        }
        c.provaConfere = c.corpo.value("proof", "") ==
                         CanalExecutorCrypto::prova(std::string(CanalExecutorCrypto::kEtiquetaDoResultado) + "|" +
                                                        operacao + "|" + nonce + "|" +
                                                        CanalExecutorCrypto::digestCifrado(cifrado),
                                                    par.segredo);
        conclusoes.push_back(std::move(c));
        if (esquecerConcluidas)
          std::erase_if(par.pendentes, [&](const nlohmann::json& e) { return e.value("id", "") == operacao; });
        return RespostaDoServico{200, "{}"};
      });
}

} // namespace fakes
