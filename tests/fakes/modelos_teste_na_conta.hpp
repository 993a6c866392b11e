#pragma once
// The staff test-model routes of the fake account service:
//   GET  /zu/admin/modelos-teste          {"modelos": [...]}
//   GET  /zu/admin/modelos-teste/contas?q= {"contas": [...]} whose name or
//        e-mail holds q (case aside)
//   POST /zu/admin/modelos-teste          one change ({"modelo", "acao":
//        "grupo" | "liberar" | "bloquear" | "remover", "grupo", "ligado",
//        "user_id"}), answered with the whole list after it.
// A group's members are the accounts carrying its mark; blocking takes an
// account off the separate allowance and marks it blocked among its groups;
// "remover" lifts both. Only the bearer keys of staff accounts are answered;
// any other caller gets 403. Every request stays in ServicoDeConta::pedidos().
#include <chrono>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/fakes/servico_de_conta.hpp"

namespace fakes {

class ModelosTesteNaConta {
public:
  enum class Rota { lista, contas, mudanca };

  ModelosTesteNaConta(ServicoDeConta& servico, std::set<std::string> chavesDaEquipe);
  ~ModelosTesteNaConta();
  ModelosTesteNaConta(const ModelosTesteNaConta&) = delete;
  ModelosTesteNaConta& operator=(const ModelosTesteNaConta&) = delete;

  // An account as the search answers it: "user_id", "nome", "email",
  // "marcas" (group keys), "dono".
  void conta(nlohmann::json conta);
  // A test model with its groups (key, on) in order.
  void modelo(std::string id, std::string rotulo, std::string descricao, bool noAr,
              std::vector<std::pair<std::string, bool>> grupos);
  void liberar(const std::string& modelo, const std::string& userId);
  void bloquear(const std::string& modelo, const std::string& userId);
  // The list route answers this body as it stands instead of the models.
  void listaCrua(std::optional<std::string> corpo);

  // The next `vezes` staff requests to `rota` answer `status` with an error object.
  void falhar(Rota rota, unsigned status, int vezes = 1);
  // The next staff request to `rota` is answered after `atraso`, the loop kept free.
  void atrasarProxima(Rota rota, std::chrono::milliseconds atraso);

  // The bodies of the staff changes, in order, as sent.
  std::vector<nlohmann::json> mudancas() const;
  // The "q" of every staff search, in order, as sent.
  std::vector<std::string> buscas() const;
  // Staff requests for the list.
  int listas() const;
  // Requests refused for a key that is not staff.
  int recusas() const;

  // Three models and a handful of accounts, for a person trying the page.
  void exemplos();

  struct Estado;

private:
  std::shared_ptr<Estado> e_;
};

} // namespace fakes
