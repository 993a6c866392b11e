#include "ui/menus/largura.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <memory>

#include "app/janela/navegador.hpp"
#include "ui/menus/espera_do_fechamento.hpp"
#include "ui/vista/tema.hpp"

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

struct Colocacao : PosicaoDoDropdown {
  Retangulo ancora;
  bool ancoraNoTopo = false; // the anchor is laid out in a realized window
};

// The rules in the coordinates of the anchor's window, computed once: a
// later resize does not move the dropdown.
Colocacao posicionar(GtkWidget* ancora, const OpcoesDoDropdown& opcoes) {
  PedidoDoDropdown pedido{.larguraDaArea = double(opcoes.largura + 16),
                          .alturaDaArea = double(opcoes.alturaMax + 2 * kMargemDaJanela),
                          .alturaMax = double(opcoes.alturaMax),
                          .largura = double(opcoes.largura)};
  Colocacao c;
  GtkWidget* topo = gtk_widget_get_toplevel(ancora);
  if (GTK_IS_WINDOW(topo) && gtk_widget_get_realized(topo)) {
    pedido.larguraDaArea = gtk_widget_get_allocated_width(topo);
    pedido.alturaDaArea = gtk_widget_get_allocated_height(topo);
    int x = 0, y = 0;
    if (gtk_widget_get_realized(ancora) && gtk_widget_translate_coordinates(ancora, topo, 0, 0, &x, &y)) {
      c.ancora = {double(x), double(y), double(gtk_widget_get_allocated_width(ancora)),
                  double(gtk_widget_get_allocated_height(ancora))};
      pedido.ancora = c.ancora;
      c.ancoraNoTopo = true;
    }
  }
  static_cast<PosicaoDoDropdown&>(c) = posicionarDropdown(pedido);
  return c;
}

} // namespace

int alturaDoDropdown(int alturaMax, int alturaDaJanela) {
  const int livre = alturaDaJanela - 2 * kMargemDaJanela;
  return std::max(std::min(alturaMax, livre), std::min(alturaMax, kAlturaMinima));
}

GtkWidget* mostrarDropdown(GtkWidget* ancora, const Construtor& construtor, OpcoesDoDropdown opcoes,
                           std::function<void()> aoFechar) {
  GtkWidget* pop = gtk_popover_new(ancora);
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
  marcarComoMoldura(pop);
  g_signal_connect(pop, "closed", sumiu, nullptr);
  g_signal_connect(pop, "hide", sumiu, nullptr);

  const Colocacao pos = posicionar(ancora, opcoes);
  gtk_popover_set_position(GTK_POPOVER(pop), pos.lado == LadoDoDropdown::acima && !pos.fixado ? GTK_POS_TOP : GTK_POS_BOTTOM);
  if (pos.ancoraNoTopo) {
    // Pointing at a rectangle as wide as the dropdown keeps its left edge
    // where the rules put it; pinned, it hangs from the top limit.
    GdkRectangle r{int(pos.esquerda - pos.ancora.x), 0, std::max(1, int(pos.largura)), int(pos.ancora.altura)};
    if (pos.fixado) r = GdkRectangle{r.x, int(pos.borda - pos.ancora.y), r.width, 0};
    gtk_popover_set_pointing_to(GTK_POPOVER(pop), &r);
  }
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(rolagem), TRUE);
  gtk_scrolled_window_set_max_content_height(GTK_SCROLLED_WINDOW(rolagem), int(pos.alturaMax));
  gtk_widget_set_size_request(rolagem, int(pos.largura), -1);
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

GtkWidget* abrirPainel(const Construtor& construtor, OpcoesDoPainel opcoes, std::function<void()> aoFechar) {
  GtkWidget* janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  if (!opcoes.nome.empty()) gtk_widget_set_name(janela, opcoes.nome.c_str());
  gtk_window_set_modal(GTK_WINDOW(janela), TRUE);
  gtk_window_set_type_hint(GTK_WINDOW(janela), GDK_WINDOW_TYPE_HINT_DIALOG);
  gtk_window_set_skip_taskbar_hint(GTK_WINDOW(janela), TRUE);
  int largura = opcoes.largura;
  int altura = opcoes.altura;
  if (Navegador* n = Navegador::raiz()) {
    if (GtkWindow* pai = n->janela()) {
      gtk_window_set_transient_for(GTK_WINDOW(janela), pai);
      gtk_window_set_destroy_with_parent(GTK_WINDOW(janela), TRUE);
      int lp = 0, ap = 0;
      gtk_window_get_size(pai, &lp, &ap);
      if (lp > 2 * kMargemDaJanela) largura = std::min(largura, lp - 2 * kMargemDaJanela);
      if (ap > 0) altura = alturaDoDropdown(altura, ap);
    }
  }
  gtk_window_set_position(GTK_WINDOW(janela), GTK_WIN_POS_CENTER_ON_PARENT);
  gtk_window_set_default_size(GTK_WINDOW(janela), largura, altura);
  gtk_window_set_deletable(GTK_WINDOW(janela), opcoes.dispensavel);

  auto* painel = new Painel{std::move(aoFechar)};
  g_object_set_data_full(G_OBJECT(janela), "zerezi-painel", painel, [](gpointer p) {
    auto* painel = static_cast<Painel*>(p);
    painel->fechar();
    delete painel;
  });
  if (opcoes.dispensavel) {
    g_signal_connect(janela, "key-press-event", G_CALLBACK(+[](GtkWidget* w, GdkEventKey* e, gpointer) -> gboolean {
                       if (e->keyval != GDK_KEY_Escape) return FALSE;
                       gtk_widget_destroy(w);
                       return TRUE;
                     }),
                     nullptr);
  } else {
    g_signal_connect(janela, "delete-event", G_CALLBACK(gtk_true), nullptr);
  }
  if (opcoes.corDeFundo) {
    GtkCssProvider* css = gtk_css_provider_new();
    const std::string regra = "window { background-color: " + corCss(*opcoes.corDeFundo) + "; }";
    gtk_css_provider_load_from_data(css, regra.c_str(), -1, nullptr);
    gtk_style_context_add_provider(gtk_widget_get_style_context(janela), GTK_STYLE_PROVIDER(css),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);
    g_object_unref(css);
  }
  // What the panel holds already sits on a surface.
  marcarComoMoldura(janela);
  GtkWidget* conteudo = construtor ? construtor([janela] { gtk_widget_destroy(janela); }) : nullptr;
  if (conteudo) gtk_container_add(GTK_CONTAINER(janela), conteudo);
  gtk_widget_show_all(janela);
  return janela;
}

GtkWidget* mostrarPainel(const Construtor& construtor, OpcoesDoPainelMostrado opcoes, std::function<void()> aoFechar) {
  Construtor conteudo = construtor;
  if (opcoes.rolarConteudo) {
    conteudo = [construtor](std::function<void()> fechar) {
      GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
      gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
      if (GtkWidget* c = construtor ? construtor(std::move(fechar)) : nullptr) gtk_container_add(GTK_CONTAINER(rolagem), c);
      return rolagem;
    };
  }
  return abrirPainel(conteudo,
                     OpcoesDoPainel{.largura = 680,
                                    .altura = 720,
                                    .dispensavel = opcoes.dispensavel,
                                    .nome = opcoes.nome,
                                    .corDeFundo = opcoes.corDeFundo},
                     std::move(aoFechar));
}

base::Tarefa<void> esperarPainel(Construtor construtor, OpcoesDoPainel opcoes) {
  EsperaDoFechamento espera;
  abrirPainel(construtor, std::move(opcoes), espera.aviso());
  co_await espera;
}

base::Tarefa<void> esperarPainelMostrado(Construtor construtor, OpcoesDoPainelMostrado opcoes) {
  EsperaDoFechamento espera;
  mostrarPainel(construtor, std::move(opcoes), espera.aviso());
  co_await espera;
}

void marcarComoMoldura(GtkWidget* moldura) { g_object_set_data(G_OBJECT(moldura), "zerezi-moldura", GINT_TO_POINTER(1)); }

bool embutidaComMoldura(GtkWidget* contexto, bool embutida) {
  if (!embutida) return false;
  for (GtkWidget* w = contexto ? gtk_widget_get_parent(contexto) : nullptr; w; w = gtk_widget_get_parent(w))
    if (g_object_get_data(G_OBJECT(w), "zerezi-moldura")) return true;
  return false;
}

} // namespace zerezi::largura
