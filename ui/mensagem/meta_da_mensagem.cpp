#include "ui/mensagem/meta_da_mensagem.hpp"

#include <glib.h>

#include <cmath>

#include "data/registros/message.hpp"

namespace zerezi {

std::string horaDaMensagem(std::int64_t createdAtMs) {
  GDateTime* s = g_date_time_new_from_unix_local(createdAtMs / 1000);
  if (!s) return "--:--";
  GDateTime* d = s;
  char b[8];
  g_snprintf(b, sizeof b, "%02d:%02d", g_date_time_get_hour(d), g_date_time_get_minute(d));
  g_date_time_unref(d);
  return b;
}

std::optional<std::string> demoraDaResposta(const Message& m) {
  if (m.role != "assistant") return std::nullopt;
  const std::int64_t ms = m.duracaoMs ? *m.duracaoMs : m.updatedAt - m.createdAt;
  if (ms <= 0) return std::nullopt;
  if (!m.duracaoMs && ms > 3600000) return std::nullopt;
  char b[48];
  if (ms < 1000) {
    g_snprintf(b, sizeof b, "%.2fs", double(ms) / 1000.0);
  } else if (ms < 60000) {
    g_snprintf(b, sizeof b, "%.1fs", double(ms) / 1000.0);
  } else {
    std::int64_t minutos = ms / 60000;
    std::int64_t segundos = std::llround(double(ms % 60000) / 1000.0);
    if (segundos == 60) {
      ++minutos;
      segundos = 0;
    }
    g_snprintf(b, sizeof b, "%lldmin %llds", static_cast<long long>(minutos), static_cast<long long>(segundos));
  }
  // printf follows the C locale set by GTK; the decimal point is always a full stop.
  std::string r = b;
  for (char& c : r)
    if (c == ',') c = '.';
  return r;
}

std::string textoMetaDaResposta(const Message& m) {
  std::string s = horaDaMensagem(m.createdAt);
  if (auto d = demoraDaResposta(m)) s += " · em " + *d;
  if (m.tokensOut)
    s += " · " + (m.tokensIn ? std::to_string(*m.tokensIn) : std::string("-")) + "/" + std::to_string(*m.tokensOut) +
         " tokens";
  return s;
}

} // namespace zerezi
