// Turn plans and notices of remote agents. The plan's revision travels in the
// body, not in If-Match.
#include <nlohmann/json.hpp>

#include "sync/zi_vidu.hpp"
#include "sync/zi_vidu_corpo.hpp"

namespace zerezi {

namespace {

base::Tarefa<nlohmann::json> postar(const ZiVidu& z, std::string metodo, std::string caminho, nlohmann::json corpo) {
  return enviarComCorpo(z, std::move(metodo), z._url(caminho), std::move(corpo));
}

} // namespace

base::Tarefa<nlohmann::json> ZiVidu::garantirConversaDoPlano(nlohmann::json body) const {
  return postar(*this, "POST", "/plano/conversa", std::move(body));
}

base::Tarefa<nlohmann::json> ZiVidu::lerPlanoDoTurno(std::string id, std::string planId) const {
  auto pedido = _send("GET", _url(caminhoCodificado({"conversations", id, "plano", planId})));
  nlohmann::json r = co_await std::move(pedido);
  co_return r;
}

base::Tarefa<nlohmann::json> ZiVidu::salvarPlanoDoTurno(std::string id, std::string planId, std::string texto,
                                                        std::string expectedRevision) const {
  return postar(*this, "PUT", caminhoCodificado({"conversations", id, "plano", planId}),
                nlohmann::json{{"texto", std::move(texto)}, {"expected_revision", std::move(expectedRevision)}});
}

base::Tarefa<nlohmann::json> ZiVidu::aprovarPlanoDoTurno(std::string id, std::string planId,
                                                         std::string expectedRevision, std::string aparelhoId) const {
  return postar(*this, "POST", caminhoCodificado({"conversations", id, "plano", planId, "aprovar"}),
                nlohmann::json{{"expected_revision", std::move(expectedRevision)}, {"aparelho_id", std::move(aparelhoId)}});
}

base::Tarefa<nlohmann::json> ZiVidu::responderAviso(std::string id, std::string texto) const {
  return postar(*this, "POST", caminhoCodificado({"conversations", id, "aviso-resposta"}),
                nlohmann::json{{"texto", std::move(texto)}});
}

base::Tarefa<nlohmann::json> ZiVidu::encaminharAviso(std::string id, std::string texto, std::string classe,
                                                     std::string mensagemId) const {
  nlohmann::json corpo = {{"texto", std::move(texto)}, {"classe", std::move(classe)}};
  if (!mensagemId.empty()) corpo["mensagem_id"] = std::move(mensagemId);
  return postar(*this, "POST", caminhoCodificado({"conversations", id, "aviso-encaminhar"}), std::move(corpo));
}

} // namespace zerezi
