#pragma once
// Video jobs of the fake account service: status, cancel, repeat, cover,
// file and the file library's copy, each scripted per job.
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/fakes/servico_de_conta.hpp"

namespace fakes {

class VideosFalsos {
public:
  explicit VideosFalsos(ServicoDeConta& servico) : servico_(servico) {}

  // A job whose GET answers `registro`; cancelling sets it "cancelado",
  // repeating puts it back in "fila". Empty bytes answer 200 with no body.
  void trabalho(const std::string& id, nlohmann::json registro, std::string video = "", std::string capa = "");
  void arquivoNaBiblioteca(const std::string& cloudId, std::string bytes);
  // Replaces the status reply of a job (a failure, for instance).
  void responderEstado(const std::string& id, RespostaDoServico resposta);

  nlohmann::json& registro(const std::string& id) { return registros_[id]; }
  // Requests whose path starts with `prefixo`.
  int pedidosEm(const std::string& prefixo) const;

private:
  ServicoDeConta& servico_;
  std::map<std::string, nlohmann::json> registros_;
};

} // namespace fakes
