// Aggregate reports to the account: the evidence of a coding turn and the
// rating of an answer. Counts and labels only, never a text of the chat.
#include <set>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "app/estado/familias/dados_da_conta.hpp"
#include "app/estado/familias/provedores.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/familia.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/texto.hpp"
#include "core/governanca/conclusao/auditoria_da_tarefa.hpp"
#include "core/governanca/conclusao/avaliacao_resposta.hpp"
#include "core/segredos/redator_de_segredos.hpp"
#include "data/banco/db.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/acao_da_ia.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "data/registros/provider_profile.hpp"
#include "data/registros/tarefa/execucao_da_tarefa.hpp"
#include "llm/transportes/registry.hpp"
#include "rede/llm_exception.hpp"
#include "sync/zi_vidu.hpp"

namespace zerezi {

namespace {

base::Tarefa<void> enviarRelato(ZiVidu cliente, nlohmann::ordered_json corpo) {
  // Sent as built: the service reads the keys in this order. The model and
  // provider labels are the person's own texts, so they pass the redactor.
  OpcoesDoEnvio o;
  o.corpoSerializado = RedatorDeSegredos::redigirValor(corpo).dump();
  auto pedido = cliente._send("POST", cliente._url("/telemetry/coding"), std::move(o));
  co_await std::move(pedido);
}

} // namespace

std::string DadosDaConta::rotuloDoProvedor(const ProviderProfile* perfil) {
  if (!perfil) return "unknown";
  const std::string tipo(nomeDoValor(perfil->kind));
  if (perfil->access == ProviderAccess::contaOficial) {
    const std::string runtime = base::aparar(perfil->runtimeId);
    return "conta-" + (runtime.empty() ? tipo : runtime);
  }
  const std::string preset = base::aparar(perfil->presetId.value_or(""));
  return preset.empty() ? tipo : preset;
}

base::Tarefa<void> DadosDaConta::_sincronizarEvidenciaCoding(Message resposta, std::string modelo,
                                                             ProviderProfile perfil, int rodadas,
                                                             AuditoriaDaTarefa auditoria) {
  auto& s = app();
  try {
    const bool consentiu = nucleo(s).store.metricasCodingSincronizadas();
    const ProviderProfile* p = sincronizacaoDaConta(s).syncProvider();
    if (!consentiu || !sincronizacaoDaConta(s).conta || !p) co_return;
    const std::string base = p->baseUrl;
    auto leitura = provedoresEMotores(s).keyOf(p->id());
    const std::string chave = co_await std::move(leitura);
    if (chave.empty()) co_return;

    std::int64_t falhas = 0;
    for (const auto& a : resposta.acoes)
      if (!a.ok()) ++falhas;
    const std::set<std::string> verificacoes(auditoria.verificacoes.begin(), auditoria.verificacoes.end());
    nlohmann::ordered_json corpo;
    corpo["consent"] = consentiu;
    corpo["platform"] = "linux";
    corpo["version"] = registry::versaoDoApp();
    corpo["build"] = registry::buildDoApp();
    corpo["provider"] = rotuloDoProvedor(&perfil);
    corpo["model"] = modelo;
    corpo["status"] = resposta.status;
    corpo["tools"] = resposta.acoes.size();
    corpo["tests"] = verificacoes.size();
    corpo["failures"] = falhas;
    corpo["fallbacks"] = resposta.execucao ? resposta.execucao->trocasDeMotor.size() : 0;
    corpo["duration_ms"] = resposta.duracaoMs.value_or(0);
    corpo["turns"] = rodadas;
    corpo["tokens"] = resposta.tokensIn.value_or(0) + resposta.tokensOut.value_or(0);
    auto envio = enviarRelato(ZiVidu(base, chave, ZiVidu::limitePadrao), std::move(corpo));
    co_await std::move(envio);
  } catch (...) {
    g_debug("[metricas-coding] envio consentido falhou: %s", textoDaFalha(std::current_exception()).c_str());
  }
}

base::Tarefa<void> DadosDaConta::_sincronizarAvaliacaoResposta(Message mensagem, std::string avaliacao,
                                                               std::string anterior, std::string motivo,
                                                               std::string motivoAnterior) {
  auto& s = app();
  try {
    // Only with the person's consent, and the consent sent is theirs.
    const bool consentiu = nucleo(s).store.compartilharAvaliacoes();
    const ProviderProfile* p = sincronizacaoDaConta(s).syncProvider();
    if (!consentiu || !sincronizacaoDaConta(s).conta || !p) co_return;
    const std::string base = p->baseUrl;
    auto leitura = provedoresEMotores(s).keyOf(p->id());
    const std::string chave = co_await std::move(leitura);
    if (chave.empty()) co_return;

    std::optional<Conversation> conversa;
    if (nucleo(s).current && nucleo(s).current->id() == mensagem.conversationId) {
      conversa = nucleo(s).current;
    } else {
      auto busca = nucleo(s).db.getConversation(mensagem.conversationId);
      conversa = co_await std::move(busca);
    }
    const ProviderProfile* doChat = nullptr;
    if (conversa) {
      for (const auto& x : provedoresEMotores(s).providers)
        if (x.id() == conversa->providerId) doChat = &x;
    }
    avaliacao_resposta::DadosDaAvaliacao dados;
    dados.consentimento = consentiu;
    dados.versao = registry::versaoDoApp();
    dados.build = registry::buildDoApp();
    dados.provedor = rotuloDoProvedor(doChat);
    dados.modo = conversa && conversa->codigo ? "code" : (conversa && conversa->zu ? "zu" : "chat");
    dados.avaliacao = avaliacao;
    dados.anterior = anterior;
    dados.motivo = motivo;
    dados.motivoAnterior = motivoAnterior;
    auto evento = avaliacao_resposta::eventoDeAvaliacaoResposta(mensagem, dados);
    auto envio = enviarRelato(ZiVidu(base, chave, ZiVidu::limitePadrao), std::move(evento));
    co_await std::move(envio);
  } catch (...) {
    g_debug("[avaliacao-resposta] envio agregado falhou: %s", textoDaFalha(std::current_exception()).c_str());
  }
}

} // namespace zerezi
