// Provisional: replaced by the project-memory service's own definition.
#include "llm/contexto_interno_provisorio.hpp"

#include <string>

#include <glib.h>

#include "base/texto.hpp"

namespace zerezi {

namespace {

// Without OSC and CSI sequences, charset selections and other controls but
// tab and line feed; carriage returns become line feeds.
std::string semControles(std::string_view t) {
  std::string r;
  r.reserve(t.size());
  for (std::size_t i = 0; i < t.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(t[i]);
    if (c == 0x1b && i + 1 < t.size()) {
      const char k = t[i + 1];
      if (k == ']') {
        std::size_t j = i + 2;
        while (j < t.size() && t[j] != '\a' && !(t[j] == 0x1b && j + 1 < t.size() && t[j + 1] == '\\')) ++j;
        i = j < t.size() && t[j] == 0x1b ? j + 1 : j;
        continue;
      }
      if (k == '[') {
        std::size_t j = i + 2;
        while (j < t.size() && !(t[j] >= 0x40 && t[j] <= 0x7e)) ++j;
        i = j;
        continue;
      }
      if (k == '(' || k == ')') {
        i += 2;
        continue;
      }
    }
    if (c == '\r') {
      r += '\n';
      if (i + 1 < t.size() && t[i + 1] == '\n') ++i;
      continue;
    }
    if ((c < 0x20 && c != '\t' && c != '\n') || c == 0x7f) continue;
    r += static_cast<char>(c);
  }
  return r;
}

} // namespace

bool mensagemDeContextoInterno(std::string_view texto) {
  const std::string limpo = base::utf8Leniente(semControles(texto));
  std::size_t i = 0;
  while (i < limpo.size() && g_ascii_isspace(limpo[i])) ++i;
  gchar* baixo = g_utf8_strdown(limpo.c_str() + i, -1);
  const std::string t = baixo ? baixo : "";
  g_free(baixo);
  for (const char* prefixo : {"<zerezi_contexto_interno", "[nota interna de recuperação", "[transferência interna de motor",
                              "[retomada durável interna]",
                              "a tarefa ainda não pode ser concluída. resolva estas pendências usando as ferramentas "
                              "disponíveis:"}) {
    if (t.starts_with(prefixo)) return true;
  }
  return false;
}

} // namespace zerezi
