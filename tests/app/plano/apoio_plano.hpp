#pragma once
// A turn test signed in to the fake account service on this device: what
// plan mode needs to record plans and approvals.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/estado/familias/operacoes_da_biblioteca.hpp"
#include "app/estado/familias/plano_da_conversa.hpp"
#include "app/estado/familias/provedores.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "core/memoria_projeto/plano_do_turno.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "data/registros/provider_profile.hpp"
#include "sync/zu_registros.hpp"
#include "tests/app/turnos/apoio_turnos.hpp"
#include "tests/fakes/servico_de_conta.hpp"

namespace teste {

inline const std::string kPlano = "## Passos\n1. ler main.cpp\n## Arquivos\n- main.cpp\n## Riscos\n- nenhum";
inline const std::string kAprovacao = "aprov-0123456789abcdef";

class PlanoTeste : public TurnosTeste {
protected:
  void SetUp() override {
    TurnosTeste::SetUp();
    base::rodar(store->setContaLocal("ana@exemplo.com"));
    base::rodar(store->setIdAparelho("aparelho-1"));
    adicionarProvedorDaConta(servico.endereco());
    zerezi::ZuAccount conta;
    conta.id = "conta-ana";
    conta.email = "ana@exemplo.com";
    sincronizacaoDaConta(*estado).conta = conta;
    // The chat goes through another provider, so the plan gets a server copy.
    servico.responder("POST", "/zu/plano/conversa", [](const fakes::PedidoAoServico& p) {
      const auto corpo = nlohmann::json::parse(p.corpo);
      return fakes::RespostaDoServico{
          200, nlohmann::json{{"conversation_id", "srv-" + corpo.value("client_id", "")}}.dump()};
    });
    servico.responderOutros([this](const fakes::PedidoAoServico& p) { return responderPlano(p); });
  }

  // Metadata uploads, edits and approvals of plans.
  fakes::RespostaDoServico responderPlano(const fakes::PedidoAoServico& p) {
    if (p.metodo == "PUT" && p.caminho.find("/metadata/") != std::string::npos)
      return {200, nlohmann::json{{"message_id", p.caminho.substr(p.caminho.rfind('/') + 1)}}.dump()};
    if (p.metodo == "PUT" && p.caminho.find("/plano/") != std::string::npos) return {200, "{}"};
    if (p.metodo == "POST" && p.caminho.ends_with("/aprovar")) return aprovacao;
    // The server copy made for a chat knows it by its local id.
    const std::string copia = "/zu/conversations/srv-";
    if (p.metodo == "GET" && p.caminho.starts_with(copia) && p.caminho.find('/', copia.size()) == std::string::npos) {
      const std::string local = p.caminho.substr(copia.size());
      return {200, nlohmann::json{{"id", "srv-" + local}, {"client_id", local}}.dump()};
    }
    return {404, R"({"error":{"message":"nada"}})"};
  }

  static fakes::RespostaDoServico aprovada(const std::string& texto, const std::string& id = kAprovacao,
                                          const std::string& executor = "aparelho-1") {
    return {200, nlohmann::json{{"executor", executor}, {"estado", "aprovado"}, {"texto", texto}, {"aprovacao_id", id}}
                     .dump()};
  }

  // A conversation of this account with a question and a finished draft plan.
  std::pair<zerezi::Conversation, zerezi::Message> comRascunho(const std::string& plano = kPlano) {
    auto c = abrir("Plano");
    zerezi::Message q(zerezi::NucleoDoEstado::newId(), c.id(), "user", {zerezi::ContentPart::text("planeje")}, 1500,
                      1500);
    base::rodar(db->upsertMessage(q));
    zerezi::Message r(zerezi::NucleoDoEstado::newId(), c.id(), "assistant",
                      {zerezi::ContentPart::text(plano),
                       zerezi::ContentPart::metadado(zerezi::PlanoDoTurno{plano}.codificar(), "plano")},
                      1600, 1600);
    r.parentId = q.id();
    base::rodar(db->upsertMessage(r));
    base::rodar(
        operacoesDaBiblioteca(*estado).openConversation(c.id(), {.notify = false, .persistirComoAtiva = false}));
    return {c, r};
  }

  std::vector<fakes::PedidoAoServico> pedidosQueTerminamEm(const std::string& metodo, const std::string& fim) const {
    std::vector<fakes::PedidoAoServico> r;
    for (const auto& p : servico.pedidos())
      if (p.metodo == metodo && p.caminho.ends_with(fim)) r.push_back(p);
    return r;
  }

  std::optional<zerezi::PlanoDoTurno> planoGuardado(const std::string& conversa, const std::string& mensagem) {
    for (const auto& m : linhas(conversa))
      if (m.id() == mensagem) return zerezi::PlanoDaConversa::planoDe(m);
    return std::nullopt;
  }

  fakes::ServicoDeConta servico;
  fakes::RespostaDoServico aprovacao = aprovada(kPlano);
};

} // namespace teste
