#pragma once
// The identity of a website-chat visitor as the customer's site reported it
// through the bridge. It is information for the person answering and grants
// nothing anywhere. Every reading (queue event or stored form) checks it in
// full; a value that fails any check gives none.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace zerezi {

struct PerfilVisitanteSite {
  std::string nome;
  std::string email;
  std::string telefone;
  std::string idCliente;
  std::string cadastroUrl; // empty, or https with a host, no user information and no fragment
  std::string kind;        // "site_login", "guest_informado" or "unverified"
  std::int64_t asof = 0;   // the moment the site vouches for, Unix seconds
  std::string sourceRef;   // 64 lower-case hexadecimal digits
  std::int64_t mensagem = 0;       // the bridged message that carried it
  std::int64_t identificadoEm = 0; // 0 for "unverified", else at most asof

  // A customer signed in on the site: the only kind whose customer id and
  // record link are shown.
  bool loginNoSite() const { return kind == "site_login"; }

  // The ten keys in their fixed order, texts as texts, numbers as integers.
  nlohmann::ordered_json toJson() const;
  // The profile an inbox queue event of type "perfil" carries, or none.
  static std::optional<PerfilVisitanteSite> deEvento(const nlohmann::json& evento);
  // The profile stored under "perfil_visitante", or none.
  static std::optional<PerfilVisitanteSite> doCache(const nlohmann::json& valor);
  // The profile to keep when `novo` arrives over `guardado`; none only when
  // both are none.
  static std::optional<PerfilVisitanteSite> mesclar(const std::optional<PerfilVisitanteSite>& guardado,
                                                    const std::optional<PerfilVisitanteSite>& novo);

  // A copy with the given fields replaced.
  PerfilVisitanteSite _com(std::optional<std::int64_t> asof, std::optional<std::int64_t> identificadoEm,
                           std::optional<std::int64_t> mensagem) const;
  // The checks and construction from a map; none when any check fails.
  static std::optional<PerfilVisitanteSite> _ler(const nlohmann::json& mapa, std::int64_t mensagem);
  // A decimal id from 1 to 2147483647 without a leading zero.
  static bool _id(std::string_view texto);

  bool operator==(const PerfilVisitanteSite&) const = default;
};

namespace perfil_visitante_site {

// An absolute https address with a host and no user information (a
// fragment is allowed): the only kind of record link that may be opened.
bool enderecoSeguro(std::string_view url);

} // namespace perfil_visitante_site

} // namespace zerezi
