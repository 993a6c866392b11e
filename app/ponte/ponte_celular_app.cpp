#include "app/ponte/ponte_celular_app.hpp"

#include <stdexcept>

#include "ia_local/ponte/ponte_celular.hpp"
#include "ia_local/ponte/ponte_proxy.hpp"

namespace zerezi {

struct PonteCelularApp::Interno {
  std::unique_ptr<PonteDoCelular> ponte;
  std::unique_ptr<ServidorDeBolso> bolso;
};

PonteCelularApp& PonteCelularApp::instance() {
  static auto* a = new PonteCelularApp();
  return *a;
}
PonteCelularApp::PonteCelularApp() : d_(std::make_unique<Interno>()) {}
PonteCelularApp::~PonteCelularApp() = default;
PonteDoCelular& PonteCelularApp::ponte() {
  if (!d_->ponte) d_->ponte = std::make_unique<PonteDoCelular>(std::make_unique<CofreDoSistema>());
  return *d_->ponte;
}
ServidorDeBolso& PonteCelularApp::bolso() {
  if (!d_->bolso) d_->bolso = std::make_unique<ServidorDeBolso>(ponte());
  return *d_->bolso;
}
base::Tarefa<void> PonteCelularApp::iniciar() { co_return; }
base::Tarefa<void> PonteCelularApp::atualizar() { co_await ponte().atualizarEstados(); }
base::Tarefa<PcPareado> PonteCelularApp::parear(std::string texto) { co_return co_await ponte().parear(std::move(texto)); }
std::string PonteCelularApp::explicarErro(std::exception_ptr) { return {}; }
void PonteCelularApp::cicloDeVida(bool) {}
base::Tarefa<void> PonteCelularApp::encerrar() { co_return; }

} // namespace zerezi
