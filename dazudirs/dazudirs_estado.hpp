#pragma once
// The companion engine: the signed-in account's companions and what this
// computer keeps about them, loaded from the account service, cached per
// account in the settings store; listeners hear every change. Also the
// companions' integrations and the missions they give their automations.
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"
#include "data/registros/valor_json.hpp"
#include "dazudirs/registros.hpp"

namespace zerezi {

struct Automacao;
struct Tarefa;
class Conversation;
template <typename T>
class RespostaCompartilhada;

// Signed out, or the account changed under a change: the text is already in
// the person's language.
class ErroDeEstadoDaDazudir : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class DazudirsEstado : public base::Ouvivel {
public:
  // One operation in flight, shared by every caller that asks meanwhile.
  using Pendente = RespostaCompartilhada<bool>;

  static DazudirsEstado& instance();

  // What the engine needs of the application, which sits above this layer;
  // the start-up fills it before ligar(). Missing hooks read as signed out
  // and an empty store.
  struct Ganchos {
    // The signed-in account's id, empty when signed out.
    std::function<std::string()> contaAtual;
    // Calls the function on every change of the application state.
    std::function<void(std::function<void()>)> ouvirConta;
    // Calls the function whenever the application comes back to the front.
    std::function<void(std::function<void()>)> ouvirRetomada;
    // The settings store: one text per key, none when missing.
    std::function<base::Tarefa<std::optional<std::string>>(std::string chave)> lerPreferencia;
    std::function<base::Tarefa<void>(std::string chave, std::string valor)> gravarPreferencia;
    // The local conversation store: whether it holds the id; a local delete.
    std::function<base::Tarefa<bool>(std::string conversaId)> temConversaLocal;
    std::function<base::Tarefa<void>(std::string conversaId)> apagarConversaLocal;
    // The local time-zone offset in whole minutes; tests pin it.
    std::function<int()> fusoMinutos;
    // The automations' due check, run once routines are released.
    std::function<base::Tarefa<void>()> verificarAutomacoes;
    // Switches off the automation with that id, when there is one.
    std::function<base::Tarefa<void>(std::string automacaoId)> desligarAutomacao;
  };
  void usar(Ganchos ganchos);
  const Ganchos& ganchos() const { return ganchos_; }

  // The steps of the other companion features that the load and the edits
  // run; each feature installs its own, an empty one does nothing.
  struct Etapas {
    std::function<base::Tarefa<void>(Dazudir)> recuperarRotinas;
    // The companion and the routines it had before, none when it is new.
    std::function<base::Tarefa<void>(Dazudir, std::optional<std::vector<RotinaDaDazudir>>)> sincronizarRotinas;
    std::function<base::Tarefa<void>(std::string dazudirId)> removerRotinas;
    std::function<base::Tarefa<void>(std::string conta)> conciliarConversas;
    std::function<base::Tarefa<void>()> enviarAtividade;
    std::function<base::Tarefa<void>()> puxarRelatorios;
    std::function<base::Tarefa<void>()> enviarPreferencias;
    std::function<void(const nlohmann::ordered_json& preferencias)> aplicarPreferenciasDaConta;
    std::function<base::Tarefa<void>(Dazudir)> atualizarInstrucao;
    std::function<void(std::string dazudirId)> soltarHumor;
  };
  Etapas etapas;

  // Starts the engine once: the account check now and on every change, the
  // 120-second load and the load on resume.
  void ligar();
  bool ligado() const { return ligado_; }

  // ---- life cycle (dazudirs_estado.cpp) ----
  // Loads the signed-in account's companions; one load per account at a time.
  base::Tarefa<void> carregar();
  // The signed-in account id, empty when signed out.
  std::string contaDoApp() const;
  bool temConta() const { return !contaDoApp().empty(); }
  // The chosen companion, else the first; none without companions.
  std::optional<Dazudir> escolhida() const;
  std::optional<Dazudir> porId(const std::string& id) const;
  // The companion that owns the conversation, by its local entry, its
  // derived id or one of its legacy ids for this account.
  std::optional<Dazudir> daConversa(const std::string& conversaId) const;
  std::optional<std::string> conversaDe(const std::string& dazudirId) const;
  std::string idDaConversa(const Dazudir& dazudir) const;
  // A copy: the chat turn and the analysis read it while the engine changes.
  std::vector<std::string> pastasDe(const std::string& dazudirId) const;
  base::Tarefa<void> definirPastas(std::string dazudirId, std::vector<std::string> pastas);
  int _fusoMinutos() const;
  // Raises ErroDeEstadoDaDazudir when nobody is signed in.
  void _exigirConta() const;
  base::Tarefa<void> _guardar();
  void _limpar();
  // Reads the answer's `dazudirs` into a new list; a companion that does
  // not read changes nothing and raises.
  void _aplicar(const nlohmann::ordered_json& resposta);
  Dazudir _aplicarEncerramentos(const Dazudir& dazudir) const;
  // The cache object of the current state, and its read-back.
  nlohmann::ordered_json _cache() const;
  void _aplicarCache(const nlohmann::ordered_json& cache);
  static std::string _chave(const std::string& conta) { return "dazudirs:" + conta; }

  // ---- edits (dazudirs_estado_edicoes.cpp) ----
  // Remakes a list change on the companion as the service holds it now.
  using Recompor = std::function<nlohmann::ordered_json(const Dazudir& atual)>;
  base::Tarefa<Dazudir> criar(std::string nome, AparenciaDaDazudir aparencia, bool primeira);
  base::Tarefa<void> editar(std::string dazudirId, nlohmann::ordered_json mudanca);
  base::Tarefa<void> pausar(std::string dazudirId);
  base::Tarefa<void> retomar(std::string dazudirId);
  base::Tarefa<void> reiniciar(std::string dazudirId);
  base::Tarefa<void> executarRotina(std::string dazudirId, std::string rotinaId);
  base::Tarefa<void> excluir(std::string dazudirId);
  base::Tarefa<void> adicionarObjetivo(std::string dazudirId, std::string texto);
  base::Tarefa<void> marcar(std::string dazudirId, std::string objetivoId, bool feito);
  base::Tarefa<void> remover(std::string dazudirId, std::string objetivoId);
  base::Tarefa<void> _encerrarObjetivo(std::string dazudirId, std::string objetivoId, bool remover = false);
  base::Tarefa<void> salvarRotina(std::string dazudirId, RotinaDaDazudir rotina);
  base::Tarefa<void> removerRotina(std::string dazudirId, std::string rotinaId);

  // ---- preferences (ajustes.cpp) ----
  // Only the values given change; the account-wide ones stay pending until
  // the service takes them.
  struct MudancaDePreferencias {
    std::optional<bool> mostrarNaLista;
    std::optional<bool> seguirMouse;
    std::optional<std::string> modoMascote;
    std::optional<std::string> mascoteEscolhida;
  };
  base::Tarefa<void> preferencias(MudancaDePreferencias mudanca);
  base::Tarefa<void> _enviarPreferencias();
  base::Tarefa<void> _despacharPreferencias();
  // Neither saves nor notifies: the callers do.
  void _aplicarPreferenciasDaConta(const nlohmann::ordered_json& preferencias);
  // Gives the load its two preference steps; start-up calls it once.
  void instalarPreferencias();

  // ---- routines on this computer (rotinas_no_pc.cpp) ----
  // Held routines, no account, no list yet, a paused companion, a closed
  // mission or a routine not approved on this computer: not now.
  bool podeExecutarRotina(const Automacao& automacao) const;
  // The end of any automation's task: the companion's report, then the
  // store's record. One per task id at a time; a file-system failure of the
  // report leaves the automation running, for the recovery to try again.
  base::Tarefa<void> finalizarTarefaDaRotina(Tarefa tarefa);
  base::Tarefa<void> relatarConclusaoDaRotina(Tarefa tarefa);
  // ---- missions (missoes.cpp) ----
  // False for a mission whose objective is gone, done or closed here.
  bool missaoPodeExecutar(const std::string& dazudirId, const std::string& rotinaId) const;

  // ---- the account's conversation (conversa_da_conta.cpp) ----
  // The legacy conversation was already merged at this revision or later.
  bool legadoJaJuntado(const std::string& conversaId, std::int64_t revisao) const;
  // The account's copy of a companion conversation arrived under this id.
  void conversaDaContaChegou(const std::string& conversaId);
  // Gives the load and the edits the conversation, instruction, report and
  // activity steps; start-up calls it once.
  void instalarConversaDaConta();
  // The companion's conversation id, made here or adopted; one ensure per
  // companion at a time, shared by every caller.
  base::Tarefa<std::string> garantirConversa(Dazudir dazudir);
  base::Tarefa<std::string> _garantirConversa(Dazudir dazudir);
  // After each list load: ensure, register and import what the account lacks.
  base::Tarefa<void> _conciliarConversas(std::string conta);
  // Merges the legacy conversations into `conversa` (its dates follow).
  base::Tarefa<void> _juntarLegados(Dazudir dazudir, Conversation& conversa);
  base::Tarefa<void> _importarLegado(Dazudir dazudir);
  base::Tarefa<std::vector<std::string>> _legadosDe(Dazudir dazudir);
  bool _ehAntiga(const Dazudir& dazudir, const std::string& id) const;
  // The title and system prompt of the companion's conversation, from its
  // name, look and open objectives.
  base::Tarefa<void> atualizarInstrucao(Dazudir dazudir);

  // ---- reports and activity (relatorios.cpp) ----
  // Writes the account's reports into the companions' conversations and
  // confirms them; one pull at a time.
  base::Tarefa<void> puxarRelatorios();
  base::Tarefa<void> _relatorios();
  // Shows the entry in the companion's activity at once and queues it for
  // the account; raises ErroDeEstadoDaDazudir when signed out.
  base::Tarefa<void> relatarAtividade(std::string dazudirId, AtividadeDaDazudir entrada);
  // Sends the queued activity, 20 entries a request; one send at a time.
  base::Tarefa<void> _enviarAtividade();
  base::Tarefa<void> _despacharAtividade();

  // Fields, in the order the engine's state is described in.
  std::vector<Dazudir> dazudirs;
  bool carregada = false;
  bool mostrarNaLista = true;
  bool seguirMouse = true;
  std::string modoMascote = "app"; // "app" or "desligado"
  std::string mascoteEscolhida;
  std::optional<std::string> contaAtual;
  bool restaurandoRotinas = true;
  // Companion id → objective id → "concluida", "removida" or "inativa".
  std::map<std::string, std::map<std::string, std::string>> missoesEncerradas;
  std::map<std::string, std::shared_ptr<Pendente>> finalizacoesEmCurso;
  std::map<std::string, std::string> conversas;
  std::map<std::string, std::int64_t> fusosEnviados;
  std::map<std::string, std::vector<std::string>> pastas;
  std::map<std::string, std::shared_ptr<RespostaCompartilhada<std::string>>> conversasEmCurso;
  std::map<std::string, std::shared_ptr<Pendente>> cargasEmCurso;
  std::shared_ptr<Pendente> relatoriosEmCurso;
  std::shared_ptr<Pendente> atividadeEmCurso;
  // Companion id → activity objects the service has not accepted yet.
  std::map<std::string, std::vector<ValorJson>> atividadesPendentes;
  bool sincronizada = false;
  std::map<std::string, ValorJson> preferenciasPendentes;
  std::int64_t revisaoDasPreferencias = 0;
  std::shared_ptr<Pendente> preferenciasEmCurso;
  bool relatoriosNoChat = false;
  std::set<std::string> legadosJuntados;
  std::map<std::string, std::int64_t> revisoesDosLegados;

  // Companions paused on this computer before the service said so.
  std::set<std::string> pausadas;
  // The companion's conversation, as the account last named it.
  std::string conversaDaConta;

private:
  DazudirsEstado();
  ~DazudirsEstado() override;
  void _contaMudou();
  base::Tarefa<void> _carregar(std::string conta);
  base::Tarefa<bool> _fasesDoServico(std::string conta);
  bool mesmaConta(const std::string& conta) const { return contaDoApp() == conta; }
  void substituir(const Dazudir& dazudir);
  base::Tarefa<void> _editar(std::string dazudirId, nlohmann::ordered_json mudanca, Recompor recompor);

  bool ligado_ = false;
  Ganchos ganchos_;
};

// The person's text for a failed change of a companion.
std::string mensagemDeErroDaDazudir(std::exception_ptr erro);

class IntegracoesDasDazudirs {
public:
  // The function that opens a companion's page by id.
  static void registrar(std::function<void(std::string)> abrirDazudir);
  // Opens the page through it; false while none is registered.
  static bool abrir(const std::string& dazudirId);
};

} // namespace zerezi
