#include "core/isolamento_git/isolamento_git.hpp"

#include <glib.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <sstream>

#include "base/processo.hpp"
#include "base/texto.hpp"
#include "core/git/git_paralelo.hpp"
#include "core/git_paralelo/alinhamento_worktree.hpp"
#include "core/git_paralelo/git_paralelo.hpp"
#include "core/isolamento_git/isolamento_git_privado.hpp"
#include "core/permissoes/contexto_de_edicao.hpp"
#include "plataforma/pastas_padrao.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace fs = std::filesystem;

namespace isolamento {

std::string absolutoNormalizado(const std::string& caminho) {
  std::error_code ec;
  fs::path p = fs::absolute(caminho, ec);
  if (ec) p = caminho;
  std::string r = p.lexically_normal().string();
  while (r.size() > 1 && r.back() == '/') r.pop_back();
  return r;
}

std::string sha256Hex(std::string_view dados) {
  gchar* h = g_compute_checksum_for_data(G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(dados.data()), dados.size());
  std::string r(h);
  g_free(h);
  return r;
}

std::string lerInteiro(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) throw fs::filesystem_error("não foi possível ler", p, std::make_error_code(std::errc::io_error));
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string minusculasComBarras(std::string s) {
  for (auto& c : s) {
    if (c == '\\') c = '/';
    c = static_cast<char>(g_ascii_tolower(c));
  }
  return s;
}

bool projetoLocal(const Projeto& p) { return p.onde != OndeMora::ssh && p.onde != OndeMora::rede; }

bool pastaExiste(const std::string& caminho) {
  std::error_code ec;
  return fs::is_directory(caminho, ec);
}

bool dentroDe(const std::string& raiz, const std::string& caminho) {
  const fs::path relativo = fs::path(caminho).lexically_relative(raiz);
  return !relativo.empty() && *relativo.begin() != ".." && relativo != ".";
}

void escreverPorTroca(const fs::path& destino, std::string_view dados) {
  const fs::path tmp = destino.string() + ".zerezi-" + std::to_string(g_get_real_time()) + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(dados.data(), static_cast<std::streamsize>(dados.size()));
    out.flush();
    if (!out) throw fs::filesystem_error("não foi possível gravar", tmp, std::make_error_code(std::errc::io_error));
  }
  fs::rename(tmp, destino);
}

void copiarPorTroca(const fs::path& origem, const fs::path& destino, const std::string& sufixo) {
  const fs::path tmp = destino.string() + sufixo + std::to_string(g_get_real_time()) + ".tmp";
  fs::copy_file(origem, tmp, fs::copy_options::overwrite_existing);
  fs::rename(tmp, destino);
}

} // namespace isolamento

using namespace isolamento;

// ---- the area ----

std::string AreaIsoladaDeTarefa::rotulo() const { return fs::path(caminho).filename().string(); }

Projeto AreaIsoladaDeTarefa::projeto() const {
  Projeto p;
  p.nome = origem.nome;
  p.onde = origem.onde;
  p.host = origem.host;
  p.usuario = origem.usuario;
  p.porta = origem.porta;
  p.dono = origem.dono;
  p.chave = origem.chave;
  p.ficha = origem.ficha;
  p.caminho = caminho;
  return p;
}

std::string AreaIsoladaDeTarefa::noProjetoReal(const std::string& texto) const {
  if (texto.empty() || caminho.empty()) return texto;
  std::string r;
  std::size_t de = 0;
  for (std::size_t achou; (achou = texto.find(caminho, de)) != std::string::npos; de = achou + caminho.size())
    r += texto.substr(de, achou - de) + raizReal;
  return r + texto.substr(de);
}

// ---- preparation ----

std::string IsolamentoGit::resolverRaiz(const std::string& raizWorktrees) {
  const std::string aparada = base::aparar(raizWorktrees);
  if (!aparada.empty()) return absolutoNormalizado(aparada);
  return (fs::path(plataforma::pastaDeSuporteDoAplicativo()) / "areas_de_tarefa").string();
}

std::string IsolamentoGit::_nomeSeguro(const std::string& idDaTarefa) {
  std::string r;
  for (char c : idDaTarefa) r += g_ascii_isalnum(c) || c == '_' || c == '-' ? c : '-';
  if (r.empty()) return "tarefa";
  return r.substr(0, 32);
}

std::string IsolamentoGit::_absolutoGit(const std::string& base, const std::string& caminho) {
  if (fs::path(caminho).is_absolute()) return caminho;
  return (fs::path(base) / caminho).lexically_normal().string();
}

std::string IsolamentoGit::_nomeDaArea(const std::string& idDaTarefa, const std::string& texto) {
  return _nomeSeguro(idDaTarefa) + "-" + sha256Hex(texto).substr(0, 16) + "-" + std::to_string(g_get_real_time());
}

std::optional<std::string> IsolamentoGit::destinoRealLegado(const std::string& caminho, const std::string& areaAntiga,
                                                            const std::string& raizReal) {
  const std::string c = base::aparar(caminho), a = base::aparar(areaAntiga), r = base::aparar(raizReal);
  if (c.empty() || a.empty() || r.empty()) return std::nullopt;
  const std::string alvo = absolutoNormalizado(c), area = absolutoNormalizado(a), real = absolutoNormalizado(r);
  if (!dentroDe(area, alvo)) return std::nullopt;
  const std::string destino = absolutoNormalizado((fs::path(real) / fs::path(alvo).lexically_relative(area)).string());
  if (!dentroDe(real, destino)) return std::nullopt;
  return destino;
}

base::Tarefa<ResultadoGitDaArea> IsolamentoGit::_git(std::string pasta, std::vector<std::string> argumentos) {
  ResultadoGitDaArea r;
  try {
    auto rodar = git_paralelo::executarGitLocal("git", std::move(argumentos), std::move(pasta));
    const auto p = co_await std::move(rodar);
    r.codigo = p.status;
    r.ok = p.status == 0;
    r.saida = base::aparar(p.saida + p.erros);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    r.ok = false;
    r.codigo.reset();
    // The runner's codes ("saida_git_grande") as the sentence the person reads.
    r.saida = mensagemGitParalelo(e);
  }
  co_return r;
}

base::Tarefa<void> IsolamentoGit::_buscarUpstreamSemBloquear(std::string raiz) {
  auto remotos = _git(raiz, {"remote"});
  const auto r = co_await std::move(remotos);
  if (!r.ok || r.saida.empty()) co_return;
  // Its own short deadline: a network that hangs must not hold the turn.
  base::Cancelamento prazo;
  auto* parar = new base::Cancelamento(prazo);
  const guint fonte = g_timeout_add_seconds_full(
      G_PRIORITY_DEFAULT, 12,
      +[](gpointer p) {
        static_cast<base::Cancelamento*>(p)->cancelar();
        return G_SOURCE_REMOVE;
      },
      parar, [](gpointer p) { delete static_cast<base::Cancelamento*>(p); });
  std::vector<std::string> argv{"git"};
  for (auto& o : git_paralelo::opcoesEndurecidas({}, {})) argv.push_back(std::move(o));
  for (const char* a : {"fetch", "--all", "--prune"}) argv.emplace_back(a);
  base::OpcoesDeProcesso opcoes;
  opcoes.diretorio = raiz;
  opcoes.ambiente = {{"GIT_TERMINAL_PROMPT", "0"}, {"GIT_ASKPASS", ""}, {"SSH_ASKPASS", ""}};
  try {
    auto buscar = base::executarProcesso(std::move(argv), std::move(opcoes), prazo);
    co_await std::move(buscar);
  } catch (const std::exception& e) {
    g_debug("[isolamento-git] fetch ignorado: %s", e.what());
  }
  if (!prazo.cancelado()) g_source_remove(fonte);
}

base::Tarefa<std::shared_ptr<AreaIsoladaDeTarefa>> IsolamentoGit::preparar(Projeto projeto, std::string idDaTarefa,
                                                                           bool buscarUpstream, std::int64_t limite,
                                                                           bool limpezaAutomatica,
                                                                           std::string raizWorktrees) {
  if (!projetoLocal(projeto)) co_return nullptr;
  const std::string real = absolutoNormalizado(projeto.caminho);
  if (!pastaExiste(real)) co_return nullptr;
  const std::string raiz = resolverRaiz(raizWorktrees);
  if (limpezaAutomatica) {
    auto limpar = limparAntigas(raiz, limite);
    co_await std::move(limpar);
  }
  auto copia = [&]() -> base::Tarefa<std::shared_ptr<AreaIsoladaDeTarefa>> {
    auto preparar = AreaIsoladaCopia::preparar(projeto, idDaTarefa, raizWorktrees);
    co_return co_await std::move(preparar);
  };
  auto topo = _git(real, {"rev-parse", "--show-toplevel"});
  const auto t = co_await std::move(topo);
  if (!t.ok || absolutoNormalizado(t.saida) != real) co_return co_await copia();
  // One status run answers both whether the project is clean and its HEAD:
  // its "# " lines are headers, every other line a change. A fetch moves no
  // HEAD, so the commit read here is the one the worktree gets.
  auto estado = _git(real, {"status", "--porcelain=v2", "--branch", "--no-ahead-behind"});
  const auto s = co_await std::move(estado);
  if (!s.ok) co_return co_await copia();
  std::string cabeca;
  bool limpo = true;
  std::istringstream linhas(s.saida);
  for (std::string linha; std::getline(linhas, linha);) {
    if (linha.starts_with("# branch.oid ")) cabeca = base::aparar(linha.substr(13));
    else if (!linha.starts_with("# ") && !base::aparar(linha).empty()) limpo = false;
  }
  if (!limpo) co_return co_await copia();
  ContextoDeEdicao::conferir();
  if (buscarUpstream) {
    auto buscar = _buscarUpstreamSemBloquear(real);
    co_await std::move(buscar);
  }
  if (cabeca.empty() || cabeca == "(initial)") co_return nullptr;
  auto area = std::make_shared<AreaIsoladaGit>();
  area->origem = projeto;
  area->raizReal = real;
  area->commitBase = cabeca;
  area->caminho = (fs::path(raiz) / _nomeDaArea(idDaTarefa, real + "|" + idDaTarefa)).string();
  area->uso = std::make_unique<UsoDaArea>(area->caminho);
  fs::create_directories(raiz);
  // The project's photograph is taken while git writes the worktree: both
  // only read the project. One reader is enough to finish before git does,
  // and leaves git a core of its own on a small machine.
  auto fotoFutura = std::make_shared<std::future<FotoArquivosRuntime>>(std::async(std::launch::async, [real] {
    return FotoArquivosRuntime::capturarAqui(real, FotoArquivosRuntime::Leitura::umLeitor);
  }));
  // Detached: the person's branch and HEAD stay where they are.
  auto criar = _git(real, {"worktree", "add", "--detach", area->caminho, cabeca});
  const auto c = co_await std::move(criar);
  auto esperarFoto = base::emTrabalhador([fotoFutura]() -> std::pair<std::optional<FotoArquivosRuntime>, std::string> {
    try {
      // Both members named, so the pair moves the photograph in: `{}` would
      // pick the copying constructor.
      return {std::optional<FotoArquivosRuntime>(fotoFutura->get()), std::string()};
    } catch (const std::exception& e) {
      return {std::nullopt, e.what()};
    }
  });
  auto foto = co_await std::move(esperarFoto);
  if (!c.ok) throw std::runtime_error("Não foi possível criar a área isolada: " + c.saida);
  if (!foto.first) throw std::runtime_error(zerezi::t(foto.second));
  ContextoDeEdicao::conferir();
  FotoArquivosRuntime fotoDoProjeto = std::move(*foto.first);
  // git wrote HEAD's bytes; the project may differ from them (filters,
  // line endings, modes), and the turn must start from what the person has.
  auto alinhar = alinharAreaAoProjeto(real, area->caminho, projeto, fotoDoProjeto);
  area->fotoDaArea = co_await std::move(alinhar);
  ContextoDeEdicao::conferir();
  area->modosDoProjeto = fotoDoProjeto.modos;
  area->fotoDoProjeto = std::move(fotoDoProjeto);
  co_return area;
}

// ---- listing and clean-up ----

base::Tarefa<std::vector<WorktreeGerenciada>> IsolamentoGit::listar(std::string raiz) {
  const std::string aparada = base::aparar(raiz);
  const std::string pasta = aparada.empty() ? resolverRaiz("") : absolutoNormalizado(aparada);
  std::vector<WorktreeGerenciada> r;
  if (!pastaExiste(pasta)) co_return r;
  std::vector<fs::path> entradas;
  for (const auto& e : fs::directory_iterator(pasta)) {
    if (e.is_symlink() || !e.is_directory()) continue;
    entradas.push_back(e.path());
  }
  for (const auto& p : entradas) {
    WorktreeGerenciada w;
    w.caminho = p.string();
    auto estado = _git(w.caminho, {"status", "--porcelain=v1"});
    const auto s = co_await std::move(estado);
    auto comum = _git(w.caminho, {"rev-parse", "--git-common-dir"});
    const auto c = co_await std::move(comum);
    struct stat st {};
    if (::stat(w.caminho.c_str(), &st) == 0) w.modificadaEm = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
    w.preservada = !s.ok || !s.saida.empty();
    w.worktreeGit = c.ok && absolutoNormalizado(_absolutoGit(w.caminho, c.saida)) != w.caminho + "/.git";
    r.push_back(std::move(w));
  }
  std::stable_sort(r.begin(), r.end(),
                   [](const WorktreeGerenciada& a, const WorktreeGerenciada& b) { return a.modificadaEm > b.modificadaEm; });
  co_return r;
}

base::Tarefa<int> IsolamentoGit::limparAntigas(std::string raiz, std::int64_t limite) {
  const std::int64_t manter = limite <= 0 ? 15 : std::clamp<std::int64_t>(limite, 1, 100);
  auto listagem = listar(raiz);
  auto todas = co_await std::move(listagem);
  std::vector<WorktreeGerenciada> limpas;
  for (auto& w : todas)
    if (!w.preservada) limpas.push_back(std::move(w));
  if (manter >= static_cast<std::int64_t>(limpas.size())) co_return 0;
  int removidas = 0;
  for (auto i = static_cast<std::int64_t>(limpas.size()) - 1; i >= manter; --i) {
    auto remocao = remover(limpas[static_cast<std::size_t>(i)]);
    if (co_await std::move(remocao)) ++removidas;
  }
  co_return removidas;
}

namespace {

// Folders held by areas still alive, with how many holds each; the main loop alone touches it.
std::map<std::string, int>& areasEmUso() {
  static std::map<std::string, int> emUso;
  return emUso;
}

} // namespace

UsoDaArea::UsoDaArea(std::string caminho) : caminho_(absolutoNormalizado(caminho)) { ++areasEmUso()[caminho_]; }

UsoDaArea::~UsoDaArea() {
  auto& emUso = areasEmUso();
  if (auto it = emUso.find(caminho_); it != emUso.end() && --it->second <= 0) emUso.erase(it);
}

bool IsolamentoGit::emUso(const std::string& caminho) { return areasEmUso().contains(absolutoNormalizado(caminho)); }

base::Tarefa<bool> IsolamentoGit::remover(WorktreeGerenciada area) {
  if (emUso(area.caminho)) co_return false;
  auto estado = _git(area.caminho, {"status", "--porcelain=v1"});
  const auto s = co_await std::move(estado);
  if (!s.ok || !s.saida.empty()) co_return false;
  if (!area.worktreeGit) {
    auto apagar = limparAreaAplicadaComRetentativa(area.caminho);
    co_return co_await std::move(apagar);
  }
  auto comum = _git(area.caminho, {"rev-parse", "--git-common-dir"});
  const auto c = co_await std::move(comum);
  if (!c.ok || c.saida.empty()) co_return false;
  const std::string dirGit = _absolutoGit(area.caminho, c.saida);
  auto tirar = _git(fs::current_path().string(), {"--git-dir", dirGit, "worktree", "remove", "--force", area.caminho});
  const auto t = co_await std::move(tirar);
  if (!t.codigo) co_return false;
  std::error_code ec;
  co_return t.ok || !fs::exists(area.caminho, ec);
}

base::Tarefa<bool> limparAreaAplicadaComRetentativa(std::string caminho) {
  for (int tentativa = 1; tentativa <= 8; ++tentativa) {
    std::error_code ec;
    const bool existia = fs::exists(caminho, ec);
    if (!ec && !existia) co_return true;
    if (!ec) {
      fs::remove_all(caminho, ec);
      if (!ec) co_return true;
    }
    if (tentativa < 8) co_await base::esperar(std::chrono::milliseconds(160 * tentativa));
  }
  co_return false;
}

} // namespace zerezi
