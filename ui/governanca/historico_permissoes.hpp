#pragma once
// The permissions page's second tab: the current project's permission
// history, searched, filtered by capability and outcome, twenty a page.
#include <cstdint>
#include <string>
#include <vector>

#include "core/permissoes/permissoes.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

enum class FiltroDoHistorico { todos, realizados, bloqueados };

inline constexpr std::size_t kRegistrosPorPagina = 20;

// The result, in lower case, is "bloqueado" or "negado".
bool registroFoiBloqueado(const Registro& r);
// The entries, in order, of that capability (empty: any) and that outcome
// whose detail, capability or result holds the trimmed search, any case.
std::vector<Registro> filtrarHistorico(const std::vector<Registro>& registros, const std::string& busca,
                                       const std::string& capacidade, FiltroDoHistorico filtro);
// Page `pagina` (clamped to the last) of twenty; empty for no entries.
std::vector<Registro> paginaDoHistorico(const std::vector<Registro>& registros, int pagina);
// "07/03 09:05", in local time.
std::string quandoDoRegistro(std::int64_t ms);
// The capability's translated title, or the id itself when it names none.
std::string nomeDaCapacidadeDoRegistro(const std::string& id);

// Named "historico-permissoes"; redraws on every change of the permissions.
GtkWidget* HistoricoPermissoes();

} // namespace zerezi
