#include "ui/arquivos_da_midia/arquivo_para_salvar.hpp"

#include <fcntl.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace zerezi {

std::string umNomeSoDeArquivo(std::string nome) {
  for (char& c : nome)
    if (!g_ascii_isalnum(c) && c != '-' && c != '_' && c != '.') c = '_';
  return nome;
}

ArquivoParaSalvar::ArquivoParaSalvar(std::string_view prefixo, std::string nome, std::string_view bytes)
    : nome_(std::move(nome)) {
  // A fresh folder of this user's (mkdtemp: made new, 0700, never an existing
  // path or link), so nothing planted in the shared temporary folder is
  // written through or replaced.
  GError* erro = nullptr;
  const std::string modelo = std::string(prefixo) + "-XXXXXX";
  gchar* pasta = g_dir_make_tmp(modelo.c_str(), &erro);
  if (!pasta) {
    const std::string m = erro ? erro->message : "g_dir_make_tmp";
    g_clear_error(&erro);
    throw std::runtime_error(m);
  }
  pasta_ = pasta;
  g_free(pasta);
  gchar* caminho = g_build_filename(pasta_.c_str(), nome_.c_str(), nullptr);
  caminho_ = caminho;
  g_free(caminho);
  const int fd = ::open(caminho_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  bool ok = fd >= 0;
  std::string motivo = ok ? std::string() : std::strerror(errno);
  std::size_t feito = 0;
  while (ok && feito < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + feito, bytes.size() - feito);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      motivo = std::strerror(errno);
      break;
    }
    feito += static_cast<std::size_t>(n);
  }
  if (fd >= 0 && ::close(fd) != 0 && ok) {
    ok = false;
    motivo = std::strerror(errno);
  }
  if (!ok) {
    g_remove(caminho_.c_str());
    g_rmdir(pasta_.c_str());
    throw std::runtime_error(motivo);
  }
}

ArquivoParaSalvar::~ArquivoParaSalvar() {
  g_remove(caminho_.c_str());
  g_rmdir(pasta_.c_str());
}

} // namespace zerezi
