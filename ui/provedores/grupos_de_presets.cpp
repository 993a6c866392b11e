#include "ui/provedores/grupos_de_presets.hpp"

#include "app/presets/presets.hpp"
#include "llm/entorno/deteccao_local.hpp"

namespace zerezi {

bool ehPresetLocal(const std::string& id) { return id == "ollama" || id == "lmstudio" || id == "llamacpp"; }

std::vector<GrupoDePresets> gruposDePresets(std::span<const Preset> tabela) {
  std::vector<GrupoDePresets> grupos = {
      {"Da casa", "starred-symbolic", {}},
      {"Assinaturas oficiais", "security-high-symbolic", {}},
      {"Neste computador", "computer-symbolic", {}},
      {"Na nuvem", "weather-overcast-symbolic", {}},
      {"Personalizado", "preferences-system-symbolic", {}},
  };
  for (const Preset& p : tabela) {
    const std::string id(p.id);
    const bool casa = p.destaque;
    const bool oficial = p.access == ProviderAccess::contaOficial;
    const bool local = ehPresetLocal(id);
    const bool personalizado = id == "custom";
    if (casa) grupos[0].presets.push_back(&p);
    if (oficial) grupos[1].presets.push_back(&p);
    if (local) grupos[2].presets.push_back(&p);
    if (!casa && !oficial && !local && !personalizado) grupos[3].presets.push_back(&p);
    if (personalizado) grupos[4].presets.push_back(&p);
  }
  return grupos;
}

DesfechoDaBusca desfechoDaBusca(const std::vector<ProvedorLocalEncontrado>& encontrados) {
  DesfechoDaBusca d;
  for (const auto& e : encontrados) d.achados.insert(e.presetId);
  if (d.achados.size() == 1) {
    d.escolhido = presets::presetById(*d.achados.begin());
    if (d.escolhido) return d;
  }
  d.mensagem = d.achados.empty() ? "Nenhum servidor local respondeu neste computador."
                                 : "Mais de um servidor encontrado. Escolha abaixo.";
  return d;
}

} // namespace zerezi
