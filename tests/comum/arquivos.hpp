#pragma once
// Whole files in and out, for tests that look at what landed on disk,
// and a git query on a test repository.
#include <string>

namespace teste {

std::string lerArquivo(const std::string& caminho);
void escreverArquivo(const std::string& caminho, const std::string& bytes);
// What `git -C pasta args` prints on its standard output; errors are dropped.
std::string saidaDoGit(const std::string& pasta, const std::string& args);

} // namespace teste
