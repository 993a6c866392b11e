#include <memory>
#include <utility>

#include "app/estado/familias/lista_de_ferramentas.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/turnos/execucoes_do_turno.hpp"
#include "core/checkpoints/checkpoint_runtime_do_turno.hpp"
#include "core/ferramentas/executor/catalogo_de_ferramentas.hpp"
#include "core/oficial/turno/ponte_mcp_runtime.hpp"
#include "core/permissoes/edicao_encerrada.hpp"
#include "core/permissoes/modo_plano.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/permissoes/politica.hpp"
#include "data/preferencias/store.hpp"
#include "llm/transportes/llm_transport.hpp"

namespace zerezi {

void ExecucoesDoTurno::prepararRuntimeOficial(ChatOptions& opcoes, const std::vector<FerramentaSpec>& ferramentas) {
  // The application's tools reach the tool through the turn's local MCP bridge:
  // the route offers the model none of them, so the lent ones are listed here.
  opcoes.executor = executorDoCiclo();
  std::vector<FerramentaSpec> emprestaveis = ferramentas;
  if (emprestaveis.empty()) emprestaveis = listaDeFerramentas(a_).emprestaveisAoRuntimeOficial(conversa_);
  for (const auto& f : emprestaveis)
    if (f.nome.starts_with("mcp__")) opcoes.ferramentasEmprestadas.push_back(f);
  // A plan turn runs the tool isolated, read-only (core/oficial/turno/turno_plano_runtime),
  // and the tool reads the project only through the plan's read tools, lent
  // even where the route offers the tool none of the application's own.
  opcoes.modoPlano = opcoes.modoPlano || modoPlano_;
  if (opcoes.modoPlano) {
    opcoes.ferramentasEmprestadas.clear();
    for (auto& f : especsDoCatalogo(true))
      if (ModoPlano::permite(f.nome, true) && ferramentaTemCorpo(f.nome)) opcoes.ferramentasEmprestadas.push_back(std::move(f));
  }
  // The tool's own approvals and sandbox go off only where the person chose
  // full access, and never for a plan, a background worker, a parallel task
  // or a turn run for the companion (it keeps to its own folder fence).
  const bool paraACompanheira = conversa_.origem == "dazudir" || Permissoes::naCercaDaDazudir();
  opcoes.acessoCompleto = !opcoes.modoPlano && !conversa_.segundoPlano && !Permissoes::naTarefaParalela() &&
                          !paraACompanheira && politicaAtual() == Politica::acessoCompleto;
  if (!codigo_ || !projetoDasFerramentas_) return;
  // Approval before writing: the tool writes only through the lent file tools.
  opcoes.aprovarAntesDeGravar = nucleo(a_).store.aprovarAntesDeGravar();
  if (opcoes.aprovarAntesDeGravar) {
    for (const auto& f : emprestaveis)
      if (ehFerramentaDeArquivoDoRuntime(f.nome)) opcoes.ferramentasDeGravacao.push_back(f);
    opcoes.executarGravacao = opcoes.executor;
  }
  opcoes.projeto = projetoDasFerramentas_->caminho;
  // A folder shared over the network is read here; only an SSH project runs on its server.
  opcoes.projetoRemoto = projetoDasFerramentas_->remoto();
  std::weak_ptr<ExecucoesDoTurno> fraco = weak_from_this();
  opcoes.validarCofre = [fraco]() -> base::Tarefa<void> {
    auto eu = fraco.lock();
    if (!eu) throw EdicaoEncerrada();
    eu->validarCofreDoTurno();
    co_return;
  };
  // The tool's edits land in the turn's own checkpoint, undone like any other.
  auto runtime = std::make_shared<CheckpointRuntimeDoTurno>(checkpointRuntime("runtime_oficial"));
  opcoes.prepararCheckpoint = [runtime](std::vector<std::pair<std::string, std::string>> conteudos) {
    return runtime->preparar(std::move(conteudos));
  };
  opcoes.concluirCheckpoint = [runtime](std::vector<ArquivoAlteradoPeloRuntime> lista) {
    std::vector<AlteracaoArquivoRuntime> alteracoes;
    alteracoes.reserve(lista.size());
    for (auto& a : lista) alteracoes.push_back({std::move(a.caminho), std::move(a.antes), std::move(a.depois)});
    return runtime->concluir(std::move(alteracoes));
  };
}

} // namespace zerezi
