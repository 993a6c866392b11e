#pragma once
// Whole files in and out, for tests that look at what landed on disk,
// and a git query on a test repository.
#include <string>

namespace teste {

std::string lerArquivo(const std::string& caminho);
void escreverArquivo(const std::string& caminho, const std::string& bytes);
// What `git -C pasta args` prints on its standard output; errors are dropped.
std::string saidaDoGit(const std::string& pasta, const std::string& args);
// Points TMPDIR at a fresh folder of this process's, removed at exit, so the
// temporary files a test counts are only its own while other test processes
// write theirs. Call before anything reads the temporary folder (GLib keeps
// the first answer); returns the folder, or "" when it could not be made.
std::string temporarioProprio(const std::string& prefixo);
// A fresh folder alone in a fresh parent of its own, both named
// `prefixo-XXXXXX`: a file chooser shown it loads a parent of one entry, not
// the test run's crowded temporary folder, which a loaded machine lists too
// slowly for a bounded wait. Returns "" when it could not be made.
std::string pastaSozinha(const std::string& prefixo);

} // namespace teste
