#include "equipe/telas/perfil_da_conversa.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "base/fluxo.hpp"
#include "equipe/telas/painel_da_conversa.hpp"
#include "textos/idioma.hpp"
#include "ui/menus/espera_do_fechamento.hpp"
#include "ui/menus/largura.hpp"

namespace zerezi {

namespace perfil_da_conversa_detalhe {

using nlohmann::json;

GtkWidget*& painelAberto() {
  static GtkWidget* p = nullptr;
  return p;
}

// The profile's own copy of the room, refreshed after each change it made.
struct Folha {
  json sala;
  MidiasDaConversa midias;
  RecarregarSala recarregar;
  std::optional<std::string> resultado;
  GtkWidget* janela = nullptr;
  GtkWidget* painel = nullptr;
};

base::Tarefa<void> mudou(std::weak_ptr<Folha> fraca) {
  auto f = fraca.lock();
  if (!f || !f->janela || !f->recarregar) co_return;
  auto leitura = f->recarregar();
  f.reset();
  auto sala = co_await std::move(leitura);
  f = fraca.lock();
  // Nothing back: the profile keeps what it shows.
  if (!f || !f->janela || !f->painel || !sala || !sala->is_object()) co_return;
  f->sala = std::move(*sala);
  atualizarPainelDaConversa(f->painel, f->sala, f->midias);
}

// A press on the window behind closes the panel. The press itself is
// watched, not the window becoming active: focus also comes back to it when
// a question over the panel closes, or when another program's window goes,
// and neither is the person leaving the panel.
void fecharAoVoltarParaAJanela(GtkWidget* painel) {
  GtkWindow* pai = gtk_window_get_transient_for(GTK_WINDOW(painel));
  if (!pai) return;
  gtk_window_set_modal(GTK_WINDOW(painel), FALSE);
  GtkGesture* toque = gtk_gesture_multi_press_new(GTK_WIDGET(pai));
  gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(toque), 0);
  gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(toque), GTK_PHASE_CAPTURE);
  // Closed from the main loop: the panel's end lets go of the gesture, which
  // is still handling the press.
  g_signal_connect_object(toque, "pressed", G_CALLBACK(+[](GtkGestureMultiPress*, gint, gdouble, gdouble, gpointer d) {
                            g_idle_add_full(G_PRIORITY_HIGH_IDLE, +[](gpointer d) -> gboolean {
                              if (!gtk_widget_in_destruction(GTK_WIDGET(d))) gtk_widget_destroy(GTK_WIDGET(d));
                              return G_SOURCE_REMOVE;
                            }, g_object_ref(d), g_object_unref);
                          }),
                          painel, GConnectFlags(0));
  // The gesture lives as long as the panel: the window behind outlives it.
  g_object_set_data_full(G_OBJECT(painel), "zerezi-toque-atras", toque, g_object_unref);
}

int alturaDaFolha(GtkWidget* contexto) {
  GtkWidget* topo = contexto ? gtk_widget_get_toplevel(contexto) : nullptr;
  int altura = 720;
  if (topo && GTK_IS_WINDOW(topo)) gtk_window_get_size(GTK_WINDOW(topo), nullptr, &altura);
  return std::min(720, std::max(240, altura * 86 / 100));
}

} // namespace perfil_da_conversa_detalhe

namespace pfd = perfil_da_conversa_detalhe;

GtkWidget* perfilDaConversaAberto() { return pfd::painelAberto(); }

base::Tarefa<std::optional<std::string>> mostrarPerfilDaConversa(GtkWidget* contexto, MidiasDaConversa midias,
                                                                 RecarregarSala recarregar, nlohmann::json sala) {
  auto folha = std::make_shared<pfd::Folha>();
  folha->sala = sala.is_object() ? std::move(sala) : nlohmann::json::object();
  folha->midias = std::move(midias);
  folha->recarregar = std::move(recarregar);
  const int altura = pfd::alturaDaFolha(contexto);
  largura::EsperaDoFechamento espera;
  auto aviso = espera.aviso();
  std::weak_ptr<pfd::Folha> fraca = folha;
  GtkWidget* janela = largura::mostrarPainel(
      [fraca, altura](std::function<void()> fechar) -> GtkWidget* {
        auto f = fraca.lock();
        if (!f) return nullptr;
        // The panel's notices show over it when the window has no strip of its own.
        GtkWidget* sobre = gtk_overlay_new();
        gtk_widget_set_size_request(sobre, -1, altura);
        f->painel = PainelDaConversa(
            f->sala, f->midias, {}, [fraca] { base::disparar(pfd::mudou(fraca), "recarregar a conversa"); },
            [fraca, fechar] {
              if (auto f = fraca.lock()) f->resultado = "saiu";
              fechar();
            },
            "equipe-perfil");
        gtk_container_add(GTK_CONTAINER(sobre), f->painel);
        return sobre;
      },
      {.dispensavel = true, .rolarConteudo = false, .nome = "perfil-da-conversa"},
      [aviso, folha] {
        folha->janela = nullptr;
        folha->painel = nullptr;
        pfd::painelAberto() = nullptr;
        aviso();
      });
  folha->janela = janela;
  pfd::painelAberto() = janela;
  atk_object_set_name(gtk_widget_get_accessible(janela), t("Perfil da conversa"));
  pfd::fecharAoVoltarParaAJanela(janela);
  co_await espera;
  co_return folha->resultado;
}

} // namespace zerezi
