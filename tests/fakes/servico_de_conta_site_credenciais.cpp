// The keys the messaging service makes for one website chat: a new random
// one per request, which replaces the chat's previous key of that kind.
#include <glib.h>

#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/fakes/servico_de_conta.hpp"

namespace fakes {

using nlohmann::json;

struct ServicoDeConta::CredenciaisDosSites {
  std::map<std::string, std::unique_ptr<CredenciaisDoSite>> sites;
};

ServicoDeConta::CredenciaisDoSite& ServicoDeConta::atenderCredenciaisDoSite(const std::string& site) {
  if (!credenciaisDosSites_) credenciaisDosSites_ = std::make_shared<CredenciaisDosSites>();
  auto& lugar = credenciaisDosSites_->sites[site];
  if (!lugar) lugar = std::make_unique<CredenciaisDoSite>();
  CredenciaisDoSite* c = lugar.get();
  std::weak_ptr<CredenciaisDosSites> fraco = credenciaisDosSites_;
  responder("POST", "/zu/mensagens/site/" + site + "/credenciais",
            [fraco, c](const PedidoAoServico& p) -> RespostaDoServico {
              if (!fraco.lock()) return {404, "{}"};
              const json corpo = json::parse(p.corpo, nullptr, false);
              const std::string tipo = corpo.is_object() ? corpo.value("tipo", "") : "";
              if (tipo != "identidade" && tipo != "webhook" && tipo != "api")
                return {400, json{{"error", {{"type", "tipo_invalido"}, {"message", "Tipo de chave inválido."}}}}.dump()};
              std::string segredo = "zsk_" + tipo + "_";
              for (int i = 0; i < 4; ++i) {
                char parte[9];
                g_snprintf(parte, sizeof parte, "%08x", g_random_int());
                segredo += parte;
              }
              c->tipos.push_back(tipo);
              c->segredos.push_back(segredo);
              return {200, c->semSegredo ? R"({"ok":true})" : json{{"segredo", segredo}}.dump()};
            });
  return *c;
}

} // namespace fakes
