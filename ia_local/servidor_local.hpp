#pragma once
// The local API server's controller and the phone bridge as the local AI
// sees them; both stay idle until those features are built.
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"

namespace zerezi {

class IaLocal;

class ControladorServidorLocal : public base::Ouvivel {
public:
  explicit ControladorServidorLocal(IaLocal& iaLocal) : iaLocal_(iaLocal) {}
  // Concurrent calls share one stop.
  base::Tarefa<void> desligar();
  // Kills the engine left in each work folder under `<pasta>/api`.
  base::Tarefa<void> limparOrfaos(std::string pasta);

private:
  IaLocal& iaLocal_;
};

// What the bridge sees of the engine.
struct MotorParaPonte {
  std::string motor; // the state's name
  std::optional<std::string> base;
  std::string chave;
  std::string apelido;
};

class PonteDoPc : public base::Ouvivel {
public:
  using LigarOuDesligar = std::function<base::Tarefa<void>(bool)>;
  using Retrato = std::function<base::Tarefa<nlohmann::ordered_json>()>;
  using Motor = std::function<MotorParaPonte()>;

  PonteDoPc(LigarOuDesligar ligarOuDesligar, Retrato retrato, Motor motor);

  base::Tarefa<void> carregar(std::string pasta);
  base::Tarefa<void> encerrar();
  // Up only when used with the phone and `ligar` is true.
  void sincronizar(bool ligar);

  bool usarNoCelular() const { return usarNoCelular_; }
  bool ligada() const { return ligada_; }

private:
  LigarOuDesligar ligarOuDesligar_;
  Retrato retrato_;
  Motor motor_;
  bool usarNoCelular_ = false;
  bool ligada_ = false;
  bool querida_ = false;
};

} // namespace zerezi
