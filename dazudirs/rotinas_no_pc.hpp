#pragma once
// The companions' routines that run on this computer: each is mirrored as a
// local automation whose runs are background agent tasks in the companion's
// conversation. A routine that reaches this computer from the account runs
// only once the person approved it here.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"

namespace zerezi {

struct AtividadeDaDazudir;
struct Automacao;
struct Dazudir;
struct RotinaDaDazudir;
struct Tarefa;
enum class FrequenciaAutomacao;

// A desktop notice about a routine or mission run; start-up shows it.
struct AvisoDaRotina {
  std::string titulo;
  std::string texto;
  std::string conversaId; // the notice id comes from it
  std::string remetente;  // the companion's name
  std::string chave;      // "dazudir:<id>"
  std::string icone;      // "assets/dazudirs/<mascot>-retrato.webp"
};

// What the person is asked before a routine runs here for the first time.
struct PedidoDeAprovacaoDaRotina {
  std::string dazudir; // the companion's name
  std::string titulo;
  std::string instrucao;
  bool emTodosOsComputadores = false; // the routine names no computer
};

// What the routines need of the application, which sits above this layer;
// start-up fills it. A missing hook reads as nothing there.
struct GanchosDasRotinas {
  // The text of the last completed assistant message of a conversation.
  std::function<base::Tarefa<std::string>(std::string conversaId)> ultimaResposta;
  // A conversation's background state ("interrompida", "pausada", ...),
  // none when the conversation is not there; and its change.
  std::function<base::Tarefa<std::optional<std::string>>(std::string conversaId)> estadoSegundoPlano;
  std::function<base::Tarefa<void>(std::string conversaId, std::string estado)> definirEstadoSegundoPlano;
  std::function<bool()> emPrimeiroPlano;
  std::function<void(AvisoDaRotina)> avisar;
  // True only for the person's yes.
  std::function<base::Tarefa<bool>(PedidoDeAprovacaoDaRotina)> perguntarAprovacao;
  // The companion's conversation, made when missing; without the hook, the
  // one the engine holds or derives.
  std::function<base::Tarefa<std::string>(Dazudir)> garantirConversa;
  // An entry of the companion's activity for the service.
  std::function<base::Tarefa<void>(std::string dazudirId, AtividadeDaDazudir)> relatarAtividade;
};

class RotinasNoPc {
public:
  using Instante = std::chrono::system_clock::time_point;

  static GanchosDasRotinas& ganchos();

  // onde "pc" and bound to no computer or to this one.
  static bool rodaAqui(const RotinaDaDazudir& rotina);
  static FrequenciaAutomacao frequencia(const RotinaDaDazudir& rotina);
  static int intervalo(const RotinaDaDazudir& rotina);
  // The next run after `agora` (the automation store's clock when absent).
  static Instante proxima(const RotinaDaDazudir& rotina, std::optional<Instante> agora = std::nullopt);
  static std::string idDaAutomacao(const std::string& dazudirId, const std::string& rotinaId);

  static base::Tarefa<void> sincronizar(Dazudir dazudir, std::optional<std::vector<RotinaDaDazudir>> antes);
  static base::Tarefa<void> recuperar(Dazudir dazudir);
  static base::Tarefa<void> remover(std::string dazudirId);

  // Hands the engine its routine steps, and these hooks the engine's
  // conversation and activity.
  static void instalar();
};

// The routines the person approved on this computer, per account: each
// automation id with a digest of the instruction approved, kept in
// <support folder>/dazudirs-rotinas/<sha256 of the account>.json.
// Listeners hear every approval given or withdrawn.
class AprovacoesDasRotinas : public base::Ouvivel {
public:
  static AprovacoesDasRotinas& instance();

  static std::string arquivo(const std::string& conta);
  static std::string digesto(const std::string& instrucao);

  // None until the account's file was read (the read starts here, and a
  // due check follows it); then whether this very instruction was approved.
  std::optional<bool> aprovada(const std::string& conta, const Automacao& automacao);
  base::Tarefa<void> aprovar(std::string conta, std::string automacaoId, std::string instrucao);
  // The automation ids the account approved here, in order; the file is read
  // first when this process has not.
  base::Tarefa<std::vector<std::string>> aprovadasDe(std::string conta);
  // The routine is asked about again before it next runs here.
  base::Tarefa<void> retirar(std::string conta, std::string automacaoId);
  // Asks once per instruction and process; a yes is kept and lets the
  // store's due check run it.
  void pedir(const std::string& conta, const Automacao& automacao, PedidoDeAprovacaoDaRotina pedido);

  // Tests start from nothing read and nothing asked.
  void esquecerParaTestes();

private:
  base::Tarefa<void> _carregar(std::string conta);
  base::Tarefa<void> _perguntar(std::string conta, std::string id, std::string instrucao,
                                PedidoDeAprovacaoDaRotina pedido);
  base::Tarefa<void> _lerSeFalta(std::string conta);
  base::Tarefa<void> _gravar(std::string conta);

  // Account → automation id → digest.
  std::map<std::string, std::map<std::string, std::string>> aprovadas_;
  std::set<std::string> lidas_;
  std::set<std::string> lendo_;
  // "<account>|<id>|<digest>" already put to the person in this process.
  std::set<std::string> perguntadas_;
  base::EscopoDeTarefas tarefas_;
};

} // namespace zerezi
