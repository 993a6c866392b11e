#pragma once
// One account's record routes of the fake account service, as staff read
// them: GET /zu/admin/users/<id>/conversas, /historico and /faturas (query
// `pagina`, `limite`, `q`, `status`; reply `data` + `paginacao`, with
// `resumo`, `contagens`, `moeda` and `assinatura` by list) and
// /faturas/<f>/comprovante. Only the bearer keys of staff accounts are
// answered; anyone else gets 403 with an error object. Every request stays
// in ServicoDeConta::pedidos().
#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/fakes/servico_de_conta.hpp"

namespace fakes {

class RegistrosAdminNaConta {
public:
  enum class Lista { conversas, historico, faturas };

  // Registers the exact routes of account `conta`.
  RegistrosAdminNaConta(ServicoDeConta& servico, std::string conta, std::set<std::string> chavesDaEquipe);
  ~RegistrosAdminNaConta();
  RegistrosAdminNaConta(const RegistrosAdminNaConta&) = delete;
  RegistrosAdminNaConta& operator=(const RegistrosAdminNaConta&) = delete;

  // Appends a row to a list, kept in the order given.
  void linha(Lista lista, nlohmann::json linha);
  // A receipt for invoice `fatura`; an invoice without one answers 404.
  void comprovante(const std::string& fatura, nlohmann::json recibo);
  // Members merged into every reply of the list (`resumo`, `moeda`,
  // `assinatura`, or a `paginacao` or `data` that replaces the computed one).
  void extras(Lista lista, nlohmann::json membros);
  // The next `vezes` requests of the list answer `status` with an error.
  void falhar(Lista lista, unsigned status, int vezes = 1, std::string mensagem = "Falha no servidor.");
  // The next receipt request answers `status` with `mensagem`.
  void falharComprovante(unsigned status, std::string mensagem);
  // The next request of the list is answered after `atraso`, the loop kept free.
  void atrasar(Lista lista, std::chrono::milliseconds atraso);

  struct Pedido {
    std::map<std::string, std::string> consulta; // the fields received
  };
  // The staff requests of a list, in order.
  std::vector<Pedido> pedidos(Lista lista) const;
  // The receipts asked for, in order.
  std::vector<std::string> comprovantesPedidos() const;
  // Requests refused for a key that is not staff.
  int recusas() const;

  // Dozens of rows of every kind, for a person trying the tabs.
  void exemplos();

  struct Estado;

private:
  std::shared_ptr<Estado> e_;
};

} // namespace fakes
