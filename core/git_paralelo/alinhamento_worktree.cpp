#include "core/git_paralelo/alinhamento_worktree.hpp"

#include <fcntl.h>
#include <glib.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <numeric>
#include <regex>
#include <set>
#include <stdexcept>
#include <thread>
#include <unordered_map>

#include "base/processo.hpp"
#include "base/texto.hpp"
#include "core/git/git_paralelo.hpp"
#include "core/permissoes/contexto_de_edicao.hpp"
#include "data/arquivo_atomico.hpp"
#include "textos/idioma.hpp"

namespace zerezi {
namespace {

namespace fs = std::filesystem;
using RelogioAlinhamento = std::chrono::steady_clock;

constexpr std::size_t kTetoSaidaPrivada = 8388608;
constexpr std::size_t kTetoErrosPrivados = 65536;

struct ColetaPrivada {
  bool iniciou = false;
  bool falhou = false;
  bool naoTerminou = false;
  int status = 0;
  std::string saida;
};

void grupoPrivado(gpointer) { setpgid(0, 0); }

// On a worker. Any failure after the start kills the child and allows it 2 s
// to be reaped.
ColetaPrivada coletarPrivado(const std::string& pasta, const std::vector<std::string>& argumentos,
                             PrazoDoAlinhamento prazo, const std::atomic<bool>& parar) {
  ColetaPrivada r;
  std::string git;
  // The closed environment of the runner: nothing of this process (GIT_DIR,
  // GIT_INDEX_FILE and the like) redirects the area's git.
  AmbienteGit ambiente = ambienteBaseGit();
  try {
    git = resolverExecutavelGit("git", ambiente);
  } catch (const std::exception&) {
    r.falhou = true;
    return r;
  }
  ambiente["GIT_TERMINAL_PROMPT"] = "0";
  ambiente["GIT_EDITOR"] = "true";
  std::vector<std::string> envTextos, argTextos{git, "--literal-pathspecs"};
  for (const auto& [k, v] : ambiente) envTextos.push_back(k + "=" + v);
  argTextos.insert(argTextos.end(), argumentos.begin(), argumentos.end());
  std::vector<char*> envp, argv;
  for (auto& e : envTextos) envp.push_back(e.data());
  envp.push_back(nullptr);
  for (auto& a : argTextos) argv.push_back(a.data());
  argv.push_back(nullptr);
  GPid pid = 0;
  int entrada = -1, saida = -1, erros = -1;
  GError* erro = nullptr;
  if (!g_spawn_async_with_pipes(pasta.c_str(), argv.data(), envp.data(),
                                GSpawnFlags(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_CLOEXEC_PIPES), grupoPrivado, nullptr,
                                &pid, &entrada, &saida, &erros, &erro)) {
    g_error_free(erro);
    r.falhou = true;
    return r;
  }
  r.iniciou = true;
  ::close(entrada);
  std::size_t bytesErros = 0;
  bool abertaSaida = true, abertaErros = true, colhido = false;
  int w = 0;
  char buf[65536];
  while (abertaSaida || abertaErros || !colhido) {
    if (RelogioAlinhamento::now() >= prazo || parar.load()) {
      r.falhou = true;
      break;
    }
    if (!colhido && ::waitpid(pid, &w, WNOHANG) == pid) colhido = true;
    pollfd fds[2];
    nfds_t n = 0;
    if (abertaSaida) fds[n++] = {saida, POLLIN, 0};
    if (abertaErros) fds[n++] = {erros, POLLIN, 0};
    const auto falta =
        std::chrono::duration_cast<std::chrono::milliseconds>(prazo - RelogioAlinhamento::now()).count();
    if (n == 0) {
      // Both pipes ended: wait for the exit itself.
      if (!colhido) colhido = base::esperarFilhoAte(pid, w, static_cast<int>(std::clamp<long long>(falta, 0, 100)));
      continue;
    }
    const int espera = static_cast<int>(std::clamp<long long>(falta, 0, 100));
    const int prontos = ::poll(fds, n, espera);
    if (prontos < 0 && errno != EINTR) {
      r.falhou = true;
      break;
    }
    for (nfds_t i = 0; i < n && prontos > 0 && !r.falhou; ++i) {
      if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const ssize_t lidos = ::read(fds[i].fd, buf, sizeof buf);
      const bool ehSaida = fds[i].fd == saida;
      if (lidos < 0 && errno == EINTR) continue;
      if (lidos <= 0) {
        (ehSaida ? abertaSaida : abertaErros) = false;
        continue;
      }
      const auto bytes = static_cast<std::size_t>(lidos);
      if (ehSaida) {
        if (r.saida.size() + bytes > kTetoSaidaPrivada) r.falhou = true;
        else r.saida.append(buf, bytes);
      } else {
        bytesErros += bytes;
        if (bytesErros > kTetoErrosPrivados) r.falhou = true;
      }
    }
    if (r.falhou) break;
  }
  ::close(saida);
  ::close(erros);
  if (r.falhou && !colhido) {
    ::kill(-pid, SIGKILL);
    ::kill(pid, SIGKILL);
    const auto limite = RelogioAlinhamento::now() + std::chrono::seconds(2);
    while (!colhido && RelogioAlinhamento::now() < limite) {
      if (::waitpid(pid, &w, WNOHANG) == pid) colhido = true;
      else std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    r.naoTerminou = !colhido;
  }
  g_spawn_close_pid(pid);
  if (!r.falhou) r.status = WIFEXITED(w) ? WEXITSTATUS(w) : 128 + (WIFSIGNALED(w) ? WTERMSIG(w) : 0);
  return r;
}

[[noreturn]] void falharAlinhamento(const char* codigo) { throw std::runtime_error(codigo); }

std::string juntarComEspacos(const std::vector<std::string>& partes) {
  std::string r;
  for (const auto& p : partes) r += (r.empty() ? "" : " ") + p;
  return r;
}

// Strictly inside `raiz` once "." and ".." are resolved by name.
bool dentroDeAlinhamento(const fs::path& caminho, const fs::path& raiz) {
  const auto c = caminho.lexically_normal(), r = raiz.lexically_normal();
  const auto rel = c.lexically_relative(r);
  return !rel.empty() && *rel.begin() != ".." && rel != ".";
}

// Made only of plain segments, so it stays strictly inside any root it is
// joined to; the lexical check is left for anything else.
bool entradaSimplesDaLista(std::string_view e) {
  if (e.empty() || e.front() == '/') return false;
  for (std::size_t de = 0; de <= e.size();) {
    const std::size_t ate = std::min(e.find('/', de), e.size());
    const std::string_view segmento = e.substr(de, ate - de);
    if (segmento.empty() || segmento == "." || segmento == "..") return false;
    de = ate + 1;
  }
  return true;
}

std::vector<std::string> separarNul(const std::string& texto) {
  std::vector<std::string> r;
  std::size_t de = 0;
  while (de < texto.size()) {
    const auto ate = std::min(texto.find('\0', de), texto.size());
    if (ate > de) r.push_back(texto.substr(de, ate - de));
    de = ate + 1;
  }
  return r;
}

struct EntradaDaFoto {
  const std::string* bytes;
  std::optional<int> modo;
};

// Looked up once per listed file, so by hash: a photograph's own map of
// bits is a tree keyed by long shared prefixes.
using IndiceDaFoto = std::unordered_map<std::string_view, EntradaDaFoto>;

IndiceDaFoto indexar(const FotoArquivosRuntime& foto) {
  IndiceDaFoto r;
  r.reserve(foto.conteudos.size());
  for (const auto& [caminho, bytes] : foto.conteudos) r.emplace(caminho, EntradaDaFoto{&bytes, std::nullopt});
  for (const auto& [caminho, modo] : foto.modos)
    if (const auto e = r.find(caminho); e != r.end()) e->second.modo = modo;
  return r;
}

// The index points into the photograph's own containers, which a move
// leaves in place.
struct FotoComIndice {
  FotoArquivosRuntime foto;
  IndiceDaFoto indice;
};

// A photograph taken on its own thread while the loop awaits something else,
// indexed there when asked.
using FotoAoLado = std::shared_ptr<std::future<FotoComIndice>>;

// On a thread of its own whose future never blocks: a frame that fails
// before awaiting it is not held up until the walk ends.
FotoAoLado fotografarAoLado(std::string raiz, bool comIndice = false) {
  std::packaged_task<FotoComIndice()> tarefa([raiz = std::move(raiz), comIndice] {
    FotoComIndice r{FotoArquivosRuntime::capturarAqui(raiz), {}};
    if (comIndice) r.indice = indexar(r.foto);
    return r;
  });
  auto futuro = std::make_shared<std::future<FotoComIndice>>(tarefa.get_future());
  std::thread(std::move(tarefa)).detach();
  return futuro;
}

// Its refusal comes back in the person's language, as from capturar.
base::Tarefa<FotoComIndice> esperarFotoAoLado(FotoAoLado foto) {
  using Espera = std::pair<std::optional<FotoComIndice>, std::exception_ptr>;
  auto esperar = base::emTrabalhador([foto]() -> Espera {
    try {
      return {foto->get(), nullptr};
    } catch (...) {
      return {std::nullopt, std::current_exception()};
    }
  });
  Espera e = co_await std::move(esperar);
  if (e.second) {
    try {
      std::rethrow_exception(e.second);
    } catch (const std::runtime_error& erro) {
      throw std::runtime_error(t(erro.what()));
    }
  }
  co_return std::move(*e.first);
}

} // namespace

base::Tarefa<ResultadoGitPrivado> gitPrivadoLimitado(std::string pasta, std::vector<std::string> argumentos,
                                                     PrazoDoAlinhamento prazo) {
  if (RelogioAlinhamento::now() >= prazo) co_return ResultadoGitPrivado{};
  auto parar = std::make_shared<std::atomic<bool>>(false);
  struct AoSairPrivado {
    std::shared_ptr<std::atomic<bool>> parar;
    ~AoSairPrivado() { parar->store(true); }
  } aoSair{parar};
  auto trabalho = base::emTrabalhador([pasta = std::move(pasta), argumentos = std::move(argumentos), prazo, parar] {
    return coletarPrivado(pasta, argumentos, prazo, *parar);
  });
  ColetaPrivada c = co_await trabalho;
  if (c.naoTerminou) falharAlinhamento("checkpoint_private_git_not_terminated");
  if (c.falhou || (!base::utf8SemReparo(c.saida) && base::utf8Leniente(c.saida) != c.saida))
    co_return ResultadoGitPrivado{};
  co_return ResultadoGitPrivado{c.status == 0, c.status, std::move(c.saida)};
}

base::Tarefa<void> refrescarIndicePrivado(std::string area, std::vector<std::string> reescritos,
                                          std::function<void()> validar, PrazoDoAlinhamento prazo) {
  if (reescritos.empty()) co_return;
  validar();
  const std::string pontoGit = (fs::path(area) / ".git").string();
  std::error_code e;
  if (!fs::is_regular_file(fs::symlink_status(pontoGit, e))) falharAlinhamento("checkpoint_private_index_unavailable");
  std::vector<std::string> basicas = {"--literal-pathspecs", "-c", "core.fsmonitor=false", "-c",
                                   "core.hooksPath=" + pontoGit};
  std::vector<std::string> consulta = basicas;
  for (const char* a : {"config", "--null", "--name-only", "--get-regexp", "^filter\\..*\\.(clean|smudge|process|required)$"})
    consulta.emplace_back(a);
  auto tConfig = gitPrivadoLimitado(area, std::move(consulta), prazo);
  const ResultadoGitPrivado config = co_await std::move(tConfig);
  validar();
  if (!config.ok && !(config.codigo == 1 && config.saida.empty()))
    falharAlinhamento("checkpoint_filter_config_unavailable");
  static const std::regex kNome("^filter\\.(.+)\\.(clean|smudge|process|required)$", std::regex::icase);
  static const std::regex kDriver("^[A-Za-z0-9_.-]+$");
  std::vector<std::string> drivers;
  for (const auto& nome : separarNul(config.saida)) {
    std::smatch m;
    if (!std::regex_match(nome, m, kNome) || !std::regex_match(m[1].str(), kDriver))
      falharAlinhamento("checkpoint_filter_config_unavailable");
    if (std::find(drivers.begin(), drivers.end(), m[1].str()) == drivers.end()) drivers.push_back(m[1].str());
  }
  for (const auto& d : drivers)
    basicas.insert(basicas.end(), {"-c", "filter." + d + ".clean=", "-c", "filter." + d + ".process=", "-c",
                             "filter." + d + ".required=false"});
  const std::size_t tamanhoBase = juntarComEspacos(basicas).size();
  if (tamanhoBase > 8000) falharAlinhamento("checkpoint_filter_config_limit");

  std::vector<std::string> arvore = basicas;
  arvore.insert(arvore.end(), {"rev-parse", "HEAD^{tree}"});
  auto tArvore = gitPrivadoLimitado(area, std::move(arvore), prazo);
  const ResultadoGitPrivado esperada = co_await std::move(tArvore);
  validar();
  const std::string tree = base::aparar(esperada.saida);
  static const std::regex kTree("^[0-9a-f]{40,64}$");
  if (!esperada.ok || !std::regex_match(tree, kTree)) falharAlinhamento("checkpoint_private_index_unavailable");

  std::vector<std::string> lote;
  std::size_t corrente = tamanhoBase;
  auto gravarLote = [&]() -> base::Tarefa<void> {
    if (lote.empty()) co_return;
    std::vector<std::string> comando = basicas;
    comando.insert(comando.end(), {"add", "-u", "--"});
    comando.insert(comando.end(), lote.begin(), lote.end());
    lote.clear();
    corrente = tamanhoBase;
    auto t = gitPrivadoLimitado(area, std::move(comando), prazo);
    const ResultadoGitPrivado r = co_await std::move(t);
    validar();
    if (!r.ok) falharAlinhamento("checkpoint_private_index_unavailable");
  };
  for (const auto& caminho : reescritos) {
    if (corrente + caminho.size() + 4 > 16000) {
      auto t = gravarLote();
      co_await std::move(t);
    }
    lote.push_back(caminho);
    corrente += caminho.size() + 4;
  }
  auto ultimo = gravarLote();
  co_await std::move(ultimo);

  std::vector<std::string> escrever = basicas;
  escrever.push_back("write-tree");
  auto tEscrita = gitPrivadoLimitado(area, std::move(escrever), prazo);
  const ResultadoGitPrivado escrita = co_await std::move(tEscrita);
  validar();
  if (!escrita.ok || base::aparar(escrita.saida) != tree) falharAlinhamento("checkpoint_private_index_changed");
}

base::Tarefa<FotoArquivosRuntime> alinharAreaAoProjeto(std::string raizReal, std::string area, Projeto projeto,
                                                       const FotoArquivosRuntime& fotoDoProjeto) {
  const PrazoDoAlinhamento prazo = RelogioAlinhamento::now() + std::chrono::seconds(45);
  auto validarAlinhamento = [prazo] {
    ContextoDeEdicao::conferir();
    if (RelogioAlinhamento::now() > prazo) falharAlinhamento("checkpoint_setup_timeout");
  };
  // The area is read once: its photograph, taken while git lists the
  // project, is what every file is compared with.
  auto fotoDaArea = fotografarAoLado(area, true);
  // The project's index is made meanwhile; its wait ends with this frame.
  auto doProjetoFuturo = std::async(std::launch::async, [&fotoDoProjeto] { return indexar(fotoDoProjeto); });
  auto tLista = gitPrivadoLimitado(raizReal, {"ls-files", "-z"}, prazo);
  std::optional<ResultadoGitPrivado> lista;
  std::exception_ptr falhaDaLista;
  try {
    lista = co_await std::move(tLista);
  } catch (...) {
    falhaDaLista = std::current_exception();
  }
  // Git has read the project for the last time: its second photograph is
  // taken beside the rest, and kept unless a file of the area is rewritten.
  std::optional<FotoAoLado> segundaDoProjeto;
  if (!falhaDaLista && lista->ok) segundaDoProjeto = fotografarAoLado(raizReal);
  auto tArea = esperarFotoAoLado(std::move(fotoDaArea));
  FotoComIndice daArea = co_await std::move(tArea);
  if (falhaDaLista) std::rethrow_exception(falhaDaLista);
  if (!lista->ok) falharAlinhamento("checkpoint_inventory_unavailable");

  const IndiceDaFoto doProjeto = doProjetoFuturo.get();
  const IndiceDaFoto& naArea = daArea.indice;
  Projeto deArea = projeto;
  deArea.caminho = area;
  std::vector<std::string> reescritos;
  // Joined as text: a path object parses every component of both roots
  // again for each of the project's files.
  const std::string prefixoReal = raizReal.ends_with('/') ? raizReal : raizReal + "/";
  const std::string prefixoArea = area.ends_with('/') ? area : area + "/";
  std::string r, a;
  for (const auto& entrada : separarNul(lista->saida)) {
    validarAlinhamento();
    r.assign(prefixoReal).append(entrada);
    a.assign(prefixoArea).append(entrada);
    if (!entradaSimplesDaLista(entrada) && (!dentroDeAlinhamento(r, raizReal) || !dentroDeAlinhamento(a, area)))
      falharAlinhamento("checkpoint_path_outside_project");
    const auto achado = doProjeto.find(r);
    if (achado == doProjeto.end()) continue;
    const std::string& esperado = *achado->second.bytes;
    validarAlinhamento();
    const std::optional<int> modo = achado->second.modo;
    // The photograph holds only regular files reached without a link, with
    // their bytes and permission bits as read.
    const auto copia = naArea.find(a);
    const bool igual = copia != naArea.end() && *copia->second.bytes == esperado &&
                       (!modo || copia->second.modo == modo);
    if (igual) continue;
    // Only a file about to be written needs its way proved free of links: a
    // file found equal was only read, and the project's second photograph
    // below proves the project as it was.
    Projetos::instance().conferirCaminhoSemLinks(r, projeto, {}, validarAlinhamento);
    Projetos::instance().conferirCaminhoSemLinks(a, deArea, {}, validarAlinhamento);
    OpcoesDeGravacao opcoes;
    opcoes.modoPosix = modo;
    opcoes.validar = validarAlinhamento;
    auto grava = ArquivoAtomico::gravarBytes(a, std::vector<std::uint8_t>(esperado.begin(), esperado.end()),
                                             std::move(opcoes));
    co_await std::move(grava);
    reescritos.push_back(entrada);
  }
  auto refresca = refrescarIndicePrivado(area, reescritos, validarAlinhamento, prazo);
  co_await std::move(refresca);
  // The project's second photograph comes last: nothing is read from the
  // project after it. A rewritten area is photographed again beside it.
  std::optional<FotoAoLado> deNovo;
  if (!reescritos.empty()) deNovo = fotografarAoLado(area);
  std::optional<FotoArquivosRuntime> nova;
  std::exception_ptr falhaDaNova;
  try {
    if (reescritos.empty()) {
      auto tSegunda = esperarFotoAoLado(std::move(*segundaDoProjeto));
      nova = std::move((co_await std::move(tSegunda)).foto);
    } else {
      // The rewrites checked the project's paths again: a photograph after them.
      auto tNova = FotoArquivosRuntime::capturar(raizReal);
      nova = co_await std::move(tNova);
    }
  } catch (...) {
    falhaDaNova = std::current_exception();
  }
  if (deNovo) {
    auto tArea = esperarFotoAoLado(std::move(*deNovo));
    daArea = co_await std::move(tArea);
  }
  if (falhaDaNova) std::rethrow_exception(falhaDaNova);
  if (!FotoArquivosRuntime::diferencas(fotoDoProjeto, *nova).empty())
    falharAlinhamento("checkpoint_project_changed_during_setup");
  if (fotoDoProjeto.modos != nova->modos) {
    for (const auto& [caminho, modo] : fotoDoProjeto.modos) {
      const auto m = nova->modos.find(caminho);
      if (m == nova->modos.end() || m->second != modo) falharAlinhamento("checkpoint_project_changed_during_setup");
    }
  }
  co_return std::move(daArea.foto);
}

} // namespace zerezi
