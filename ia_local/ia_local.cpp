#include "ia_local/ia_local.hpp"

#include <glib.h>

#include <gio/gio.h>

#include "plataforma/pastas_padrao.hpp"

namespace zerezi {

IaLocal& IaLocal::instance() {
  static IaLocal i;
  return i;
}

void IaLocal::iniciar() {
  if (iniciada_) return;
  iniciada_ = true;
  const std::string suporte = plataforma::pastaDeSuporteDoAplicativo();
  if (suporte.empty()) return;
  pasta_ = suporte + "/ia_local";
  gchar* texto = nullptr;
  gsize n = 0;
  if (g_file_get_contents((pasta_ + "/config.json").c_str(), &texto, &n, nullptr)) configuracao_.assign(texto, n);
  g_free(texto);
  // The engine itself starts on demand once the local models feature lands.
}

base::Tarefa<void> IaLocal::encerrar() { co_return; }

} // namespace zerezi
