#pragma once
// Scheduled prompts: each runs as an agent worker in its conversation when it
// comes due, also once late after the computer was off. One store per
// process, kept in <application support>/automations/automations.json and
// mirrored in the account.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/cancelamento.hpp"
#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"
#include "data/preferencias/store_entregue.hpp"

namespace zerezi {

enum class FrequenciaAutomacao { umaVez, aCadaHora, diariamente, semanalmente };

std::string nomeDaFrequencia(FrequenciaAutomacao f);
// Exactly the name, letter case included.
std::optional<FrequenciaAutomacao> frequenciaPorNome(const std::string& nome);

// Times are milliseconds since the Unix epoch.
struct Automacao {
  std::string id;
  std::string titulo;
  std::string instrucao;
  std::string perfil;
  std::string dazudirId; // the companion it belongs to, empty for the person's own
  int intervaloMinutos = 60;
  bool atrasada = false; // this run makes up for time the app was closed; never stored
  std::string provedorId;
  std::string modelo;
  std::string conversaId;
  FrequenciaAutomacao frequencia = FrequenciaAutomacao::umaVez;
  std::int64_t proximaExecucao = 0;
  bool ativa = true;
  bool executando = false;
  std::optional<std::int64_t> ultimaExecucao;
  std::string ultimoEstado;
  std::string ultimaTarefaId;
  std::int64_t execucoes = 0;
  std::string aparelhoId;
  std::int64_t revisao = 0;
  bool pendenteSync = true;
  std::int64_t executarAgoraEm = 0;
  std::int64_t executarAgoraConfirmadoEm = 0;

  nlohmann::ordered_json toJson() const;
  // None for a record without id, conversation, instruction, known frequency
  // or next time; raises std::invalid_argument for a number field holding
  // something else. `recuperarInterrompida`: a stored run under way reads as
  // ended, "interrompida".
  static std::optional<Automacao> fromJson(const nlohmann::json& mapa, bool recuperarInterrompida = true);
};

// What the new-automation dialog hands the store.
struct NovaAutomacao {
  std::string conversaId;
  FrequenciaAutomacao frequencia = FrequenciaAutomacao::umaVez;
  std::string instrucao;
  std::string modelo;
  std::string perfil;
  std::int64_t proximaExecucao = 0;
  std::string provedorId;
  std::string titulo;
};

struct EdicaoAutomacao {
  std::string id;
  FrequenciaAutomacao frequencia = FrequenciaAutomacao::umaVez;
  std::string instrucao;
  std::int64_t proximaExecucao = 0;
  std::string titulo;
  std::optional<int> intervaloMinutos; // absent: unchanged
  std::optional<std::string> perfil;   // absent: unchanged; empty clears
  std::optional<std::string> provedorId;
  std::optional<std::string> modelo;
};

class Store;
namespace banco {
class Fila;
}

// Deleted ids with the revision each had, in the order they were deleted:
// the account hears of them in that order.
class ApagadasAutomacoes {
public:
  using Item = std::pair<std::string, std::int64_t>;
  // The revision of `id`; a new id goes last, with 0.
  std::int64_t& operator[](const std::string& id) {
    for (auto& [i, r] : itens_)
      if (i == id) return r;
    return itens_.emplace_back(id, 0).second;
  }
  const std::int64_t* revisao(const std::string& id) const {
    for (const auto& [i, r] : itens_)
      if (i == id) return &r;
    return nullptr;
  }
  bool contains(const std::string& id) const { return revisao(id) != nullptr; }
  std::size_t erase(const std::string& id) { return std::erase_if(itens_, [&](const Item& x) { return x.first == id; }); }
  void clear() { itens_.clear(); }
  bool empty() const { return itens_.empty(); }
  std::size_t size() const { return itens_.size(); }
  std::vector<Item>::const_iterator begin() const { return itens_.begin(); }
  std::vector<Item>::const_iterator end() const { return itens_.end(); }

private:
  std::vector<Item> itens_;
};

class Automacoes : public base::Ouvivel {
public:
  static constexpr std::chrono::seconds kIntervalo{20};

  static Automacoes& instance();

  Automacoes();
  ~Automacoes() override;

  // The file; a test points the application-support folder elsewhere.
  static std::string arquivo();
  static void definirPastaParaTestes(std::optional<std::string> pasta);

  // ---- installed by start-up before `carregar` ----
  // Starts an automation's run as a worker task; answers the task's id.
  using Executor = std::function<base::Tarefa<std::string>(const Automacao&)>;
  // False: not now (the automation stays due); anything else lets it go.
  using PodeDespachar = std::function<std::optional<bool>(const Automacao&)>;
  Executor executor;
  PodeDespachar podeDespachar;
  std::string aparelhoId;
  // Asks for an account sync without waiting for it.
  std::function<void()> sincronizarConta;
  // The one clock of the store, the panel and the dialog; tests replace it.
  std::function<std::chrono::system_clock::time_point()> agora = [] { return std::chrono::system_clock::now(); };
  std::int64_t agoraMs() const;

  // ---- the store ----
  // Replaces the content with the file's and starts the due timer.
  base::Tarefa<void> carregar();
  // Stops the due timer and waits for the pending saves.
  base::Tarefa<void> encerrar();
  bool relogioAndando() const { return relogio_ != nullptr; }

  std::vector<Automacao> itens() const { return lista_; }
  std::vector<Automacao> daConversa(const std::string& conversaId) const;
  std::optional<Automacao> porId(const std::string& id) const;

  // Each change saves (and waits), tells the listeners, then asks for a
  // sync. Refusals raise std::invalid_argument / std::logic_error with the
  // person's message and change nothing.
  base::Tarefa<Automacao> criar(NovaAutomacao nova);
  base::Tarefa<void> atualizar(EdicaoAutomacao edicao);
  base::Tarefa<void> definirAtiva(std::string id, bool ativa);
  base::Tarefa<void> excluir(std::string id);

  // ---- the schedule ----
  // Dispatches every due automation, one after the other.
  base::Tarefa<void> verificarVencidas();
  // Dispatches one at once, forced: also when off or already running.
  base::Tarefa<void> executarAgora(std::string id);
  // The end of a run's task (its id and state name); other tasks change nothing.
  base::Tarefa<void> registrarConclusao(std::string tarefaId, std::string estado);
  // The run goes on after a restart.
  base::Tarefa<void> registrarRetomada(std::string id);
  // The next run after `depois` (the scheduled time stepped by the period).
  static std::int64_t proximaDepois(const Automacao& a, std::int64_t depois);

  // ---- the account's copy (automacoes_da_conta.cpp) ----
  // The settings store holding the "switched on here" marks.
  void usar(Store& store);
  void soltar() { store_.soltar(); }
  // Deleted ids the account still has to hear of, with their revision.
  ApagadasAutomacoes apagadas;
  // Every automation for the service, then a record per deletion.
  nlohmann::json paraSincronia() const;
  // Merges the account's automations of this device; the ids whose run-now
  // request is new here (now confirmed).
  base::Tarefa<std::vector<std::string>> aplicarSincronia(nlohmann::json lista, std::string idDoAparelho);
  // The same, given what `paraSincronia` gave for that request: what
  // changed here since it went (a run, an edit, a switch, a move, a
  // deletion) is kept over the answer, pending, and goes with the next one.
  base::Tarefa<std::vector<std::string>> aplicarSincronia(nlohmann::json lista, std::string idDoAparelho,
                                                          nlohmann::json enviado);
  // A record that came from the account (new, or changed elsewhere) runs on
  // this computer only once the person switched it on here; one made or
  // changed here is on. True when no settings store was handed in.
  bool ligadaAqui(const std::string& id) const;
  base::Tarefa<void> ligarAqui(std::string id, bool ligada);
  // The companion's routines.
  base::Tarefa<void> adicionarDaDazudir(Automacao automacao);
  base::Tarefa<void> trocarConversaDaDazudir(std::string antiga, std::string nova);
  // The late run was reported: its flag goes (it is never stored).
  void esquecerAtraso(const std::string& id);

  // Tests start from an empty store, or one holding what they put in.
  void esvaziarParaTestes();
  void incluirParaTestes(Automacao a) { lista_.push_back(std::move(a)); }

private:
  base::Tarefa<void> relogio(base::Cancelamento parar);
  void pararOrelogio();
  Automacao* _achar(const std::string& id);
  const Automacao* _achar(const std::string& id) const;
  base::Tarefa<void> _ligarAquiSeHouverStore(std::string id);
  base::Tarefa<void> _despachar(std::string id, std::int64_t quando, bool forcado);
  base::Tarefa<void> _persistir();
  // Save, tell, ask for a sync: how every change ends.
  base::Tarefa<void> _concluirMudanca();
  void _pedirSincronia();

  Store& store() const;
  StoreEntregue store_{"Automacoes"};
  std::vector<Automacao> lista_;
  std::set<std::string> emDespacho_;
  std::set<std::string> atrasadasNoInicio_;
  std::optional<std::string> arquivoInvalido_;
  std::unique_ptr<base::EscopoDeTarefas> relogio_;
  std::optional<base::Cancelamento> pararRelogio_;
  // Saves take their turn here, one after the other.
  std::unique_ptr<banco::Fila> gravacoes_;
  std::int64_t ultimoMicros_ = 0;
  // The timer's checks, which it does not wait for; last, so gone first.
  base::EscopoDeTarefas verificacoes_;
};

} // namespace zerezi
