// The engine of the queues shared between the account's devices: prepares
// a conversation's shared queue, polls the prepared ones every 3 s, keeps
// the leases of the items run here alive, reacts to the service's event and
// discovers the account's shared queues.
#include <glib.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/estado/familias/aparelho_da_conta.hpp"
#include "app/estado/familias/eventos_da_conta.hpp"
#include "app/estado/familias/eventos_relogio.hpp"
#include "app/estado/familias/filas_do_estado.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/operacoes_da_biblioteca.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/filas/motor_compartilhado_privado.hpp"
#include "base/fluxo.hpp"
#include "base/sinal.hpp"
#include "base/tarefa.hpp"
#include "base/texto.hpp"
#include "core/filas/fila_remota.hpp"
#include "data/banco/db.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "rede/llm_exception.hpp"
#include "sync/chaves_da_fila.hpp"
#include "sync/zi_vidu.hpp"

namespace zerezi {

namespace motor_da_fila {

std::int64_t agoraMs(AppState& s) {
  const auto agora = eventosDaConta(s).relogioDaConta->agora();
  return std::chrono::duration_cast<std::chrono::milliseconds>(agora.time_since_epoch()).count();
}

namespace {
std::string contaId(AppState& s) {
  const auto& conta = sincronizacaoDaConta(s).conta;
  return conta ? conta->id : std::string();
}
} // namespace

bool Guarda::vivo() const {
  if (filasDoEstado(*s).estadoFilas.geracao() != geracao) return false;
  if (nucleo(*s).store.chaveDoDonoDasTarefas() != dono) return false;
  return !conta || contaId(*s) == *conta;
}

Guarda guardaDe(AppState& s, bool comConta) {
  Guarda g{&s, filasDoEstado(s).estadoFilas.geracao(), nucleo(s).store.chaveDoDonoDasTarefas(), std::nullopt};
  if (comConta) g.conta = contaId(s);
  return g;
}

void pararResposta(AppState& s, const std::string& id) {
  auto& motor = motorDeTurnos(s);
  if (motor.conversaGerando(id) || motor._conversaOcupada(id)) motor.stopEm(id);
}

bool estadoEm(const nlohmann::json& item, std::initializer_list<const char*> estados) {
  if (!item.is_object()) return false;
  const auto it = item.find("state");
  if (it == item.end() || !it->is_string()) return false;
  return std::any_of(estados.begin(), estados.end(), [&](const char* e) { return *it == e; });
}

} // namespace motor_da_fila

namespace {

using nlohmann::json;
namespace mf = motor_da_fila;

bool motorNaoVazia(const json& objeto, const char* chave) {
  if (!objeto.is_object()) return false;
  const auto it = objeto.find(chave);
  return it != objeto.end() && it->is_array() && !it->empty();
}

// Item ids of a stored state: its snapshot's items and the outbox's adds.
void motorLembrarSalvos(std::set<std::string>& itens, const json& salvo) {
  if (const auto s = salvo.find("snapshot"); s != salvo.end() && s->is_object())
    if (const auto l = s->find("items"); l != s->end() && l->is_array())
      for (const auto& item : *l)
        if (auto id = mf::texto(item, "id"); !id.empty()) itens.insert(std::move(id));
  if (const auto o = salvo.find("outbox"); o != salvo.end() && o->is_array())
    for (const auto& op : *o)
      if (mf::texto(op, "action") == "add")
        if (auto id = mf::texto(op, "item_id"); !id.empty()) itens.insert(std::move(id));
}

// A stored snapshot with work: paused, or holding waiting or running items.
bool motorSalvoComTrabalho(const json& salvo) {
  const auto s = salvo.find("snapshot");
  if (s == salvo.end() || !s->is_object()) return motorNaoVazia(salvo, "outbox");
  if (const auto p = s->find("paused"); p != s->end() && p->is_boolean() && p->get<bool>()) return true;
  if (const auto l = s->find("items"); l != s->end() && l->is_array())
    for (const auto& item : *l)
      if (mf::estadoEm(item, {"queued", "running"})) return true;
  return motorNaoVazia(salvo, "outbox");
}

bool motorProtocoloAceito(const json& snapshot, const std::string& canal) {
  if (!snapshot.is_object()) return false;
  const auto p = snapshot.find("protocol");
  if (p == snapshot.end() || !p->is_number() || p->get<double>() != 1.0) return false;
  const auto c = snapshot.find("conversation_id");
  if (c == snapshot.end() || !c->is_string()) return false;
  return mf::texto(snapshot, "pairing_id") == canal;
}

// What the record's send and persist functions hold; they outlive no state.
struct MotorLigacao {
  mf::Guarda guarda;
  ZiVidu cliente;
  std::string servico;
  std::string aparelho;
  CanalDaFila canal;
  std::weak_ptr<FilaRemota> remota;
};

base::Tarefa<json> motorEnviar(std::shared_ptr<const MotorLigacao> l, std::optional<json> operacao) {
  if (!l->guarda.vivo()) throw ConflitoNaFila("account_changed");
  ZiVidu::VersoesConhecidas conhecidas;
  if (auto r = l->remota.lock()) conhecidas = r->versoesConhecidas();
  json resposta;
  if (operacao) {
    auto pedido = l->cliente.filaPrompts(l->servico, l->aparelho, l->canal.id, l->canal.segredo, std::move(*operacao),
                                         std::move(conhecidas));
    resposta = co_await std::move(pedido);
  } else {
    auto pedido = l->cliente.filaPrompts(l->servico, l->aparelho, l->canal.id, l->canal.segredo, std::move(conhecidas));
    resposta = co_await std::move(pedido);
  }
  if (!l->guarda.vivo()) throw ConflitoNaFila("account_changed");
  co_return resposta;
}

base::Tarefa<void> motorSalvar(mf::Guarda guarda, std::string id, json estado) {
  if (!guarda.vivo()) throw ConflitoNaFila("account_changed");
  auto escrita = nucleo(*guarda.s).store.salvarFilaPrompts(id, estado.dump());
  co_await std::move(escrita);
}

// What a new preparation knows when it reaches the service.
struct MotorPreparo {
  Conversation conversa;
  OpcoesDoPreparo opcoes;
  bool migrar = false;
  bool temSalvo = false;
  json salvo;
  mf::Guarda guarda;
};

// The first channel that answers the queue read wins (step by step: a 404
// without stored state moves on; another refusal falls back to the stored
// snapshot; a broken connection ends the preparation).
struct MotorLeitura {
  std::optional<json> snapshot;
  std::optional<CanalDaFila> canal;
  bool abandonada = false; // the guard failed
};

base::Tarefa<MotorLeitura> motorLerFila(FilasDoEstado& f, const MotorPreparo& p, const ZiVidu& cliente,
                                         std::string servico, std::string aparelho, std::vector<Canal> canais,
                                         std::string pareamento) {
  MotorLeitura r;
  const std::string id = p.conversa.id();
  for (const auto& c : canais) {
    if (c.id != pareamento) continue;
    try {
      auto ler = cliente.filaPrompts(servico, aparelho, c.id, c.segredo);
      json resposta = co_await std::move(ler);
      if (!p.guarda.vivo()) {
        r.abandonada = true;
        co_return r;
      }
      const auto s = resposta.is_object() ? resposta.find("snapshot") : resposta.end();
      r.snapshot = s != resposta.end() ? *s : resposta;
      r.canal = CanalDaFila{c.expiraEm, c.id, c.segredo};
      co_return r;
    } catch (const LlmException& e) {
      if (e.tipo() == std::optional<std::string>("rede")) throw;
      if (!p.guarda.vivo()) {
        r.abandonada = true;
        co_return r;
      }
      if (e.status() == 404 && !p.temSalvo) continue;
      g_debug("[filas] li a fila %s do que estava guardado: %s", id.c_str(), e.what());
      f.estadoFilas.filasObrigatorias.insert(id);
      if (const auto s = p.salvo.find("snapshot"); p.temSalvo && s != p.salvo.end() && s->is_object())
        r.snapshot = *s;
      r.canal = CanalDaFila{c.expiraEm, c.id, c.segredo};
      co_return r;
    }
  }
  co_return r;
}

void motorLigarTemporizador(FilasDoEstado& f);

// Steps 7 to 16 of a new preparation: everything that reaches the service.
base::Tarefa<void> motorPrepararNova(FilasDoEstado& f, AppState& s, MotorPreparo p) {
  auto& ef = f.estadoFilas;
  const std::string id = p.conversa.id();
  auto criar = sincronizacaoDaConta(s).clienteDaConta();
  std::optional<ZiVidu> cliente = co_await std::move(criar);
  if (!cliente || !p.guarda.vivo()) co_return;
  auto pedirId = aparelhoDaConta(s).garantirIdAparelho();
  const std::string aparelho = co_await std::move(pedirId);
  if (!p.guarda.vivo()) co_return;
  const std::string servico = p.conversa.remoteId && !p.conversa.remoteId->empty() ? *p.conversa.remoteId : id;

  if (p.temSalvo && motorSalvoComTrabalho(p.salvo)) ef.filasObrigatorias.insert(id);

  const auto guarda = p.guarda;
  std::function<bool()> vivo = [guarda] { return guarda.vivo(); };
  auto vincular = f._prepararVinculoDaFila(p.conversa, *cliente, aparelho, std::move(vivo),
                                           p.opcoes.criarFila || p.conversa.codigo || p.migrar);
  co_await std::move(vincular);
  if (!p.guarda.vivo()) co_return;
  if (motorNaoVazia(p.salvo, "outbox") || motorNaoVazia(p.salvo, "finishes")) ef.filasObrigatorias.insert(id);

  auto lerCanais = nucleo(s).store.canaisFilaPrompts();
  std::vector<Canal> canais = co_await std::move(lerCanais);
  if (!p.guarda.vivo()) co_return;
  std::string pareamento = p.temSalvo ? mf::texto(p.salvo.value("snapshot", json::object()), "pairing_id") : "";
  if (pareamento.empty())
    if (auto v = ef.vinculos.find(id); v != ef.vinculos.end()) pareamento = mf::texto(v->second, "pairing_id");
  if (pareamento.empty()) co_return;

  auto ler = motorLerFila(f, p, *cliente, servico, aparelho, std::move(canais), pareamento);
  MotorLeitura lida = co_await std::move(ler);
  if (lida.abandonada || !lida.snapshot || !lida.canal) co_return;
  const CanalDaFila canal = *lida.canal;
  const json fresco = *lida.snapshot;
  if (!motorProtocoloAceito(fresco, canal.id)) {
    g_debug("[filas] a fila %s veio num formato que não sei ler", id.c_str());
    co_return;
  }

  auto lerChave = nucleo(s).store.lerConteudoDaFila(canal.id);
  std::optional<std::string> chave = co_await std::move(lerChave);
  if (!p.guarda.vivo()) co_return;
  if (!chave && mf::texto(fresco, "executor_id") == aparelho) {
    // Only a queue that never held items may get a new key: items sealed
    // under a lost key would never open again.
    auto lerVinculo = cliente->vinculoDaFila(servico, aparelho);
    const json vinculo = co_await std::move(lerVinculo);
    if (!p.guarda.vivo()) co_return;
    const auto tem = vinculo.is_object() ? vinculo.find("has_items") : vinculo.end();
    if (tem != vinculo.end() && tem->is_boolean() && !tem->get<bool>()) {
      std::string novo = ChavesDaFila::novoSegredo();
      auto guardar = nucleo(s).store.salvarConteudoDaFila(canal.id, novo);
      co_await std::move(guardar);
      if (!p.guarda.vivo()) co_return;
      chave = std::move(novo);
    }
  }
  if (!chave) co_return;

  ef.conteudos[canal.id] = *chave;
  auto ligacao = std::make_shared<MotorLigacao>(MotorLigacao{p.guarda, *cliente, servico, aparelho, canal, {}});
  FilaRemota::Salvar salvar = [guarda, id](json estado) { return motorSalvar(guarda, id, std::move(estado)); };
  auto remota = std::make_shared<FilaRemota>(aparelho, FilaRemota::Enviar{}, std::move(salvar));
  ligacao->remota = remota;
  remota->enviar = [ligacao = std::shared_ptr<const MotorLigacao>(ligacao)](std::optional<json> operacao) {
    return motorEnviar(ligacao, std::move(operacao));
  };
  remota->novoId = [] { return NucleoDoEstado::newId(); };
  if (p.temSalvo) {
    remota->restaurar(p.salvo);
    f._lembrarItensRemotosDaFila(id, *remota);
  }
  remota->snapshot = fresco;
  f._lembrarItensRemotosDaFila(id, *remota);
  remota->aoMudar = [guarda] {
    if (guarda.vivo()) nucleo(*guarda.s).notifyListeners();
  };
  ef.remotas[id] = remota;
  ef.ultimaConsulta[id] = mf::agoraMs(s);
  ef.canaisDaFila[id] = canal;
  f._carregarHistoricoDaFila();

  try {
    auto sincronizar = remota->sincronizar();
    co_await std::move(sincronizar);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    g_debug("[filas] a primeira leitura da fila %s falhou: %s", id.c_str(), e.what());
  }
  if (!p.guarda.vivo() || remota->fechada) co_return;
  auto migrar = f._migrarEsperaLocalDaFila(p.conversa, remota);
  co_await std::move(migrar);
  if (!p.guarda.vivo() || remota->fechada) co_return;
  auto aplicar = f._aplicarFilaCompartilhada(id, remota);
  co_await std::move(aplicar);
  if (!p.guarda.vivo()) co_return;
  motorLigarTemporizador(f);
  f._agendarFila();
}

// Leaving a preparation, whichever way it ends.
struct MotorFimDoPreparo {
  FilasDoEstado& f;
  std::string id;
  std::shared_ptr<base::Sinal> sinal;
  std::uint64_t geracao;
  ~MotorFimDoPreparo() {
    auto& ef = f.estadoFilas;
    if (ef.geracao() == geracao) {
      ef.preparando.erase(id);
      if (auto it = ef.preparos.find(id); it != ef.preparos.end() && it->second == sinal) ef.preparos.erase(it);
    }
    sinal->disparar();
  }
};

// An existing queue: refreshed on a send, or handed the local waits.
base::Tarefa<void> motorAtualizarExistente(FilasDoEstado& f, Conversation conversa, std::shared_ptr<FilaRemota> remota,
                                           OpcoesDoPreparo opcoes, bool migrar) {
  auto& ef = f.estadoFilas;
  const std::string id = conversa.id();
  const auto geracao = ef.geracao();
  if (opcoes.atualizar) {
    try {
      auto sincronizar = remota->sincronizar();
      co_await std::move(sincronizar);
      if (!remota->online) throw ConflitoNaFila("offline");
      auto mover = f._migrarEsperaLocalDaFila(conversa, remota);
      co_await std::move(mover);
      auto aplicar = f._aplicarFilaCompartilhada(id, remota);
      co_await std::move(aplicar);
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (const std::exception& e) {
      g_debug("[filas] não atualizei a fila %s: %s", id.c_str(), e.what());
      if (!remota->fechada && f.filaCompartilhadaDe(id) == remota) ef.filasObrigatorias.insert(id);
    }
    co_return;
  }
  if (!migrar) co_return;
  try {
    auto mover = f._migrarEsperaLocalDaFila(conversa, remota);
    co_await std::move(mover);
    if (remota->fechada || ef.geracao() != geracao) co_return;
    auto aplicar = f._aplicarFilaCompartilhada(id, remota);
    co_await std::move(aplicar);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    g_debug("[filas] não levei a espera de %s para a fila: %s", id.c_str(), e.what());
  }
  if (ef.geracao() == geracao) f._agendarFila();
}

// The poll loop: a tick every 3 s, its work run outside the timer's scope.
base::Tarefa<void> motorLacoDaConsulta(FilasDoEstado& f) {
  for (;;) {
    co_await base::esperar(mf::kTique);
    f._vigiarLeasesDaFila();
    f.tarefasDoMotor.disparar(f._consultarFilasCompartilhadas(), "[filas] consulta");
  }
}

void motorLigarTemporizador(FilasDoEstado& f) {
  if (f.estadoFilas.temporizadorLigado) return;
  f.estadoFilas.temporizadorLigado = true;
  f.estadoFilas.temporizadores().disparar(motorLacoDaConsulta(f), "[filas] temporizador");
}

} // namespace

void FilasDoEstado::iniciarFilasCompartilhadas() {
  motorLigarTemporizador(*this);
  tarefasDoMotor.disparar(_consultarFilasCompartilhadas(), "[filas] consulta");
}

base::Tarefa<void> FilasDoEstado::prepararFilaCompartilhada(Conversation conversa, OpcoesDoPreparo opcoes) {
  auto& s = app();
  auto& ef = estadoFilas;
  const std::string id = conversa.id();
  if (operacoesDaBiblioteca(s).ehCompartilhada(id) || !conversa.sincroniza || !sincronizacaoDaConta(s).conta ||
      !sincronizacaoDaConta(s).syncProvider())
    co_return;

  MotorPreparo p{conversa, opcoes, false, false, json::object(), mf::guardaDe(s, true)};
  if (const std::string guardado = nucleo(s).store.filaPromptsSalva(id); !guardado.empty()) {
    try {
      p.salvo = json::parse(guardado);
      if (!p.salvo.is_object()) throw std::runtime_error("estado guardado não é um objeto");
    } catch (const std::exception& e) {
      // Unreadable: its prompts wait for the shared queue rather than run here.
      g_debug("[filas] estado guardado de %s ilegível: %s", id.c_str(), e.what());
      ef.filasObrigatorias.insert(id);
      co_return;
    }
    p.temSalvo = true;
    motorLembrarSalvos(ef.itensRemotos[id], p.salvo);
  }

  if (auto it = ef.preparos.find(id); it != ef.preparos.end()) {
    const auto sinal = it->second;
    const auto geracao = ef.geracao();
    co_await sinal->esperar();
    if (ef.geracao() == geracao && opcoes.atualizar) {
      auto outra = prepararFilaCompartilhada(std::move(conversa), OpcoesDoPreparo{opcoes.criarFila, true});
      co_await std::move(outra);
    }
    co_return;
  }

  auto remota = filaCompartilhadaDe(id);
  if (!remota || remota->executor()) {
    const auto& espera = filaDe(id);
    p.migrar = std::any_of(espera.begin(), espera.end(),
                           [&](const Message& m) { return !_itemFoiRemotoDaFila(id, m.id()); });
  }
  if (remota) {
    auto atualizar = motorAtualizarExistente(*this, std::move(conversa), remota, opcoes, p.migrar);
    co_await std::move(atualizar);
    co_return;
  }

  ef.preparando.insert(id);
  auto sinal = std::make_shared<base::Sinal>();
  ef.preparos[id] = sinal;
  MotorFimDoPreparo fim{*this, id, sinal, ef.geracao()};
  const bool temSalvo = p.temSalvo;
  const auto guarda = p.guarda;
  try {
    auto nova = motorPrepararNova(*this, s, std::move(p));
    co_await std::move(nova);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    g_debug("[filas] não preparei a fila de %s: %s", id.c_str(), e.what());
    if (guarda.vivo() && (temSalvo || ef.vinculos.count(id))) ef.filasObrigatorias.insert(id);
  }
}

std::shared_ptr<FilaRemota> FilasDoEstado::filaCompartilhadaDe(const std::string& id) const {
  auto it = estadoFilas.remotas.find(id);
  return it == estadoFilas.remotas.end() ? nullptr : it->second;
}

base::Tarefa<void> FilasDoEstado::configurarFilaCompartilhada(std::string id, std::string acao,
                                                              std::optional<bool> avisar) {
  auto remota = filaCompartilhadaDe(id);
  if (!remota) co_return;
  const auto geracao = estadoFilas.geracao();
  json corpo = avisar ? json{{"notify", *avisar}} : json::object();
  try {
    auto operar = remota->operar(std::move(acao), std::move(corpo));
    co_await std::move(operar);
    if (estadoFilas.geracao() != geracao || remota->fechada) co_return;
    auto aplicar = _aplicarFilaCompartilhada(id, remota);
    co_await std::move(aplicar);
    if (estadoFilas.geracao() != geracao) co_return;
    _agendarFila();
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    // The panel shows what the service last sent.
    g_debug("[filas] a operação na fila %s falhou: %s", id.c_str(), e.what());
    if (estadoFilas.geracao() == geracao) nucleo(app()).notifyListeners();
  }
}

base::Tarefa<void> FilasDoEstado::_filaMudouPeloEvento(std::string id) {
  auto& s = app();
  const auto guarda = mf::guardaDe(s, false);
  auto porRemoto = nucleo(s).db.byRemoteId(id);
  std::optional<Conversation> conversa = co_await std::move(porRemoto);
  if (!conversa) {
    auto porLocal = nucleo(s).db.getConversation(id);
    conversa = co_await std::move(porLocal);
  }
  if (!guarda.vivo()) co_return;
  if (conversa && base::minusculas(conversa->conta) == sincronizacaoDaConta(s).contaDasConversas()) {
    estadoFilas.acordadas.insert(conversa->id());
    auto preparar = prepararFilaCompartilhada(*conversa);
    co_await std::move(preparar);
    if (!guarda.vivo()) co_return;
  }
  estadoFilas.ultimaDescoberta = 0;
  auto consultar = _consultarFilasCompartilhadas();
  co_await std::move(consultar);
}

} // namespace zerezi
