#include "core/tarefas/tarefas_painel.hpp"

#include <algorithm>
#include <map>
#include <set>

#include "base/texto.hpp"
#include "core/registro_da_tarefa/tarefa.hpp"
#include "data/registros/message.hpp"

namespace zerezi::tarefas_painel {

namespace {

std::string aparado(const std::optional<std::string>& texto) { return texto ? base::aparar(*texto) : std::string(); }

Tarefas_ filtrar(const Tarefas_& tarefas, const std::optional<std::string>& conversaId, bool todas, bool atuais) {
  Tarefas_ r;
  for (const Tarefa* t : tarefasVisiveisParaConversa(tarefas, conversaId, todas)) {
    const bool atual = t->estado == EstadoTarefa::rodando || t->estado == EstadoTarefa::pausada;
    if (atual == atuais) r.push_back(t);
  }
  return r;
}

bool etapaAtiva(const std::string& e) {
  return e == "analisando" || e == "planejando" || e == "executando" || e == "verificando" || e == "revisando" ||
         e == "recuperando";
}

void acrescentarUmaVez(std::vector<std::string>& lista, const std::string& texto) {
  if (std::find(lista.begin(), lista.end(), texto) == lista.end()) lista.push_back(texto);
}

Message entradaLegada(const Message& m, const std::string& pedido) {
  Message e(m.id() + "-indice-legado", m.conversationId, m.role, m.parts, m.createdAt, m.updatedAt);
  e.parentId = m.parentId;
  e.status = m.status;
  e.model = m.model;
  e.acoes = m.acoes;
  e.duracaoMs = m.duracaoMs;
  e.syncState = m.syncState;
  ExecucaoDaTarefa x;
  bool algumaFalhou = false;
  for (const auto& a : m.acoes) {
    if (a.ok())
      acrescentarUmaVez(x.evidencias, a.rotulo());
    else {
      acrescentarUmaVez(x.pendencias, a.rotulo());
      algumaFalhou = true;
    }
  }
  if (m.status == "blocked")
    x.etapa = "bloqueada";
  else if (m.status == "failed" || m.status == "cancelled" || algumaFalhou)
    x.etapa = "falhou";
  else
    x.etapa = "concluida";
  x.pedido = pedido.empty() ? m.acoes.front().rotulo() : pedido;
  x.exigeAcao = true;
  x.atualizadaEm = m.updatedAt;
  e.execucao = std::move(x);
  return e;
}

} // namespace

Tarefas_ tarefasVisiveisParaConversa(const Tarefas_& tarefas, const std::optional<std::string>& conversaId,
                                     bool todas) {
  if (todas) return tarefas;
  const std::string id = aparado(conversaId);
  Tarefas_ r;
  if (id.empty()) return r;
  for (const Tarefa* t : tarefas)
    if (t->conversaId == id) r.push_back(t);
  return r;
}

Tarefas_ tarefasAtuaisParaConversa(const Tarefas_& tarefas, const std::optional<std::string>& conversaId, bool todas) {
  return filtrar(tarefas, conversaId, todas, true);
}

Tarefas_ tarefasHistoricasParaConversa(const Tarefas_& tarefas, const std::optional<std::string>& conversaId,
                                       bool todas) {
  return filtrar(tarefas, conversaId, todas, false);
}

bool tarefaFalhou(const Tarefa& t) {
  return t.estado == EstadoTarefa::falhou ||
         (t.estado == EstadoTarefa::terminou && t.codigoSaida && *t.codigoSaida != 0);
}

std::int64_t duracaoDaTarefaMs(const Tarefa& t, std::int64_t agoraMs) {
  return std::max<std::int64_t>(0, t.fim.value_or(agoraMs) - t.criadaEm);
}

std::string tempoDaTarefa(std::int64_t duracaoMs) {
  const std::int64_t s = std::max<std::int64_t>(0, duracaoMs) / 1000;
  if (s < 60) return std::to_string(s) + "s";
  return std::to_string(s / 60) + "min " + std::to_string(s % 60) + "s";
}

std::string contadorDaAba(std::size_t n) {
  if (n == 0) return {};
  return n >= 100 ? "99+" : std::to_string(n);
}

std::string tokensDaTarefa(const Tarefa& t) {
  std::string r = std::to_string(t.tokensUsados);
  if (t.orcamentoTokens >= 1) r += "/" + std::to_string(t.orcamentoTokens);
  return r;
}

std::string rotuloDoEventoTarefa(const EventoTarefa& e, const std::string& idioma) {
  if (e.tipo != "prioridade_parcial") return e.rotulo;
  if (idioma == "en") return "Reduced priority preserved";
  if (idioma == "ja") return "低い優先度を維持";
  return "Prioridade reduzida preservada";
}

std::optional<int> indiceDaAba(const std::optional<std::string>& id) {
  if (!id) return std::nullopt;
  for (int i = 0; i < static_cast<int>(std::size(kAbasDasTarefas)); ++i)
    if (*id == kAbasDasTarefas[i]) return i;
  return std::nullopt;
}

std::int64_t momentoDaExecucao(const Message& m) {
  return m.execucao && m.execucao->atualizadaEm >= 1 ? m.execucao->atualizadaEm : m.updatedAt;
}

bool execucaoEstaViva(const Message& m) {
  return m.status == "streaming" && m.execucao && etapaAtiva(m.execucao->etapaEfetiva());
}

std::vector<Message> execucoesVisiveisParaConversa(const std::vector<Message>& mensagens,
                                                   const std::optional<std::string>& conversaId, bool todas) {
  const std::string id = aparado(conversaId);
  std::vector<Message> r;
  if (!todas && id.empty()) return r;
  for (const auto& m : mensagens)
    if (m.execucao && (todas || m.conversationId == id)) r.push_back(m);
  return r;
}

std::vector<Message> execucoesAgrupadasParaConversa(const std::vector<Message>& mensagens,
                                                    const std::optional<std::string>& conversaId, bool todas) {
  const std::vector<Message> visiveis = execucoesVisiveisParaConversa(mensagens, conversaId, todas);
  std::map<std::string, const Message*> porId;
  for (const auto& m : visiveis) porId.emplace(m.id(), &m);
  // The oldest reachable ancestor; a cycle stops at its first repeated id.
  auto raizDe = [&](const Message& m) {
    std::set<std::string> vistos{m.id()};
    const Message* atual = &m;
    for (;;) {
      const std::string origem = aparado(atual->execucao->origemRetomadaId);
      auto it = origem.empty() ? porId.end() : porId.find(origem);
      if (it == porId.end() || !vistos.insert(origem).second) return atual->id();
      atual = it->second;
    }
  };
  std::vector<std::string> ordemDasRaizes;
  std::map<std::string, const Message*> mantidas;
  for (const auto& m : visiveis) {
    const std::string raiz = raizDe(m);
    auto [it, nova] = mantidas.emplace(raiz, &m);
    if (nova)
      ordemDasRaizes.push_back(raiz);
    else if (momentoDaExecucao(m) >= momentoDaExecucao(*it->second))
      it->second = &m;
  }
  std::vector<Message> r;
  for (const auto& raiz : ordemDasRaizes) r.push_back(*mantidas[raiz]);
  std::stable_sort(r.begin(), r.end(),
                   [](const Message& a, const Message& b) { return momentoDaExecucao(a) > momentoDaExecucao(b); });
  return r;
}

std::vector<Message> execucoesAtuaisParaConversa(const std::vector<Message>& mensagens,
                                                 const std::optional<std::string>& conversaId, bool todas) {
  std::vector<Message> r;
  for (auto& m : execucoesAgrupadasParaConversa(mensagens, conversaId, todas))
    if (execucaoEstaViva(m)) r.push_back(std::move(m));
  return r;
}

std::vector<Message> execucoesLegadasIndexadasParaConversa(const std::vector<Message>& mensagens,
                                                           const std::optional<std::string>& conversaId, bool todas) {
  const std::string id = aparado(conversaId);
  std::vector<Message> r;
  if (!todas && id.empty()) return r;
  std::vector<const Message*> daConversa;
  for (const auto& m : mensagens)
    if (todas || m.conversationId == id) daConversa.push_back(&m);
  std::stable_sort(daConversa.begin(), daConversa.end(),
                   [](const Message* a, const Message* b) { return a->createdAt < b->createdAt; });
  std::map<std::string, std::string> ultimoPedido;
  for (const Message* m : daConversa) {
    if (m->role == "user") {
      std::string texto = m->text();
      if (!texto.empty()) ultimoPedido[m->conversationId] = std::move(texto);
    } else if (m->role == "assistant" && !m->execucao && !m->acoes.empty()) {
      r.push_back(entradaLegada(*m, ultimoPedido[m->conversationId]));
    }
  }
  std::reverse(r.begin(), r.end());
  return r;
}

} // namespace zerezi::tarefas_painel
