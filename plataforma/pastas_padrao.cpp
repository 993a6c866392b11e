#include "plataforma/pastas_padrao.hpp"

#include <glib.h>
#include <pwd.h>
#include <unistd.h>

#include <stdexcept>
#include <vector>

#include "plataforma/identidade.hpp"

namespace plataforma {

std::string pastaPessoalDoUsuario() {
  // Not g_get_home_dir(): it is cached for the process, and without a
  // password entry it hands out the shared temporary folder.
  long n = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> memoria(n > 0 ? static_cast<std::size_t>(n) : 16384);
  struct passwd registro {};
  struct passwd* achado = nullptr;
  int erro = 0;
  while ((erro = getpwuid_r(getuid(), &registro, memoria.data(), memoria.size(), &achado)) == ERANGE &&
         memoria.size() < (1u << 20))
    memoria.resize(memoria.size() * 2);
  if (erro != 0 || !achado || !achado->pw_dir || !g_path_is_absolute(achado->pw_dir)) return {};
  return achado->pw_dir;
}

std::string pastaDeSuporteDoAplicativo() {
  std::string base;
  if (const char* xdg = g_getenv("XDG_DATA_HOME"); xdg && g_path_is_absolute(xdg)) {
    base = xdg;
  } else {
    std::string casa = pastaPessoalOuNada();
    if (casa.empty()) return {};
    base = casa + "/.local/share";
  }
  return base + "/" + kIdDaAplicacao;
}

std::string pastaTemporaria() { return g_get_tmp_dir(); }

std::string pastaPessoalOuNada() {
  if (const char* casa = g_getenv("HOME"); casa && g_path_is_absolute(casa)) return casa;
  return pastaPessoalDoUsuario();
}

std::string pastaPessoal() {
  std::string casa = pastaPessoalOuNada();
  if (casa.empty()) throw std::runtime_error("não encontrei a pasta pessoal do usuário");
  return casa;
}

} // namespace plataforma
