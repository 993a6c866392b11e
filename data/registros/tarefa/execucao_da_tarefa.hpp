#pragma once
// The task execution record of a coding turn, as its assistant message
// carries it: the request, its demands, the evidence of each action and, at
// the end, the completion proof. The checkpoint and the journal belong to
// their owners above this layer and are kept here as JSON; keys this record
// does not know are kept untouched after its own.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "data/registros/tarefa/comprovante_da_tarefa.hpp"
#include "data/registros/tarefa/troca_de_motor.hpp"
#include "data/registros/valor_json.hpp"

namespace zerezi {

class ExecucaoDaTarefa {
public:
  ExecucaoDaTarefa() = default;

  // nullopt for none, blank text and any failure to decode.
  static std::optional<ExecucaoDaTarefa> fromJson(const std::optional<std::string>& texto);
  nlohmann::ordered_json toJson() const;

  // "concluida" while the proof is valid, else the stage.
  std::string etapaEfetiva() const;
  bool terminou() const { return etapaEfetiva() == "concluida"; }
  bool podeRetomar() const { return retomadaDisponivel && !terminou(); }
  bool emAndamento() const;

  std::string etapa; // empty only for a record built in code without one
  std::string pedido;
  std::vector<std::string> criterios;
  std::vector<std::string> evidencias;
  std::vector<std::string> pendencias;
  bool exigeAcao = true;
  bool exigeAlteracao = false;
  bool exigeVerificacao = false;
  std::optional<ValorJson> checkpoint;
  std::vector<TrocaDeMotor> trocasDeMotor;
  std::vector<ValorJson> diario; // journal entries, objects only
  bool retomadaDisponivel = false;
  std::string pontoSeguro;
  std::optional<std::string> origemRetomadaId;
  std::int64_t tentativasRetomada = 0;
  std::string assinaturaBloqueioAnterior;
  std::string assinaturaProgressoAnterior;
  std::string tipoAreaIsolada;
  std::string rotuloAreaIsolada;
  std::string destinoDaTarefa;
  std::string estadoDaPromocao;
  std::vector<std::string> mudancasNaArea;
  bool edicaoDireta = false;
  std::optional<ComprovanteDaTarefa> comprovante;
  std::int64_t atualizadaEm = 0;

  friend bool operator==(const ExecucaoDaTarefa&, const ExecucaoDaTarefa&) = default;

private:
  ValorJson resto_; // the other keys, in their stored order
};

} // namespace zerezi
