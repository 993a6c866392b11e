#include "app/desktop/janela_canal.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <stdexcept>

namespace zerezi::janela_canal {

int abrirComConteudo(std::string_view conteudo) {
  if (conteudo.size() > kMaximo) throw std::runtime_error("canal da janela: segredo grande demais");
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("canal da janela: pipe falhou");
  // A pipe's buffer holds far more than kMaximo, so this never blocks.
  std::size_t escrito = 0;
  while (escrito < conteudo.size()) {
    const ssize_t n = ::write(fds[1], conteudo.data() + escrito, conteudo.size() - escrito);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ::close(fds[0]);
      ::close(fds[1]);
      throw std::runtime_error("canal da janela: escrita falhou");
    }
    escrito += static_cast<std::size_t>(n);
  }
  ::close(fds[1]);
  return fds[0];
}

std::optional<int> descritorDe(std::string_view valor) {
  int fd = -1;
  auto [fim, erro] = std::from_chars(valor.data(), valor.data() + valor.size(), fd);
  if (valor.empty() || erro != std::errc() || fim != valor.data() + valor.size() || fd < 3) return std::nullopt;
  return fd;
}

std::optional<std::string> lerEFechar(int fd) {
  struct stat st {};
  if (fd < 3 || ::fstat(fd, &st) != 0) return std::nullopt;
  // Whatever happens below, the descriptor does not outlive this call.
  struct Fechar {
    int fd;
    ~Fechar() { ::close(fd); }
  } fechar{fd};
  if (!S_ISFIFO(st.st_mode)) return std::nullopt;
  std::string r;
  char buf[512];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    const int pronto = ::poll(&p, 1, 2000);
    if (pronto < 0 && errno == EINTR) continue;
    if (pronto <= 0) return std::nullopt;
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    r.append(buf, static_cast<std::size_t>(n));
    if (r.size() > kMaximo) return std::nullopt;
  }
  if (r.empty()) return std::nullopt;
  return r;
}

} // namespace zerezi::janela_canal
