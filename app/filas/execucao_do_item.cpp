// The executor runs one claimed item of a shared queue: answers it with the
// turn engine, waits for the turn (and a long mission) to end, measures the
// run and finishes the item with a sealed result.
#include <glib.h>

#include <nlohmann/json.hpp>

#include "app/estado/familias/filas_do_estado.hpp"
#include "core/filas/previsao_da_fila.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/nucleo/familia.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/filas/itens_da_fila_privado.hpp"
#include "base/fluxo.hpp"
#include "core/filas/fila_remota.hpp"
#include "core/memoria_projeto/plano_do_turno.hpp"
#include "core/missoes/missoes_longas.hpp"
#include "data/banco/db.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "sync/canal_executor_crypto.hpp"

namespace zerezi {

namespace {

using nlohmann::json;
using nlohmann::ordered_json;

constexpr auto kExecucaoIntervalo = std::chrono::milliseconds(300);

bool execucaoMissaoRodando(const std::string& id) {
  const auto missao = MissoesLongas::instance().daConversa(id);
  if (!missao) return false;
  switch (missao->estado) {
  case EstadoMissaoLonga::ativa:
  case EstadoMissaoLonga::aguardandoTarefa:
  case EstadoMissaoLonga::aguardandoRede:
  case EstadoMissaoLonga::aguardandoSsh:
    return true;
  default:
    return false;
  }
}

std::string execucaoDesfecho(const Message& pedido, const Message* resposta) {
  const auto missao = MissoesLongas::instance().daConversa(pedido.conversationId);
  if (missao && missao->iniciadaEm >= pedido.createdAt && missao->estado != EstadoMissaoLonga::concluida)
    return "interrupted";
  if (!resposta) return "failed";
  if (resposta->status == "completed") return "completed";
  if (resposta->status == "cancelled" || resposta->status == "blocked") return "interrupted";
  return "failed";
}

std::int64_t execucaoCaracteres(const std::string& texto) {
  return static_cast<std::int64_t>(g_utf8_strlen(texto.c_str(), static_cast<gssize>(texto.size())));
}

// Something changed under a run (queue closed, account or generation): it ends quietly.
struct ExecucaoParou {};

// Plan items run only as the plan the service approved for this executor;
// anything else ends the branch without an answer.
base::Tarefa<void> execucaoDoPlano(FilasDoEstado& f, MotorDeTurnos& motor, NucleoDoEstado& n,
                                          Conversation conversa, Message mensagem, std::shared_ptr<FilaRemota> remota,
                                          std::vector<std::string> doItem) {
  const auto daMensagem = FilasDoEstado::_requisitosDaMensagemNaFila(mensagem);
  const auto temPlano = [](const std::vector<std::string>& l) {
    return std::find(l.begin(), l.end(), FilaRemota::kRequisitoDoPlano) != l.end();
  };
  if (daMensagem.empty() || doItem.empty()) throw std::runtime_error("plan_queue_requirement_missing");
  f._conferirSuporteAoPlanoNaFila(*remota);
  if (!temPlano(doItem)) throw std::runtime_error("plan_queue_requirement_missing");
  const std::size_t planos = itens_da_fila::contar(mensagem, "plano");
  if (planos == 0) {
    auto materializar = f._materializarPlanoDaFila(conversa, mensagem);
    if (!co_await std::move(materializar)) co_return;
    // The stored message now holds the prompt that carries the plan out.
    auto reler = n.db.listMessages(conversa.id());
    const auto lista = co_await std::move(reler);
    for (const auto& m : lista) {
      if (m.id() == mensagem.id()) mensagem = m;
    }
    auto turno = motor._generate(conversa, mensagem, std::nullopt);
    co_await std::move(turno);
    co_return;
  }
  std::optional<PlanoDoTurno> plano;
  for (const auto& p : mensagem.parts) {
    if (p.type() == "plano") plano = PlanoDoTurno::ler(p.text());
  }
  if (planos == 1 && plano && plano->estado == "pedido" && itens_da_fila::contar(mensagem, "plano_aprovado") == 0 &&
      itens_da_fila::contar(mensagem, "plano_fila") == 0) {
    auto turno = motor._generate(conversa, mensagem, std::nullopt);
    co_await std::move(turno);
    co_return;
  }
  throw std::runtime_error("plan_queue_invalid");
}

} // namespace

base::Tarefa<void> FilasDoEstado::_executarItemCompartilhado(Conversation conversa, Message mensagem,
                                                             std::shared_ptr<FilaRemota> remota) {
  auto& a = app();
  auto& n = nucleo(a);
  auto& motor = motorDeTurnos(a);
  const std::string id = conversa.id();
  const std::string itemId = mensagem.id();
  if (!remota || remota->fechada || !remota->executor() || !remota->leases.count(itemId)) co_return;
  const auto geracao = estadoFilas.geracao();
  const std::string dono = n.store.chaveDoDonoDasTarefas();
  auto vivo = [&] {
    return !remota->fechada && estadoFilas.geracao() == geracao && n.store.chaveDoDonoDasTarefas() == dono;
  };
  // The lease goes back to the queue's own handling; a finish on its way keeps it.
  auto soltar = [&] {
    if (!vivo() || remota->finalizando(itemId)) return;
    remota->leases.erase(itemId);
    estadoFilas.ultimoPulso.erase(itemId);
  };

  std::vector<Message> antes;
  bool falhouLeitura = false;
  try {
    auto ler = n.db.listMessages(id);
    antes = co_await std::move(ler);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    g_debug("[fila] mensagens de %s ilegíveis: %s", id.c_str(), e.what());
    falhouLeitura = true;
  }
  if (falhouLeitura) {
    soltar();
    co_return;
  }
  if (!vivo() || !remota->leases.count(itemId)) co_return;

  auto medida = std::make_shared<MedidaDoPromptDaFila>();
  medida->itemId = itemId;
  medida->dono = dono;
  medida->geracao = geracao;
  medida->modelo = conversa.model;
  medida->modo = modoDaFila(conversa);
  medida->caracteres = execucaoCaracteres(mensagem.text());
  for (const auto& m : antes) medida->idsAntes.insert(m.id());
  estadoFilas.medidas[id] = medida;
  estadoFilas.ultimoPulso[itemId] = NucleoDoEstado::nowMs();

  bool falhouFim = false;
  bool falhouRun = false;
  try {
    std::vector<std::string> doItem;
    for (const auto& item : remota->itens()) {
      if (itens_da_fila::texto(item, "id") == itemId) doItem = FilaRemota::requisitosDoItem(item);
    }
    if (_requisitosDaMensagemNaFila(mensagem).empty() && doItem.empty()) {
      auto turno = motor._generate(conversa, mensagem, std::nullopt);
      co_await std::move(turno);
    } else {
      try {
        auto plano = execucaoDoPlano(*this, motor, n, conversa, mensagem, remota, doItem);
        co_await std::move(plano);
      } catch (const base::TarefaCancelada&) {
        throw;
      } catch (const std::exception& e) {
        g_debug("[fila] plano do item %s recusado: %s", itemId.c_str(), e.what());
      }
    }

    while (vivo() && (execucaoMissaoRodando(id) || motor._conversaOcupada(id))) {
      co_await base::esperar(kExecucaoIntervalo);
    }
    if (!vivo()) throw ExecucaoParou();
    auto reler = n.db.listMessages(id);
    const auto depois = co_await std::move(reler);
    if (!vivo()) throw ExecucaoParou();
    const Message* resposta = nullptr;
    for (const auto& m : depois) {
      if (m.role == "assistant" && !medida->idsAntes.count(m.id())) resposta = &m;
    }
    const std::string desfecho = execucaoDesfecho(mensagem, resposta);

    for (const auto& m : depois) medida->observar(m);
    for (const auto& [mid, _] : medida->ferramentasPorMensagem) estadoFilas.duracoesRegistradas.insert(mid);
    if (desfecho == "completed" && !medida->ferramentasPorMensagem.empty()) {
      AmostraDeDuracao amostra{.modelo = medida->modelo, .modo = medida->modo, .caracteres = medida->caracteres,
                               .ferramentas = medida->ferramentas(), .duracaoMs = medida->decorrido().count()};
      try {
        auto salvar = _salvarAmostraDaFila(std::move(amostra));
        co_await std::move(salvar);
      } catch (const base::TarefaCancelada&) {
        throw;
      } catch (const std::exception& e) {
        g_debug("[fila] amostra de duração não gravada: %s", e.what());
      }
    }
    if (!vivo()) throw ExecucaoParou();

    try {
      const auto segredo = _segredoDoItem(id);
      if (!segredo) throw ConflitoNaFila("offline");
      ordered_json resultado = ordered_json::object();
      resultado["domain"] = "zerezi-prompt-queue-result/v1";
      resultado["conversation_id"] = itens_da_fila::texto(remota->snapshot, "conversation_id");
      resultado["item_id"] = itemId;
      resultado["error"] = resposta && resposta->error && !resposta->error->empty() ? n.erroParaTela(resposta->error)
                                                                                   : std::string();
      const Selado selado = CanalExecutorCrypto::cifrar(resultado, *segredo);
      if (!vivo()) throw ExecucaoParou();
      if (estadoFilas.pararAposItem.count(id)) {
        auto pausar = remota->operar("pause", json::object());
        co_await std::move(pausar);
        if (!vivo()) throw ExecucaoParou();
        estadoFilas.pararAposItem.erase(id);
      }
      auto terminar = remota->terminar(itemId, desfecho, itens_da_fila::selado(selado));
      co_await std::move(terminar);
      if (vivo()) {
        auto aplicar = _aplicarFilaCompartilhada(id, remota);
        co_await std::move(aplicar);
        _agendarFila();
      }
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (const std::exception& e) {
      g_debug("[fila] fim do item %s falhou: %s", itemId.c_str(), e.what());
      falhouFim = true;
    }
  } catch (const ExecucaoParou&) {
  } catch (const std::exception& e) {
    g_debug("[fila] item %s não rodou: %s", itemId.c_str(), e.what());
    falhouRun = true;
  }
  if (falhouFim || falhouRun) soltar();
  if (falhouFim) _agendarFila();
  if (auto it = estadoFilas.medidas.find(id); it != estadoFilas.medidas.end() && it->second == medida)
    estadoFilas.medidas.erase(it);
}

} // namespace zerezi
