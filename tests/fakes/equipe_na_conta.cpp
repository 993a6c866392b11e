#include "tests/fakes/equipe_na_conta.hpp"

#include <utility>

#include <nlohmann/json.hpp>

namespace fakes {

RespostaDoServico erroDaConta(unsigned status, const std::string& mensagem) {
  return {status, nlohmann::json{{"error", {{"message", mensagem}}}}.dump()};
}

bool EquipeNaConta::daEquipe(const PedidoAoServico& p) {
  const auto auth = p.cabecalho("authorization");
  const std::string prefixo = "Bearer ";
  if (auth && auth->rfind(prefixo, 0) == 0 && chaves.count(auth->substr(prefixo.size())) > 0) return true;
  ++recusas;
  return false;
}

std::optional<RespostaDoServico> FalhasPlanejadas::proxima(const std::string& mensagem,
                                                          std::chrono::milliseconds& atrasoDesta) {
  atrasoDesta = std::exchange(atraso, std::chrono::milliseconds{0});
  if (vezes <= 0) return std::nullopt;
  --vezes;
  auto f = erroDaConta(status, mensagem);
  f.atraso = atrasoDesta;
  return f;
}

} // namespace fakes
