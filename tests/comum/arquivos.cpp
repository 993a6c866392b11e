#include "tests/comum/arquivos.hpp"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace teste {

std::string lerArquivo(const std::string& caminho) {
  std::ifstream f(caminho, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

void escreverArquivo(const std::string& caminho, const std::string& bytes) {
  std::ofstream f(caminho, std::ios::binary);
  f << bytes;
}

std::string saidaDoGit(const std::string& pasta, const std::string& args) {
  const std::string comando = "git -C '" + pasta + "' " + args + " 2>/dev/null";
  std::string saida;
  if (FILE* p = ::popen(comando.c_str(), "r")) {
    char buf[512];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) saida.append(buf, n);
    ::pclose(p);
  }
  return saida;
}

} // namespace teste
