#pragma once
// The usage routes of the fake account service, for one account: GET
// /zu/usage answers the stored usage map with its daily series cut to what
// was asked (`dias`, or `de` and `ate`) and the period it counted; POST
// /zu/usage/resets/<id>/redeem marks a reset used (404 for an unknown one,
// 409 for one already used). Any other bearer key gets 401. Every request
// stays in ServicoDeConta::pedidos().
#include <chrono>
#include <functional>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/fakes/servico_de_conta.hpp"

namespace fakes {

class UsoNaConta {
public:
  // `chave`: the account's bearer key.
  UsoNaConta(ServicoDeConta& servico, std::string chave);
  ~UsoNaConta();
  UsoNaConta(const UsoNaConta&) = delete;
  UsoNaConta& operator=(const UsoNaConta&) = delete;

  // The usage map answered; its `serie` and `serie_tokens` are the whole
  // daily series, oldest first. Its `redefinicoes_uso` is replaced by the
  // resets stored below.
  void uso(nlohmann::json mapa);
  // A daily series of `dias` days ending today: answers and tokens per day.
  static nlohmann::json series(int dias, std::int64_t respostasPorDia, std::int64_t tokensPorDia);
  // The credit balance the usage map answers, read at each read from where
  // the statement keeps it (one balance behind both pages).
  void saldoDe(std::function<std::int64_t()> saldo);
  // A usage-limit reset; `estado` "disponivel" or "usada".
  void redefinicao(std::string id, std::string estado = "disponivel", std::int64_t expiraEm = 0);
  std::string estadoDaRedefinicao(const std::string& id) const;

  // The next `vezes` usage reads answer `status` with the service's error
  // object {type, message} (no type when empty).
  void falharLeituras(unsigned status, std::string tipo, std::string mensagem, int vezes = 1);
  // The next redemption answers `status` with the error object.
  void falharRedencao(unsigned status, std::string mensagem);
  // The next usage read is answered after `atraso`, the loop kept free;
  // with `marca`, its map's `aviso` says so, to tell answers apart.
  void atrasarProximaLeitura(std::chrono::milliseconds atraso, std::string marca = {});

  struct Leitura {
    std::optional<std::string> dias, de, ate;
  };
  // The query of every usage read from the account, in order.
  std::vector<Leitura> leituras() const;
  // The ids redeemed, in order (refused ones too).
  std::vector<std::string> redencoes() const;
  // Requests refused for another key.
  int recusas() const;

  // A month of usage over a few models, with two resets, for a person
  // trying the page.
  void exemplos();

  struct Estado;

private:
  std::shared_ptr<Estado> e_;
};

} // namespace fakes
