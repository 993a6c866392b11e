#include "ui/identidade_servidor/pergunta_de_identidade.hpp"

#include "core/terminal/terminal.hpp"
#include "ui/identidade_servidor/identidade_servidor.hpp"

namespace zerezi {

namespace {
bool g_instalada = false;
} // namespace

// Only the main window's process asks; every other process leaves a new key
// for the person to confirm there.
void instalarPerguntaDeIdentidade() {
  Terminal::aoPerguntarIdentidade() = perguntarIdentidade;
  g_instalada = true;
}
bool perguntaDeIdentidadeInstalada() { return g_instalada; }

} // namespace zerezi
