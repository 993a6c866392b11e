#include "core/isolamento_git/isolamento_git.hpp"

#include <glib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/processo.hpp"
#include "base/texto.hpp"
#include "core/governanca/contexto_de_edicao.hpp"
#include "plataforma/pastas_padrao.hpp"

namespace zerezi {

namespace fs = std::filesystem;

namespace {

constexpr std::uintmax_t kTetoDeBytesDaCopia = 805306368; // 768 MiB
constexpr std::size_t kTetoDeArquivosDaCopia = 30000;
constexpr const char* kCopiaGrandeDemais =
    "Projeto sem Git ultrapassa o teto seguro da área isolada (768 MB ou 30 mil arquivos). Inicialize um "
    "repositório Git para usar worktree sem duplicar o projeto inteiro.";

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

std::int64_t microssegundos() { return g_get_real_time(); }

bool projetoLocal(const Projeto& p) { return p.onde != OndeMora::ssh && p.onde != OndeMora::rede; }

bool pastaExiste(const std::string& caminho) {
  std::error_code ec;
  return fs::is_directory(caminho, ec);
}

// The copy itself, on a worker: every kept file with its hash, and the notes.
void copiarProjeto(AreaIsoladaCopia& cofre) {
  std::uintmax_t bytes = 0;
  std::size_t arquivos = 0;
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
    bytes += it->file_size();
    ++arquivos;
    if (bytes > kTetoDeBytesDaCopia || arquivos > kTetoDeArquivosDaCopia) throw std::runtime_error(kCopiaGrandeDemais);
    fs::create_directories(alvo.parent_path());
    fs::copy_file(it->path(), alvo, fs::copy_options::overwrite_existing);
    const std::string conteudo = lerInteiro(it->path());
    cofre.hashesOriginais.emplace_back(relativo, sha256Hex(conteudo));
    if (AreaIsoladaCopia::_ehNotasZerezi(relativo)) cofre.notasOriginais = conteudo;
  }
}

} // namespace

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

// ---- the copy vault ----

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
  fs::create_directories(cofre->caminho);
  std::exception_ptr falha;
  try {
    auto copiar = base::emTrabalhador([cofre] {
      copiarProjeto(*cofre);
      return true;
    });
    co_await std::move(copiar);
    auto init = IsolamentoGit::_git(cofre->caminho, {"init", "--quiet"});
    const auto iniciado = co_await std::move(init);
    if (iniciado.ok) {
      const std::vector<std::vector<std::string>> passos = {
          {"config", "user.name", "Zerezi Snapshot"},
          {"config", "user.email", "snapshot@zerezi.local"},
          {"add", "--all"},
          {"commit", "--quiet", "--allow-empty", "-m", "snapshot seguro antes da tarefa"}};
      for (const auto& passo : passos) {
        auto rodar = IsolamentoGit::_git(cofre->caminho, passo);
        const auto r = co_await std::move(rodar);
        if (!r.ok) throw std::runtime_error("Falha ao preparar cofre local: " + r.saida);
      }
      cofre->comGit = true;
    }
  } catch (...) {
    falha = std::current_exception();
  }
  if (falha) {
    std::error_code ec;
    fs::remove_all(cofre->caminho, ec);
    std::rethrow_exception(falha);
  }
  co_return cofre;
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

std::string IsolamentoGit::_nomeDaArea(const std::string& idDaTarefa, const std::string& texto) {
  return _nomeSeguro(idDaTarefa) + "-" + sha256Hex(texto).substr(0, 16) + "-" + std::to_string(microssegundos());
}

std::optional<std::string> IsolamentoGit::destinoRealLegado(const std::string& caminho, const std::string& areaAntiga,
                                                            const std::string& raizReal) {
  const std::string c = base::aparar(caminho), a = base::aparar(areaAntiga), r = base::aparar(raizReal);
  if (c.empty() || a.empty() || r.empty()) return std::nullopt;
  const fs::path alvo = absolutoNormalizado(c), area = absolutoNormalizado(a), real = absolutoNormalizado(r);
  const fs::path relativo = alvo.lexically_relative(area);
  if (relativo.empty() || *relativo.begin() == "..") return std::nullopt;
  const fs::path destino = (real / relativo).lexically_normal();
  const fs::path dentro = destino.lexically_relative(real);
  if (dentro.empty() || *dentro.begin() == "..") return std::nullopt;
  return absolutoNormalizado(destino.string());
}

base::Tarefa<ResultadoGitDaArea> IsolamentoGit::_git(std::string pasta, std::vector<std::string> argumentos) {
  ResultadoGitDaArea r;
  try {
    argumentos.insert(argumentos.begin(), "git");
    base::OpcoesDeProcesso opcoes;
    opcoes.diretorio = std::move(pasta);
    auto rodar = base::executarProcesso(std::move(argumentos), std::move(opcoes));
    const auto p = co_await std::move(rodar);
    r.codigo = p.status;
    r.ok = p.status == 0;
    r.saida = base::aparar(p.saida + p.erros);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    r.ok = false;
    r.codigo.reset();
    r.saida = e.what();
  }
  co_return r;
}

base::Tarefa<std::shared_ptr<AreaIsoladaDeTarefa>> IsolamentoGit::preparar(Projeto projeto, std::string idDaTarefa,
                                                                           bool, std::int64_t, bool,
                                                                           std::string raizWorktrees) {
  if (!projetoLocal(projeto)) co_return nullptr;
  const std::string real = absolutoNormalizado(projeto.caminho);
  if (!pastaExiste(real)) co_return nullptr;
  const std::string raiz = resolverRaiz(raizWorktrees);
  auto copia = [&]() -> base::Tarefa<std::shared_ptr<AreaIsoladaDeTarefa>> {
    auto preparar = AreaIsoladaCopia::preparar(projeto, idDaTarefa, raizWorktrees);
    co_return co_await std::move(preparar);
  };
  auto topo = _git(real, {"rev-parse", "--show-toplevel"});
  const auto t = co_await std::move(topo);
  if (!t.ok || absolutoNormalizado(t.saida) != real) co_return co_await copia();
  auto estado = _git(real, {"status", "--porcelain=v1"});
  const auto s = co_await std::move(estado);
  if (!s.ok || !s.saida.empty()) co_return co_await copia();
  ContextoDeEdicao::conferir();
  auto cabeca = _git(real, {"rev-parse", "HEAD"});
  const auto h = co_await std::move(cabeca);
  if (!h.ok || h.saida.empty()) co_return nullptr;
  auto area = std::make_shared<AreaIsoladaGit>();
  area->origem = projeto;
  area->raizReal = real;
  area->commitBase = h.saida;
  area->caminho = (fs::path(raiz) / _nomeDaArea(idDaTarefa, real + "|" + idDaTarefa)).string();
  fs::create_directories(raiz);
  // Detached: the person's branch and HEAD stay where they are. The
  // project's hooks do not run for a folder the AI made.
  auto criar = _git(real, {"-c", "core.hooksPath=/dev/null", "worktree", "add", "--detach", area->caminho, h.saida});
  const auto c = co_await std::move(criar);
  if (!c.ok) throw std::runtime_error("Não foi possível criar a área isolada: " + c.saida);
  ContextoDeEdicao::conferir();
  co_return area;
}

} // namespace zerezi
