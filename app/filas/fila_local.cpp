// The local queue: prompts typed while a conversation was busy wait as
// "queued" user messages and run one by one when it is free again.
#include <glib.h>

#include "app/estado/familias/filas_do_estado.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/operacoes_da_biblioteca.hpp"
#include "app/estado/familias/trabalho_em_segundo_plano.hpp"
#include "app/estado/nucleo/familia.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "base/ouvivel.hpp"
#include "data/banco/db.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"

namespace zerezi {

namespace {

// Frees the conversation for the busy test however the start ends.
struct Drenando {
  AppState& a;
  std::string id;
  ~Drenando() { motorDeTurnos(a)._drenando.erase(id); }
};

base::Tarefa<void> rodarDaFila(AppState& a, std::string id, Message m) {
  std::optional<Drenando> drenando{Drenando{a, id}};
  auto lidas = nucleo(a).db.listMessages(id);
  auto mensagens = co_await std::move(lidas);
  std::erase_if(mensagens, [&](const Message& x) { return x.id() == m.id() || x.naFila(); });
  // It now follows the answer it waited for.
  m.createdAt = OperacoesDaBiblioteca::_instanteDepoisDe(mensagens);
  m.updatedAt = NucleoDoEstado::nowMs();
  m.status = "completed";
  auto gravar = nucleo(a).db.upsertMessage(m);
  co_await std::move(gravar);
  auto ler = nucleo(a).db.getConversation(id);
  auto conversa = co_await std::move(ler);
  drenando.reset();
  if (!conversa) co_return;
  if (nucleo(a).current && nucleo(a).current->id() == id) {
    std::erase_if(nucleo(a).messages, [&](const Message& x) { return x.id() == m.id(); });
    nucleo(a).messages.push_back(m);
  }
  nucleo(a).notifyListeners();
  auto turno = motorDeTurnos(a)._generate(*conversa, m, std::nullopt);
  co_await std::move(turno);
}

} // namespace

base::Tarefa<ResultadoEnvio> FilasDoEstado::_enfileirar(Conversation conversa, std::string texto,
                                                        std::vector<ContentPart> anexos) {
  auto& a = app();
  const std::string id = conversa.id();
  if (filaDe(id).size() >= filaMaxima) co_return ResultadoEnvio::filaCheia;
  auto lidas = nucleo(a).db.listMessages(id);
  auto mensagens = co_await std::move(lidas);
  std::vector<ContentPart> partes;
  if (!texto.empty()) partes.push_back(ContentPart::text(texto));
  for (auto& p : anexos) partes.push_back(std::move(p));
  Message m(NucleoDoEstado::newId(), id, "user", std::move(partes), OperacoesDaBiblioteca::_instanteDepoisDe(mensagens),
            NucleoDoEstado::nowMs());
  m.status = "queued";
  auto gravar = nucleo(a).db.upsertMessage(m);
  co_await std::move(gravar);
  filas[id].push_back(std::move(m));
  nucleo(a).notifyListeners();
  const bool parada = paradas.count(id) > 0;
  _agendarFila();
  co_return parada ? ResultadoEnvio::enfileiradoEmPausa : ResultadoEnvio::enfileirado;
}

base::Tarefa<void> FilasDoEstado::_reenfileirarAguardandoVaga(Conversation conversa, Message mensagem) {
  auto& a = app();
  mensagem.status = "queued";
  mensagem.updatedAt = NucleoDoEstado::nowMs();
  auto gravar = nucleo(a).db.upsertMessage(mensagem);
  co_await std::move(gravar);
  auto& fila = filas[conversa.id()];
  std::erase_if(fila, [&](const Message& x) { return x.id() == mensagem.id(); });
  fila.insert(fila.begin(), mensagem);
  if (nucleo(a).current && nucleo(a).current->id() == conversa.id()) {
    std::erase_if(nucleo(a).messages, [&](const Message& x) { return x.id() == mensagem.id(); });
  }
  nucleo(a).notifyListeners();
}

void FilasDoEstado::_pausarFila(const std::string& id, MotivoDaParada motivo, const std::string& detalhe) {
  if (filaDe(id).empty() || paradas.count(id)) return;
  if (motivo == MotivoDaParada::falhou && !pararFilaEmErro(id)) return;
  paradas[id] = ParadaDaFila{.detalhe = detalhe, .motivo = motivo};
}

void FilasDoEstado::_agendarFila() {
  auto& a = app();
  if (nucleo(a).encerrando) return;
  std::vector<std::string> livres;
  for (const auto& [id, fila] : filas) {
    if (!fila.empty() && !paradas.count(id) && !motorDeTurnos(a)._conversaOcupada(id) &&
        !trabalhoEmSegundoPlano(a)._aguardaVagaDeMissao(id))
      livres.push_back(id);
  }
  for (const auto& id : livres) {
    auto& fila = filas[id];
    Message proxima = std::move(fila.front());
    fila.erase(fila.begin());
    if (fila.empty()) filas.erase(id);
    motorDeTurnos(a)._drenando.insert(id);
    motorDeTurnos(a)._dispararTurno(rodarDaFila(a, id, std::move(proxima)), "rodar a fila da conversa");
  }
}

base::Tarefa<void> FilasDoEstado::_drenar() { co_return; }

bool FilasDoEstado::_deveAguardarVagaDaMissao(const Conversation& conversa) {
  return trabalhoEmSegundoPlano(app())._aguardaVagaDeMissao(conversa.id());
}

base::Tarefa<void> FilasDoEstado::_reordenarFila(Conversation) { co_return; }

base::Tarefa<void> FilasDoEstado::_persistirOrdemDaFila(std::string) { co_return; }

} // namespace zerezi
