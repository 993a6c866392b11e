#pragma once
// What the application state keeps for the tray: the usage line and its refresh.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/estado/nucleo/familia.hpp"
#include "base/tarefa.hpp"
#include "llm/entorno/freio_de_recusa.hpp"

namespace zerezi {

class ProviderProfile;

class BandejaDoEstado : public FamiliaDoEstado<BandejaDoEstado> {
public:
  // The short usage text the account menu shows: "75% restante" or "sem
  // limite"; empty when there is no account-service provider.
  std::string usoResumido;
  // Unless forced, at most one refresh per 120 s.
  base::Tarefa<void> atualizarBandeja(bool forcar = false);
  // The same, not awaited: the refresh ends with the state, so an answer
  // arriving after it never touches a state that is gone.
  void atualizarBandejaDepois(bool forcar, std::string oQue);

  // When the tray last refreshed (ms since the epoch); none at start and
  // after signing out.
  std::optional<std::int64_t> ultimaAtualizacaoDaBandeja;
  FreioDeRecusa freioDoUso;
  // The clock of the refresh and the brake; tests set their own.
  std::function<std::int64_t()> relogioDaBandeja;

  // Whose usage is shown: the account-service provider, else the maker's
  // built-in one. Tests point it elsewhere.
  std::function<const ProviderProfile*()> provedorDoUso;

  static constexpr std::int64_t kIntervaloDaBandejaMs = 120'000;

private:
  base::EscopoDeTarefas tarefasDaBandeja_;
  std::int64_t agoraDaBandeja() const;
  const ProviderProfile* provedorDaBandeja() const;
};

// The family inside the one state, for callers that include only this header.
BandejaDoEstado& bandejaDoEstado(AppState& estado);
const BandejaDoEstado& bandejaDoEstado(const AppState& estado);

} // namespace zerezi
