#pragma once
// The process-wide updater put in a known state by hand, for the screens
// that read it.
#include <string>

#include <nlohmann/json.hpp>

#include "app/desktop/updater.hpp"
#include "llm/transportes/registry.hpp"

namespace teste {

inline void zerarUpdater() {
  auto& u = zerezi::Updater::instance();
  u.fase = zerezi::UpdateFase::parado;
  u.info.reset();
  u.conferidoEm.reset();
  u.progresso = 0;
  u.baixado = 0;
  u.total = 0;
  u.bytesPorSegundo = 0;
  u.erro.reset();
  u.arquivoPronto.reset();
  u.sha256DoPronto.reset();
  u.recusado.reset();
  u.comandoDeInstalacao.reset();
  u.dispensado = false;
  u.esperandoDecisao = false;
  u.trocaNaoAplicada = false;
  u.aguardandoOcioso = false;
}

// A manifest read of the build `acima` builds after this one.
inline zerezi::UpdateInfo versaoNova(int acima = 1, std::string notas = "Correções.") {
  zerezi::UpdateInfo i;
  i.versionCode = zerezi::registry::buildDoApp() + acima;
  i.versionName = "9.1.0";
  i.notas = std::move(notas);
  return i;
}

} // namespace teste
