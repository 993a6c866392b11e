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
#include "core/filas/previsao_da_fila.hpp"
#include "data/banco/db.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"

namespace zerezi {

namespace {

std::string modoDe(const Conversation& c) {
  if (c.codigo) return "code";
  if (c.zu) return "zu";
  return "chat";
}

std::int64_t caracteresDe(const Message& m) {
  return static_cast<std::int64_t>(base::comprimentoUtf16(base::aparar(m.text())));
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
  if (resposta->status != "completed" || !resposta->duracaoMs) co_return;
  if (!estadoFilas.duracoesRegistradas.insert(resposta->id()).second) co_return;
  auto lidas = nucleo(a).db.listMessages(conversa.id());
  auto mensagens = co_await std::move(lidas);
  if (dono != nucleo(a).store.chaveDoDonoDasTarefas() || geracao != estadoFilas.geracao()) co_return;
  auto pergunta = std::find_if(mensagens.begin(), mensagens.end(),
                               [&](const Message& m) { return resposta->parentId && m.id() == *resposta->parentId; });
  if (pergunta == mensagens.end() || pergunta->role != "user") co_return;
  auto salvar = _salvarAmostraDaFila(AmostraDeDuracao{
      .modelo = !resposta->model.empty() ? resposta->model : conversa.model,
      .modo = modoDe(conversa),
      .caracteres = caracteresDe(*pergunta),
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
  const std::string modo = modoDe(*conversa);

  PrevisaoDaFila total{.restante = std::chrono::milliseconds{0}, .amostras = 60};
  const Message* viva = motorDeTurnos(a).mensagemViva(id);
  if (viva && motorDeTurnos(a).conversaGerando(id)) {
    const bool aberta = nucleo(a).current && nucleo(a).current->id() == id;
    if (!aberta || !viva->parentId) return std::nullopt;
    auto pergunta = std::find_if(nucleo(a).messages.begin(), nucleo(a).messages.end(),
                                 [&](const Message& m) { return m.id() == *viva->parentId; });
    if (pergunta == nucleo(a).messages.end() || pergunta->role != "user") return std::nullopt;
    const auto decorrido = std::chrono::milliseconds{NucleoDoEstado::nowMs() - viva->createdAt};
    const auto p = estadoFilas.estimador.estimar(caracteresDe(*pergunta), conversa->model, modo,
                                           static_cast<std::int64_t>(viva->acoes.size()), decorrido);
    if (p.amostras < 3) return std::nullopt;
    total = PrevisaoDaFila{.restante = p.restante, .amostras = std::min(p.amostras, 60)};
    if (item == pergunta->id()) return total;
  }
  for (const auto& m : filaDe(id)) {
    const auto p = estadoFilas.estimador.estimar(caracteresDe(m), conversa->model, modo);
    if (p.amostras < 3) return std::nullopt;
    total.restante += p.restante;
    total.amostras = std::min(total.amostras, p.amostras);
    if (item == m.id()) break;
  }
  return total;
}

std::vector<Message> FilasDoEstado::itensRodandoNaFila(const std::string&) const { return {}; }

base::Tarefa<void> FilasDoEstado::_publicarPrevisoesDaFila(std::string, std::shared_ptr<FilaRemota>) { co_return; }

} // namespace zerezi
