#pragma once
// What the AI attendant is doing in each conversation of the inbox: its
// mode, whether it handed the conversation to a person, and the labels. The
// queue's events and the user's own actions keep it current.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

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

class AtendenteEstado : public base::Ouvivel {
public:
  // One request to the messaging service: method, path under its prefix
  // (already encoded), body (null for none); answers the JSON object.
  using Pedido = std::function<base::Tarefa<ValorJson>(std::string metodo, std::string caminho, ValorJson corpo)>;

  static AtendenteEstado& instance();

  AtendenteEstado();
  ~AtendenteEstado() override;
  AtendenteEstado(const AtendenteEstado&) = delete;
  AtendenteEstado& operator=(const AtendenteEstado&) = delete;

  // Where requests go: the inbox service client unless replaced (tests).
  void usarPedido(Pedido pedido) { pedido_ = std::move(pedido); }
  // The wait before a reload asked for by the service (tests shorten it).
  void definirAtrasoDaRecarga(std::chrono::milliseconds atraso) { atrasoDaRecarga_ = atraso; }

  bool carregado() const { return carregado_; }
  const std::vector<ValorJson>& agentes() const { return agentes_; }

  // Reads the attendant settings; every failure is swallowed.
  base::Tarefa<void> carregar();
  // Back to empty, with a notice.
  void limpar();
  void aplicarEvento(const ValorJson& evento);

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

private:
  base::Tarefa<ValorJson> _pedir(std::string metodo, std::string caminho, ValorJson corpo);
  ValorJson& _entrada(std::string_view caixaId, std::string_view conversaId);
  const ValorJson* _entradaSe(std::string_view caixaId, std::string_view conversaId) const;
  std::optional<ValorJson> _configDaCaixa(std::string_view caixaId) const;
  void _agendarRecarga();

  Pedido pedido_;
  std::chrono::milliseconds atrasoDaRecarga_{400};
  bool carregado_ = false;
  std::vector<ValorJson> agentes_;
  std::optional<ValorJson> padrao_;
  std::map<std::string, ValorJson, std::less<>> contas_;
  std::map<std::string, std::map<std::string, ValorJson, std::less<>>, std::less<>> conversas_;
  std::vector<ValorJson> conectores_;
  unsigned recarga_ = 0; // GLib source id of the pending reload
};

// The label of a hand-over reason, in the interface language.
std::string rotuloDoMotivo(std::string_view motivo);
// The label of an AI mode ("padrao", "desligado", "sugerir", "automatico"),
// translated; "Desligado" for any other value.
std::string rotuloDoModo(std::string_view modo);

} // namespace zerezi
