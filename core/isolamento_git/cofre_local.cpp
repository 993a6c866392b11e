// The copy vault: a plain copy of a folder that cannot get a worktree, and
// its promotion back as one transaction that is rolled back on any failure.
#include <fcntl.h>
#include <gio/gio.h>
#include <gio/gunixoutputstream.h>
#include <glib.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "base/objeto_g.hpp"
#include "base/texto.hpp"
#include "core/git/git_paralelo.hpp"
#include "core/isolamento_git/isolamento_git.hpp"
#include "core/isolamento_git/isolamento_git_privado.hpp"

namespace zerezi {

namespace fs = std::filesystem;
using namespace isolamento;

namespace {

constexpr std::uintmax_t kTetoDeBytesDoCofre = 805306368; // 768 MiB
constexpr std::size_t kTetoDeArquivosDoCofre = 30000;
constexpr const char* kCofreGrandeDemais =
    "Projeto sem Git ultrapassa o teto seguro da área isolada (768 MB ou 30 mil arquivos). Inicialize um "
    "repositório Git para usar worktree sem duplicar o projeto inteiro.";
constexpr const char* kCofreDestinoMudou = "O projeto de destino mudou durante a tarefa.";
constexpr const char* kCofreArquivoNovo = "Um arquivo novo com o mesmo nome apareceu no projeto de destino.";
constexpr const char* kPrefixoDaTransacao = ".zerezi_transacao_";

// A failed promotion leaves its backups in the vault; they are not changes.
bool cofreDaTransacao(const std::string& relativo) { return relativo.starts_with(kPrefixoDaTransacao); }

std::vector<std::string> cofreLinhas(const std::string& texto) {
  std::vector<std::string> r;
  std::string linha;
  for (char c : texto + "\n") {
    if (c == '\r' || c == '\n') {
      if (!base::aparar(linha).empty()) r.push_back(linha);
      linha.clear();
    } else {
      linha += c;
    }
  }
  return r;
}

std::vector<std::string> cofreCampos(const std::string& linha) {
  std::vector<std::string> r;
  std::string campo;
  std::istringstream in(linha);
  while (std::getline(in, campo, '\t')) r.push_back(campo);
  return r;
}

// One regular file the walk keeps, with what its copy found.
struct ArquivoDoCofre {
  fs::path origem;
  fs::path alvo;
  std::string relativo;
  std::string hash;
  std::string conteudo; // kept for the snapshot while the budget lasts
  bool guardado = false;
  bool executavel = false;
  std::array<guint8, 20> idGit{}; // the blob's SHA-1 name
  struct stat estado {};         // of the copy, as git's index records it
};

// Bytes of the copy held in memory for the snapshot instead of read again.
constexpr std::size_t kMemoriaDoInstantaneo = 64u << 20;

int cofreAbrir(const fs::path& p, int modos, mode_t permissoes = 0) {
  const int fd = ::open(p.c_str(), modos | O_CLOEXEC | O_NOFOLLOW, permissoes);
  if (fd < 0) throw fs::filesystem_error("não foi possível abrir", p, std::error_code(errno, std::generic_category()));
  return fd;
}

std::string cofreLerFd(int fd, const fs::path& p, std::size_t previsto) {
  std::string r;
  r.resize(std::max<std::size_t>(previsto, 4096));
  std::size_t lidos = 0;
  for (;;) {
    if (lidos == r.size()) r.resize(r.size() * 2);
    const ssize_t n = ::read(fd, r.data() + lidos, r.size() - lidos);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw fs::filesystem_error("não foi possível ler", p, std::error_code(errno, std::generic_category()));
    if (n == 0) break;
    lidos += static_cast<std::size_t>(n);
  }
  r.resize(lidos);
  return r;
}

void cofreEscreverFd(int fd, std::string_view dados, const fs::path& p) {
  while (!dados.empty()) {
    const ssize_t n = ::write(fd, dados.data(), dados.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw fs::filesystem_error("não foi possível gravar", p, std::error_code(errno, std::generic_category()));
    dados.remove_prefix(static_cast<std::size_t>(n));
  }
}

// One file read once: the same bytes go to the copy and to its hashes. The
// running byte total counts each file before its copy is written.
void cofreCopiarArquivo(ArquivoDoCofre& a, std::atomic<std::uintmax_t>& bytes, bool guardar) {
  // Not held up by a pipe that took the file's place since the walk.
  const int de = cofreAbrir(a.origem, O_RDONLY | O_NONBLOCK);
  std::string conteudo;
  struct stat st {};
  try {
    if (::fstat(de, &st) != 0) throw fs::filesystem_error("stat", a.origem, std::error_code(errno, std::generic_category()));
    if (!S_ISREG(st.st_mode))
      throw fs::filesystem_error("não é um arquivo", a.origem, std::make_error_code(std::errc::invalid_argument));
    if (bytes += static_cast<std::uintmax_t>(st.st_size); bytes > kTetoDeBytesDoCofre)
      throw std::runtime_error(kCofreGrandeDemais);
    conteudo = cofreLerFd(de, a.origem, static_cast<std::size_t>(st.st_size) + 1);
  } catch (...) {
    ::close(de);
    throw;
  }
  ::close(de);
  const mode_t permissoes = st.st_mode & 07777;
  const int para = cofreAbrir(a.alvo, O_WRONLY | O_CREAT | O_TRUNC, permissoes);
  try {
    cofreEscreverFd(para, conteudo, a.alvo);
    bool estado = ::fstat(para, &a.estado) == 0;
    // The umask may have cut bits the project's file has.
    if (estado && (a.estado.st_mode & 07777) != permissoes)
      estado = ::fchmod(para, permissoes) == 0 && ::fstat(para, &a.estado) == 0;
    if (!estado) throw fs::filesystem_error("chmod", a.alvo, std::error_code(errno, std::generic_category()));
  } catch (...) {
    ::close(para);
    throw;
  }
  if (::close(para) != 0)
    throw fs::filesystem_error("não foi possível gravar", a.alvo, std::error_code(errno, std::generic_category()));
  a.hash = sha256Hex(conteudo);
  GChecksum* sha1 = g_checksum_new(G_CHECKSUM_SHA1);
  const std::string cabecalho = "blob " + std::to_string(conteudo.size());
  g_checksum_update(sha1, reinterpret_cast<const guchar*>(cabecalho.c_str()), static_cast<gssize>(cabecalho.size() + 1));
  g_checksum_update(sha1, reinterpret_cast<const guchar*>(conteudo.data()), static_cast<gssize>(conteudo.size()));
  gsize tamanho = a.idGit.size();
  g_checksum_get_digest(sha1, a.idGit.data(), &tamanho);
  g_checksum_free(sha1);
  a.executavel = (permissoes & S_IXUSR) != 0;
  if (guardar) {
    a.conteudo = std::move(conteudo);
    a.guardado = true;
  }
}

// The copy itself, on a worker: every kept file with its hash, and the notes.
// The walk makes the folders and counts the files from the directory entries
// alone; the files are then copied on a few threads, each sized as it is
// opened, their results kept in the walk's order.
std::vector<ArquivoDoCofre> cofreCopiar(AreaIsoladaCopia& cofre) {
  std::vector<ArquivoDoCofre> arquivos;
  const fs::path raiz(cofre.raizReal);
  fs::recursive_directory_iterator it(raiz, fs::directory_options::none), fim;
  for (; it != fim; ++it) {
    const fs::path rel = it->path().lexically_relative(raiz);
    const std::string relativo = rel.generic_string();
    if (AreaIsoladaCopia::_ignorar(relativo)) {
      if (!it->is_symlink() && it->is_directory()) it.disable_recursion_pending();
      continue;
    }
    const fs::path alvo = fs::path(cofre.caminho) / rel;
    if (it->is_symlink()) continue;
    if (it->is_directory()) {
      fs::create_directories(alvo);
      continue;
    }
    if (!it->is_regular_file()) continue;
    if (arquivos.size() + 1 > kTetoDeArquivosDoCofre) throw std::runtime_error(kCofreGrandeDemais);
    arquivos.push_back({it->path(), alvo, relativo, {}, {}, false, false, {}, {}});
  }
  // Contents are kept for the snapshot up to a budget; past it, later files
  // are read again from the copy.
  std::atomic<std::uintmax_t> bytes{0};
  std::atomic<std::uintmax_t> guardados{0};
  // Small files are mostly system calls: a few threads hide their latency.
  const std::size_t fios = arquivos.size() < 64 ? 1 : std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 4);
  std::atomic<std::size_t> proximo{0};
  std::atomic<bool> parar{false};
  std::exception_ptr falha;
  std::mutex travaDaFalha;
  auto trabalhar = [&] {
    for (std::size_t i; !parar && (i = proximo++) < arquivos.size();) {
      try {
        cofreCopiarArquivo(arquivos[i], bytes, guardados < kMemoriaDoInstantaneo);
        guardados += arquivos[i].conteudo.size();
      } catch (...) {
        std::lock_guard<std::mutex> trava(travaDaFalha);
        if (!falha) falha = std::current_exception();
        parar = true;
      }
    }
  };
  std::vector<std::thread> outros;
  for (std::size_t f = 1; f < fios; ++f) outros.emplace_back(trabalhar);
  trabalhar();
  for (auto& t : outros) t.join();
  if (falha) std::rethrow_exception(falha);
  for (auto& a : arquivos) {
    cofre.hashesOriginais.emplace_back(a.relativo, a.hash);
    if (AreaIsoladaCopia::_ehNotasZerezi(a.relativo))
      cofre.notasOriginais = a.guardado ? a.conteudo : lerInteiro(a.alvo);
  }
  return arquivos;
}

// A path of any bytes as fast-import reads it.
std::string cofreAspas(const std::string& caminho) {
  std::string r = "\"";
  for (const char c : caminho) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      r += '\\';
      r += c;
    } else if (u < 0x20 || u == 0x7f) {
      char b[5];
      std::snprintf(b, sizeof b, "\\%03o", u);
      r += b;
    } else {
      r += c;
    }
  }
  return r + "\"";
}

// Writes to a git that stopped reading must not raise SIGPIPE on the whole
// application: the signal is held for this thread while it feeds git.
class CofreSemSigpipe {
public:
  CofreSemSigpipe() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_, &antes_);
  }
  ~CofreSemSigpipe() {
    const timespec zero{0, 0};
    while (sigtimedwait(&pipe_, nullptr, &zero) > 0) {
    }
    pthread_sigmask(SIG_SETMASK, &antes_, nullptr);
  }

private:
  sigset_t pipe_, antes_;
};

// The snapshot commit by one `git fast-import` fed with the bytes of the
// copy: one pack, no file read again, none of the per-object cost of
// `git add`. On failure, git's own words.
std::optional<std::string> cofreInstantaneo(const std::string& pasta, std::vector<ArquivoDoCofre>& arquivos,
                                            const std::set<std::string>& ignorados, const std::string& ramo) {
  AmbienteGit ambiente = ambienteBaseGit();
  ambiente["GIT_TERMINAL_PROMPT"] = "0";
  // git gives its zlib buffers back after every object and glibc returns
  // them to the kernel each time; a larger pad keeps them: 4x faster here.
  ambiente["GLIBC_TUNABLES"] = "glibc.malloc.top_pad=16777216:glibc.malloc.trim_threshold=67108864";
  std::vector<std::string> argv{resolverExecutavelGit("git", ambiente)};
  for (auto& o : git_paralelo::opcoesEndurecidas({}, {})) argv.push_back(std::move(o));
  // Deltas and full compression would cost more than they save in a
  // repository deleted with the vault.
  for (const char* a : {"-c", "pack.compression=1", "fast-import", "--quiet", "--done", "--depth=0"})
    argv.emplace_back(a);
  std::vector<std::string> env;
  for (const auto& [k, v] : ambiente) env.push_back(k + "=" + v);
  std::vector<const char*> envp, args;
  for (const auto& e : env) envp.push_back(e.c_str());
  envp.push_back(nullptr);
  for (const auto& a : argv) args.push_back(a.c_str());
  args.push_back(nullptr);
  base::ObjetoG<GSubprocessLauncher> lancador(g_subprocess_launcher_new(
      GSubprocessFlags(G_SUBPROCESS_FLAGS_STDIN_PIPE | G_SUBPROCESS_FLAGS_STDOUT_PIPE | G_SUBPROCESS_FLAGS_STDERR_MERGE)));
  g_subprocess_launcher_set_environ(lancador.get(), const_cast<gchar**>(envp.data()));
  g_subprocess_launcher_set_cwd(lancador.get(), pasta.c_str());
  GError* erro = nullptr;
  base::ObjetoG<GSubprocess> git(g_subprocess_launcher_spawnv(lancador.get(), args.data(), &erro));
  if (!git) {
    std::string texto = erro ? erro->message : "git";
    g_clear_error(&erro);
    return texto;
  }
  const int fd = g_unix_output_stream_get_fd(G_UNIX_OUTPUT_STREAM(g_subprocess_get_stdin_pipe(git.get())));
  std::string lote;
  bool aberto = true;
  auto mandar = [&](bool tudo) {
    if (!aberto || (!tudo && lote.size() < (1u << 20))) return;
    std::string_view resto = lote;
    while (!resto.empty()) {
      const ssize_t n = ::write(fd, resto.data(), resto.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        aberto = false; // git stopped; its output says why
        break;
      }
      resto.remove_prefix(static_cast<std::size_t>(n));
    }
    lote.clear();
  };
  std::exception_ptr falha;
  {
    CofreSemSigpipe semSigpipe;
    try {
      std::size_t marca = 0;
      for (auto& a : arquivos) {
        if (ignorados.contains(a.relativo)) continue;
        std::string conteudo = a.guardado ? std::move(a.conteudo) : lerInteiro(a.alvo);
        lote += "blob\nmark :" + std::to_string(++marca) + "\ndata " + std::to_string(conteudo.size()) + "\n";
        lote += conteudo;
        lote += "\n";
        mandar(false);
      }
      lote += "commit " + ramo + "\ncommitter Zerezi Snapshot <snapshot@zerezi.localhost> " +
              std::to_string(g_get_real_time() / G_USEC_PER_SEC) +
              " +0000\ndata 32\nsnapshot seguro antes da tarefa\n";
      marca = 0;
      for (const auto& a : arquivos) {
        if (ignorados.contains(a.relativo)) continue;
        lote += std::string(a.executavel ? "M 100755 :" : "M 100644 :") + std::to_string(++marca) + " " +
                cofreAspas(a.relativo) + "\n";
        mandar(false);
      }
      lote += "done\n";
      mandar(true);
    } catch (...) {
      falha = std::current_exception();
    }
    g_output_stream_close(g_subprocess_get_stdin_pipe(git.get()), nullptr, nullptr);
  }
  std::string saida;
  GInputStream* daSaida = g_subprocess_get_stdout_pipe(git.get());
  char bloco[4096];
  for (gssize n; (n = g_input_stream_read(daSaida, bloco, sizeof bloco, nullptr, nullptr)) > 0;)
    saida.append(bloco, static_cast<std::size_t>(n));
  g_subprocess_wait(git.get(), nullptr, nullptr);
  if (falha) std::rethrow_exception(falha);
  if (g_subprocess_get_if_exited(git.get()) && g_subprocess_get_exit_status(git.get()) == 0) return std::nullopt;
  saida = base::aparar(saida);
  return saida.empty() ? std::string("git fast-import") : saida;
}

// git's index of the snapshot, written from what the copy already knows
// (each blob's name and its copy's stat data) instead of git reading every
// file again to refresh it. Version 2, no extensions.
void cofreIndice(const fs::path& dirGit, const std::vector<ArquivoDoCofre>& arquivos,
                 const std::set<std::string>& ignorados) {
  std::vector<const ArquivoDoCofre*> entradas;
  for (const auto& a : arquivos)
    if (!ignorados.contains(a.relativo)) entradas.push_back(&a);
  // git orders entries by their bytes, as unsigned.
  std::sort(entradas.begin(), entradas.end(),
            [](const ArquivoDoCofre* x, const ArquivoDoCofre* y) { return x->relativo < y->relativo; });
  std::string r = "DIRC";
  auto u32 = [&r](std::uint64_t v) {
    for (int d = 24; d >= 0; d -= 8) r += static_cast<char>((v >> d) & 0xff);
  };
  u32(2);
  u32(entradas.size());
  for (const auto* a : entradas) {
    const std::size_t inicio = r.size();
    const struct stat& st = a->estado;
    for (std::uint64_t v : {std::uint64_t(st.st_ctim.tv_sec), std::uint64_t(st.st_ctim.tv_nsec),
                            std::uint64_t(st.st_mtim.tv_sec), std::uint64_t(st.st_mtim.tv_nsec),
                            std::uint64_t(st.st_dev), std::uint64_t(st.st_ino)})
      u32(v & 0xffffffffu);
    u32(a->executavel ? 0100755 : 0100644);
    for (std::uint64_t v : {std::uint64_t(st.st_uid), std::uint64_t(st.st_gid), std::uint64_t(st.st_size)})
      u32(v & 0xffffffffu);
    r.append(reinterpret_cast<const char*>(a->idGit.data()), a->idGit.size());
    const std::size_t nome = std::min<std::size_t>(a->relativo.size(), 0xfff);
    r += static_cast<char>(nome >> 8);
    r += static_cast<char>(nome & 0xff);
    r += a->relativo;
    const std::size_t tamanho = (62 + a->relativo.size() + 8) & ~std::size_t(7);
    r.append(inicio + tamanho - r.size(), '\0');
  }
  GChecksum* sha1 = g_checksum_new(G_CHECKSUM_SHA1);
  g_checksum_update(sha1, reinterpret_cast<const guchar*>(r.data()), static_cast<gssize>(r.size()));
  std::array<guint8, 20> soma{};
  gsize n = soma.size();
  g_checksum_get_digest(sha1, soma.data(), &n);
  g_checksum_free(sha1);
  r.append(reinterpret_cast<const char*>(soma.data()), soma.size());
  escreverPorTroca(dirGit / "index", r);
}

std::vector<std::string> cofreLinhasDasNotas(const std::string& texto) {
  std::vector<std::string> r;
  std::string linha;
  std::istringstream in(texto);
  while (std::getline(in, linha)) {
    if (!linha.empty() && linha.back() == '\r') linha.pop_back();
    r.push_back(linha);
  }
  return r;
}

bool cofreExiste(const fs::path& p) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(p, ec));
}

// A link on the way would carry the write out of the project.
void cofreSemLinks(const std::string& raiz, const std::string& relativo) {
  fs::path atual(raiz);
  for (const auto& parte : fs::path(relativo)) {
    if (parte == ".." || parte.is_absolute()) throw std::runtime_error("checkpoint_path_outside_project");
    atual /= parte;
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(atual, ec))) throw std::runtime_error("checkpoint_symlink");
  }
}

} // namespace

bool AreaIsoladaCopia::_ehNotasZerezi(const std::string& relativo) {
  return minusculasComBarras(relativo) == ".zerezi/notas.md";
}

bool AreaIsoladaCopia::_ignorar(const std::string& relativo) {
  static const std::vector<std::string> kPastas = {".git",  ".dart_tool", ".gradle",      ".idea",  ".vs",
                                                   ".vscode", "build",     "dist", "node_modules", "target"};
  std::vector<std::string> partes;
  std::string parte;
  for (char c : relativo + "/") {
    if (c == '/' || c == '\\') {
      if (!parte.empty()) partes.push_back(parte);
      parte.clear();
    } else {
      parte += c;
    }
  }
  if (partes.empty()) return false;
  if (minusculasComBarras(partes.front()) == ".zerezi") return !(partes.size() == 1 || _ehNotasZerezi(relativo));
  return std::any_of(partes.begin(), partes.end(), [](const std::string& p) {
    return std::find(kPastas.begin(), kPastas.end(), p) != kPastas.end();
  });
}

std::string AreaIsoladaCopia::_hash(const std::string& arquivo) { return sha256Hex(lerInteiro(arquivo)); }

base::Tarefa<std::shared_ptr<AreaIsoladaCopia>> AreaIsoladaCopia::preparar(Projeto projeto, std::string idDaTarefa,
                                                                           std::string raizWorktrees) {
  if (!projetoLocal(projeto)) co_return nullptr;
  auto cofre = std::make_shared<AreaIsoladaCopia>();
  cofre->raizReal = absolutoNormalizado(projeto.caminho);
  if (!pastaExiste(cofre->raizReal)) co_return nullptr;
  cofre->origem = projeto;
  const std::string raiz = IsolamentoGit::resolverRaiz(raizWorktrees);
  cofre->caminho =
      (fs::path(raiz) / IsolamentoGit::_nomeDaArea(idDaTarefa, cofre->raizReal + "|" + idDaTarefa + "|copia")).string();
  cofre->uso = std::make_unique<UsoDaArea>(cofre->caminho);
  fs::create_directories(cofre->caminho);
  std::exception_ptr falha;
  // The copy runs on its own thread while git makes the repository beside
  // it (it never writes in .git); both are awaited before git looks.
  struct CopiaEmCurso {
    std::mutex trava;
    std::condition_variable feita;
    std::optional<std::vector<ArquivoDoCofre>> arquivos;
    std::exception_ptr falha;
    bool acabou = false;
  };
  auto curso = std::make_shared<CopiaEmCurso>();
  bool copiaIniciada = false;
  try {
    std::thread([cofre, curso] {
      std::optional<std::vector<ArquivoDoCofre>> r;
      std::exception_ptr falhou;
      try {
        r = cofreCopiar(*cofre);
      } catch (...) {
        falhou = std::current_exception();
      }
      std::lock_guard<std::mutex> trava(curso->trava);
      curso->arquivos = std::move(r);
      curso->falha = falhou;
      curso->acabou = true;
      curso->feita.notify_all();
    }).detach();
    copiaIniciada = true;
    auto init = IsolamentoGit::_git(cofre->caminho, {"init", "--quiet"});
    const auto iniciado = co_await std::move(init);
    auto copiar = base::emTrabalhador([curso] {
      std::unique_lock<std::mutex> trava(curso->trava);
      curso->feita.wait(trava, [&] { return curso->acabou; });
      if (curso->falha) std::rethrow_exception(curso->falha);
      return std::move(*curso->arquivos);
    });
    auto arquivos = std::make_shared<std::vector<ArquivoDoCofre>>(co_await std::move(copiar));
    if (iniciado.ok) {
      const fs::path dirGit = fs::path(cofre->caminho) / ".git";
      // The snapshot is a local bookkeeping commit: never signed. Nor is the
      // vault ever packed behind our back: a commit of thousands of loose
      // objects would start a detached gc, still writing in .git/objects
      // while the vault is promoted and deleted. The settings go straight
      // into the config git has just made, one write instead of a git run each.
      // The snapshot holds the files' bytes as they are, so no conversion
      // of line ends, filters or encodings may stand between git and them.
      {
        std::ofstream config(dirGit / "config", std::ios::app);
        config << "[user]\n\tname = Zerezi Snapshot\n\temail = snapshot@zerezi.localhost\n"
               << "[commit]\n\tgpgSign = false\n[gc]\n\tauto = 0\n[maintenance]\n\tauto = false\n"
               << "[core]\n\tautocrlf = false\n";
        if (!config.flush()) throw std::runtime_error("Falha ao preparar cofre local: .git/config");
        fs::create_directories(dirGit / "info");
        std::ofstream atributos(dirGit / "info" / "attributes", std::ios::trunc);
        atributos << "* -text -eol -filter -ident -working-tree-encoding\n";
        if (!atributos.flush()) throw std::runtime_error("Falha ao preparar cofre local: .git/info/attributes");
      }
      // What `git add --all` would leave out: the project's ignore files.
      // Each name comes after a tag, so trimming the output spares them.
      auto listar = IsolamentoGit::_git(cofre->caminho,
                                        {"ls-files", "-t", "-z", "--others", "--ignored", "--exclude-standard"});
      const auto lista = co_await std::move(listar);
      if (!lista.ok) throw std::runtime_error("Falha ao preparar cofre local: " + lista.saida);
      auto ignorados = std::make_shared<std::set<std::string>>();
      for (std::size_t de = 0, ate; de < lista.saida.size(); de = ate + 1) {
        ate = std::min(lista.saida.find('\0', de), lista.saida.size());
        if (ate > de + 2 && lista.saida[de + 1] == ' ') ignorados->insert(lista.saida.substr(de + 2, ate - de - 2));
      }
      const std::string cabeca = base::aparar(lerInteiro(dirGit / "HEAD"));
      if (!cabeca.starts_with("ref: refs/heads/"))
        throw std::runtime_error("Falha ao preparar cofre local: .git/HEAD " + cabeca);
      const std::string ramo = cabeca.substr(5);
      auto gravar = base::emTrabalhador([cofre, arquivos, ignorados, ramo] {
        return cofreInstantaneo(cofre->caminho, *arquivos, *ignorados, ramo);
      });
      const auto recusa = co_await std::move(gravar);
      if (recusa) throw std::runtime_error("Falha ao preparar cofre local: " + *recusa);
      // The index from the commit: git refuses here the paths it would not
      // add. Then the same entries with the copies' stat data, so later
      // diffs read nothing again; a repository that does not name its
      // objects by SHA-1 has git refresh them instead.
      auto ler = IsolamentoGit::_git(cofre->caminho, {"read-tree", "HEAD"});
      const auto lido = co_await std::move(ler);
      if (!lido.ok) throw std::runtime_error("Falha ao preparar cofre local: " + lido.saida);
      if (minusculasComBarras(lerInteiro(dirGit / "config")).find("objectformat") == std::string::npos) {
        cofreIndice(dirGit, *arquivos, *ignorados);
      } else {
        auto refrescar = IsolamentoGit::_git(cofre->caminho, {"update-index", "-q", "--refresh"});
        const auto r = co_await std::move(refrescar);
        if (!r.ok) throw std::runtime_error("Falha ao preparar cofre local: " + r.saida);
      }
      cofre->comGit = true;
    }
  } catch (...) {
    falha = std::current_exception();
  }
  if (falha) {
    // A failure before the copy was awaited (git's init, a cancelled task)
    // must not delete the folder while the copy still writes in it: the
    // removal then waits for the copy on a thread of its own.
    auto remover = [curso, caminho = cofre->caminho] {
      {
        std::unique_lock<std::mutex> trava(curso->trava);
        curso->feita.wait(trava, [&] { return curso->acabou; });
      }
      std::error_code ec;
      fs::remove_all(caminho, ec);
    };
    bool acabou = false;
    {
      std::lock_guard<std::mutex> trava(curso->trava);
      acabou = curso->acabou || !copiaIniciada;
    }
    if (acabou) {
      std::error_code ec;
      fs::remove_all(cofre->caminho, ec);
    } else {
      std::thread(std::move(remover)).detach();
    }
    std::rethrow_exception(falha);
  }
  co_return cofre;
}

std::vector<AreaIsoladaCopia::MudancaCofre> AreaIsoladaCopia::_mudancasPorHashes() const {
  std::map<std::string, std::string> atuais;
  const fs::path raiz(caminho);
  fs::recursive_directory_iterator it(raiz, fs::directory_options::none), fim;
  for (; it != fim; ++it) {
    const std::string relativo = it->path().lexically_relative(raiz).generic_string();
    if (_ignorar(relativo) || cofreDaTransacao(relativo)) {
      if (!it->is_symlink() && it->is_directory()) it.disable_recursion_pending();
      continue;
    }
    if (it->is_symlink() || !it->is_regular_file()) continue;
    atuais[relativo] = _hash(it->path().string());
  }
  std::vector<MudancaCofre> r;
  for (const auto& [relativo, hash] : hashesOriginais) {
    auto achado = atuais.find(relativo);
    if (achado == atuais.end()) {
      r.push_back({"D", relativo});
      continue;
    }
    if (achado->second != hash) r.push_back({"M", relativo});
    atuais.erase(achado);
  }
  for (const auto& [relativo, _] : atuais) r.push_back({"A", relativo});
  std::sort(r.begin(), r.end(), [](const MudancaCofre& a, const MudancaCofre& b) { return a.caminho < b.caminho; });
  return r;
}

base::Tarefa<std::vector<AreaIsoladaCopia::MudancaCofre>> AreaIsoladaCopia::_mudancasComGit() const {
  auto adicionar = IsolamentoGit::_git(caminho, {"add", "-N", "."});
  const auto a = co_await std::move(adicionar);
  if (!a.ok) throw std::runtime_error("Não foi possível preparar os arquivos novos do cofre: " + a.saida);
  auto comparar = IsolamentoGit::_git(caminho, {"-c", "core.quotePath=false", "diff", "--name-status", "--no-renames", "HEAD"});
  const auto d = co_await std::move(comparar);
  if (!d.ok) throw std::runtime_error("Não foi possível comparar o cofre: " + d.saida);
  std::vector<MudancaCofre> r;
  for (const auto& linha : cofreLinhas(d.saida)) {
    const auto campos = cofreCampos(linha);
    if (campos.size() < 2) continue;
    if (_ignorar(campos.back()) || cofreDaTransacao(campos.back())) continue;
    r.push_back({campos.front(), campos.back()});
  }
  co_return r;
}

base::Tarefa<InspecaoDaAreaIsolada> AreaIsoladaCopia::inspecionar(bool validarDestino) {
  std::vector<MudancaCofre> mudancas;
  if (comGit) {
    auto comGit = _mudancasComGit();
    mudancas = co_await std::move(comGit);
  } else {
    mudancas = _mudancasPorHashes();
  }
  std::string motivo;
  if (validarDestino) {
    std::set<std::string> copiados;
    for (const auto& [relativo, hash] : hashesOriginais) {
      copiados.insert(relativo);
      if (!motivo.empty() || _ehNotasZerezi(relativo)) continue;
      const fs::path real = fs::path(raizReal) / relativo;
      if (!fs::is_regular_file(fs::symlink_status(real)) || _hash(real.string()) != hash) motivo = kCofreDestinoMudou;
    }
    for (const auto& m : mudancas) {
      if (!motivo.empty()) break;
      if (m.status != "D" && !copiados.contains(m.caminho) && cofreExiste(fs::path(raizReal) / m.caminho))
        motivo = kCofreArquivoNovo;
    }
  }
  InspecaoDaAreaIsolada r;
  for (const auto& m : mudancas) r.mudancas.push_back({m.status.substr(0, 1), m.caminho});
  r.podeAplicar = motivo.empty();
  r.motivo = motivo;
  co_return r;
}

bool AreaIsoladaCopia::_mesclarNotasZerezi(const std::optional<std::string>& notasOriginais,
                                           const std::string& arquivoDoCofre, const std::string& arquivoReal) {
  const std::string v = lerInteiro(arquivoDoCofre);
  const bool realExiste = fs::is_regular_file(arquivoReal);
  const std::string r = realExiste ? lerInteiro(arquivoReal) : std::string();
  const std::string o = notasOriginais.value_or("");
  if (v == r) return false;
  std::string resultado = v;
  if (realExiste && r != o) {
    if (v == o) return false;
    if (v.starts_with(o)) {
      const std::string n = v.substr(o.size());
      if (n.empty() || r.ends_with(n)) return false;
      resultado = r;
      if (!r.empty() && r.back() != '\n' && n.front() != '\n') resultado += "\n";
      resultado += n;
    } else {
      const auto linhasDoReal = cofreLinhasDasNotas(r);
      const std::set<std::string> existentes(linhasDoReal.begin(), linhasDoReal.end());
      std::vector<std::string> novas;
      for (const auto& l : cofreLinhasDasNotas(v))
        if (!base::aparar(l).empty() && !existentes.contains(l)) novas.push_back(l);
      if (novas.empty()) return false;
      std::string base = r;
      while (!base.empty() && g_ascii_isspace(base.back())) base.pop_back();
      resultado = base + "\n";
      for (std::size_t i = 0; i < novas.size(); ++i) resultado += (i ? "\n" : "") + novas[i];
      resultado += "\n";
    }
  }
  fs::create_directories(fs::path(arquivoReal).parent_path());
  escreverPorTroca(arquivoReal, resultado);
  return true;
}

base::Tarefa<std::vector<std::string>> AreaIsoladaCopia::aplicar() {
  if (aplicada) co_return std::vector<std::string>{};
  std::set<std::string> copiados;
  for (const auto& [relativo, hash] : hashesOriginais) {
    copiados.insert(relativo);
    if (_ehNotasZerezi(relativo)) continue;
    const fs::path real = fs::path(raizReal) / relativo;
    if (!fs::is_regular_file(fs::symlink_status(real)) || _hash(real.string()) != hash)
      throw std::runtime_error("O projeto real mudou durante a tarefa (" + relativo +
                               "). A cópia segura foi preservada em " + caminho + ".");
  }
  std::vector<MudancaCofre> mudancas;
  if (comGit) {
    auto comGit = _mudancasComGit();
    mudancas = co_await std::move(comGit);
  } else {
    mudancas = _mudancasPorHashes();
  }
  const fs::path transacao = fs::path(caminho) / (kPrefixoDaTransacao + std::to_string(g_get_real_time()));
  fs::create_directories(transacao);
  std::vector<bool> existia(mudancas.size(), false);
  for (std::size_t i = 0; i < mudancas.size(); ++i) {
    const fs::path real = fs::path(raizReal) / mudancas[i].caminho;
    existia[i] = fs::is_regular_file(fs::symlink_status(real));
    if (!existia[i]) continue;
    const fs::path copia = transacao / mudancas[i].caminho;
    fs::create_directories(copia.parent_path());
    fs::copy_file(real, copia, fs::copy_options::overwrite_existing);
  }
  std::vector<std::string> gravados;
  std::string erroOriginal;
  try {
    for (const auto& m : mudancas) {
      const fs::path real = fs::path(raizReal) / m.caminho;
      const fs::path doCofre = fs::path(caminho) / m.caminho;
      cofreSemLinks(raizReal, m.caminho);
      if (_ehNotasZerezi(m.caminho)) {
        if (m.status == "D") continue;
        if (fs::is_regular_file(doCofre) && _mesclarNotasZerezi(notasOriginais, doCofre.string(), real.string()))
          gravados.push_back(real.string());
        continue;
      }
      const bool delecao = m.status.starts_with("D");
      if (!delecao && !copiados.contains(m.caminho) && cofreExiste(real))
        throw std::runtime_error("Um arquivo novo com o mesmo nome apareceu no projeto real durante a tarefa (" +
                                 m.caminho + "). A cópia segura foi preservada em " + caminho + ".");
      if (delecao) {
        if (cofreExiste(real)) fs::remove(real);
      } else {
        if (!fs::is_regular_file(fs::symlink_status(doCofre))) continue;
        fs::create_directories(real.parent_path());
        copiarPorTroca(doCofre, real, ".zerezi-");
      }
      gravados.push_back(real.string());
    }
  } catch (const std::exception& e) {
    erroOriginal = e.what();
  }
  if (!erroOriginal.empty()) {
    std::vector<std::string> notas;
    for (std::size_t i = mudancas.size(); i-- > 0;) {
      const fs::path real = fs::path(raizReal) / mudancas[i].caminho;
      try {
        if (existia[i]) {
          fs::create_directories(real.parent_path());
          const fs::path tmp = real.string() + ".zerezi-rollback-" + std::to_string(g_get_real_time()) + ".tmp";
          fs::copy_file(transacao / mudancas[i].caminho, tmp, fs::copy_options::overwrite_existing);
          try {
            fs::rename(tmp, real);
          } catch (const fs::filesystem_error&) {
            if (cofreExiste(real)) fs::remove_all(real);
            fs::rename(tmp, real);
          }
        } else if (cofreExiste(real)) {
          fs::remove(real);
        }
      } catch (const std::exception& e) {
        notas.push_back(mudancas[i].caminho + ": " + e.what());
      }
    }
    if (!notas.empty()) {
      std::string juntas;
      for (const auto& n : notas) juntas += (juntas.empty() ? "" : " | ") + n;
      throw std::runtime_error("A aplicação falhou e o rollback não conseguiu restaurar todo o conjunto: " + juntas +
                               ". Erro original: " + erroOriginal);
    }
    throw std::runtime_error("A aplicação transacional falhou e todas as mudanças foram revertidas: " + erroOriginal);
  }
  std::error_code ec;
  fs::remove_all(transacao, ec);
  aplicada = true;
  auto apagar = limparAreaAplicadaComRetentativa(caminho);
  co_await std::move(apagar);
  co_return gravados;
}

} // namespace zerezi
