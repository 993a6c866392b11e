#pragma once
// The account's notices on the fake account service, kept per bearer key:
// GET /zu/inbox answers {data, nao_lidas} in the order they were added,
// POST /zu/inbox/lidas marks them all read, POST /zu/inbox/<id> marks one
// (404 "aviso_nao_encontrado" when the account has no such notice). Without
// a bearer key every route answers 401 "nao_autorizado". Every request stays
// in ServicoDeConta::pedidos().
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "tests/fakes/servico_de_conta.hpp"

namespace fakes {

class AvisosNaConta {
public:
  static constexpr const char* kChave = "chave-da-conta";

  // Serves the inbox routes from now on, replacing simpler answers
  // registered before.
  explicit AvisosNaConta(ServicoDeConta& servico);
  ~AvisosNaConta();
  AvisosNaConta(const AvisosNaConta&) = delete;
  AvisosNaConta& operator=(const AvisosNaConta&) = delete;

  // Adds a notice to the account behind `chave`, as given (its `id` too;
  // one is made when it has none). Answers the notice's id as text.
  std::string adicionar(nlohmann::json aviso, const std::string& chave = kChave);
  // The account's notices as the service holds them now.
  const nlohmann::json& avisos(const std::string& chave = kChave);

  // The next `vezes` requests whose method is `metodo` and whose path ends
  // with `sufixo` ("/inbox", "/lidas", "/<id>") answer `status` with
  // {"error": {type "avisos", message}}.
  void falhar(const std::string& metodo, const std::string& sufixo, unsigned status, int vezes = 1,
              const std::string& mensagem = "Falha na caixa de avisos.");
  // Runs inside the handler before the answer is made (a test changes the
  // account there).
  void aoAtender(std::function<void(const PedidoAoServico&)> f);

  struct Estado;

private:
  std::shared_ptr<Estado> e_;
};

} // namespace fakes
