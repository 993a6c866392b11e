#pragma once
// A state test with the fake account service and a way to sign in to it.
#include <string>

#include <nlohmann/json.hpp>

#include "app/estado/familias/provedores.hpp"
#include "base/fluxo.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/provider_profile.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/fakes/servico_de_conta.hpp"

namespace teste {

class ComServico : public EstadoTeste {
protected:
  // A provider flagged for account sync, pointed at the fake, with its key stored.
  void entrarNaConta(const std::string& chave = "chave-1") { adicionarProvedorDaConta(servico.endereco(), chave); }

  // A conversation that already has a copy on the account.
  zerezi::Conversation gravarRemota(const std::string& titulo, const std::string& remoto, std::int64_t revisao) {
    auto c = gravarConversa(titulo, 1000);
    c.remoteId = remoto;
    c.revision = revisao;
    c.syncState = "synced";
    base::rodar(db->upsertConversation(c));
    return c;
  }

  static fakes::RespostaDoServico responde(unsigned status, const nlohmann::json& corpo) {
    return fakes::RespostaDoServico{status, corpo.dump()};
  }
  static fakes::RespostaDoServico conflito(const std::string& mensagem = "A revisão mudou") {
    return responde(409, {{"error", {{"message", mensagem}}}});
  }

  fakes::ServicoDeConta servico;
};

} // namespace teste
