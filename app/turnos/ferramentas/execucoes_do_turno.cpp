// The turn's tool executions: checks, chaining and closing. The body of one
// call is in execucao_da_ferramenta.cpp.
#include "app/turnos/execucoes_do_turno.hpp"

#include <glib.h>
#include <nlohmann/json.hpp>

#include "app/estado/familias/dados_da_conta.hpp"
#include "app/estado/familias/ferramentas_do_turno.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/projetos_das_conversas.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/familia.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/memoria_projeto/sessao_memoria_projeto.hpp"
#include "app/turnos/conclusao_do_turno.hpp"
#include "app/turnos/turno_privado.hpp"
#include "base/texto.hpp"
#include "core/checkpoints/checkpoints.hpp"
#include "core/checkpoints/comandos/checkpoints_comandos.hpp"
#include "core/ferramentas/executor/ferramentas.hpp"
#include "core/git_paralelo/git_paralelo.hpp"
#include "core/governanca/conclusao/conclusao_deterministica.hpp"
#include "core/isolamento_git/isolamento_git.hpp"
#include "core/permissoes/contexto_de_edicao.hpp"
#include "core/permissoes/edicao_encerrada.hpp"
#include "core/permissoes/modo_plano.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/segredos/redator_de_segredos.hpp"
#include "core/tarefas/status_das_conversas.hpp"
#include "core/tarefas/tarefas.hpp"
#include "data/preferencias/store.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace {

std::string dono(const std::string& conta) { return base::minusculasAscii(base::aparar(conta)); }

} // namespace

std::shared_ptr<ExecucoesDoTurno> FerramentasDoTurno::_execucoesDoTurno(SessaoDeConversa& sessao,
                                                                        const EntradaDaEscuta& entrada) {
  return std::make_shared<ExecucoesDoTurno>(app(), sessao, entrada);
}

ExecucoesDoTurno::ExecucoesDoTurno(AppState& estado, SessaoDeConversa& sessao, const EntradaDaEscuta& e)
    : a_(estado), sessao_(&sessao), descartada_(sessao.descartada), conversa_(e.conversa), perfil_(e.perfil),
      modelo_(e.modelo), chave_(e.chave), mensagemId_(sessao.mensagemId.value_or("")), modoPlano_(e.modoPlano) {
  codigo_ = projetosDasConversas(a_).modoCodigoDe(&conversa_);
  chaveDoDono_ = nucleo(a_).store.chaveDoDonoDasTarefas();
  contaDasConversas_ = sincronizacaoDaConta(a_).contaDasConversas();
  geracaoDoDono_ = nucleo(a_).store.geracaoDaConta();
  projetoNoInicio_ = Projetos::instance().porNome(conversa_.projeto);
  projetoDasFerramentas_ = sessao.areaIsolada && projetoNoInicio_ ? std::optional(sessao.areaIsolada->projeto())
                                                                  : projetoNoInicio_;
  // A parallel task's worker works in its own work tree.
  if (const auto area = Tarefas::instance().areaParalelaDaConversa(conversa_.id()); area && projetoDasFerramentas_)
    if (const auto a = AreaGitParalela::deJson(nlohmann::ordered_json::parse(*area, nullptr, false)))
      projetoDasFerramentas_->caminho = a->caminho;
  pedidoDoTurno_ = e.pedido;
  escopoDeComandos_ = abrirEscopoDeComandos(sessao);
}

// A coding turn with a project-memory session takes its scope from it, so
// the command checkpoints follow the session's account and project; a turn
// that works elsewhere (an isolated area, a parallel task's work tree) or
// without a session keeps the scope of the folder it works in.
std::shared_ptr<void> ExecucoesDoTurno::abrirEscopoDeComandos(SessaoDeConversa& sessao) {
  const auto& memoria = sessao.memoriaDoProjeto;
  if (!memoria || mensagemId_.empty() || !projetoDasFerramentas_ ||
      projetoDasFerramentas_->caminho != memoria->projeto().caminho)
    return abrirEscopoDeComandosDoTurno(nucleo(a_).store, mensagemId_, conversa_.id(), projetoDasFerramentas_);
  if (!memoria->podeEscrever() || !memoria->preferencias()[kPreferenciaCheckpoints]) return nullptr;
  try {
    return abrirEscopoDeComandosDoTurno(memoria->escopoDeComandos(mensagemId_, true));
  } catch (const std::exception& e) {
    g_debug("[ferramentas] turno sem checkpoints de comandos: %s", e.what());
    return nullptr;
  }
}

SessaoDeConversa* ExecucoesDoTurno::sessaoViva() const {
  if (descartada_.cancelado()) return nullptr;
  return sessao_;
}

void ExecucoesDoTurno::repintar() const {
  if (auto* s = sessaoViva()) motorDeTurnos(a_)._schedulePaint(*s);
}

ChamadaDeFerramenta ExecucoesDoTurno::chamada(const std::string& nome) const {
  ChamadaDeFerramenta c;
  c.conversaId = conversa_.id();
  c.projeto = projetoDasFerramentas_;
  c.nomeDoProjeto = conversa_.projeto;
  c.mensagemId = mensagemId_;
  c.cancelamento = sinalDeEncerramento_;
  std::weak_ptr<const ExecucoesDoTurno> fraco = weak_from_this();
  c.conferir = [fraco] {
    auto eu = fraco.lock();
    if (!eu) throw EdicaoEncerrada();
    eu->validarExecucaoDaFerramenta();
  };
  if (const Message* m = mensagemViva(); m && m->execucao) c.checkpoint = checkpointDe(*m->execucao);
  c.aoAtualizarCheckpoint = [fraco, nome](CheckpointDoTurno cp) -> base::Tarefa<void> {
    auto eu = std::const_pointer_cast<ExecucoesDoTurno>(fraco.lock());
    if (!eu) co_return;
    co_await eu->guardarCheckpoint(std::move(cp), nome);
  };
  return c;
}

Message* ExecucoesDoTurno::mensagemViva() const {
  SessaoDeConversa* s = sessaoViva();
  if (!s || !s->viva || s->viva->id() != mensagemId_) return nullptr;
  return s->viva.get();
}

std::optional<CheckpointDoTurno> ExecucoesDoTurno::checkpointDe(const ExecucaoDaTarefa& execucao) {
  if (!execucao.checkpoint) return std::nullopt;
  return CheckpointDoTurno::fromJson(execucao.checkpoint->json());
}

void ExecucoesDoTurno::iniciarExecucaoPorAlteracao(Message& m, bool soProtecao) const {
  m.execucao = ConclusaoDeterministica::iniciarPorAlteracao(NucleoDoEstado::nowMs(), pedidoDoTurno_, soProtecao);
  turnos::marcarEdicaoDireta(*m.execucao, projetoNoInicio_, nucleo(a_).store.isolamentoGit());
}

base::Tarefa<void> ExecucoesDoTurno::guardarCheckpoint(CheckpointDoTurno cp, std::string ferramenta) {
  Message* m = mensagemViva();
  if (!m) co_return;
  if (!m->execucao) {
    const bool algumAlterado =
        std::any_of(cp.arquivos.begin(), cp.arquivos.end(), [](const ArquivoDoCheckpoint& a) { return a.foiAlterado(); });
    iniciarExecucaoPorAlteracao(*m, !algumAlterado);
  }
  m->execucao->checkpoint = ValorJson(cp.toJson());
  m->execucao->atualizadaEm = NucleoDoEstado::nowMs();
  co_await motorDeTurnos(a_)._persistirMensagemAgora(*sessao_, *m);
  g_debug("[ferramentas] %s: checkpoint persistido (%s)", conversa_.id().c_str(), ferramenta.c_str());
  Tarefas::instance().registrarEventoDaConversaFilha(conversa_.id(), "checkpoint", "Checkpoint persistido", ferramenta);
  nlohmann::ordered_json dados;
  dados["ferramenta"] = ferramenta;
  co_await anunciar(TipoEventoZerezi::checkpoint, std::move(dados));
  repintar();
}

// ---- checks ----

void ExecucoesDoTurno::validarDonoDoTurno() const {
  if (nucleo(a_).store.chaveDoDonoDasTarefas() != chaveDoDono_ ||
      sincronizacaoDaConta(a_).contaDasConversas() != contaDasConversas_ ||
      dono(conversa_.conta) != contaDasConversas_) {
    throw std::invalid_argument("account_changed");
  }
}

void ExecucoesDoTurno::validarExecucaoDaFerramenta() const {
  validarDonoDoTurno();
  const SessaoDeConversa* s = sessaoViva();
  if (!s || s->cancelada || encerrando_) throw EdicaoEncerrada();
  if (codigo_ && projetoNoInicio_ && projetoNoInicio_->onde != OndeMora::rede) validarCofreDoTurno();
}

void ExecucoesDoTurno::validarCofreDoTurno() const {
  validarDonoDoTurno();
  const auto registrado = Projetos::instance().porNome(conversa_.projeto);
  if (!projetoNoInicio_ || projetoNoInicio_->onde == OndeMora::rede || !registrado ||
      registrado->identidadeEstavel() != projetoNoInicio_->identidadeEstavel()) {
    throw std::invalid_argument("project_mismatch");
  }
  // Read in the project zone every execution runs in: the registered
  // project's own permissions (same identity as the one at start).
  auto& permissoes = Permissoes::instance();
  if (permissoes.de(Capacidade::arquivos) == Permissao::negar || !permissoes.dentroDaCerca(registrado->caminho))
    throw std::invalid_argument("files_permission_denied");
}

void ExecucoesDoTurno::conferirLeituraDoPlano() {
  if (!modoPlano_) return;
  bool valida = false;
  try {
    dadosDaConta(a_)._conferirContaDoPlano(conversa_, contaDasConversas_);
    const SessaoDeConversa* s = sessaoViva();
    auto it = motorDeTurnos(a_).sessoes.find(conversa_.id());
    valida = s && !s->cancelada && it != motorDeTurnos(a_).sessoes.end() && it->second.get() == s &&
             s->mensagemId.value_or("") == mensagemId_;
  } catch (const std::exception&) {
    valida = false;
  }
  if (valida) return;
  if (sessaoViva()) motorDeTurnos(a_).stopEm(conversa_.id(), false);
  throw ErroDeEstado(t("A conta mudou durante o envio."));
}

// ---- the cycle executor ----

ArgumentosDoCiclo::Executor ExecucoesDoTurno::executorDoCiclo() {
  return [eu = shared_from_this()](PedidoFerramenta pedido) -> base::Tarefa<RespostaFerramenta> {
    auto manter = eu;
    RespostaFerramenta r = co_await manter->executar(std::move(pedido));
    // Once for every tool and source: the result is kept with the message
    // and sent back to the model only without its secrets.
    for (std::string* texto : {&r.texto, &r.rotulo, &r.detalhe, &r.diferenca, &r.diff})
      *texto = RedatorDeSegredos::redigir(*texto);
    co_return r;
  };
}

std::string ExecucoesDoTurno::identidadeDoProjeto() const {
  return projetoNoInicio_ ? projetoNoInicio_->identidadeNoCatalogo() : std::string();
}

base::Tarefa<RespostaFerramenta> ExecucoesDoTurno::executar(PedidoFerramenta pedido) {
  // Each call runs with the permissions of the project the turn started on,
  // whatever project the window shows meanwhile.
  if (modoPlano_ && ModoPlano::permite(pedido.nome, true)) {
    auto lerNoPlano = [this, pedido] {
      auto ler = [this, pedido] { return noPlano(pedido); };
      return ModoPlano::somenteLeitura(std::move(ler));
    };
    auto t = Permissoes::rodarNoProjeto(identidadeDoProjeto(), std::move(lerNoPlano));
    co_return co_await std::move(t);
  }
  if (ModoPlano::permite(pedido.nome, modoPlano_)) {
    auto rastrear = [this, pedido] {
      auto naEdicao = [this, pedido] {
        // A prompt the call raises marks this conversation in the list.
        auto rastreada = [this, pedido] { return executarRastreado(pedido); };
        return StatusDasConversas::naConversa(conversa_.id(), std::move(rastreada));
      };
      return ContextoDeEdicao::rodar(sinalDeEncerramento_, std::move(naEdicao));
    };
    auto t = Permissoes::rodarNoProjeto(identidadeDoProjeto(), std::move(rastrear));
    co_return co_await std::move(t);
  }
  RespostaFerramenta r;
  r.id = pedido.id;
  r.nome = pedido.nome;
  r.ok = false;
  r.texto = "Modo Plano: apenas leitura. Nada foi executado.";
  r.rotulo = "Modo Plano";
  co_return r;
}

base::Tarefa<RespostaFerramenta> ExecucoesDoTurno::noPlano(PedidoFerramenta pedido) {
  conferirLeituraDoPlano();
  // The call is built before the request is moved away.
  ChamadaDeFerramenta c = chamada(pedido.nome);
  RespostaFerramenta r = co_await Ferramentas::instance().atender(std::move(pedido), std::move(c));
  conferirLeituraDoPlano();
  // What a plan reads goes back as text only.
  r.imagens.clear();
  r.midias.clear();
  co_return r;
}

base::Tarefa<void> ExecucoesDoTurno::aguardar(base::Cancelamento antecessora) {
  validarExecucaoDaFerramenta();
  // Woken by whichever comes first: the predecessor's end or the closing.
  const base::Cancelamento acordar = sinalDeEncerramento_.filho();
  auto inscricao = antecessora.aoCancelar([acordar] { acordar.cancelar(); });
  while (!antecessora.cancelado()) {
    if (sinalDeEncerramento_.cancelado()) throw EdicaoEncerrada();
    try {
      co_await base::esperar(std::chrono::hours(1), acordar);
    } catch (const base::TarefaCancelada&) {
    }
  }
  validarExecucaoDaFerramenta();
}

base::Tarefa<RespostaFerramenta> ExecucoesDoTurno::executarRastreado(PedidoFerramenta pedido) {
  validarExecucaoDaFerramenta();
  std::optional<base::Cancelamento> antecessora;
  if (ultima_) antecessora = ultima_->second;
  const std::uint64_t id = ++proxima_;
  const base::Cancelamento concluida;
  ultima_ = std::make_pair(id, concluida);
  rastreadas_.emplace(id, concluida);
  // However the execution ends (failure, or its frame destroyed with the
  // stream), the next one and the closing hear of it.
  struct AoTerminar {
    ExecucoesDoTurno& eu;
    std::uint64_t id;
    base::Cancelamento concluida;
    ~AoTerminar() {
      eu.rastreadas_.erase(id);
      concluida.cancelar();
      if (eu.ultima_ && eu.ultima_->first == id) eu.ultima_.reset();
    }
  } aoTerminar{*this, id, concluida};

  if (antecessora) co_await aguardar(*antecessora);
  validarExecucaoDaFerramenta();
  std::weak_ptr<const ExecucoesDoTurno> fraco = weak_from_this();
  const Validador dono = [fraco] {
    auto eu = fraco.lock();
    if (!eu) throw EdicaoEncerrada();
    eu->validarDonoDoTurno();
  };
  std::function<base::Tarefa<RespostaFerramenta>(const Validador&)> acao = [this, pedido](const Validador&) {
    return corpo(pedido);
  };
  auto t = Checkpoints::noContexto<RespostaFerramenta>(dono, std::move(acao));
  co_return co_await std::move(t);
}

// ---- closing ----

void ExecucoesDoTurno::iniciarEncerramento() {
  encerrando_ = true;
  sinalDeEncerramento_.cancelar();
}

base::Tarefa<void> ExecucoesDoTurno::encerrar() {
  auto manter = shared_from_this();
  iniciarEncerramento();
  if (encerrou_) {
    while (!encerrada_.cancelado()) {
      try {
        co_await base::esperar(std::chrono::hours(1), encerrada_);
      } catch (const base::TarefaCancelada&) {
      }
    }
    if (falhaDoEncerramento_) std::rethrow_exception(falhaDoEncerramento_);
    co_return;
  }
  encerrou_ = true;
  const auto prazo = std::chrono::steady_clock::now() + limiteDoEncerramento;
  bool emTempo = true;
  while (!rastreadas_.empty()) {
    const base::Cancelamento marcador = rastreadas_.begin()->second;
    const auto falta = std::chrono::duration_cast<std::chrono::milliseconds>(prazo - std::chrono::steady_clock::now());
    if (falta.count() <= 0) {
      emTempo = false;
      break;
    }
    try {
      co_await base::esperar(falta, marcador);
    } catch (const base::TarefaCancelada&) {
      continue;
    }
    if (!marcador.cancelado()) {
      emTempo = false;
      break;
    }
  }
  if (!emTempo) {
    g_debug("[ferramentas] %s: %zu execução(ões) não terminaram no prazo", conversa_.id().c_str(),
            rastreadas_.size());
    falhaDoEncerramento_ = std::make_exception_ptr(CheckpointRuntimeIncompleto("runs_not_finished"));
  }
  encerrada_.cancelar();
  if (falhaDoEncerramento_) std::rethrow_exception(falhaDoEncerramento_);
}

} // namespace zerezi
