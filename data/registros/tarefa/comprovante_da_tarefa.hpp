#pragma once
// The completion proof of an AI task: the only thing that lets the rest of
// the system call the task finished.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace zerezi {

struct ComprovanteDaTarefa {
  std::string estado = "bloqueada"; // concluida, transferida, bloqueada, falhou, cancelada
  std::string tipo = "acao";        // acao, alteracao_codigo, delegacao
  bool persistenciaConfirmada = false;
  std::int64_t acoesConfirmadas = 0;
  std::int64_t geradoEm = 0;
  std::vector<std::string> arquivosPersistidos;
  std::vector<std::string> verificacoes;
  std::vector<std::string> falhas;
  std::vector<std::string> pendencias;
  std::string idHandoff;

  // nullopt unless `valor` is an object; missing keys take their defaults. A
  // present value of the wrong kind raises ErroDeRegistro.
  static std::optional<ComprovanteDaTarefa> fromJson(const nlohmann::ordered_json& valor);
  nlohmann::ordered_json toJson() const;

  bool valido() const;
  // Valid, and a change of code was also verified.
  bool verificado() const;
  bool transferido() const { return estado == "transferida"; }

  friend bool operator==(const ComprovanteDaTarefa&, const ComprovanteDaTarefa&) = default;
};

namespace leitura {
// The list rule of task records: missing or null is empty, each element in
// its text form, blank ones dropped, the rest kept untrimmed. A present value
// that is not a list raises ErroDeRegistro.
std::vector<std::string> textosDaTarefa(const nlohmann::ordered_json& objeto, const char* chave);
} // namespace leitura

} // namespace zerezi
