// A worktree area after the turn: what changed, whether it still fits the
// real project, and its promotion through the exact-bytes writer, which
// refuses any file the person changed since the area was made.
#include <glib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/texto.hpp"
#include "core/checkpoints/checkpoint_do_turno.hpp"
#include "core/isolamento_git/isolamento_git.hpp"
#include "core/isolamento_git/isolamento_git_privado.hpp"
#include "core/permissoes/contexto_de_edicao.hpp"
#include "core/projetos/aplicacao_bytes_exatos.hpp"

namespace zerezi {

namespace fs = std::filesystem;
using namespace isolamento;

namespace {

constexpr std::uintmax_t kMaiorArquivoDaArea = 8388608;
constexpr std::size_t kMaisMudancasDaArea = 100;

struct LidoDaArea {
  std::optional<std::vector<std::uint8_t>> bytes;
  std::optional<int> modo;
};

[[noreturn]] void areaGitFalhar(const char* codigo) { throw std::runtime_error(codigo); }

// One file of the area: no absolute path, no empty or ".." segment, no link
// on the way, a regular file of at most 8 MiB.
LidoDaArea areaGitLer(const std::string& raiz, const std::string& relativo) {
  if (relativo.empty() || relativo.front() == '/') areaGitFalhar("checkpoint_path_outside_project");
  fs::path atual(raiz);
  std::string parte;
  std::istringstream segmentos(relativo);
  std::vector<std::string> partes;
  while (std::getline(segmentos, parte, '/')) partes.push_back(parte);
  if (relativo.back() == '/') partes.emplace_back();
  for (const auto& p : partes)
    if (p.empty() || p == "..") areaGitFalhar("checkpoint_path_outside_project");
  LidoDaArea r;
  for (std::size_t i = 0; i < partes.size(); ++i) {
    atual /= partes[i];
    std::error_code ec;
    const auto st = fs::symlink_status(atual, ec);
    ContextoDeEdicao::conferir();
    if (ec || !fs::exists(st)) return r;
    if (fs::is_symlink(st)) areaGitFalhar("checkpoint_symlink");
  }
  std::error_code ec;
  if (!fs::is_regular_file(fs::symlink_status(atual, ec)) || fs::file_size(atual, ec) > kMaiorArquivoDaArea)
    areaGitFalhar("checkpoint_file_limit");
  std::ifstream in(atual, std::ios::binary);
  std::vector<std::uint8_t> bytes(kMaiorArquivoDaArea + 1);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  ContextoDeEdicao::conferir();
  if (bytes.size() > kMaiorArquivoDaArea) areaGitFalhar("checkpoint_file_limit");
  struct stat st {};
  if (::stat(atual.c_str(), &st) == 0) r.modo = static_cast<int>(st.st_mode & 0777);
  r.bytes = std::move(bytes);
  return r;
}

std::optional<int> areaGitModoReal(const fs::path& p) {
  struct stat st {};
  if (::lstat(p.c_str(), &st) != 0) return std::nullopt;
  return static_cast<int>(st.st_mode & 0777);
}

std::optional<std::vector<std::uint8_t>> areaGitDaFoto(const FotoArquivosRuntime& foto, const std::string& caminho) {
  for (const auto& [c, bytes] : foto.conteudos)
    if (c == caminho) return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
  return std::nullopt;
}

std::vector<std::string> areaGitLinhas(const std::string& texto) {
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

void areaGitConferir() { ContextoDeEdicao::conferir(); }

} // namespace

bool AreaIsoladaGit::_arquivoDaPessoa(const std::string& relativo) {
  if (FotoArquivosRuntime::ignorar(relativo)) return false;
  const std::string p = minusculasComBarras(relativo);
  return !p.starts_with(".zerezi/") || p == ".zerezi/notas.md";
}

base::Tarefa<InspecaoDaAreaIsolada> AreaIsoladaGit::inspecionar(bool validarDestino) {
  InspecaoDaAreaIsolada r;
  auto adicionar = IsolamentoGit::_git(caminho, {"add", "-N", "."});
  const auto a = co_await std::move(adicionar);
  if (!a.ok) {
    r.motivo = "Não foi possível preparar a comparação da área isolada.";
    co_return r;
  }
  auto comparar = IsolamentoGit::_git(caminho, {"-c", "core.quotePath=false", "diff", "--name-status", "--no-renames", commitBase});
  const auto d = co_await std::move(comparar);
  if (!d.ok) throw std::runtime_error("checkpoint_inventory_unavailable");
  std::vector<std::string> ordem;
  std::map<std::string, std::string> porCaminho;
  auto marcar = [&](const std::string& rel, const std::string& status) {
    if (porCaminho.emplace(rel, status).second) {
      ordem.push_back(rel);
    } else {
      porCaminho[rel] = status;
    }
  };
  for (const auto& linha : areaGitLinhas(d.saida)) {
    std::vector<std::string> campos;
    std::istringstream in(linha);
    for (std::string c; std::getline(in, c, '\t');) campos.push_back(c);
    if (campos.size() < 2 || campos.front().empty()) continue;
    marcar(campos.back(), campos.front().substr(0, 1));
  }
  auto fotografar = FotoArquivosRuntime::capturar(caminho);
  const FotoArquivosRuntime agora = co_await std::move(fotografar);
  ContextoDeEdicao::conferir();
  for (const auto& dif : FotoArquivosRuntime::diferencas(fotoDaArea, agora)) {
    const std::string rel = fs::path(dif.caminho).lexically_relative(caminho).generic_string();
    if (!_arquivoDaPessoa(rel)) continue;
    marcar(rel, !dif.antes ? "A" : !dif.depois ? "D" : "M");
  }
  for (const auto& [c, modo] : agora.modos) {
    const auto antes = fotoDaArea.modos.find(c);
    if (antes == fotoDaArea.modos.end() || antes->second == modo) continue;
    const std::string rel = fs::path(c).lexically_relative(caminho).generic_string();
    if (_arquivoDaPessoa(rel)) marcar(rel, "M");
  }
  for (const auto& rel : ordem)
    if (_arquivoDaPessoa(rel)) r.mudancas.push_back({porCaminho[rel], rel});
  if (!validarDestino) {
    r.podeAplicar = true;
    co_return r;
  }
  auto estado = IsolamentoGit::_git(raizReal, {"status", "--porcelain=v1"});
  const auto s = co_await std::move(estado);
  if (!s.ok || !s.saida.empty()) {
    r.motivo = "O projeto de destino mudou durante a tarefa.";
    co_return r;
  }
  bool encaixa = true;
  try {
    OpcoesDosBytesExatos opcoes;
    opcoes.somenteConferir = true;
    auto conferir = aplicarBytesExatos(origem, _trocas(r.mudancas), areaGitConferir, std::move(opcoes));
    co_await std::move(conferir);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception&) {
    encaixa = false;
  }
  if (!encaixa) {
    r.motivo = "As alterações não encaixam mais no projeto de destino.";
    co_return r;
  }
  r.podeAplicar = true;
  co_return r;
}

std::vector<TrocaDeBytesExatos> AreaIsoladaGit::_trocas(const std::vector<MudancaNaAreaIsolada>& mudancas) const {
  if (mudancas.size() > kMaisMudancasDaArea) areaGitFalhar("checkpoint_file_count_limit");
  std::vector<TrocaDeBytesExatos> r;
  for (const auto& m : mudancas) {
    const std::string real = (fs::path(raizReal) / m.caminho).string();
    const std::string chave = absolutoNormalizado(real);
    LidoDaArea lido = areaGitLer(caminho, m.caminho);
    if (hashesDoCheckpoint) {
      const auto achado = hashesDoCheckpoint->find(chave);
      if (achado == hashesDoCheckpoint->end() || achado->second != impressaoDosBytes(lido.bytes))
        areaGitFalhar("checkpoint_private_changed_after_snapshot");
    }
    if (const auto achado = modosDoCheckpoint.find(chave); achado != modosDoCheckpoint.end() && achado->second != lido.modo)
      areaGitFalhar("checkpoint_private_mode_changed_after_snapshot");
    const auto modoDoProjeto = modosDoProjeto.find(real);
    if (modoDoProjeto != modosDoProjeto.end()) {
      const auto atual = areaGitModoReal(real);
      if (atual && *atual != modoDoProjeto->second) areaGitFalhar("checkpoint_mode_changed");
    }
    TrocaDeBytesExatos t;
    t.caminho = real;
    t.antes = areaGitDaFoto(fotoDoProjeto, real);
    t.depois = std::move(lido.bytes);
    if (t.depois) t.modoDepois = lido.modo;
    if (modoDoProjeto != modosDoProjeto.end()) t.modoAntes = modoDoProjeto->second;
    r.push_back(std::move(t));
  }
  return r;
}

base::Tarefa<std::vector<std::string>> AreaIsoladaGit::aplicar() {
  if (aplicada) co_return std::vector<std::string>{};
  auto inspecao = inspecionar(true);
  const auto i = co_await std::move(inspecao);
  if (!i.podeAplicar)
    throw std::runtime_error("O projeto real mudou durante a tarefa. A área isolada foi preservada em " + caminho + ".");
  auto trocas = _trocas(i.mudancas);
  std::vector<std::string> caminhos;
  for (const auto& t : trocas) caminhos.push_back(t.caminho);
  auto escrever = aplicarBytesExatos(origem, std::move(trocas), areaGitConferir);
  co_await std::move(escrever);
  aplicada = true;
  auto limpar = _limpar();
  co_await std::move(limpar);
  co_return caminhos;
}

base::Tarefa<void> AreaIsoladaGit::_limpar() {
  auto remover = IsolamentoGit::_git(raizReal, {"worktree", "remove", "--force", caminho});
  const auto r = co_await std::move(remover);
  if (r.ok) co_return;
  auto podar = IsolamentoGit::_git(raizReal, {"worktree", "prune"});
  co_await std::move(podar);
}

void AreaIsoladaGit::vincularCheckpoint(const CheckpointDoTurno& checkpoint) {
  std::map<std::string, std::string> hashes;
  std::map<std::string, int> modos;
  for (const auto& a : checkpoint.arquivos) {
    std::string destino = absolutoNormalizado(a.caminho);
    if (!dentroDe(raizReal, destino)) {
      const auto legado = IsolamentoGit::destinoRealLegado(a.caminho, caminho, raizReal);
      if (!legado) continue;
      destino = *legado;
    }
    const std::string chave = absolutoNormalizado(destino);
    if (const auto [it, novo] = hashes.emplace(chave, a.hashDepois); !novo && it->second != a.hashDepois)
      throw std::runtime_error("checkpoint_duplicate_path");
    if (a.modoDepoisPosix) {
      if (const auto [it, novo] = modos.emplace(chave, *a.modoDepoisPosix); !novo && it->second != *a.modoDepoisPosix)
        throw std::runtime_error("checkpoint_duplicate_path");
    }
  }
  hashesDoCheckpoint = std::move(hashes);
  modosDoCheckpoint = std::move(modos);
}

} // namespace zerezi
