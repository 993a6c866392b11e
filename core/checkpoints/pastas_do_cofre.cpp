#include <cctype>
#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/checkpoints/checkpoints_privado.hpp"
#include "core/projetos/projetos.hpp"
#include "textos/idioma.hpp"

namespace zerezi::cofre {
namespace fs = std::filesystem;
namespace {

[[noreturn]] void falharComLinkNaPasta() {
  throw std::runtime_error(t("Checkpoint bloqueado: caminho com link simbólico."));
}
[[noreturn]] void falharAoProtegerPasta() {
  throw std::runtime_error(t("Não foi possível proteger o cofre neste aparelho."));
}

void chamarValidador(const Validador& v) {
  if (v) v();
}

bool pareceWindows(const std::string& c) {
  if (c.size() >= 3 && std::isalpha(static_cast<unsigned char>(c[0])) && c[1] == ':' && (c[2] == '/' || c[2] == '\\'))
    return true;
  return c.rfind("\\\\", 0) == 0;
}

// The mode is changed through a descriptor opened without following links,
// so a link swapped in between the checks cannot redirect it.
bool protegerPeloDescritor(const std::string& caminho, bool diretorio) {
  int flags = O_RDONLY | O_NOFOLLOW | O_CLOEXEC | (diretorio ? O_DIRECTORY : 0);
  int fd = ::open(caminho.c_str(), flags);
  if (fd < 0) return false;
  bool ok = ::fchmod(fd, diretorio ? 0700 : 0600) == 0;
  if (::close(fd) != 0) ok = false;
  return ok;
}

} // namespace

bool estiloWindows(const std::string& caminho, const Projeto* projeto) {
  return pareceWindows(projeto ? projeto->caminho : caminho);
}

std::string normalizar(const std::string& caminho, bool windows) {
  std::string c = caminho;
  if (windows)
    for (char& ch : c)
      if (ch == '\\') ch = '/';
  std::string prefixo;
  if (windows && c.size() >= 2 && c[1] == ':') {
    prefixo = c.substr(0, 2);
    c = c.substr(2);
  }
  const bool absoluto = !c.empty() && c[0] == '/';
  std::vector<std::string> partes;
  std::size_t i = 0;
  while (i <= c.size()) {
    std::size_t fim = c.find('/', i);
    if (fim == std::string::npos) fim = c.size();
    std::string parte = c.substr(i, fim - i);
    i = fim + 1;
    if (parte.empty() || parte == ".") continue;
    if (parte == "..") {
      if (!partes.empty() && partes.back() != "..") {
        partes.pop_back();
        continue;
      }
      if (absoluto) continue;
    }
    partes.push_back(std::move(parte));
  }
  std::string r = prefixo + (absoluto ? "/" : "");
  for (std::size_t k = 0; k < partes.size(); ++k) r += (k ? "/" : "") + partes[k];
  if (r.empty()) r = ".";
  return r;
}

std::string normalizar(const std::string& caminho, const Projeto* projeto) {
  return normalizar(caminho, estiloWindows(caminho, projeto));
}

std::string identidade(const std::string& caminho, const Projeto* projeto) {
  const bool windows = estiloWindows(caminho, projeto);
  std::string r = normalizar(caminho, windows);
  if (windows)
    for (char& ch : r) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return r;
}

void protegerEntrada(const std::string& caminho, bool diretorio, const Validador& validar) {
  chamarValidador(validar);
  std::error_code ec;
  auto tipo = fs::symlink_status(caminho, ec);
  chamarValidador(validar);
  if (fs::is_symlink(tipo)) falharComLinkNaPasta();
  if (diretorio ? !fs::is_directory(tipo) : !fs::is_regular_file(tipo)) falharAoProtegerPasta();
  if (!protegerPeloDescritor(caminho, diretorio)) falharAoProtegerPasta();
  struct stat st {};
  if (::lstat(caminho.c_str(), &st) != 0) falharAoProtegerPasta();
  chamarValidador(validar);
  if ((st.st_mode & 07777) != (diretorio ? 0700u : 0600u)) falharAoProtegerPasta();
  tipo = fs::symlink_status(caminho, ec);
  if (diretorio ? !fs::is_directory(tipo) : !fs::is_regular_file(tipo)) falharComLinkNaPasta();
  chamarValidador(validar);
}

void prepararPastaPrivada(const std::string& pasta, bool criar, const Validador& validar) {
  chamarValidador(validar);
  std::error_code ec;
  auto tipo = fs::symlink_status(pasta, ec);
  chamarValidador(validar);
  if (fs::is_symlink(tipo)) falharComLinkNaPasta();
  if (!fs::exists(tipo) && criar) {
    fs::create_directories(pasta, ec);
    chamarValidador(validar);
  }
  protegerEntrada(pasta, true, validar);
}

Bytes lerLocalLimitado(const std::string& arquivo, const Validador& validar) {
  chamarValidador(validar);
  std::error_code ec;
  const auto tamanho = fs::file_size(arquivo, ec);
  if (!ec && tamanho > kLimiteDoCheckpoint) throw LeituraDoCheckpointExcedida();
  chamarValidador(validar);
  int fd = ::open(arquivo.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::system_error(errno, std::generic_category(), arquivo);
  chamarValidador(validar);
  Bytes bytes;
  bytes.resize(kLimiteDoCheckpoint + 1);
  std::size_t lidos = 0;
  while (lidos < bytes.size()) {
    ssize_t n = ::read(fd, bytes.data() + lidos, bytes.size() - lidos);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int e = errno;
      ::close(fd);
      throw std::system_error(e, std::generic_category(), arquivo);
    }
    if (n == 0) break;
    lidos += static_cast<std::size_t>(n);
  }
  ::close(fd);
  bytes.resize(lidos);
  chamarValidador(validar);
  if (lidos > kLimiteDoCheckpoint) throw LeituraDoCheckpointExcedida();
  return bytes;
}

void sincronizarPasta(const std::string& pasta) {
  int fd = ::open(pasta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

void gravarDuravel(const std::string& caminho, const std::string& bytes, Sincronia sincronia) {
  const std::string temporario = caminho + ".tmp";
  ::unlink(temporario.c_str());
  int fd = ::open(temporario.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) throw std::system_error(errno, std::generic_category(), temporario);
  std::size_t escrito = 0;
  while (escrito < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + escrito, bytes.size() - escrito);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int e = errno;
      ::close(fd);
      ::unlink(temporario.c_str());
      throw std::system_error(e, std::generic_category(), temporario);
    }
    escrito += static_cast<std::size_t>(n);
  }
  const bool ok = sincronia == Sincronia::soOProcesso || ::fsync(fd) == 0;
  if (::close(fd) != 0 || !ok || ::rename(temporario.c_str(), caminho.c_str()) != 0) {
    int e = errno;
    ::unlink(temporario.c_str());
    throw std::system_error(e, std::generic_category(), caminho);
  }
  if (sincronia == Sincronia::ateODisco) sincronizarPasta(fs::path(caminho).parent_path().string());
}

void conferirSemLinksAqui(const std::string& caminho) {
  fs::path atual;
  for (const auto& parte : fs::path(caminho)) {
    atual /= parte;
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(atual, ec))) falharComLinkNaPasta();
  }
}

} // namespace zerezi::cofre
