#pragma once
// Media the account service keeps for the account (generated videos and
// covers, library files), named in messages by a private route and fetched
// with the account's key: only from the HTTPS address of the account's own
// service, no redirects, bounded in size and time, and given up the moment
// the account, the profile or its key changes. Every failure is none.
#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "base/tarefa.hpp"

namespace zerezi {

namespace transporte {
class ClienteHttp;
}

// Who a download is for, as the state says now.
struct IdentidadeDaMidiaPrivada {
  std::string conta;  // the signed-in account's id
  std::string perfil; // the account service's provider profile
  std::string base;   // that profile's base address
  bool ziVidu = false;
  bool convidado = false;
  bool operator==(const IdentidadeDaMidiaPrivada&) const = default;
};

struct FontesDaMidiaPrivada {
  // None without an account or a profile.
  std::function<std::optional<IdentidadeDaMidiaPrivada>()> identidade;
  // The key kept for a profile; empty when none.
  std::function<base::Tarefa<std::string>(std::string perfil)> chave;
  std::chrono::milliseconds prazo{20000};
};

// The address of a private route on the service at `base`, or none.
std::optional<std::string> enderecoDaMidiaPrivada(const std::string& rota, const std::string& base);

// The bytes, or none. `cliente` none: a client of its own, closed at the end.
base::Tarefa<std::optional<std::string>> baixarMidiaPrivada(std::string rota, FontesDaMidiaPrivada fontes,
                                                           transporte::ClienteHttp* cliente = nullptr);

} // namespace zerezi
