#pragma once
// This device's copy of one queue shared through the account service: the
// last accepted snapshot, the additions not yet accepted (outbox), the leases
// this device holds, the finishes still to deliver. Every network step runs
// alone, in call order, and the record is persisted after each step. It knows
// nothing of conversations, crypto or addresses: the engine hands it a send
// and a persist function.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"

namespace zerezi {

// A queue-level refusal: account_changed, invalid_lease, queue_changed,
// unsupported_requirements, queue_full, offline.
class ConflitoNaFila : public std::runtime_error {
public:
  explicit ConflitoNaFila(std::string codigo) : std::runtime_error(codigo), codigo(std::move(codigo)) {}
  std::string codigo;
};

class FilaRemota {
public:
  static constexpr const char* kRequisitoDoPlano = "plan_readonly_v1";

  // Given nothing: read the queue (GET); given an operation: send it (POST).
  using Enviar = std::function<base::Tarefa<nlohmann::json>(std::optional<nlohmann::json>)>;
  using Salvar = std::function<base::Tarefa<void>(nlohmann::json)>;

  FilaRemota(std::string aparelhoId, Enviar enviar, Salvar salvar);
  ~FilaRemota();
  FilaRemota(const FilaRemota&) = delete;
  FilaRemota& operator=(const FilaRemota&) = delete;

  std::string aparelhoId;
  std::vector<std::string> capacidades{kRequisitoDoPlano};
  Enviar enviar;
  Salvar salvar;
  std::function<std::string()> novoId;

  nlohmann::json snapshot = nlohmann::json::object();
  std::vector<nlohmann::json> outbox;
  std::map<std::string, std::string> leases;
  std::map<std::string, std::set<std::string>> anexosLocais;
  // Pending finish operations, in insertion order.
  std::vector<std::pair<std::string, nlohmann::json>> finalizacoes;
  bool online = false;
  bool fechada = false;
  std::function<void()> aoMudar;

  // ---- derived values ----
  std::int64_t revisao() const;
  bool executor() const;
  bool pausada() const;
  std::int64_t limite() const;
  std::vector<nlohmann::json> itens() const;
  std::map<std::string, std::int64_t> versoesConhecidas() const;
  bool temFinalizacoesPendentes() const { return !finalizacoes.empty(); }
  bool finalizando(const std::string& itemId) const;
  nlohmann::json persistivel() const;

  // ---- operations ----
  void restaurar(const nlohmann::json& estado);
  base::Tarefa<void> sincronizar();
  base::Tarefa<void> adicionar(std::string itemId, nlohmann::json payload, std::vector<std::string> requisitos);
  // `revisaoEsperada` defaults to revisao() at the call.
  base::Tarefa<nlohmann::json> operar(std::string acao, nlohmann::json corpo,
                                      std::optional<std::int64_t> revisaoEsperada = std::nullopt);
  base::Tarefa<bool> tomarVez(std::string itemId);
  base::Tarefa<void> pulso(std::string itemId);
  base::Tarefa<void> terminar(std::string itemId, std::string estado, nlohmann::json resultado);
  bool suportaRequisitos(const std::vector<std::string>& lista) const;
  // Raises std::runtime_error "unsupported_requirements" for a bad list.
  static std::vector<std::string> requisitosDoItem(const nlohmann::json& item);

  // Local attachments this device (the executor) sealed for an item.
  void autorizarAnexosLocais(const std::string& itemId, const std::vector<std::string>& impressoes);
  bool anexoLocalAutorizado(const std::string& itemId, const std::string& impressao) const;

  // The account changed: every operation stops at its next step.
  void fechar();

private:
  struct Cauda;
  std::unique_ptr<Cauda> cauda_;

  // Takes `novo` as the snapshot unless it is older; format errors leave
  // the current one in place.
  void _receber(const nlohmann::json& novo);
  base::Tarefa<void> _sincronizar();
  base::Tarefa<void> _passosDaSincronizacao();
  base::Tarefa<void> _finalizarPendentes();
  base::Tarefa<nlohmann::json> _operar(std::string acao, nlohmann::json corpo, std::int64_t revisaoEsperada);
  base::Tarefa<nlohmann::json> _enviar(nlohmann::json operacao);
  base::Tarefa<void> _persistir();
  void _avisar();
};

} // namespace zerezi
