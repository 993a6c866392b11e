#include "data/banco/trava_do_escritor.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "data/banco/erro_do_banco.hpp"

namespace zerezi::banco {

TravaDoEscritor& TravaDoEscritor::operator=(TravaDoEscritor&& o) noexcept {
  if (this != &o) {
    soltar();
    fd_ = std::exchange(o.fd_, -1);
  }
  return *this;
}

TravaDoEscritor TravaDoEscritor::tomar(const std::string& caminhoDoBanco) {
  const std::string caminho = caminhoDaTrava(caminhoDoBanco);
  int fd = ::open(caminho.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0)
    throw ErroDoBanco("Não foi possível criar a trava do banco de conversas (" + caminho + "): " + std::strerror(errno));
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    int erro = errno;
    ::close(fd);
    if (erro == EWOULDBLOCK)
      throw ErroDoBanco(
          "O banco de conversas já está aberto para escrita por outra instância do aplicativo neste computador. "
          "Feche a outra janela principal e tente de novo.");
    throw ErroDoBanco("Não foi possível travar o banco de conversas (" + caminho + "): " + std::strerror(erro));
  }
  TravaDoEscritor t;
  t.fd_ = fd;
  return t;
}

void TravaDoEscritor::soltar() noexcept {
  if (fd_ < 0) return;
  ::flock(fd_, LOCK_UN);
  ::close(std::exchange(fd_, -1));
}

} // namespace zerezi::banco
