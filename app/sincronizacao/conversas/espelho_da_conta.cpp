#include "app/estado/familias/espelho_da_conta.hpp"

#include <glib.h>

#include "app/estado/app_state.hpp"
#include "app/sincronizacao/conversas/espelho_da_conta_privado.hpp"
#include "base/texto.hpp"
#include "data/banco/db.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/provider_profile.hpp"
#include "dazudirs/conversa_da_conta.hpp"
#include "rede/llm_exception.hpp"
#include "sync/zi_vidu.hpp"

namespace zerezi {

namespace {

bool temParte(const Message& m, std::initializer_list<const char*> tipos) {
  for (const auto& p : m.parts)
    for (const char* t : tipos)
      if (p.type() == t) return true;
  return false;
}

} // namespace

std::string identidadeDoEspelho(const Conversation& conversa) {
  if (conversa.origem == "dazudir" && conversa_da_conta::ehConversaDeDazudir(conversa.id())) return conversa.id();
  if (conversa.sincroniza && conversa.remoteId) {
    auto remota = base::aparar(*conversa.remoteId);
    if (!remota.empty()) return remota;
  }
  return conversa.id();
}

base::Tarefa<std::optional<std::string>> EspelhoDaConta::_vincularRemota(ProviderProfile provedor,
                                                                         Conversation conversa) {
  auto& s = app();
  if (!provedor.ziVidu || !conversa.sincroniza) co_return conversa.remoteId;
  if (conversa.remoteId && !conversa.remoteId->empty()) co_return conversa.remoteId;
  try {
    auto chaveLida = s.keyOf(provedor.id());
    const std::string chave = co_await std::move(chaveLida);
    ZiVidu cliente(provedor.baseUrl, chave, ZiVidu::limitePadrao);
    auto pedido = cliente.vinculo(conversa.id());
    const auto idRemoto = co_await std::move(pedido);
    if (!idRemoto || idRemoto->empty()) co_return std::nullopt;

    auto releitura = s.db.getConversation(conversa.id());
    auto atual = co_await std::move(releitura);
    if (!atual) co_return std::nullopt;
    if (atual->remoteId) co_return atual->remoteId;

    auto busca = s.db.byRemoteId(*idRemoto);
    auto outra = co_await std::move(busca);
    if (outra && outra->id() != atual->id()) {
      // Two local conversations must never share one server copy.
      auto juntar = s._juntarDuplicadas(*atual, *outra, "vinculo", "vinculo");
      co_await std::move(juntar);
      co_return idRemoto;
    }

    atual->remoteId = *idRemoto;
    atual->syncState = "synced";
    co_await s.db.upsertConversation(*atual);
    if (s.current && s.current->id() == atual->id()) {
      s.current->remoteId = *idRemoto;
      s.current->syncState = "synced";
    }
    co_await s.refreshConversations();
    tarefasDoEspelho_.disparar(s.sincronizarEspaco(), "sincronizar o espaço");
    co_return idRemoto;
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    g_debug("vínculo remoto falhou: %s", textoDaFalha(std::current_exception()).c_str());
  }
  co_return std::nullopt;
}

base::Tarefa<void> EspelhoDaConta::_finalizarEspelhoRemoto(const ProviderProfile* provedorDoTurno, Conversation conversa,
                                                           Message resposta) {
  auto& s = app();
  if (provedorDoTurno) {
    // A copy before any wait: the provider list may change under us.
    auto espelho = _espelharTurno(*provedorDoTurno, conversa, resposta);
    co_await std::move(espelho);
  }
  // The turn's plan goes up whether or not the conversation is linked yet.
  bool plano = temParte(resposta, {"plano"});
  if (!plano) {
    auto lista = s.db.listMessages(conversa.id());
    auto mensagens = co_await std::move(lista);
    for (auto it = mensagens.rbegin(); it != mensagens.rend(); ++it) {
      if (it->role != "user") continue;
      plano = temParte(*it, {"mencao", "plano_aprovado"});
      break;
    }
  }
  if (!plano) co_return;
  try {
    auto metadados = s._sincronizarMetadadosDePlano(conversa.id());
    co_await std::move(metadados);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    g_debug("[plano-sync] %s", textoDaFalha(std::current_exception()).c_str());
  }
}

base::Tarefa<void> EspelhoDaConta::_espelharTurno(ProviderProfile provedor, Conversation conversa, Message resposta) {
  auto& s = app();
  auto vinculo = _vincularRemota(provedor, conversa);
  const auto idRemoto = co_await std::move(vinculo);
  if (!idRemoto || idRemoto->empty()) co_return;

  // Another provider's turn: its key is not the account's, so uploads go
  // through the account client, or not at all.
  std::optional<ZiVidu> cliente;
  if (provedor.ziVidu) {
    auto chaveLida = s.keyOf(provedor.id());
    const std::string chave = co_await std::move(chaveLida);
    cliente.emplace(provedor.baseUrl, chave, ZiVidu::limitePadrao);
  } else {
    auto daConta = s.clienteDaConta();
    auto c = co_await std::move(daConta);
    if (c) cliente.emplace(*c);
  }
  if (cliente) {
    auto anexos = _subirAnexosRecentes(*cliente, conversa, *idRemoto);
    co_await std::move(anexos);
    auto imagens = _subirImagensDaResposta(*cliente, conversa.id(), *idRemoto, resposta);
    co_await std::move(imagens);
  }

  auto releitura = s.db.getConversation(conversa.id());
  auto atual = co_await std::move(releitura);
  if (atual) {
    auto modelo = _empurrarModeloDaConversa(*atual);
    co_await std::move(modelo);
  }
}

base::Tarefa<void> EspelhoDaConta::_subirImagensDaResposta(ZiVidu cliente, std::string conversaId,
                                                           std::string idRemoto, Message resposta) {
  auto& s = app();
  std::vector<std::string> imagens;
  std::vector<bool> sensiveis;
  for (const auto& p : resposta.parts) {
    if (p.type() != "image" || !p.path() || p.path()->empty()) continue;
    auto leitura = lerArquivoDoAnexo(*p.path());
    auto lido = co_await std::move(leitura);
    if (!lido.base64) {
      g_debug("[midia-sync] nao li %s: %s", p.path()->c_str(), lido.erro.c_str());
      continue;
    }
    if (lido.tamanho == 0) continue;
    const std::string mime = p.mime() && !p.mime()->empty() ? *p.mime() : "image/jpeg";
    imagens.push_back("data:" + mime + ";base64," + *lido.base64);
    sensiveis.push_back(p.sensitive());
  }
  if (imagens.empty()) co_return;

  try {
    auto envio = cliente.attachImages(idRemoto, std::move(imagens), std::move(sensiveis));
    const ZuConversation doServidor = co_await std::move(envio);

    std::vector<ZuCloudFile> arquivos;
    for (auto it = doServidor.messages.rbegin(); it != doServidor.messages.rend(); ++it) {
      if (it->role != "assistant") continue;
      for (const auto& f : it->files)
        if (f.isImage) arquivos.push_back(f);
      break;
    }
    std::size_t proximo = 0;
    for (auto& p : resposta.parts) {
      if (p.type() != "image" || proximo >= arquivos.size()) continue;
      const auto& f = arquivos[proximo++];
      const auto& a = p.campos();
      ContentPart::Campos c;
      c.type = "image";
      c.path = a.path;
      c.mime = a.mime && !a.mime->empty() ? a.mime : std::optional<std::string>(f.mime);
      c.remoteIndex = f.index;
      c.cloudId = f.id;
      c.sensitive = a.sensitive || f.sensitive;
      c.storage = "cloud";
      c.fonte = a.fonte;
      p = ContentPart(std::move(c));
    }
    resposta.updatedAt = AppState::nowMs();
    co_await s.db.upsertMessage(resposta);
    _trocarMensagemAberta(resposta);
    auto guarda = s._guardarRevisao(conversaId, doServidor.revision);
    co_await std::move(guarda);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    g_debug("[midia-sync] imagem ficou local, envio falhou: %s", textoDaFalha(std::current_exception()).c_str());
  }
}

base::Tarefa<void> EspelhoDaConta::_empurrarModeloDaConversa(Conversation conversa) {
  auto& s = app();
  if (!conversa.remoteId || conversa.remoteId->empty() || !conversa.sincroniza || !s.syncProvider()) co_return;
  if (s.remotaAusenteNoServidor(*conversa.remoteId)) co_return;
  try {
    auto pedido = s.clienteDaConta();
    auto cliente = co_await std::move(pedido);
    if (!cliente) co_return;
    ZiVidu z = *cliente;
    const std::string idRemoto = *conversa.remoteId;
    const std::string modelo = conversa.model;
    auto enviar = [z, idRemoto, modelo](std::optional<std::int64_t> r) { return z.patchModel(idRemoto, modelo, r); };
    auto ler = [z, idRemoto]() -> base::Tarefa<std::optional<std::int64_t>> {
      // Copies: the lambda may be gone before this task ends.
      ZiVidu c = z;
      std::string id = idRemoto;
      auto leitura = c.get(id);
      ZuConversation atual = co_await std::move(leitura);
      co_return atual.revision;
    };
    auto patch = s._patchComRevisao(idRemoto, enviar, conversa.revision, ler, "motor");
    auto resposta = co_await std::move(patch);
    if (!resposta) co_return;
    auto guarda = s._guardarRevisao(conversa.id(), resposta->revision);
    co_await std::move(guarda);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    g_debug("[modelo-sync] nao atualizei o motor remoto: %s", textoDaFalha(std::current_exception()).c_str());
  }
}

} // namespace zerezi
