#pragma once
// The account service's report routes for a signed-in person, on the fake
// account service: POST /v1/zu/relato files a report as the report service's
// creation does (Idempotency-Key repeated: the same receipt), GET
// /v1/zu/meus-relatos?produto=chat-zerezi-ia answers {ok: true, relatos} of
// the account. The bearer key must be one given to conta(); otherwise 401
// {ok: false, error: "nao_autorizado"}.
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "tests/fakes/servico_de_conta.hpp"

namespace fakes {

struct LivroDeRelatos;

class RelatosNaConta {
public:
  static constexpr const char* kChave = "chave-da-conta";

  // Serves the routes from now on; `livro` null keeps a book of its own
  // (share the report service's to see both sides' reports in one place).
  explicit RelatosNaConta(ServicoDeConta& servico, std::shared_ptr<LivroDeRelatos> livro = nullptr);
  ~RelatosNaConta();
  RelatosNaConta(const RelatosNaConta&) = delete;
  RelatosNaConta& operator=(const RelatosNaConta&) = delete;

  // An account key the routes accept.
  void conta(const std::string& chave);
  LivroDeRelatos& livro();
  nlohmann::json& relatosDe(const std::string& chave = kChave);

  struct Estado;

private:
  std::shared_ptr<Estado> e_;
};

} // namespace fakes
