#pragma once
// The phone side made into chat providers: each paired computer is an
// OpenAI-compatible provider "ponte-pc-…" served by the pocket server.
#include <exception>
#include <memory>
#include <string>

#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"

namespace zerezi {

class PonteDoCelular;
class ServidorDeBolso;
struct PcPareado;

class PonteCelularApp : public base::Ouvivel {
public:
  static PonteCelularApp& instance();
  PonteCelularApp();
  ~PonteCelularApp() override;

  PonteDoCelular& ponte();
  ServidorDeBolso& bolso();
  // Loads the paired computers, starts the pocket server and syncs the
  // providers; start-up calls it once.
  base::Tarefa<void> iniciar();
  base::Tarefa<void> atualizar();
  base::Tarefa<PcPareado> parear(std::string texto);
  // The person's text for a failed pairing or refresh.
  static std::string explicarErro(std::exception_ptr erro);
  // The application went to the foreground (true) or the background.
  void cicloDeVida(bool primeiroPlano);
  base::Tarefa<void> encerrar();

  struct Interno;

private:
  std::unique_ptr<Interno> d_;
};

} // namespace zerezi
