#pragma once
// The destinations of the settings page and the filter of its menus: which
// rows exist, in which group, and which a search finds. No display needed.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zerezi {

// One destination: either a section of the settings content (`secao`, its
// untranslated title) or a page (`pagina`, the key its builder answers to).
struct DestinoAjustes {
  std::optional<std::string> secao;
  std::string pagina;
  std::string id;
  std::string titulo; // untranslated
  std::string grupo;  // "Conta", "IA", "Programação", "Integrações", "Aplicativo"
  std::string icone;
  std::vector<std::string> palavras; // never translated
};

// What decides which rows exist right now.
struct CondicoesDosAjustes {
  bool conectado = false;       // an account-service provider exists
  bool janelaPrincipal = false; // the tray is available in this process
  // A page destination is listed only when its page can be built here.
  std::function<bool(const std::string& pagina)> paginaExiste;
  // Likewise a section destination and its section; none: every section.
  std::function<bool(const std::string& secao)> secaoExiste;
};

inline constexpr const char* kTodosOsGrupos = "Todos";
inline constexpr const char* kGrupoAdministracao = "Administração";

// The table, in menu order, with the rows the conditions leave out removed.
std::vector<DestinoAjustes> destinosDosAjustes(const CondicoesDosAjustes& c);

// Lower case by Unicode rules, trimmed, common Latin accents removed.
std::string normalizarBusca(std::string_view texto);

using Traducao = std::function<std::string(const std::string&)>;

// The destinations of `grupo` ("Todos" for all) that the search finds; the
// title and group match in the interface language, the words untranslated.
std::vector<DestinoAjustes> destinosVisiveis(const std::vector<DestinoAjustes>& destinos, std::string_view busca,
                                             std::string_view grupo, const Traducao& traduzir);

// The administration shortcuts (untranslated titles) the menus offer.
std::vector<std::string> atalhosOferecidos(const std::vector<std::string>& atalhos, std::string_view busca,
                                           std::string_view grupo, bool estreito, const Traducao& traduzir);

// The section title the page shows for the current destination id: its
// section when it names a section destination, else none (the first one).
std::optional<std::string> secaoDoDestino(const std::vector<DestinoAjustes>& destinos, const std::string& id);

} // namespace zerezi
