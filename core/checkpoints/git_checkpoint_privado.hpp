#pragma once
// Inside the git checkpoint store: its runner, the files it reads and writes
// in the project and the git directory, and the steps its operations share.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "core/checkpoints/git_checkpoint.hpp"
#include "core/projetos/projetos.hpp"
#include "data/banco/espera_compartilhada.hpp"

namespace zerezi {

namespace git_ck {

using BytesGk = std::vector<std::uint8_t>;
using AmbienteGk = std::vector<std::pair<std::string, std::string>>;

inline constexpr std::size_t kGkTetoPadrao = 131072;
inline constexpr std::size_t kGkTetoArquivo = 8388608;
inline constexpr std::size_t kGkTetoRegistro = 32768;
inline constexpr std::size_t kGkTetoAdmin = 16777216;
inline constexpr std::size_t kGkTetoPatch = 12582912;
// A listing of an index or of the project's names grows with the project:
// its limit is the one an index file has, not a command's chat output's.
inline constexpr std::size_t kGkTetoListagem = kGkTetoAdmin;
inline constexpr const char* kGkPastaRegistros = ".zerezi/checkpoints";

struct ResultadoGk {
  int status = 0;
  std::string saida;
  std::string erros;
};

[[noreturn]] void gkFalhar(const std::string& codigo);
[[noreturn]] void gkFormato(const std::string& codigo);

// git in the project root with the hardened options, a clean GIT_*
// environment plus `ambiente`, `entrada` on standard input, 8 seconds at
// most and each output capped at `teto` ("project_output_limit").
base::Tarefa<ResultadoGk> gkGit(const Projeto& projeto, std::vector<std::string> args, AmbienteGk ambiente = {},
                               std::optional<std::string> entrada = std::nullopt, std::size_t teto = kGkTetoPadrao);
// Exit 0: the output without trailing white space; else "git_operation_failed".
// `teto` as for gkGit.
base::Tarefa<std::string> gkTexto(const Projeto& projeto, std::vector<std::string> args, AmbienteGk ambiente = {},
                                std::optional<std::string> entrada = std::nullopt,
                                std::size_t teto = kGkTetoPadrao);
// Whether the person's index differs from HEAD (`git diff --cached --quiet`):
// a yes or no, whatever the number of staged paths.
base::Tarefa<bool> gkIndicePreparado(const Projeto& projeto);

std::string gkSha256(std::string_view bytes);
std::string gkHash(const std::optional<BytesGk>& bytes);
bool gkObjeto(const std::string& id);
bool gkId64(const std::string& id);
std::string gkNonce();
std::string gkAgoraIso();
// Epoch milliseconds of a local ISO-8601 time; std::invalid_argument when it does not parse.
std::int64_t gkMsDeIso(const std::string& iso);
std::string gkAparado(std::string s);

// The normalised project-relative path; "sensitive_checkpoint_path" for an
// empty, control-character or sensitive one.
std::string gkRelativo(const std::string& caminho);
// A project file's bytes, none when missing; links refused on the way.
std::optional<BytesGk> gkLer(const Projeto& projeto, const std::string& relativo, std::size_t teto,
                                  const std::function<void()>& validar);
void gkSemLink(const Projeto& projeto, const std::string& relativo, const std::function<void()>& validar);
std::optional<int> gkModo(const Projeto& projeto, const std::string& relativo);

// Files in the git directory.
BytesGk gkLerAdmin(const std::string& caminho, const std::function<void()>& validar);
void gkCriarAdmin(const std::string& caminho, const std::string& bytes, const std::function<void()>& validar);
void gkRenomearAdmin(const std::string& de, const std::string& para, const std::function<void()>& validar);
void gkRemoverAdmin(const std::string& caminho);
void gkCriarPasta(const std::string& caminho, const std::function<void()>& validar);
void gkRemoverPasta(const std::string& caminho);

AmbienteGk gkAmbiente(const std::string& indice);

// What registering shares with the host's form: the description as kept,
// the secret check, the record id and the task branch of a conversation.
std::string gkDescricao(const std::string& dada);
bool gkTemSegredo(const BytesGk& bytes);
std::string gkIdDoPonto(const std::string& conversa, const std::string& chave);
std::string gkRamo(const std::string& conversa, const std::string& base, const std::string& ramo);
// A record's bytes as a JSON object (strict UTF-8); a format error otherwise.
nlohmann::ordered_json gkObjetoJson(const BytesGk& bytes);
std::string gkJuntar(const std::string& raiz, const std::string& relativo);

} // namespace git_ck

struct RepositorioGit {
  std::string gitDir;
  std::string gitCommonDir;
  std::string base;
  std::string branchUsuario;
};

struct PoliticaDeConversao {
  std::string assinatura;
  nlohmann::ordered_json attrs;
  nlohmann::ordered_json config;
};

// git's index.lock and HEAD.lock, taken exclusively and removed on the way out.
struct TravasDoGit {
  std::string gitDir;
  bool indice = false;
  bool head = false;
  TravasDoGit(std::string dir, const std::function<void()>& validar);
  ~TravasDoGit();
  TravasDoGit(const TravasDoGit&) = delete;
  TravasDoGit& operator=(const TravasDoGit&) = delete;
};

struct GitCkInterno {
  using S = CheckpointsGitProjeto;
  static const Projeto& projeto(S& s) { return *s.projeto_; }
  static void validar(S& s) {
    if (s.validar_) s.validar_();
  }
  static std::function<void()> validador(S& s) { return s.validar_ ? s.validar_ : [] {}; }
  static Checkpoints* cofre(S& s) { return s.cofre_; }
  static std::map<std::string, int>& modos(S& s, const std::string& id) { return s.modosPosix_[id]; }
  static void passo(S& s, const char* etapa) {
    if (s.aoPassoDaJuncao) s.aoPassoDaJuncao(etapa);
  }

  static base::Tarefa<RepositorioGit> raiz(S& s);
  static void escrita(S& s, bool confirmado);
  static base::Tarefa<std::optional<std::string>> ref(S& s, std::string nome);
  static base::Tarefa<bool> publicado(S& s, PontoGitProjeto ponto);
  static base::Tarefa<std::optional<PontoGitProjeto>> ponto(S& s, std::string id);
  static base::Tarefa<PontoGitProjeto> conhecido(S& s, PontoGitProjeto ponto);
  static base::Tarefa<void> json(S& s, std::string relativo, nlohmann::ordered_json mapa, bool novo);
  static base::Tarefa<void> conferirHead(S& s, RepositorioGit repo);
  // The published checkpoint at `commit` of a task branch: first among the
  // listed ones, else looked for in every record (the listing reads only 200).
  static base::Tarefa<std::optional<PontoGitProjeto>> pontoNaPonta(S& s, std::vector<PontoGitProjeto> listados,
                                                                   std::string branch, std::string commit);
  static base::Tarefa<std::optional<nlohmann::ordered_json>> lerRegistro(S& s, std::string relativo);

  static base::Tarefa<PoliticaDeConversao> politicaConversao(S& s, std::vector<std::string> caminhos);
  static base::Tarefa<void> canonizarIndice(S& s, RepositorioGit repo, PontoGitProjeto ponto, std::string indice,
                                            PoliticaDeConversao politica);
  static base::Tarefa<bool> recuperarNaFila(S& s, PontoGitProjeto ponto, bool confirmado);

  // The backup a `backup-<id>.json` record holds, none when it belongs to
  // another project; its file modes go into the store.
  static std::optional<CheckpointDoTurno> backupDoRegistro(S& s, const git_ck::BytesGk& bytes);

  // The same operations on an SSH host: each step one script run there.
  static base::Tarefa<std::vector<PontoGitProjeto>> listarRemoto(S& s);
  static base::Tarefa<std::optional<PontoGitProjeto>> registrarRemoto(S& s, std::vector<ArquivoDoCheckpoint> arquivos,
                                                                      std::string descricao, std::string chave,
                                                                      std::string conversa);
  static base::Tarefa<std::optional<CheckpointDoTurno>> voltarRemoto(S& s, PontoGitProjeto alvo);
  static base::Tarefa<std::vector<CheckpointDoTurno>> backupsRemotos(S& s);
  static base::Tarefa<ResultadoDeRestauracao> restaurarBackupRemoto(S& s, CheckpointDoTurno backup);
  static base::Tarefa<void> juntarRemoto(S& s, PontoGitProjeto ponto);
  // `registro` the join's record as read, still in progress.
  static base::Tarefa<bool> recuperarRemoto(S& s, PontoGitProjeto ponto, nlohmann::ordered_json registro);
  // The bytes of checkpoint `id`'s join record, here or on the host; none when missing.
  static base::Tarefa<std::optional<git_ck::BytesGk>> registroDaJuncao(S& s, std::string id);
  // git in the project (on its host for an SSH one), its answer as it came.
  static base::Tarefa<git_ck::ResultadoGk> gitDoProjeto(S& s, std::vector<std::string> args);
  // Writes (or replaces) one file of the records folder on the host.
  static base::Tarefa<void> gravarRegistroRemoto(S& s, std::string nome, nlohmann::ordered_json mapa);

  static base::Tarefa<void> salvarBackup(S& s, CheckpointDoTurno backup);
  static void validarBackup(S& s, const CheckpointDoTurno& backup);
  static base::Tarefa<std::vector<CheckpointDoTurno>> backups(S& s);

  // Operations on one project (by catalogue identity) one after another,
  // across every store of the process. The turn is awaited, not polled, and
  // a caller gone while waiting leaves the line without handing anyone a
  // turn the one before it still holds.
  template <typename T>
  static base::Tarefa<T> exclusivo(S& s, std::function<base::Tarefa<T>()> acao) {
    banco::Fila::Vez vez = co_await fila(s.projeto_->identidadeNoCatalogo()).vez();
    validar(s);
    if constexpr (std::is_void_v<T>) {
      auto t = acao();
      co_await std::move(t);
    } else {
      auto t = acao();
      co_return co_await std::move(t);
    }
  }
  // Kept for the process's life: a turn held or awaited refers to it.
  static banco::Fila& fila(const std::string& chave);
};

} // namespace zerezi
