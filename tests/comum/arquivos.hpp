#pragma once
// Whole files in and out, for tests that look at what landed on disk.
#include <string>

namespace teste {

std::string lerArquivo(const std::string& caminho);
void escreverArquivo(const std::string& caminho, const std::string& bytes);

} // namespace teste
