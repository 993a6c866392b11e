#include "core/checkpoints/foto_arquivos_runtime.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <set>
#include <stdexcept>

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

struct CaminhadaDaFoto {
  const FotoArquivosRuntime::Limites& limites;
  std::string raiz;
  std::string raizReal;
  std::int64_t inicio = g_get_monotonic_time();
  std::size_t entradas = 0;
  std::size_t total = 0;
  FotoArquivosRuntime foto;

  void conferirPrazo() const {
    if (g_get_monotonic_time() - inicio >= limites.prazo.count()) throw RecusaDaFoto("A captura de arquivos excedeu o tempo seguro.");
  }

  void conferirTetos(std::size_t tamanho) const {
    if (tamanho > limites.bytesPorArquivo || total + tamanho > limites.bytesNoTotal ||
        foto.conteudos.size() >= limites.arquivos)
      throw RecusaDaFoto(kFotoLimiteDeRevisao);
  }

  void arquivo(const std::string& caminho, const struct stat& primeiro) {
    conferirTetos(static_cast<std::size_t>(primeiro.st_size));
    const int fd = ::open(caminho.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) throw RecusaDaFoto("O caminho mudou durante a captura de arquivos.");
    std::string bytes;
    char buf[65536];
    // One byte past the ceiling, so a file that grew shows.
    while (bytes.size() <= limites.bytesPorArquivo) {
      const ssize_t n = ::read(fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      bytes.append(buf, static_cast<std::size_t>(n));
    }
    struct stat depois {};
    const bool lido = ::fstat(fd, &depois) == 0;
    ::close(fd);
    conferirTetos(bytes.size());
    char* real = ::realpath(caminho.c_str(), nullptr);
    const std::string resolvido = real ? real : "";
    std::free(real);
    if (!lido || !S_ISREG(depois.st_mode) || !resolvido.starts_with(raizReal + "/"))
      throw RecusaDaFoto("O caminho mudou durante a captura de arquivos.");
    if ((depois.st_mode & 0777) != (primeiro.st_mode & 0777))
      throw std::runtime_error("checkpoint_mode_changed_during_snapshot");
    foto.modos[caminho] = static_cast<int>(depois.st_mode & 0777);
    total += bytes.size();
    foto.conteudos.emplace_back(caminho, std::move(bytes));
  }

  void pasta(const std::string& caminho, const std::string& relativo, int profundidade) {
    conferirPrazo();
    if (profundidade > limites.profundidade) throw RecusaDaFoto("O projeto ultrapassa a profundidade segura.");
    DIR* d = ::opendir(caminho.c_str());
    if (!d) throw RecusaDaFoto("O projeto mudou durante a captura de arquivos.");
    std::vector<std::string> nomes;
    while (dirent* e = ::readdir(d)) nomes.emplace_back(e->d_name);
    ::closedir(d);
    std::sort(nomes.begin(), nomes.end());
    for (const auto& nome : nomes) {
      conferirPrazo();
      if (nome == "." || nome == "..") continue;
      if (++entradas > limites.entradas || nome.empty() || nome.find('/') != std::string::npos ||
          nome.find('\\') != std::string::npos)
        throw RecusaDaFoto("A lista de arquivos não passou na conferência.");
      if (fotoSegmentoIgnorado(nome)) continue;
      const std::string filho = caminho + "/" + nome;
      const std::string rel = relativo.empty() ? nome : relativo + "/" + nome;
      if (FotoArquivosRuntime::ignorar(rel)) continue;
      struct stat st {};
      if (::lstat(filho.c_str(), &st) != 0) throw RecusaDaFoto("O projeto mudou durante a captura de arquivos.");
      if (S_ISLNK(st.st_mode)) {
        char alvo[PATH_MAX];
        const ssize_t n = ::readlink(filho.c_str(), alvo, sizeof alvo);
        if (n < 0) throw RecusaDaFoto("O projeto mudou durante a captura de arquivos.");
        foto.links[filho] = std::string(alvo, static_cast<std::size_t>(n));
      } else if (S_ISDIR(st.st_mode)) {
        pasta(filho, rel, profundidade + 1);
      } else if (S_ISREG(st.st_mode)) {
        arquivo(filho, st);
      } else {
        throw RecusaDaFoto("O projeto contém um arquivo especial não revisável.");
      }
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

FotoArquivosRuntime FotoArquivosRuntime::capturarAqui(const std::string& entrada) {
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
  c.pasta(raiz, "", 0);
  return std::move(c.foto);
}

base::Tarefa<FotoArquivosRuntime> FotoArquivosRuntime::capturar(std::string raiz) {
  // The refusal comes back as its source text, translated here on the main loop.
  using Captura = std::pair<std::optional<FotoArquivosRuntime>, std::string>;
  auto trabalho = base::emTrabalhador([raiz]() -> Captura {
    try {
      return {capturarAqui(raiz), {}};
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
