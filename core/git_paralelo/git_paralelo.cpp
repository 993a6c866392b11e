#include "core/git_paralelo/git_paralelo.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <system_error>

#include <nlohmann/json.hpp>

#include "base/cancelamento.hpp"
#include "base/texto.hpp"
#include "base/zona.hpp"

namespace zerezi {
namespace {

namespace fs = std::filesystem;

const std::regex &commitCompletoAreaParalela() {
  static const std::regex kCommit("^(?:[a-fA-F0-9]{40}|[a-fA-F0-9]{64})$");
  return kCommit;
}

// The held lock, travelling with the work started inside the locked action.
struct TokenLockParalelo {
  std::string dirComum;
  bool preso = true;
};
using TokenLockParaleloPtr = std::shared_ptr<TokenLockParalelo>;
const base::ChaveDeZona<TokenLockParaleloPtr> kChaveLockParalelo;

// The process-wide queue: the front entry holds the turn; the others wait
// for their signal, raised when they become the front.
struct VezParalela {
  base::Cancelamento sinal;
};
std::deque<std::shared_ptr<VezParalela>> &filaParalela() {
  static std::deque<std::shared_ptr<VezParalela>> fila;
  return fila;
}

class LugarNaFilaParalela {
public:
  LugarNaFilaParalela() : vez_(std::make_shared<VezParalela>()) { filaParalela().push_back(vez_); }
  ~LugarNaFilaParalela() {
    auto &fila = filaParalela();
    const bool eraAVez = !fila.empty() && fila.front() == vez_;
    std::erase(fila, vez_);
    if (eraAVez && !fila.empty()) fila.front()->sinal.cancelar();
  }
  LugarNaFilaParalela(const LugarNaFilaParalela &) = delete;
  LugarNaFilaParalela &operator=(const LugarNaFilaParalela &) = delete;

  base::Tarefa<void> aguardar() {
    while (filaParalela().front() != vez_) {
      try {
        auto espera = base::esperar(std::chrono::hours(1), vez_->sinal);
        co_await std::move(espera);
      } catch (const base::TarefaCancelada &) {
      }
    }
  }

private:
  std::shared_ptr<VezParalela> vez_;
};

// Closes the lock file (releasing the lock) and marks the token released.
struct SoltarLockParalelo {
  int fd = -1;
  TokenLockParaleloPtr token;
  ~SoltarLockParalelo() {
    if (token) token->preso = false;
    if (fd >= 0) ::close(fd);
  }
};

std::string realParalelo(const std::string &pasta) {
  std::error_code e;
  const auto r = fs::canonical(pasta, e);
  return e ? fs::path(pasta).lexically_normal().string() : r.string();
}

std::uint32_t aleatorioParalelo() {
  std::uint32_t n = 0;
  auto *bytes = reinterpret_cast<unsigned char *>(&n);
  std::size_t lidos = 0;
  while (lidos < sizeof n) {
    const ssize_t r = getrandom(bytes + lidos, sizeof n - lidos, 0);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) throw std::runtime_error("getrandom falhou");
    lidos += static_cast<std::size_t>(r);
  }
  return n;
}

std::string idDaAreaParalela() {
  const auto micros =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  char hex[16];
  std::snprintf(hex, sizeof hex, "%x", aleatorioParalelo());
  return std::to_string(micros) + "-" + hex;
}

void chamarConferencia(const ConferenciaGitParalela &conferir) {
  if (conferir) conferir();
}

const std::vector<std::string> kDirComum = {"rev-parse", "--path-format=absolute", "--git-common-dir"};

} // namespace

nlohmann::ordered_json AreaGitParalela::toJson() const {
  return nlohmann::ordered_json{{"id", id},         {"origem", origem},           {"caminho", caminho},
                                {"branch", branch}, {"branch_base", branch_base}, {"commit_base", commit_base}};
}

std::optional<AreaGitParalela> AreaGitParalela::deJson(const nlohmann::ordered_json &valor) {
  if (!valor.is_object()) return std::nullopt;
  auto campo = [&](const char *nome) -> std::optional<std::string> {
    const auto it = valor.find(nome);
    if (it == valor.end() || !it->is_string() || it->get_ref<const std::string &>().empty()) return std::nullopt;
    return it->get<std::string>();
  };
  auto id = campo("id"), origem = campo("origem"), caminho = campo("caminho"), branch = campo("branch"),
       base = campo("branch_base"), commit = campo("commit_base");
  if (!id || !origem || !caminho || !branch || !base || !commit) return std::nullopt;
  if (!std::regex_match(*commit, commitCompletoAreaParalela())) return std::nullopt;
  if (!referenciaGitSegura(*branch) || !referenciaGitSegura(*base)) return std::nullopt;
  return AreaGitParalela{*id, *origem, *caminho, *branch, *base, *commit};
}

GitParalelo::GitParalelo(ExecutorGitParalelo executar) : executar_(std::move(executar)) {
  if (!executar_) executar_ = executorGitLocal();
}

std::string GitParalelo::slugDoTitulo(const std::string &titulo) {
  static const std::regex kOutros("[^a-z0-9]+");
  static const std::regex kPontas("^-+|-+$");
  std::string slug = std::regex_replace(base::minusculas(titulo), kOutros, "-");
  slug = std::regex_replace(slug, kPontas, "");
  return slug.empty() ? "tarefa" : slug;
}

base::Tarefa<SaidaProcessoGit> GitParalelo::gitEm(GitParalelo eu, std::string pasta,
                                                  std::vector<std::string> argumentos) {
  argumentos.insert(argumentos.begin(), "--no-pager");
  auto t = eu.executar_("git", std::move(argumentos), std::move(pasta));
  co_return co_await std::move(t);
}

base::Tarefa<std::string> GitParalelo::lerEm(GitParalelo eu, std::string pasta, std::vector<std::string> argumentos) {
  auto t = eu.git(std::move(pasta), std::move(argumentos));
  const SaidaProcessoGit r = co_await std::move(t);
  if (r.codigoSaida != 0) throw FalhaGitParalelo("git", base::aparar(r.erros));
  if (saidaGitTruncada(r) || utf8GitInvalido(r)) throw FalhaGitParalelo("saida_git_incompleta");
  co_return base::aparar(r.saida);
}

base::Tarefa<std::string> GitParalelo::operacaoPendenteEm(GitParalelo eu, std::string pasta) {
  for (const auto &[nome, operacao] :
       {std::pair{"MERGE_HEAD", "merge"}, std::pair{"rebase-merge", "rebase"}, std::pair{"rebase-apply", "rebase"}}) {
    auto t = eu.ler(pasta, {"rev-parse", "--path-format=absolute", "--git-path", nome});
    const std::string caminho = co_await std::move(t);
    std::error_code e;
    if (fs::exists(caminho, e)) co_return std::string(operacao);
  }
  co_return std::string();
}

base::Tarefa<void> GitParalelo::limpoEm(GitParalelo eu, std::string pasta) {
  auto t = eu.git(pasta, {"status", "--porcelain=v1", "-z"});
  const SaidaProcessoGit status = co_await std::move(t);
  if (status.codigoSaida != 0) throw FalhaGitParalelo("git", base::aparar(status.erros));
  // Only whether anything changed counts: a status cut at the cap, or not
  // text, still lists changes.
  if (!status.saida.empty()) throw FalhaGitParalelo("alteracoes_pendentes");
  auto p = eu.operacaoPendente(pasta);
  const std::string pendente = co_await std::move(p);
  if (!pendente.empty()) throw FalhaGitParalelo("operacao_pendente");
}

base::Tarefa<void> GitParalelo::exclusivoEm(GitParalelo eu, std::string pasta,
                                            std::function<base::Tarefa<void>()> acao) {
  if (const TokenLockParaleloPtr *token = kChaveLockParalelo.ler(); token && *token && (*token)->preso) {
    const TokenLockParaleloPtr preso = *token;
    auto t = eu.ler(pasta, kDirComum);
    const std::string dir = co_await std::move(t);
    if (!preso->preso || preso->dirComum != dir) throw FalhaGitParalelo("destino_mudou");
    auto dentro = acao();
    co_await std::move(dentro);
    co_return;
  }
  LugarNaFilaParalela lugar;
  auto vez = lugar.aguardar();
  co_await std::move(vez);
  SoltarLockParalelo soltar;
  auto t = eu.ler(pasta, kDirComum);
  const std::string dir = co_await std::move(t);
  const std::string arquivo = (fs::path(dir) / "zerezi-paralelo.lock").string();
  soltar.fd = ::open(arquivo.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (soltar.fd < 0) throw std::system_error(errno, std::generic_category(), arquivo);
  if (::flock(soltar.fd, LOCK_EX | LOCK_NB) != 0) throw std::system_error(errno, std::generic_category(), arquivo);
  soltar.token = std::make_shared<TokenLockParalelo>(TokenLockParalelo{dir, true});
  auto dentro = base::rodarNaZona(kChaveLockParalelo.com(soltar.token), std::move(acao));
  co_await std::move(dentro);
}

base::Tarefa<AreaGitParalela> GitParalelo::criarEm(GitParalelo eu, ConferenciaGitParalela conferir, std::string titulo,
                                                   std::string pastaProjeto, std::string raizAreas,
                                                   std::function<base::Tarefa<void>()> revalidar) {
  AreaGitParalela area;
  auto trabalho = eu.exclusivo(pastaProjeto, [&]() -> base::Tarefa<void> {
    chamarConferencia(conferir);
    if (revalidar) {
      auto r = revalidar();
      co_await std::move(r);
    }
    chamarConferencia(conferir);
    const std::string origem = realParalelo(pastaProjeto);
    auto tTopo = eu.ler(origem, {"rev-parse", "--show-toplevel"});
    const std::string topo = co_await std::move(tTopo);
    if (realParalelo(topo) != origem) throw FalhaGitParalelo("raiz_do_repositorio");
    auto tLimpo = eu.limpo(origem);
    co_await std::move(tLimpo);
    auto tBranch = eu.ler(origem, {"branch", "--show-current"});
    const std::string branchBase = co_await std::move(tBranch);
    if (!referenciaGitSegura(branchBase)) throw FalhaGitParalelo("branch_base");
    auto tCommit = eu.ler(origem, {"rev-parse", "HEAD"});
    const std::string commitBase = co_await std::move(tCommit);
    const std::string id = idDaAreaParalela();
    const std::string branch = "zerezi/" + slugDoTitulo(titulo).substr(0, 40) + "-" + id;
    fs::create_directories(raizAreas);
    const std::string raiz = realParalelo(raizAreas);
    if (raiz == origem || raiz.starts_with(origem + "/")) throw FalhaGitParalelo("raiz_privada");
    const std::string caminho = raiz + "/" + id;
    chamarConferencia(conferir);
    auto tAdd = eu.ler(origem, {"worktree", "add", "-b", branch, caminho, commitBase});
    co_await std::move(tAdd);
    chamarConferencia(conferir);
    area = AreaGitParalela{id, origem, caminho, branch, branchBase, commitBase};
  });
  co_await std::move(trabalho);
  co_return area;
}

base::Tarefa<void> GitParalelo::validarEm(GitParalelo eu, AreaGitParalela area) {
  // A record built by hand must not smuggle an option into git.
  if (!referenciaGitSegura(area.branch) || !std::regex_match(area.commit_base, commitCompletoAreaParalela()))
    throw FalhaGitParalelo("area_divergente");
  auto tBranch = eu.ler(area.caminho, {"branch", "--show-current"});
  std::string branch = co_await std::move(tBranch);
  if (branch.empty()) {
    auto tPendente = eu.operacaoPendente(area.caminho);
    const std::string pendente = co_await std::move(tPendente);
    if (pendente == "rebase") {
      for (const char *estado : {"rebase-merge/head-name", "rebase-apply/head-name"}) {
        auto tCaminho = eu.ler(area.caminho, {"rev-parse", "--path-format=absolute", "--git-path", estado});
        const std::string arquivo = co_await std::move(tCaminho);
        std::error_code e;
        if (!fs::exists(arquivo, e)) continue;
        std::ifstream in(arquivo);
        std::string nome((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        nome = base::aparar(nome);
        if (const auto p = nome.find("refs/heads/"); p != std::string::npos) nome.erase(p, 11);
        branch = nome;
        break;
      }
    }
  }
  auto tComumArea = eu.ler(area.caminho, kDirComum);
  const std::string comumArea = co_await std::move(tComumArea);
  auto tComumOrigem = eu.ler(area.origem, kDirComum);
  const std::string comumOrigem = co_await std::move(tComumOrigem);
  auto tTopo = eu.ler(area.caminho, {"rev-parse", "--show-toplevel"});
  const std::string topo = co_await std::move(tTopo);
  if (branch != area.branch || comumArea != comumOrigem || realParalelo(topo) != realParalelo(area.caminho))
    throw FalhaGitParalelo("area_divergente");
  auto tCommit = eu.ler(area.caminho, {"cat-file", "-e", area.commit_base + "^{commit}"});
  co_await std::move(tCommit);
}

base::Tarefa<void> GitParalelo::validarDestinoEm(GitParalelo eu, AreaGitParalela area) {
  auto t = eu.validar(area);
  co_await std::move(t);
  auto tBranch = eu.ler(area.origem, {"branch", "--show-current"});
  const std::string atual = co_await std::move(tBranch);
  if (atual != area.branch_base) throw FalhaGitParalelo("destino_mudou");
}

base::Tarefa<SaidaProcessoGit> GitParalelo::rebaseEm(GitParalelo eu, AreaGitParalela area,
                                                     ConferenciaGitParalela conferir) {
  SaidaProcessoGit r;
  auto trabalho = eu.exclusivo(area.origem, [&]() -> base::Tarefa<void> {
    auto tDestino = eu.validarDestino(area);
    co_await std::move(tDestino);
    auto tOrigem = eu.limpo(area.origem);
    co_await std::move(tOrigem);
    auto tArea = eu.limpo(area.caminho);
    co_await std::move(tArea);
    auto tHead = eu.ler(area.origem, {"rev-parse", "HEAD"});
    const std::string head = co_await std::move(tHead);
    chamarConferencia(conferir);
    auto t = eu.git(area.caminho, {"rebase", head});
    r = co_await std::move(t);
  });
  co_await std::move(trabalho);
  co_return r;
}

base::Tarefa<SaidaProcessoGit> GitParalelo::integrarEm(GitParalelo eu, AreaGitParalela area,
                                                       ConferenciaGitParalela conferir) {
  SaidaProcessoGit r;
  auto trabalho = eu.exclusivo(area.origem, [&]() -> base::Tarefa<void> {
    auto tDestino = eu.validarDestino(area);
    co_await std::move(tDestino);
    auto tOrigem = eu.limpo(area.origem);
    co_await std::move(tOrigem);
    auto tArea = eu.limpo(area.caminho);
    co_await std::move(tArea);
    auto tHead = eu.ler(area.caminho, {"rev-parse", "HEAD"});
    const std::string head = co_await std::move(tHead);
    chamarConferencia(conferir);
    auto t = eu.git(area.origem, {"merge", "--no-ff", "--no-edit", head});
    r = co_await std::move(t);
  });
  co_await std::move(trabalho);
  co_return r;
}

base::Tarefa<SaidaProcessoGit> GitParalelo::finalizarOperacaoEm(GitParalelo eu, AreaGitParalela area, bool abortar,
                                                                ConferenciaGitParalela conferir, bool noProjeto) {
  SaidaProcessoGit r;
  auto trabalho = eu.exclusivo(area.origem, [&]() -> base::Tarefa<void> {
    auto tDestino = eu.validarDestino(area);
    co_await std::move(tDestino);
    const std::string pasta = noProjeto ? area.origem : area.caminho;
    auto tPendente = eu.operacaoPendente(pasta);
    const std::string operacao = co_await std::move(tPendente);
    if (operacao.empty()) throw FalhaGitParalelo("sem_operacao");
    chamarConferencia(conferir);
    auto t = eu.git(pasta, {operacao, abortar ? "--abort" : "--continue"});
    r = co_await std::move(t);
  });
  co_await std::move(trabalho);
  co_return r;
}

base::Tarefa<SaidaProcessoGit> GitParalelo::git(std::string pasta, std::vector<std::string> argumentos) {
  return gitEm(*this, std::move(pasta), std::move(argumentos));
}

base::Tarefa<std::string> GitParalelo::ler(std::string pasta, std::vector<std::string> argumentos) {
  return lerEm(*this, std::move(pasta), std::move(argumentos));
}

base::Tarefa<std::string> GitParalelo::operacaoPendente(std::string pasta) {
  return operacaoPendenteEm(*this, std::move(pasta));
}

base::Tarefa<void> GitParalelo::limpo(std::string pasta) {
  return limpoEm(*this, std::move(pasta));
}

base::Tarefa<void> GitParalelo::exclusivo(std::string pasta, std::function<base::Tarefa<void>()> acao) {
  return exclusivoEm(*this, std::move(pasta), std::move(acao));
}

base::Tarefa<AreaGitParalela> GitParalelo::criar(ConferenciaGitParalela conferir, std::string titulo,
                                                 std::string pastaProjeto, std::string raizAreas,
                                                 std::function<base::Tarefa<void>()> revalidar) {
  return criarEm(*this, std::move(conferir), std::move(titulo), std::move(pastaProjeto), std::move(raizAreas),
                 std::move(revalidar));
}

base::Tarefa<void> GitParalelo::validar(AreaGitParalela area) {
  return validarEm(*this, std::move(area));
}

namespace {

// The snapshot reads through the area's runner, and only whole text counts.
base::Tarefa<base::ResultadoDeProcesso> processoDaFotografiaParalela(ExecutorGitParalelo executar,
                                                                     std::string programa,
                                                                     std::vector<std::string> argumentos,
                                                                     std::string pasta) {
  auto t = executar(std::move(programa), std::move(argumentos), std::move(pasta));
  SaidaProcessoGit r = co_await std::move(t);
  if (r.truncada || r.utf8Invalido) throw FalhaGitParalelo("saida_git_incompleta");
  base::ResultadoDeProcesso p;
  p.status = r.codigoSaida;
  p.saida = std::move(r.saida);
  p.erros = std::move(r.erros);
  co_return p;
}

} // namespace

base::Tarefa<FotografiaGit> GitParalelo::fotografarEm(GitParalelo eu, AreaGitParalela area) {
  ExecutorGit executar = [ex = eu.executar_](std::string programa, std::vector<std::string> argumentos,
                                             std::string pasta) {
    return processoDaFotografiaParalela(ex, std::move(programa), std::move(argumentos), std::move(pasta));
  };
  const nlohmann::json registro = nlohmann::json::parse(area.toJson().dump());
  auto t = fotografiaGitParalelo(registro, area.caminho, area.origem, std::move(executar));
  co_return co_await std::move(t);
}

base::Tarefa<FotografiaGit> GitParalelo::fotografar(AreaGitParalela area) {
  return fotografarEm(*this, std::move(area));
}

base::Tarefa<void> GitParalelo::executarConfirmadoEm(GitParalelo eu, AreaGitParalela area, std::string assinatura,
                                                     std::function<base::Tarefa<void>()> acao,
                                                     ConferenciaGitParalela conferir,
                                                     std::function<base::Tarefa<void>()> preparar) {
  const std::string origem = area.origem;
  auto trabalho = eu.exclusivo(origem, [&]() -> base::Tarefa<void> {
    chamarConferencia(conferir);
    if (preparar) {
      auto p = preparar();
      co_await std::move(p);
    }
    chamarConferencia(conferir);
    auto tFoto = eu.fotografar(area);
    const FotografiaGit agora = co_await std::move(tFoto);
    chamarConferencia(conferir);
    if (agora.assinatura != assinatura) throw FalhaGitParalelo("destino_mudou");
    auto a = acao();
    co_await std::move(a);
    chamarConferencia(conferir);
  });
  co_await std::move(trabalho);
}

base::Tarefa<void> GitParalelo::executarConfirmado(AreaGitParalela area, std::string assinatura,
                                                   std::function<base::Tarefa<void>()> acao,
                                                   ConferenciaGitParalela conferir,
                                                   std::function<base::Tarefa<void>()> preparar) {
  return executarConfirmadoEm(*this, std::move(area), std::move(assinatura), std::move(acao), std::move(conferir),
                              std::move(preparar));
}

base::Tarefa<void> GitParalelo::validarGravadaEm(GitParalelo eu, std::string areaJson) {
  std::string falha;
  try {
    const auto valor = nlohmann::ordered_json::parse(areaJson, nullptr, false);
    const auto area = AreaGitParalela::deJson(valor);
    if (!area) throw FalhaGitParalelo("area_divergente");
    auto t = eu.validar(*area);
    co_await std::move(t);
  } catch (const base::TarefaCancelada &) {
    throw;
  } catch (const std::exception &e) {
    falha = mensagemGitParalelo(e);
  }
  if (!falha.empty()) throw std::runtime_error(falha);
}

base::Tarefa<void> GitParalelo::validarGravada(std::string areaJson) {
  return validarGravadaEm(*this, std::move(areaJson));
}

base::Tarefa<void> GitParalelo::validarDestino(AreaGitParalela area) {
  return validarDestinoEm(*this, std::move(area));
}

base::Tarefa<SaidaProcessoGit> GitParalelo::rebase(AreaGitParalela area, ConferenciaGitParalela conferir) {
  return rebaseEm(*this, std::move(area), std::move(conferir));
}

base::Tarefa<SaidaProcessoGit> GitParalelo::integrar(AreaGitParalela area, ConferenciaGitParalela conferir) {
  return integrarEm(*this, std::move(area), std::move(conferir));
}

base::Tarefa<SaidaProcessoGit> GitParalelo::finalizarOperacao(AreaGitParalela area, bool abortar,
                                                              ConferenciaGitParalela conferir, bool noProjeto) {
  return finalizarOperacaoEm(*this, std::move(area), abortar, std::move(conferir), noProjeto);
}

} // namespace zerezi
