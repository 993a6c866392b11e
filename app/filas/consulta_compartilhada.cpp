// The poll cycle of the shared queues: heartbeats for the items run here,
// polls by priority, the leases' watch, discovery of the account's shared
// queues and whether a conversation's prompts must go through its queue.
#include <glib.h>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/estado/familias/aparelho_da_conta.hpp"
#include "app/estado/familias/filas_do_estado.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/filas/motor_compartilhado_privado.hpp"
#include "base/tarefa.hpp"
#include "core/filas/fila_remota.hpp"
#include "data/banco/db.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "rede/llm_exception.hpp"
#include "sync/zi_vidu.hpp"

namespace zerezi {

namespace {

using nlohmann::json;
namespace mf = motor_da_fila;

bool motorTemTrabalho(const FilaRemota& r) {
  if (r.pausada() || !r.outbox.empty() || r.temFinalizacoesPendentes() || !r.leases.empty()) return true;
  const auto itens = r.itens();
  return std::any_of(itens.begin(), itens.end(),
                     [](const json& i) { return mf::estadoEm(i, {"queued", "running", "pending_sync"}); });
}

// Why a queue is polled every cycle rather than once a minute.
bool motorFilaAtiva(FilasDoEstado& f, AppState& s, const std::string& id, const FilaRemota& r) {
  const auto& atual = nucleo(s).current;
  if (atual && atual->id() == id) return true;
  if (!r.outbox.empty() || r.temFinalizacoesPendentes() || !r.leases.empty()) return true;
  if (f.estadoFilas.acordadas.count(id)) return true;
  const auto itens = r.itens();
  return std::any_of(itens.begin(), itens.end(), [](const json& i) { return mf::estadoEm(i, {"queued", "running"}); });
}

struct MotorFilaNaConsulta {
  std::string id;
  std::shared_ptr<FilaRemota> remota;
  int prioridade = 2;
  std::int64_t consultadaEm = 0;
};

std::vector<MotorFilaNaConsulta> motorFilasPorPrioridade(FilasDoEstado& f, AppState& s) {
  std::vector<MotorFilaNaConsulta> filas;
  for (const auto& [id, r] : f.estadoFilas.remotas) {
    if (r->fechada) continue;
    MotorFilaNaConsulta q{id, r, 2, 0};
    if (!r->leases.empty() || r->temFinalizacoesPendentes()) q.prioridade = 0;
    else if (motorFilaAtiva(f, s, id, *r)) q.prioridade = 1;
    if (auto it = f.estadoFilas.ultimaConsulta.find(id); it != f.estadoFilas.ultimaConsulta.end())
      q.consultadaEm = it->second;
    filas.push_back(std::move(q));
  }
  std::stable_sort(filas.begin(), filas.end(), [](const MotorFilaNaConsulta& a, const MotorFilaNaConsulta& b) {
    return a.prioridade != b.prioridade ? a.prioridade < b.prioridade : a.consultadaEm < b.consultadaEm;
  });
  return filas;
}

// A lease whose last good heartbeat is older than a minute is lost.
bool motorLeasePerdido(FilasDoEstado& f, AppState& s, const FilaRemota& r) {
  const auto agora = mf::agoraMs(s);
  for (const auto& [item, lease] : r.leases) {
    const auto it = f.estadoFilas.ultimoPulso.find(item);
    if (it != f.estadoFilas.ultimoPulso.end() && agora - it->second > mf::kLeasePerdidoMs) return true;
  }
  return false;
}

// Heartbeats for the items run here; false when the cycle must end.
base::Tarefa<bool> motorPulsos(FilasDoEstado& f, AppState& s, const MotorFilaNaConsulta& q, std::uint64_t geracao) {
  auto& ef = f.estadoFilas;
  std::vector<std::string> itens;
  for (const auto& [item, lease] : q.remota->leases) itens.push_back(item);
  for (const auto& item : itens) {
    if (q.remota->fechada || ef.geracao() != geracao) co_return false;
    if (!q.remota->leases.count(item) || q.remota->finalizando(item)) continue;
    const auto visto = ef.ultimoPulso.find(item);
    const std::int64_t ultimo = visto == ef.ultimoPulso.end() ? 0 : visto->second;
    if (mf::agoraMs(s) - ultimo < mf::kPulsoMs) continue;
    try {
      auto pulso = q.remota->pulso(item);
      co_await std::move(pulso);
      if (q.remota->fechada || ef.geracao() != geracao) co_return false;
      ef.ultimoPulso[item] = mf::agoraMs(s);
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (const std::exception& e) {
      if (q.remota->fechada || ef.geracao() != geracao) co_return false;
      g_debug("[filas] o pulso do item %s falhou: %s", item.c_str(), e.what());
      const auto it = ef.ultimoPulso.find(item);
      if (it != ef.ultimoPulso.end() && mf::agoraMs(s) - it->second > mf::kLeasePerdidoMs)
        mf::pararResposta(s, q.id);
    }
  }
  co_return true;
}

const json* motorItemDe(const std::vector<json>& itens, const std::string& id) {
  for (const auto& i : itens)
    if (mf::texto(i, "id") == id) return &i;
  return nullptr;
}

// After a good poll: answer the service's interrupts and drop the leases of
// items that no longer run here.
void motorConferirLeases(FilasDoEstado& f, AppState& s, const MotorFilaNaConsulta& q) {
  auto& motor = motorDeTurnos(s);
  auto& r = *q.remota;
  const auto itens = r.itens();
  for (const auto& item : itens) {
    if (!mf::estadoEm(item, {"running"}) || !item.value("interrupt", false)) continue;
    if (r.leases.count(mf::texto(item, "id")) && motor.conversaGerando(q.id)) motor.stopEm(q.id);
  }
  auto rodando = [&](const std::string& id) {
    const json* i = motorItemDe(itens, id);
    return i && mf::estadoEm(*i, {"running"});
  };
  std::vector<std::string> leases;
  for (const auto& [item, lease] : r.leases) leases.push_back(item);
  for (const auto& item : leases) {
    if (rodando(item)) continue;
    const Message* viva = motor.mensagemViva(q.id);
    const bool respondeAoItem = viva && viva->parentId && *viva->parentId == item;
    const bool outroRodando =
        std::any_of(leases.begin(), leases.end(), [&](const std::string& o) { return o != item && rodando(o); });
    if (respondeAoItem || !outroRodando) mf::pararResposta(s, q.id);
    r.leases.erase(item);
    f.estadoFilas.ultimoPulso.erase(item);
  }
}

// One queue's poll; failures only stop an answer whose lease was lost.
base::Tarefa<void> motorConsultarFila(FilasDoEstado& f, AppState& s, const MotorFilaNaConsulta& q, std::uint64_t geracao) {
  auto& ef = f.estadoFilas;
  ef.ultimaConsulta[q.id] = mf::agoraMs(s);
  ef.acordadas.erase(q.id);
  try {
    auto sincronizar = q.remota->sincronizar();
    co_await std::move(sincronizar);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    g_debug("[filas] a consulta da fila %s falhou: %s", q.id.c_str(), e.what());
    if (!q.remota->fechada && ef.geracao() == geracao && motorLeasePerdido(f, s, *q.remota))
      mf::pararResposta(s, q.id);
    co_return;
  }
  if (q.remota->fechada || ef.geracao() != geracao) co_return;
  motorConferirLeases(f, s, q);
  try {
    auto aplicar = f._aplicarFilaCompartilhada(q.id, q.remota);
    co_await std::move(aplicar);
    if (q.remota->executor() && !q.remota->fechada && ef.geracao() == geracao) {
      auto publicar = f._publicarPrevisoesDaFila(q.id, q.remota);
      co_await std::move(publicar);
    }
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    g_debug("[filas] não apliquei a fila %s: %s", q.id.c_str(), e.what());
  }
}

// The key synchronisation and discovery after a poll cycle; failures only wait for the next.
base::Tarefa<void> motorChavesEDescoberta(FilasDoEstado& f, std::uint64_t geracao) {
  auto& ef = f.estadoFilas;
  try {
    auto chaves = f._sincronizarChavesDaFila();
    co_await std::move(chaves);
    if (ef.geracao() == geracao) {
      auto descobrir = f._descobrirFilasCompartilhadas();
      co_await std::move(descobrir);
    }
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    g_debug("[filas] chaves e descoberta falharam: %s", e.what());
  }
  if (ef.geracao() == geracao) ef.descobrindo = false;
}

struct MotorFimDaConsulta {
  EstadoFilasPrompts& ef;
  ~MotorFimDaConsulta() { ef.consultando = false; }
};

} // namespace

base::Tarefa<void> FilasDoEstado::_consultarFilasCompartilhadas() {
  auto& s = app();
  auto& ef = estadoFilas;
  if (ef.consultando) co_return;
  ef.consultando = true;
  MotorFimDaConsulta fim{ef};
  const auto geracao = ef.geracao();
  const auto filas = motorFilasPorPrioridade(*this, s);

  for (const auto& q : filas) {
    auto pulsos = motorPulsos(*this, s, q, geracao);
    if (!co_await std::move(pulsos)) co_return;
  }

  std::size_t ociosas = 0;
  for (const auto& q : filas) {
    if (q.remota->fechada || ef.geracao() != geracao) co_return;
    if (!motorFilaAtiva(*this, s, q.id, *q.remota)) {
      const auto it = ef.ultimaConsulta.find(q.id);
      const std::int64_t ultima = it == ef.ultimaConsulta.end() ? 0 : it->second;
      if (ociosas >= mf::kOciosasPorCiclo || mf::agoraMs(s) - ultima < mf::kOciosaMs) continue;
      ++ociosas;
    }
    auto consultar = motorConsultarFila(*this, s, q, geracao);
    co_await std::move(consultar);
  }
  if (ef.geracao() != geracao) co_return;

  _agendarFila();
  if (!ef.descobrindo) {
    ef.descobrindo = true;
    tarefasDoMotor.disparar(motorChavesEDescoberta(*this, geracao), "[filas] chaves e descoberta");
  }
}

base::Tarefa<void> FilasDoEstado::_descobrirFilasCompartilhadas() {
  auto& s = app();
  auto& ef = estadoFilas;
  if (!sincronizacaoDaConta(s).conta || !sincronizacaoDaConta(s).syncProvider()) co_return;
  if (mf::agoraMs(s) - ef.ultimaDescoberta < mf::kDescobertaMs) co_return;
  const auto guarda = mf::guardaDe(s, false);

  auto criar = sincronizacaoDaConta(s).clienteDaConta();
  std::optional<ZiVidu> cliente = co_await std::move(criar);
  if (!cliente || !guarda.vivo()) co_return;
  auto pedirId = aparelhoDaConta(s).garantirIdAparelho();
  const std::string aparelho = co_await std::move(pedirId);
  if (!guarda.vivo()) co_return;
  auto lerCanais = nucleo(s).store.canaisFilaPrompts();
  const std::vector<Canal> canais = co_await std::move(lerCanais);
  if (!guarda.vivo()) co_return;

  std::set<std::string> compartilhadas;
  for (const auto& c : canais) {
    try {
      auto pedir = cliente->filasPrompts(aparelho, c.id, c.segredo);
      const json resposta = co_await std::move(pedir);
      if (!guarda.vivo()) co_return;
      if (const auto l = resposta.find("conversations"); l != resposta.end() && l->is_array())
        for (const auto& id : *l)
          if (id.is_string()) compartilhadas.insert(id.get<std::string>());
      break;
    } catch (const LlmException& e) {
      if (!guarda.vivo()) co_return;
      if (e.status() == 404 || e.status() == 410) continue;
      g_debug("[filas] a descoberta parou: %s", e.what());
      co_return;
    }
  }

  if (!compartilhadas.empty()) {
    auto listar = nucleo(s).db.listConversationsDaConta(sincronizacaoDaConta(s).contaDasConversas());
    const std::vector<Conversation> conversas = co_await std::move(listar);
    if (!guarda.vivo()) co_return;
    for (const auto& c : conversas) {
      const bool nomeada = compartilhadas.count(c.id()) || (c.remoteId && compartilhadas.count(*c.remoteId));
      if (!nomeada) continue;
      ef.acordadas.insert(c.id());
      auto preparar = prepararFilaCompartilhada(c);
      co_await std::move(preparar);
      if (!guarda.vivo()) co_return;
    }
  }
  ef.ultimaDescoberta = mf::agoraMs(s);
}

void FilasDoEstado::_vigiarLeasesDaFila() {
  auto& s = app();
  std::vector<std::string> perdidas;
  for (const auto& [id, r] : estadoFilas.remotas)
    if (!r->fechada && motorLeasePerdido(*this, s, *r)) perdidas.push_back(id);
  for (const auto& id : perdidas) mf::pararResposta(s, id);
}

void FilasDoEstado::_atualizarObrigatoriedadeDaFila(const Conversation& conversa,
                                                    std::optional<std::shared_ptr<FilaRemota>> remota,
                                                    std::optional<nlohmann::json> vinculo) {
  const std::string id = conversa.id();
  const std::shared_ptr<FilaRemota> r = remota ? *remota : filaCompartilhadaDe(id);
  json v = json::object();
  if (vinculo) v = *vinculo;
  else if (auto it = estadoFilas.vinculos.find(id); it != estadoFilas.vinculos.end()) v = it->second;
  if (!v.is_object()) v = json::object();
  const auto verdade = [&](const char* chave) {
    const auto it = v.find(chave);
    return it != v.end() && it->is_boolean() && it->get<bool>();
  };
  const auto booleano = [&](const char* chave) {
    const auto it = v.find(chave);
    return it != v.end() && it->is_boolean();
  };
  const bool trabalho = r ? motorTemTrabalho(*r) : verdade("has_work") || verdade("paused");
  const bool conhecido = r || (booleano("has_work") && booleano("paused"));
  // Coding mode always goes through the shared queue: its runs belong to the executor.
  if (!trabalho && (!r || r->online) && conhecido && !conversa.codigo) estadoFilas.filasObrigatorias.erase(id);
  else estadoFilas.filasObrigatorias.insert(id);
}

} // namespace zerezi
