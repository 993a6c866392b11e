#pragma once
// Where the news come from: the remote feed, the last good copy of it in the
// settings, and the history shipped among the application's assets.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "novidades/modelo.hpp"

namespace zerezi {

class ArmazemDePreferencias;

// The raw body of the last remote feed that gave at least one entry.
inline constexpr const char* kChaveDaCopiaDasNovidades = "novidades_app_cache_v1";

struct FonteNovidades {
  // The body of a 200 answer; none for any other status. Failures throw.
  using Busca = std::function<base::Tarefa<std::optional<std::string>>(std::string url, std::chrono::milliseconds)>;
  // The settings store when the caller hands none; throws when it is unavailable.
  using Preferencias = std::function<ArmazemDePreferencias&()>;

  std::string asset;  // a path under the application's assets
  std::string url;
  std::chrono::milliseconds limite{4000};
  Busca buscar;
  Preferencias preferencias;

  // The remote entries merged with the shipped ones, newest first; the
  // stored copy stands in for a feed that fails; the shipped copy alone, in
  // its own order, when neither is there. Fails only when the settings store does.
  base::Tarefa<std::vector<Novidade>> carregar(ArmazemDePreferencias* preferencias = nullptr) const;
};

// An HTTP GET of `url` within `limite`, without extra headers.
base::Tarefa<std::optional<std::string>> buscarNovidadesNaRede(std::string url, std::chrono::milliseconds limite);

// All of `remotas`, then the shipped entries whose key none of them has,
// sorted newest version first.
std::vector<Novidade> juntarNovidades(std::vector<Novidade> remotas, const std::vector<Novidade>& locais);

} // namespace zerezi
