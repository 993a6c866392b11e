#include "ui/entrada_desktop/no_de_foco.hpp"

#include <gtk/gtk.h>

#include <algorithm>

namespace zerezi {

namespace {
constexpr const char* kChaveDoNoDeFoco = "zerezi-no-de-foco";
}

NoDeFoco& NoDeFoco::de(GtkWidget* campo) {
  if (NoDeFoco* no = existente(campo)) return *no;
  auto* no = new NoDeFoco();
  g_object_set_data_full(G_OBJECT(campo), kChaveDoNoDeFoco, no, [](gpointer p) { delete static_cast<NoDeFoco*>(p); });
  g_signal_connect(campo, "key-press-event", G_CALLBACK(+[](GtkWidget*, GdkEventKey* e, gpointer d) -> gboolean {
                     return static_cast<NoDeFoco*>(d)->tratar(e) ? TRUE : FALSE;
                   }),
                   no);
  return *no;
}

NoDeFoco* NoDeFoco::existente(GtkWidget* campo) {
  return campo ? static_cast<NoDeFoco*>(g_object_get_data(G_OBJECT(campo), kChaveDoNoDeFoco)) : nullptr;
}

NoDeFoco::Id NoDeFoco::instalar(Tratador tratador) {
  const Id id = proximo_++;
  elos_.push_back({id, std::move(tratador)});
  return id;
}

void NoDeFoco::retirar(Id id) {
  auto it = std::find_if(elos_.begin(), elos_.end(), [id](const Elo& e) { return e.id == id; });
  if (it != elos_.end()) elos_.erase(it);
}

std::vector<NoDeFoco::Id> NoDeFoco::ordem() const {
  std::vector<Id> r;
  for (auto it = elos_.rbegin(); it != elos_.rend(); ++it) r.push_back(it->id);
  return r;
}

bool NoDeFoco::tratar(const GdkEventKey* evento) {
  // A handler may install or retire others: walk a snapshot of the ids.
  const std::vector<Id> ids = ordem();
  for (Id id : ids) {
    auto it = std::find_if(elos_.begin(), elos_.end(), [id](const Elo& e) { return e.id == id; });
    if (it == elos_.end() || !it->tratador) continue;
    Tratador t = it->tratador; // survives its own retirement
    if (t(evento)) return true;
  }
  return false;
}

} // namespace zerezi
