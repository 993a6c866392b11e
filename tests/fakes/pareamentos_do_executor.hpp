#pragma once
// The executor pairings of the fake account service: sealed operations left
// per pairing for one device, the poll that hands them out (its proof
// checked), and the completions posted back, opened for the test to read.
#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/fakes/servico_de_conta.hpp"

namespace fakes {

class PareamentosDoExecutor {
public:
  explicit PareamentosDoExecutor(ServicoDeConta& servico) : servico_(servico) {}

  // A pairing this device polls; its routes answer from now on.
  void parear(const std::string& id, const std::string& segredo, const std::string& aparelho);
  // The conversation the pairing's state names (its route answers the
  // pairing as accepted for this device).
  void definirConversa(const std::string& id, const std::string& conversa) { pareamentos_.at(id).conversa = conversa; }
  // Seals `payload` with the pairing's secret and leaves it pending, served
  // by every poll until it is completed. `extras` go into the envelope
  // (conversation_id, expires_at, ...).
  nlohmann::json oferecer(const std::string& pareamento, const std::string& id, const nlohmann::ordered_json& payload,
                          nlohmann::json extras = nlohmann::json::object());
  // An envelope left as it is (a replay, a broken seal).
  void oferecerEnvelope(const std::string& pareamento, nlohmann::json envelope);

  struct Conclusao {
    std::string pareamento;
    std::string operacao;
    nlohmann::json corpo;           // as posted
    nlohmann::ordered_json resposta; // the answer opened with the secret
    bool provaConfere = false;
    std::chrono::steady_clock::time_point chegada;
  };
  std::vector<Conclusao> conclusoes;
  // Polls answered, and polls refused for a wrong device or proof.
  int consultas = 0;
  int consultasRecusadas = 0;
  // When the last poll was answered.
  std::chrono::steady_clock::time_point ultimaConsulta;
  // Held back before a poll is answered.
  std::chrono::milliseconds atrasoDaConsulta{0};
  // Whether answers are opened on arrival (a benchmark checks only the proof).
  bool abrirRespostas = true;
  // Whether a completed operation stops being served (the service's choice).
  bool esquecerConcluidas = true;

  // The accept route: the body posted and the answer given.
  std::vector<nlohmann::json> aceites;
  std::vector<std::string> revogados;
  void responderAoAceite(const std::string& id, unsigned status, nlohmann::json resposta);

private:
  struct Pareamento {
    std::string segredo;
    std::string aparelho;
    std::vector<nlohmann::json> pendentes;
    std::string conversa;
  };
  ServicoDeConta& servico_;
  std::map<std::string, Pareamento> pareamentos_;
  void rotaDeConclusao(const std::string& pareamento, const std::string& operacao);
};

} // namespace fakes
