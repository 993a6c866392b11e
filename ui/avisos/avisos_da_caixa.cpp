#include "ui/avisos/avisos_da_caixa.hpp"

#include <glib.h>

#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

namespace zerezi::avisos {

bool lido(const nlohmann::json& a) {
  if (!a.is_object()) return false;
  const auto it = a.find("lida");
  return it != a.end() && it->is_boolean() && it->get<bool>();
}

std::string textoDe(const nlohmann::json& a, const char* campo) {
  if (!a.is_object()) return "";
  const auto it = a.find(campo);
  if (it == a.end() || it->is_null()) return "";
  return it->is_string() ? it->get<std::string>() : it->dump();
}

std::int64_t criadoEm(const nlohmann::json& a) {
  if (!a.is_object()) return 0;
  const auto it = a.find("criado_em");
  if (it == a.end() || !it->is_number()) return 0;
  if (it->is_number_float()) {
    const double v = it->get<double>();
    return std::isfinite(v) ? static_cast<std::int64_t>(std::trunc(v)) : 0;
  }
  return it->is_number_unsigned() ? static_cast<std::int64_t>(it->get<std::uint64_t>()) : it->get<std::int64_t>();
}

nlohmann::json visiveis(const nlohmann::json& avisos, bool soNaoLidas) {
  nlohmann::json fora = nlohmann::json::array();
  if (!avisos.is_array()) return fora;
  for (const auto& a : avisos)
    if (!soNaoLidas || !lido(a)) fora.push_back(a);
  return fora;
}

bool temNaoLido(const nlohmann::json& avisos) {
  if (!avisos.is_array()) return false;
  for (const auto& a : avisos)
    if (!lido(a)) return true;
  return false;
}

const char* grupo(std::int64_t segundos, std::int64_t agora) {
  // Whole days, truncated: a notice from the future is today's.
  const std::int64_t dias = (agora - segundos) / 86400;
  if (dias < 1) return "Hoje";
  if (dias < 2) return "Ontem";
  if (dias < 7) return "Esta semana";
  if (dias < 30) return "Este mês";
  return "Mais antigos";
}

std::string quando(std::int64_t segundos, std::int64_t agora) {
  const std::int64_t diferenca = agora - segundos;
  if (diferenca / 60 < 60) return "há " + std::to_string(diferenca / 60) + " min";
  if (diferenca / 3600 < 24) return "há " + std::to_string(diferenca / 3600) + " h";
  if (diferenca / 86400 < 7) return "há " + std::to_string(diferenca / 86400) + " d";
  GDateTime* d = g_date_time_new_from_unix_local(segundos);
  if (!d) return "";
  char texto[8];
  std::snprintf(texto, sizeof texto, "%02d/%02d", g_date_time_get_day_of_month(d), g_date_time_get_month(d));
  g_date_time_unref(d);
  return texto;
}

EstiloDoTipo estiloDoTipo(const std::string& tipo) {
  if (tipo == "presente") return {"starred-symbolic", 0x16A34A};
  if (tipo == "tamsel") return {"audio-headset-symbolic", 0x2563EB};
  return {"audio-volume-high-symbolic", std::nullopt};
}

} // namespace zerezi::avisos
