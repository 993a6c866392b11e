// The folder server's file operations. Each path is resolved with its links
// first and must still lie in the share; the operation then walks down from
// the root with O_NOFOLLOW, so a link swapped in after the check is refused
// instead of followed.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "base/regex.hpp"
#include "core/pasta_rede/servidor_de_pasta_privado.hpp"
#include "core/projetos/acesso_na_raiz.hpp"

namespace zerezi::servidor_pasta {

namespace {

std::string arquivosDaPastaPai(const std::string& caminho) {
  const auto barra = caminho.rfind('/');
  return barra == 0 ? "/" : caminho.substr(0, barra);
}

std::string arquivosDaPastaNome(const std::string& caminho) { return caminho.substr(caminho.rfind('/') + 1); }

std::string arquivosDaPastaJuntar(const std::string& pasta, const std::string& nome) {
  return pasta == "/" ? "/" + nome : pasta + "/" + nome;
}

std::optional<std::string> arquivosDaPastaRealpath(const std::string& caminho) {
  char* r = ::realpath(caminho.c_str(), nullptr);
  if (!r) return std::nullopt;
  std::string s = r;
  std::free(r);
  return s;
}

[[noreturn]] void arquivosDaPastaFalhar(const char* oque, const std::string& caminho, int erro) {
  throw std::filesystem::filesystem_error(oque, std::filesystem::path(caminho),
                                          std::error_code(erro, std::generic_category()));
}

// A real path inside the share, or a refusal.
std::string arquivosDaPastaConfinar(const std::string& raiz, const std::string& caminho, Ultimo ultimo) {
  auto r = real(caminho, raizReal(raiz), ultimo);
  if (!r) throw Recusa();
  return *r;
}

std::vector<std::string> arquivosDaPastaComponentes(const std::string& raizR, const std::string& realCaminho) {
  auto c = confinamento::componentesSob(realCaminho, raizR);
  if (!c) throw Recusa();
  return *c;
}

// The folder that holds `realCaminho`, walked from the root; none when missing.
std::optional<na_raiz::Descritor> arquivosDaPastaAbrirPai(const std::string& raizR,
                                                          const std::vector<std::string>& componentes, bool criar,
                                                          const std::string& caminho) {
  return na_raiz::abrirPasta(raizR, std::span<const std::string>(componentes.data(), componentes.size() - 1), criar,
                             caminho);
}

} // namespace

std::string raizReal(const std::string& raiz) {
  auto r = arquivosDaPastaRealpath(raiz);
  if (!r) arquivosDaPastaFalhar("shared_root_gone", raiz, errno);
  // The root was canonical when sharing began: a link put in its place since
  // would take the share elsewhere.
  if (*r != raiz) throw Recusa();
  return *r;
}

std::optional<std::string> real(const std::string& caminho, const std::string& raizR, Ultimo ultimo) {
  if (caminho == "/" || caminho.empty()) {
    auto r = arquivosDaPastaRealpath("/");
    return r && sob(*r, raizR) ? r : std::nullopt;
  }
  if (ultimo == Ultimo::naoSeguir) {
    if (caminho == raizR) return raizR;
    auto pai = real(arquivosDaPastaPai(caminho), raizR, Ultimo::seguir);
    if (!pai) return std::nullopt;
    std::string r = arquivosDaPastaJuntar(*pai, arquivosDaPastaNome(caminho));
    return sob(r, raizR) ? std::optional(r) : std::nullopt;
  }
  if (auto r = arquivosDaPastaRealpath(caminho)) return sob(*r, raizR) ? r : std::nullopt;
  if (errno != ENOENT && errno != ENOTDIR) return std::nullopt;
  // Something is there that does not resolve: a link to nowhere; refuse it
  // rather than guess where a write through it would land.
  struct stat st {};
  if (::lstat(caminho.c_str(), &st) == 0) return std::nullopt;
  auto pai = real(arquivosDaPastaPai(caminho), raizR, Ultimo::seguir);
  if (!pai) return std::nullopt;
  std::string r = arquivosDaPastaJuntar(*pai, arquivosDaPastaNome(caminho));
  return sob(r, raizR) ? std::optional(r) : std::nullopt;
}

nlohmann::json itemParaJson(const ItemArquivo& item) {
  return {{"nome", item.nome}, {"caminho", item.caminho}, {"pasta", item.pasta}, {"tamanho", item.tamanho}};
}

Resposta listar(const std::string& raiz, const std::string& pasta) {
  const std::string raizR = raizReal(raiz);
  auto realPasta = real(pasta, raizR, Ultimo::seguir);
  if (!realPasta) throw Recusa();
  const auto componentes = arquivosDaPastaComponentes(raizR, *realPasta);
  auto dir = na_raiz::abrirPasta(raizR, componentes, false, pasta);
  if (!dir) arquivosDaPastaFalhar("list_failed", pasta, ENOENT);
  int copia = ::fcntl(dir->get(), F_DUPFD_CLOEXEC, 0);
  if (copia < 0) arquivosDaPastaFalhar("list_failed", pasta, errno);
  DIR* d = ::fdopendir(copia);
  if (!d) {
    const int erro = errno;
    ::close(copia);
    arquivosDaPastaFalhar("list_failed", pasta, erro);
  }
  nlohmann::json itens = nlohmann::json::array();
  while (dirent* e = ::readdir(d)) {
    const std::string nome = e->d_name;
    if (nome == "." || nome == "..") continue;
    ItemArquivo item;
    item.nome = nome;
    item.caminho = arquivosDaPastaJuntar(pasta, nome);
    struct stat st {};
    const bool lido = ::fstatat(dir->get(), nome.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    item.pasta = lido && S_ISDIR(st.st_mode);
    if (lido && S_ISREG(st.st_mode)) {
      item.tamanho = st.st_size;
    } else if (lido && S_ISLNK(st.st_mode)) {
      // A link's size is its target's, told only when the target is in the share.
      auto alvo = arquivosDaPastaRealpath(arquivosDaPastaJuntar(*realPasta, nome));
      struct stat a {};
      if (alvo && sob(*alvo, raizR) && ::stat(alvo->c_str(), &a) == 0 && !S_ISDIR(a.st_mode)) item.tamanho = a.st_size;
    }
    itens.push_back(itemParaJson(item));
  }
  ::closedir(d);
  return {200, nlohmann::json{{"itens", std::move(itens)}}};
}

Resposta existe(const std::string& raiz, const std::string& caminho) {
  const std::string raizR = raizReal(raiz);
  const std::string r = arquivosDaPastaConfinar(raiz, caminho, Ultimo::naoSeguir);
  const auto componentes = arquivosDaPastaComponentes(raizR, r);
  return {200, nlohmann::json{{"existe", na_raiz::existe(raizR, componentes, caminho)}}};
}

Leitura abrirParaLer(const std::string& raiz, const std::string& caminho) {
  const std::string raizR = raizReal(raiz);
  const std::string r = arquivosDaPastaConfinar(raiz, caminho, Ultimo::seguir);
  const auto componentes = arquivosDaPastaComponentes(raizR, r);
  if (componentes.empty()) return {404};
  auto dir = arquivosDaPastaAbrirPai(raizR, componentes, false, caminho);
  if (!dir) return {404};
  int fd = ::openat(dir->get(), componentes.back().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const int erro = errno;
    if (erro == ENOENT || erro == ENOTDIR) return {404};
    if (erro == ELOOP) throw Recusa();
    arquivosDaPastaFalhar("read_failed", caminho, erro);
  }
  na_raiz::Descritor arquivo(fd);
  struct stat st {};
  if (::fstat(fd, &st) != 0) arquivosDaPastaFalhar("read_failed", caminho, errno);
  if (!S_ISREG(st.st_mode)) return {404};
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  Leitura l;
  l.tamanho = st.st_size;
  l.fd = ::dup(fd);
  if (l.fd < 0) arquivosDaPastaFalhar("read_failed", caminho, errno);
  return l;
}

Resposta gravar(const std::string& raiz, const std::string& caminho, const std::vector<std::uint8_t>& bytes) {
  const std::string raizR = raizReal(raiz);
  const std::string r = arquivosDaPastaConfinar(raiz, caminho, Ultimo::seguir);
  const auto componentes = arquivosDaPastaComponentes(raizR, r);
  // The temporary beside the target, flushed, then renamed over it; the
  // folder stays open from the first write to the rename.
  na_raiz::Escrita escrita(raizR, componentes, caminho);
  try {
    escrita.escrever(bytes, escrita.modoAtual());
    escrita.trocar();
  } catch (...) {
    escrita.descartar();
    throw;
  }
  return {200, nlohmann::json{{"ok", true}, {"bytes", bytes.size()}}};
}

Resposta criarArquivo(const std::string& raiz, const std::string& caminho) {
  const std::string raizR = raizReal(raiz);
  const std::string r = arquivosDaPastaConfinar(raiz, caminho, Ultimo::naoSeguir);
  const auto componentes = arquivosDaPastaComponentes(raizR, r);
  if (componentes.empty()) return {409};
  auto dir = arquivosDaPastaAbrirPai(raizR, componentes, false, caminho);
  if (!dir) arquivosDaPastaFalhar("create_failed", caminho, ENOENT);
  struct stat st {};
  if (::fstatat(dir->get(), componentes.back().c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return {409};
  int fd = ::openat(dir->get(), componentes.back().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    0666);
  if (fd < 0) arquivosDaPastaFalhar("create_failed", caminho, errno);
  ::close(fd);
  return {200, nlohmann::json{{"ok", true}}};
}

Resposta criarPasta(const std::string& raiz, const std::string& caminho) {
  const std::string raizR = raizReal(raiz);
  const std::string r = arquivosDaPastaConfinar(raiz, caminho, Ultimo::naoSeguir);
  const auto componentes = arquivosDaPastaComponentes(raizR, r);
  if (componentes.empty()) return {409};
  auto dir = arquivosDaPastaAbrirPai(raizR, componentes, false, caminho);
  if (!dir) arquivosDaPastaFalhar("mkdir_failed", caminho, ENOENT);
  struct stat st {};
  if (::fstatat(dir->get(), componentes.back().c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return {409};
  if (::mkdirat(dir->get(), componentes.back().c_str(), 0777) != 0) arquivosDaPastaFalhar("mkdir_failed", caminho, errno);
  return {200, nlohmann::json{{"ok", true}}};
}

Resposta mover(const std::string& raiz, const std::string& de, const std::string& para) {
  if (de == raiz) throw Recusa();
  const std::string raizR = raizReal(raiz);
  const std::string realDe = arquivosDaPastaConfinar(raiz, de, Ultimo::naoSeguir);
  const std::string realPara = arquivosDaPastaConfinar(raiz, para, Ultimo::naoSeguir);
  const auto cDe = arquivosDaPastaComponentes(raizR, realDe);
  const auto cPara = arquivosDaPastaComponentes(raizR, realPara);
  if (cDe.empty()) throw Recusa();
  auto dirDe = arquivosDaPastaAbrirPai(raizR, cDe, false, de);
  struct stat st {};
  if (!dirDe || ::fstatat(dirDe->get(), cDe.back().c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return {404};
  if (cPara.empty()) return {409};
  auto dirPara = arquivosDaPastaAbrirPai(raizR, cPara, false, para);
  if (dirPara) {
    struct stat alvo {};
    if (::fstatat(dirPara->get(), cPara.back().c_str(), &alvo, AT_SYMLINK_NOFOLLOW) == 0) return {409};
  }
  if (!dirPara) return {404};
  if (S_ISDIR(st.st_mode) && sob(realPara, realDe)) return {400};
  if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
    throw std::runtime_error("tipo de item não suportado");
  // Never over something that appeared meanwhile.
  if (::renameat2(dirDe->get(), cDe.back().c_str(), dirPara->get(), cPara.back().c_str(), RENAME_NOREPLACE) != 0) {
    if (errno == EEXIST) return {409};
    arquivosDaPastaFalhar("move_failed", de, errno);
  }
  return {200, nlohmann::json{{"ok", true}}};
}

Resposta remover(const std::string& raiz, const std::string& caminho) {
  const std::string raizR = raizReal(raiz);
  const std::string r = arquivosDaPastaConfinar(raiz, caminho, Ultimo::naoSeguir);
  const auto componentes = arquivosDaPastaComponentes(raizR, r);
  const nlohmann::json ok{{"ok", true}};
  if (componentes.empty()) return {200, ok};
  auto dir = arquivosDaPastaAbrirPai(raizR, componentes, false, caminho);
  if (!dir) return {200, ok};
  struct stat st {};
  if (::fstatat(dir->get(), componentes.back().c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return {200, ok};
  if (S_ISLNK(st.st_mode)) {
    // A link counts as the file it reaches, and only a file in the share.
    auto alvo = real(caminho, raizR, Ultimo::seguir);
    struct stat a {};
    if (!alvo || ::stat(alvo->c_str(), &a) != 0) throw Recusa();
    if (!S_ISREG(a.st_mode)) return {200, ok};
  } else if (!S_ISREG(st.st_mode)) {
    return {200, ok};
  }
  if (::unlinkat(dir->get(), componentes.back().c_str(), 0) != 0 && errno != ENOENT)
    arquivosDaPastaFalhar("remove_failed", caminho, errno);
  return {200, ok};
}

namespace {

// Patterns come from the other device: bounded so one cannot hold a worker.
constexpr std::uint32_t kPassosDaBusca = 1'000'000;
constexpr std::uint32_t kProfundidadeDaBusca = 5'000;

void arquivosDaPastaAndar(int dirFd, const std::string& pasta, const std::string& base, const base::Regex& re,
                          std::size_t teto, std::vector<std::string>& achados) {
  if (achados.size() >= teto) return;
  int copia = ::fcntl(dirFd, F_DUPFD_CLOEXEC, 0);
  if (copia < 0) return;
  DIR* d = ::fdopendir(copia);
  if (!d) {
    ::close(copia);
    return;
  }
  std::vector<std::pair<std::string, unsigned char>> entradas;
  while (dirent* e = ::readdir(d)) {
    std::string nome = e->d_name;
    if (nome != "." && nome != "..") entradas.emplace_back(std::move(nome), e->d_type);
  }
  ::closedir(d);
  for (const auto& [nome, tipo] : entradas) {
    if (achados.size() >= teto) return;
    std::string cheio = arquivosDaPastaJuntar(pasta, nome);
    std::string barras = cheio;
    std::replace(barras.begin(), barras.end(), '\\', '/');
    if (barras.find("/node_modules/") != std::string::npos || barras.find("/.git/") != std::string::npos ||
        barras.find("/build/") != std::string::npos || barras.find("/.dart_tool/") != std::string::npos)
      continue;
    struct stat st {};
    if (::fstatat(dirFd, nome.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      int sub = ::openat(dirFd, nome.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (sub < 0) continue;
      na_raiz::Descritor guarda(sub);
      arquivosDaPastaAndar(sub, cheio, base, re, teto, achados);
    } else if (S_ISREG(st.st_mode) && re.testar(relativo(cheio, base))) {
      achados.push_back(std::move(cheio));
    }
  }
}

} // namespace

Resposta buscar(const std::string& raiz, const std::string& pasta, const std::string& padrao, int teto) {
  if (padrao.empty()) return {200, nlohmann::json{{"itens", nlohmann::json::array()}}};
  const base::Regex re(padrao, {.limiteDePassos = kPassosDaBusca, .limiteDeProfundidade = kProfundidadeDaBusca});
  const std::string raizR = raizReal(raiz);
  const std::string r = arquivosDaPastaConfinar(raiz, pasta, Ultimo::seguir);
  const auto componentes = arquivosDaPastaComponentes(raizR, r);
  std::vector<std::string> achados;
  if (teto > 0) {
    if (auto dir = na_raiz::abrirPasta(raizR, componentes, false, pasta))
      arquivosDaPastaAndar(dir->get(), pasta, pasta, re, static_cast<std::size_t>(teto), achados);
  }
  std::sort(achados.begin(), achados.end());
  nlohmann::json itens = nlohmann::json::array();
  for (const auto& c : achados) itens.push_back({{"nome", arquivosDaPastaNome(c)}, {"caminho", c}});
  return {200, nlohmann::json{{"itens", std::move(itens)}}};
}

} // namespace zerezi::servidor_pasta
