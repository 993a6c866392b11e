#include "app/chat/compositor/uso_do_chat.hpp"

#include <glib.h>

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "app/estado/familias/bandeja_do_estado.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/projetos_remotos.hpp"
#include "app/estado/familias/provedores.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/provider_profile.hpp"
#include "llm/entorno/freio_de_recusa.hpp"
#include "sync/zi_vidu.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace uso_do_chat {

std::int64_t numero(const nlohmann::json* mapa, const char* chave) {
  if (!mapa || !mapa->is_object()) return 0;
  auto it = mapa->find(chave);
  if (it == mapa->end() || !it->is_number()) return 0;
  if (it->is_number_integer()) return it->get<std::int64_t>();
  const double d = it->get<double>();
  if (!std::isfinite(d)) return 0;
  return static_cast<std::int64_t>(std::trunc(std::clamp(d, -9.0e18, 9.0e18)));
}

double fracao(std::int64_t usado, std::int64_t limite) {
  if (limite == 0) return 0;
  return static_cast<double>(usado) / static_cast<double>(limite);
}

std::optional<std::string> reiniciaEm(const nlohmann::json* uso) {
  const nlohmann::json* reinicia = nullptr;
  if (uso && uso->is_object() && uso->contains("reinicia")) reinicia = &(*uso)["reinicia"];
  const std::int64_t s = numero(reinicia, "dia_em");
  if (s < 1) return std::nullopt;
  if (s > 86399) {
    const auto d = static_cast<std::int64_t>(std::llround(static_cast<double>(s) / 86400.0));
    if (d <= 1) return std::string(t("amanhã"));
    return std::string(t("em")) + " " + std::to_string(d) + " " + t("dias");
  }
  const std::int64_t h = s / 3600;
  const std::int64_t m = (s % 3600) / 60;
  if (h > 0) return std::string(t("em")) + " " + std::to_string(h) + "h " + std::to_string(m) + "min";
  return std::string(t("em")) + " " + std::to_string(m) + "min";
}

bool cotaNoFim(const nlohmann::json* hoje, bool jaLivre) {
  if (jaLivre || !hoje || !hoje->is_object()) return false;
  const std::int64_t limiteTokens = numero(hoje, "limite_tokens");
  const std::int64_t limite = numero(hoje, "limite");
  if (limiteTokens != 0 && fracao(numero(hoje, "tokens"), limiteTokens) >= 0.9) return true;
  return limite != 0 && fracao(numero(hoje, "respostas"), limite) >= 0.9;
}

UsoContextoDetalhado usoDeReserva(const UsoContexto& reserva) {
  UsoContextoDetalhado u;
  u.total = reserva.total;
  u.janela = reserva.janela;
  u.fracao = reserva.fracao;
  u.mensagens = reserva.total;
  u.livres = std::clamp<std::int64_t>(reserva.janela - reserva.total, 0, std::max<std::int64_t>(reserva.janela, 0));
  return u;
}

BlocoDeLimites blocoDeLimites(SituacaoDosLimites situacao, const nlohmann::json* uso) {
  const auto [gerenciado, carregando, admin] = situacao;
  if (!gerenciado) return BlocoDeLimites::viaApi;
  if (carregando) return BlocoDeLimites::carregando;
  if (admin) return BlocoDeLimites::administrador;
  if (!uso || !uso->is_object()) return BlocoDeLimites::semConta;
  auto it = uso->find("ilimitado");
  if (it != uso->end() && it->is_boolean() && it->get<bool>()) return BlocoDeLimites::ilimitado;
  return BlocoDeLimites::faixas;
}

} // namespace uso_do_chat

std::vector<Message> mensagensDaFolha(const AppState& estado, const Conversation* conversa,
                                      const std::vector<Message>* mensagens) {
  const Conversation* c = conversa ? conversa : (nucleo(estado).current ? &*nucleo(estado).current : nullptr);
  std::vector<Message> lista;
  if (c && nucleo(estado).current && nucleo(estado).current->id() == c->id()) {
    lista = nucleo(estado).messages;
  } else if (mensagens) {
    lista = *mensagens;
  }
  if (!c) return lista;
  // The open list may already hold the live answer: it is counted once.
  if (const Message* viva = motorDeTurnos(estado).mensagemViva(c->id())) {
    if (std::none_of(lista.begin(), lista.end(), [&](const Message& m) { return m.id() == viva->id(); }))
      lista.push_back(*viva);
  }
  return lista;
}

CompactacaoDaFolha compactacaoDaFolha(const AppState& estado) {
  CompactacaoDaFolha c;
  const ProviderProfile* ativo = provedoresEMotores(estado).activeProvider();
  c.automatica = ativo && ativo->autoResumo ? *ativo->autoResumo : nucleo(estado).store.autoCompact();
  c.limite = ativo ? ativo->limiteDeResumo() : nucleo(estado).store.compactLimit();
  return c;
}

base::Tarefa<std::optional<nlohmann::json>> buscarUsoDaConta(AppState& estado) {
  const ProviderProfile* perfil = sincronizacaoDaConta(estado).syncProvider();
  if (!perfil) co_return std::nullopt;
  const ProviderProfile copia = perfil->copy();
  std::string identidade;
  const auto agora = [] { return FreioDeRecusa::Instante(std::chrono::milliseconds(NucleoDoEstado::nowMs())); };
  try {
    std::string chave = co_await provedoresEMotores(estado).keyOf(copia.id());
    auto ident = projetosRemotos(estado).identidadeDaChave(copia);
    identidade = co_await std::move(ident);
    if (!bandejaDoEstado(estado).freioDoUso.podeTentar(identidade, agora())) co_return std::nullopt;
    ZiVidu cliente(copia.baseUrl, chave, std::chrono::milliseconds(20000));
    nlohmann::json uso = co_await cliente.uso();
    bandejaDoEstado(estado).freioDoUso.registrar(identidade, agora());
    if (!uso.is_object()) co_return std::nullopt;
    co_return uso;
  } catch (const std::exception& e) {
    g_debug("[uso] a folha de uso não leu o uso da conta: %s", e.what());
    bandejaDoEstado(estado).freioDoUso.registrar(identidade, agora(), std::current_exception());
  }
  co_return std::nullopt;
}

} // namespace zerezi
