#pragma once
// The identity of a website-chat visitor as the website reported it.
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace zerezi {

struct PerfilVisitanteSite {
  std::string nome;
  std::string email;
  std::string telefone;
  std::string idCliente;
  std::string cadastroUrl;
  std::string kind; // "verified" when the website vouches for the identity
  std::int64_t asof = 0;
  std::string sourceRef;
  std::int64_t mensagem = 0;
  std::int64_t identificadoEm = 0;

  bool verificado() const;
  // Something that names the visitor: a name, an e-mail, a phone or a
  // customer id.
  bool utilizavel() const;

  // The stored form, written under "perfil_visitante".
  nlohmann::ordered_json toJson() const;
  // The profile of a "perfil" event; none for any other event or an
  // unusable profile.
  static std::optional<PerfilVisitanteSite> deEvento(const nlohmann::json& evento);
  // Rebuilt from toJson(); none when the value is not an object or the
  // profile is unusable.
  static std::optional<PerfilVisitanteSite> doCache(const nlohmann::json& valor);
  // The profile to keep when a new one arrives for a stored one.
  static std::optional<PerfilVisitanteSite> mesclar(const std::optional<PerfilVisitanteSite>& guardado,
                                                    const std::optional<PerfilVisitanteSite>& novo);

  bool operator==(const PerfilVisitanteSite&) const = default;
};

} // namespace zerezi
