#pragma once
// What the team's activity log shows for each entry: the action's label,
// group, icon and colour, the detail worth showing, the day an entry falls
// on, and how the entries of one filter are laid out under day headings.
// Pure rules, without GTK.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "ui/equipe/cores.hpp"

namespace zerezi {

// The filter chips of the log, in order: group key, chip text (Portuguese
// source) and icon.
struct FiltroDoRegistro {
  const char* grupo;
  const char* texto;
  const char* icone;
};
extern const FiltroDoRegistro kFiltrosDoRegistro[5];

struct IconeDaAcao {
  std::string icone; // a symbolic icon name of the theme
  CorRgb cor;
};

// The label (translated; an unknown code as it stands), the group ("pessoas",
// "conversas", "ajustes" or "moderacao"; unknown codes in "ajustes") and the
// icon of an action code, compared exactly.
std::string rotuloDaAcaoDaEquipe(std::string_view acao);
std::string grupoDaAcao(std::string_view acao);
IconeDaAcao iconeDaAcao(std::string_view acao);
// The detail to show after the label, possibly empty.
std::string detalheDoRegistro(std::string_view acao, std::string_view detalhe);

// "Hoje", "Ontem" (translated) or DD/MM/YYYY, in local time; `agora` in
// seconds since the epoch, < 0 reads the clock.
std::string diaDoRegistro(std::int64_t quando, std::int64_t agora = -1);

// One entry's fields as the log reads them: absent or of another kind reads
// as empty (a number as its decimal text), `quando` as 0.
struct EntradaDoRegistro {
  std::string acao;
  std::string ator;
  std::string alvo;
  std::string detalhe;
  std::int64_t quando = 0;
};
EntradaDoRegistro lerEntradaDoRegistro(const nlohmann::json& entrada);

// One line of the drawn log: a day heading, or the entry at `indice` of the
// list given, with whether it closes its day (no connector under it).
struct LinhaDoRegistro {
  std::string dia;        // not empty for a heading
  std::size_t indice = 0; // for an entry
  bool ultimoDoDia = false;
};
// The entries kept by `filtro` ("todos" keeps all), in order, each preceded
// by a heading whenever its day differs from the last heading written.
std::vector<LinhaDoRegistro> linhasDoRegistro(const std::vector<EntradaDoRegistro>& entradas, std::string_view filtro,
                                              std::int64_t agora = -1);

} // namespace zerezi
