// Git checkpoints at a real project's size, on a private copy of the shared
// 30,000-file test repository, in one run:
// - joining a checkpoint of 10 changed files into the person's branch, next
//   to git's own `stash create` (a commit of the work tree's changes that
//   moves no branch: it reads the index, refreshes it, writes the trees and
//   a commit, what a join does on its private index) plus one `ls-files`
//   (a read of the whole 30,000-entry index, which the join does again when
//   it installs the new one);
// - recovering a join interrupted after the branch moved, once with the
//   person's index as the join left it (its bytes prove it) and once with the
//   same entries rewritten in index version 4 (only a listing of each of the
//   three indexes proves it), next to `ls-files --stage -z` of those three;
// - undoing a coding turn whose two shell commands changed 5 files each,
//   and the bytes the second command adds to the vault next to the bytes of
//   the files it changed;
// - the person's first `git status` after a join.
//
// Run: build/bench/checkpoints_git/juncao_grande_bench [runs, default 5]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "bench/comum/ambiente.hpp"
#include "bench/comum/figura.hpp"
#include "bench/comum/pasta.hpp"
#include "bench/foto_de_comando/turno_no_cofre.hpp"
#include "core/checkpoints/checkpoint_runtime_do_turno.hpp"
#include "core/checkpoints/checkpoints.hpp"
#include "core/checkpoints/foto_arquivos_runtime.hpp"
#include "core/checkpoints/git_checkpoint.hpp"
#include "core/projetos/projetos.hpp"
#include "tests/comum/repositorio_grande.hpp"

namespace {

namespace fs = std::filesystem;
using namespace zerezi;
using Relogio = std::chrono::steady_clock;
using bancada::Figura;

double desde(Relogio::time_point inicio) {
  return std::chrono::duration<double, std::milli>(Relogio::now() - inicio).count();
}

struct SaidaGit {
  std::string saida;
  double ms = 0;
};

// git in `repo` with argv (no shell), its output read whole, timed as a process.
SaidaGit gitEm(const std::string& repo, std::vector<std::string> args, const std::string& indice = "") {
  args.insert(args.begin(), {"git", "-C", repo});
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  gchar** env = g_get_environ();
  if (!indice.empty()) env = g_environ_setenv(env, "GIT_INDEX_FILE", indice.c_str(), TRUE);
  gchar* saida = nullptr;
  gint status = 0;
  GError* erro = nullptr;
  const auto inicio = Relogio::now();
  const auto flags = static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDERR_TO_DEV_NULL);
  const bool ok =
      g_spawn_sync(nullptr, argv.data(), env, flags, nullptr, nullptr, &saida, nullptr, &status, &erro);
  SaidaGit r{saida ? saida : "", desde(inicio)};
  g_free(saida);
  g_strfreev(env);
  if (!ok || !g_spawn_check_wait_status(status, nullptr)) {
    const std::string msg = erro ? erro->message : "exit " + std::to_string(status);
    if (erro) g_error_free(erro);
    throw std::runtime_error("git " + args[3] + ": " + msg);
  }
  while (!r.saida.empty() && (r.saida.back() == '\n' || r.saida.back() == '\r')) r.saida.pop_back();
  return r;
}

std::string sha(const std::string& bytes) {
  gchar* h = g_compute_checksum_for_data(G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(bytes.data()),
                                         bytes.size());
  std::string r(h);
  g_free(h);
  return r;
}

std::string lerArquivo(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

// Ten tracked source files, one a folder.
std::vector<std::string> dezArquivos() {
  std::vector<std::string> r;
  for (int k = 0; k < 10; ++k) r.push_back("pacotes/p050/modulo0" + std::to_string(k) + "/arquivo000.cpp");
  return r;
}

struct Bancada {
  std::string repo;
  Projeto projeto;
  std::vector<std::string> dez = dezArquivos();

  // The AI appends a line to each of `rels`; the records of the change.
  std::vector<ArquivoDoCheckpoint> mudar(const std::vector<std::string>& rels, const std::string& marca) {
    std::vector<ArquivoDoCheckpoint> r;
    for (const auto& rel : rels) {
      ArquivoDoCheckpoint a;
      a.caminho = repo + "/" + rel;
      a.existia = true;
      const std::string antes = lerArquivo(a.caminho);
      a.hashAntes = sha(antes);
      const std::string depois = antes + "// " + marca + "\n";
      bancada::escrever(a.caminho, depois);
      a.hashDepois = sha(depois);
      r.push_back(std::move(a));
    }
    return r;
  }
  PontoGitProjeto registrar(CheckpointsGitProjeto& loja, const std::string& chave) {
    auto p = base::rodar(loja.registrar(mudar(dez, chave), true, "dez arquivos", chave, "conversa-bancada"));
    if (!p) throw std::runtime_error("nothing registered for " + chave);
    return *p;
  }
};

void juncoes(Bancada& b, CheckpointsGitProjeto& loja, int rodadas) {
  Figura status, stash, ls, registro, juncao, razao;
  for (int r = 0; r < rodadas; ++r) {
    // The person's first status: it refreshes and writes back the index the
    // join before left without stat data (the copy's, in the first run).
    const double st = gitEm(b.repo, {"status", "--porcelain"}).ms;
    if (r > 0) status.somar(st);
    const std::string chave = "juncao-" + std::to_string(r);
    const std::string antes = gitEm(b.repo, {"rev-parse", "HEAD"}).saida;
    auto registrar = Relogio::now();
    const PontoGitProjeto ponto = b.registrar(loja, chave);
    registro.somar(desde(registrar));
    // git's own on the same tree: the ten files changed in the work tree.
    const auto s = gitEm(b.repo, {"stash", "create"});
    if (s.saida.empty()) throw std::runtime_error("stash create made nothing");
    const auto l = gitEm(b.repo, {"ls-files"});
    stash.somar(s.ms);
    ls.somar(l.ms);
    const auto inicio = Relogio::now();
    base::rodar(loja.juntar(ponto, true));
    const double t = desde(inicio);
    juncao.somar(t);
    razao.somar(t / (s.ms + l.ms));
    if (gitEm(b.repo, {"rev-parse", "HEAD^"}).saida != antes) throw std::runtime_error("the join made no commit");
  }
  std::printf("register a 10-file checkpoint: median %.0f ms, worst %.0f ms\n", registro.mediana(), registro.pior());
  std::printf("join of 10 files: median %.0f ms, worst %.0f ms\n", juncao.mediana(), juncao.pior());
  std::printf("  git stash create: median %.0f ms; git ls-files: median %.0f ms\n", stash.mediana(), ls.mediana());
  std::printf("  join / (stash create + ls-files): median %.2fx (goal <= 1.5x)\n", razao.mediana());
  std::printf("the person's first git status after a join: median %.0f ms\n", status.mediana());
}

void recuperacoes(Bancada& b, CheckpointsGitProjeto& loja, int rodadas) {
  struct Caso {
    const char* nome;
    bool outraForma;
    Figura recuperar, listagens, razao;
  } casos[] = {{"index as the join left it", false, {}, {}, {}}, {"index rewritten as version 4", true, {}, {}, {}}};
  for (int r = 0; r < rodadas; ++r) {
    for (auto& caso : casos) {
      const PontoGitProjeto ponto =
          b.registrar(loja, "recuperacao-" + std::to_string(r) + (caso.outraForma ? "-v4" : "-v2"));
      // A write failing right after the branch moved: the join leaves its
      // record in progress, the branch on the new commit and the old index,
      // as a crash there does (less git's locks, which the person clears).
      loja.aoPassoDaJuncao = [](const std::string& etapa) {
        if (etapa == "ramo_movido") throw std::runtime_error("interrompida");
      };
      std::string falha;
      try {
        base::rodar(loja.juntar(ponto, true));
      } catch (const std::exception& e) {
        falha = e.what();
      }
      loja.aoPassoDaJuncao = nullptr;
      if (falha != "interrompida") throw std::runtime_error("the join was not interrupted: " + falha);
      const auto registro = nlohmann::json::parse(
          lerArquivo(b.repo + "/.zerezi/checkpoints/integracao-" + ponto.id + ".json"));
      const std::string admin = registro.at("admin").get<std::string>();
      if (caso.outraForma) gitEm(b.repo, {"update-index", "--index-version", "4"});
      double tresListagens = 0;
      for (const std::string& indice : {b.repo + "/.git/index", admin + "/index-anterior", admin + "/index-proximo"})
        tresListagens += gitEm(b.repo, {"ls-files", "--stage", "-z"}, indice).ms;
      const auto inicio = Relogio::now();
      if (!base::rodar(loja.recuperarIntegracao(ponto, true))) throw std::runtime_error("recovery did not finish");
      const double t = desde(inicio);
      caso.recuperar.somar(t);
      caso.listagens.somar(tresListagens);
      caso.razao.somar(t / tresListagens);
    }
  }
  for (auto& caso : casos) {
    std::printf("recovery after the branch moved, %s: median %.0f ms, worst %.0f ms\n", caso.nome,
                caso.recuperar.mediana(), caso.recuperar.pior());
    std::printf("  ls-files --stage -z of the three indexes: median %.0f ms; ratio: median %.2fx (goal <= 1.5x)\n",
                caso.listagens.mediana(), caso.razao.mediana());
  }
}

void turnos(Bancada& b, const std::string& pasta, int rodadas) {
  auto& limites = FotoArquivosRuntime::limites();
  limites.arquivos = 40000;
  limites.bytesNoTotal = 512u * 1024 * 1024;
  Figura comando, desfazer, segundo, proporcao;
  for (int r = 0; r < rodadas; ++r) {
    const fs::path pastaDoCofre = pasta + "/cofre-" + std::to_string(r);
    bancada::TurnoNoCofre turno(pastaDoCofre.string(), "turno-" + std::to_string(r));
    auto& runtime = turno.runtime;
    auto& atual = turno.atual;
    std::vector<std::string> originais;
    for (const auto& rel : b.dez) originais.push_back(lerArquivo(b.repo + "/" + rel));
    const std::vector<std::string> primeiros(b.dez.begin(), b.dez.begin() + 5), outros(b.dez.begin() + 5, b.dez.end());
    auto umComando = [&](const std::vector<std::string>& rels, const std::string& marca) {
      auto a = base::rodar(FotoArquivosRuntime::capturar(b.repo));
      base::rodar(runtime.preparar(a.conteudos));
      b.mudar(rels, marca);
      auto d = base::rodar(FotoArquivosRuntime::capturar(b.repo));
      base::rodar(runtime.concluir(FotoArquivosRuntime::diferencas(a, d)));
    };
    const auto inicio = Relogio::now();
    umComando(primeiros, "comando 1");
    comando.somar(desde(inicio));
    // A second command of the turn edits five other files.
    const auto inodes = bancada::inodesDoCofre(pastaDoCofre);
    umComando(outros, "comando 2");
    double mudados = 0;
    for (const auto& rel : outros) mudados += static_cast<double>(fs::file_size(b.repo + "/" + rel));
    const double novos = bancada::bytesNovosNoCofre(inodes, bancada::inodesDoCofre(pastaDoCofre));
    segundo.somar(novos);
    proporcao.somar(novos / mudados);
    if (!atual || atual->arquivos.size() != b.dez.size())
      throw std::runtime_error("the turn holds " + std::to_string(atual ? atual->arquivos.size() : 0) + " files");
    const auto undo = Relogio::now();
    const auto resultado = base::rodar(turno.cofre.restaurar(*atual, &b.projeto));
    desfazer.somar(desde(undo));
    if (!resultado.concluiu()) throw std::runtime_error("the undo did not complete");
    for (std::size_t i = 0; i < b.dez.size(); ++i)
      if (lerArquivo(b.repo + "/" + b.dez[i]) != originais[i]) throw std::runtime_error("undo left " + b.dez[i]);
    fs::remove_all(pastaDoCofre);
  }
  limites = {};
  std::printf("a command's two photographs and its checkpoint: median %.0f ms, worst %.0f ms\n", comando.mediana(),
              comando.pior());
  std::printf("undo of a 10-file turn: median %.0f ms, worst %.0f ms\n", desfazer.mediana(), desfazer.pior());
  std::printf("a second command's new vault bytes: median %.0f, %.2fx the changed files' bytes (goal <= 2x)\n",
              segundo.mediana(), proporcao.mediana());
}

} // namespace

int main(int argc, char** argv) {
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  bancada::Ambiente amb("juncao-grande-bench");
  Projetos::instance().usar(*amb.store);
  auto portao = PortaoDeArquivos::padrao();
  portao.exigir = [](std::string) -> base::Tarefa<void> { co_return; };
  portao.ajuste = [] { return PortaoDeArquivos::Ajuste::permitir; };
  portao.dentroDaCerca = [](const std::string&) { return true; };
  portao.escritaAutorizada = [](const std::string&, const std::optional<std::string>&) { return true; };
  Projetos::instance().portao = portao;

  Bancada b;
  b.repo = amb.raiz + "/repo";
  std::printf("copying the %zu-file test repository...\n", teste::repositorioGrande().arquivos);
  teste::copiarRepositorioGrande(b.repo);
  gitEm(b.repo, {"config", "user.email", "pessoa@exemplo.invalid"});
  gitEm(b.repo, {"config", "user.name", "Pessoa"});
  b.projeto.nome = "repo";
  b.projeto.caminho = b.repo;
  b.projeto.dono = Projetos::esteAparelho();
  CheckpointsGitProjeto loja(b.projeto, {});
  std::printf("runs: %d\n", rodadas);
  juncoes(b, loja, rodadas);
  recuperacoes(b, loja, rodadas);
  turnos(b, amb.raiz, rodadas);
  Projetos::instance().portao = PortaoDeArquivos::padrao();
  return 0;
}
