// The local owner switch: who the data on this computer belongs to.
#include <set>
#include <string>
#include <vector>

#include <glib.h>

#include "app/estado/familias/filas_do_estado.hpp"
#include "app/estado/familias/lista_de_conversas.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/projetos_das_conversas.hpp"
#include "app/estado/familias/projetos_remotos.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/familia.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/texto.hpp"
#include "core/mcp_eventos/mcp_eventos_api.hpp"
#include "core/projetos/projetos.hpp"
#include "core/tarefas/tarefas.hpp"
#include "core/terminal/terminal.hpp"
#include "data/banco/db.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"

namespace zerezi {

namespace {

std::string normalizar(std::string_view texto) { return base::minusculasAscii(base::aparar(texto)); }

bool ehConvidado(const std::string& dono) { return donoConvidado(dono); }

bool ehContaReal(const std::string& dono) { return !dono.empty() && !ehConvidado(dono); }

} // namespace

base::Tarefa<void> SincronizacaoDaConta::_trocarDonoLocal(std::string conta) {
  auto& s = app();
  const std::string novo = normalizar(conta);
  if (novo.empty()) co_return;
  const std::string antigo = normalizar(nucleo(s).store.contaLocal());
  // Repeated loads of the same account leave everything as it is.
  if (antigo == novo) co_return;

  if (ehContaReal(antigo)) {
    auto esquecer = _esquecerDadosDaConta();
    co_await std::move(esquecer);
  }
  if (ehConvidado(antigo) && ehContaReal(novo)) {
    // What the guest made becomes the account's, as new local conversations:
    // the guest's server links are not the account's.
    auto leitura = nucleo(s).db.listConversationsDaConta(antigo);
    auto doConvidado = co_await std::move(leitura);
    for (auto& c : doConvidado) {
      c.conta = novo;
      c.remoteId.reset();
      c.syncState = "local";
      auto gravacao = nucleo(s).db.upsertConversation(c);
      co_await std::move(gravacao);
    }
    if (!doConvidado.empty()) g_debug("[conta] %zu conversa(s) de convidado adotadas", doConvidado.size());
    auto memorias = nucleo(s).db.transferirMemorias(antigo, novo);
    co_await std::move(memorias);
  }
  if (antigo.empty() || ehConvidado(antigo)) Tarefas::instance().adotarTarefasConvidadas(antigo, novo);

  auto dono = nucleo(s).store.setContaLocal(novo);
  co_await std::move(dono);

  // Nothing of the old owner stays on screen or in flight.
  nucleo(s).current.reset();
  nucleo(s).messages.clear();
  auto sessoes = std::move(motorDeTurnos(s).sessoes);
  motorDeTurnos(s).sessoes.clear();
  for (auto& [id, sessao] : sessoes) {
    sessao->cancelada = true;
    if (auto encerrar = std::move(sessao->encerrarFerramentas)) {
      try {
        encerrar();
      } catch (const std::exception& e) {
        g_debug("[conta] sessao %s nao encerrou limpo: %s", id.c_str(), e.what());
      }
    }
    if (auto sinal = std::move(sessao->sinalPendente)) sinal();
    if (sessao->fluxo) sessao->fluxo->cancelar();
    sessao->cancelarTemporizadores();
  }

  projetosDasConversas(s).projetosDoEspaco.clear();
  projetosDasConversas(s).nomesDoEspaco.clear();
  listaDeConversas(s).conversations.clear();
  listaDeConversas(s).linhasDaLista.clear();
  listaDeConversas(s).projetosComConversas.clear();
  projetosDasConversas(s)._esquecerPaginaDosProjetosNaLista();
  filasDoEstado(s).limparFilasDaMemoria();
  listaDeConversas(s).busca = "";

  auto semAberta = nucleo(s).store.setActiveConversation(std::nullopt);
  co_await std::move(semAberta);
  auto semSync = nucleo(s).store.setLastSync(0);
  co_await std::move(semSync);
  _esquecerNovaSync();

  auto adocao = nucleo(s).db.adotarSemDono(novo);
  co_await std::move(adocao);

  auto lista = listaDeConversas(s).refreshConversations();
  co_await std::move(lista);
  auto contagem = nucleo(s).db.countMemorias(contaDasConversas());
  nucleo(s).totalMemorias = co_await std::move(contagem);
  nucleo(s).notifyListeners();
  projetosRemotos(s).esquecerFalhasDeSsh();
}

base::Tarefa<void> SincronizacaoDaConta::_esquecerDadosDaConta() {
  auto& s = app();
  auto& projetos = Projetos::instance();
  // The SSH secrets of the account's projects stay with the account that made them.
  std::vector<Projeto> todos = projetos.recentes;
  for (const auto& [nome, p] : projetos.conhecidos) todos.push_back(p);
  std::set<std::string> vistos;
  for (const auto& p : todos) {
    if (!vistos.insert(p.identidadeNoCatalogo()).second || !p.remoto()) continue;
    auto adocao = nucleo(s).store.adotarCredenciaisSshSemDono(p.host, p.porta, p.usuario);
    co_await std::move(adocao);
  }

  try {
    auto fechamento = Terminais::instance().fecharTodos();
    co_await std::move(fechamento);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    g_debug("[conta] terminal da conta anterior nao fechou limpo: %s", e.what());
  }

  auto esquecimento = projetos.esquecerTudo();
  co_await std::move(esquecimento);
  auto apagar = nucleo(s).store.apagarDadosDaConta();
  co_await std::move(apagar);
  projetosRemotos(s).esquecerFalhasDeSsh();
}

void SincronizacaoDaConta::_esquecerNovaSync() {
  McpEventosApi::instance().esquecer();
  if (_timerDaNovaSync) g_source_remove(_timerDaNovaSync);
  _timerDaNovaSync = 0;
  _tentativasDeSync = 0;
  erroDeSync.reset();
}

} // namespace zerezi
