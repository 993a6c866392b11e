#include "core/ferramentas/git_fluxo.hpp"

#include <glib.h>

#include <algorithm>
#include <regex>
#include <sstream>

#include "base/cancelamento.hpp"
#include "base/texto.hpp"

namespace zerezi {
namespace {

constexpr std::size_t kFluxoLimiteLongo = 120000;

ResultadoGit fluxoRecusa(std::string texto) {
  ResultadoGit r;
  r.texto = std::move(texto);
  return r;
}

bool fluxoTemQuebra(const std::string& texto) { return texto.find('\n') != std::string::npos; }

std::string fluxoEndereco(const std::string& texto) {
  static const std::regex kHttps("https://[^\\s]+");
  std::smatch m;
  return std::regex_search(texto, m, kHttps) ? m.str() : std::string();
}

// A path the model names: never an option, never a climb out of the folder.
bool fluxoCaminhoAceito(const std::string& caminho) {
  return !caminho.starts_with("-") && caminho.find("..") == std::string::npos;
}

} // namespace

FluxoGit::FluxoGit(std::string pasta, HospedagemGit hospedagem, ExecutorGit executor)
    : pasta_(std::move(pasta)), hospedagem_(hospedagem), executor_(std::move(executor)) {
  if (!executor_) executor_ = git_paralelo::executarGitLocal;
}

bool FluxoGit::referenciaValida(const std::string& ref) {
  static const std::regex kForma("^[A-Za-z0-9][A-Za-z0-9._/^~@{}-]{0,79}$");
  return std::regex_match(ref, kForma) && ref.find("..") == std::string::npos;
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
  if (!g_utf8_validate(r.texto.data(), static_cast<gssize>(r.texto.size()), nullptr)) {
    r.utf8Invalido = true;
    r.texto = base::utf8Leniente(r.texto);
  }
  if (base::comprimentoUtf16(r.texto) > passo.limite) {
    r.texto = base::cortarUtf16(r.texto, passo.limite) + "…";
    r.cortado = true;
  }
  r.endereco = fluxoEndereco(r.texto);
  co_return r;
}

base::Tarefa<EstadoGit> FluxoGit::estado() {
  EstadoGit e;
  auto raiz = _rodar({.argumentos = {"rev-parse", "--show-toplevel"}});
  if (!(co_await std::move(raiz)).ok) co_return e;
  auto tBranch = _rodar({.argumentos = {"branch", "--show-current"}});
  const ResultadoGit branch = co_await std::move(tBranch);
  auto tStatus = _rodar({.argumentos = {"status", "--porcelain=v1"}, .limite = kFluxoLimiteLongo, .manterFormato = true});
  const ResultadoGit status = co_await std::move(tStatus);
  auto tRemoto = _rodar({.argumentos = {"remote"}});
  const ResultadoGit remoto = co_await std::move(tRemoto);
  auto tGh = _rodar({.programa = "gh", .argumentos = {"auth", "status"}});
  const ResultadoGit gh = co_await std::move(tGh);
  for (const auto* r : {&branch, &status, &remoto}) {
    // A state read from half an answer would report a clean tree that is not.
    if (!r->ok || r->cortado || r->utf8Invalido) throw FalhaGitParalelo("saida_git_incompleta");
  }
  e.repositorio = true;
  e.branch = base::aparar(branch.texto);
  std::istringstream linhas(status.texto);
  for (std::string l; std::getline(linhas, l);) {
    while (!l.empty() && (l.back() == ' ' || l.back() == '\t' || l.back() == '\r')) l.pop_back();
    if (!l.empty()) e.alterados.push_back(std::move(l));
  }
  e.remoto = remoto.ok && !base::aparar(remoto.texto).empty();
  e.autenticado = gh.ok;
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
  static const std::regex kForma("^[a-zA-Z0-9][a-zA-Z0-9._/-]{0,79}$");
  if (!std::regex_match(nome, kForma) || nome.find("..") != std::string::npos || nome.ends_with("/") ||
      nome.ends_with(".lock"))
    co_return fluxoRecusa("Nome de branch inválido.");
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
  if (base::aparar(assina.texto) == "true") throw FalhaGitParalelo("assinatura_git");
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
  if (!atual.ok || !git_paralelo::referenciaGitSegura(b))
    co_return fluxoRecusa("Crie ou selecione uma branch antes de enviar.");
  auto t = _rodar({.argumentos = {"push", "--set-upstream", "origin", "refs/heads/" + b + ":refs/heads/" + b}});
  auto r = co_await std::move(t);
  co_return r;
}

base::Tarefa<ResultadoGit> FluxoGit::abrirPr(std::string corpo, std::string titulo) {
  titulo = base::aparar(titulo);
  const auto tamanho = base::comprimentoUtf16(titulo);
  if (tamanho < 3 || tamanho > 240) co_return fluxoRecusa("Título da PR inválido.");
  // The "=" forms keep a title or body that starts with "-" a value.
  auto t = _rodar({.programa = "gh",
                   .argumentos = {"pr", "create", "--title=" + titulo, "--body=" + base::aparar(corpo)}});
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

} // namespace zerezi
