#include "app/estado/familias/bandeja_do_estado.hpp"

#include <glib.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>

#include <nlohmann/json.hpp>

#include "app/desktop/bandeja.hpp"
#include "app/estado/familias/projetos_remotos.hpp"
#include "app/estado/familias/provedores.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/estado/nucleo/processo.hpp"
#include "base/json_campos.hpp"
#include "data/registros/provider_profile.hpp"
#include "rede/llm_exception.hpp"
#include "sync/zi_vidu.hpp"
#include "sync/zu_registros.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace {

namespace campo = base::campo;

// The brake's clock from the tray's milliseconds (injectable in tests).
FreioDeRecusa::Instante instante(std::int64_t ms) {
  return FreioDeRecusa::Instante(std::chrono::milliseconds(ms));
}

struct Retrato {
  std::string contaId;
  std::string provedorId;
  bool ziVidu = false;
  bool convidado = false;
  bool operator==(const Retrato&) const = default;
};

} // namespace

std::int64_t BandejaDoEstado::agoraDaBandeja() const {
  return relogioDaBandeja ? relogioDaBandeja() : NucleoDoEstado::nowMs();
}

const ProviderProfile* BandejaDoEstado::provedorDaBandeja() const {
  if (provedorDoUso) return provedorDoUso();
  const ProviderProfile* p = sincronizacaoDaConta(app()).syncProvider();
  return p ? p : projetosRemotos(app()).provedorDaCasa();
}

void BandejaDoEstado::atualizarBandejaDepois(bool forcar, std::string oQue) {
  tarefasDaBandeja_.disparar(atualizarBandeja(forcar), std::move(oQue));
}

base::Tarefa<void> BandejaDoEstado::atualizarBandeja(bool forcar) {
  AppState& a = app();
  std::int64_t agora = agoraDaBandeja();
  if (!forcar && ultimaAtualizacaoDaBandeja && agora - *ultimaAtualizacaoDaBandeja < kIntervaloDaBandejaMs) co_return;
  ultimaAtualizacaoDaBandeja = agora;

  const bool principal = !processo::janelaSecundaria();
  const ProviderProfile* perfil = provedorDaBandeja();
  auto retratoAgora = [&a](const ProviderProfile* p) {
    return Retrato{sincronizacaoDaConta(a).conta ? sincronizacaoDaConta(a).conta->id : "", p ? p->id() : "",
                   p && p->ziVidu, p && p->guestAccess};
  };
  const Retrato antes = retratoAgora(perfil);
  const bool conectado = sincronizacaoDaConta(a).conta.has_value();
  const std::string email = sincronizacaoDaConta(a).conta ? sincronizacaoDaConta(a).conta->email : "";
  const std::string nome = sincronizacaoDaConta(a).conta ? sincronizacaoDaConta(a).conta->nome : "";

  auto semUso = bandeja::montarInformacoesDaBandeja(conectado, email, nome);
  if (!perfil) {
    bool mudou = !usoResumido.empty();
    usoResumido.clear();
    if (mudou) nucleo(a).notifyListeners();
    if (principal) co_await Bandeja::instance().atualizar(semUso);
    co_return;
  }
  // Copied: the list may change while we wait.
  const std::string provedorId = perfil->id();
  const std::string base = perfil->baseUrl;
  const ProviderProfile copia = perfil->copy();
  if (principal) co_await Bandeja::instance().atualizar(semUso);

  std::string identidade;
  try {
    std::string chave = co_await provedoresEMotores(a).keyOf(provedorId);
    // A new key (or a new provider) starts the brake afresh.
    auto ident = projetosRemotos(a).identidadeDaChave(copia);
    identidade = co_await std::move(ident);
    if (!freioDoUso.podeTentar(identidade, instante(agoraDaBandeja()))) co_return;

    ZiVidu cliente(base, chave, std::chrono::milliseconds(20000));
    nlohmann::json uso = co_await cliente.uso();
    freioDoUso.registrar(identidade, instante(agoraDaBandeja()));

    nlohmann::json hoje = uso.is_object() && uso.contains("hoje") && uso["hoje"].is_object() ? uso["hoje"]
                                                                                           : nlohmann::json::object();
    bool ilimitado = campo::booleano(uso, "ilimitado", false);
    // Counts may come as fractions; they are rounded, not cut.
    std::int64_t tokens = std::llround(campo::numero(hoje, "tokens").value_or(0));
    std::int64_t limite = std::llround(campo::numero(hoje, "limite_tokens").value_or(0));

    // A late answer for another account or provider is dropped.
    if (!(retratoAgora(provedorDaBandeja()) == antes)) co_return;

    if (ilimitado || limite <= 0) {
      usoResumido = t("sem limite");
    } else {
      double p = 100.0 - static_cast<double>(tokens) * 100.0 / static_cast<double>(limite);
      int restante = static_cast<int>(std::round(std::clamp(p, 0.0, 100.0)));
      usoResumido = std::to_string(restante) + "% " + t("restante");
    }
    nucleo(a).notifyListeners();
    if (principal) {
      auto comUso =
          bandeja::montarInformacoesDaBandeja(sincronizacaoDaConta(a).conta.has_value(),
                                              sincronizacaoDaConta(a).conta ? sincronizacaoDaConta(a).conta->email : "",
                                              sincronizacaoDaConta(a).conta ? sincronizacaoDaConta(a).conta->nome : "",
                                              UsoDaBandeja{true, ilimitado, tokens, limite});
      co_await Bandeja::instance().atualizar(comUso);
    }
  } catch (const std::exception& e) {
    g_debug("[uso] consulta falhou: %s", e.what());
    freioDoUso.registrar(identidade, instante(agoraDaBandeja()), std::current_exception());
  }
  if (freioDoUso.recusas() > 2) g_message("[uso] chave recusada seguidamente; consulta pausada");
}

} // namespace zerezi
