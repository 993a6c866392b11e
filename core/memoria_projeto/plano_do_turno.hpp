#pragma once
// The plan of a turn, as a message carries it in a part of type "plano":
// asked for on the question, drafted on the answer, then approved.
#include <optional>
#include <string>

namespace zerezi {

struct PlanoDoTurno {
  std::string texto;
  std::string estado = "rascunho"; // "pedido", "rascunho" or "aprovado"
  std::string executor;            // the device that carries it out
  std::string aprovacaoId;

  // JSON object text; "executor" and "aprovacao_id" only when set.
  std::string codificar() const;
  // None for a missing, oversized or malformed text.
  static std::optional<PlanoDoTurno> ler(const std::optional<std::string>& texto);
  // Only a draft may be edited or approved.
  bool podeEditar() const { return estado == "rascunho"; }
  // The text has a heading line for its steps, its files and its risks.
  bool estruturaValida() const;
  bool podeAprovar() const { return podeEditar() && estruturaValida(); }

  friend bool operator==(const PlanoDoTurno&, const PlanoDoTurno&) = default;
};

} // namespace zerezi
