#include "ui/provedores/paginas_dos_provedores.hpp"

#include <memory>

#include "app/estado/familias/provedores.hpp"
#include "app/presets/presets.hpp"
#include "base/fluxo.hpp"
#include "data/registros/provider_profile.hpp"
#include "ui/ajustes/paginas_dos_ajustes.hpp"
#include "ui/provedores/pagina_conta_oficial.hpp"
#include "ui/provedores/paineis_de_modelos.hpp"

namespace zerezi {

namespace {

const ProviderProfile* perfilOficial(AppState& estado) {
  const ProviderProfile* ativo = provedoresEMotores(estado).activeProvider();
  if (ativo && ativo->usaContaOficial()) return ativo;
  for (const auto& p : provedoresEMotores(estado).providers)
    if (p.usaContaOficial()) return &p;
  return nullptr;
}

base::Tarefa<void> escolherVisiveisDoAtivo(AppState& estado) {
  const ProviderProfile* ativo = provedoresEMotores(estado).activeProvider();
  if (!ativo || ativo->models.empty()) co_return;
  const std::string id = ativo->id();
  auto escolha = escolherModelosVisiveis(estado, ativo->models, ativo->modelosVisiveis, ativo->presetId);
  const auto marcados = co_await std::move(escolha);
  if (!marcados) co_return;
  // The list may have changed while the panel was open.
  for (const auto& p : provedoresEMotores(estado).providers) {
    if (p.id() != id) continue;
    ProviderProfile copia = p.copy();
    if (marcados->empty()) {
      copia.modelosVisiveis.reset();
    } else {
      copia.modelosVisiveis = *marcados;
    }
    auto gravacao = provedoresEMotores(estado).saveProvider(copia, std::nullopt);
    co_await std::move(gravacao);
    co_return;
  }
}

} // namespace

void instalarPaginasDosProvedores() {
  PaginasDosAjustes::registrar("conta-oficial", [](AppState& estado, bool) -> GtkWidget* {
    if (const ProviderProfile* p = perfilOficial(estado)) {
      const ProviderProfile copia = p->copy();
      return PaginaContaOficial(estado, nullptr, &copia);
    }
    for (const auto& preset : presets::todos())
      if (preset.access == ProviderAccess::contaOficial) return PaginaContaOficial(estado, &preset, nullptr);
    return nullptr;
  });
  PaginasDosAjustes::registrar("modelos-visiveis", [](AppState& estado, bool) -> GtkWidget* {
    base::disparar(escolherVisiveisDoAtivo(estado), "escolher os modelos visíveis");
    return nullptr;
  });
}

} // namespace zerezi
