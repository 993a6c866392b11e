#pragma once
// The devices each account opened, on the fake account service, per bearer
// key: POST /zu/sessoes registers or refreshes the sender's device, GET
// /zu/sessoes lists the key's devices ({data: [...]}, the entry of the
// x-zerezi-aparelho header marked "este"), DELETE /zu/sessoes/<id> takes one
// off and DELETE /zu/sessoes takes off all but the sender's. Without a
// bearer key the answers are 401 "nao_autorizado".
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/fakes/servico_de_conta.hpp"

namespace fakes {

class SessoesNaConta {
public:
  explicit SessoesNaConta(ServicoDeConta& servico);
  ~SessoesNaConta();
  SessoesNaConta(const SessoesNaConta&) = delete;
  SessoesNaConta& operator=(const SessoesNaConta&) = delete;

  // A device of the account of `chave`, as the service keeps it (aparelho_id,
  // nome, plataforma, versao, vista_em); one with the same id is replaced.
  void adicionar(const std::string& chave, nlohmann::json aparelho);
  std::vector<nlohmann::json> aparelhos(const std::string& chave) const;
  // The next `vezes` answers of every route are `status` with an error object.
  void falhar(unsigned status, int vezes = 1);
  // The next listing answers this body instead (a malformed one, say).
  void responderLista(nlohmann::json corpo);
  // Runs inside the listing's handler, before the answer leaves.
  void aoListar(std::function<void()> f);
  int listagens() const;
  int remocoes() const;

  struct Estado;

private:
  std::shared_ptr<Estado> e_;
};

} // namespace fakes
