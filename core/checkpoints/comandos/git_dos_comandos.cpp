#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <set>
#include <stdexcept>
#include <system_error>

#include <glib.h>

#include "base/processo.hpp"
#include "base/regex.hpp"
#include "base/texto.hpp"
#include "core/checkpoints/checkpoints.hpp"
#include "core/checkpoints/comandos/checkpoints_comandos_privado.hpp"
#include "core/checkpoints/prazo_do_git.hpp"
#include "core/projetos/arquivos_do_executor.hpp"
#include "core/segredos/redator_de_segredos.hpp"

namespace zerezi::comandos {

namespace {

namespace fs = std::filesystem;

// Closes on every path out.
struct DescritorDoComando {
  int fd = -1;
  explicit DescritorDoComando(int f) : fd(f) {}
  ~DescritorDoComando() {
    if (fd >= 0) ::close(fd);
  }
  DescritorDoComando(const DescritorDoComando&) = delete;
  DescritorDoComando& operator=(const DescritorDoComando&) = delete;
};

std::optional<Bytes> lerSemLinks(const std::string& raiz, const std::string& nome) {
  DescritorDoComando pasta(::open(raiz.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (pasta.fd < 0) throw std::runtime_error("checkpoint_file_unreadable");
  std::vector<std::string> partes;
  std::size_t inicio = 0;
  while (inicio <= nome.size()) {
    const auto barra = nome.find('/', inicio);
    partes.push_back(nome.substr(inicio, barra == std::string::npos ? std::string::npos : barra - inicio));
    if (barra == std::string::npos) break;
    inicio = barra + 1;
  }
  int atual = pasta.fd;
  std::vector<std::unique_ptr<DescritorDoComando>> abertos;
  for (std::size_t i = 0; i + 1 < partes.size(); ++i) {
    const int fd = ::openat(atual, partes[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
      if (errno == ENOENT) return std::nullopt;
      if (errno == ELOOP || errno == ENOTDIR) {
        struct stat st {};
        if (::fstatat(atual, partes[i].c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
          throw std::runtime_error("checkpoint_symlink");
        return std::nullopt;
      }
      throw std::runtime_error("checkpoint_file_unreadable");
    }
    abertos.push_back(std::make_unique<DescritorDoComando>(fd));
    atual = fd;
  }
  DescritorDoComando arquivo(::openat(atual, partes.back().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (arquivo.fd < 0) {
    if (errno == ENOENT) return std::nullopt;
    if (errno == ELOOP) throw std::runtime_error("checkpoint_symlink");
    throw std::runtime_error("checkpoint_file_unreadable");
  }
  struct stat st {};
  if (::fstat(arquivo.fd, &st) != 0 || !S_ISREG(st.st_mode)) throw std::runtime_error("command_checkpoint_not_file");
  if (static_cast<std::size_t>(st.st_size) > kLimiteDoCheckpoint) throw std::runtime_error("checkpoint_file_limit");
  Bytes bytes;
  std::uint8_t buf[65536];
  for (;;) {
    const ssize_t n = ::read(arquivo.fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw std::runtime_error("checkpoint_file_unreadable");
    if (n == 0) break;
    bytes.insert(bytes.end(), buf, buf + n);
    if (bytes.size() > kLimiteDoCheckpoint) throw std::runtime_error("checkpoint_file_limit");
  }
  return bytes;
}

} // namespace

base::Tarefa<SaidaDoGit> git(std::string raiz, std::vector<std::string> args, std::size_t teto,
                             std::optional<std::string> entrada) {
  // No file monitor of the repository is started for a capture.
  std::vector<std::string> linha{"git", "-c", "core.fsmonitor=false", "-C", raiz};
  linha.insert(linha.end(), args.begin(), args.end());
  auto processo = processoComPrazo(std::move(linha),
                                   {.entrada = std::move(entrada), .ambiente = {{"GIT_OPTIONAL_LOCKS", "0"}}},
                                   prazoDoGitDosComandos());
  base::ResultadoDeProcesso r = co_await std::move(processo);
  if (r.saida.size() > teto) throw std::runtime_error("project_output_limit");
  co_return SaidaDoGit{r.status, std::move(r.saida)};
}

base::Tarefa<std::string> texto(std::string raiz, std::vector<std::string> args) {
  auto rodar = git(std::move(raiz), std::move(args), kTetoDeNomes);
  const SaidaDoGit r = co_await std::move(rodar);
  if (r.status != 0) throw std::runtime_error("git_operation_failed");
  co_return base::aparar(r.saida);
}

base::Tarefa<std::optional<Bytes>> lerAtual(std::string raiz, std::string nome) {
  auto ler = base::emTrabalhador([raiz, nome] { return lerSemLinks(raiz, nome); });
  co_return co_await std::move(ler);
}

base::Tarefa<std::vector<std::string>> semOsIguais(std::string raiz, std::string baseline,
                                                   std::vector<std::string> nomes) {
  if (nomes.empty()) co_return nomes;
  // The blob of each name at the snapshot, a call per thousand names: a
  // project's untracked names would not fit one command line.
  constexpr std::size_t kNomesPorChamada = 1000;
  std::map<std::string, std::string> blobs;
  for (std::size_t de = 0; de < nomes.size(); de += kNomesPorChamada) {
    std::vector<std::string> args{"ls-tree", "-z", baseline, "--"};
    for (std::size_t k = de; k < std::min(nomes.size(), de + kNomesPorChamada); ++k)
      args.push_back(":(literal)" + nomes[k]);
    auto arvore = git(raiz, std::move(args), kTetoDaListagem);
    const SaidaDoGit a = co_await std::move(arvore);
    if (a.status != 0) co_return nomes;
    for (std::size_t i = 0; i < a.saida.size();) {
      const auto fim = a.saida.find('\0', i);
      const std::string linha = a.saida.substr(i, fim == std::string::npos ? std::string::npos : fim - i);
      i = fim == std::string::npos ? a.saida.size() : fim + 1;
      const auto tab = linha.find('\t');
      const auto espaco = linha.rfind(' ', tab);
      if (tab == std::string::npos || espaco == std::string::npos || !linha.starts_with("100")) continue;
      blobs[linha.substr(tab + 1)] = linha.substr(espaco + 1, tab - espaco - 1);
    }
  }
  // Only regular files of the work tree can still match; their hashes in one call.
  std::vector<std::string> comparaveis;
  std::string entrada;
  for (const auto& n : nomes) {
    struct stat st {};
    if (!blobs.count(n) || n.find('\n') != std::string::npos ||
        ::lstat((raiz + "/" + n).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
      continue;
    comparaveis.push_back(n);
    entrada += n + "\n";
  }
  std::set<std::string> iguais;
  if (!comparaveis.empty()) {
    auto hashes = git(raiz, {"hash-object", "--no-filters", "--stdin-paths"}, kTetoDaListagem, entrada);
    const SaidaDoGit h = co_await std::move(hashes);
    if (h.status == 0) {
      std::size_t i = 0;
      for (const auto& n : comparaveis) {
        const auto fim = h.saida.find('\n', i);
        if (fim == std::string::npos) break;
        if (h.saida.compare(i, fim - i, blobs[n]) == 0) iguais.insert(n);
        i = fim + 1;
      }
    }
  }
  std::vector<std::string> restantes;
  for (auto& n : nomes)
    if (!iguais.count(n)) restantes.push_back(std::move(n));
  co_return restantes;
}

std::optional<std::string> seguro(const std::string& nome) {
  const std::string n = ArquivosDoExecutor::normalizarRelativo(nome);
  if (n.empty() || n == ".zerezi" || n.starts_with(".zerezi/")) return std::nullopt;
  for (unsigned char c : n)
    if (c < 32 || c == 127) return std::nullopt;
  if (ArquivosDoExecutor::sensivel(n)) return std::nullopt;
  return n;
}

bool segredo(const std::optional<Bytes>& bytes) {
  if (!bytes) return false;
  gchar* valido = g_utf8_make_valid(reinterpret_cast<const char*>(bytes->data()), static_cast<gssize>(bytes->size()));
  const std::string t(valido);
  g_free(valido);
  static const base::Regex membro(
      R"re(("(?:api[_-]?key|access[_-]?token|refresh[_-]?token|client[_-]?secret|secret|token|password|passwd|senha|authorization|cookie)"\s*:\s*)"(?:\\.|[^"\\])*")re",
      {.ignorarCaixa = true});
  return membro.testar(t) || RedatorDeSegredos::redigir(t) != t;
}

std::string hashDe(const std::optional<Bytes>& bytes) { return bytes ? Checkpoints::hash(*bytes) : std::string("-"); }

std::optional<std::string> hashDeixadoPeloComando(const CheckpointDoTurno& checkpoint, const std::string& caminho) {
  std::optional<std::string> achado;
  for (const ArquivoDoCheckpoint& a : checkpoint.arquivos)
    if (a.caminho == caminho) {
      if (achado) return std::nullopt;
      achado = a.hashDepois;
    }
  return achado;
}

std::string sha256(const std::string& texto) {
  gchar* h = g_compute_checksum_for_data(G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(texto.data()), texto.size());
  std::string r(h);
  g_free(h);
  return r;
}

bool dentroDaRaiz(const std::string& raiz, const std::string& caminho) {
  const std::string r = fs::path(raiz).lexically_normal().string();
  const std::string c = fs::path(caminho).lexically_normal().string();
  const std::string prefixo = r.ends_with('/') ? r : r + "/";
  return c.size() > prefixo.size() && c.starts_with(prefixo) && c.find("/../") == std::string::npos;
}

} // namespace zerezi::comandos
