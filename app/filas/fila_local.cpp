// The local queue: prompts typed while a conversation was busy wait as
// "queued" user messages and run one by one when it is free again.
#include <algorithm>
#include <glib.h>

#include "app/estado/familias/filas_do_estado.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/operacoes_da_biblioteca.hpp"
#include "app/estado/familias/projetos_das_conversas.hpp"
#include "app/estado/familias/projetos_remotos.hpp"
#include "app/estado/familias/trabalho_em_segundo_plano.hpp"
#include "app/estado/nucleo/familia.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "base/ouvivel.hpp"
#include "core/filas/fila_remota.hpp"
#include "core/missoes/missoes_longas.hpp"
#include "data/banco/db.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"

namespace zerezi {

namespace {

// Clears the drain mark however the drain ends.
struct FilaLocalDrenagem {
  bool& drenando;
  bool& deNovo;
  ~FilaLocalDrenagem() { drenando = deNovo = false; }
};

// Keeps the conversation busy for the send path while its head is being
// started, so that a prompt typed meanwhile is queued behind it.
struct FilaLocalIniciando {
  std::set<std::string>& marcas;
  std::string id;
  ~FilaLocalIniciando() { marcas.erase(id); }
};

bool filaLocalItemExiste(const FilaRemota& remota, const std::string& itemId) {
  const auto itens = remota.itens();
  return std::any_of(itens.begin(), itens.end(),
                     [&](const nlohmann::json& i) { return i.value("id", std::string()) == itemId; });
}

std::optional<nlohmann::json> filaLocalItem(const FilaRemota& remota, const std::string& itemId) {
  for (const auto& i : remota.itens())
    if (i.value("id", std::string()) == itemId) return i;
  return std::nullopt;
}

std::int64_t filaLocalInstanteDepois(const std::vector<Message>& mensagens) {
  return OperacoesDaBiblioteca::_instanteDepoisDe(mensagens);
}

} // namespace

void FilasDoEstado::_pausarFila(const std::string& id, MotivoDaParada motivo, const std::string& detalhe) {
  if (filaDe(id).empty() || paradas.count(id)) return;
  if (motivo == MotivoDaParada::falhou && !pararFilaEmErro(id)) return;
  paradas[id] = ParadaDaFila{.detalhe = detalhe, .motivo = motivo};
}

base::Tarefa<ResultadoEnvio> FilasDoEstado::_enfileirar(Conversation conversa, std::string texto,
                                                        std::vector<ContentPart> anexos) {
  auto& a = app();
  const std::string id = conversa.id();
  if (filaDe(id).size() >= filaMaxima) co_return ResultadoEnvio::filaCheia;
  const bool aberta = nucleo(a).current && nucleo(a).current->id() == id;
  std::vector<ContentPart> partes;
  if (!texto.empty()) partes.push_back(ContentPart::text(texto));
  for (auto& p : anexos) partes.push_back(std::move(p));
  // Behind everything the person sees, or behind the prompts already waiting.
  const std::int64_t instante = filaLocalInstanteDepois(aberta ? nucleo(a).messages : filaDe(id));
  Message m(NucleoDoEstado::newId(), id, "user", std::move(partes), instante, NucleoDoEstado::nowMs());
  m.status = "queued";
  if (!filas.count(id)) _notarOrdemDaFila(id);
  filas[id].push_back(m);
  try {
    auto gravar = nucleo(a).db.upsertMessage(m);
    co_await std::move(gravar);
  } catch (...) {
    // Nothing stays in the list that the database does not hold.
    auto it = filas.find(id);
    if (it != filas.end()) {
      std::erase_if(it->second, [&](const Message& x) { return x.id() == m.id(); });
      if (it->second.empty()) filas.erase(it);
    }
    nucleo(a).notifyListeners();
    throw;
  }
  auto titulo = motorDeTurnos(a)._tituloProvisorio(conversa, texto);
  co_await std::move(titulo);
  auto arquivar = projetosRemotos(a)._arquivarLocalmente(conversa);
  co_await std::move(arquivar);
  if (nucleo(a).current && nucleo(a).current->id() == id) {
    std::erase_if(nucleo(a).messages, [&](const Message& x) { return x.id() == m.id(); });
    nucleo(a).messages.push_back(m);
  }
  nucleo(a).notifyListeners();
  auto preparar = prepararFilaCompartilhada(conversa);
  co_await std::move(preparar);
  _agendarFila();
  co_return paradas.count(id) ? ResultadoEnvio::enfileiradoEmPausa : ResultadoEnvio::enfileirado;
}

base::Tarefa<void> FilasDoEstado::_reenfileirarAguardandoVaga(Conversation conversa, Message mensagem) {
  auto& a = app();
  const std::string id = conversa.id();
  mensagem.status = "queued";
  mensagem.updatedAt = NucleoDoEstado::nowMs();
  auto gravar = nucleo(a).db.upsertMessage(mensagem);
  co_await std::move(gravar);
  if (!filas.count(id)) _notarOrdemDaFila(id);
  auto& fila = filas[id];
  if (std::none_of(fila.begin(), fila.end(), [&](const Message& x) { return x.id() == mensagem.id(); }))
    fila.insert(fila.begin(), mensagem);
  if (nucleo(a).current && nucleo(a).current->id() == id) {
    std::erase_if(nucleo(a).messages, [&](const Message& x) { return x.id() == mensagem.id(); });
    nucleo(a).messages.push_back(mensagem);
  }
  auto arquivar = projetosRemotos(a)._arquivarLocalmente(conversa);
  co_await std::move(arquivar);
  nucleo(a).notifyListeners();
}

void FilasDoEstado::_notarOrdemDaFila(const std::string& id) {
  if (std::find(ordemDasFilas.begin(), ordemDasFilas.end(), id) == ordemDasFilas.end()) ordemDasFilas.push_back(id);
}

std::vector<std::string> FilasDoEstado::_idsDasFilasEmOrdem() {
  // Entries made by other paths (a shared queue applied) join at the end.
  std::erase_if(ordemDasFilas, [&](const std::string& id) { return !filas.count(id); });
  for (const auto& [id, fila] : filas) _notarOrdemDaFila(id);
  return ordemDasFilas;
}

void FilasDoEstado::_agendarFila() {
  auto& a = app();
  if (nucleo(a).encerrando) return;
  if (drenando) {
    // Not dropped: a turn that ended behind the running pass would wait for
    // an unrelated event to start the next prompt.
    _drenarDeNovo = true;
    return;
  }
  drenando = true;
  // In the account's queue scope: a change of account or the state going
  // away ends the drain while the flags it clears still exist.
  estadoFilas.temporizadores().disparar(_drenar(), "drenar as filas de prompts");
}

base::Tarefa<void> FilasDoEstado::_drenar() {
  auto& a = app();
  drenando = true;
  FilaLocalDrenagem marca{drenando, _drenarDeNovo};
  bool iniciou = true;
  while ((iniciou || _drenarDeNovo) && !nucleo(a).encerrando) {
    iniciou = false;
    _drenarDeNovo = false;
    const auto ids = _idsDasFilasEmOrdem();
    for (const auto& id : ids) {
      if (nucleo(a).encerrando) co_return;
      if (paradas.count(id) || motorDeTurnos(a)._conversaOcupada(id)) continue;
      auto it = filas.find(id);
      if (it == filas.end() || it->second.empty()) {
        filas.erase(id);
        if (paradas.erase(id)) nucleo(a).notifyListeners();
        continue;
      }
      const auto geracao = estadoFilas.geracao();
      std::optional<Conversation> conversa;
      if (nucleo(a).current && nucleo(a).current->id() == id) {
        conversa = *nucleo(a).current;
      } else {
        auto ler = nucleo(a).db.getConversation(id);
        conversa = co_await std::move(ler);
      }
      if (geracao != estadoFilas.geracao() || !conversa) continue;
      if (_deveAguardarVagaDaMissao(*conversa)) continue;
      // Everything may have moved during the read.
      if (paradas.count(id) || motorDeTurnos(a)._conversaOcupada(id) || filaDe(id).empty()) continue;
      Message candidata = filaDe(id).front();
      std::shared_ptr<FilaRemota> remota;
      if (auto r = estadoFilas.remotas.find(id); r != estadoFilas.remotas.end() && r->second &&
                                                 filaLocalItemExiste(*r->second, candidata.id()))
        remota = r->second;
      if (remota || estadoFilas.filasObrigatorias.count(id)) {
        if (!remota || !remota->executor() || !remota->online) continue;
        const auto daMensagem = _requisitosDaMensagemNaFila(candidata);
        const auto item = filaLocalItem(*remota, candidata.id());
        const auto doItem = item ? FilaRemota::requisitosDoItem(*item) : std::vector<std::string>{};
        if (!daMensagem.empty() || !doItem.empty()) {
          auto ap = estadoFilas.aplicadas.find(id);
          const bool aplicada = ap != estadoFilas.aplicadas.end() &&
                                ap->second == std::make_pair(remota->revisao(), remota->outbox.size());
          const bool cobre = std::all_of(daMensagem.begin(), daMensagem.end(), [&](const std::string& r) {
            return std::find(doItem.begin(), doItem.end(), r) != doItem.end();
          });
          if (!aplicada || daMensagem.empty() || !item || !remota->suportaRequisitos(daMensagem) || !cobre) continue;
        }
        bool tomou = false;
        try {
          auto tomar = remota->tomarVez(candidata.id());
          tomou = co_await std::move(tomar);
        } catch (const std::exception& e) {
          g_debug("[fila] a vez do item %s não veio: %s", candidata.id().c_str(), e.what());
        }
        if (!tomou || remota->fechada || geracao != estadoFilas.geracao()) continue;
        estadoFilas.ultimoPulso[candidata.id()] = NucleoDoEstado::nowMs();
      }
      const Message filaLocalOriginal = candidata;
      auto lista = filas.find(id);
      if (lista == filas.end()) continue;
      const auto antes = lista->second.size();
      std::erase_if(lista->second, [&](const Message& x) { return x.id() == candidata.id(); });
      if (lista->second.size() == antes) continue; // removed by the person meanwhile
      auto& marcas = motorDeTurnos(a)._drenando;
      marcas.insert(id);
      std::optional<FilaLocalIniciando> iniciando{FilaLocalIniciando{marcas, id}};
      // A start given up halfway leaves the prompt where it was: stored as queued, first in line.
      auto devolver = [&] {
        if (geracao != estadoFilas.geracao()) return;
        auto& volta = filas[id];
        if (std::none_of(volta.begin(), volta.end(), [&](const Message& x) { return x.id() == candidata.id(); }))
          volta.insert(volta.begin(), filaLocalOriginal);
      };
      auto lidas = _mensagensDaConversaNaFila(id);
      std::vector<Message> mensagens = co_await std::move(lidas);
      if (geracao != estadoFilas.geracao() || (remota && remota->fechada)) {
        devolver();
        continue;
      }
      std::erase_if(mensagens, [&](const Message& x) { return x.id() == candidata.id() || x.naFila(); });
      candidata.status = "completed";
      candidata.createdAt = filaLocalInstanteDepois(mensagens);
      candidata.updatedAt = NucleoDoEstado::nowMs();
      auto gravar = nucleo(a).db.upsertMessage(candidata);
      co_await std::move(gravar);
      if (geracao != estadoFilas.geracao() || (remota && remota->fechada)) continue;
      auto titulo = motorDeTurnos(a)._tituloProvisorio(*conversa, candidata.text());
      co_await std::move(titulo);
      if (geracao != estadoFilas.geracao() || (remota && remota->fechada)) continue;
      if (nucleo(a).current && nucleo(a).current->id() == id) {
        std::erase_if(nucleo(a).messages, [&](const Message& x) { return x.id() == candidata.id(); });
        // It now follows the answer it waited for, ahead of the prompts still waiting.
        auto primeiraNaFila = std::find_if(nucleo(a).messages.begin(), nucleo(a).messages.end(),
                                           [](const Message& x) { return x.naFila(); });
        nucleo(a).messages.insert(primeiraNaFila, candidata);
      }
      iniciando.reset();
      nucleo(a).notifyListeners();
      if (remota) {
        motorDeTurnos(a)._dispararTurno(_executarItemCompartilhado(*conversa, candidata, remota),
                                        "executar o item da fila compartilhada");
      } else {
        motorDeTurnos(a)._dispararTurno(motorDeTurnos(a)._generate(*conversa, candidata, std::nullopt),
                                        "rodar a fila da conversa");
      }
      iniciou = true;
    }
  }
}

bool FilasDoEstado::_deveAguardarVagaDaMissao(const Conversation& conversa) {
  auto& a = app();
  if (!projetosDasConversas(a).modoCodigoDe(&conversa) || conversa.segundoPlano) return false;
  const auto politica = trabalhoEmSegundoPlano(a).politicaTarefasLongas();
  if (!politica.missoesAtivas) return false;
  return !MissoesLongas::instance().podeIniciarCiclo(conversa.id(), politica);
}

base::Tarefa<std::vector<Message>> FilasDoEstado::_mensagensDaConversaNaFila(std::string id) {
  auto& a = app();
  if (nucleo(a).current && nucleo(a).current->id() == id) co_return nucleo(a).messages;
  auto lidas = nucleo(a).db.listMessages(id);
  co_return co_await std::move(lidas);
}

base::Tarefa<void> FilasDoEstado::_reordenarFila(Conversation conversa) {
  auto persistir = _persistirOrdemDaFila(conversa.id());
  co_await std::move(persistir);
}

base::Tarefa<void> FilasDoEstado::_persistirOrdemDaFila(std::string id) {
  auto& a = app();
  if (filaDe(id).empty()) co_return;
  auto lidas = _mensagensDaConversaNaFila(id);
  std::vector<Message> outras = co_await std::move(lidas);
  std::erase_if(outras, [](const Message& x) { return x.naFila(); });
  // A copy: the list may change while each message is stored.
  std::vector<Message> fila = filaDe(id);
  std::vector<Message> tomadas = outras;
  for (auto& m : fila) {
    m.createdAt = filaLocalInstanteDepois(tomadas);
    m.updatedAt = NucleoDoEstado::nowMs();
    // Keep the times in the list too: the next queued prompt goes after them.
    if (auto it = filas.find(id); it != filas.end())
      for (auto& x : it->second)
        if (x.id() == m.id()) x.createdAt = m.createdAt, x.updatedAt = m.updatedAt;
    auto gravar = nucleo(a).db.upsertMessage(m);
    co_await std::move(gravar);
    tomadas.push_back(m);
  }
  if (nucleo(a).current && nucleo(a).current->id() == id) {
    std::erase_if(nucleo(a).messages, [](const Message& x) { return x.naFila(); });
    for (const auto& m : filaDe(id)) nucleo(a).messages.push_back(m);
  }
}

} // namespace zerezi
