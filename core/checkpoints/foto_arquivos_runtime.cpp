#include "core/checkpoints/foto_arquivos_runtime.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <set>
#include <stdexcept>
#include <system_error>
#include <thread>

#include <glib.h>

#include "textos/idioma.hpp"

namespace zerezi {

namespace {

constexpr const char* kFotoLimiteDeRevisao =
    "O projeto ultrapassa o limite seguro de revisão de arquivos. Escolha uma pasta menor; a captura não foi concluída.";

// Raised on the worker with the source text; translated on the main loop.
struct RecusaDaFoto : std::runtime_error {
  using std::runtime_error::runtime_error;
};

bool fotoSegmentoIgnorado(const std::string& s) {
  static const std::set<std::string> fora{".git",   ".dart_tool", ".gradle",      "build", "dist",  "node_modules",
                                          "target", ".pub-cache", ".npm",         ".cache", ".venv", "venv",
                                          "__pycache__", "Pods",  ".next",        ".nuxt", ".terraform",
                                          ".zerezi-snapshots"};
  return s.starts_with(".zerezi-anexos-") || fora.count(s) > 0;
}

// Opens `relativo` below the root's descriptor refusing a link at any step,
// so no folder swapped for a link mid-walk leads outside the project. Kernels
// (or sandboxes) without openat2 get the old way: open by name, then prove
// the resolved path is still inside the root.
int abrirSemLinksNaFoto(int raizFd, const std::string& relativo, const std::string& absoluto,
                        const std::string& raizReal) {
  static std::atomic<bool> semOpenat2{false};
  if (!semOpenat2.load(std::memory_order_relaxed)) {
    open_how como{};
    como.flags = O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
    como.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_BENEATH;
    const long fd = ::syscall(SYS_openat2, raizFd, relativo.c_str(), &como, sizeof como);
    if (fd >= 0 || (errno != ENOSYS && errno != EPERM && errno != E2BIG)) return static_cast<int>(fd);
    semOpenat2.store(true, std::memory_order_relaxed);
  }
  const int fd = ::open(absoluto.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return fd;
  char* real = ::realpath(absoluto.c_str(), nullptr);
  const std::string resolvido = real ? real : "";
  std::free(real);
  if (!resolvido.starts_with(raizReal + "/")) {
    ::close(fd);
    return -1;
  }
  return fd;
}

enum class FalhaNaFoto { nenhuma, mudou, teto, prazo, memoria };

struct ArquivoDaFoto {
  std::string caminho;
  std::string relativo;
  int modo = 0;
  std::string bytes;
  FalhaNaFoto falha = FalhaNaFoto::nenhuma;
};

// Thread-safe: touches only `a` and the shared running total. The walk only
// named the file; its size and bits come from the open file, so the walk
// stats nothing but folders.
void lerArquivoDaFoto(int raizFd, const std::string& raizReal, const FotoArquivosRuntime::Limites& limites,
                      std::atomic<std::size_t>& noTotal, ArquivoDaFoto& a) {
  const int fd = abrirSemLinksNaFoto(raizFd, a.relativo, a.caminho, raizReal);
  if (fd < 0) {
    a.falha = FalhaNaFoto::mudou;
    return;
  }
  struct Fechar {
    int fd;
    ~Fechar() { ::close(fd); }
  } fechar{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    a.falha = FalhaNaFoto::mudou;
    return;
  }
  const std::size_t teto = limites.bytesPorArquivo;
  const auto tamanho = static_cast<std::size_t>(st.st_size);
  // The ceilings hold before a byte of this file is read.
  if (tamanho > teto || noTotal.fetch_add(tamanho, std::memory_order_relaxed) + tamanho > limites.bytesNoTotal) {
    a.falha = FalhaNaFoto::teto;
    return;
  }
  a.modo = static_cast<int>(st.st_mode & 0777);
  // One byte past the size, so a file that grew shows.
  std::string& bytes = a.bytes;
  bytes.resize(tamanho + 1);
  std::size_t total = 0;
  auto lerAte = [&](std::size_t limite) {
    while (total < limite) {
      const std::size_t pedido = limite - total;
      const ssize_t n = ::read(fd, bytes.data() + total, pedido);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      total += static_cast<std::size_t>(n);
      // A short read is the end of a regular file; the size checked below
      // catches the rare one that is not.
      if (static_cast<std::size_t>(n) < pedido) return;
    }
  };
  lerAte(bytes.size());
  // Read to the size the file had as it was opened: done. Otherwise it
  // changed while read: take it to the end, as far as the ceiling.
  while (total != tamanho && total <= teto) {
    struct stat depois {};
    if (::fstat(fd, &depois) != 0 || !S_ISREG(depois.st_mode)) {
      a.falha = FalhaNaFoto::mudou;
      return;
    }
    if (static_cast<std::size_t>(depois.st_size) == total) break;
    bytes.resize(std::max(bytes.size(), std::min(static_cast<std::size_t>(depois.st_size), teto) + 1));
    const std::size_t antes = total;
    lerAte(bytes.size());
    if (total == antes) break;
  }
  bytes.resize(total);
  if (total > teto) a.falha = FalhaNaFoto::teto;
}

unsigned processadoresDaFoto() {
  cpu_set_t conjunto;
  CPU_ZERO(&conjunto);
  if (::sched_getaffinity(0, sizeof conjunto, &conjunto) != 0) return 1;
  return static_cast<unsigned>(std::max(1, CPU_COUNT(&conjunto)));
}

struct CaminhadaDaFoto {
  const FotoArquivosRuntime::Limites& limites;
  std::string raiz;
  std::string raizReal;
  std::int64_t inicio = g_get_monotonic_time();
  std::size_t entradas = 0;
  FotoArquivosRuntime foto;
  std::vector<ArquivoDaFoto> arquivos;

  bool passouDoPrazo() const { return g_get_monotonic_time() - inicio >= limites.prazo.count(); }
  void conferirPrazo() const {
    if (passouDoPrazo()) throw RecusaDaFoto("A captura de arquivos excedeu o tempo seguro.");
  }

  // The walk only lists; the byte ceilings are checked as each file is
  // opened, before it is read.
  void pasta(int fd, const std::string& caminho, const std::string& relativo, int profundidade) {
    conferirPrazo();
    if (profundidade > limites.profundidade) throw RecusaDaFoto("O projeto ultrapassa a profundidade segura.");
    DIR* d = ::fdopendir(fd);
    if (!d) {
      ::close(fd);
      throw RecusaDaFoto("O projeto mudou durante a captura de arquivos.");
    }
    struct Fechar {
      DIR* d;
      ~Fechar() { ::closedir(d); }
    } fechar{d};
    std::vector<std::pair<std::string, unsigned char>> lidas;
    while (dirent* e = ::readdir(d)) lidas.emplace_back(e->d_name, e->d_type);
    std::sort(lidas.begin(), lidas.end());
    for (const auto& [nome, tipoLido] : lidas) {
      conferirPrazo();
      if (nome == "." || nome == "..") continue;
      if (++entradas > limites.entradas || nome.empty() || nome.find('/') != std::string::npos ||
          nome.find('\\') != std::string::npos)
        throw RecusaDaFoto("A lista de arquivos não passou na conferência.");
      if (fotoSegmentoIgnorado(nome)) continue;
      const std::string filho = caminho + "/" + nome;
      const std::string rel = relativo.empty() ? nome : relativo + "/" + nome;
      // Every segment above was checked on the way down; only the
      // checkpoints' own folder is left.
      if (rel == ".zerezi/checkpoints") continue;
      // The entry's type from the folder itself; a file system that does
      // not give it is asked.
      unsigned char tipo = tipoLido;
      struct stat st {};
      if (tipo == DT_DIR || tipo == DT_UNKNOWN) {
        if (::fstatat(fd, nome.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
          throw RecusaDaFoto("O projeto mudou durante a captura de arquivos.");
        tipo = S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : S_ISREG(st.st_mode) ? DT_REG : DT_FIFO;
      }
      if (tipo == DT_LNK) {
        char alvo[PATH_MAX];
        const ssize_t n = ::readlinkat(fd, nome.c_str(), alvo, sizeof alvo);
        if (n < 0) throw RecusaDaFoto("O projeto mudou durante a captura de arquivos.");
        foto.links[filho] = std::string(alvo, static_cast<std::size_t>(n));
      } else if (tipo == DT_DIR) {
        const int sub = ::openat(fd, nome.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        struct stat aberto {};
        if (sub < 0 || ::fstat(sub, &aberto) != 0 || aberto.st_ino != st.st_ino || aberto.st_dev != st.st_dev) {
          if (sub >= 0) ::close(sub);
          throw RecusaDaFoto("O projeto mudou durante a captura de arquivos.");
        }
        pasta(sub, filho, rel, profundidade + 1);
      } else if (tipo == DT_REG) {
        if (arquivos.size() >= limites.arquivos) throw RecusaDaFoto(kFotoLimiteDeRevisao);
        arquivos.push_back({filho, rel, 0, {}, FalhaNaFoto::nenhuma});
      } else {
        throw RecusaDaFoto("O projeto contém um arquivo especial não revisável.");
      }
    }
  }

  // Reading is most of the cost and each file stands alone, so a large
  // project is read on a few threads; the results are taken in walk order.
  void lerTudo(int raizFd, unsigned leitores) {
    constexpr std::size_t kLote = 32;
    const unsigned linhas = arquivos.size() < 4 * kLote ? 1 : leitores;
    std::atomic<std::size_t> proximo{0};
    std::atomic<bool> parar{false};
    std::atomic<std::size_t> noTotal{0};
    auto trabalhar = [&] {
      for (;;) {
        const std::size_t de = proximo.fetch_add(kLote);
        if (de >= arquivos.size() || parar.load(std::memory_order_relaxed)) return;
        for (std::size_t i = de; i < std::min(arquivos.size(), de + kLote); ++i) {
          ArquivoDaFoto& a = arquivos[i];
          if (passouDoPrazo()) a.falha = FalhaNaFoto::prazo;
          else {
            try {
              lerArquivoDaFoto(raizFd, raizReal, limites, noTotal, a);
            } catch (const std::bad_alloc&) {
              a.falha = FalhaNaFoto::memoria;
            }
          }
          if (a.falha != FalhaNaFoto::nenhuma) {
            parar.store(true, std::memory_order_relaxed);
            return;
          }
        }
      }
    };
    std::vector<std::thread> outras;
    for (unsigned i = 1; i < linhas; ++i) {
      try {
        outras.emplace_back(trabalhar);
      } catch (const std::system_error&) {
        break;
      }
    }
    trabalhar();
    for (auto& t : outras) t.join();
    for (const auto& a : arquivos) {
      switch (a.falha) {
      case FalhaNaFoto::nenhuma: continue;
      case FalhaNaFoto::mudou: throw RecusaDaFoto("O caminho mudou durante a captura de arquivos.");
      case FalhaNaFoto::teto: throw RecusaDaFoto(kFotoLimiteDeRevisao);
      case FalhaNaFoto::prazo: throw RecusaDaFoto("A captura de arquivos excedeu o tempo seguro.");
      case FalhaNaFoto::memoria: throw std::bad_alloc();
      }
    }
    std::size_t lidos = 0;
    foto.conteudos.reserve(arquivos.size());
    for (auto& a : arquivos) {
      if (lidos + a.bytes.size() > limites.bytesNoTotal) throw RecusaDaFoto(kFotoLimiteDeRevisao);
      lidos += a.bytes.size();
      // Mostly in order already: the walk sorts each folder.
      foto.modos.emplace_hint(foto.modos.end(), a.caminho, a.modo);
      foto.conteudos.emplace_back(std::move(a.caminho), std::move(a.bytes));
    }
  }
};

std::string fotoNormalizada(std::string p) {
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

} // namespace

FotoArquivosRuntime::Limites& FotoArquivosRuntime::limites() {
  static Limites l;
  return l;
}

bool FotoArquivosRuntime::ignorar(const std::string& relativo) {
  std::string p = relativo;
  std::replace(p.begin(), p.end(), '\\', '/');
  // The git checkpoints' own records, written while commands run, are not
  // the project's changes.
  if (p == ".zerezi/checkpoints" || p.starts_with(".zerezi/checkpoints/")) return true;
  std::size_t i = 0;
  while (i <= p.size()) {
    const std::size_t fim = std::min(p.find('/', i), p.size());
    if (fotoSegmentoIgnorado(p.substr(i, fim - i))) return true;
    i = fim + 1;
  }
  return false;
}

FotoArquivosRuntime FotoArquivosRuntime::capturarAqui(const std::string& entrada, Leitura leitura) {
  const std::string raiz = fotoNormalizada(entrada);
  if (raiz.empty() || raiz.front() != '/') throw RecusaDaFoto("O projeto precisa ter um caminho absoluto.");
  // The root and every folder above it: a real folder, never a link.
  for (std::string p = raiz;;) {
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
      throw RecusaDaFoto("A raiz do projeto contém um link ou não existe.");
    if (p == "/") break;
    const std::size_t barra = p.rfind('/');
    p = barra == 0 ? "/" : p.substr(0, barra);
  }
  char* real = ::realpath(raiz.c_str(), nullptr);
  const std::string resolvida = real ? real : "";
  std::free(real);
  if (resolvida != raiz) throw RecusaDaFoto("A raiz do projeto contém um link ou não existe.");
  CaminhadaDaFoto c{limites(), raiz, raiz};
  const int raizFd = ::open(raiz.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (raizFd < 0) throw RecusaDaFoto("O projeto mudou durante a captura de arquivos.");
  struct FecharRaiz {
    int fd;
    ~FecharRaiz() { ::close(fd); }
  } fecharRaiz{raizFd};
  c.pasta(::dup(raizFd), raiz, "", 0);
  c.lerTudo(raizFd, leitura == Leitura::umLeitor ? 1u : std::min(8u, processadoresDaFoto()));
  return std::move(c.foto);
}

base::Tarefa<FotoArquivosRuntime> FotoArquivosRuntime::capturar(std::string raiz) {
  // The refusal comes back as its source text, translated here on the main loop.
  using Captura = std::pair<std::optional<FotoArquivosRuntime>, std::string>;
  auto trabalho = base::emTrabalhador([raiz]() -> Captura {
    try {
      // Both members named, so the photograph is moved in, not copied.
      return {std::optional<FotoArquivosRuntime>(capturarAqui(raiz)), std::string()};
    } catch (const RecusaDaFoto& e) {
      return {std::nullopt, e.what()};
    }
  });
  Captura c = co_await std::move(trabalho);
  if (!c.first) throw std::runtime_error(t(c.second));
  co_return std::move(*c.first);
}

std::vector<AlteracaoArquivoRuntime> FotoArquivosRuntime::diferencas(const FotoArquivosRuntime& antes,
                                                                     const FotoArquivosRuntime& depois) {
  if (antes.links != depois.links) throw std::runtime_error(t("Um link mudou durante a execução; a revisão automática foi interrompida."));
  // Two walks of an unchanged folder list the same paths in the same order.
  if (antes.conteudos == depois.conteudos) return {};
  std::map<std::string, std::pair<const std::string*, const std::string*>> porCaminho;
  for (const auto& [c, b] : antes.conteudos) porCaminho[c].first = &b;
  for (const auto& [c, b] : depois.conteudos) porCaminho[c].second = &b;
  std::vector<AlteracaoArquivoRuntime> r;
  for (const auto& [caminho, par] : porCaminho) {
    if (par.first && par.second && *par.first == *par.second) continue;
    AlteracaoArquivoRuntime a{caminho, std::nullopt, std::nullopt};
    if (par.first) a.antes = *par.first;
    if (par.second) a.depois = *par.second;
    r.push_back(std::move(a));
  }
  return r;
}

} // namespace zerezi
