#pragma once
// Switches the local API server on and off for the local AI: profiles from
// the models on the computer, the memory budget, one engine per profile.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"

namespace zerezi {

class IaLocal;
class MotorLocal;
class ServidorApiLocal;
class ConfigServidorApi;
struct DestinoApiLocal;
struct ModeloApiLocal;
struct PedidoDoMotor;

class ControladorServidorLocal : public base::Ouvivel {
public:
  explicit ControladorServidorLocal(IaLocal& iaLocal);
  ~ControladorServidorLocal() override;

  // A failed start is told through `mensagem`, not to the caller.
  base::Tarefa<void> ligar(ConfigServidorApi config);
  // Concurrent calls share one stop.
  base::Tarefa<void> desligar();
  // Kills the engine left in each work folder under `<pasta>/api`.
  base::Tarefa<void> limparOrfaos(std::string pasta);

  bool ligado() const;
  std::string baseUrl() const;
  std::vector<std::string> carregados() const;
  std::optional<double> tokensPorSegundo() const;
  bool ocupado() const { return ocupado_; }
  const std::string& mensagem() const { return mensagem_; }
  ServidorApiLocal* servidor() const { return servidor_.get(); }

  // Raised by every start and every stop; a start that sees it move gives up.
  std::uint64_t geracao() const;

  struct Interno;

private:
  struct Inicio;
  base::Tarefa<DestinoApiLocal> iniciarMotor(std::shared_ptr<const Inicio> inicio, ModeloApiLocal perfil);
  base::Tarefa<void> pararMotores();
  void soltarMotor(const std::string& nome, const MotorLocal* motor);

  IaLocal& iaLocal_;
  std::shared_ptr<ServidorApiLocal> servidor_;
  bool ocupado_ = false;
  std::string mensagem_;
  std::unique_ptr<Interno> d_;
};

// The handle of the main engine lent to the API; raises model_changed when
// it no longer runs `pedido`.
DestinoApiLocal compartilharMotorPrincipal(MotorLocal& motor, const PedidoDoMotor& pedido);

} // namespace zerezi
