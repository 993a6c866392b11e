// What the person does to the messages already in a conversation.
#include "app/estado/familias/operacoes_de_mensagem.hpp"

#include <algorithm>
#include <initializer_list>
#include <optional>

#include <glib.h>

#include "app/estado/app_state.hpp"
#include "app/turnos/turno_privado.hpp"
#include "base/texto.hpp"
#include "core/governanca/conclusao/avaliacao_resposta.hpp"
#include "core/markdown/substituicao_de_texto_editavel.hpp"
#include "core/missoes/missoes_longas.hpp"
#include "data/banco/db.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/content_part.hpp"

namespace zerezi {

namespace {

std::vector<ContentPart> partesSem(const std::vector<ContentPart>& partes, std::initializer_list<const char*> tipos) {
  std::vector<ContentPart> r;
  for (const auto& p : partes) {
    const bool fora = std::any_of(tipos.begin(), tipos.end(), [&](const char* t) { return p.type() == t; });
    if (!fora) r.push_back(p);
  }
  return r;
}

// The answer a running turn still holds and writes: deleting or changing it
// now would be undone by the turn's next save.
bool emEscritaPeloTurno(const AppState& s, const std::string& mensagemId) {
  for (const auto& [id, sessao] : s.sessoes) {
    if (!sessao || !(sessao->gerando || sessao->finalizando)) continue;
    if ((sessao->viva && sessao->viva->id() == mensagemId) || sessao->mensagemId == mensagemId) return true;
  }
  return false;
}

// Waits for the saves of that message still queued by a turn.
base::Tarefa<void> esperarGravacoesDe(const AppState& s, const std::string& mensagemId) {
  std::vector<Sinal> pendentes;
  for (const auto& [id, sessao] : s.sessoes) {
    if (!sessao || !sessao->gravacoes || sessao->gravacoes->ociosa()) continue;
    const auto& fila = sessao->gravacoes->pendentes;
    if (std::any_of(fila.begin(), fila.end(), [&](const Message& m) { return m.id() == mensagemId; }))
      pendentes.push_back(sessao->gravacoes->vazia);
  }
  for (const auto& sinal : pendentes) co_await sinal.esperar();
}

bool ocupadaAgora(const AppState& s, const std::string& id) { return s._conversaOcupada(id) || !s.filaDe(id).empty(); }

void trocarNaAberta(AppState& s, const Message& m) {
  if (!s.current || s.current->id() != m.conversationId) return;
  for (auto& x : s.messages)
    if (x.id() == m.id()) x = m;
}

// Deletes the open conversation's messages from `corte` on.
base::Tarefa<void> cortarParaAEdicao(AppState& s, std::string id, std::int64_t corte) {
  auto apagar = s.db.deleteFrom(id, corte);
  co_await std::move(apagar);
  if (s.current && s.current->id() == id) {
    std::erase_if(s.messages, [&](const Message& m) { return m.createdAt >= corte; });
  }
  s.notifyListeners();
}

} // namespace

bool OperacoesDeMensagem::ocupadaParaOperacoes() const {
  const auto& s = app();
  if (!s.current) return false;
  return s.streaming() || !s.filaDe(s.current->id()).empty();
}

base::Tarefa<void> OperacoesDeMensagem::regenerate(bool aguardarConclusao) {
  auto& s = app();
  if (!s.current || ocupadaParaOperacoes()) co_return;
  const Conversation conversa = *s.current;
  const std::string id = conversa.id();

  if (s.ehCompartilhada(id)) {
    // A shared chat answers again the person's own last question; the
    // room keeps what was said.
    const std::string eu = s.conta ? s.conta->id : std::string();
    for (auto it = s.messages.rbegin(); it != s.messages.rend(); ++it) {
      if (it->role != "user" || it->naFila()) continue;
      const auto autor = it->autor();
      if (autor && autor->id() != eu) continue;
      auto envio = s.send(it->text(), partesSem(it->parts, {"text", "autor"}),
                          {.aguardarConclusao = aguardarConclusao});
      co_await std::move(envio);
      co_return;
    }
    co_return;
  }

  const std::int64_t conta = s.store.geracaoDaConta();
  auto leitura = s.db.listMessages(id);
  std::vector<Message> lista = co_await std::move(leitura);
  if (s.store.geracaoDaConta() != conta || ocupadaAgora(s, id)) co_return;

  std::size_t fim = lista.size();
  while (fim > 0 && lista[fim - 1].role == "assistant") --fim;
  std::optional<Message> pergunta;
  for (std::size_t i = fim; i-- > 0;) {
    if (lista[i].role == "user" && !lista[i].naFila()) {
      pergunta = lista[i];
      break;
    }
  }
  // Nothing to answer again: the answers it holds stay.
  if (!pergunta) co_return;

  for (std::size_t i = lista.size(); i-- > fim;) {
    auto espera = esperarGravacoesDe(s, lista[i].id());
    co_await std::move(espera);
    auto apagar = s.db.deleteMessage(lista[i].id());
    co_await std::move(apagar);
  }
  lista.erase(lista.begin() + static_cast<std::ptrdiff_t>(fim), lista.end());
  if (s.current && s.current->id() == id) s.messages = lista;
  s.notifyListeners();

  Conversation alvo = s.current && s.current->id() == id ? *s.current : conversa;
  auto turno = s._generate(std::move(alvo), std::nullopt, std::move(pergunta));
  if (aguardarConclusao) {
    co_await std::move(turno);
  } else {
    s._dispararTurno(std::move(turno), "regenerar a resposta");
  }
}

base::Tarefa<void> OperacoesDeMensagem::editAndResend(Message mensagem, std::string novoTexto,
                                                      bool aguardarConclusao) {
  auto& s = app();
  if (!s.current || ocupadaParaOperacoes()) co_return;
  const std::string id = s.current->id();
  // The cut below goes by creation time: only this conversation's own question may set it.
  if (mensagem.conversationId != id) co_return;

  if (s.ehCompartilhada(id)) {
    auto envio = s.send(std::move(novoTexto), partesSem(mensagem.parts, {"text", "autor"}),
                        {.aguardarConclusao = aguardarConclusao});
    co_await std::move(envio);
    co_return;
  }

  std::vector<ContentPart> outras = partesSem(mensagem.parts, {"text"});
  // What could not be sent in its place is not deleted.
  if (base::aparar(novoTexto).empty() && outras.empty()) co_return;
  if (s.porQueNaoDaParaConversar()) co_return;

  // The entry deletes the old turn only once it will store the new question:
  // a refused send leaves the conversation as it was.
  const std::int64_t corte = mensagem.createdAt;
  auto envio = s.send(std::move(novoTexto), std::move(outras),
                      {.aguardarConclusao = aguardarConclusao,
                       .antesDaPergunta = [&s, id, corte] { return cortarParaAEdicao(s, id, corte); }});
  co_await std::move(envio);
}

base::Tarefa<bool> OperacoesDeMensagem::deleteMessage(std::string mensagemId) {
  auto& s = app();
  if (emEscritaPeloTurno(s, mensagemId)) co_return false;
  auto espera = esperarGravacoesDe(s, mensagemId);
  co_await std::move(espera);
  if (emEscritaPeloTurno(s, mensagemId)) co_return false;
  auto apagar = s.db.deleteMessage(mensagemId);
  co_await std::move(apagar);
  std::erase_if(s.messages, [&](const Message& m) { return m.id() == mensagemId; });
  s.notifyListeners();
  co_return true;
}

base::Tarefa<bool> OperacoesDeMensagem::editarBlocoDeTextoDaMensagem(std::string textoAntigo, std::string conversaId,
                                                                     std::string mensagemId, std::string novoTexto,
                                                                     int indice) {
  auto& s = app();
  if (novoTexto == textoAntigo) co_return true;
  if (const Message* viva = s.mensagemViva(conversaId); viva && viva->id() == mensagemId) co_return false;

  std::optional<Message> mensagem;
  const bool aberta = s.current && s.current->id() == conversaId;
  if (aberta) {
    for (const auto& m : s.messages)
      if (m.id() == mensagemId) mensagem = m;
  } else {
    auto leitura = s.db.listMessages(conversaId);
    std::vector<Message> guardadas = co_await std::move(leitura);
    for (auto& m : guardadas)
      if (m.id() == mensagemId) mensagem = std::move(m);
  }
  if (!mensagem || mensagem->role != "assistant" || mensagem->status == "streaming") co_return false;
  if (emEscritaPeloTurno(s, mensagemId)) co_return false;

  auto novo = substituirBlocoDeTextoEditavel(textoAntigo, mensagem->text(), novoTexto, indice);
  if (!novo) co_return false;
  mensagem->parts = combinarTextoEMidias(*novo, mensagem->parts);
  mensagem->updatedAt = AppState::nowMs();
  mensagem->syncState = "local";
  auto gravar = s.db.upsertMessage(*mensagem);
  co_await std::move(gravar);

  auto ler = s._abertaOuGuardada(conversaId);
  const std::optional<Conversation> conversa = co_await std::move(ler);
  if (conversa) {
    auto arquivar = s._arquivarLocalmente(*conversa);
    co_await std::move(arquivar);
  }
  trocarNaAberta(s, *mensagem);
  s.notifyListeners();
  co_return true;
}

base::Tarefa<bool> OperacoesDeMensagem::avaliarResposta(Message mensagem, std::string avaliacao, std::string motivo) {
  auto& s = app();
  if (mensagem.role != "assistant" || mensagem.status == "streaming") co_return false;
  if (avaliacao != "up" && avaliacao != "down") co_return false;
  if (emEscritaPeloTurno(s, mensagem.id())) co_return false;

  const std::string anterior = mensagem.avaliacaoResposta();
  const std::string motivoAnterior = mensagem.motivoAvaliacaoResposta();
  motivo = avaliacao == "down" ? avaliacao_resposta::normalizarMotivoAvaliacao(motivo) : std::string();
  mensagem.parts = partesSem(mensagem.parts, {"response_feedback"});
  mensagem.parts.push_back(ContentPart::responseFeedback(avaliacao, motivo));
  // A rating is a local change like any other: the sync must see it.
  mensagem.updatedAt = AppState::nowMs();
  mensagem.syncState = "local";
  auto gravar = s.db.upsertMessage(mensagem);
  co_await std::move(gravar);

  trocarNaAberta(s, mensagem);
  s.notifyListeners();
  // The rating stays recorded even when the mission's scenario cannot be saved.
  try {
    auto regressao = MissoesLongas::instance().registrarFeedbackParaRegressao(
        AppState::nowMs(), avaliacao, mensagem.conversationId, mensagem.status, mensagem.id(), motivo);
    co_await std::move(regressao);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    g_printerr("[avaliacao-resposta] regressao local nao persistiu: %s\n", e.what());
  }
  avaliacoes_.disparar(s._sincronizarAvaliacaoResposta(mensagem, avaliacao, anterior, motivo, motivoAnterior),
                       "[avaliacao-resposta] envio agregado");
  co_return true;
}

} // namespace zerezi
