#pragma once
// The account's charges and credit on the fake account service, per bearer
// key: GET /zu/payments answers {data: [...]} with the key's invoices in the
// order given, GET /zu/payments/<id>/comprovante the receipt of one (404
// when it has none) and GET /zu/creditos {saldo_centavos, lancamentos}.
// Only the keys of known accounts are answered; any other caller gets 401.
// Every request stays in ServicoDeConta::pedidos().
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/fakes/servico_de_conta.hpp"

namespace fakes {

class FaturasNaConta {
public:
  explicit FaturasNaConta(ServicoDeConta& servico);
  ~FaturasNaConta();
  FaturasNaConta(const FaturasNaConta&) = delete;
  FaturasNaConta& operator=(const FaturasNaConta&) = delete;

  // An account known by its bearer key, with nothing in it yet.
  void conta(const std::string& chave);
  // An invoice of the account (id, status, criado_em, valor_centavos,
  // metodo), listed after the earlier ones; the account becomes known.
  void fatura(const std::string& chave, nlohmann::json fatura);
  // The receipt of the invoice `id` (produto, numero, valor_centavos,
  // metodo, pago_em, emitente).
  void comprovante(const std::string& chave, const std::string& id, nlohmann::json comprovante);
  void saldo(const std::string& chave, std::int64_t centavos);
  std::int64_t saldo(const std::string& chave) const;
  // A statement entry (tipo, centavos, entrada, saida, quando, modelo, origem).
  void lancamento(const std::string& chave, nlohmann::json lancamento);
  // The next credits read of the account answers this body as it is.
  void responderCreditos(const std::string& chave, nlohmann::json corpo);

  // The next `vezes` answers of every route are `status` with an error
  // object whose message is `mensagem`.
  void falhar(unsigned status, int vezes = 1, std::string mensagem = "O serviço de cobrança não respondeu.");
  // The next `vezes` answers of every route leave after `atraso`, the loop kept free.
  void atrasar(std::chrono::milliseconds atraso, int vezes = 1);
  // Runs inside the receipt's handler, before the answer is made.
  void aoPedirComprovante(std::function<void()> f);

  int listagens() const;
  int leiturasDeCreditos() const;
  // The bearer key of every receipt request, known or not, in order.
  std::vector<std::string> chavesDosComprovantes() const;
  // Requests refused for an unknown key.
  int recusas() const;

  // Invoices of every situation over three pages, their receipts, a
  // balance and a statement, for a person trying the pages by hand.
  void exemplos(const std::string& chave);

  struct Estado;

private:
  std::shared_ptr<Estado> e_;
};

} // namespace fakes
