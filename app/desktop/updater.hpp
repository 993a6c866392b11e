#pragma once
// The Linux updater: reads the signed manifest, downloads and checks the
// package that fits this installation and installs it when no work runs.
// One process-wide object; the banner, the update page and the settings
// read its fields and listen for changes.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/tarefa.hpp"

namespace zerezi {

class Store;

// How this copy was installed: by the system's package installer (or a
// folder this user cannot write), or as a folder of the user's own.
enum class ModoInstalacaoLinux { pacoteDeb, portatil };

// One titled section of a release's detailed notes.
struct SecaoDetalhesLancamento {
  std::string titulo;
  std::vector<std::string> itens;

  static SecaoDetalhesLancamento fromJson(const nlohmann::json& mapa);
  // Sections with a title and at least one item; empty for a non-array.
  static std::vector<SecaoDetalhesLancamento> listaDoJson(const nlohmann::json& valor);
  bool operator==(const SecaoDetalhesLancamento&) const = default;
};

// The package that fits this installation.
struct PacoteLinux {
  std::string url;
  std::string sha256;
  std::int64_t tamanho = 0;
  bool operator==(const PacoteLinux&) const = default;
};

// One manifest read.
struct UpdateInfo {
  std::int64_t versionCode = 0;
  std::string versionName;
  std::string url;
  std::string sha256;
  std::string notas;
  std::vector<SecaoDetalhesLancamento> detalhes;
  std::int64_t tamanho = 0;
  bool obrigatoria = false;
  std::map<std::string, nlohmann::json> instalador;
  bool autoUpdate = true;

  // Raises std::invalid_argument for an invalid document.
  static UpdateInfo fromJson(const nlohmann::json& mapa);
  std::optional<PacoteLinux> pacoteLinux(ModoInstalacaoLinux modo) const;
};

// One published release of the history pages.
struct LancamentoZerezi {
  std::string versionName;
  std::int64_t versionCode = 0;
  // Seconds since the epoch, shown in local time.
  std::int64_t quando = 0;
  std::string notas;
  std::vector<SecaoDetalhesLancamento> detalhes;

  static LancamentoZerezi fromJson(const nlohmann::json& mapa);
};

struct PaginaHistoricoAtualizacoes {
  std::string plataforma;
  std::int64_t pagina = 1;
  std::int64_t porPagina = 0;
  std::int64_t total = 0;
  std::int64_t totalPaginas = 1;
  std::vector<LancamentoZerezi> versoes;

  static PaginaHistoricoAtualizacoes fromJson(const nlohmann::json& mapa);
};

enum class UpdateFase { parado, checando, baixando, verificando, pronto, instalando, erro };

// Where updates come from and what vouches for them.
struct AncorasDaAtualizacao {
  // Origin of the update host ("https://…") and the manifest's directory segment.
  std::string host;
  std::string pasta;
  // Ed25519 public key (standard base64) of the manifest; empty: nothing is trusted.
  std::string chave;
  // Certificate file trusted in place of the system's; empty: the system's.
  std::string autoridade;
  bool operator==(const AncorasDaAtualizacao&) const = default;

  // This build's own. Only a build configured with ZEREZI_ATUALIZADOR_DE_TESTE
  // lets the environment variables below replace them.
  static AncorasDaAtualizacao daCompilacao();
  // ZEREZI_ATUALIZACOES_URL, _PASTA, _CA and ZEREZI_CHAVE_ATUALIZACOES: never
  // handed on to a program the updater starts.
  static const std::vector<std::string>& variaveisDoAmbiente();
};

// A volume lacks the room a download (and its extraction) needs.
class EspacoAtualizacaoInsuficiente : public std::runtime_error {
public:
  EspacoAtualizacaoInsuficiente(std::int64_t livre, std::int64_t necessario);
  std::int64_t livre;
  std::int64_t necessario;
};

class Updater {
public:
  static constexpr std::chrono::seconds kPrazoDoEncerramento{20};

  static Updater& instance();

  // ---- state the views read; every change is followed by a notice to the listeners ----
  UpdateFase fase = UpdateFase::parado;
  std::optional<UpdateInfo> info;
  std::optional<std::chrono::system_clock::time_point> conferidoEm;
  double progresso = 0;
  std::int64_t baixado = 0;
  std::int64_t total = 0;
  double bytesPorSegundo = 0;
  std::optional<std::string> erro;
  std::optional<std::string> arquivoPronto;
  // The published SHA-256 that `arquivoPronto` matched.
  std::optional<std::string> sha256DoPronto;
  std::optional<std::string> comandoDeInstalacao;
  bool dispensado = false;
  bool esperandoDecisao = false;
  bool trocaNaoAplicada = false;
  std::optional<std::int64_t> versaoDaTrocaFalha;
  bool trocaConferida = false;
  bool aguardandoOcioso = false;
  // A package refused after its download (past the size, or another digest)
  // is not fetched again until the person asks (a forced check).
  struct Recusa {
    PacoteLinux pacote;
    std::string texto;
  };
  std::optional<Recusa> recusado;

  // Whether work is running: an installation waits while it is.
  std::function<bool()> temTrabalho;
  // Shuts the application's services down before a folder swap (awaited at most 20 s).
  std::function<base::Tarefa<void>()> antesDeEncerrar;
  // The settings `auto_update` and `versao_nova_avisada`; set by the entry point.
  Store* store = nullptr;
  // Where the manifest lives and what it must be signed with; the build's own
  // unless a test points the updater elsewhere.
  AncorasDaAtualizacao ancoras;
  // Free bytes of the volume holding a folder, none when unknown; statvfs by default.
  std::function<base::Tarefa<std::optional<std::int64_t>>(std::string pasta)> espacoLivre;
  // A download fails when no byte arrives for `limiteDeParada`, or when it
  // runs longer than `prazoDoDownload` as a whole.
  std::chrono::seconds limiteDeParada{60};
  std::chrono::seconds prazoDoDownload{std::chrono::hours(4)};

  // Listeners of every change; the answer removes the listener.
  std::function<void()> ouvir(std::function<void()> ouvinte);
  void notificar();

  // ---- operations, all on the main loop ----
  void vigiar();
  void pararDeVigiar();
  // Never fails: every failure ends in phase `erro`.
  base::Tarefa<void> verificarEBaixar(bool forcado = false);
  base::Tarefa<void> instalar();
  void dispensar();

  bool bloqueadaPorTrabalho() const;
  // The last check failed and knows of no newer build: the screens show the
  // failure, never that this copy is up to date.
  bool conferenciaFalhou() const { return fase == UpdateFase::erro && !(info && ehMaisNova(info->versionCode)); }
  std::string tamanhoTotal() const;
  std::string tamanhoBaixado() const;
  std::string velocidade() const;
  std::optional<std::chrono::seconds> tempoRestante() const;
  std::string tempoRestanteTexto() const;
  // Sizes, then speed and time left, on one line, for the screens that show the download.
  std::string linhaDosTamanhos() const;
  // The progress as a whole percentage, without the sign.
  std::string percentual() const;

  static std::string formatarBytes(std::int64_t n);
  // Whether a published build is newer than this one; never when this
  // build's number is not known.
  static bool ehMaisNova(std::int64_t versionCode);
  static std::string extensaoDoPacoteLinux(const std::string& endereco);
  // The manifest's address and the Ed25519 key (standard base64) it is signed
  // with, from `ancoras`. Without a key no manifest is trusted.
  static std::string enderecoDoManifesto();
  static std::string chaveDoManifesto();
  // The signature lies beside the manifest: its address + ".sig", the
  // standard base64 of the 64 signature bytes over the manifest's exact bytes.
  static std::string enderecoDaAssinatura();
  // This process's install mode, found once from the running executable.
  static ModoInstalacaoLinux modoLinux();
  static bool abreInstaladorDoSistema() { return modoLinux() == ModoInstalacaoLinux::pacoteDeb; }
  static bool reiniciaAoInstalar() { return modoLinux() == ModoInstalacaoLinux::portatil; }

  // ---- steps, public for the tests ----
  base::Tarefa<UpdateInfo> _manifesto();
  // Installs the verified package (phase already `instalando`).
  base::Tarefa<void> _instalarLinux(std::string arquivo);
  base::Tarefa<void> _abrirDebNoSistema(std::string arquivo);
  base::Tarefa<void> _encerrarAntesDaTroca();
  void _conferirTrocaAnterior();
  base::Tarefa<void> _avisarVersaoNova(UpdateInfo info);
  // The package file, in the folder only this user may write (`pastaDosPacotes`).
  static std::string _destino(const UpdateInfo& info, const std::string& endereco);
  static std::string pastaDosPacotes();
  base::Tarefa<void> _baixar(PacoteLinux pacote, std::string destino);
  base::Tarefa<void> _validarEspacoParaAtualizacao(std::int64_t ja, std::string destino, std::int64_t tamanho);
  base::Tarefa<bool> _confere(std::string arquivo, std::string esperado);
  static void _limparAntigos(const std::string& mantido);
  void _adiarAteFicarOcioso();

  // The newest available build, once a check found one newer than this one.
  std::optional<std::int64_t> buildDisponivel;

private:
  Updater();
  base::Tarefa<void> _verificarEBaixar(bool forcado);
  [[noreturn]] void _recusar(const PacoteLinux& pacote, std::string texto);
  void _pararOcioso();
  void _avisarPronto(std::string titulo);
  // Both notices share one id: the ready one waits for an announcement
  // still on its way, or the older news would replace it.
  bool anunciando_ = false;
  std::optional<std::string> prontoAdiado_;
  std::vector<std::pair<int, std::function<void()>>> ouvintes_;
  int proximoOuvinte_ = 0;
  unsigned vigia_ = 0;
  unsigned ocioso_ = 0;
};

// Bytes the download volume must have free to finish a package of
// `tamanho` bytes of which `jaBaixado` are on disk.
std::int64_t bytesNecessariosNoVolumeDeDownload(std::int64_t jaBaixado, std::int64_t tamanho);

} // namespace zerezi
