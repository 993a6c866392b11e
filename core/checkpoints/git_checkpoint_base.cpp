#include <fcntl.h>
#include <glib.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <regex>
#include <system_error>

#include "base/cancelamento.hpp"
#include "base/processo.hpp"
#include "core/checkpoints/git_checkpoint_privado.hpp"
#include "core/checkpoints/prazo_do_git.hpp"
#include "core/git/git_paralelo.hpp"
#include "core/projetos/arquivos_do_executor.hpp"

extern char** environ;

namespace zerezi::git_ck {

namespace {

constexpr int kGitCkPrazoSegundos = 8;

[[noreturn]] void gitCkSistema(const std::string& onde, int erro) {
  throw std::system_error(erro, std::generic_category(), onde);
}

// The GIT_* names of this process's environment, which git must not inherit.
std::vector<std::string> gitCkNomesGit() {
  std::vector<std::string> r;
  for (char** e = environ; e && *e; ++e) {
    std::string par = *e;
    const auto igual = par.find('=');
    std::string nome = par.substr(0, igual);
    std::string alto = nome;
    for (auto& c : alto) c = static_cast<char>(g_ascii_toupper(c));
    if (alto.starts_with("GIT_")) r.push_back(nome);
  }
  return r;
}

struct GitCkDescritor {
  int fd = -1;
  explicit GitCkDescritor(int f) : fd(f) {}
  ~GitCkDescritor() {
    if (fd >= 0) ::close(fd);
  }
  GitCkDescritor(const GitCkDescritor&) = delete;
  GitCkDescritor& operator=(const GitCkDescritor&) = delete;
};

BytesGk gitCkLerTudo(int fd, std::size_t teto, const char* codigo) {
  BytesGk r;
  std::uint8_t bloco[65536];
  for (;;) {
    const ssize_t n = ::read(fd, bloco, sizeof bloco);
    if (n < 0) {
      if (errno == EINTR) continue;
      gitCkSistema("read", errno);
    }
    if (n == 0) break;
    r.insert(r.end(), bloco, bloco + n);
    if (r.size() > teto) gkFalhar(codigo);
  }
  return r;
}

std::vector<std::string> gitCkPartes(const std::string& relativo) {
  std::vector<std::string> r;
  std::size_t inicio = 0;
  while (inicio <= relativo.size()) {
    const auto fim = std::min(relativo.find('/', inicio), relativo.size());
    r.push_back(relativo.substr(inicio, fim - inicio));
    inicio = fim + 1;
  }
  return r;
}

} // namespace

void gkFalhar(const std::string& codigo) { throw FalhaDoCheckpointGit(codigo); }
void gkFormato(const std::string& codigo) { throw std::invalid_argument(codigo); }

base::Tarefa<ResultadoGk> gkGit(const Projeto& projeto, std::vector<std::string> args, AmbienteGk ambiente,
                               std::optional<std::string> entrada, std::size_t teto) {
  if (projeto.naRede() || projeto.remoto()) gkFalhar("executor_unavailable");
  if (entrada && entrada->size() > 16777216) gkFalhar("executor_unavailable");
  std::map<std::string, std::string> definidos = {
      {"GIT_TERMINAL_PROMPT", "0"}, {"GIT_NO_REPLACE_OBJECTS", "1"}, {"GIT_PAGER", "cat"}};
  for (auto& [k, v] : ambiente) definidos[k] = v;
  std::vector<std::string> argv{"env"};
  for (const auto& nome : gitCkNomesGit()) {
    argv.push_back("-u");
    argv.push_back(nome);
  }
  for (const auto& [k, v] : definidos) argv.push_back(k + "=" + v);
  argv.push_back("git");
  // The project's own filters and merge drivers never run: every path the
  // store converts goes through its sealed scratch repository instead.
  for (auto& o : git_paralelo::opcoesEndurecidas({}, {})) argv.push_back(std::move(o));
  for (const char* o : {"--no-optional-locks", "-c", "core.fsmonitor=false", "-c", "core.hooksPath=/dev/null", "-c",
                        "core.pager=cat", "-c", "gc.auto=0", "-c", "maintenance.auto=false"})
    argv.emplace_back(o);
  argv.insert(argv.end(), std::make_move_iterator(args.begin()), std::make_move_iterator(args.end()));

  base::OpcoesDeProcesso opcoes;
  opcoes.diretorio = projeto.caminho;
  opcoes.entrada = std::move(entrada);
  auto processo = processoComPrazo(std::move(argv), std::move(opcoes), std::chrono::seconds(kGitCkPrazoSegundos));
  base::ResultadoDeProcesso r = co_await std::move(processo);
  if (r.saida.size() > teto || r.erros.size() > teto) gkFalhar("project_output_limit");
  co_return ResultadoGk{r.status, std::move(r.saida), std::move(r.erros)};
}

base::Tarefa<std::string> gkTexto(const Projeto& projeto, std::vector<std::string> args, AmbienteGk ambiente,
                                std::optional<std::string> entrada, std::size_t teto) {
  auto t = gkGit(projeto, std::move(args), std::move(ambiente), std::move(entrada), teto);
  auto r = co_await std::move(t);
  if (r.status != 0) gkFalhar("git_operation_failed");
  co_return gkAparado(std::move(r.saida));
}

base::Tarefa<bool> gkIndicePreparado(const Projeto& projeto) {
  auto t = gkGit(projeto, {"diff", "--no-ext-diff", "--no-textconv", "--cached", "--quiet"});
  const auto r = co_await std::move(t);
  if (r.status != 0 && r.status != 1) gkFalhar("git_operation_failed");
  co_return r.status == 1;
}

std::string gkAparado(std::string s) {
  while (!s.empty() && g_ascii_isspace(s.back())) s.pop_back();
  return s;
}

std::string gkSha256(std::string_view bytes) {
  gchar* h = g_compute_checksum_for_data(G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(bytes.data()),
                                         bytes.size());
  std::string r(h);
  g_free(h);
  return r;
}

std::string gkHash(const std::optional<BytesGk>& bytes) {
  if (!bytes) return "-";
  return gkSha256(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

bool gkObjeto(const std::string& id) {
  static const std::regex kObjeto("^(?:[a-f0-9]{40}|[a-f0-9]{64})$");
  return std::regex_match(id, kObjeto);
}

bool gkId64(const std::string& id) {
  static const std::regex kId("^[a-f0-9]{64}$");
  return std::regex_match(id, kId);
}

std::string gkNonce() {
  std::uint32_t aleatorio = 0;
  if (::getrandom(&aleatorio, sizeof aleatorio, 0) != static_cast<ssize_t>(sizeof aleatorio))
    gitCkSistema("getrandom", errno);
  return std::to_string(g_get_real_time()) + "-" + std::to_string(aleatorio);
}

std::string gkAgoraIso() {
  GDateTime* agora = g_date_time_new_now_local();
  gchar* s = g_date_time_format(agora, "%Y-%m-%dT%H:%M:%S");
  const int ms = g_date_time_get_microsecond(agora) / 1000;
  char frac[8];
  g_snprintf(frac, sizeof frac, ".%03d", ms);
  std::string r = std::string(s) + frac;
  g_free(s);
  g_date_time_unref(agora);
  return r;
}

std::int64_t gkMsDeIso(const std::string& iso) {
  GTimeZone* local = g_time_zone_new_local();
  GDateTime* d = g_date_time_new_from_iso8601(iso.c_str(), local);
  g_time_zone_unref(local);
  if (!d) gkFormato("invalid_checkpoint");
  const std::int64_t r = g_date_time_to_unix(d) * 1000 + g_date_time_get_microsecond(d) / 1000;
  g_date_time_unref(d);
  return r;
}

std::string gkRelativo(const std::string& caminho) {
  const std::string r = ArquivosDoExecutor::normalizarRelativo(caminho);
  if (r.empty()) gkFalhar("sensitive_checkpoint_path");
  for (unsigned char c : r)
    if (c < 0x20 || c == 0x7f) gkFalhar("sensitive_checkpoint_path");
  if (ArquivosDoExecutor::sensivel(r)) gkFalhar("sensitive_checkpoint_path");
  return r;
}

std::string gkJuntar(const std::string& raiz, const std::string& rel) {
  return (std::filesystem::path(raiz) / rel).lexically_normal().string();
}

std::optional<BytesGk> gkLer(const Projeto& projeto, const std::string& rel, std::size_t teto,
                                  const std::function<void()>& validar) {
  if (projeto.naRede() || projeto.remoto()) gkFalhar("executor_unavailable");
  const std::string r = gkRelativo(rel);
  if (validar) validar();
  GitCkDescritor atual(::open(projeto.caminho.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (atual.fd < 0) gitCkSistema(projeto.caminho, errno);
  const auto partes = gitCkPartes(r);
  for (std::size_t i = 0; i + 1 < partes.size(); ++i) {
    const int fd = ::openat(atual.fd, partes[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
      if (errno == ENOENT) return std::nullopt;
      if (errno == ELOOP || errno == ENOTDIR) {
        struct stat st {};
        if (::fstatat(atual.fd, partes[i].c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
          gkFalhar("checkpoint_symlink");
        gkFalhar("checkpoint_not_regular_file");
      }
      gitCkSistema(r, errno);
    }
    ::close(std::exchange(atual.fd, fd));
  }
  GitCkDescritor arquivo(::openat(atual.fd, partes.back().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
  if (arquivo.fd < 0) {
    if (errno == ENOENT) return std::nullopt;
    if (errno == ELOOP) gkFalhar("checkpoint_symlink");
    gitCkSistema(r, errno);
  }
  struct stat st {};
  if (::fstat(arquivo.fd, &st) != 0) gitCkSistema(r, errno);
  if (!S_ISREG(st.st_mode)) gkFalhar("checkpoint_not_regular_file");
  if (static_cast<std::size_t>(st.st_size) > teto) gkFalhar("checkpoint_file_limit");
  BytesGk bytes = gitCkLerTudo(arquivo.fd, teto, "checkpoint_file_limit");
  if (validar) validar();
  return bytes;
}

std::optional<int> gkModo(const Projeto& projeto, const std::string& rel) {
  struct stat st {};
  if (::lstat(gkJuntar(projeto.caminho, gkRelativo(rel)).c_str(), &st) != 0) return std::nullopt;
  return static_cast<int>(st.st_mode & 0777);
}

void gkSemLink(const Projeto& projeto, const std::string& rel, const std::function<void()>& validar) {
  if (projeto.naRede() || projeto.remoto()) gkFalhar("executor_unavailable");
  gkRelativo(rel);
  std::filesystem::path atual(projeto.caminho);
  for (const auto& parte : gitCkPartes(ArquivosDoExecutor::normalizarRelativo(rel))) {
    atual /= parte;
    struct stat st {};
    if (::lstat(atual.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) gkFalhar("checkpoint_symlink");
    if (validar) validar();
  }
}

BytesGk gkLerAdmin(const std::string& caminho, const std::function<void()>& validar) {
  if (validar) validar();
  GitCkDescritor f(::open(caminho.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (f.fd < 0) {
    if (errno == ELOOP) gkFalhar("checkpoint_symlink");
    gitCkSistema(caminho, errno);
  }
  struct stat st {};
  if (::fstat(f.fd, &st) != 0) gitCkSistema(caminho, errno);
  if (static_cast<std::size_t>(st.st_size) > kGkTetoAdmin) gkFalhar("checkpoint_admin_limit");
  BytesGk r = gitCkLerTudo(f.fd, kGkTetoAdmin, "checkpoint_admin_limit");
  if (validar) validar();
  return r;
}

void gkCriarAdmin(const std::string& caminho, const std::string& bytes, const std::function<void()>& validar) {
  if (validar) validar();
  const int fd = ::open(caminho.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) gitCkSistema(caminho, errno);
  GitCkDescritor f(fd);
  try {
    if (validar) validar();
    std::size_t feito = 0;
    while (feito < bytes.size()) {
      const ssize_t n = ::write(f.fd, bytes.data() + feito, bytes.size() - feito);
      if (n < 0) {
        if (errno == EINTR) continue;
        gitCkSistema(caminho, errno);
      }
      feito += static_cast<std::size_t>(n);
    }
    if (::fsync(f.fd) != 0) gitCkSistema(caminho, errno);
    if (validar) validar();
  } catch (...) {
    gkRemoverAdmin(caminho);
    throw;
  }
}

void gkRenomearAdmin(const std::string& de, const std::string& para, const std::function<void()>& validar) {
  if (validar) validar();
  if (::rename(de.c_str(), para.c_str()) != 0) gitCkSistema(para, errno);
  if (validar) validar();
}

void gkRemoverAdmin(const std::string& caminho) {
  if (::unlink(caminho.c_str()) != 0 && errno != ENOENT) gitCkSistema(caminho, errno);
}

void gkCriarPasta(const std::string& caminho, const std::function<void()>& validar) {
  if (::mkdir(caminho.c_str(), 0700) != 0) gitCkSistema(caminho, errno);
  if (validar) validar();
}

void gkRemoverPasta(const std::string& caminho) {
  if (::rmdir(caminho.c_str()) != 0 && errno != ENOENT) gitCkSistema(caminho, errno);
}

AmbienteGk gkAmbiente(const std::string& indice) {
  return {{"GIT_INDEX_FILE", indice},
          {"GIT_AUTHOR_NAME", "Zerezi"},
          {"GIT_AUTHOR_EMAIL", "checkpoints@zerezi.invalid"},
          {"GIT_COMMITTER_NAME", "Zerezi"},
          {"GIT_COMMITTER_EMAIL", "checkpoints@zerezi.invalid"}};
}

} // namespace zerezi::git_ck

namespace zerezi {

TravasDoGit::TravasDoGit(std::string dir, const std::function<void()>& validar) : gitDir(std::move(dir)) {
  git_ck::gkCriarAdmin(gitDir + "/index.lock", "", validar);
  indice = true;
  try {
    git_ck::gkCriarAdmin(gitDir + "/HEAD.lock", "", validar);
    head = true;
  } catch (...) {
    git_ck::gkRemoverAdmin(gitDir + "/index.lock");
    indice = false;
    throw;
  }
}

TravasDoGit::~TravasDoGit() {
  try {
    if (head) git_ck::gkRemoverAdmin(gitDir + "/HEAD.lock");
    if (indice) git_ck::gkRemoverAdmin(gitDir + "/index.lock");
  } catch (...) {
    // Left for the person's git to report; nothing else may be undone here.
  }
}

banco::Fila& GitCkInterno::fila(const std::string& chave) {
  static std::map<std::string, std::unique_ptr<banco::Fila>> filas;
  auto& f = filas[chave];
  if (!f) f = std::make_unique<banco::Fila>();
  return *f;
}

} // namespace zerezi
