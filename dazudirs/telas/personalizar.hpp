#pragma once
// The personalise dialog: names a companion and chooses its look and where
// it shows itself. Opened without a companion it creates one.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/tarefa.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

struct AparenciaDaDazudir;
struct Dazudir;

namespace personalizar {

inline constexpr int kLarguraEstreita = 700;
inline constexpr std::size_t kMaximoDoNome = 24;

// User-perceived characters (an emoji sequence counts once).
std::size_t letrasDoNome(std::string_view nome);
// The tab shown first for a look: "personagens", "mascotes" or "cores".
std::string abaInicial(const AparenciaDaDazudir& aparencia);

// The application's keep-running-in-background action, installed by the
// main process only; none: the first companion skips it. It raises when
// start with the system cannot be set.
std::function<base::Tarefa<void>()>& acaoDeSegundoPlano();

} // namespace personalizar

// Opens the dialog over the window of `contexto` and completes when it
// closes (saved or not). Key "dazudir-personalizar".
base::Tarefa<void> personalizarDazudir(GtkWidget* contexto, std::optional<Dazudir> dazudir);

} // namespace zerezi
