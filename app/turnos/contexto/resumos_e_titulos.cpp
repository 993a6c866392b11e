// The background work of a completed answer: the topic summary of the
// conversation, its model title and, every few turns, the person's memories.
// None of it shows an error to the person.
#include <glib.h>

#include "app/estado/familias/dados_da_conta.hpp"
#include "app/estado/familias/lista_de_conversas.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/provedores.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/familias/uso_do_contexto.hpp"
#include "app/estado/nucleo/familia.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/sincronizacao/sincronia_coalescida.hpp"
#include "base/ouvivel.hpp"
#include "base/texto.hpp"
#include "core/cerebro/cerebro.hpp"
#include "core/cerebro/titulo_automatico.hpp"
#include "data/banco/db.hpp"
#include "data/preferencias/store.hpp"

namespace zerezi {

base::Tarefa<std::string> gerarTituloDaConversaIsolada(ListadorDeMensagens listar, std::string conversaId,
                                                       FazedorDeTitulo fazer) {
  auto ler = listar(conversaId);
  const std::vector<Message> todas = co_await std::move(ler);
  std::vector<const Message*> mensagens;
  for (const auto& m : todas) {
    if (m.conversationId == conversaId && !base::aparar(m.text()).empty()) mensagens.push_back(&m);
  }
  if (mensagens.size() < 2) co_return std::string();
  const Message* pergunta = nullptr;
  const Message* resposta = nullptr;
  for (const Message* m : mensagens) {
    if (!pergunta && m->role == "user") pergunta = m;
    if (m->role == "assistant") resposta = m;
  }
  if (!pergunta) pergunta = mensagens.front();
  if (!resposta) resposta = mensagens.back();
  auto titular = fazer(pergunta->text(), resposta->text());
  co_return co_await std::move(titular);
}

base::Tarefa<void> UsoDoContexto::atualizarResumoAutomatico(std::string conversaId, bool forcar) {
  auto& a = app();
  const std::string id = base::aparar(conversaId);
  if (id.empty() || (!forcar && nucleo(a).resumosConversas.contains(id))) co_return;
  auto& corredor = resumidores_[id];
  if (!corredor) corredor = std::make_unique<SincroniaCoalescida>();
  auto rodar = corredor->executar([this, id]() { return _fazerResumo(id); });
  co_await std::move(rodar);
}

base::Tarefa<void> UsoDoContexto::_fazerResumo(std::string id) {
  auto& a = app();
  resumosEmCurso_.insert(id);
  nucleo(a).notifyListeners();
  try {
    auto ler = nucleo(a).db.getConversation(id);
    const std::optional<Conversation> conversa = co_await std::move(ler);
    const ProviderProfile* achado =
        conversa && !conversa->segundoPlano ? provedoresEMotores(a).provedorDaConversa(&*conversa) : nullptr;
    if (achado) {
      // A copy: the provider list may change while this waits.
      const ProviderProfile perfil = *achado;
      auto listar = nucleo(a).db.listMessages(id);
      const std::vector<Message> guardadas = co_await std::move(listar);
      std::vector<Message> mensagens;
      for (const auto& m : guardadas) {
        if ((m.role == "user" || m.role == "assistant") && m.status != "streaming" && m.status != "queued" &&
            !base::aparar(m.text()).empty()) {
          mensagens.push_back(m);
        }
      }
      if (mensagens.size() >= 2) {
        auto chave = provedoresEMotores(a).keyOf(perfil.id());
        std::string k = co_await std::move(chave);
        const std::string modelo = base::aparar(conversa->model).empty() ? perfil.model : conversa->model;
        auto topicos = TituloAutomatico::emTopicos(std::move(k), std::move(mensagens), modelo, perfil);
        const std::string resumo = base::aparar(co_await std::move(topicos));
        if (!resumo.empty()) {
          nucleo(a).resumosConversas[id] = resumo;
          auto gravar = nucleo(a).store.setResumosConversas(nucleo(a).resumosConversas);
          co_await std::move(gravar);
        }
      }
    }
  } catch (const base::TarefaCancelada&) {
    resumosEmCurso_.erase(id);
    throw;
  } catch (const std::exception& e) {
    g_debug("[resumo-automatico] %s: %s", id.c_str(), e.what());
  }
  resumosEmCurso_.erase(id);
  nucleo(a).notifyListeners();
}

std::string UsoDoContexto::resumoDaConversa(const std::string& conversaId) const {
  const auto& resumos = nucleo(app()).resumosConversas;
  auto it = resumos.find(conversaId);
  return it == resumos.end() ? std::string() : it->second;
}

bool UsoDoContexto::resumoEmCurso(const std::string& conversaId) const { return resumosEmCurso_.contains(conversaId); }

base::Tarefa<void> UsoDoContexto::_talvezLembrar(ProviderProfile perfil, std::string modelo, Conversation conversa) {
  auto& a = app();
  if (!nucleo(a).store.memoriaAtiva()) co_return;
  try {
    // Counted across conversations and restarts.
    const std::int64_t contador = nucleo(a).store.memoriaContador() + 1;
    const bool agora = contador >= nucleo(a).store.memoriaCada();
    auto contar = nucleo(a).store.setMemoriaContador(agora ? 0 : contador);
    co_await std::move(contar);
    if (!agora) co_return;
    auto ler = nucleo(a).db.getConversation(conversa.id());
    const std::optional<Conversation> guardada = co_await std::move(ler);
    if (!guardada) co_return;
    auto listar = nucleo(a).db.listMessages(conversa.id());
    std::vector<Message> mensagens = co_await std::move(listar);
    auto chave = provedoresEMotores(a).keyOf(perfil.id());
    std::string k = co_await std::move(chave);
    auto extrair = Cerebro::extrair(nucleo(a).db, nucleo(a).store, std::move(k), std::move(mensagens),
                                    std::move(modelo), guardada->title, std::move(perfil));
    const std::int64_t novas = co_await std::move(extrair);
    if (novas > 0) {
      auto contagem = nucleo(a).db.countMemorias(sincronizacaoDaConta(a).contaDasConversas());
      nucleo(a).totalMemorias = co_await std::move(contagem);
      nucleo(a).notifyListeners();
      trabalhos_.disparar(dadosDaConta(a).sincronizarMemorias(), "[memoria] sincronizar");
    }
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    g_message("memória falhou: %s", e.what());
  }
}

base::Tarefa<void> UsoDoContexto::_titular(ProviderProfile perfil, std::string modelo, Conversation conversa) {
  auto& a = app();
  const std::string id = conversa.id();
  const std::int64_t geracao = nucleo(a).store.geracaoDaConta();
  try {
    auto ler = nucleo(a).db.getConversation(id);
    const std::optional<Conversation> antes = co_await std::move(ler);
    if (!antes || antes->tituladaPorIa) co_return;
    const std::string tituloAntes = antes->title;
    auto lerChave = provedoresEMotores(a).keyOf(perfil.id());
    const std::string chave = co_await std::move(lerChave);
    ListadorDeMensagens listar = [&a](std::string conversaId) {
      return nucleo(a).db.listMessages(std::move(conversaId));
    };
    FazedorDeTitulo fazer = [chave, modelo, perfil](std::string pergunta, std::string resposta) {
      return TituloAutomatico::titularConversa(chave, modelo, std::move(pergunta), perfil, std::move(resposta));
    };
    auto gerar = gerarTituloDaConversaIsolada(std::move(listar), id, std::move(fazer));
    const std::string titulo = co_await std::move(gerar);
    if (titulo.empty()) co_return;
    auto reler = nucleo(a).db.getConversation(id);
    std::optional<Conversation> agora = co_await std::move(reler);
    if (!agora || nucleo(a).store.geracaoDaConta() != geracao) co_return;
    // A rename by the person, or another title, came first.
    if (agora->tituladaPorIa || agora->title != tituloAntes) {
      g_message("[titulo] resposta atrasada descartada para %s", id.c_str());
      co_return;
    }
    agora->title = titulo;
    agora->tituladaPorIa = true;
    auto gravar = nucleo(a).db.upsertConversation(*agora);
    co_await std::move(gravar);
    if (nucleo(a).current && nucleo(a).current->id() == id) {
      nucleo(a).current->title = titulo;
      nucleo(a).current->tituladaPorIa = true;
    }
    auto lista = listaDeConversas(a).refreshConversations();
    co_await std::move(lista);
    nucleo(a).notifyListeners();
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    g_debug("[titulo] %s: %s", id.c_str(), e.what());
  }
}

void UsoDoContexto::_trabalhosAposResposta(const Conversation& conversa, const Message&, const ProviderProfile& perfil,
                                           const std::string& modelo, bool modoPlano) {
  auto& a = app();
  if (!trabalhosDeModeloAposResposta || modoPlano || conversa.segundoPlano) return;
  trabalhos_.disparar(atualizarResumoAutomatico(conversa.id(), true), "[resumo-automatico]");
  if (nucleo(a).store.titulosAutomaticos()) {
    motorDeTurnos(a)._acompanharFinalizacaoPosResposta(_titular(perfil, modelo, conversa), "[titulo]");
  }
  trabalhos_.disparar(_talvezLembrar(perfil, modelo, conversa), "[memoria]");
}

} // namespace zerezi
