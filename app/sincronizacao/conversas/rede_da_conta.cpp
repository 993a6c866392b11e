#include "app/estado/familias/rede_da_conta.hpp"

#include <glib.h>

#include <memory>

#include "app/estado/familias/duplicadas.hpp"
#include "app/estado/familias/filas_do_estado.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/cancelamento.hpp"
#include "base/ouvivel.hpp"
#include "base/texto.hpp"
#include "data/banco/db.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "rede/llm_exception.hpp"
#include "sync/zi_vidu.hpp"
#include "sync/zu_registros.hpp"
#include "textos/idioma.hpp"

namespace zerezi {
namespace {

// The last user message before `ate` (exclusive), or none.
const Message* ultimaDaPessoaAntes(const std::vector<Message>& mensagens, std::size_t ate) {
  for (std::size_t i = ate; i-- > 0;) {
    if (mensagens[i].role == "user") return &mensagens[i];
  }
  return nullptr;
}

// The server's answer stands for the local one only when it answers the same
// prompt: a longer answer to another prompt would overwrite the wrong turn.
std::optional<std::string> respostaDoMesmoPedido(const ZuConversation& remota, const std::vector<Message>& locais) {
  const auto& msgs = remota.messages;
  std::size_t resposta = msgs.size();
  for (std::size_t i = msgs.size(); i-- > 0;) {
    if (msgs[i].role == "assistant") {
      resposta = i;
      break;
    }
  }
  if (resposta == msgs.size()) return std::nullopt;
  const ZuMessage* pedido = nullptr;
  for (std::size_t i = resposta; i-- > 0;) {
    if (msgs[i].role == "user") {
      pedido = &msgs[i];
      break;
    }
  }
  const Message* local = ultimaDaPessoaAntes(locais, locais.size() - 1);
  if (!pedido || !local) return std::nullopt;
  const bool mesmoId = !pedido->id.empty() && (local->id() == pedido->id || local->id() == remota.id + ":" + pedido->id);
  if (!mesmoId && !mesmasFalas(pedido->content, local->text())) return std::nullopt;
  return base::aparar(msgs[resposta].content);
}

} // namespace

std::optional<std::pair<std::string, int>> destinoDaSondaDeRede(const std::string& endereco) {
  const std::string limpo = base::aparar(endereco);
  GUri* uri = g_uri_parse(limpo.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return std::nullopt;
  std::unique_ptr<GUri, decltype(&g_uri_unref)> guarda(uri, &g_uri_unref);
  const char* host = g_uri_get_host(uri);
  const char* esquema = g_uri_get_scheme(uri);
  if (!host || !*host || !esquema) return std::nullopt;
  const std::string e = base::minusculasAscii(esquema);
  if (e != "http" && e != "https") return std::nullopt;
  int porta = g_uri_get_port(uri);
  if (porta <= 0) porta = e == "https" ? 443 : 80;
  return std::make_pair(std::string(host), porta);
}

std::string detalheDaFalhaRemota(const std::optional<std::string>& motivo, bool religando) {
  const std::string texto =
      religando ? t("Esta conversa trabalha nesse servidor. Estou tentando reconectar sozinho — se quiser não "
                    "esperar, use o botão.")
                : t("Esta conversa trabalha nesse servidor. Corrija o motivo e reconecte para continuar.");
  const std::string razao = base::aparar(motivo.value_or(""));
  if (razao.empty()) return texto;
  return t("Motivo da falha:") + std::string(" ") + razao + "\n" + texto;
}

void RedeDaConta::marcarFalhaDeRede() {
  ultimaFalhaDeRede = NucleoDoEstado::nowMs();
  nucleo(app()).notifyListeners();
}

void RedeDaConta::marcarRedeOk() {
  if (!ultimaFalhaDeRede) return;
  ultimaFalhaDeRede.reset();
  nucleo(app()).notifyListeners();
}

base::Tarefa<bool> RedeDaConta::recuperarDoServidor() {
  auto& s = app();
  if (!nucleo(s).current || !sincronizacaoDaConta(s).syncProvider()) co_return false;
  const std::string idLocal = nucleo(s).current->id();
  if (motorDeTurnos(s).streaming() || !filasDoEstado(s).filaDe(idLocal).empty() || nucleo(s).messages.empty())
    co_return false;
  const Message falhada = nucleo(s).messages.back();
  if (falhada.role != "assistant") co_return false;
  if (falhada.status != "failed") {
    if (falhada.status != "cancelled") co_return false;
    auto sessao = motorDeTurnos(s).sessoes.find(idLocal);
    if (sessao != motorDeTurnos(s).sessoes.end() && sessao->second && sessao->second->cancelada) co_return false;
  }
  const std::vector<Message> locais = nucleo(s).messages;
  const std::optional<std::string> remotoAntes = nucleo(s).current->remoteId;

  try {
    if (remotoAntes && sincronizacaoDaConta(s).remotaAusenteNoServidor(*remotoAntes)) co_return false;
    auto criacao = sincronizacaoDaConta(s).clienteDaConta();
    std::optional<ZiVidu> cliente = co_await std::move(criacao);
    if (!cliente) co_return false;
    std::optional<std::string> idRemoto = remotoAntes;
    if (!idRemoto || idRemoto->empty()) {
      auto pedido = cliente->vinculo(idLocal);
      idRemoto = co_await std::move(pedido);
    }
    if (!idRemoto || idRemoto->empty()) co_return false;

    std::optional<ZuConversation> remota;
    std::exception_ptr falhaDaLeitura;
    try {
      auto pedido = cliente->get(*idRemoto);
      remota = co_await std::move(pedido);
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (const LlmException& e) {
      if (e.status() && *e.status() == 404) falhaDaLeitura = std::current_exception();
      else throw;
    }
    if (falhaDaLeitura) {
      auto marca = sincronizacaoDaConta(s)._marcarRemotaAusente(*idRemoto);
      co_await std::move(marca);
      std::rethrow_exception(falhaDaLeitura);
    }

    const std::optional<std::string> conteudo = respostaDoMesmoPedido(*remota, locais);
    if (!conteudo || conteudo->empty()) co_return false;
    if (base::comprimentoUtf16(falhada.text()) >= base::comprimentoUtf16(*conteudo)) co_return false;

    // The person may have retried or moved on while we asked.
    auto aindaAMesma = [&] {
      return nucleo(s).current && nucleo(s).current->id() == idLocal && !motorDeTurnos(s).streaming() &&
             !nucleo(s).messages.empty() && nucleo(s).messages.back().id() == falhada.id() &&
             nucleo(s).messages.back().status == falhada.status;
    };
    if (!aindaAMesma()) co_return false;
    Message recuperada = nucleo(s).messages.back();
    recuperada.parts = {ContentPart::text(*conteudo)};
    recuperada.status = "completed";
    recuperada.error.reset();
    recuperada.updatedAt = NucleoDoEstado::nowMs();

    // The link first: when it cannot be written (another local copy holds
    // that server id) the answer stays as it was.
    if (!remotoAntes || remotoAntes->empty()) {
      auto leitura = nucleo(s).db.getConversation(idLocal);
      std::optional<Conversation> conversa = co_await std::move(leitura);
      if (conversa) {
        conversa->remoteId = *idRemoto;
        auto gravacao = nucleo(s).db.upsertConversation(*conversa);
        co_await std::move(gravacao);
        if (nucleo(s).current && nucleo(s).current->id() == idLocal) nucleo(s).current->remoteId = *idRemoto;
      }
    }
    if (!aindaAMesma()) co_return false;
    auto escrita = nucleo(s).db.upsertMessage(recuperada);
    co_await std::move(escrita);
    if (aindaAMesma()) nucleo(s).messages.back() = recuperada;
    nucleo(s).notifyListeners();
    g_debug("[sync] resposta recuperada do servidor");
    co_return true;
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    g_debug("[sync] não consegui recuperar do servidor: %s", textoDaFalha(std::current_exception()).c_str());
  }
  co_return false;
}

} // namespace zerezi
