#pragma once
// The journal of a task's tool calls, kept in its execution record and so
// stored with the answer: each call is entered before it runs and completed
// with its result, so that after a crash a confirmed side effect is not
// repeated and an unconfirmed one is inspected first.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "data/registros/pedido_ferramenta.hpp"

namespace zerezi {

class ExecucaoDaTarefa;

struct RegistroDoDiario {
  std::string id; // the call id the model gave
  std::string assinatura;
  std::string ferramenta;
  std::string rotulo;
  std::string estado = "incerta"; // iniciada, concluida, falhou, incerta
  std::int64_t iniciouEm = 0;
  std::optional<std::int64_t> concluiuEm;
  bool temEfeito = false;
  std::optional<bool> ok;
  std::string saida;
  std::string detalhe;
  std::string diferenca;
  std::string diff;

  bool terminou() const { return estado == "concluida" || estado == "falhou"; }
  bool estadoIncerto() const { return estado == "incerta"; }

  nlohmann::ordered_json toJson() const;
  // Raises std::invalid_argument for a time or `ok` of the wrong kind.
  static RegistroDoDiario fromJson(const nlohmann::ordered_json& j);
};

namespace retomada_duravel {

// Appends the entry of a call about to run; `rotuloEmCurso` blank gives the
// tool name.
RegistroDoDiario iniciarNoDiario(ExecucaoDaTarefa& execucao, const PedidoFerramenta& pedido, std::int64_t agora,
                                 const std::string& rotuloEmCurso);
// Completes the last running entry of the call (by id or signature) with its
// result; a result for a call never entered gets an entry of its own.
void concluirNoDiario(ExecucaoDaTarefa& execucao, const PedidoFerramenta& pedido, const RespostaFerramenta& resposta,
                      std::int64_t agora);

// The results that must be given again instead of running a call: confirmed
// effects, and a warning for those left uncertain. By signature.
std::map<std::string, RespostaFerramenta> efeitosProtegidos(const ExecucaoDaTarefa* execucao);
// The ended calls as tool results, in journal order.
std::vector<RespostaFerramenta> resultadosDoDiario(const ExecucaoDaTarefa* execucao);

} // namespace retomada_duravel
} // namespace zerezi
