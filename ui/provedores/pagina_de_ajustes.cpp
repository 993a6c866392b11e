#include "ui/provedores/publico/pagina_de_ajustes.hpp"

#include <gtk/gtk.h>

#include <vector>

#include "app/estado/familias/provedores.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/janela/navegador.hpp"
#include "app/presets/presets.hpp"
#include "base/fluxo.hpp"
#include "base/ouvivel.hpp"
#include "base/tipos_gio.hpp"
#include "data/registros/provider_profile.hpp"
#include "textos/idioma.hpp"
#include "ui/provedores/cartao_de_provedor.hpp"
#include "ui/provedores/publico/provider_page.hpp"
#include "ui/provedores/publico/seletor_de_provedor.hpp"
#include "ui/tela_no_layout/telas_no_layout.hpp"

namespace zerezi {

namespace {

struct Secao {
  AppState& estado;
  GtkWidget* lista;
  std::vector<std::string> ids;
  base::Ouvivel::Id ouvinte = 0;
};

// Cards are made again only when the list of providers changes; each card
// follows its own profile.
void montar(Secao* s) {
  std::vector<std::string> ids;
  for (const auto& p : provedoresEMotores(s->estado).providers) ids.push_back(p.id());
  if (ids == s->ids) return;
  s->ids = ids;
  gtk_container_foreach(
      GTK_CONTAINER(s->lista), [](GtkWidget* w, gpointer) { gtk_widget_destroy(w); }, nullptr);
  for (const auto& p : provedoresEMotores(s->estado).providers) {
    AppState& estado = s->estado;
    auto configurar = [&estado, id = p.id()] {
      Navegador* n = Navegador::raiz();
      if (!n) return;
      abrirTela(
          "provedor-" + id,
          [&estado, id]() -> GtkWidget* {
            for (const auto& q : provedoresEMotores(estado).providers)
              if (q.id() == id) return ProviderPage(estado, nullptr, &q);
            return nullptr;
          },
          *n, DestinoDoTrilho::ajustes);
    };
    GtkWidget* cartao = CartaoDeProvedor(s->estado, p, std::move(configurar), "cartao-provedor-" + p.id());
    gtk_box_pack_start(GTK_BOX(s->lista), cartao, FALSE, FALSE, 0);
  }
  gtk_widget_show_all(s->lista);
}

} // namespace

void abrirNovoProvedor(AppState& estado) {
  showProviderPicker([&estado](const Preset* preset, const ProvedorLocalEncontrado* servidor) {
    if (!preset) return;
    std::optional<ProvedorLocalEncontrado> achado;
    if (servidor) achado = *servidor;
    if (Navegador* n = Navegador::raiz())
      abrirTela(
          "provedor-novo", [&estado, preset, achado] { return ProviderPage(estado, preset, nullptr, {}, achado); },
          *n, DestinoDoTrilho::ajustes);
  });
}

GtkWidget* SecaoDosProvedores(AppState& estado) {
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
  gtk_widget_set_name(coluna, "ajustes-provedores");
  GtkWidget* lista = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
  gtk_widget_set_name(lista, "ajustes-secao-provedores");
  gtk_box_pack_start(GTK_BOX(coluna), lista, FALSE, FALSE, 0);

  auto* s = new Secao{estado, lista, {}};
  g_object_set_data_full(G_OBJECT(coluna), "zerezi-secao-provedores", s,
                         [](gpointer p) { delete static_cast<Secao*>(p); });
  g_signal_connect(coluna, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                     auto* s = static_cast<Secao*>(d);
                     if (s->ouvinte) nucleo(s->estado).removerOuvinte(s->ouvinte);
                     s->ouvinte = 0;
                   }),
                   s);
  s->ouvinte = nucleo(estado).adicionarOuvinte([s] { montar(s); });
  montar(s);
  gtk_widget_show_all(coluna);
  return coluna;
}

} // namespace zerezi
