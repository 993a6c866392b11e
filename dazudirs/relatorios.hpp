#pragma once
// The companion's reports (results the account has ready, written into its
// conversation) and its activity on this computer (queued for the account).
#include <cstddef>
#include <cstdint>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace zerezi::relatorios {

inline constexpr const char* kSemNovidade = "[SEM_NOVIDADE]";
inline constexpr std::size_t kAtividadesPorPedido = 20;
inline constexpr std::size_t kAtividadesGuardadas = 100;

// "Nothing new": confirmed with the others, never written.
bool ehSemNovidade(const nlohmann::ordered_json& relatorio);
// Title, a blank line, body.
std::string textoDoRelatorio(const nlohmann::ordered_json& relatorio);
std::string idDaMensagemDoRelatorio(const std::string& dazudirId, const std::string& relatorioId);
// `quando` in seconds as milliseconds; `agoraMs` when it is not above 0.
std::int64_t momentoDoRelatorio(const nlohmann::ordered_json& relatorio, std::int64_t agoraMs);

} // namespace zerezi::relatorios
