#include "core/area_trabalho/copias_temporarias.hpp"

#include <fcntl.h>
#include <glib.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace zerezi::copias_temporarias {

namespace {

constexpr const char* kPrefixoDasCopias = "zerezi-copias-";

std::string& pastaDoProcesso() {
  static std::string p;
  return p;
}

std::string nomeSeguroDaCopia(const std::string& nome) {
  std::string n = nome;
  const auto corte = n.find_last_of("/\\");
  if (corte != std::string::npos) n = n.substr(corte + 1);
  for (char& c : n)
    if (static_cast<unsigned char>(c) < 0x20) c = '_';
  if (n.empty() || n == "." || n == "..") n = "arquivo";
  if (n.size() > 120) n = n.substr(n.size() - 120);
  return n;
}

// Removes a tree without following links: a link inside goes, not its target.
void removerSemSeguirLinks(const std::filesystem::path& p) {
  std::error_code e;
  std::filesystem::remove_all(p, e);
}

} // namespace

std::string pasta() {
  std::string& p = pastaDoProcesso();
  if (!p.empty()) {
    struct stat st{};
    if (lstat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid()) return p;
    p.clear();
  }
  const std::string modelo =
      (std::filesystem::path(g_get_tmp_dir()) / (std::string(kPrefixoDasCopias) + std::to_string(getpid()) + "-XXXXXX"))
          .string();
  std::vector<char> nome(modelo.begin(), modelo.end());
  nome.push_back('\0');
  // mkdtemp makes it with mode 0700 and a name nobody can guess.
  if (!mkdtemp(nome.data())) throw std::runtime_error(std::string("mkdtemp: ") + std::strerror(errno));
  p = nome.data();
  return p;
}

std::string gravar(const std::string& nome, const std::vector<std::uint8_t>& bytes) {
  const std::string dir = pasta();
  const std::string base = nomeSeguroDaCopia(nome);
  for (int n = 0; n < 1000; ++n) {
    const std::string caminho = dir + "/" + (n == 0 ? base : std::to_string(n) + "-" + base);
    const int fd = ::open(caminho.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      throw std::runtime_error(std::string("open: ") + std::strerror(errno));
    }
    std::size_t feito = 0;
    while (feito < bytes.size()) {
      const ssize_t k = ::write(fd, bytes.data() + feito, bytes.size() - feito);
      if (k < 0 && errno == EINTR) continue;
      if (k <= 0) {
        const int erro = errno;
        ::close(fd);
        ::unlink(caminho.c_str());
        throw std::runtime_error(std::string("write: ") + std::strerror(erro));
      }
      feito += static_cast<std::size_t>(k);
    }
    if (::close(fd) != 0) {
      ::unlink(caminho.c_str());
      throw std::runtime_error(std::string("close: ") + std::strerror(errno));
    }
    return caminho;
  }
  throw std::runtime_error("too many copies of " + base);
}

void remover(const std::string& caminho) {
  const std::string& dir = pastaDoProcesso();
  if (dir.empty() || caminho.empty()) return;
  const std::filesystem::path p(caminho);
  if (p.parent_path() != std::filesystem::path(dir)) return;
  ::unlink(caminho.c_str());
}

std::size_t limparSobras(const std::string& baseDada) {
  const std::filesystem::path base = baseDada.empty() ? std::filesystem::path(g_get_tmp_dir()) : std::filesystem::path(baseDada);
  std::size_t removidas = 0;
  std::error_code e;
  for (const auto& entrada : std::filesystem::directory_iterator(base, e)) {
    const std::string nome = entrada.path().filename().string();
    if (!nome.starts_with(kPrefixoDasCopias)) continue;
    struct stat st{};
    // Only real folders of this user; a link or another user's folder stays.
    if (lstat(entrada.path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) continue;
    const std::string resto = nome.substr(std::strlen(kPrefixoDasCopias));
    const auto traco = resto.find('-');
    if (traco == std::string::npos || traco == 0) continue;
    pid_t dono = 0;
    try {
      dono = static_cast<pid_t>(std::stol(resto.substr(0, traco)));
    } catch (const std::exception&) {
      continue;
    }
    if (entrada.path().string() == pastaDoProcesso()) continue;
    if (dono > 0 && dono != getpid() && (::kill(dono, 0) == 0 || errno == EPERM)) continue;
    removerSemSeguirLinks(entrada.path());
    ++removidas;
  }
  return removidas;
}

} // namespace zerezi::copias_temporarias
