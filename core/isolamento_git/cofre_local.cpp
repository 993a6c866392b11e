// The copy vault: a plain copy of a folder that cannot get a worktree, and
// its promotion back as one transaction that is rolled back on any failure.
#include <glib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "base/texto.hpp"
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

// The copy itself, on a worker: every kept file with its hash, and the notes.
void cofreCopiar(AreaIsoladaCopia& cofre) {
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
    if (bytes > kTetoDeBytesDoCofre || arquivos > kTetoDeArquivosDoCofre) throw std::runtime_error(kCofreGrandeDemais);
    fs::create_directories(alvo.parent_path());
    const std::string conteudo = lerInteiro(it->path());
    fs::copy_file(it->path(), alvo, fs::copy_options::overwrite_existing);
    cofre.hashesOriginais.emplace_back(relativo, sha256Hex(conteudo));
    if (AreaIsoladaCopia::_ehNotasZerezi(relativo)) cofre.notasOriginais = conteudo;
  }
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
  fs::create_directories(cofre->caminho);
  std::exception_ptr falha;
  try {
    auto copiar = base::emTrabalhador([cofre] {
      cofreCopiar(*cofre);
      return true;
    });
    co_await std::move(copiar);
    auto init = IsolamentoGit::_git(cofre->caminho, {"init", "--quiet"});
    const auto iniciado = co_await std::move(init);
    if (iniciado.ok) {
      // The snapshot is a local bookkeeping commit: never signed. Nor is the
      // vault ever packed behind our back: a commit of thousands of loose
      // objects would start a detached gc, still writing in .git/objects
      // while the vault is promoted and deleted. The settings go straight
      // into the config git has just made, one write instead of a git run each.
      {
        std::ofstream config(fs::path(cofre->caminho) / ".git" / "config", std::ios::app);
        config << "[user]\n\tname = Zerezi Snapshot\n\temail = snapshot@zerezi.localhost\n"
               << "[commit]\n\tgpgSign = false\n[gc]\n\tauto = 0\n[maintenance]\n\tauto = false\n";
        if (!config.flush()) throw std::runtime_error("Falha ao preparar cofre local: .git/config");
      }
      const std::vector<std::vector<std::string>> passos = {
          // Every blob goes straight into one pack instead of a loose file
          // each: half the time and a twentieth of the disk for thousands of files.
          {"-c", "core.bigFileThreshold=1", "add", "--all"},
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
