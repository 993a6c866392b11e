#pragma once
// A parallel request of a paired device, read and checked before anything
// runs, and the two shapes every answer of one may take: capped in size,
// and a failure said safely (a code and a sentence, never a stack of text
// from this computer).
#include <exception>
#include <string>

#include <nlohmann/json.hpp>

namespace zerezi {

struct PedidoParalelo {
  std::string operation;
  // The whole request as received, `operation` and `projectId` included.
  nlohmann::ordered_json campos;

  // False for the operations that only read.
  bool escreve() const;
  std::string tarefaId() const;

  // Throws ErroDeFormato with "operation_not_allowed", "invalid_parallel_request"
  // or "invalid_parallel_path".
  static PedidoParalelo ler(const nlohmann::ordered_json& mapa);
};

bool operacaoParalelaConhecida(const std::string& operacao);

// Past 1,000,000 bytes of JSON the answer becomes "executor_result_too_large".
nlohmann::ordered_json limitarRespostaParalela(nlohmann::ordered_json resposta);

// {"ok": false, "operation", "error", "output"} for a failure of `operacao`.
nlohmann::ordered_json erroParaleloSeguro(const std::exception& erro, const std::string& operacao);

} // namespace zerezi
