#include "core/ferramentas/git/git_fluxo.hpp"

#include <glib.h>

#include <algorithm>
#include <chrono>
#include <coroutine>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "base/cancelamento.hpp"
#include "base/texto.hpp"
#include "data/arquivo_atomico.hpp"

namespace zerezi {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kFluxoLimiteLongo = 120000;
constexpr std::size_t kFluxoLimiteConflito = 240000;
// A listing the flow parses (the changed files, the conflicts) grows with the
// project: it is never cut to the chat's size.
constexpr std::size_t kFluxoLimiteListagem = kLimiteListagemGit;
constexpr std::size_t kFluxoMaiorResolucao = 2097152;

ResultadoGit fluxoRecusa(std::string texto) {
  ResultadoGit r;
  r.texto = std::move(texto);
  return r;
}

// Runs the steps at once; the values come back in order once every one has
// ended, and the first failure is rethrown then.
struct FluxoLadoALado {
  std::vector<std::optional<ResultadoGit>> valores;
  std::exception_ptr falha;
  std::size_t faltam = 0;
  std::coroutine_handle<> aguardando;
  guint retomada = 0;

  ~FluxoLadoALado() {
    if (retomada) g_source_remove(retomada);
  }
  // Resumed from an idle, never inside the step's own frame, which still has
  // to end.
  void terminouUma() {
    if (--faltam != 0 || !aguardando) return;
    retomada = g_idle_add(
        +[](gpointer d) -> gboolean {
          auto* l = static_cast<FluxoLadoALado*>(d);
          l->retomada = 0;
          std::exchange(l->aguardando, {}).resume();
          return G_SOURCE_REMOVE;
        },
        this);
  }
  bool await_ready() const noexcept { return faltam == 0; }
  void await_suspend(std::coroutine_handle<> h) noexcept { aguardando = h; }
  void await_resume() const noexcept {}
};

base::Tarefa<void> fluxoUmDoLado(base::Tarefa<ResultadoGit> passo, std::size_t i, FluxoLadoALado* lado) {
  try {
    lado->valores[i].emplace(co_await std::move(passo));
  } catch (...) {
    if (!lado->falha) lado->falha = std::current_exception();
  }
  lado->terminouUma();
}

base::Tarefa<std::vector<ResultadoGit>> fluxoLadoALado(std::vector<base::Tarefa<ResultadoGit>> passos) {
  FluxoLadoALado lado;
  lado.valores.resize(passos.size());
  lado.faltam = passos.size();
  {
    // The scope goes before `lado`: a step still running when this frame is
    // destroyed is destroyed with it.
    base::EscopoDeTarefas escopo;
    for (std::size_t i = 0; i < passos.size(); ++i)
      escopo.disparar(fluxoUmDoLado(std::move(passos[i]), i, &lado), "passo do git");
    co_await lado;
  }
  if (lado.falha) std::rethrow_exception(lado.falha);
  std::vector<ResultadoGit> r;
  for (auto& v : lado.valores) r.push_back(std::move(*v));
  co_return r;
}

bool fluxoTemQuebra(const std::string& texto) { return texto.find('\n') != std::string::npos; }

// A path the model names: never an option, never a climb out of the folder.
bool fluxoCaminhoAceito(const std::string& caminho) {
  return !caminho.starts_with("-") && caminho.find("..") == std::string::npos;
}

bool fluxoNomeDeBranch(const std::string& nome, int maisCaracteres) {
  static const std::regex kCurto("^[a-zA-Z0-9][a-zA-Z0-9._/-]{0,79}$");
  static const std::regex kLongo("^[a-zA-Z0-9][a-zA-Z0-9._/-]{0,127}$");
  return std::regex_match(nome, maisCaracteres > 79 ? kLongo : kCurto) && nome.find("..") == std::string::npos &&
         !nome.ends_with("/") && !nome.ends_with(".lock");
}

// g_utf8_validate refuses a NUL inside a length, and -z outputs are full of them.
bool fluxoUtf8Valido(const std::string& texto) {
  std::size_t inicio = 0;
  while (inicio <= texto.size()) {
    const auto fim = std::min(texto.find('\0', inicio), texto.size());
    if (!g_utf8_validate(texto.data() + inicio, static_cast<gssize>(fim - inicio), nullptr)) return false;
    inicio = fim + 1;
  }
  return true;
}

bool fluxoSemFalha(const ResultadoGit& r) { return r.ok && !r.truncada && !r.utf8Invalido; }

std::string fluxoTextoJson(const nlohmann::json& o, const char* chave) {
  auto it = o.find(chave);
  if (it == o.end() || it->is_null()) return {};
  if (it->is_string()) return it->get<std::string>();
  return it->dump();
}

std::string fluxoPrimeiroTexto(const nlohmann::json& o, std::initializer_list<const char*> chaves,
                               const char* senao) {
  for (const char* c : chaves) {
    auto it = o.find(c);
    if (it != o.end() && !it->is_null()) return it->is_string() ? it->get<std::string>() : it->dump();
  }
  return senao;
}

std::int64_t fluxoNumeroJson(const nlohmann::json& o, const char* chave) {
  auto it = o.find(chave);
  if (it == o.end() || !it->is_number_integer()) return 0;
  return it->get<std::int64_t>();
}

std::optional<std::string> fluxoLerArquivo(const std::string& caminho) {
  std::ifstream f(caminho, std::ios::binary);
  if (!f) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(f), {});
}

} // namespace

bool CheckPullRequest::terminouBem() const {
  const std::string s = base::minusculasAscii(situacao);
  return s == "success" || s == "pass" || s == "skipping" || s == "skipped";
}

std::optional<std::int64_t> CheckPullRequest::execucaoId() const {
  static const std::regex kExecucao("/actions/runs/([0-9]+)");
  std::smatch m;
  if (!std::regex_search(url, m, kExecucao)) return std::nullopt;
  try {
    return std::stoll(m[1].str());
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

bool EstadoPullRequest::ciAprovada() const {
  return !checks.empty() && std::all_of(checks.begin(), checks.end(), [](const auto& c) { return c.terminouBem(); });
}

FluxoGit::FluxoGit(std::string pasta, HospedagemGit hospedagem, ExecutorGit executor, bool exigirPushConfirmado)
    : pasta_(std::move(pasta)), hospedagem_(hospedagem), executor_(std::move(executor)),
      exigirPushConfirmado_(exigirPushConfirmado) {
  if (!executor_) executor_ = git_paralelo::executarGitLocal;
}

bool FluxoGit::referenciaValida(const std::string& ref) {
  static const std::regex kForma("^[A-Za-z0-9][A-Za-z0-9._/^~@{}-]{0,79}$");
  return std::regex_match(ref, kForma) && ref.find("..") == std::string::npos;
}

std::string FluxoGit::urlNoTexto(const std::string& texto) {
  static const std::regex kHttps("https://[^\\s]+");
  std::smatch m;
  return std::regex_search(texto, m, kHttps) ? m.str() : std::string();
}

std::optional<std::string> FluxoGit::caminhoRelativoSeguro(const std::string& caminho) {
  std::string c = base::aparar(caminho);
  std::replace(c.begin(), c.end(), '\\', '/');
  if (c.empty() || c.front() == '/' || c.find(':') != std::string::npos || c.find('\0') != std::string::npos)
    return std::nullopt;
  std::size_t inicio = 0;
  while (inicio <= c.size()) {
    const auto fim = std::min(c.find('/', inicio), c.size());
    const std::string parte = c.substr(inicio, fim - inicio);
    if (parte.empty() || parte == "." || parte == "..") return std::nullopt;
    std::string nome = base::minusculasAscii(parte);
    while (!nome.empty() && (nome.back() == '.' || nome.back() == ' ')) nome.pop_back();
    if (nome == ".git") return std::nullopt;
    inicio = fim + 1;
  }
  return c;
}

std::string FluxoGit::sugerirMensagem(const EstadoGit& estado) {
  std::string r = "Atualiza ";
  for (std::size_t i = 0; i < estado.arquivos.size() && i < 3; ++i) {
    const auto& a = estado.arquivos[i];
    r += (i ? ", " : "") + (a.size() < 4 ? a : a.substr(3));
  }
  if (base::comprimentoUtf16(r) > 240) r = base::cortarUtf16(r, 240);
  return r;
}

base::Tarefa<ResultadoGit> FluxoGit::_rodar(Passo passo) {
  base::ResultadoDeProcesso p;
  std::string falha;
  bool falhou = false;
  try {
    auto t = executor_(passo.programa, std::move(passo.argumentos), pasta_);
    p = co_await std::move(t);
  } catch (const FalhaGitParalelo&) {
    throw;
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    falhou = true;
    falha = e.what();
  }
  if (falhou) co_return fluxoRecusa(std::move(falha));
  ResultadoGit r;
  r.ok = p.status == 0;
  if (passo.manterFormato && r.ok) {
    r.texto = std::move(p.saida);
  } else {
    std::string junto = std::move(p.saida);
    if (!p.erros.empty()) junto += (junto.empty() ? "" : "\n") + p.erros;
    r.texto = base::aparar(junto);
  }
  if (!fluxoUtf8Valido(r.texto)) {
    r.utf8Invalido = true;
    r.texto = base::utf8Leniente(r.texto);
  }
  r.url = urlNoTexto(r.texto);
  if (base::comprimentoUtf16(r.texto) > passo.limite) {
    r.texto = base::cortarUtf16(r.texto, passo.limite) + "…";
    r.truncada = true;
  }
  co_return r;
}

base::Tarefa<EstadoGit> FluxoGit::estado(bool conferirAutenticacao) {
  EstadoGit e;
  auto raiz = _rodar({.argumentos = {"rev-parse", "--show-toplevel"}});
  if (!(co_await std::move(raiz)).ok) co_return e;
  std::vector<base::Tarefa<ResultadoGit>> passos;
  passos.push_back(_rodar({.argumentos = {"branch", "--show-current"}}));
  passos.push_back(
      _rodar({.argumentos = {"status", "--porcelain=v1"}, .limite = kFluxoLimiteListagem, .manterFormato = true}));
  passos.push_back(_rodar({.argumentos = {"remote"}}));
  if (conferirAutenticacao) passos.push_back(_rodar({.programa = _cli(), .argumentos = {"auth", "status"}}));
  auto tJuntos = fluxoLadoALado(std::move(passos));
  const auto juntos = co_await std::move(tJuntos);
  const ResultadoGit& branch = juntos[0];
  const ResultadoGit& status = juntos[1];
  const ResultadoGit& remoto = juntos[2];
  const bool autenticado = conferirAutenticacao && juntos[3].ok;
  for (const auto* r : {&branch, &status, &remoto}) {
    // A state read from half an answer would report a clean tree that is not.
    if (!fluxoSemFalha(*r)) throw FalhaGitParalelo("saida_git_incompleta");
  }
  e.repositorio = true;
  e.branch = base::aparar(branch.texto);
  std::istringstream linhas(status.texto);
  for (std::string l; std::getline(linhas, l);) {
    while (!l.empty() && (l.back() == ' ' || l.back() == '\t' || l.back() == '\r')) l.pop_back();
    if (!l.empty()) e.arquivos.push_back(std::move(l));
  }
  e.temRemoto = remoto.ok && !base::aparar(remoto.texto).empty();
  e.autenticado = autenticado;
  co_return e;
}

base::Tarefa<ResultadoGit> FluxoGit::diff(bool preparado) {
  Passo p{.argumentos = {"diff", "--no-ext-diff", "--no-textconv", "--unified=3"}, .limite = kFluxoLimiteLongo};
  if (preparado) p.argumentos.push_back("--cached");
  auto t = _rodar(std::move(p));
  auto r = co_await std::move(t);
  co_return r;
}

base::Tarefa<ResultadoGit> FluxoGit::criarBranch(std::string nome) {
  nome = base::aparar(nome);
  if (!fluxoNomeDeBranch(nome, 79)) co_return fluxoRecusa("Nome de branch inválido.");
  auto t = _rodar({.argumentos = {"switch", "-c", nome}});
  auto r = co_await std::move(t);
  co_return r;
}

base::Tarefa<ResultadoGit> FluxoGit::commit(std::string mensagem) {
  mensagem = base::aparar(mensagem);
  const auto tamanho = base::comprimentoUtf16(mensagem);
  if (tamanho < 3 || tamanho > 240 || fluxoTemQuebra(mensagem))
    co_return fluxoRecusa("Use uma mensagem de commit entre 3 e 240 caracteres.");
  auto tAssina = _rodar({.argumentos = {"config", "--bool", "--get", "commit.gpgSign"}});
  const ResultadoGit assina = co_await std::move(tAssina);
  if (assina.ok && base::aparar(assina.texto) == "true") throw FalhaGitParalelo("assinatura_git");
  auto tAdd = _rodar({.argumentos = {"add", "--all"}});
  ResultadoGit add = co_await std::move(tAdd);
  if (!add.ok) co_return add;
  auto t = _rodar({.argumentos = {"commit", "-m", mensagem}});
  auto r = co_await std::move(t);
  co_return r;
}

base::Tarefa<ResultadoGit> FluxoGit::push() {
  auto tBranch = _rodar({.argumentos = {"branch", "--show-current"}});
  const ResultadoGit atual = co_await std::move(tBranch);
  const std::string b = base::aparar(atual.texto);
  if (!fluxoSemFalha(atual) || !git_paralelo::referenciaGitSegura(b))
    co_return fluxoRecusa("Crie ou selecione uma branch antes de enviar.");
  auto t = _rodar({.argumentos = {"push", "--set-upstream", "origin", "refs/heads/" + b + ":refs/heads/" + b}});
  auto r = co_await std::move(t);
  co_return r;
}

base::Tarefa<ResultadoGit> FluxoGit::historico(std::string arquivo, int limite) {
  arquivo = base::aparar(arquivo);
  if (!fluxoCaminhoAceito(arquivo)) co_return fluxoRecusa("Caminho inválido.");
  Passo p{.argumentos = {"log", "--date=short", "--pretty=format:%h %ad %an — %s", "-n",
                         std::to_string(std::clamp(limite, 1, 200))},
          .limite = 20000};
  if (!arquivo.empty()) {
    p.argumentos.push_back("--");
    p.argumentos.push_back(arquivo);
  }
  auto t = _rodar(std::move(p));
  auto r = co_await std::move(t);
  co_return r;
}

base::Tarefa<ResultadoGit> FluxoGit::mostrar(std::string ref) {
  ref = base::aparar(ref);
  if (!referenciaValida(ref)) co_return fluxoRecusa("Referência inválida.");
  // "--" after it: a reference that is also a file name still names the commit.
  auto t = _rodar({.argumentos = {"show", "--stat", "--patch", "--no-ext-diff", "--no-textconv", ref, "--"},
                   .limite = kFluxoLimiteLongo});
  auto r = co_await std::move(t);
  co_return r;
}

base::Tarefa<ResultadoGit> FluxoGit::restaurar(std::vector<std::string> caminhos, std::string origem) {
  std::vector<std::string> nomes;
  for (auto& c : caminhos) {
    std::string aparado = base::aparar(c);
    if (!aparado.empty()) nomes.push_back(std::move(aparado));
  }
  if (nomes.empty())
    co_return fluxoRecusa("Diga quais arquivos restaurar. Restaurar a pasta inteira apagaria também o que a pessoa "
                          "escreveu à mão.");
  for (const auto& n : nomes) {
    if (!fluxoCaminhoAceito(n)) co_return fluxoRecusa("Caminho inválido: " + n);
  }
  origem = base::aparar(origem);
  if (!origem.empty() && !referenciaValida(origem)) co_return fluxoRecusa("Referência inválida.");
  Passo p{.argumentos = {"restore"}};
  if (!origem.empty()) p.argumentos.push_back("--source=" + origem);
  p.argumentos.push_back("--worktree");
  p.argumentos.push_back("--");
  p.argumentos.insert(p.argumentos.end(), nomes.begin(), nomes.end());
  auto t = _rodar(std::move(p));
  auto r = co_await std::move(t);
  co_return r;
}

base::Tarefa<ResultadoGit> FluxoGit::guardar(std::string descricao) {
  descricao = base::aparar(descricao);
  if (base::comprimentoUtf16(descricao) > 120 || fluxoTemQuebra(descricao))
    co_return fluxoRecusa("Descrição longa demais.");
  Passo p{.argumentos = {"stash", "push", "--include-untracked"}};
  if (!descricao.empty()) {
    p.argumentos.push_back("-m");
    p.argumentos.push_back(descricao);
  }
  auto t = _rodar(std::move(p));
  auto r = co_await std::move(t);
  co_return r;
}

base::Tarefa<ResultadoGit> FluxoGit::retomarGuardado() {
  auto t = _rodar({.argumentos = {"stash", "pop"}});
  auto r = co_await std::move(t);
  co_return r;
}

base::Tarefa<ResultadoGit> FluxoGit::guardados() {
  auto t = _rodar({.argumentos = {"stash", "list"}, .limite = 8000});
  auto r = co_await std::move(t);
  co_return r;
}

// ---- conflicts ----

base::Tarefa<std::vector<std::string>> FluxoGit::conflitos() {
  auto t = _rodar({.argumentos = {"diff", "--name-only", "--diff-filter=U", "-z"},
                   .limite = kFluxoLimiteListagem,
                   .manterFormato = true});
  const ResultadoGit r = co_await std::move(t);
  std::vector<std::string> caminhos;
  if (!fluxoSemFalha(r)) co_return caminhos;
  std::size_t inicio = 0;
  while (inicio < r.texto.size()) {
    const auto fim = std::min(r.texto.find('\0', inicio), r.texto.size());
    if (fim > inicio) caminhos.push_back(r.texto.substr(inicio, fim - inicio));
    inicio = fim + 1;
  }
  co_return caminhos;
}

base::Tarefa<std::optional<ConteudoConflitoGit>> FluxoGit::carregarConflito(std::string caminho) {
  const auto limpo = caminhoRelativoSeguro(caminho);
  if (!limpo) co_return std::nullopt;
  auto tLista = conflitos();
  const auto lista = co_await std::move(tLista);
  if (std::find(lista.begin(), lista.end(), *limpo) == lista.end()) co_return std::nullopt;
  std::vector<base::Tarefa<ResultadoGit>> passos;
  for (int i = 0; i < 3; ++i)
    passos.push_back(_rodar({.argumentos = {"show", ":" + std::to_string(i + 1) + ":" + *limpo},
                             .limite = kFluxoLimiteConflito,
                             .manterFormato = true}));
  auto tEstagios = fluxoLadoALado(std::move(passos));
  const auto estagios = co_await std::move(tEstagios);
  for (const auto& e : estagios) {
    // A NUL marks a binary file, which no text editor can resolve.
    if (e.truncada || e.utf8Invalido || (e.ok && e.texto.find('\0') != std::string::npos)) co_return std::nullopt;
  }
  if (!estagios[1].ok || !estagios[2].ok) co_return std::nullopt;
  co_return ConteudoConflitoGit{*limpo, estagios[0].ok ? estagios[0].texto : std::string(), estagios[1].texto,
                                estagios[2].texto};
}

base::Tarefa<void> FluxoGit::_aplicarModo(std::string caminho, std::optional<unsigned> modo) {
  if (!modo) co_return;
  char octal[8];
  g_snprintf(octal, sizeof octal, "%o", *modo);
  auto t = git_paralelo::executarGitLocal("/bin/chmod", {octal, "--", caminho}, pasta_);
  const auto r = co_await std::move(t);
  if (r.status != 0) throw FalhaGitParalelo("permissoes_git");
}

base::Tarefa<ResultadoGit> FluxoGit::resolverConflito(std::string caminho, std::string conteudo) {
  const auto limpo = caminhoRelativoSeguro(caminho);
  bool marcador = false;
  {
    std::istringstream linhas(conteudo);
    for (std::string l; std::getline(linhas, l);)
      if (l.starts_with("<<<<<<<") || l.starts_with("=======") || l.starts_with(">>>>>>>")) marcador = true;
  }
  if (!limpo || base::comprimentoUtf16(conteudo) > kFluxoMaiorResolucao || marcador)
    co_return fluxoRecusa("Arquivo ou resultado de conflito inválido.");
  auto tLista = conflitos();
  const auto lista = co_await std::move(tLista);
  if (std::find(lista.begin(), lista.end(), *limpo) == lista.end())
    co_return fluxoRecusa("O arquivo não está marcado como conflito pelo Git.");
  auto tConteudo = carregarConflito(*limpo);
  if (!(co_await std::move(tConteudo)))
    co_return fluxoRecusa("Conflito binário ou incompleto. Resolva com uma ferramenta apropriada.");

  // The target must stay inside the folder whatever links lie on the way.
  const fs::path alvo = fs::path(pasta_) / *limpo;
  std::error_code erro;
  const fs::path real = fs::canonical(pasta_, erro);
  fs::path acima = alvo.parent_path();
  while (!fs::exists(acima, erro) && acima.has_parent_path() && acima != acima.parent_path()) acima = acima.parent_path();
  const fs::path acimaReal = fs::canonical(acima, erro);
  const auto rel = acimaReal.lexically_relative(real);
  const bool dentro = !real.empty() && !acimaReal.empty() && !rel.empty() && *rel.begin() != "..";
  if (!dentro || fs::is_symlink(fs::symlink_status(alvo, erro)))
    co_return fluxoRecusa("Caminho de conflito fora do projeto.");

  const auto anterior = fluxoLerArquivo(alvo.string());
  std::optional<unsigned> modo;
  if (anterior) modo = static_cast<unsigned>(fs::status(alvo, erro).permissions() & fs::perms::mask) & 0777u;
  const std::string novos = conteudo;
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
  auto tPasta = _rodar({.argumentos = {"rev-parse", "--path-format=absolute", "--git-path", "zerezi-conflicts"},
                        .limite = 20000});
  const ResultadoGit pastaDeCopias = co_await std::move(tPasta);
  if (!pastaDeCopias.ok) co_return pastaDeCopias;
  const std::string copia =
      (fs::path(base::aparar(pastaDeCopias.texto)) / std::to_string(micros) / *limpo).string();

  // Puts the previous file back unless someone wrote over the result since.
  auto restaurarOriginal = [this, alvo, anterior, novos, modo]() -> base::Tarefa<void> {
    const auto agora = fluxoLerArquivo(alvo.string());
    if (agora && *agora != novos) co_return;
    std::error_code e;
    if (!anterior) {
      fs::remove(alvo, e);
      co_return;
    }
    auto g = ArquivoAtomico::gravarBytes(alvo.string(), std::vector<std::uint8_t>(anterior->begin(), anterior->end()));
    co_await std::move(g);
    auto m = _aplicarModo(alvo.string(), modo);
    co_await std::move(m);
  };

  std::exception_ptr falha;
  ResultadoGit add;
  try {
    if (anterior) {
      auto g = ArquivoAtomico::gravarBytes(copia, std::vector<std::uint8_t>(anterior->begin(), anterior->end()));
      co_await std::move(g);
      auto m = _aplicarModo(copia, modo);
      co_await std::move(m);
    }
    auto g = ArquivoAtomico::gravarTexto(alvo.string(), conteudo);
    co_await std::move(g);
    auto m = _aplicarModo(alvo.string(), modo);
    co_await std::move(m);
    auto t = _rodar({.argumentos = {"add", "--", *limpo}});
    add = co_await std::move(t);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    falha = std::current_exception();
  }
  if (falha) {
    auto volta = restaurarOriginal();
    co_await std::move(volta);
    try {
      std::rethrow_exception(falha);
    } catch (const FalhaGitParalelo&) {
      throw;
    } catch (const std::exception& e) {
      co_return fluxoRecusa(e.what());
    }
  }
  if (!add.ok) {
    auto volta = restaurarOriginal();
    co_await std::move(volta);
    co_return add;
  }
  ResultadoGit r;
  r.ok = true;
  r.texto = "Conflito resolvido e marcado no Git. Backup: " + copia;
  co_return r;
}

// ---- pull and merge requests ----

base::Tarefa<std::optional<std::string>> FluxoGit::_branchAtualDaPr() {
  auto t = _rodar({.argumentos = {"branch", "--show-current"}});
  const ResultadoGit r = co_await std::move(t);
  const std::string b = base::aparar(r.texto);
  if (!fluxoSemFalha(r) || !git_paralelo::referenciaGitSegura(b)) co_return std::nullopt;
  co_return b;
}

base::Tarefa<bool> FluxoGit::_pushConfirmado(std::string) {
  std::vector<std::vector<std::string>> passos = {{"branch", "--show-current"},
                                                  {"rev-parse", "HEAD"},
                                                  {"rev-parse", "@{upstream}"},
                                                  {"rev-parse", "--symbolic-full-name", "@{upstream}"}};
  std::vector<std::string> textos;
  for (auto& args : passos) {
    auto t = _rodar({.argumentos = std::move(args)});
    const ResultadoGit r = co_await std::move(t);
    if (!fluxoSemFalha(r)) co_return false;
    textos.push_back(base::aparar(r.texto));
  }
  static const std::regex kCommit("^([0-9a-fA-F]{40}|[0-9a-fA-F]{64})$");
  co_return git_paralelo::referenciaGitSegura(textos[0]) && textos[3] == "refs/remotes/origin/" + textos[0] &&
      std::regex_match(textos[1], kCommit) && textos[1] == textos[2];
}

base::Tarefa<ResultadoGit> FluxoGit::abrirPr(std::string corpo, std::string titulo) {
  titulo = base::aparar(titulo);
  corpo = base::aparar(corpo);
  const auto tamanho = base::comprimentoUtf16(titulo);
  if (tamanho < 3 || tamanho > 240) co_return fluxoRecusa("Título da PR inválido.");
  if (hospedagem_ == HospedagemGit::gitlab && corpo == "-") co_return fluxoRecusa("Descrição da PR inválida.");
  std::optional<std::string> branch;
  if (exigirPushConfirmado_) {
    auto tBranch = _branchAtualDaPr();
    branch = co_await std::move(tBranch);
    bool enviado = false;
    if (branch) {
      auto tConf = _pushConfirmado(*branch);
      enviado = co_await std::move(tConf);
    }
    if (!enviado) co_return fluxoRecusa("Confirme o push da branch antes de criar a PR.");
  }
  // The "=" forms keep a title or body that starts with "-" a value.
  Passo p{.programa = _cli()};
  if (hospedagem_ == HospedagemGit::gitlab) {
    p.argumentos = {"mr", "create", "--yes", "--push=false"};
    if (branch) p.argumentos.push_back("--source-branch=" + *branch);
    p.argumentos.push_back("--title=" + titulo);
    p.argumentos.push_back("--description=" + corpo);
  } else {
    p.argumentos = {"pr", "create"};
    if (branch) p.argumentos.push_back("--head=" + *branch);
    p.argumentos.push_back("--title=" + titulo);
    p.argumentos.push_back("--body=" + corpo);
  }
  auto t = _rodar(std::move(p));
  auto r = co_await std::move(t);
  co_return r;
}

EstadoPullRequest FluxoGit::lerPullRequest(const std::string& json, HospedagemGit hospedagem) {
  EstadoPullRequest e;
  try {
    const auto o = nlohmann::json::parse(json);
    if (!o.is_object()) return {};
    if (hospedagem == HospedagemGit::gitlab) {
      e.numero = fluxoNumeroJson(o, "iid");
      e.url = fluxoTextoJson(o, "web_url");
      e.estado = fluxoTextoJson(o, "state");
      e.mesclavel = fluxoPrimeiroTexto(o, {"detailed_merge_status", "merge_status"}, "");
      auto p = o.find("head_pipeline");
      if (p != o.end() && p->is_object())
        e.checks.push_back({"Pipeline", fluxoTextoJson(*p, "status"), fluxoTextoJson(*p, "web_url")});
    } else {
      e.numero = fluxoNumeroJson(o, "number");
      e.url = fluxoTextoJson(o, "url");
      e.estado = fluxoTextoJson(o, "state");
      e.revisao = fluxoTextoJson(o, "reviewDecision");
      e.mesclavel = fluxoTextoJson(o, "mergeable");
      auto lista = o.find("statusCheckRollup");
      if (lista != o.end() && lista->is_array()) {
        for (const auto& c : *lista) {
          if (!c.is_object()) continue;
          e.checks.push_back({fluxoPrimeiroTexto(c, {"name", "context"}, "Check"),
                              fluxoPrimeiroTexto(c, {"conclusion", "state", "status"}, ""),
                              fluxoPrimeiroTexto(c, {"detailsUrl", "targetUrl"}, "")});
        }
      }
    }
  } catch (const std::exception&) {
    return {};
  }
  e.existe = true;
  return e;
}

base::Tarefa<EstadoPullRequest> FluxoGit::pullRequestAtual() {
  auto tBranch = _branchAtualDaPr();
  const auto branch = co_await std::move(tBranch);
  if (!branch) co_return EstadoPullRequest{};
  Passo p{.programa = _cli(), .limite = kFluxoLimiteLongo, .manterFormato = true};
  if (hospedagem_ == HospedagemGit::gitlab)
    p.argumentos = {"mr", "view", *branch, "--output", "json"};
  else
    p.argumentos = {"pr", "view", *branch, "--json",
                    "number,url,state,reviewDecision,mergeable,baseRefName,headRefName,statusCheckRollup"};
  auto t = _rodar(std::move(p));
  const ResultadoGit r = co_await std::move(t);
  if (!r.ok || r.truncada || base::aparar(r.texto).empty()) co_return EstadoPullRequest{};
  co_return lerPullRequest(r.texto, hospedagem_);
}

base::Tarefa<ResultadoGit> FluxoGit::comentarPr(std::string comentario) {
  comentario = base::aparar(comentario);
  const auto tamanho = base::comprimentoUtf16(comentario);
  if (tamanho < 3 || tamanho > 10000) co_return fluxoRecusa("Comentário precisa ter entre 3 e 10000 caracteres.");
  auto tBranch = _branchAtualDaPr();
  const auto branch = co_await std::move(tBranch);
  if (!branch) co_return fluxoRecusa("Confira a branch antes de confirmar.");
  Passo p{.programa = _cli()};
  if (hospedagem_ == HospedagemGit::gitlab)
    p.argumentos = {"mr", "note", *branch, "--message=" + comentario};
  else
    p.argumentos = {"pr", "comment", *branch, "--body=" + comentario};
  auto t = _rodar(std::move(p));
  auto r = co_await std::move(t);
  co_return r;
}

base::Tarefa<ResultadoGit> FluxoGit::comentarLinhaPr(std::string caminho, std::string comentario, int linha) {
  caminho = base::aparar(caminho);
  std::replace(caminho.begin(), caminho.end(), '\\', '/');
  comentario = base::aparar(comentario);
  bool caminhoOk = !caminho.empty() && caminho.front() != '/';
  for (std::size_t inicio = 0; caminhoOk && inicio <= caminho.size();) {
    const auto fim = std::min(caminho.find('/', inicio), caminho.size());
    if (caminho.compare(inicio, fim - inicio, "..") == 0) caminhoOk = false;
    inicio = fim + 1;
  }
  const auto tamanho = base::comprimentoUtf16(comentario);
  if (!caminhoOk || linha <= 0 || tamanho < 3 || tamanho > 10000)
    co_return fluxoRecusa("Arquivo, linha ou comentário inválido.");
  auto tBranch = _branchAtualDaPr();
  const auto branch = co_await std::move(tBranch);
  if (!branch) co_return fluxoRecusa("Confira a branch antes de confirmar.");
  auto tPr = _rodar({.programa = "gh", .argumentos = {"pr", "view", *branch, "--json", "number,headRefOid"},
                     .limite = 8000, .manterFormato = true});
  const ResultadoGit pr = co_await std::move(tPr);
  if (!pr.ok) co_return pr;
  auto tRepo = _rodar({.programa = "gh", .argumentos = {"repo", "view", "--json", "nameWithOwner"}, .limite = 8000,
                       .manterFormato = true});
  const ResultadoGit repo = co_await std::move(tRepo);
  if (!repo.ok) co_return repo;
  std::int64_t numero = 0;
  std::string cabeca, nome;
  try {
    const auto a = nlohmann::json::parse(pr.texto);
    const auto b = nlohmann::json::parse(repo.texto);
    if (!a.is_object() || !b.is_object()) throw std::runtime_error("JSON inesperado");
    numero = fluxoNumeroJson(a, "number");
    cabeca = fluxoTextoJson(a, "headRefOid");
    nome = fluxoTextoJson(b, "nameWithOwner");
  } catch (const std::exception& e) {
    co_return fluxoRecusa(e.what());
  }
  // The repository name and head come from the server: they only ever fill
  // the API path and typed fields, never an option of their own.
  static const std::regex kNome("^[A-Za-z0-9._-]+/[A-Za-z0-9._-]+$");
  static const std::regex kCabeca("^[0-9a-fA-F]{40}([0-9a-fA-F]{24})?$");
  if (numero <= 0 || !std::regex_match(cabeca, kCabeca) || !std::regex_match(nome, kNome))
    co_return fluxoRecusa("PR sem identidade completa.");
  auto t = _rodar({.programa = "gh",
                   .argumentos = {"api", "repos/" + nome + "/pulls/" + std::to_string(numero) + "/comments", "--method",
                                  "POST", "-f", "body=" + comentario, "-f", "commit_id=" + cabeca, "-f",
                                  "path=" + caminho, "-F", "line=" + std::to_string(linha), "-f", "side=RIGHT"},
                   .limite = 12000});
  auto r = co_await std::move(t);
  co_return r;
}

base::Tarefa<ResultadoGit> FluxoGit::diffDaPr() {
  auto tBranch = _branchAtualDaPr();
  const auto branch = co_await std::move(tBranch);
  if (!branch) co_return fluxoRecusa("Confira a branch antes de confirmar.");
  Passo p{.programa = _cli(), .limite = kFluxoLimiteLongo};
  p.argumentos = {hospedagem_ == HospedagemGit::gitlab ? "mr" : "pr", "diff", *branch};
  auto t = _rodar(std::move(p));
  auto r = co_await std::move(t);
  co_return r;
}

base::Tarefa<ResultadoGit> FluxoGit::mesclarPr(std::string estrategia) {
  estrategia = base::minusculasAscii(base::aparar(estrategia));
  if (estrategia != "merge" && estrategia != "squash" && estrategia != "rebase")
    co_return fluxoRecusa("Estratégia de merge inválida.");
  auto tBranch = _branchAtualDaPr();
  const auto branch = co_await std::move(tBranch);
  if (!branch) co_return fluxoRecusa("Confira a branch antes de confirmar.");
  auto t = _rodar({.programa = "gh", .argumentos = {"pr", "merge", *branch, "--" + estrategia}});
  auto r = co_await std::move(t);
  co_return r;
}

base::Tarefa<ResultadoGit> FluxoGit::reexecutarCheck(CheckPullRequest check) {
  const auto id = check.execucaoId();
  if (!id || check.terminouBem()) co_return fluxoRecusa("Este check não possui uma execução falha reexecutável.");
  auto t = _rodar({.programa = "gh", .argumentos = {"run", "rerun", std::to_string(*id), "--failed"}});
  auto r = co_await std::move(t);
  co_return r;
}

base::Tarefa<ResultadoGit> FluxoGit::atualizarComBase(std::string base_) {
  base_ = base::aparar(base_);
  if (!fluxoNomeDeBranch(base_, 127)) co_return fluxoRecusa("Branch base inválida.");
  auto tFetch = _rodar({.argumentos = {"fetch", "origin", base_}});
  ResultadoGit fetch = co_await std::move(tFetch);
  if (!fetch.ok) co_return fetch;
  auto t = _rodar({.argumentos = {"rebase", "origin/" + base_}, .limite = 20000});
  auto r = co_await std::move(t);
  co_return r;
}

} // namespace zerezi
