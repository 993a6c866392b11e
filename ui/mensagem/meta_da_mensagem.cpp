#include "ui/mensagem/meta_da_mensagem.hpp"

#include <glib.h>

#include <cmath>

#include "data/registros/message.hpp"
#include "textos/idioma.hpp"
#include "textos/numero_curto.hpp"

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
  // Seconds in the interface language's decimal separator, like the sizes
  // and token counts shown beside them.
  if (ms < 1000) return formatos::numeroCurto(double(ms) / 1000.0, 2) + "s";
  if (ms < 60000) {
    // 59,960 ms would read "60.0s": it is the minute it rounds to.
    if (std::llround(double(ms) / 100.0) < 600) return formatos::numeroCurto(double(ms) / 1000.0, 1) + "s";
  }
  std::int64_t minutos = ms / 60000;
  std::int64_t segundos = std::llround(double(ms % 60000) / 1000.0);
  if (segundos == 60) {
    ++minutos;
    segundos = 0;
  }
  return std::to_string(minutos) + "min " + std::to_string(segundos) + "s";
}

std::string textoMetaDaResposta(const Message& m) {
  std::string s = horaDaMensagem(m.createdAt);
  if (auto d = demoraDaResposta(m)) s += " · " + preencher(t("em {duracao}"), {{"duracao", *d}});
  if (m.tokensOut)
    s += " · " + (m.tokensIn ? std::to_string(*m.tokensIn) : std::string("-")) + "/" + std::to_string(*m.tokensOut) +
         " tokens";
  return s;
}

} // namespace zerezi
