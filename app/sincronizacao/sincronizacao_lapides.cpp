// Tombstones of deleted conversations, copies the server no longer has, and
// the repeat of a deletion the service refused for a stale revision.
#include <algorithm>
#include <vector>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "app/estado/familias/operacoes_da_biblioteca.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/familia.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/regex.hpp"
#include "data/banco/db.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/conversation.hpp"
#include "rede/llm_exception.hpp"
#include "sync/zi_vidu.hpp"
#include "sync/zu_registros.hpp"

namespace zerezi {

namespace {

constexpr std::int64_t kVidaDaLapide = 31536000;   // 365 days
constexpr std::size_t kMaximoDeLapides = 10000;
constexpr std::int64_t kVidaDaAusencia = 2592000;  // 30 days
constexpr std::size_t kMaximoDeAusentes = 2000;

// Keeps the newest `maximo` entries.
void cortarMaisAntigas(std::map<std::string, std::int64_t>& mapa, std::size_t maximo) {
  if (mapa.size() <= maximo) return;
  std::vector<std::pair<std::string, std::int64_t>> v(mapa.begin(), mapa.end());
  std::stable_sort(v.begin(), v.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  v.resize(maximo);
  mapa = {v.begin(), v.end()};
}

base::Tarefa<std::int64_t> revisaoDoServidor(ZiVidu cliente, std::string idRemoto) {
  auto pedido = cliente.get(idRemoto);
  ZuConversation c = co_await std::move(pedido);
  co_return c.revision;
}

} // namespace

std::optional<std::int64_t> revisaoDoConflito(const LlmException& erro) {
  if (!erro.status() || *erro.status() != 409) return std::nullopt;
  const nlohmann::json* d = erro.detalhes();
  std::string mensagem;
  if (d && d->is_object()) {
    auto it = d->find("message");
    if (it != d->end() && it->is_string()) mensagem = it->get<std::string>();
  }
  static const base::Regex padrao(R"(revis[aã]o\s*\(?\s*(\d+))");
  auto achado = padrao.buscar(mensagem);
  if (!achado || !achado->grupo(1)) return std::nullopt;
  try {
    return std::stoll(achado->grupo(1)->texto);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::map<std::string, std::int64_t> AusentesNoServidor::marcar(std::map<std::string, std::int64_t> registro,
                                                               const std::string& id, std::int64_t agora) {
  std::erase_if(registro, [&](const auto& e) { return e.second < agora - kVidaDaAusencia; });
  registro[id] = agora;
  cortarMaisAntigas(registro, kMaximoDeAusentes);
  return registro;
}

bool AusentesNoServidor::contem(const std::map<std::string, std::int64_t>& registro, const std::string& id,
                                std::int64_t agora) {
  auto it = registro.find(id);
  return it != registro.end() && it->second >= agora - kVidaDaAusencia;
}

base::Tarefa<void> SincronizacaoDaConta::_guardarLapides(std::string idLocal, std::string idRemoto,
                                                         std::int64_t deletedAt) {
  auto& s = app();
  const std::int64_t agora = NucleoDoEstado::_agoraSeg();
  auto lapides = nucleo(s).store.conversasApagadas();
  std::erase_if(lapides, [&](const auto& e) { return e.second < agora - kVidaDaLapide; });
  const std::int64_t quando = deletedAt >= 1 ? deletedAt : agora;
  if (!idLocal.empty()) lapides["c:" + idLocal] = quando;
  if (!idRemoto.empty()) lapides["r:" + idRemoto] = quando;
  cortarMaisAntigas(lapides, kMaximoDeLapides);
  auto escrita = nucleo(s).store.setConversasApagadas(lapides);
  co_await std::move(escrita);
}

bool SincronizacaoDaConta::_idRemotoFoiApagado(const std::string& idRemoto) const {
  if (idRemoto.empty()) return false;
  return nucleo(app()).store.conversasApagadas().contains("r:" + idRemoto);
}

bool SincronizacaoDaConta::_conversaRemotaFoiApagada(const ZuConversation& conversa) const {
  const auto lapides = nucleo(app()).store.conversasApagadas();
  if (!conversa.id.empty() && lapides.contains("r:" + conversa.id)) return true;
  return !conversa.clientId.empty() && lapides.contains("c:" + conversa.clientId);
}

base::Tarefa<void> SincronizacaoDaConta::_marcarRemotaAusente(std::string idRemoto) {
  if (idRemoto.empty()) co_return;
  auto& s = app();
  g_debug("[sync] conversa %s não existe no servidor; paro de pedir", idRemoto.c_str());
  auto registro =
      AusentesNoServidor::marcar(nucleo(s).store.conversasAusentesNoServidor(), idRemoto, NucleoDoEstado::_agoraSeg());
  auto escrita = nucleo(s).store.setConversasAusentesNoServidor(registro);
  co_await std::move(escrita);
}

base::Tarefa<void> SincronizacaoDaConta::_desmarcarRemotaAusente(std::string idRemoto) {
  auto& s = app();
  auto registro = nucleo(s).store.conversasAusentesNoServidor();
  if (registro.erase(idRemoto) == 0) co_return;
  auto escrita = nucleo(s).store.setConversasAusentesNoServidor(registro);
  co_await std::move(escrita);
}

base::Tarefa<bool> SincronizacaoDaConta::aplicarExclusaoRemota(ZuDeletedConversation apagada) {
  if (apagada.id.empty()) co_return false;
  auto& s = app();
  auto porRemoto = nucleo(s).db.byRemoteId(apagada.id);
  std::optional<Conversation> local = co_await std::move(porRemoto);
  if (!local && !apagada.clientId.empty()) {
    auto porCliente = nucleo(s).db.getConversation(apagada.clientId);
    local = co_await std::move(porCliente);
  }
  if (!local) {
    // Not here (yet): a copy arriving later must not bring it back.
    auto lapides = _guardarLapides(apagada.clientId, apagada.id, apagada.deletedAt);
    co_await std::move(lapides);
    co_return false;
  }
  // A conversation kept off the account is this computer's own.
  if (!local->sincroniza) co_return false;
  auto apagar = operacoesDaBiblioteca(s).deleteConversation(local->id(), {.remoteTombstone = apagada.id});
  co_return co_await std::move(apagar);
}

bool SincronizacaoDaConta::remotaAusenteNoServidor(const std::string& idRemoto) const {
  if (idRemoto.empty()) return false;
  return AusentesNoServidor::contem(nucleo(app()).store.conversasAusentesNoServidor(), idRemoto,
                                    NucleoDoEstado::_agoraSeg());
}

base::Tarefa<void> SincronizacaoDaConta::_apagarRemotaReaplicando(ZiVidu cliente, std::string idRemoto,
                                                                  LlmException erro) {
  for (int tentativa = 0; tentativa < 2; ++tentativa) {
    std::optional<LlmException> recusa;
    try {
      std::optional<std::int64_t> revisao = revisaoDoConflito(erro);
      if (!revisao) {
        auto leitura = revisaoDoServidor(cliente, idRemoto);
        revisao = co_await std::move(leitura);
      }
      auto apagar = cliente.delete_(idRemoto, revisao);
      co_await std::move(apagar);
      co_return;
    } catch (const LlmException& e) {
      if (e.status() && *e.status() == 404) co_return; // already gone on the service
      if (!e.status() || *e.status() != 409) throw;
      recusa = e;
    }
    erro = *recusa;
  }
  throw erro;
}

} // namespace zerezi
