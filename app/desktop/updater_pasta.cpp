// The folder that keeps downloaded packages: this user's alone, since a
// system package is installed from it with administrator rights.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>
#include <stdexcept>

#include "app/desktop/updater.hpp"
#include "app/desktop/updater_privado.hpp"
#include "plataforma/pastas_padrao.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace fs = std::filesystem;

namespace {

struct Descritor {
  int fd = -1;
  ~Descritor() {
    if (fd >= 0) ::close(fd);
  }
};

[[noreturn]] void pastaRecusada(const fs::path& pasta, const char* motivo) {
  throw std::runtime_error(preencher(t("não dá para guardar a atualização em {pasta}: {motivo}"),
                                     {{"pasta", pasta.string()}, {"motivo", motivo}}));
}

} // namespace

std::string Updater::pastaDosPacotes() {
  const fs::path base = plataforma::pastaDeSuporteDoAplicativo();
  const fs::path pasta = base / atualizacao::kPastaDosPacotes;
  if (base.empty()) pastaRecusada(pasta, t("a pasta do aplicativo não é conhecida"));
  std::error_code ec;
  fs::create_directories(base, ec);
  Descritor pai{::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (pai.fd < 0) pastaRecusada(pasta, std::strerror(errno));
  if (::mkdirat(pai.fd, atualizacao::kPastaDosPacotes, 0700) != 0 && errno != EEXIST)
    pastaRecusada(pasta, std::strerror(errno));
  // Opened without following a link, and judged by what was opened: a link
  // or a folder of someone else's put in its place is refused.
  Descritor d{::openat(pai.fd, atualizacao::kPastaDosPacotes, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)};
  if (d.fd < 0) pastaRecusada(pasta, errno == ELOOP || errno == ENOTDIR ? t("não é uma pasta") : std::strerror(errno));
  struct stat st {};
  if (::fstat(d.fd, &st) != 0) pastaRecusada(pasta, std::strerror(errno));
  if (st.st_uid != ::geteuid()) pastaRecusada(pasta, t("a pasta é de outro usuário"));
  if ((st.st_mode & 07777) != 0700 && ::fchmod(d.fd, 0700) != 0) pastaRecusada(pasta, std::strerror(errno));
  return pasta.string();
}

namespace atualizacao {

base::Tarefa<std::optional<std::int64_t>> espacoLivreNaPasta(std::string pasta) {
  auto medida = base::emTrabalhador([pasta]() -> std::optional<std::int64_t> {
    struct statvfs v {};
    if (::statvfs(pasta.c_str(), &v) != 0) return std::nullopt;
    constexpr auto kMaior = static_cast<unsigned long long>(std::numeric_limits<std::int64_t>::max());
    const unsigned long long bloco = v.f_frsize ? v.f_frsize : v.f_bsize;
    const unsigned long long blocos = v.f_bavail;
    if (bloco && blocos > kMaior / bloco) return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(blocos * bloco);
  });
  co_return co_await std::move(medida);
}

} // namespace atualizacao

} // namespace zerezi
