#pragma once
// The devices of an account as the service lists them, their platform names
// and icons, and a compact row of chips that shows them grouped.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

// One device of an account, read once from the service's object.
struct AparelhoNaConta {
  std::string plataforma; // trimmed, lower case
  std::string versao;
  bool online = false;    // only the JSON literal true
  std::int64_t vistaEm = 0;
  std::string pais;       // trimmed, upper case
  std::map<std::string, std::string> nomesDoPais; // language code to name
  std::string cidade;

  static AparelhoNaConta de(const nlohmann::json& objeto);
  // Anything but a list reads as none; elements that are not objects are skipped.
  static std::vector<AparelhoNaConta> daLista(const nlohmann::json& valor);

  // In the interface's language, else English, else Portuguese, else the code.
  std::string nomeDoPais() const;
  std::string lugar() const;
  std::string rotulo() const;
};

std::string nomeDaPlataforma(const std::string& codigo);
// An icon name of the theme.
const char* iconeDaPlataforma(const std::string& codigo);

// Devices of one platform and place; the first speaks for the group.
struct GrupoDeAparelhos {
  std::vector<AparelhoNaConta> aparelhos;
  bool online() const;
  std::string rotulo() const;
  std::string dica() const;
};

// Grouped by platform, country and city in order of first appearance, then
// online groups first and, among alike, the most recently seen first.
std::vector<GrupoDeAparelhos> gruposDeAparelhos(const std::vector<AparelhoNaConta>& aparelhos);

// At most `maximo` chips, then "+N" for the groups left out, wrapping.
GtkWidget* ChipsDeAparelhos(const std::vector<AparelhoNaConta>& aparelhos, int maximo);

} // namespace zerezi
