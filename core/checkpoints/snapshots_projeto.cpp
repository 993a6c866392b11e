#include "core/checkpoints/snapshots_projeto.hpp"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <vector>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "base/processo.hpp"
#include "base/texto.hpp"
#include "core/checkpoints/prazo_do_git.hpp"
#include "core/projetos/cliente_ssh.hpp"
#include "data/arquivo_atomico.hpp"
#include "data/log_local.hpp"
#include "plataforma/pastas_padrao.hpp"

namespace zerezi {

namespace {

namespace fs = std::filesystem;

constexpr const char* kAutorDaFoto = "Zerezi Checkpoint";
constexpr const char* kEmailDaFoto = "checkpoint@zerezi.invalid";

// Not a work tree with a commit: the folder gets no snapshot, only the mark.
struct FotoSemGit {};

std::string fotoAgoraIso() {
  GDateTime* agora = g_date_time_new_now_utc();
  gchar* texto = g_date_time_format_iso8601(agora);
  std::string r = texto ? texto : "";
  g_free(texto);
  g_date_time_unref(agora);
  return r;
}

std::string fotoNovoId() {
  GDateTime* agora = g_date_time_new_now_utc();
  gchar* base = g_date_time_format(agora, "%Y-%m-%dT%H:%M:%S");
  const int micro = g_date_time_get_microsecond(agora);
  g_date_time_unref(agora);
  char fracao[16];
  g_snprintf(fracao, sizeof fracao, ".%06d", micro);
  std::string id = std::string(base) + fracao + "Z-" + std::to_string(::getpid()) + "-" +
                   std::to_string(g_get_real_time());
  g_free(base);
  for (char& c : id)
    if (!g_ascii_isalnum(c) && c != '_' && c != '.' && c != '-') c = '-';
  return id;
}

std::string fotoAspasSimples(const std::string& texto) {
  std::string r = "'";
  for (char c : texto) r += c == '\'' ? std::string("'\"'\"'") : std::string(1, c);
  return r + "'";
}

std::string fotoPrimeiraLinha(const std::string& s) {
  const auto fim = s.find('\n');
  return base::aparar(fim == std::string::npos ? s : s.substr(0, fim));
}

// git in the top-level folder with the temporary index; a failing step
// carries git's own error text.
base::Tarefa<std::string> fotoGit(const std::string& topo, std::vector<std::string> args,
                                  const std::vector<std::pair<std::string, std::string>>& ambiente) {
  std::vector<std::string> linha{"git", "-C", topo};
  linha.insert(linha.end(), args.begin(), args.end());
  auto processo = processoComPrazo(std::move(linha), {.ambiente = ambiente}, prazoDoGitDosComandos());
  const base::ResultadoDeProcesso r = co_await std::move(processo);
  if (r.status != 0) throw std::runtime_error(base::aparar(r.erros));
  co_return base::aparar(r.saida);
}

} // namespace

SnapshotsProjeto& SnapshotsProjeto::instance() {
  static SnapshotsProjeto s;
  return s;
}

std::string SnapshotsProjeto::raiz() {
  std::string suporte = plataforma::pastaDeSuporteDoAplicativo();
  if (suporte.empty())
    suporte = plataforma::pastaTemporaria() + "/zerezi-snapshots-test-" + std::to_string(::getpid());
  const std::string pasta = suporte + "/project-snapshots";
  fs::create_directories(pasta);
  return pasta;
}

base::Tarefa<std::optional<SnapshotDoProjeto>> SnapshotsProjeto::antesDeComandoLocal(std::optional<std::string> pasta) {
  const std::string p = pasta ? base::aparar(*pasta) : std::string();
  if (p.empty()) co_return std::nullopt;
  if (!g_file_test(p.c_str(), G_FILE_TEST_IS_DIR)) throw std::runtime_error("A pasta do projeto nao existe: " + p);
  prazoEsgotado_.erase(p);
  bool semGit = false;
  std::optional<SnapshotDoProjeto> feita;
  try {
    auto fazer = git(p);
    feita = co_await std::move(fazer);
  } catch (const FotoSemGit&) {
    semGit = true;
  } catch (const base::ProgramaNaoIniciou&) {
    semGit = true;
  } catch (const PrazoDoGitEsgotado&) {
    // The command still runs, without an undo, and the model is told why.
    marcarPrazoEsgotado(p);
    co_return std::nullopt;
  }
  if (semGit) co_return semRede(p);
  co_return feita;
}

std::optional<SnapshotDoProjeto> SnapshotsProjeto::semRede(const std::string& pasta) {
  semDesfazer_.insert(pasta);
  LogLocal::instance().registrar("snapshot_projeto", nlohmann::json{{"tipo", "sem_git"}, {"projeto", pasta}});
  return std::nullopt;
}

base::Tarefa<SnapshotDoProjeto> SnapshotsProjeto::git(std::string pasta) {
  semDesfazer_.erase(pasta);
  // One call for the top level, the person's index and the parent commit;
  // a folder outside git or a repository without commits fails it.
  auto cabeca = processoComPrazo({"git", "-C", pasta, "rev-parse", "--show-toplevel", "--git-path", "index", "HEAD^{commit}"},
                                 {}, prazoDoGitDosComandos());
  const base::ResultadoDeProcesso h = co_await std::move(cabeca);
  if (h.status != 0) throw FotoSemGit{};
  std::vector<std::string> linhas;
  for (std::size_t i = 0; i < h.saida.size();) {
    const auto fim = h.saida.find('\n', i);
    linhas.push_back(h.saida.substr(i, fim == std::string::npos ? std::string::npos : fim - i));
    i = fim == std::string::npos ? h.saida.size() : fim + 1;
  }
  if (linhas.size() != 3) throw FotoSemGit{};
  const std::string topo = base::aparar(linhas[0]);
  std::string indiceDaPessoa = linhas[1];
  if (!g_path_is_absolute(indiceDaPessoa.c_str())) indiceDaPessoa = pasta + "/" + indiceDaPessoa;
  const std::string pai = base::aparar(linhas[2]);

  const std::string id = fotoNovoId();
  const std::string pastaDasFotos = raiz();
  const std::string indice = pastaDasFotos + "/index-" + id + ".tmp";
  const std::vector<std::pair<std::string, std::string>> ambiente{
      {"GIT_INDEX_FILE", indice},        {"GIT_AUTHOR_NAME", kAutorDaFoto},   {"GIT_COMMITTER_NAME", kAutorDaFoto},
      {"GIT_AUTHOR_EMAIL", kEmailDaFoto}, {"GIT_COMMITTER_EMAIL", kEmailDaFoto}};
  struct ApagarIndice {
    std::string caminho;
    ~ApagarIndice() {
      std::error_code e;
      fs::remove(caminho, e);
    }
  } apagar{indice};

  const std::string ref = "refs/zerezi/checkpoints/" + id;
  std::string commit;
  {
    // A copy of the person's index lends its file stamps, so `add -A` hashes
    // only what changed (starting from HEAD costs a read of every entry and
    // a hash of every file); `add -A` then makes it the work tree either way.
    std::error_code e;
    const bool copiou = fs::is_regular_file(fs::symlink_status(indiceDaPessoa, e)) &&
                        fs::copy_file(indiceDaPessoa, indice, fs::copy_options::overwrite_existing, e);
    if (!copiou) {
      fs::remove(indice, e);
      auto ler = fotoGit(topo, {"read-tree", "HEAD"}, ambiente);
      co_await std::move(ler);
    }
    auto adicionar = fotoGit(topo, {"add", "-A", "--", "."}, ambiente);
    co_await std::move(adicionar);
    auto arvore = fotoGit(topo, {"write-tree"}, ambiente);
    const std::string tree = co_await std::move(arvore);
    auto fazer = fotoGit(topo, {"commit-tree", tree, "-p", pai, "-m", "Zerezi checkpoint " + id}, ambiente);
    commit = co_await std::move(fazer);
    auto apontar = fotoGit(topo, {"update-ref", ref, commit}, ambiente);
    co_await std::move(apontar);
  }

  nlohmann::ordered_json manifesto{{"id", id},         {"criado_em", fotoAgoraIso()}, {"tipo", "git"},
                                   {"projeto", topo}, {"referencia", ref},           {"commit", commit}};
  const std::string texto = manifesto.dump();
  auto gravar = ArquivoAtomico::gravarBytes(pastaDasFotos + "/" + id + ".json",
                                            std::vector<std::uint8_t>(texto.begin(), texto.end()));
  co_await std::move(gravar);
  LogLocal::instance().registrar("snapshot_projeto", nlohmann::json{{"tipo", "git"}, {"id", id}});
  co_return SnapshotDoProjeto{id, "git", ref};
}

std::string SnapshotsProjeto::scriptRemoto(const std::string& pasta, const std::string& id) {
  // The host's own GIT_AUTHOR_* would win over -c; the commit is ours alike.
  const std::string nome = std::string("'") + kAutorDaFoto + "'";
  const std::string autor = "GIT_AUTHOR_NAME=" + nome + " GIT_COMMITTER_NAME=" + nome + " GIT_AUTHOR_EMAIL=" +
                            kEmailDaFoto + " GIT_COMMITTER_EMAIL=" + kEmailDaFoto + " git -c user.name=" + nome +
                            " -c user.email=" + kEmailDaFoto;
  return "set -eu\n"
         "root=" + fotoAspasSimples(pasta) + "\n"
         "id=" + fotoAspasSimples(id) + "\n"
         "if git -C \"$root\" rev-parse --is-inside-work-tree >/dev/null 2>&1; then\n"
         "  idx=$(mktemp)\n"
         "  trap 'rm -f \"$idx\"' EXIT\n"
         "  export GIT_INDEX_FILE=\"$idx\"\n"
         "  git -C \"$root\" read-tree HEAD\n"
         "  git -C \"$root\" add -A -- .\n"
         "  tree=$(git -C \"$root\" write-tree)\n"
         "  head=$(git -C \"$root\" rev-parse HEAD)\n"
         "  commit=$(printf 'Zerezi checkpoint %s\\n' \"$id\" | " + autor +
         " -C \"$root\" commit-tree \"$tree\" -p \"$head\")\n"
         "  git -C \"$root\" update-ref \"refs/zerezi/checkpoints/$id\" \"$commit\"\n"
         "  printf 'git:refs/zerezi/checkpoints/%s\\n' \"$id\"\n"
         "else\n"
         "  printf 'sem_git:%s\\n' \"$root\"\n"
         "fi\n";
}

base::Tarefa<std::optional<SnapshotDoProjeto>> SnapshotsProjeto::antesDeComandoRemoto(ClienteSsh* ssh,
                                                                                      std::optional<std::string> pasta) {
  const std::string p = pasta ? base::aparar(*pasta) : std::string();
  if (!ssh || p.empty()) co_return std::nullopt;
  prazoEsgotado_.erase(p);
  const std::string id = fotoNovoId();
  auto rodar = ssh->executarComStatus(comPrazoNoHospedeiro(scriptRemoto(p, id)));
  const SaidaDaExecucao r = co_await std::move(rodar);
  if (r.status == kStatusDoPrazoNoHospedeiro) {
    marcarPrazoEsgotado(p);
    co_return std::nullopt;
  }
  if (r.status != 0) throw std::runtime_error("Nao consegui proteger o projeto remoto: " + base::aparar(r.erros));
  const std::string saida = fotoPrimeiraLinha(r.saida);
  const auto dois = saida.find(':');
  // Status 0 without a word and a value: no snapshot to trust, nor a sign
  // that the folder is outside git; the command runs without one.
  if (dois == std::string::npos) {
    LogLocal::instance().registrar("snapshot_projeto", nlohmann::json{{"tipo", "sem_resposta"}, {"id", id}});
    co_return std::nullopt;
  }
  const std::string palavra = saida.substr(0, dois);
  const std::string valor = saida.substr(dois + 1);
  if (palavra != "sem_git") co_return SnapshotDoProjeto{id, palavra, valor};
  semDesfazer_.insert(p);
  LogLocal::instance().registrar("snapshot_projeto",
                                 nlohmann::json{{"tipo", "sem_git"}, {"id", id}, {"projeto", valor}});
  co_return std::nullopt;
}

std::string SnapshotsProjeto::comPrazoNoHospedeiro(const std::string& script) {
  // coreutils' timeout ends the whole group of the script; a host without it
  // runs the script unlimited.
  const auto segundos = std::max<std::int64_t>(
      1, std::chrono::duration_cast<std::chrono::seconds>(prazoDoGitDosComandos()).count());
  return "t=; if command -v timeout >/dev/null 2>&1; then t='timeout " + std::to_string(segundos) +
         "'; fi; exec $t sh -c " + fotoAspasSimples(script);
}

void SnapshotsProjeto::marcarPrazoEsgotado(const std::string& pasta) {
  const std::string p = base::aparar(pasta);
  prazoEsgotado_.insert(p);
  LogLocal::instance().registrar("snapshot_projeto", nlohmann::json{{"tipo", "prazo_esgotado"}, {"projeto", p}});
}

std::optional<std::string> SnapshotsProjeto::avisoDeComando(const std::optional<std::string>& pasta) const {
  if (!pasta || !prazoEsgotado_.count(base::aparar(*pasta))) return std::nullopt;
  return std::string("[o git do checkpoint passou do tempo e foi interrompido: o que ESTE comando mudou por fora das "
                     "ferramentas não tem desfazer]\n");
}

bool SnapshotsProjeto::semDesfazerDeComando(const std::optional<std::string>& pasta) const {
  return pasta && semDesfazer_.count(base::aparar(*pasta)) > 0;
}

} // namespace zerezi
