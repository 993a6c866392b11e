#pragma once
// Model servers already running on this computer, found by probing their
// well-known loopback addresses, so a provider can be filled in with one click.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "data/registros/valor_json.hpp"

namespace zerezi {

struct AlvoLocal {
  std::string nome;
  std::string presetId;
  std::string baseUrl; // what a provider profile stores
  std::string rota;    // what is probed
};

struct ProvedorLocalEncontrado {
  std::string presetId;
  std::string nome;
  std::string baseUrl;
  std::vector<std::string> modelos; // the server's order, no duplicates
};

class ProvedoresLocais {
public:
  static constexpr std::chrono::milliseconds kLimite{850};

  // Ollama, LM Studio and llama.cpp on 127.0.0.1.
  static const std::vector<AlvoLocal>& alvos();

  // All targets at once, or only the one of `somente`. Never fails: servers
  // that did not answer are absent. Tests give their own targets.
  static base::Tarefa<std::vector<ProvedorLocalEncontrado>> detectar(std::optional<std::string> somente = std::nullopt,
                                                                     std::vector<AlvoLocal> lista = alvos());
  static base::Tarefa<std::optional<ProvedorLocalEncontrado>> _consultarAlvo(AlvoLocal alvo);
  // A JSON object answered with a 2xx status within `limite`, else none.
  static base::Tarefa<std::optional<ValorJson>> _consultar(std::string endereco, std::chrono::milliseconds limite);
};

} // namespace zerezi
