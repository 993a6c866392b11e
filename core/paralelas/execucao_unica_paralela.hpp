#pragma once
// The run-once journal of parallel requests that change something: one
// entry per (account, device, pairing, operation), a receipt written before
// the operation runs and another, with the sealed answer, after it answered.
// A delivery repeated after the answer gets the stored answer again; one
// after a run that never finished is refused, since nobody knows what it did.
// Another process on the same home folder is kept out by a file lock.
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"

namespace zerezi {

// How the answer is sealed in the receipt and opened again; the channel's
// cipher under the pairing secret.
struct SeloDoRecibo {
  struct Selado {
    std::string nonce;
    std::string ciphertext;
  };
  std::function<Selado(const nlohmann::ordered_json& resposta)> selar;
  std::function<nlohmann::ordered_json(const std::string& nonce, const std::string& ciphertext)> abrir;
};

struct EntradaDoDiario {
  std::string dono;
  std::string aparelho;
  std::string pareamento;
  std::string operacaoId;
  // Of the envelope's ciphertext: the same operation id with another content
  // is another request.
  std::string digest;
};

class ExecucaoUnicaParalela {
public:
  // `pasta`: the journal's folder, created on first use.
  explicit ExecucaoUnicaParalela(std::string pasta);

  // Runs `operacao` at most once for the entry; `conferir` throws when the
  // request may no longer go on and runs between every step. Fails with
  // ErroDeFormato "invalid_executor_task", "executor_task_in_progress" or
  // "previous_execution_uncertain".
  base::Tarefa<nlohmann::ordered_json> executar(std::function<base::Tarefa<nlohmann::ordered_json>()> operacao,
                                                EntradaDoDiario entrada, std::function<void()> conferir,
                                                SeloDoRecibo selo);

  // Lower-case hex SHA-256 of the JSON array of the four names.
  static std::string chave(const EntradaDoDiario& entrada);
  const std::string& pasta() const { return pasta_; }

private:
  static base::Tarefa<nlohmann::ordered_json> executarEm(std::string pasta,
                                                         std::function<base::Tarefa<nlohmann::ordered_json>()> operacao,
                                                         EntradaDoDiario entrada, std::function<void()> conferir,
                                                         SeloDoRecibo selo);
  std::string pasta_;
};

} // namespace zerezi
