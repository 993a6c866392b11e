#include "core/tarefas/previsao_paralelas.hpp"

#include <algorithm>
#include <map>

#include "core/filas/previsao_da_fila.hpp"
#include "core/registro_da_tarefa/tarefa.hpp"
#include "core/tarefas/tarefas.hpp"

namespace zerezi {
namespace {

using std::chrono::milliseconds;

// Parallel workers are learned apart from prompts: a model and mode of their
// own, no prompt size, and one tool so that only worker samples match.
constexpr const char* kModeloParalelo = "worktree";
constexpr const char* kModoParalelo = "parallel";
constexpr std::int64_t kFerramentasParalelas = 1;

std::int64_t emMsParalelo(std::chrono::system_clock::time_point t) {
  return std::chrono::duration_cast<milliseconds>(t.time_since_epoch()).count();
}

} // namespace

milliseconds tempoDeExecucaoParalela(const Tarefa& tarefa, std::chrono::system_clock::time_point agora) {
  const auto inicio = std::find_if(tarefa.eventos.begin(), tarefa.eventos.end(),
                                   [](const EventoTarefa& e) { return e.tipo == "inicio"; });
  if (inicio == tarefa.eventos.end()) return milliseconds{0};
  const std::int64_t fim = tarefa.fim ? *tarefa.fim : emMsParalelo(agora);
  return milliseconds{std::max<std::int64_t>(fim - inicio->quando, 0)};
}

std::optional<milliseconds> preverEsperaParalela(const std::vector<milliseconds>& terminadas,
                                                 const std::vector<milliseconds>& rodando, int posicao, int limite) {
  if (posicao < 0 || limite < 1) return std::nullopt;
  EstimadorDaFila estimador;
  for (const auto& d : terminadas)
    estimador.registrar(AmostraDeDuracao{.modelo = kModeloParalelo,
                                         .modo = kModoParalelo,
                                         .caracteres = 0,
                                         .ferramentas = kFerramentasParalelas,
                                         .duracaoMs = d.count()});
  const PrevisaoDaFila porTarefa = estimador.estimar(0, kModeloParalelo, kModoParalelo, kFerramentasParalelas);
  if (porTarefa.amostras < 3) return std::nullopt;
  const std::int64_t p = porTarefa.restante.count();

  // When each slot frees up, from now: a running worker after what it is
  // expected to still take, a free slot at once.
  std::vector<std::int64_t> vagas;
  for (const auto& d : rodando)
    vagas.push_back(estimador.estimar(0, kModeloParalelo, kModoParalelo, kFerramentasParalelas, d).restante.count());
  while (vagas.size() < static_cast<std::size_t>(limite)) vagas.push_back(0);
  std::sort(vagas.begin(), vagas.end());
  // More workers than slots (the limit was lowered): the ones that end last hold them.
  if (vagas.size() > static_cast<std::size_t>(limite)) vagas.erase(vagas.begin(), vagas.end() - limite);

  std::int64_t comeco = 0;
  for (int i = 0; i <= posicao; ++i) {
    std::sort(vagas.begin(), vagas.end());
    comeco = vagas.front();
    vagas.front() = comeco + p;
  }
  return milliseconds{comeco};
}

std::optional<int> Tarefas::posicaoEstimadaNaFilaParalela(const Tarefa& tarefa) const {
  // Another account's workers take slots this account cannot see the end of.
  for (const auto& t : lista)
    if (t.agente && t.estado == EstadoTarefa::rodando && !pertenceAContaAtual(t)) return std::nullopt;
  const auto fila = filaParalelaDaConta();
  const auto aqui =
      std::find_if(fila.begin(), fila.end(), [&](const Tarefa& t) { return t.id == tarefa.id; });
  if (aqui == fila.end()) return std::nullopt;

  std::map<std::string, int> porConversa;
  for (const auto& t : lista)
    if (t.agente && t.estado == EstadoTarefa::rodando) ++porConversa[t.conversaId];
  // A conversation that fills up before the task's turn holds the queue for
  // as long as its workers run: nothing to forecast from.
  for (auto t = fila.begin(); t != std::next(aqui); ++t) {
    int& n = porConversa[t->conversaId];
    if (n >= kTrabalhadoresPorConversa) return std::nullopt;
    ++n;
  }
  return static_cast<int>(aqui - fila.begin());
}

EntradasDaEsperaParalela entradasDaEsperaParalela(const Tarefas& tarefas, std::chrono::system_clock::time_point agora) {
  EntradasDaEsperaParalela e;
  for (const auto& t : tarefas.daContaAtual()) {
    if (!t.areaParalela.empty() && t.estado == EstadoTarefa::terminou)
      e.terminadas.push_back(tempoDeExecucaoParalela(t, agora));
    if (t.agente && t.estado == EstadoTarefa::rodando) e.rodando.push_back(tempoDeExecucaoParalela(t, agora));
  }
  e.limite = tarefas.limiteParalelas();
  return e;
}

std::optional<milliseconds> esperaParalelaPrevista(const Tarefas& tarefas, const Tarefa& tarefa,
                                                   const EntradasDaEsperaParalela& entradas) {
  const auto posicao = tarefas.posicaoEstimadaNaFilaParalela(tarefa);
  if (!posicao) return std::nullopt;
  return preverEsperaParalela(entradas.terminadas, entradas.rodando, *posicao, entradas.limite);
}

} // namespace zerezi
