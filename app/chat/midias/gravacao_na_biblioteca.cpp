#include "app/chat/midias/gravacao_na_biblioteca.hpp"

#include <glib.h>
#include <glib/gstdio.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace zerezi::biblioteca {

std::string sha256Hex(std::string_view dados) {
  gchar* h = g_compute_checksum_for_data(G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(dados.data()),
                                         dados.size());
  std::string r(h);
  g_free(h);
  return r;
}

std::string sha256DoArquivo(const std::string& caminho) {
  int fd = g_open(caminho.c_str(), O_RDONLY | O_CLOEXEC, 0);
  if (fd < 0) return {};
  GChecksum* soma = g_checksum_new(G_CHECKSUM_SHA256);
  char bloco[65536];
  bool ok = true;
  for (;;) {
    ssize_t n = read(fd, bloco, sizeof bloco);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    g_checksum_update(soma, reinterpret_cast<const guchar*>(bloco), n);
  }
  close(fd);
  std::string r = ok ? g_checksum_get_string(soma) : "";
  g_checksum_free(soma);
  return r;
}

void gravarNoDisco(const std::string& caminho, std::string_view dados) {
  std::string modelo = caminho + ".XXXXXX";
  int fd = g_mkstemp_full(modelo.data(), O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) throw std::runtime_error("não consegui gravar " + caminho + ": " + std::strerror(errno));
  const char* p = dados.data();
  std::size_t falta = dados.size();
  int erro = 0;
  while (falta > 0) {
    ssize_t n = write(fd, p, falta);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      erro = errno;
      break;
    }
    p += n;
    falta -= static_cast<std::size_t>(n);
  }
  if (!erro && fsync(fd) != 0) erro = errno;
  if (close(fd) != 0 && !erro) erro = errno;
  if (!erro && g_rename(modelo.c_str(), caminho.c_str()) != 0) erro = errno;
  if (erro) {
    g_unlink(modelo.c_str());
    throw std::runtime_error("não consegui gravar " + caminho + ": " + std::strerror(erro));
  }
}

void gravarSeNovo(const std::string& caminho, std::string_view dados) {
  if (g_file_test(caminho.c_str(), G_FILE_TEST_EXISTS)) return;
  gravarNoDisco(caminho, dados);
}

} // namespace zerezi::biblioteca
