#pragma once
// The phone side made into chat providers: each paired computer is an
// OpenAI-compatible provider "ponte-pc-…" served by the pocket server.
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"

namespace zerezi {

class PonteDoCelular;
class ServidorDeBolso;
class ProviderProfile;
struct PcPareado;

// What the phone side needs of the application state; `instance()` fills
// them from AppState, tests with their own list.
struct GanchosDaPonteCelular {
  std::function<std::vector<ProviderProfile>()> provedores;
  std::function<base::Tarefa<void>(ProviderProfile)> salvarProvedor;
  std::function<base::Tarefa<void>(std::string)> removerProvedor;
  std::function<std::map<std::string, std::string>&()> chavesDaSessao;
  std::function<std::optional<std::string>()> contaAtual;
};

class PonteCelularApp : public base::Ouvivel {
public:
  static PonteCelularApp& instance();
  PonteCelularApp();
  // `ponte` replaces the bridge made from a secret-store adapter (tests).
  explicit PonteCelularApp(GanchosDaPonteCelular ganchos, std::unique_ptr<PonteDoCelular> ponte = {});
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
  // Brings the providers in line with the paired computers (runs after
  // every change of the bridge; one at a time).
  base::Tarefa<void> sincronizarProvedores();
  bool relogioArmado() const;

  struct Interno;

private:
  void _mudou();
  void _armarRelogio();

  std::unique_ptr<Interno> d_;
};

} // namespace zerezi
