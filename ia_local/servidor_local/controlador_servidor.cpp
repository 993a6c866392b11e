#include "ia_local/servidor_local/controlador_servidor.hpp"

#include <filesystem>
#include <vector>

#include <glib.h>

#include "ia_local/motor_local.hpp"
#include "ia_local/servidor_local/modelos_api.hpp"
#include "ia_local/servidor_local/servidor_api.hpp"

namespace zerezi {

namespace fs = std::filesystem;

struct ControladorServidorLocal::Interno {};

ControladorServidorLocal::ControladorServidorLocal(IaLocal& iaLocal)
    : iaLocal_(iaLocal), d_(std::make_unique<Interno>()) {}
ControladorServidorLocal::~ControladorServidorLocal() = default;

base::Tarefa<void> ControladorServidorLocal::ligar(ConfigServidorApi) { co_return; }

base::Tarefa<void> ControladorServidorLocal::desligar() { co_return; }

base::Tarefa<void> ControladorServidorLocal::limparOrfaos(std::string pasta) {
  const fs::path api = fs::path(pasta) / "api";
  auto listar = base::emTrabalhador([api] {
    std::vector<std::string> pastas;
    std::error_code ec;
    for (fs::directory_iterator it(api, ec), fim; !ec && it != fim; it.increment(ec))
      if (it->is_directory(ec)) pastas.push_back(it->path().string());
    return pastas;
  });
  const std::vector<std::string> pastas = co_await std::move(listar);
  for (const auto& p : pastas) {
    MotorLocal::Opcoes opcoes;
    opcoes.pastaDeTrabalho = p;
    MotorLocal motor(std::move(opcoes));
    try {
      co_await motor.matarOrfao();
    } catch (const std::exception& e) {
      g_debug("[ia-local] órfão em %s: %s", p.c_str(), e.what());
    }
  }
}

bool ControladorServidorLocal::ligado() const { return false; }
std::string ControladorServidorLocal::baseUrl() const { return {}; }
std::vector<std::string> ControladorServidorLocal::carregados() const { return {}; }
std::optional<double> ControladorServidorLocal::tokensPorSegundo() const { return std::nullopt; }

DestinoApiLocal compartilharMotorPrincipal(MotorLocal&, const PedidoDoMotor&) { throw falhas_api::modelChanged(); }

} // namespace zerezi
