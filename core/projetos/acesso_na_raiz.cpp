#include "core/projetos/acesso_na_raiz.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <system_error>

#include "textos/idioma.hpp"

namespace zerezi::na_raiz {

namespace {

[[noreturn]] void falharSistemaNaRaiz(const char* oque, const std::string& caminho, int erro) {
  throw std::filesystem::filesystem_error(oque, std::filesystem::path(caminho),
                                          std::error_code(erro, std::generic_category()));
}

bool ehLinkEm(int dir, const std::string& nome) {
  struct stat st {};
  return ::fstatat(dir, nome.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
}

Descritor abrirRaiz(const std::string& raiz) {
  int fd = ::open(raiz.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) falharSistemaNaRaiz("project_root_open_failed", raiz, errno);
  return Descritor(fd);
}

std::string nomeTemporarioNaRaiz(const std::string& nome) {
  using namespace std::chrono;
  std::uint32_t sorte = 0;
  if (::getrandom(&sorte, sizeof sorte, 0) != static_cast<ssize_t>(sizeof sorte)) sorte = 0;
  const auto us = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
  return "." + nome + ".zerezi-" + std::to_string(::getpid()) + "-" + std::to_string(us) + "-" +
         std::to_string(sorte) + ".tmp";
}

std::vector<std::string> pastasDe(const std::vector<std::string>& componentes) {
  if (componentes.empty()) return {};
  return {componentes.begin(), componentes.end() - 1};
}

} // namespace

Descritor::~Descritor() {
  if (fd_ >= 0) ::close(fd_);
}

Descritor& Descritor::operator=(Descritor&& o) noexcept {
  if (this != &o) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = o.fd_;
    o.fd_ = -1;
  }
  return *this;
}

std::string textoDeLink(const std::string& caminho) { return t("Caminho com link simbólico: ") + caminho; }
std::string textoForaDoProjeto(const std::string& caminho) { return t("Fora da pasta do projeto: ") + caminho; }

std::optional<Descritor> abrirPasta(const std::string& raiz, std::span<const std::string> pastas, bool criar,
                                    const std::string& caminho) {
  Descritor atual = abrirRaiz(raiz);
  for (const auto& nome : pastas) {
    int fd = ::openat(atual.get(), nome.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT && criar) {
      if (::mkdirat(atual.get(), nome.c_str(), 0777) != 0 && errno != EEXIST)
        falharSistemaNaRaiz("project_mkdir_failed", caminho, errno);
      fd = ::openat(atual.get(), nome.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    }
    if (fd < 0) {
      const int erro = errno;
      if (erro == ENOENT) return std::nullopt;
      if (erro == ELOOP || ehLinkEm(atual.get(), nome)) throw ErroDeEstadoDoArquivo(textoDeLink(caminho));
      if (erro == ENOTDIR) return std::nullopt;
      falharSistemaNaRaiz("project_open_failed", caminho, erro);
    }
    atual = Descritor(fd);
  }
  return atual;
}

EstadoVisto lerEstado(const std::string& raiz, const std::vector<std::string>& componentes,
                      std::optional<std::size_t> maxBytes, const std::string& caminho,
                      const std::string& grandeDemais) {
  if (componentes.empty()) return {}; // the root is a folder, not a file
  const auto pastas = pastasDe(componentes);
  auto dir = abrirPasta(raiz, pastas, false, caminho);
  if (!dir) return {};
  int fd = ::openat(dir->get(), componentes.back().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const int erro = errno;
    if (erro == ENOENT || erro == ENOTDIR) return {};
    if (erro == ELOOP || ehLinkEm(dir->get(), componentes.back())) throw ErroDeEstadoDoArquivo(textoDeLink(caminho));
    falharSistemaNaRaiz("project_read_failed", caminho, erro);
  }
  Descritor arquivo(fd);
  struct stat st {};
  if (::fstat(arquivo.get(), &st) != 0) falharSistemaNaRaiz("project_read_failed", caminho, errno);
  if (!S_ISREG(st.st_mode)) return {};
  if (maxBytes && static_cast<std::uint64_t>(st.st_size) > *maxBytes) throw ErroDeEstadoDoArquivo(grandeDemais);
  // Back to blocking reads for a regular file.
  ::fcntl(arquivo.get(), F_SETFL, ::fcntl(arquivo.get(), F_GETFL) & ~O_NONBLOCK);
  EstadoVisto r;
  r.existia = true;
  const std::size_t teto = maxBytes ? *maxBytes + 1 : SIZE_MAX;
  std::uint8_t bloco[65536];
  while (r.bytes.size() < teto) {
    const std::size_t pedir = std::min<std::size_t>(sizeof bloco, teto - r.bytes.size());
    ssize_t n = ::read(arquivo.get(), bloco, pedir);
    if (n < 0) {
      if (errno == EINTR) continue;
      falharSistemaNaRaiz("project_read_failed", caminho, errno);
    }
    if (n == 0) break;
    r.bytes.insert(r.bytes.end(), bloco, bloco + n);
  }
  if (maxBytes && r.bytes.size() > *maxBytes) throw ErroDeEstadoDoArquivo(grandeDemais);
  return r;
}

bool existe(const std::string& raiz, const std::vector<std::string>& componentes, const std::string& caminho) {
  const auto pastas = pastasDe(componentes);
  auto dir = abrirPasta(raiz, pastas, false, caminho);
  if (!dir) return false;
  if (componentes.empty()) return true;
  struct stat st {};
  return ::fstatat(dir->get(), componentes.back().c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

std::optional<int> modo(const std::string& raiz, const std::vector<std::string>& componentes,
                        const std::string& caminho) {
  const auto pastas = pastasDe(componentes);
  auto dir = abrirPasta(raiz, pastas, false, caminho);
  if (!dir) return std::nullopt;
  struct stat st {};
  if (componentes.empty()) {
    if (::fstat(dir->get(), &st) != 0) return std::nullopt;
  } else if (::fstatat(dir->get(), componentes.back().c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    return std::nullopt;
  }
  if (S_ISLNK(st.st_mode)) throw ErroDeEstadoDoArquivo(textoDeLink(caminho));
  return static_cast<int>(st.st_mode & 0777);
}

std::optional<std::vector<ItemArquivo>> listar(const std::string& raiz, const std::vector<std::string>& componentes,
                                               const std::string& caminho) {
  auto dir = abrirPasta(raiz, componentes, false, caminho);
  if (!dir) return std::nullopt;
  // fdopendir takes the descriptor over; keep ours for fstatat.
  int copia = ::fcntl(dir->get(), F_DUPFD_CLOEXEC, 0);
  if (copia < 0) falharSistemaNaRaiz("project_list_failed", caminho, errno);
  DIR* d = ::fdopendir(copia);
  if (!d) {
    const int erro = errno;
    ::close(copia);
    falharSistemaNaRaiz("project_list_failed", caminho, erro);
  }
  std::vector<ItemArquivo> itens;
  const std::string base = caminho.size() > 1 && caminho.back() == '/' ? caminho.substr(0, caminho.size() - 1) : caminho;
  while (dirent* e = ::readdir(d)) {
    const std::string nome = e->d_name;
    if (nome == "." || nome == "..") continue;
    ItemArquivo item;
    item.nome = nome;
    item.caminho = base == "/" ? "/" + nome : base + "/" + nome;
    struct stat st {};
    const bool lido = ::fstatat(dir->get(), nome.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    item.pasta = lido && S_ISDIR(st.st_mode);
    if (!item.pasta) {
      struct stat alvo {};
      if (::fstatat(dir->get(), nome.c_str(), &alvo, 0) == 0 && !S_ISDIR(alvo.st_mode)) item.tamanho = alvo.st_size;
    }
    itens.push_back(std::move(item));
  }
  ::closedir(d);
  return itens;
}

Escrita::Escrita(const std::string& raiz, const std::vector<std::string>& componentes, const std::string& caminho)
    : caminho_(caminho) {
  if (componentes.empty()) throw ErroDeEstadoDoArquivo(textoForaDoProjeto(caminho));
  auto dir = abrirPasta(raiz, std::span<const std::string>(componentes.data(), componentes.size() - 1), true,
                        caminho);
  if (!dir) falharSistemaNaRaiz("project_mkdir_failed", caminho, ENOTDIR);
  pasta_ = std::move(*dir);
  nome_ = componentes.back();
  if (ehLinkEm(pasta_.get(), nome_)) throw ErroDeEstadoDoArquivo(textoDeLink(caminho));
}

Escrita::~Escrita() { descartar(); }

std::optional<int> Escrita::modoAtual() const {
  struct stat st {};
  if (::fstatat(pasta_.get(), nome_.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
  if (S_ISLNK(st.st_mode)) throw ErroDeEstadoDoArquivo(textoDeLink(caminho_));
  return static_cast<int>(st.st_mode & 0777);
}

void Escrita::escrever(const std::vector<std::uint8_t>& bytes, std::optional<int> modo) {
  temporario_ = nomeTemporarioNaRaiz(nome_);
  // Private until its bits are set, so the content is never more widely readable than asked.
  int fd = ::openat(pasta_.get(), temporario_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    modo ? 0600 : 0666);
  if (fd < 0) {
    temporario_.clear();
    falharSistemaNaRaiz("atomic_write_open_failed", caminho_, errno);
  }
  escrito_ = true;
  Descritor arquivo(fd);
  std::size_t feito = 0;
  while (feito < bytes.size()) {
    ssize_t n = ::write(arquivo.get(), bytes.data() + feito, bytes.size() - feito);
    if (n < 0) {
      if (errno == EINTR) continue;
      falharSistemaNaRaiz("atomic_write_failed", caminho_, errno);
    }
    feito += static_cast<std::size_t>(n);
  }
  if (modo && ::fchmod(arquivo.get(), static_cast<mode_t>(*modo)) != 0)
    falharSistemaNaRaiz("atomic_mode_failed", caminho_, errno);
  if (::fsync(arquivo.get()) != 0) falharSistemaNaRaiz("atomic_write_flush_failed", caminho_, errno);
}

void Escrita::trocar() {
  if (::renameat(pasta_.get(), temporario_.c_str(), pasta_.get(), nome_.c_str()) != 0)
    falharSistemaNaRaiz("atomic_rename_failed", caminho_, errno);
  escrito_ = false;
  ::fsync(pasta_.get()); // the rename itself reaches the disk
}

void Escrita::descartar() noexcept {
  if (!escrito_ || temporario_.empty() || !pasta_) return;
  ::unlinkat(pasta_.get(), temporario_.c_str(), 0);
  escrito_ = false;
}

} // namespace zerezi::na_raiz
