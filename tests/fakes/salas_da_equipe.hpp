#pragma once
// Team rooms on the fake account service: each room's turn queue takes the
// members' messages posted to it and numbers them, or refuses them while the
// test says so.
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/fakes/servico_de_conta.hpp"

namespace fakes {

class SalasDaEquipe {
public:
  explicit SalasDaEquipe(ServicoDeConta& servico) : servico_(servico) {}

  // A room whose queue route (POST /zu/equipe/salas/<id>/fila) answers from now on.
  void abrir(const std::string& sala);
  // While set, the room's queue answers with this status and error message.
  void recusar(const std::string& sala, unsigned status, const std::string& mensagem);

  struct Entrada {
    std::string mensagemId;
    nlohmann::json partes;
    nlohmann::json autor;
    std::string autorizacao; // the Authorization header it came with
    // What the room gave it: its id in the shared chat, its order there and
    // its id in the turn queue.
    std::string sid;
    int ordem = 0;
    std::string fid;
  };
  // What each room's queue accepted, in order.
  const std::vector<Entrada>& fila(const std::string& sala) const { return salas_.at(sala).fila; }
  int recusadas(const std::string& sala) const { return salas_.at(sala).recusadas; }

private:
  struct Sala {
    std::vector<Entrada> fila;
    unsigned statusDaRecusa = 0;
    std::string mensagemDaRecusa;
    int recusadas = 0;
  };
  ServicoDeConta& servico_;
  std::map<std::string, Sala> salas_;
};

} // namespace fakes
