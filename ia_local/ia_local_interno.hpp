#pragma once
// The local AI service's own state, shared by its source files.
#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "base/sinal.hpp"
#include "base/tarefa.hpp"
#include "ia_local/baixador.hpp"
#include "ia_local/ia_local.hpp"
#include "ia_local/motor_local.hpp"
#include "ia_local/perfil_do_computador.hpp"
#include "ia_local/ponte/ponte_pc.hpp"
#include "ia_local/servidor_local/controlador_servidor.hpp"

namespace zerezi {

struct IaLocal::Interno {
  struct Religamento {
    base::Sinal pronto;
    std::exception_ptr erro;
  };

  std::unique_ptr<MotorLocal> motor;
  std::unique_ptr<Baixador> baixador;
  std::unique_ptr<Baixador> baixadorCuda;
  std::unique_ptr<ControladorServidorLocal> servidorLocal;
  std::unique_ptr<PonteDoPc> ponte;
  std::unique_ptr<AnalisesDoComputador> analises;
  std::optional<PerfilDoComputador> semPerfil;
  std::optional<std::chrono::steady_clock::time_point> perfilMedidoEm;
  EstadoDoMotor ultimoEstadoDoMotor = EstadoDoMotor::desligado;
  std::optional<std::string> contaVista;
  bool ouvindo = false;
  // Set while the service is destroyed: its pieces may still notify.
  bool morrendo = false;
  std::shared_ptr<Religamento> religando;
  // Destroyed first, so no background step outlives the pieces above.
  std::unique_ptr<base::EscopoDeTarefas> escopo = std::make_unique<base::EscopoDeTarefas>();
};

} // namespace zerezi
