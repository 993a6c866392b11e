#include "tests/comum/arquivos.hpp"

#include <glib.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

std::string temporarioProprio(const std::string& prefixo) {
  static std::string pasta;
  if (!pasta.empty()) return pasta;
  std::string modelo = (std::filesystem::temp_directory_path() / (prefixo + "-XXXXXX")).string();
  if (!mkdtemp(modelo.data())) return {};
  pasta = modelo;
  g_setenv("TMPDIR", pasta.c_str(), TRUE);
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(pasta, ec);
  });
  return pasta;
}

std::string pastaSozinha(const std::string& prefixo) {
  std::string pai = (std::filesystem::temp_directory_path() / (prefixo + "-XXXXXX")).string();
  if (!mkdtemp(pai.data())) return {};
  const std::filesystem::path pasta = std::filesystem::path(pai) / std::filesystem::path(pai).filename();
  std::error_code ec;
  if (!std::filesystem::create_directory(pasta, ec)) return {};
  return pasta.string();
}

} // namespace teste
