#include "core/filas/estado_filas_prompts.hpp"

#include <memory>

#include "core/filas/fila_remota.hpp"

namespace zerezi {

EstadoFilasPrompts::EstadoFilasPrompts() : temporizadores_(std::make_unique<base::EscopoDeTarefas>()) {}
EstadoFilasPrompts::~EstadoFilasPrompts() = default;

void EstadoFilasPrompts::limpar() {
  ++geracao_;
  ultimoPulso.clear();
  ultimaConsulta.clear();
  acordadas.clear();
  descobrindo = false;
  resultados.clear();
  mensagensDaFila.clear();
  itensRemotos.clear();
  aplicadas.clear();
  temporizadores_ = std::make_unique<base::EscopoDeTarefas>();
  temporizadorLigado = false;
  for (auto& [id, remota] : remotas) remota->fechar();
  remotas.clear();
  canaisDaFila.clear();
  conteudos.clear();
  filasObrigatorias.clear();
  preparando.clear();
  // Whoever waits on a preparation goes on (and finds the generation moved).
  auto sinais = std::move(preparos);
  preparos.clear();
  for (auto& [id, s] : sinais) s->disparar();
  pararEmErro.clear();
  pararAposItem.clear();
  pausadasPelaFila.clear();
  estimador.limpar();
  medidas.clear();
  duracoesRegistradas.clear();
  donoDoHistorico.clear();
  historicoCarregado = false;
  ultimaDescoberta = 0;
  ultimaSincronizacaoDeChaves = 0;
  sincronizandoChaves = false;
  chavesEntregues.clear();
  envelopesAbertos.clear();
  vinculos.clear();
}

} // namespace zerezi
