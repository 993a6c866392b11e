// How long a conversation's queue takes: each prompt is estimated from the
// account's earlier answers of the same model, mode and size; the answer
// being written is estimated from its elapsed time.
#include <algorithm>
#include <glib.h>

#include <nlohmann/json.hpp>

#include "app/estado/familias/filas_do_estado.hpp"
#include "app/estado/familias/lista_de_conversas.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/nucleo/familia.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/texto.hpp"
#include "core/filas/estado_filas_prompts.hpp"
#include "core/filas/fila_remota.hpp"
#include "core/filas/previsao_da_fila.hpp"
#include "core/missoes/missoes_longas.hpp"
#include "sync/canal_executor_crypto.hpp"
#include "data/banco/db.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"

namespace zerezi {

namespace {

std::int64_t estimativaCaracteresDe(const Message& m) {
  return static_cast<std::int64_t>(base::comprimentoUtf16(base::aparar(m.text())));
}

// The ids of the shared queue's items in `estado`, in queue order.
std::vector<std::string> estimativaIdsNoEstado(const FilaRemota& remota, const char* estado) {
  std::vector<std::string> ids;
  for (const auto& i : remota.itens())
    if (i.value("state", std::string()) == estado) ids.push_back(i.value("id", std::string()));
  return ids;
}

// A mission that runs or waits owns the conversation's time.
bool estimativaMissaoAndando(EstadoMissaoLonga estado) {
  return estado == EstadoMissaoLonga::ativa || estado == EstadoMissaoLonga::aguardandoTarefa ||
         estado == EstadoMissaoLonga::aguardandoRede || estado == EstadoMissaoLonga::aguardandoSsh;
}

} // namespace

void FilasDoEstado::_carregarHistoricoDaFila() {
  auto& store = nucleo(app()).store;
  const std::string dono = store.chaveDoDonoDasTarefas();
  if (estadoFilas.historicoCarregado && estadoFilas.donoDoHistorico == dono) return;
  estadoFilas.estimador.limpar();
  estadoFilas.donoDoHistorico = dono;
  estadoFilas.historicoCarregado = true;
  const auto lista = nlohmann::json::parse(store.historicoFilaPrompts(), nullptr, false);
  if (!lista.is_array()) return;
  for (const auto& item : lista) {
    try {
      estadoFilas.estimador.registrar(AmostraDeDuracao::fromJson(item));
    } catch (const std::exception&) {
      // One unreadable sample does not spoil the others.
    }
  }
}

base::Tarefa<void> FilasDoEstado::_salvarAmostraDaFila(AmostraDeDuracao amostra) {
  _carregarHistoricoDaFila();
  estadoFilas.estimador.registrar(amostra);
  auto lista = nlohmann::ordered_json::array();
  for (const auto& a : estadoFilas.estimador.historico()) lista.push_back(a.toJson());
  auto gravar = nucleo(app()).store.salvarHistoricoFilaPrompts(lista.dump());
  co_await std::move(gravar);
}

base::Tarefa<void> FilasDoEstado::_registrarDuracaoDaFila(Conversation conversa, std::optional<Message> resposta,
                                                          std::uint64_t geracao) {
  auto& a = app();
  if (geracao != estadoFilas.geracao() || !resposta) co_return;
  const std::string dono = nucleo(a).store.chaveDoDonoDasTarefas();
  if (!conversa.conta.empty() && g_ascii_strcasecmp(conversa.conta.c_str(), nucleo(a).store.contaLocal().c_str()) != 0)
    co_return;
  // A shared item's run measures itself and saves its own sample.
  if (auto m = estadoFilas.medidas.find(conversa.id());
      m != estadoFilas.medidas.end() && m->second && m->second->dono == dono && m->second->geracao == geracao) {
    m->second->observar(*resposta);
    for (const auto& [idObservado, n] : m->second->ferramentasPorMensagem) estadoFilas.duracoesRegistradas.insert(idObservado);
    co_return;
  }
  if (resposta->status != "completed" || !resposta->duracaoMs) co_return;
  if (!estadoFilas.duracoesRegistradas.insert(resposta->id()).second) co_return;
  auto lidas = nucleo(a).db.listMessages(conversa.id());
  auto mensagens = co_await std::move(lidas);
  if (dono != nucleo(a).store.chaveDoDonoDasTarefas() || geracao != estadoFilas.geracao()) co_return;
  auto pergunta = std::find_if(mensagens.begin(), mensagens.end(),
                               [&](const Message& m) { return resposta->parentId && m.id() == *resposta->parentId; });
  if (pergunta == mensagens.end() || pergunta->role != "user") co_return;
  // An answer that opened a long mission says nothing of a prompt's length.
  if (auto missao = MissoesLongas::instance().daConversa(conversa.id());
      missao && missao->iniciadaEm >= pergunta->createdAt && missao->iniciadaEm <= resposta->createdAt)
    co_return;
  auto salvar = _salvarAmostraDaFila(AmostraDeDuracao{
      .modelo = !resposta->model.empty() ? resposta->model : conversa.model,
      .modo = modoDaFila(conversa),
      .caracteres = estimativaCaracteresDe(*pergunta),
      .ferramentas = static_cast<std::int64_t>(resposta->acoes.size()),
      .duracaoMs = *resposta->duracaoMs,
  });
  co_await std::move(salvar);
}

std::optional<PrevisaoDaFila> FilasDoEstado::previsaoDaFila(const std::string& id,
                                                            const std::optional<std::string>& item) {
  auto& a = app();
  const Conversation* conversa = nullptr;
  if (nucleo(a).current && nucleo(a).current->id() == id) {
    conversa = &*nucleo(a).current;
  } else {
    auto it = std::find_if(listaDeConversas(a).conversations.begin(), listaDeConversas(a).conversations.end(),
                           [&](const Conversation& c) { return c.id() == id; });
    if (it != listaDeConversas(a).conversations.end()) conversa = &*it;
  }
  if (!conversa || filaParadaDe(id)) return std::nullopt;
  _carregarHistoricoDaFila();
  const std::string modo = modoDaFila(*conversa);
  const auto remota = filaCompartilhadaDe(id);

  // Only the executor runs the items: another device shows what it published.
  if (remota && !remota->executor()) {
    const auto rodando = estimativaIdsNoEstado(*remota, "running");
    std::optional<std::string> alvo = item;
    if (!alvo && !filaDe(id).empty()) alvo = filaDe(id).back().id();
    if (!alvo && !rodando.empty()) alvo = rodando.front();
    if (!alvo) return std::nullopt;
    auto ids = rodando;
    for (auto& i : estimativaIdsNoEstado(*remota, "queued")) ids.push_back(std::move(i));
    return previsaoPublicadaDaFila(NucleoDoEstado::nowMs(), *alvo, ids, estadoFilas.resultados);
  }

  std::shared_ptr<MedidaDoPromptDaFila> medida;
  if (auto m = estadoFilas.medidas.find(id); m != estadoFilas.medidas.end()) medida = m->second;
  const std::string medido = medida ? medida->itemId : std::string();
  if (remota) {
    for (const auto& i : estimativaIdsNoEstado(*remota, "running"))
      if (i != medido) return std::nullopt;
    for (const auto& [itemId, lease] : remota->leases)
      if (itemId != medido) return std::nullopt;
  }
  const Message* viva = motorDeTurnos(a).mensagemViva(id);
  PrevisaoDaFila total{.restante = std::chrono::milliseconds{0}, .amostras = 60};
  if (!medida) {
    if (auto missao = MissoesLongas::instance().daConversa(id); missao && estimativaMissaoAndando(missao->estado))
      return std::nullopt;
    if (viva && motorDeTurnos(a).conversaGerando(id)) {
      const bool aberta = nucleo(a).current && nucleo(a).current->id() == id;
      if (!aberta || !viva->parentId) return std::nullopt;
      auto pergunta = std::find_if(nucleo(a).messages.begin(), nucleo(a).messages.end(),
                                   [&](const Message& m) { return m.id() == *viva->parentId; });
      if (pergunta == nucleo(a).messages.end() || pergunta->role != "user") return std::nullopt;
      const auto decorrido = std::chrono::milliseconds{NucleoDoEstado::nowMs() - viva->createdAt};
      const auto p = estadoFilas.estimador.estimar(estimativaCaracteresDe(*pergunta), conversa->model, modo,
                                                   static_cast<std::int64_t>(viva->acoes.size()), decorrido);
      if (p.amostras < 3) return std::nullopt;
      total = PrevisaoDaFila{.restante = p.restante, .amostras = std::min(p.amostras, 60)};
      if (item == pergunta->id()) return total;
    }
  } else {
    if (medida->dono != nucleo(a).store.chaveDoDonoDasTarefas() || medida->geracao != estadoFilas.geracao())
      return std::nullopt;
    if (viva) medida->observar(*viva);
    const auto p = estadoFilas.estimador.estimar(medida->caracteres, medida->modelo, medida->modo,
                                                 medida->ferramentas(), medida->decorrido());
    if (p.amostras < 3) return std::nullopt;
    total = PrevisaoDaFila{.restante = p.restante, .amostras = std::min(p.amostras, 60)};
    if (item == medida->itemId) return total;
  }
  for (const auto& m : filaDe(id)) {
    if (m.id() == medido) continue;
    const auto p = estadoFilas.estimador.estimar(estimativaCaracteresDe(m), conversa->model, modo);
    if (p.amostras < 3) return std::nullopt;
    total.restante += p.restante;
    total.amostras = std::min(total.amostras, p.amostras);
    if (item == m.id()) break;
  }
  return total;
}

std::vector<Message> FilasDoEstado::itensRodandoNaFila(const std::string& id) const {
  std::vector<Message> rodando;
  const auto remota = filaCompartilhadaDe(id);
  if (!remota) return rodando;
  for (const auto& i : estimativaIdsNoEstado(*remota, "running"))
    if (auto m = estadoFilas.mensagensDaFila.find(i); m != estadoFilas.mensagensDaFila.end()) rodando.push_back(m->second);
  return rodando;
}

base::Tarefa<void> FilasDoEstado::_publicarPrevisoesDaFila(std::string id, std::shared_ptr<FilaRemota> remota) {
  if (!remota) co_return;
  if (!estadoFilas.canaisDaFila.count(id)) throw std::runtime_error("fila sem canal do executor");
  const auto segredo = _segredoDoItem(id);
  if (!segredo) throw std::runtime_error("fila sem chave de conteúdo");
  std::int64_t esperada = remota->revisao();
  const std::string conversaRemota = remota->snapshot.value("conversation_id", std::string());
  std::vector<std::string> candidatos;
  for (const auto& m : itensRodandoNaFila(id)) candidatos.push_back(m.id());
  for (const auto& m : filaDe(id)) candidatos.push_back(m.id());
  for (const auto& itemId : candidatos) {
    if (remota->revisao() != esperada) co_return;
    const auto previsao = previsaoDaFila(id, itemId);
    const std::int64_t agora = NucleoDoEstado::nowMs();
    const nlohmann::json* anterior = nullptr;
    if (auto r = estadoFilas.resultados.find(itemId); r != estadoFilas.resultados.end()) anterior = &r->second;
    auto inteiro = [&](const char* chave) {
      return anterior && anterior->is_object() && anterior->contains(chave) && (*anterior)[chave].is_number_integer();
    };
    const bool retirar = !previsao && inteiro("eta_ms");
    if (!previsao && !retirar) continue;
    // An unchanged estimate goes again at most every 15 s.
    if (!retirar && inteiro("estimated_at") && agora - (*anterior)["estimated_at"].get<std::int64_t>() < 15000) continue;
    nlohmann::ordered_json publicada{
        {"domain", "zerezi-prompt-queue-result/v1"}, {"conversation_id", conversaRemota}, {"item_id", itemId}};
    if (previsao) {
      publicada["eta_ms"] = static_cast<std::int64_t>(previsao->restante.count());
    } else {
      publicada["eta_unavailable"] = true;
    }
    publicada["estimated_at"] = agora;
    const auto selado = CanalExecutorCrypto::cifrar(publicada, *segredo);
    if (remota->fechada) co_return;
    nlohmann::json corpo{{"item_id", itemId}, {"result", {{"nonce", selado.nonce}, {"ciphertext", selado.ciphertext}}}};
    auto operar = remota->operar("estimate", std::move(corpo), esperada);
    const auto resposta = co_await std::move(operar);
    if (remota->fechada) co_return;
    ++esperada;
    const auto* retrato = resposta.contains("snapshot") ? &resposta["snapshot"] : nullptr;
    if (!retrato || !retrato->is_object() || retrato->value("revision", std::int64_t{-1}) != esperada ||
        remota->revisao() != esperada)
      co_return;
    estadoFilas.resultados[itemId] = nlohmann::json::parse(publicada.dump());
  }
}

} // namespace zerezi
