#pragma once
// The account as the profile page reads it from the fake service: the
// account record and its edits, the activity, the signed-in devices and the
// Google Workspace connection.
#include <string>

#include <nlohmann/json.hpp>

#include "tests/fakes/servico_de_conta.hpp"

namespace fakes {

class PerfilFalso {
public:
  explicit PerfilFalso(ServicoDeConta& servico);

  // GET /zu/me answers this record; POST /zu/me takes `nome` and `foto` into it.
  nlohmann::json conta = {{"id", "u1"}, {"email", "ana@x.com"}, {"name", "Ana"}};
  nlohmann::json atividade = nlohmann::json::object();
  nlohmann::json aparelhos = nlohmann::json::array();
  // GET /zu/google; once the start was asked for, the answer says connected
  // from the `leiturasAteConectar`-th read on.
  std::string emailGoogle = "ana@gmail.com";
  bool googleConectado = false;
  int leiturasAteConectar = 3;
  // POST /zu/google/iniciar answers this; an empty text answers without `url`.
  std::string urlGoogle = "https://accounts.example.com/o/oauth";
  // A status to answer the profile edit with instead of taking it.
  unsigned recusarEdicao = 0;

  int leiturasDoGoogle = 0;
  bool googleIniciado = false;

private:
  ServicoDeConta& servico_;
};

} // namespace fakes
