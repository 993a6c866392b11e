#pragma once
// Where the main window installs the question that asks the person to trust
// an unknown SSH host identity, as the process-wide handler of the SSH layer.
namespace zerezi {

void instalarPerguntaDeIdentidade();
// Installed in this process.
bool perguntaDeIdentidadeInstalada();

} // namespace zerezi
