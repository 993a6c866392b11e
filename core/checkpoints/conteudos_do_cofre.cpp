#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

#include <ctime>

#include <sys/stat.h>
#include <unistd.h>

#include "core/checkpoints/checkpoints.hpp"
#include "core/checkpoints/checkpoints_privado.hpp"

namespace zerezi::cofre {
namespace fs = std::filesystem;
namespace {

bool mesmoArquivo(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

void gravarConferido(const std::string& caminho, const Bytes& bytes, const std::string& hash) {
  gravarDuravel(caminho, std::string(bytes.begin(), bytes.end()), Sincronia::soOProcesso);
  protegerEntrada(caminho, false, {});
  if (Checkpoints::hash(lerLocalLimitado(caminho, {})) != hash)
    throw std::runtime_error("O checkpoint de " + caminho + " não passou na conferência.");
}

} // namespace

void guardarPorConteudo(const std::string& conteudos, const std::string& guardado, const Bytes& bytes,
                        const std::string& hash) {
  const std::string objeto = (fs::path(conteudos) / hash).string();
  struct stat doObjeto {};
  const bool guardadoJa = ::lstat(objeto.c_str(), &doObjeto) == 0 && S_ISREG(doObjeto.st_mode) &&
                          static_cast<std::size_t>(doObjeto.st_size) == bytes.size();
  struct stat daCopia {};
  if (::lstat(guardado.c_str(), &daCopia) == 0) {
    if (S_ISLNK(daCopia.st_mode)) throw std::runtime_error("checkpoint_symlink");
    if (guardadoJa && mesmoArquivo(daCopia, doObjeto)) return;
  }
  if (!guardadoJa) gravarConferido(objeto, bytes, hash);
  // Linked beside and renamed over, so a reader never meets a missing copy.
  const std::string ligacao = guardado + ".lig";
  ::unlink(ligacao.c_str());
  if (::link(objeto.c_str(), ligacao.c_str()) != 0) {
    // A file system without hard links (or at a link limit) keeps a copy per turn.
    gravarConferido(guardado, bytes, hash);
    return;
  }
  if (::rename(ligacao.c_str(), guardado.c_str()) != 0) {
    const int erro = errno;
    ::unlink(ligacao.c_str());
    throw std::system_error(erro, std::generic_category(), guardado);
  }
}

void limparConteudosSoltos(const std::string& conteudos) {
  std::error_code ec;
  // A content stored in the last minute may be about to get its first link.
  const auto recente = ::time(nullptr) - 60;
  for (const auto& e : fs::directory_iterator(conteudos, ec)) {
    if (e.path().filename().string().size() != 64) continue;
    struct stat st {};
    // One link left: the store's own, no turn needs it.
    if (::lstat(e.path().c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1 && st.st_mtime < recente)
      ::unlink(e.path().c_str());
  }
}

} // namespace zerezi::cofre
