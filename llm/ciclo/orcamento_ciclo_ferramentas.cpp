#include "llm/ciclo/orcamento_ciclo_ferramentas.hpp"

#include <stdexcept>

namespace zerezi {

namespace {
std::string segundos(std::chrono::milliseconds d) {
  return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(d).count());
}
} // namespace

OrcamentoCicloFerramentas::OrcamentoCicloFerramentas(Duracao duracao, std::optional<Duracao> orcamentoDaMissao)
    : duracao_(duracao), orcamentoDaMissao_(orcamentoDaMissao) {
  if (duracao.count() <= 0) throw std::invalid_argument("O ciclo e o piso por rodada precisam ser finitos e positivos.");
}

OrcamentoCicloFerramentas::Duracao OrcamentoCicloFerramentas::duracaoAbsoluta() const {
  if (!orcamentoDaMissao_ || *orcamentoDaMissao_ > duracao_) return duracao_;
  return orcamentoDaMissao_->count() < 0 ? Duracao(0) : *orcamentoDaMissao_;
}

OrcamentoCicloFerramentas::Duracao OrcamentoCicloFerramentas::restante(Duracao decorrido) const {
  const Duracao r = duracaoAbsoluta() - decorrido;
  return r.count() > 0 ? r : Duracao(0);
}

std::optional<OrcamentoCicloFerramentas::Duracao> OrcamentoCicloFerramentas::limiteDaVolta(Duracao decorrido,
                                                                                           bool primeiraVolta) const {
  const Duracao r = restante(decorrido);
  if (r.count() == 0) return std::nullopt;
  const Duracao piso = duracao_ > kPiso ? kPiso : duracao_;
  if (primeiraVolta && duracao_ <= kPiso && duracaoAbsoluta() == duracao_) return r;
  if (r >= piso) return r;
  return std::nullopt;
}

std::string OrcamentoCicloFerramentas::mensagem(bool antesDaVolta) const {
  const bool pendente = antesDaVolta && orcamentoDaMissao_;
  std::string m = pendente ? "verificacao_pendente" : "fallback_ferramentas_esgotadas";
  m += ": o ciclo de ferramentas ";
  m += antesDaVolta ? "não iniciou outra rodada porque o tempo restante não comporta o piso de 120 segundo(s)"
                    : "atingiu o limite seguro de tempo";
  m += "; Teto configurado: " + segundos(duracao_) + " segundo(s) por ciclo";
  if (orcamentoDaMissao_) {
    m += "; orçamento restante da missão no início do ciclo: " + segundos(*orcamentoDaMissao_) + " segundo(s)";
  }
  m += ". ";
  if (pendente) {
    m += "A tarefa longa pode continuar automaticamente se houver progresso confirmado e a continuação automática "
         "estiver ativa. ";
  }
  m += "Retome do último ponto seguro confirmado ou divida a tarefa em partes menores; confira ações sem resultado "
       "confirmado antes de repeti-las.";
  return m;
}

} // namespace zerezi
