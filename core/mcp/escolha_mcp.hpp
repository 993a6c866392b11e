#pragma once
// Which servers a conversation may choose, as pure decisions; the choice
// itself is stored by the application state.
#include <functional>
#include <optional>
#include <set>
#include <string>

namespace zerezi {

struct ServidorMcp;

// Where a conversation works.
enum class ContextoMcp { chat, projetoLocal, projetoRemoto };
// Why a server cannot run in a context.
enum class BloqueioMcp { aparelhoIncompativel, projetoLocal, projetoRemoto };
// Why a new selection breaks the conversation's pins.
enum class RecusaTravaMcp { fixoNaConversa, outroSistemaFixo };

using TesteDeSlugMcp = std::function<bool(const std::string& slug)>;

// The selection after switching `servidor`: an exclusive server stands alone,
// and any other server drops the exclusive ones.
std::set<std::string> proximaSelecaoMcp(const std::set<std::string>& atual, const TesteDeSlugMcp& ehExclusivo,
                                        bool ligar, const ServidorMcp& servidor);
// None when `proxima` keeps every pinned server and adds no second sistema
// server to a conversation pinned to one.
std::optional<RecusaTravaMcp> recusaDaTravaMcp(const std::set<std::string>& cravados, const TesteDeSlugMcp& ehSistema,
                                               bool ligar, const std::set<std::string>& proxima,
                                               const ServidorMcp& servidor);
std::optional<BloqueioMcp> bloqueioDoMcp(const ServidorMcp& servidor, ContextoMcp contexto);

} // namespace zerezi
