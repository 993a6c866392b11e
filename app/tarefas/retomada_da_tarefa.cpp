// Resuming an interrupted coding task, and the long missions whose cycles
// continue through the same resume.
#include <algorithm>
#include <chrono>

#include <gio/gio.h>
#include <glib.h>

#include "app/estado/app_state.hpp"
#include "app/estado/familias/rede_da_conta.hpp"
#include "app/estado/familias/trabalho_em_segundo_plano.hpp"
#include "base/objeto_g.hpp"
#include "base/texto.hpp"
#include "core/memoria_projeto/retomada_duravel.hpp"
#include "core/missoes/missoes_longas.hpp"
#include "core/projetos/projetos.hpp"
#include "core/tarefas/tarefas.hpp"
#include "core/terminal/terminal.hpp"
#include "data/banco/db.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "data/registros/tarefa/execucao_da_tarefa.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

using namespace std::chrono_literals;

namespace {

constexpr const char* kMissaoSeguiu = "A tarefa longa já seguiu por outra rodada.";
constexpr const char* kConversaTerminando = "A conversa ainda está terminando a resposta anterior.";
constexpr const char* kPontoNaoEncontrado = "O ponto de retomada desta tarefa não foi encontrado na conversa.";
constexpr const char* kVinculoMudou =
    "O projeto ou executor desta missão mudou. Reconecte o destino original antes de retomar.";

// The user message a resume answers: up the parents from the message, or,
// without a parent, the last one before it; a queued one never counts.
const Message* perguntaDaRetomada(const std::vector<Message>& mensagens, const Message& m) {
  auto valida = [](const Message& x) { return x.role == "user" && x.status != "queued"; };
  if (m.parentId && !m.parentId->empty()) {
    std::set<std::string> vistos;
    std::string id = *m.parentId;
    while (!id.empty() && vistos.insert(id).second) {
      auto it = std::find_if(mensagens.begin(), mensagens.end(), [&](const Message& x) { return x.id() == id; });
      if (it == mensagens.end()) return nullptr;
      if (valida(*it)) return &*it;
      id = it->parentId.value_or("");
    }
    return nullptr;
  }
  const Message* r = nullptr;
  for (const auto& x : mensagens) {
    if (x.id() == m.id()) break;
    if (valida(x)) r = &x;
  }
  return r;
}

// The live stage of an answer whose mission could not go on is closed as
// interrupted, unless a turn of the conversation runs.
base::Tarefa<void> encerrarEtapaViva(AppState& a, std::string c, std::string mId) {
  if (motorDeTurnos(a)._sessaoOcupada(c)) co_return;
  auto lidas = a.db.listMessages(c);
  std::vector<Message> mensagens = co_await std::move(lidas);
  auto it = std::find_if(mensagens.begin(), mensagens.end(), [&](const Message& m) { return m.id() == mId; });
  if (it == mensagens.end() || !it->execucao || !it->execucao->emAndamento()) co_return;
  Message m = *it;
  m.execucao->etapa = "interrompida";
  m.execucao->atualizadaEm = NucleoDoEstado::nowMs();
  auto gravar = a.db.upsertMessage(m);
  co_await std::move(gravar);
  trabalhoEmSegundoPlano(a)._substituirMensagemMostrada(c, m);
}

} // namespace

bool TrabalhoEmSegundoPlano::_recusarRetomada(const std::string& conversaId, std::string motivo, bool transitoria) {
  recusasDeRetomada_[conversaId] = {std::move(motivo), transitoria};
  return false;
}

std::optional<RecusaDaRetomada> TrabalhoEmSegundoPlano::recusaDaRetomada(const std::string& conversaId) const {
  auto it = recusasDeRetomada_.find(conversaId);
  if (it == recusasDeRetomada_.end()) return std::nullopt;
  return it->second;
}

std::optional<RetomadaPendente> TrabalhoEmSegundoPlano::_tomarRetomadaPendente(const std::string& conversaId) {
  auto it = retomadasPendentes_.find(conversaId);
  if (it == retomadasPendentes_.end()) return std::nullopt;
  RetomadaPendente r = std::move(it->second);
  retomadasPendentes_.erase(it);
  return r;
}

bool TrabalhoEmSegundoPlano::_frearRetomadaRepetida(ExecucaoDaTarefa& execucao) {
  return retomada_duravel::frearRetomadaRepetida(execucao, NucleoDoEstado::nowMs(), t(retomada_duravel::kTextoDoFreio));
}

PoliticaMissaoLonga TrabalhoEmSegundoPlano::politicaTarefasLongas() const {
  return PoliticaMissaoLonga::daLoja(nucleo(app()).store);
}

std::pair<std::string, std::string> TrabalhoEmSegundoPlano::_executorDaMissao(const std::string& conversaId,
                                                                              const Conversation& conversa) const {
  auto ssh = [](const std::string& usuario, const std::string& host, int porta) {
    return std::pair{"ssh:" + usuario + "@" + host + ":" + std::to_string(porta), "SSH · " + usuario + "@" + host};
  };
  if (Terminal* terminal = Terminais::instance().existente(conversaId);
      terminal && terminal->destino == Destino::ssh && terminal->servidor)
    return ssh(terminal->servidor->usuario, terminal->servidor->host, terminal->servidor->porta);
  const std::string nome = base::aparar(conversa.projeto);
  if (!nome.empty()) {
    if (auto p = Projetos::instance().porNome(nome)) {
      if (p->onde == OndeMora::ssh) return ssh(p->usuario, p->host, p->porta);
      if (p->onde == OndeMora::rede) {
        const std::string dono = base::aparar(p->dono).empty() ? p->host : p->dono;
        return {"desk:" + dono + ":" + p->identidadeEstavel(), "Ruvo pareado · " + dono};
      }
    }
  }
  return {"local:" + nucleo(app()).store.idAparelho(), "linux local"};
}

bool TrabalhoEmSegundoPlano::_vinculoDaMissaoContinuaIgual(const MissaoLonga& missao, const Conversation& conversa) const {
  const std::string projetoId = base::aparar(missao.projetoId);
  std::string identidade = projetoId;
  if (auto p = Projetos::instance().porIdentidade(projetoId)) identidade = p->identidadeEstavel();
  if (!identidade.empty() && identidade != app()._projetoIdDaConversa(conversa)) return false;
  const std::string executor = base::aparar(missao.executorId);
  return executor.empty() || executor == _executorDaMissao(conversa.id(), conversa).first;
}

bool TrabalhoEmSegundoPlano::_missaoAutomaticaAindaEAMesma(const std::string& conversaId, const std::string& mensagemId,
                                                          std::int64_t ciclo, const std::string& missaoId) const {
  if (nucleo(app()).encerrando) return false;
  auto m = MissoesLongas::instance().daConversa(conversaId);
  return m && m->emAndamento() && m->id == missaoId && m->ciclo == ciclo && m->ultimaMensagemId == mensagemId;
}

base::Tarefa<bool> TrabalhoEmSegundoPlano::retomarTarefa(std::string c, std::string mId, OpcoesDaRetomada opcoes) {
  AppState& a = app();
  auto& motor = motorDeTurnos(a);
  auto missaoSeguiu = [&] {
    auto m = MissoesLongas::instance().daConversa(c);
    if (m && m->estado == EstadoMissaoLonga::concluida) return true;
    if (!opcoes.missaoEsperadaId || !opcoes.cicloEsperado) return false;
    return !_missaoAutomaticaAindaEAMesma(c, mId, *opcoes.cicloEsperado, *opcoes.missaoEsperadaId);
  };
  recusasDeRetomada_.erase(c);
  if (missaoSeguiu()) co_return _recusarRetomada(c, t(kMissaoSeguiu), true);
  if (motor._sessaoOcupada(c)) co_return _recusarRetomada(c, t(kConversaTerminando), true);

  auto ler = a.db.getConversation(c);
  std::optional<Conversation> conversa = co_await std::move(ler);
  if (missaoSeguiu()) co_return _recusarRetomada(c, t(kMissaoSeguiu), true);
  if (!conversa) co_return _recusarRetomada(c, t("A conversa desta tarefa não está mais neste aparelho."));
  if (!a.modoCodigoDe(&*conversa))
    co_return _recusarRetomada(c, t("A conversa desta tarefa não está mais no modo Code."));
  if (auto missao = MissoesLongas::instance().daConversa(c); missao && !_vinculoDaMissaoContinuaIgual(*missao, *conversa)) {
    auto pausar = MissoesLongas::instance().pausar(c, kVinculoMudou);
    co_await std::move(pausar);
    co_return _recusarRetomada(c, t(kVinculoMudou));
  }

  std::vector<Message> mensagens;
  if (a.current && a.current->id() == c) {
    mensagens = a.messages;
  } else {
    auto lidas = a.db.listMessages(c);
    mensagens = co_await std::move(lidas);
  }
  if (missaoSeguiu()) co_return _recusarRetomada(c, t(kMissaoSeguiu), true);
  auto it = std::find_if(mensagens.begin(), mensagens.end(), [&](const Message& m) { return m.id() == mId; });
  if (it == mensagens.end() || !it->execucao) co_return _recusarRetomada(c, t(kPontoNaoEncontrado));
  Message m = *it;
  ExecucaoDaTarefa& e = *m.execucao;
  if (!e.podeRetomar()) {
    if (e.etapa == "transferida") co_return _recusarRetomada(c, t(kMissaoSeguiu), true);
    co_return _recusarRetomada(c, t("Este ponto de retomada já foi usado ou cancelado."));
  }
  const Message* pergunta = perguntaDaRetomada(mensagens, m);
  if (!pergunta) co_return _recusarRetomada(c, t(kPontoNaoEncontrado));
  const Message u = *pergunta;

  if (_frearRetomadaRepetida(e)) {
    auto gravar = a.db.upsertMessage(m);
    co_await std::move(gravar);
    trabalhoEmSegundoPlano(a)._substituirMensagemMostrada(c, m);
    co_return _recusarRetomada(c, t(retomada_duravel::kTextoDoFreio));
  }

  const ProviderProfile* provedor = a.provedorDaConversa(&*conversa);
  if (!provedor) co_return _recusarRetomada(c, t("Nenhum motor configurado para continuar esta tarefa."));
  if (base::aparar(conversa->model.empty() ? provedor->model : conversa->model).empty())
    co_return _recusarRetomada(c, t("O motor desta conversa não tem um modelo escolhido."));
  if (missaoSeguiu()) co_return _recusarRetomada(c, t(kMissaoSeguiu), true);
  if (motor._sessaoOcupada(c)) co_return _recusarRetomada(c, t(kConversaTerminando), true);

  // What the undo puts back when the turn does not start.
  const std::string etapaAntes = e.etapa;
  const std::int64_t atualizadaAntes = e.atualizadaEm;
  const std::vector<std::string> pendenciasAntes = e.pendencias;
  const std::int64_t updatedAntes = m.updatedAt;
  const std::optional<std::string> erroAntes = m.error;

  const std::int64_t agora = NucleoDoEstado::nowMs();
  const ExecucaoDaTarefa continuacao = retomada_duravel::copiarParaRetomada(e, agora, m.id());
  const std::string continuacaoJson = continuacao.toJson().dump();
  e.etapa = "transferida";
  e.retomadaDisponivel = false;
  e.pendencias = {t("A execução continua no turno seguinte.")};
  e.atualizadaEm = agora;
  m.error.reset();
  m.updatedAt = agora;
  {
    auto gravar = a.db.upsertMessage(m);
    co_await std::move(gravar);
  }

  auto desfazer = [&](const char* texto) -> base::Tarefa<bool> {
    if (auto p = retomadasPendentes_.find(c); p != retomadasPendentes_.end() && p->second.execucao == continuacaoJson)
      retomadasPendentes_.erase(p);
    ExecucaoDaTarefa& v = *m.execucao;
    v.etapa = etapaAntes;
    v.pendencias = pendenciasAntes;
    v.atualizadaEm = atualizadaAntes;
    v.retomadaDisponivel = true;
    m.error = erroAntes;
    m.updatedAt = updatedAntes;
    auto gravar = a.db.upsertMessage(m);
    co_await std::move(gravar);
    trabalhoEmSegundoPlano(a)._substituirMensagemMostrada(c, m);
    co_return _recusarRetomada(c, t(texto), true);
  };

  if (missaoSeguiu()) co_return co_await desfazer(kMissaoSeguiu);
  if (motor._sessaoOcupada(c)) co_return co_await desfazer(kConversaTerminando);

  retomadasPendentes_[c] = {continuacaoJson, m.id()};
  a.paradas.erase(c);
  trabalhoEmSegundoPlano(a)._substituirMensagemMostrada(c, m);
  motor._dispararTurno(motor._generate(*conversa, std::nullopt, u), "retomada da tarefa");
  if (motor._sessaoOcupada(c)) {
    if (opcoes.aguardarConclusao) {
      while (motor._sessaoOcupada(c)) co_await base::esperar(100ms);
    }
    co_return true;
  }
  // The turn did not take the conversation: it is busy after all.
  co_return co_await desfazer(kConversaTerminando);
}

base::Tarefa<bool> TrabalhoEmSegundoPlano::cancelarRetomada(std::string c, std::string mId) {
  AppState& a = app();
  std::vector<Message> mensagens;
  if (a.current && a.current->id() == c) {
    mensagens = a.messages;
  } else {
    auto lidas = a.db.listMessages(c);
    mensagens = co_await std::move(lidas);
  }
  auto it = std::find_if(mensagens.begin(), mensagens.end(), [&](const Message& m) { return m.id() == mId; });
  if (it == mensagens.end() || !it->execucao || !it->execucao->podeRetomar()) co_return false;
  Message m = *it;
  const std::string motivo = "Retomada cancelada pela pessoa.";
  m.execucao->etapa = "cancelada";
  m.execucao->retomadaDisponivel = false;
  m.execucao->pendencias = {motivo};
  m.execucao->atualizadaEm = NucleoDoEstado::nowMs();
  m.status = "cancelled";
  m.error = motivo;
  m.updatedAt = m.execucao->atualizadaEm;
  auto gravar = a.db.upsertMessage(m);
  co_await std::move(gravar);
  // A turn started later must not pick the cancelled point back up.
  retomadasPendentes_.erase(c);
  _substituirMensagemMostrada(c, m);
  co_return true;
}

base::Tarefa<void> TrabalhoEmSegundoPlano::_continuarMissaoAutomaticamente(std::string c, std::string mId,
                                                                          std::chrono::milliseconds atraso,
                                                                          std::int64_t ciclo, std::string missaoId) {
  const std::string chave = missaoId + "#" + std::to_string(ciclo);
  // A mission cycle is never continued twice at the same time.
  if (!continuacoesEmCurso_.insert(chave).second) co_return;
  std::exception_ptr falha;
  try {
    auto uma = _continuarMissaoUmaVez(c, mId, atraso, ciclo, missaoId);
    co_await std::move(uma);
  } catch (...) {
    falha = std::current_exception();
  }
  continuacoesEmCurso_.erase(chave);
  if (falha) std::rethrow_exception(falha);
}

base::Tarefa<void> TrabalhoEmSegundoPlano::_continuarMissaoUmaVez(std::string c, std::string mId,
                                                                 std::chrono::milliseconds atraso, std::int64_t ciclo,
                                                                 std::string missaoId) {
  AppState& a = app();
  auto mesma = [&] { return _missaoAutomaticaAindaEAMesma(c, mId, ciclo, missaoId); };
  for (std::size_t i = 0;; ++i) {
    if (atraso > 0ms) co_await base::esperar(atraso);
    const PoliticaMissaoLonga politica = politicaTarefasLongas();
    if (!mesma() || !politica.missoesAtivas || !politica.continuarAutomaticamente) co_return;
    auto validar = MissoesLongas::instance().validarEsperaDeInfraestrutura(NucleoDoEstado::nowMs(), c, politica);
    auto decisao = co_await std::move(validar);
    if (!decisao || !decisao->continuar || !mesma()) co_return;
    bool disponivel = true;
    if (decisao->missao.estado == EstadoMissaoLonga::aguardandoRede) {
      auto rede = _redeDaMissaoDisponivel(decisao->missao);
      disponivel = co_await std::move(rede);
    } else if (decisao->missao.estado == EstadoMissaoLonga::aguardandoSsh) {
      auto ssh = _sshDaMissaoDisponivel(decisao->missao);
      disponivel = co_await std::move(ssh);
    }
    if (!mesma()) co_return;
    if (disponivel) break;
    const auto& atrasos = atrasosDaEsperaDeInfraestrutura;
    atraso = atrasos[std::min(i, atrasos.size() - 1)];
  }

  const auto inicio = std::chrono::steady_clock::now();
  auto& motor = motorDeTurnos(a);
  for (;;) {
    if (!motor._sessaoOcupada(c) || std::chrono::steady_clock::now() - inicio >= limiteDaConversaOcupada) {
      if (!mesma()) co_return;
      auto retomar = retomarTarefa(c, mId, {.cicloEsperado = ciclo, .missaoEsperadaId = missaoId});
      const bool ok = co_await std::move(retomar);
      if (ok || !mesma()) co_return;
      const auto recusa = recusaDaRetomada(c);
      if (recusa && recusa->transitoria) co_return;
      auto pausar = MissoesLongas::instance().pausar(
          c, recusa ? recusa->motivo : t("A retomada automática não conseguiu continuar. Revise o diário antes de seguir."));
      co_await std::move(pausar);
      auto encerrar = encerrarEtapaViva(a, c, mId);
      co_await std::move(encerrar);
      co_return;
    }
    co_await base::esperar(intervaloDaConversaOcupada);
    if (!mesma()) co_return;
  }
}

base::Tarefa<bool> TrabalhoEmSegundoPlano::_sshDaMissaoDisponivel(MissaoLonga missao) {
  AppState& a = app();
  if (Terminal* terminal = Terminais::instance().existente(missao.conversaId); terminal && terminal->conectado())
    co_return true;
  std::optional<Projeto> projeto;
  if (!base::aparar(missao.projetoId).empty()) {
    projeto = Projetos::instance().porIdentidade(missao.projetoId);
  } else {
    auto ler = a.db.getConversation(missao.conversaId);
    if (auto conversa = co_await std::move(ler)) projeto = Projetos::instance().porNome(base::aparar(conversa->projeto));
  }
  if (projeto && projeto->remoto()) {
    auto conectar = a.conectarProjetoRemoto(missao.conversaId, projeto->nome, {.forcar = true});
    co_return co_await std::move(conectar);
  }
  auto pausar = MissoesLongas::instance().pausar(
      missao.conversaId,
      "O SSH caiu e a conversa não tem um projeto remoto vinculado para reconectar com segurança.");
  co_await std::move(pausar);
  co_return false;
}

base::Tarefa<bool> TrabalhoEmSegundoPlano::_redeDaMissaoDisponivel(MissaoLonga missao) {
  AppState& a = app();
  std::optional<std::pair<std::string, int>> alvo;
  for (const auto& p : a.providers)
    if (p.id() == missao.provedorId) alvo = destinoDaSondaDeRede(p.baseUrl);
  if (!alvo)
    if (const ProviderProfile* conta = sincronizacaoDaConta(a).syncProvider()) alvo = destinoDaSondaDeRede(conta->baseUrl);
  if (!alvo) alvo = std::pair<std::string, int>{"one.one.one.one", 443};
  base::ObjetoG<GSocketClient> cliente(g_socket_client_new());
  g_socket_client_set_timeout(cliente.get(), static_cast<guint>(std::max<std::int64_t>(1, esperaDaSonda.count() / 1000)));
  auto r = co_await base::gio([&](GCancellable* cancelar, GAsyncReadyCallback cb, gpointer d) {
    g_socket_client_connect_to_host_async(cliente.get(), alvo->first.c_str(), static_cast<guint16>(alvo->second),
                                          cancelar, cb, d);
  });
  GError* erro = nullptr;
  GSocketConnection* conexao = g_socket_client_connect_to_host_finish(cliente.get(), r, &erro);
  if (erro) g_error_free(erro);
  if (!conexao) co_return false;
  g_io_stream_close(G_IO_STREAM(conexao), nullptr, nullptr);
  g_object_unref(conexao);
  co_return true;
}

void TrabalhoEmSegundoPlano::_recuperarMissoesLongas() {
  semSeguir_.disparar(_recuperarMissoesLongasAgora(), "recuperação das missões longas");
}

base::Tarefa<void> TrabalhoEmSegundoPlano::_recuperarMissoesLongasAgora() {
  AppState& a = app();
  auto& missoes = MissoesLongas::instance();
  for (const MissaoLonga& missao : missoes.tudo()) {
    if (!missao.emAndamento()) continue;
    const std::string c = missao.conversaId;
    if (a.encerrando) co_return;
    if (auto s = motorDeTurnos(a).sessoes.find(c); s != motorDeTurnos(a).sessoes.end() && s->second->gerando) continue;
    auto ler = a.db.getConversation(c);
    std::optional<Conversation> conversa = co_await std::move(ler);
    if (!conversa || !a.modoCodigoDe(&*conversa)) {
      auto pausar = missoes.pausar(c, "A conversa Code desta missão não está disponível.");
      co_await std::move(pausar);
      continue;
    }
    if (!_vinculoDaMissaoContinuaIgual(missao, *conversa)) {
      auto pausar = missoes.pausar(c, kVinculoMudou);
      co_await std::move(pausar);
      continue;
    }
    if (!missao.tarefas.empty()) {
      std::vector<Tarefa> tarefas;
      bool faltou = false;
      bool rodando = false;
      for (const auto& tm : missao.tarefas) {
        const Tarefa* t = Tarefas::instance().porId(tm.id);
        if (!t) {
          faltou = true;
          break;
        }
        rodando = rodando || t->estado == EstadoTarefa::rodando;
        tarefas.push_back(*t);
      }
      if (faltou) {
        auto pausar = missoes.pausar(c, "Uma tarefa durável vinculada não foi encontrada no reinício. Revise o "
                                        "diagnóstico antes de repetir qualquer comando.");
        co_await std::move(pausar);
      } else if (!rodando) {
        // Its end continues the mission.
        for (auto& t : tarefas) {
          auto fim = _aoTerminarTarefaDaMissao(t);
          co_await std::move(fim);
        }
      }
      continue;
    }
    auto lidas = a.db.listMessages(c);
    const std::vector<Message> mensagens = co_await std::move(lidas);
    const Message* ponto = nullptr;
    for (const auto& m : mensagens)
      if (m.role == "assistant" && m.execucao && m.execucao->retomadaDisponivel) ponto = &m;
    if (!ponto) {
      auto pausar = missoes.pausar(c, "Nenhum checkpoint recuperável foi encontrado no reinício.");
      co_await std::move(pausar);
      continue;
    }
    auto preparar = missoes.prepararRetomadaAposReinicio(NucleoDoEstado::nowMs(), c, *ponto, politicaTarefasLongas());
    auto decisao = co_await std::move(preparar);
    if (decisao && decisao->continuar)
      semSeguir_.disparar(_continuarMissaoAutomaticamente(c, ponto->id(), decisao->atraso, decisao->missao.ciclo,
                                                          decisao->missao.id),
                          "continuação da missão");
  }
}

} // namespace zerezi
