// The memory page's actions as the executor's view carries them out: each
// starts from the ready session and re-validates after every wait.
#include <algorithm>
#include <optional>
#include <utility>

#include "app/estado/app_state.hpp"
#include "app/memoria_projeto/sessao_memoria_projeto.hpp"
#include "app/turnos/mensagens/revisao_de_edicoes.hpp"
#include "core/checkpoints/checkpoints.hpp"
#include "ui/memoria_projeto_executor/memoria_do_executor_privado.hpp"

namespace zerezi::memoria_executor {
namespace {

std::shared_ptr<SessaoMemoriaProjeto> acoesPronta(const std::shared_ptr<MemoriaDoExecutor>& v) {
  if (!v) throw ErroDaMemoriaProjeto("memory_identity_changed");
  return v->_pronta();
}

base::Tarefa<void> acoesVoltarAutorizado(std::shared_ptr<MemoriaDoExecutor> v, std::shared_ptr<SessaoMemoriaProjeto> s,
                                         CheckpointPainelMemoriaProjeto c) {
  std::optional<ResultadoDeRestauracao> r;
  if (c.id.starts_with("observado:")) {
    const std::string id = c.id.substr(10);
    if (std::none_of(v->registros.begin(), v->registros.end(), [&](const auto& x) { return x.id == id; }))
      throw ErroDaMemoriaProjeto("unknown_command_checkpoint");
    auto restaurar = CheckpointsComandos::instance().restaurar(s->escopoDeComandos(v->escopo()), id);
    r = co_await std::move(restaurar);
  } else if (c.id.starts_with("backup:")) {
    const std::string id = c.id.substr(7);
    auto b = std::find_if(v->backups.begin(), v->backups.end(), [&](const auto& x) { return x.id == id; });
    if (b == v->backups.end()) throw ErroDaMemoriaProjeto("unknown_checkpoint");
    auto restaurar = s->git().restaurarBackup(*b, s->podeEscrever());
    r = co_await std::move(restaurar);
  } else if (c.id.starts_with("turno:")) {
    auto desfazer = desfazerTurno(v->estado, v->conversa.id(), c.id.substr(6));
    r = co_await std::move(desfazer);
  } else {
    auto p = std::find_if(v->pontos.begin(), v->pontos.end(), [&](const auto& x) { return x.id == c.id; });
    if (p == v->pontos.end()) throw ErroDaMemoriaProjeto("unknown_checkpoint");
    auto voltar = s->git().voltar(*p, s->podeEscrever());
    co_await std::move(voltar);
    co_return;
  }
  s->validar();
  if (!r->concluiu()) throw ErroDaMemoriaProjeto("checkpoint_conflict");
}

base::Tarefa<void> acoesJuntarAutorizado(std::shared_ptr<MemoriaDoExecutor> v, std::shared_ptr<SessaoMemoriaProjeto> s,
                                         CheckpointPainelMemoriaProjeto c) {
  auto p = std::find_if(v->pontos.begin(), v->pontos.end(), [&](const auto& x) { return x.id == c.id; });
  if (p == v->pontos.end()) throw ErroDaMemoriaProjeto("unknown_checkpoint");
  auto juntar = s->git().juntar(*p, s->podeEscrever());
  co_await std::move(juntar);
}

} // namespace

base::Tarefa<PropostaPainelMemoriaProjeto> proporNoExecutor(std::shared_ptr<MemoriaDoExecutor> v, std::string texto) {
  auto s = acoesPronta(v);
  auto autorizar = s->autorizar();
  co_await std::move(autorizar);
  auto propor = s->memoria().proporAtualizacao(std::move(texto));
  PropostaMemoriaProjeto proposta = co_await std::move(propor);
  s->validar();
  auto& coord = CoordenadorMemoriaProjeto::instance();
  coord.propostas.insert_or_assign(s->chave(), proposta);
  coord.avisar();
  co_return PropostaPainelMemoriaProjeto{proposta.diff(), std::move(proposta)};
}

base::Tarefa<void> aplicarNoExecutor(std::shared_ptr<MemoriaDoExecutor> v, PropostaPainelMemoriaProjeto p) {
  auto s = acoesPronta(v);
  auto aplicar = s->aplicar(std::move(p.proposta));
  co_await std::move(aplicar);
}

base::Tarefa<void> rejeitarNoExecutor(std::shared_ptr<MemoriaDoExecutor> v) {
  auto s = acoesPronta(v);
  auto& coord = CoordenadorMemoriaProjeto::instance();
  coord.propostas.erase(s->chave());
  coord.avisar();
  co_return;
}

base::Tarefa<void> preferenciaNoExecutor(std::shared_ptr<MemoriaDoExecutor> v, std::string chave, bool valor) {
  auto s = acoesPronta(v);
  auto definir = s->preferencia(std::move(chave), valor);
  co_await std::move(definir);
}

base::Tarefa<void> voltarNoExecutor(std::shared_ptr<MemoriaDoExecutor> v, CheckpointPainelMemoriaProjeto c) {
  auto s = acoesPronta(v);
  std::function<base::Tarefa<void>()> acao = [v, s, c] { return acoesVoltarAutorizado(v, s, c); };
  auto escrever = s->escrever(std::move(acao));
  co_await std::move(escrever);
}

base::Tarefa<void> juntarNoExecutor(std::shared_ptr<MemoriaDoExecutor> v, CheckpointPainelMemoriaProjeto c) {
  auto s = acoesPronta(v);
  std::function<base::Tarefa<void>()> acao = [v, s, c] { return acoesJuntarAutorizado(v, s, c); };
  auto escrever = s->escrever(std::move(acao));
  co_await std::move(escrever);
}

} // namespace zerezi::memoria_executor
