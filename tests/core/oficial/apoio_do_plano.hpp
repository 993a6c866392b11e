#pragma once
// A stand-in of the codex npm package as the plan turn finds it: the
// launcher on PATH, the manifest, and a "native" program (a shell script)
// under vendor/ that the turn resolves and runs.
#include <string>

namespace teste_plano {

// Writes the package under `base`/pacote and links `bin`/codex to its
// launcher; `nativo` is the body of the native program after `#!/bin/sh`.
// Returns the native program's path.
std::string pacoteCodexFalso(const std::string& base, const std::string& bin, const std::string& nativo,
                             const std::string& versaoDoPacote = "0.177.3");
// A codex sign-in in `pasta`/auth.json, with a refresh token the copy must drop.
void entradaCodexFalsa(const std::string& pasta);

} // namespace teste_plano
