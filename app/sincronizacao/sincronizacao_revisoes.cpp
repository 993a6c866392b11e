// Changes of a server conversation guarded by its revision.
#include <glib.h>
#include <nlohmann/json.hpp>

#include "app/estado/familias/espelho_da_conta.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/familia.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "data/banco/db.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "data/registros/provider_profile.hpp"
#include "rede/llm_exception.hpp"
#include "sync/zi_vidu.hpp"
#include "sync/zu_registros.hpp"

namespace zerezi {

namespace {

bool valido(const std::function<bool()>& aindaValido) { return !aindaValido || aindaValido(); }


} // namespace

base::Tarefa<std::optional<ZuConversation>> SincronizacaoDaConta::_patchComRevisao(
    std::string idRemoto, EnvioComRevisao enviar, std::int64_t revisao, LeitorDeRevisao lerRevisao,
    std::string rotulo, std::function<bool()> aindaValido, std::function<void()> aoDesistirDoConflito) {
  if (!valido(aindaValido)) co_return std::nullopt;
  std::exception_ptr primeira;
  try {
    std::optional<std::int64_t> esperada;
    if (revisao > 0) esperada = revisao;
    auto envio = enviar(esperada);
    ZuConversation r = co_await std::move(envio);
    co_return r;
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    primeira = std::current_exception();
  }

  const auto status = statusDaFalha(primeira);
  if (status && !valido(aindaValido)) co_return std::nullopt;
  if (status && *status == 404) {
    auto marca = _marcarRemotaAusente(idRemoto);
    co_await std::move(marca);
    co_return std::nullopt;
  }
  if (!status || *status != 409) {
    g_debug("[sync] nao atualizei %s remoto: %s", rotulo.c_str(), textoDaFalha(primeira).c_str());
    co_return std::nullopt;
  }

  std::exception_ptr segunda;
  try {
    std::optional<std::int64_t> doServidor;
    try {
      std::rethrow_exception(primeira);
    } catch (const LlmException& e) {
      doServidor = revisaoDoConflito(e);
    }
    if (!doServidor && lerRevisao) {
      auto leitura = lerRevisao();
      doServidor = co_await std::move(leitura);
    }
    if (!valido(aindaValido)) co_return std::nullopt;
    auto envio = enviar(doServidor);
    ZuConversation r = co_await std::move(envio);
    co_return r;
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    segunda = std::current_exception();
  }
  if (!valido(aindaValido)) co_return std::nullopt;
  const auto status2 = statusDaFalha(segunda);
  if (status2 && *status2 == 404) {
    auto marca = _marcarRemotaAusente(idRemoto);
    co_await std::move(marca);
  } else if (aoDesistirDoConflito) {
    aoDesistirDoConflito();
  }
  g_debug("[sync] %s remoto em conflito de novo; desisto: %s", rotulo.c_str(), textoDaFalha(segunda).c_str());
  co_return std::nullopt;
}

base::Tarefa<void> SincronizacaoDaConta::_guardarRevisao(std::string id, std::int64_t revisao,
                                                         std::function<bool()> aindaValido) {
  auto& s = app();
  if (!valido(aindaValido)) co_return;
  auto leitura = nucleo(s).db.getConversation(id);
  auto c = co_await std::move(leitura);
  if (!valido(aindaValido)) co_return;
  if (c) {
    c->revision = revisao;
    auto escrita = nucleo(s).db.upsertConversation(*c);
    co_await std::move(escrita);
  }
  if (!valido(aindaValido)) co_return;
  if (nucleo(s).current && nucleo(s).current->id() == id) nucleo(s).current->revision = revisao;
}

void SincronizacaoDaConta::_sincronizarModeloDaConversa(const Conversation& conversa) {
  base::disparar(espelhoDaConta(app())._empurrarModeloDaConversa(conversa),
                 "[modelo-sync] nao atualizei o motor remoto");
}

} // namespace zerezi
