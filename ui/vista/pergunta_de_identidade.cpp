#include "ui/vista/pergunta_de_identidade.hpp"

namespace zerezi {

namespace {
bool g_instalada = false;
} // namespace

// The SSH layer has no handler slot yet; this is the one place that will
// hand it the dialog.
void instalarPerguntaDeIdentidade() { g_instalada = true; }
bool perguntaDeIdentidadeInstalada() { return g_instalada; }

} // namespace zerezi
