#include "tests/fakes/ajustes_falsos.hpp"

namespace fakes {

EquipeFalsa::EquipeFalsa(ServicoDeConta& servico, std::set<std::string> chavesDaEquipe, nlohmann::json contas) {
  servico.responder("GET", "/zu/admin/users",
                    [chaves = std::move(chavesDaEquipe), contas = std::move(contas),
                     recusas = recusas_](const PedidoAoServico& p) {
                      const auto auth = p.cabecalho("Authorization");
                      const std::string prefixo = "Bearer ";
                      const bool daEquipe = auth && auth->rfind(prefixo, 0) == 0 &&
                                            chaves.count(auth->substr(prefixo.size())) > 0;
                      if (!daEquipe) {
                        ++*recusas;
                        return RespostaDoServico{
                            403, nlohmann::json{{"error", {{"message", "Acesso restrito à equipe."}}}}.dump()};
                      }
                      return RespostaDoServico{200, nlohmann::json{{"users", contas}}.dump()};
                    });
}

} // namespace fakes
