#include "core/mencoes/leitor_referencias_local.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <deque>
#include <filesystem>
#include <memory>
#include <set>

#include "base/cancelamento.hpp"
#include "base/texto.hpp"
#include "core/mencoes/busca_de_mencoes.hpp"
#include "core/permissoes/exigencia_de_permissao.hpp"
#include "data/preferencias/store.hpp"

namespace zerezi {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMaximoDePastas = 24;
constexpr std::size_t kMaximoDeItens = 200;
constexpr std::size_t kMaximoExaminadoNasReferencias = 1200;
constexpr std::size_t kMaximoNaFila = 100;

[[noreturn]] void recusar(const char* codigo) { throw ErroDeFormato(codigo); }

std::string semBarraFinal(std::string s) {
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

bool dentroEstrito(const std::string& real, const std::string& raiz) {
  return real.size() > raiz.size() + (raiz == "/" ? 0 : 1) && real.starts_with(raiz == "/" ? raiz : raiz + "/");
}

// The one guard of a descriptor: closed however the read ends.
struct Descritor {
  int fd = -1;
  ~Descritor() {
    if (fd >= 0) ::close(fd);
  }
};

struct Pasta {
  DIR* d = nullptr;
  ~Pasta() {
    if (d) ::closedir(d);
  }
};

bool mesmoArquivo(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
         S_ISREG(a.st_mode) == S_ISREG(b.st_mode);
}

// Cancels a worker's wait when the budget ends; removes its timer otherwise.
struct Prazo {
  base::Cancelamento corte;
  guint fonte = 0;
  explicit Prazo(std::chrono::microseconds resta) {
    const auto ms = std::max<std::int64_t>(1, (resta.count() + 999) / 1000);
    fonte = g_timeout_add_full(
        G_PRIORITY_DEFAULT, static_cast<guint>(ms),
        +[](gpointer d) -> gboolean {
          static_cast<base::Cancelamento*>(d)->cancelar();
          return G_SOURCE_REMOVE;
        },
        new base::Cancelamento(corte), [](gpointer d) { delete static_cast<base::Cancelamento*>(d); });
  }
  ~Prazo() {
    if (!corte.cancelado()) g_source_remove(fonte);
  }
};

} // namespace

bool extensaoNaoTexto(const std::string& caminho) {
  static constexpr std::array<std::string_view, 17> kBinarias{".png", ".jpg",  ".jpeg", ".webp", ".gif", ".bmp",
                                                              ".pdf", ".docx", ".xlsx", ".pptx", ".zip", ".gz",
                                                              ".7z",  ".exe",  ".dll",  ".so",   ".dylib"};
  const std::string ext = base::minusculasAscii(fs::path(caminho).extension().string());
  return std::find(kBinarias.begin(), kBinarias.end(), ext) != kBinarias.end();
}

base::Tarefa<LeitorLocalDeReferencias> LeitorLocalDeReferencias::abrir(std::string raiz, Porteiro porteiro,
                                                                       std::chrono::microseconds orcamento) {
  LeitorLocalDeReferencias l;
  l.aberto_ = std::chrono::steady_clock::now();
  l.orcamento_ = orcamento;
  if (raiz.empty() || !fs::path(raiz).is_absolute()) recusar("reference_outside_project");
  l.raiz_ = semBarraFinal(fs::path(raiz).lexically_normal().string());
  if (!porteiro.exigir) porteiro.exigir = [](std::string c) { return exigirPermissao(Capacidade::arquivos, std::move(c)); };
  if (!porteiro.dentroDaCerca) porteiro.dentroDaCerca = [](const std::string& c) { return dentroDaCerca(c); };
  l.porteiro_ = std::move(porteiro);
  auto real = std::make_shared<std::string>();
  auto resolver = [raiz = l.raiz_, real] { *real = fs::canonical(raiz).string(); };
  co_await l.noPrazo(std::move(resolver));
  l.raizCanonica_ = *real;
  co_return l;
}

std::chrono::microseconds LeitorLocalDeReferencias::restante() const {
  const auto passado = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - aberto_);
  const auto resta = orcamento_ - passado;
  if (resta.count() <= 0) throw ErroDeTempoDaReferencia();
  return resta;
}

base::Tarefa<void> LeitorLocalDeReferencias::noPrazo(std::function<void()> trabalho) const {
  Prazo prazo(restante());
  try {
    co_await base::emTrabalhador(std::move(trabalho), prazo.corte);
  } catch (const base::TarefaCancelada&) {
    if (prazo.corte.cancelado()) throw ErroDeTempoDaReferencia();
    throw;
  }
}

std::string LeitorLocalDeReferencias::relativo(const std::string& caminho, bool permitirRaiz) const {
  std::string c = caminho;
  std::replace(c.begin(), c.end(), '\\', '/');
  if (fs::path(c).is_absolute()) c = fs::path(c).lexically_normal().lexically_relative(raiz_).string();
  if (permitirRaiz && (c.empty() || c == ".")) return ".";
  // ".." is refused as written, before normalising could hide it.
  if (!BuscaDeMencoes::caminhoPublicavel(c)) recusar("reference_blocked");
  std::string normal = semBarraFinal(fs::path(c).lexically_normal().string());
  if (normal.empty() || normal == ".") {
    if (!permitirRaiz) recusar("reference_blocked");
    return std::string(1, '.');
  }
  return normal;
}

std::string LeitorLocalDeReferencias::canonico(const std::string& caminho, bool pasta) const {
  const std::string rel = relativo(caminho, pasta);
  const std::string alvo = rel == "." ? raiz_ : raiz_ + "/" + rel;
  if (fs::canonical(raiz_).string() != raizCanonica_) recusar("reference_changed");
  const std::string real = fs::canonical(alvo).string();
  if (rel == "." && pasta) {
    if (real != raizCanonica_) recusar("reference_changed");
    return real;
  }
  if (!dentroEstrito(real, raizCanonica_) ||
      !BuscaDeMencoes::caminhoPublicavel(fs::path(real).lexically_relative(raizCanonica_).string()))
    recusar("reference_outside_project");
  return real;
}

base::Tarefa<std::string> LeitorLocalDeReferencias::ler(std::string caminho, std::int64_t maxBytes) {
  const LeitorLocalDeReferencias copia = *this;
  auto real = std::make_shared<std::string>();
  auto localizar = [copia, caminho, real] {
    *real = copia.canonico(copia.relativo(caminho, false), false);
    if (extensaoNaoTexto(*real)) recusar("reference_binary");
  };
  co_await noPrazo(std::move(localizar));

  restante();
  co_await porteiro_.exigir(*real);
  if (!porteiro_.dentroDaCerca(*real)) recusar("reference_outside_project");

  auto texto = std::make_shared<std::string>();
  auto lerArquivo = [copia, caminho, real, texto, maxBytes] {
    if (copia.canonico(copia.relativo(caminho, false), false) != *real) recusar("reference_changed");
    struct stat antes{};
    if (::stat(real->c_str(), &antes) != 0) recusar("reference_changed");
    if (!S_ISREG(antes.st_mode) || antes.st_size > maxBytes) recusar("reference_too_large");
    Descritor f;
    f.fd = ::open(real->c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (f.fd < 0) recusar("reference_changed");
    struct stat aberto{};
    if (::fstat(f.fd, &aberto) != 0 || !mesmoArquivo(antes, aberto)) recusar("reference_changed");
    std::string bytes;
    const std::size_t limite = static_cast<std::size_t>(maxBytes) + 1;
    bytes.resize(limite);
    std::size_t lidos = 0;
    while (lidos < limite) {
      const ssize_t n = ::read(f.fd, bytes.data() + lidos, limite - lidos);
      if (n < 0) {
        if (errno == EINTR) continue;
        recusar("reference_changed");
      }
      if (n == 0) break;
      lidos += static_cast<std::size_t>(n);
    }
    bytes.resize(lidos);
    if (static_cast<std::int64_t>(lidos) > maxBytes) recusar("reference_too_large");
    struct stat depois{};
    if (::fstat(f.fd, &depois) != 0 || depois.st_size > maxBytes) recusar("reference_too_large");
    if (copia.canonico(copia.relativo(caminho, false), false) != *real) recusar("reference_changed");
    struct stat novamente{};
    if (::stat(real->c_str(), &novamente) != 0 || !mesmoArquivo(antes, novamente) ||
        static_cast<std::int64_t>(lidos) != novamente.st_size)
      recusar("reference_changed");
    if (bytes.find('\0') != std::string::npos) recusar("reference_changed");
    if (!g_utf8_validate(bytes.data(), static_cast<gssize>(bytes.size()), nullptr)) recusar("reference_binary");
    *texto = std::move(bytes);
  };
  co_await noPrazo(std::move(lerArquivo));
  co_return std::move(*texto);
}

base::Tarefa<std::vector<ReferenciaLocal>> LeitorLocalDeReferencias::listar(std::string caminho, bool recursivo) {
  const LeitorLocalDeReferencias copia = *this;
  auto inicio = std::make_shared<std::string>();
  auto validar = [copia, caminho, inicio] {
    *inicio = copia.relativo(caminho, true);
    copia.canonico(*inicio, true);
  };
  co_await noPrazo(std::move(validar));

  // What the walk of one folder hands back to the loop.
  struct Passo {
    std::vector<ReferenciaLocal> itens;
    std::vector<std::string> pastas;
    std::size_t examinadas = 0;
  };
  std::deque<std::string> fila{*inicio};
  std::set<std::string> listadas;
  std::vector<ReferenciaLocal> itens;
  std::size_t pastasListadas = 0;
  std::size_t examinadas = 0;
  while (!fila.empty() && pastasListadas < kMaximoDePastas && itens.size() < kMaximoDeItens &&
         examinadas < kMaximoExaminadoNasReferencias) {
    const std::string pasta = fila.front();
    fila.pop_front();
    auto real = std::make_shared<std::string>();
    auto localizar = [copia, pasta, real] { *real = copia.canonico(pasta, true); };
    co_await noPrazo(std::move(localizar));
    if (listadas.count(*real)) continue;

    restante();
    co_await porteiro_.exigir(*real);
    if (!porteiro_.dentroDaCerca(*real)) recusar("reference_outside_project");

    auto passo = std::make_shared<Passo>();
    const std::size_t vagas = kMaximoDeItens - itens.size();
    const std::size_t exame = kMaximoExaminadoNasReferencias - examinadas;
    const std::size_t naFila = fila.size();
    auto andar = [copia, pasta, real, passo, vagas, exame, naFila, recursivo] {
      Pasta d;
      d.d = ::opendir(real->c_str());
      if (!d.d) throw fs::filesystem_error("opendir", fs::path(*real), std::error_code(errno, std::generic_category()));
      while (passo->itens.size() < vagas && passo->examinadas < exame) {
        copia.restante();
        errno = 0;
        dirent* e = ::readdir(d.d);
        if (!e) break;
        const std::string nome = e->d_name;
        if (nome == "." || nome == "..") continue;
        ++passo->examinadas;
        const std::string rel = pasta == "." ? nome : pasta + "/" + nome;
        try {
          copia.relativo(rel, false);
          std::error_code erro;
          const auto tipo = fs::status(*real + "/" + nome, erro).type();
          if (erro || (tipo != fs::file_type::regular && tipo != fs::file_type::directory)) continue;
          const bool ehPasta = tipo == fs::file_type::directory;
          const std::string alvo = copia.canonico(rel, ehPasta);
          struct stat st{};
          if (::stat(alvo.c_str(), &st) != 0) continue;
          passo->itens.push_back({rel, ehPasta, static_cast<std::int64_t>(st.st_size)});
          if (recursivo && ehPasta && naFila + passo->pastas.size() < kMaximoNaFila) passo->pastas.push_back(rel);
        } catch (const ErroDeFormato&) {
        } catch (const fs::filesystem_error&) {
        }
      }
    };
    co_await noPrazo(std::move(andar));
    for (auto& i : passo->itens) itens.push_back(std::move(i));
    for (auto& p : passo->pastas) fila.push_back(std::move(p));
    examinadas += passo->examinadas;
    listadas.insert(*real);
    ++pastasListadas;
  }
  co_return itens;
}

} // namespace zerezi
