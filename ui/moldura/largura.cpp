#include "ui/moldura/largura.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <coroutine>
#include <memory>

namespace zerezi::largura {

namespace {

constexpr int kAlturaMinima = 160;

struct Painel {
  std::function<void()> aoFechar;
  bool fechado = false;

  void fechar() {
    if (fechado) return;
    fechado = true;
    if (auto f = std::move(aoFechar)) f();
  }
};

// Resumes the awaiting task from the main loop, never inside the signal
// that closed the panel; a destroyed task is not resumed.
struct EsperaDoFechamento {
  struct Estado {
    std::coroutine_handle<> h;
    bool fechado = false;
  };
  std::shared_ptr<Estado> estado = std::make_shared<Estado>();

  ~EsperaDoFechamento() { estado->h = {}; }
  bool await_ready() const noexcept { return estado->fechado; }
  void await_suspend(std::coroutine_handle<> h) { estado->h = h; }
  void await_resume() const noexcept {}

  std::function<void()> aviso() {
    std::weak_ptr<Estado> fraco = estado;
    return [fraco] {
      auto e = fraco.lock();
      if (!e) return;
      e->fechado = true;
      auto* copia = new std::weak_ptr<Estado>(e);
      g_idle_add_full(
          G_PRIORITY_DEFAULT,
          +[](gpointer d) -> gboolean {
            auto* w = static_cast<std::weak_ptr<Estado>*>(d);
            if (auto e = w->lock(); e && e->h) {
              auto h = std::exchange(e->h, {});
              h.resume();
            }
            return G_SOURCE_REMOVE;
          },
          copia, [](gpointer d) { delete static_cast<std::weak_ptr<Estado>*>(d); });
    };
  }
};

} // namespace

int alturaDoDropdown(int alturaMax, int alturaDaJanela) {
  const int livre = alturaDaJanela - 2 * kMargemDaJanela;
  return std::max(std::min(alturaMax, livre), std::min(alturaMax, kAlturaMinima));
}

GtkWidget* mostrarDropdown(GtkWidget* ancora, const Construtor& construtor, OpcoesDoDropdown opcoes,
                           std::function<void()> aoFechar) {
  GtkWidget* pop = gtk_popover_new(ancora);
  gtk_popover_set_position(GTK_POPOVER(pop), GTK_POS_BOTTOM);
  auto* painel = new Painel{std::move(aoFechar)};
  g_object_set_data_full(G_OBJECT(pop), "zerezi-painel", painel, [](gpointer p) {
    auto* painel = static_cast<Painel*>(p);
    painel->fechar();
    delete painel;
  });
  // Closed by a choice, by Escape or a click outside: gone afterwards, as a
  // dropdown is made anew for each opening.
  auto sumiu = G_CALLBACK(+[](GtkWidget* pop, gpointer) {
    auto* painel = static_cast<Painel*>(g_object_get_data(G_OBJECT(pop), "zerezi-painel"));
    if (!painel || painel->fechado) return;
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        +[](gpointer w) -> gboolean {
          gtk_widget_destroy(GTK_WIDGET(w));
          return G_SOURCE_REMOVE;
        },
        g_object_ref(pop), g_object_unref);
    painel->fechar();
  });
  g_signal_connect(pop, "closed", sumiu, nullptr);
  g_signal_connect(pop, "hide", sumiu, nullptr);

  int alturaDaJanela = opcoes.alturaMax + 2 * kMargemDaJanela;
  if (GtkWidget* topo = gtk_widget_get_toplevel(ancora); GTK_IS_WINDOW(topo) && gtk_widget_get_realized(topo))
    alturaDaJanela = gtk_widget_get_allocated_height(topo);
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(rolagem), TRUE);
  gtk_scrolled_window_set_max_content_height(GTK_SCROLLED_WINDOW(rolagem),
                                             alturaDoDropdown(opcoes.alturaMax, alturaDaJanela));
  gtk_widget_set_size_request(rolagem, opcoes.largura, -1);
  auto fechar = [pop] { gtk_popover_popdown(GTK_POPOVER(pop)); };
  if (GtkWidget* conteudo = construtor ? construtor(fechar) : nullptr) gtk_container_add(GTK_CONTAINER(rolagem), conteudo);
  gtk_container_add(GTK_CONTAINER(pop), rolagem);
  gtk_widget_show_all(rolagem);
  gtk_popover_popup(GTK_POPOVER(pop));
  return pop;
}

base::Tarefa<void> abrirDropdown(GtkWidget* ancora, Construtor construtor, OpcoesDoDropdown opcoes) {
  EsperaDoFechamento espera;
  mostrarDropdown(ancora, construtor, opcoes, espera.aviso());
  co_await espera;
}

} // namespace zerezi::largura
