#pragma once
// The recovery address, the official connectors and the deletion of the
// account on the fake account service, each kept as state the test reads.
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/fakes/servico_de_conta.hpp"

namespace fakes {

class ContaExtraFalsa {
public:
  explicit ContaExtraFalsa(ServicoDeConta& servico);

  // ---- recovery address ----
  std::string recuperacao;
  bool recuperacaoConfirmada = false;
  // The code the service "mailed"; any other is refused with 400.
  std::string codigoEnviado = "123456";

  // ---- connectors, in the order listed ----
  nlohmann::json conectores = nlohmann::json::array();
  // The address /iniciar answers; empty answers `erro` instead.
  std::string enderecoDeAutorizacao = "https://autoriza.exemplo/ok";
  // After this many list reads that follow an /iniciar, the connector turns connected; -1: never.
  int leiturasAteLigar = 1;

  // ---- deletion ----
  // The password the account has; empty for one that signs in socially.
  std::string senha = "segredo certo";
  bool excluida = false;
  // When not 0, the deletion answers this status whatever it carries.
  unsigned falhaDaExclusao = 0;

  int pedidos(const std::string& metodo, const std::string& caminho) const;

private:
  ServicoDeConta& servico_;
  std::string pendenteDeLigar_;
  int leiturasDesdeInicio_ = 0;
};

} // namespace fakes
