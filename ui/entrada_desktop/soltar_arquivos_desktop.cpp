// GTK's own drop target on the zone's widget: a plug-in channel would only
// add a hop, since the target must sit on the widget that takes the drop.
#include "ui/entrada_desktop/soltar_arquivos_desktop.hpp"

#include <gtk/gtk.h>

#include <exception>
#include <filesystem>
#include <memory>

#include "plataforma/uris_de_arquivos.hpp"
#include "textos/idioma.hpp"
#include "ui/entrada_desktop/widget_vivo.hpp"
#include "ui/vista/estilo_local.hpp"

namespace zerezi {

namespace {

constexpr const char* kChaveDaZonaDeSoltar = "zerezi-soltar-arquivos";

struct Zona {
  CamposDaSoltura campos;
  GtkWidget* zona = nullptr;
  GtkWidget* cobertura = nullptr;
  bool arrastando = false;
  bool recebendo = false;
  guint saida = 0; // the pending end of a hover
  std::shared_ptr<bool> viva = std::make_shared<bool>(true);
};

GdkAtom alvoDeUris() { return gdk_atom_intern_static_string("text/uri-list"); }

bool ofereceArquivos(GdkDragContext* ctx) {
  for (GList* l = gdk_drag_context_list_targets(ctx); l; l = l->next)
    if (GDK_POINTER_TO_ATOM(l->data) == alvoDeUris()) return true;
  return false;
}

bool ativa(const Zona& z) {
  return (!z.campos.habilitado || z.campos.habilitado()) && !z.recebendo && gtk_widget_get_mapped(z.zona);
}

void definirArrastando(Zona& z, bool sim) {
  if (z.arrastando == sim) return;
  z.arrastando = sim;
  gtk_widget_set_visible(z.cobertura, sim);
}

base::Tarefa<void> entregar(Zona* z, std::vector<ArquivoDeEntrada> arquivos) {
  std::shared_ptr<bool> viva = z->viva;
  std::string falha;
  try {
    auto soltar = z->campos.aoSoltar(std::move(arquivos));
    co_await std::move(soltar);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    falha = e.what();
  }
  if (!*viva) {
    delete z; // the zone went while the drop was handed over
    co_return;
  }
  if (!falha.empty() && z->campos.aoErro) z->campos.aoErro(falha);
  z->recebendo = false;
}

void cancelarSaida(Zona& z);

void receber(Zona& z, const std::vector<std::string>& caminhos) {
  cancelarSaida(z);
  definirArrastando(z, false);
  if (z.recebendo || caminhos.empty() || !z.campos.aoSoltar) return;
  z.recebendo = true;
  std::vector<ArquivoDeEntrada> arquivos;
  for (const auto& c : caminhos)
    arquivos.push_back(ArquivoDeEntrada{.caminho = c, .nome = std::filesystem::path(c).filename().string()});
  base::disparar(entregar(&z, std::move(arquivos)), "entregar arquivos soltos");
}

gboolean aoMover(GtkWidget*, GdkDragContext* ctx, gint, gint, guint tempo, gpointer d) {
  auto& z = *static_cast<Zona*>(d);
  if (!ofereceArquivos(ctx)) return FALSE;
  cancelarSaida(z);
  if (!ativa(z)) {
    gdk_drag_status(ctx, static_cast<GdkDragAction>(0), tempo);
    return TRUE;
  }
  definirArrastando(z, true);
  gdk_drag_status(ctx, GDK_ACTION_COPY, tempo);
  return TRUE;
}

void cancelarSaida(Zona& z) {
  if (z.saida) g_source_remove(z.saida);
  z.saida = 0;
}

// Moving between the zone and a target inside it leaves one and enters the
// other (the cover itself moves the target): only a leave that no motion
// follows ends the hover.
void aoSair(GtkWidget*, GdkDragContext*, guint, gpointer d) {
  auto& z = *static_cast<Zona*>(d);
  cancelarSaida(z);
  z.saida = g_timeout_add(60, +[](gpointer d) -> gboolean {
    auto& z = *static_cast<Zona*>(d);
    z.saida = 0;
    definirArrastando(z, false);
    return G_SOURCE_REMOVE;
  }, &z);
}

gboolean aoSoltar(GtkWidget* w, GdkDragContext* ctx, gint, gint, guint tempo, gpointer d) {
  auto& z = *static_cast<Zona*>(d);
  if (!ofereceArquivos(ctx)) return FALSE;
  if (!ativa(z)) {
    definirArrastando(z, false);
    gtk_drag_finish(ctx, FALSE, FALSE, tempo);
    return TRUE;
  }
  gtk_drag_get_data(w, ctx, alvoDeUris(), tempo);
  return TRUE;
}

void aoReceberDados(GtkWidget* w, GdkDragContext* ctx, gint, gint, GtkSelectionData* dados, guint, guint tempo,
                    gpointer d) {
  if (gtk_selection_data_get_target(dados) != alvoDeUris()) return;
  // A text view would insert the addresses as text after us.
  g_signal_stop_emission_by_name(w, "drag-data-received");
  auto& z = *static_cast<Zona*>(d);
  gchar** uris = gtk_selection_data_get_uris(dados);
  const std::vector<std::string> caminhos = plataforma::caminhosDeUris(uris);
  g_strfreev(uris);
  gtk_drag_finish(ctx, !caminhos.empty(), FALSE, tempo);
  receber(z, caminhos);
}

void ligar(GtkWidget* w, Zona* z) {
  g_signal_connect(w, "drag-motion", G_CALLBACK(aoMover), z);
  g_signal_connect(w, "drag-leave", G_CALLBACK(aoSair), z);
  g_signal_connect(w, "drag-drop", G_CALLBACK(aoSoltar), z);
  g_signal_connect(w, "drag-data-received", G_CALLBACK(aoReceberDados), z);
}

} // namespace

GtkWidget* SoltarArquivosDesktop(CamposDaSoltura campos) {
  auto* z = new Zona{std::move(campos)};
  z->zona = gtk_overlay_new();
  gtk_widget_set_name(z->zona, "soltar-arquivos");
  if (z->campos.child) gtk_container_add(GTK_CONTAINER(z->zona), z->campos.child);

  z->cobertura = gtk_event_box_new();
  gtk_widget_set_name(z->cobertura, "cobertura-de-soltar");
  std::string estilo = "background-color: alpha(";
  estilo += kCorPrimaria;
  estilo += ", 0.12); border-radius: 12px; border: 2px solid ";
  estilo += kCorPrimaria;
  estilo += ";";
  estiloLocal(z->cobertura, estilo);
  GtkWidget* rotulo = gtk_label_new(t("Solte os arquivos aqui"));
  gtk_widget_set_halign(rotulo, GTK_ALIGN_CENTER);
  gtk_widget_set_valign(rotulo, GTK_ALIGN_CENTER);
  gtk_container_add(GTK_CONTAINER(z->cobertura), rotulo);
  gtk_widget_show(rotulo);
  gtk_widget_set_no_show_all(z->cobertura, TRUE);
  gtk_overlay_add_overlay(GTK_OVERLAY(z->zona), z->cobertura);
  gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(z->zona), z->cobertura, TRUE);

  // Flags 0: the handlers above decide, so a disabled zone refuses the drop.
  GtkTargetEntry alvo{const_cast<gchar*>("text/uri-list"), 0, 0};
  gtk_drag_dest_set(z->zona, static_cast<GtkDestDefaults>(0), &alvo, 1, GDK_ACTION_COPY);
  ligar(z->zona, z);
  for (GtkWidget* interno : z->campos.alvosInternos) {
    if (!interno) continue;
    gtk_drag_dest_add_uri_targets(interno);
    ligar(interno, z);
  }
  g_object_set_data_full(G_OBJECT(z->zona), kChaveDaZonaDeSoltar, z, [](gpointer d) {
    auto* zona = static_cast<Zona*>(d);
    *zona->viva = false;
    cancelarSaida(*zona);
    // A drop still being handed over keeps the zone's memory until it ends.
    if (!zona->recebendo) delete zona;
  });
  return z->zona;
}

bool arrastandoSobre(GtkWidget* zona) {
  auto* z = static_cast<Zona*>(g_object_get_data(G_OBJECT(zona), kChaveDaZonaDeSoltar));
  return z && z->arrastando;
}

bool recebendoEm(GtkWidget* zona) {
  auto* z = static_cast<Zona*>(g_object_get_data(G_OBJECT(zona), kChaveDaZonaDeSoltar));
  return z && z->recebendo;
}

} // namespace zerezi
