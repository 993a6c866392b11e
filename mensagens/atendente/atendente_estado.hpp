#pragma once
// The AI attendant as the service keeps it: the user's agents, the default
// and per-inbox mode settings, the connectors, and what the attendant is doing
// in each conversation (its mode, whether it handed it to a person, the
// labels). The queue's events and the user's own actions keep it current; the
// settings writes of the attendant's screens go through here too.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/cancelamento.hpp"
#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"
#include "data/registros/valor_json.hpp"

namespace zerezi {

// The mode that really applies to a conversation.
struct ModoEfetivoAtendimento {
  bool comRegras = false; // the inbox's settings restrict when the AI acts
  std::string modo = "desligado";
  bool precisaDeVoce = false;
  friend bool operator==(const ModoEfetivoAtendimento&, const ModoEfetivoAtendimento&) = default;
};

class MensagensEstado;

class AtendenteEstado : public base::Ouvivel {
public:
  // One request to the messaging service: method, path under its prefix
  // (already encoded), body (null for none); answers the JSON object.
  using Pedido = std::function<base::Tarefa<ValorJson>(std::string metodo, std::string caminho, ValorJson corpo)>;
  // The wait before a reload asked for by the service; cancelled when a newer
  // request for a reload arrives.
  using Espera = std::function<base::Tarefa<void>(std::chrono::milliseconds, base::Cancelamento)>;
  using Contas = std::map<std::string, ValorJson, std::less<>>;
  using Conversas = std::map<std::string, std::map<std::string, ValorJson, std::less<>>, std::less<>>;

  static constexpr std::chrono::milliseconds atrasoDaRecarga{400};

  static AtendenteEstado& instance();

  AtendenteEstado();
  ~AtendenteEstado() override;
  AtendenteEstado(const AtendenteEstado&) = delete;
  AtendenteEstado& operator=(const AtendenteEstado&) = delete;

  // Where requests go: the inbox service client unless replaced (tests).
  void usarPedido(Pedido pedido) { pedido_ = std::move(pedido); }
  // How the reload waits: a main-loop timer unless replaced (tests).
  void usarEspera(Espera espera) { espera_ = std::move(espera); }
  // Whose local store keeps the proposed learnings: the process's inbox
  // state unless replaced (tests).
  void usarMensagens(MensagensEstado* mensagens) { mensagens_ = mensagens; }

  // ---- the settings, as the last complete read gave them ----
  bool carregado() const { return carregado_; }
  // The user's own agents (records of {id, nome, tom, aprendizados, mcps,
  // conectores, tem_informacao, ...}).
  const std::vector<ValorJson>& agentes() const { return agentes_; }
  // The user's default for the inboxes she owns: {modo, agente, escopo}.
  const std::optional<ValorJson>& padrao() const { return padrao_; }
  // Per inbox id: {config, papel, padrao_da_dona, agentes_da_dona}.
  const Contas& contas() const { return contas_; }
  // Per inbox id and conversation id: {modo, precisa, etiquetas}.
  const Conversas& conversas() const { return conversas_; }
  // The account's connected services the agents may use ({slug, nome}).
  const std::vector<ValorJson>& conectores() const { return conectores_; }
  // The first of the user's own agents with that id.
  std::optional<ValorJson> agente(std::string_view id) const;
  // The mode settings in force for an inbox: its own, else the default it
  // follows (the user's own for her inboxes, the owner's for a shared one).
  std::optional<ValorJson> configDaCaixa(std::string_view caixaId) const;

  // Reads the attendant settings; every failure is swallowed.
  base::Tarefa<void> carregar();
  // Back to empty, with a notice; a pending reload stays.
  void limpar();
  void aplicarEvento(const ValorJson& evento);
  // Whether a reload asked for by the service is waiting.
  bool recargaPendente() const { return recarga_.has_value(); }

  // ---- conversation actions ----
  // Service errors pass through; the local state changes only after success.
  base::Tarefa<void> assumir(std::string caixaId, std::string conversaId);
  base::Tarefa<void> devolver(std::string caixaId, std::string conversaId);
  // Answers the service's notice, translated, when it sent one.
  base::Tarefa<std::optional<std::string>> definirModo(std::string caixaId, std::string conversaId, std::string modo);
  base::Tarefa<void> etiquetar(std::string caixaId, std::string conversaId, std::vector<std::string> etiquetas);

  std::vector<std::string> etiquetas(std::string_view caixaId, std::string_view conversaId) const;
  // "padrao" when the conversation follows its inbox.
  std::string modoDaConversa(std::string_view caixaId, std::string_view conversaId) const;
  ModoEfetivoAtendimento modoEfetivo(std::string_view caixaId, std::string_view conversaId) const;
  // The hand-over request ({"motivo", "em", ...}), none when the AI may act.
  std::optional<ValorJson> precisa(std::string_view caixaId, std::string_view conversaId) const;
  // Conversations of the given inboxes that wait for a person.
  int precisamDeVoce(const std::set<std::string>& contas) const;

  // ---- settings writes; each reloads the settings once the service took it ----
  // An inbox's own mode settings {modo, agente, escopo}.
  base::Tarefa<void> configurarCaixa(std::string caixaId, ValorJson config);
  // The user's default for her own inboxes.
  base::Tarefa<void> configurarPadrao(ValorJson config);
  // Creates the agent when `id` is none, else changes it; answers the
  // service's answer (the saved agent, with its id).
  base::Tarefa<ValorJson> salvarAgente(std::optional<std::string> id, ValorJson corpo);
  base::Tarefa<void> apagarAgente(std::string id);
  // Teaches the proposal's agent `texto` (already reviewed by the person) and
  // forgets the stored proposal; a refused approval keeps it.
  base::Tarefa<void> aprovarAprendizado(ValorJson proposta, std::string texto);
  // Forgets a stored proposal without telling the service.
  base::Tarefa<void> descartarAprendizado(ValorJson proposta);

private:
  base::Tarefa<ValorJson> _pedir(std::string metodo, std::string caminho, ValorJson corpo);
  ValorJson& _entrada(std::string_view caixaId, std::string_view conversaId);
  const ValorJson* _entradaSe(std::string_view caixaId, std::string_view conversaId) const;
  void _agendarRecarga();
  base::Tarefa<void> _recarregarDepois(base::Cancelamento cancelamento);
  base::Tarefa<void> _esquecerProposta(const ValorJson& proposta);
  MensagensEstado& _mensagens();

  Pedido pedido_;
  Espera espera_;
  MensagensEstado* mensagens_ = nullptr;
  bool carregado_ = false;
  std::vector<ValorJson> agentes_;
  std::optional<ValorJson> padrao_;
  Contas contas_;
  Conversas conversas_;
  std::vector<ValorJson> conectores_;
  std::optional<base::Cancelamento> recarga_; // the pending reload's token
  base::EscopoDeTarefas tarefas_;
};

// The label of a hand-over reason, in the interface language.
std::string rotuloDoMotivo(std::string_view motivo);
// The label of an AI mode ("padrao", "desligado", "sugerir", "automatico"),
// translated; "Desligado" for any other value.
std::string rotuloDoModo(std::string_view modo);

} // namespace zerezi
