// A reply written into a notice conversation goes to the account's agent
// that raised the notice; the local model still answers, told what came of
// it, unless that agent answered itself through the older route.
#include <glib.h>

#include <algorithm>
#include <chrono>
#include <exception>

#include <nlohmann/json.hpp>

#include "app/estado/app_state.hpp"
#include "app/estado/familias/trabalho_em_segundo_plano.hpp"
#include "base/texto.hpp"
#include "core/aviso_conversa/fala_no_aviso.hpp"
#include "rede/llm_exception.hpp"
#include "sync/zi_vidu.hpp"
#include "sync/zu_registros.hpp"

namespace zerezi {

bool avisoPodeIrAoAgenteDaVps(const Conversation& conversa, bool temAnexos, const std::string& texto) {
  const std::string origem = base::aparar(conversa.origem);
  // A companion's conversation, or one the account never sees, has no agent there.
  if (origem.empty() || origem == "dazudir" || !conversa.sincroniza) return false;
  return conversa.remoteId && !base::aparar(*conversa.remoteId).empty() && !base::aparar(texto).empty() &&
         !temAnexos;
}

base::Tarefa<bool> TrabalhoEmSegundoPlano::_entregarAoAgenteDaVps(Conversation conversa, std::string texto,
                                                                 std::vector<ContentPart> anexos,
                                                                 std::string mensagemId) {
  AppState& a = app();
  a.encaminhamentosDosAvisos.erase(conversa.id());
  const bool comPlano =
      std::any_of(anexos.begin(), anexos.end(), [](const ContentPart& p) { return p.type() == "plano"; });
  if (comPlano || !avisoPodeIrAoAgenteDaVps(conversa, !anexos.empty(), texto)) co_return false;
  const ProviderProfile* encontrado = a.syncProvider();
  if (!encontrado || !encontrado->ziVidu) co_return false;
  // Copied: the provider list may change while the service answers.
  const ProviderProfile provedor = *encontrado;
  const FalaNoAviso fala = classificarFalaNoAviso(texto);
  std::string chave;
  try {
    auto ler = a.keyOf(provedor.id());
    chave = co_await std::move(ler);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception&) {
    co_return false;
  }
  const std::string identidade = identidadeDoEspelho(conversa);
  std::exception_ptr falha;
  try {
    // The person waits for the local answer: the new route gets 6 s.
    ZiVidu cliente(provedor.baseUrl, chave, std::chrono::seconds(6));
    auto encaminhar = cliente.encaminharAviso(identidade, texto, nomeDaFalaNoAviso(fala), mensagemId);
    const nlohmann::json r = co_await std::move(encaminhar);
    EncaminhamentoDoAviso e;
    const std::string agente = r.contains("agente") && r["agente"].is_string() ? base::aparar(r["agente"].get<std::string>())
                                                                               : std::string();
    e.agente = agente.empty() ? conversa.origem : agente;
    e.encaminhado = r.contains("encaminhado") && r["encaminhado"].is_boolean() && r["encaminhado"].get<bool>();
    e.pedidoDeAcao = fala == FalaNoAviso::acao;
    e.acaoRecusada = e.pedidoDeAcao && !e.encaminhado;
    e.estado = r.contains("estado") && r["estado"].is_string() ? r["estado"].get<std::string>() : std::string();
    a.encaminhamentosDosAvisos[conversa.id()] = std::move(e);
    co_return false;
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    falha = std::current_exception();
  }
  const std::optional<int> status = statusDaFalha(falha);
  if (status == 404 || status == 405) {
    // A service without the new route still takes the reply the older way.
    ZiVidu antigo(provedor.baseUrl, chave, ZiVidu::limitePadrao);
    auto responder = _avisoPeloCaminhoAntigo(antigo, provedor, conversa, texto);
    co_return co_await std::move(responder);
  }
  std::string erro = "erro";
  try {
    std::rethrow_exception(falha);
  } catch (const std::exception& x) {
    erro = x.what();
  } catch (...) {
  }
  if (status)
    g_debug("[aviso] encaminhamento recusado: %s", erro.c_str());
  else
    g_debug("[aviso] servidor indisponível; o modelo responde: %s", erro.c_str());
  // The model must know that a request for action did not reach the agent.
  if (fala == FalaNoAviso::acao)
    a.encaminhamentosDosAvisos[conversa.id()] =
        EncaminhamentoDoAviso{.agente = conversa.origem, .encaminhado = false, .pedidoDeAcao = true};
  co_return false;
}

base::Tarefa<bool> TrabalhoEmSegundoPlano::_avisoPeloCaminhoAntigo(ZiVidu& cliente, ProviderProfile provedor,
                                                                  Conversation conversa, std::string texto) {
  AppState& a = app();
  try {
    auto responder = cliente.responderAviso(identidadeDoEspelho(conversa), texto);
    const nlohmann::json r = co_await std::move(responder);
    if (!r.contains("atendido") || !r["atendido"].is_boolean() || !r["atendido"].get<bool>()) co_return false;
    if (r.contains("conversation") && r["conversation"].is_object()) {
      auto aplicar = a.aplicarConversaDaConta(&provedor, ZuConversation::fromJson(r["conversation"]));
      co_await std::move(aplicar);
      auto lista = a.refreshConversations();
      co_await std::move(lista);
      if (a.current && a.current->id() == conversa.id()) {
        auto abrir = a.openConversation(conversa.id(), OpcoesDeAbertura{.notify = false});
        co_await std::move(abrir);
      }
    }
    a.notifyListeners();
    co_return true;
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    g_debug("[aviso] agente da VPS indisponível; segue o modelo: %s", e.what());
  }
  co_return false;
}

} // namespace zerezi
