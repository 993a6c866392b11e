#pragma once
// The time budget of one tool-loop run: how much is left, whether another
// round may start, and the failure text of a run stopped for time.
#include <chrono>
#include <optional>
#include <string>

namespace zerezi {

class OrcamentoCicloFerramentas {
public:
  using Duracao = std::chrono::milliseconds;
  static constexpr Duracao kPiso = std::chrono::seconds(120);

  // Throws std::invalid_argument when `duracao` is zero or less.
  OrcamentoCicloFerramentas(Duracao duracao, std::optional<Duracao> orcamentoDaMissao = std::nullopt);

  Duracao duracao() const { return duracao_; }
  const std::optional<Duracao>& orcamentoDaMissao() const { return orcamentoDaMissao_; }
  Duracao piso() const { return kPiso; }

  // The run never outlasts the mission: the mission's budget when it is
  // shorter than the cycle (zero when negative), else the cycle.
  Duracao duracaoAbsoluta() const;
  // Never negative.
  Duracao restante(Duracao decorrido) const;
  // The time the next round may use; absent when none may start. A cycle
  // of 120 s or less always gets its first round.
  std::optional<Duracao> limiteDaVolta(Duracao decorrido, bool primeiraVolta) const;
  // Begins with "fallback_ferramentas_esgotadas", or "verificacao_pendente"
  // before a round of a mission. Read by code, so never translated.
  std::string mensagem(bool antesDaVolta = false) const;

private:
  Duracao duracao_;
  std::optional<Duracao> orcamentoDaMissao_;
};

} // namespace zerezi
