#include "app/desktop/janela_pulso.hpp"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <stdexcept>

namespace zerezi {

namespace janela_pulso_detalhe {

long long agoraEmMs() {
  struct timespec t {};
  clock_gettime(CLOCK_REALTIME, &t);
  return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// $XDG_RUNTIME_DIR only when no one else can reach into it.
bool pastaPrivada(const char* pasta) {
  if (!pasta || pasta[0] != '/') return false;
  struct stat st {};
  if (::lstat(pasta, &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  return st.st_uid == ::getuid() && (st.st_mode & 0077) == 0;
}

std::string nomeDoArquivo() {
  return "zerezi-main-" + std::to_string(::getpid()) + "-" + std::to_string(g_random_int()) + "-" +
         std::to_string(g_random_int()) + ".alive";
}

} // namespace janela_pulso_detalhe

using namespace janela_pulso_detalhe;

std::unique_ptr<ArquivoDoPulso> ArquivoDoPulso::criar() {
  std::unique_ptr<ArquivoDoPulso> a(new ArquivoDoPulso());
  const char* runtime = g_getenv("XDG_RUNTIME_DIR");
  std::string pasta;
  if (pastaPrivada(runtime)) {
    pasta = runtime;
  } else {
    GError* erro = nullptr;
    gchar* d = g_dir_make_tmp("zerezi-pulso-XXXXXX", &erro);
    if (!d) {
      g_clear_error(&erro);
      throw std::runtime_error("pulso: sem pasta privada");
    }
    pasta = a->pastaPropria_ = d;
    g_free(d);
  }
  for (int tentativa = 0; tentativa < 8 && a->fd_ < 0; ++tentativa) {
    a->caminho_ = pasta + "/" + nomeDoArquivo();
    a->fd_ = ::open(a->caminho_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (a->fd_ < 0 && errno != EEXIST) break;
  }
  if (a->fd_ < 0) {
    a->caminho_.clear();
    throw std::runtime_error("pulso: o arquivo não pôde ser criado");
  }
  return a;
}

ArquivoDoPulso::~ArquivoDoPulso() {
  if (fd_ >= 0) ::close(fd_);
  if (!caminho_.empty()) ::unlink(caminho_.c_str());
  if (!pastaPropria_.empty()) ::rmdir(pastaPropria_.c_str());
}

bool ArquivoDoPulso::bater() {
  // Written through the descriptor made at creation, so a file swapped in
  // at the same name later is never touched.
  const std::string texto = std::to_string(agoraEmMs());
  if (::ftruncate(fd_, 0) != 0) return false;
  return ::pwrite(fd_, texto.data(), texto.size(), 0) == static_cast<ssize_t>(texto.size());
}

namespace janela_pulso {

std::optional<long long> idadeEmMs(const std::string& caminho) {
  if (caminho.empty() || caminho[0] != '/') return std::nullopt;
  struct stat st {};
  if (::lstat(caminho.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid()) return std::nullopt;
  const long long mod = static_cast<long long>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
  return agoraEmMs() - mod;
}

} // namespace janela_pulso

} // namespace zerezi
