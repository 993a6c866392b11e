#include "tests/comum/locale_com_virgula.hpp"

#include <glib.h>
#include <stdlib.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace teste {

namespace {

constexpr const char* kNome = "pt_BR.UTF-8";

bool escrevePorVirgula() {
  char amostra[16];
  std::snprintf(amostra, sizeof amostra, "%.1f", 1.5);
  return std::string(amostra) == "1,5";
}

// The folder the locale was compiled into, tried once per process (localedef
// takes about a second); empty when it could not be made.
const std::string& pastaFeitaAqui() {
  static const std::string feita = []() -> std::string {
    std::string pasta = (std::filesystem::temp_directory_path() / "locale-XXXXXX").string();
    if (!mkdtemp(pasta.data())) return {};
    static std::string removida;
    removida = pasta;
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(removida, ec);
    });
    const std::string linha = "localedef -i pt_BR -f UTF-8 '" + pasta + "/" + kNome + "' >/dev/null 2>&1";
    if (std::system(linha.c_str()) != 0 && !std::filesystem::exists(pasta + "/" + kNome + "/LC_NUMERIC")) return {};
    return pasta;
  }();
  return feita;
}

// LOCPATH points at the folder only while the locale loads.
bool carregarDaPasta(const std::string& pasta) {
  if (pasta.empty()) return false;
  const char* antes = g_getenv("LOCPATH");
  const std::string guardado = antes ? antes : "";
  g_setenv("LOCPATH", pasta.c_str(), TRUE);
  const bool ok = std::setlocale(LC_NUMERIC, kNome) != nullptr;
  if (antes)
    g_setenv("LOCPATH", guardado.c_str(), TRUE);
  else
    g_unsetenv("LOCPATH");
  return ok;
}

} // namespace

NumerosComVirgula::NumerosComVirgula() {
  const char* atual = std::setlocale(LC_NUMERIC, nullptr);
  anterior_ = atual ? atual : "C";
  if (!std::setlocale(LC_NUMERIC, kNome) && !carregarDaPasta(pastaFeitaAqui())) return;
  ativo_ = escrevePorVirgula();
  if (!ativo_) std::setlocale(LC_NUMERIC, anterior_.c_str());
}

NumerosComVirgula::~NumerosComVirgula() {
  if (ativo_) std::setlocale(LC_NUMERIC, anterior_.c_str());
}

} // namespace teste
