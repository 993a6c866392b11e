#include "ui/habilidades/habilidades_page.hpp"

#include <atk/atk.h>
#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>

#include <memory>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/mcp/mcp.hpp"
#include "textos/idioma.hpp"
#include "ui/ajustes/paginas_dos_ajustes.hpp"
#include "ui/habilidades/aba_habilidades.hpp"
#include "ui/habilidades/estado_habilidades.hpp"
#include "ui/pecas/cabecalho_da_conta_extra.hpp"
#include "ui/pecas/miolo.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace pagina_do_hub {

constexpr int kLarguraDosRotulos = 420;
constexpr int kLarguraDoMiolo = 980;

void instalarEstilos() {
  static bool feito = false;
  if (feito) return;
  feito = gtk::instalarCss(
      ".habilidades-contagem { font-size: 11px; border-radius: 999px; padding: 0 7px;"
      " background-color: alpha(@theme_fg_color, 0.10); }");
}

EstadoHabilidades* estadoDe(GtkWidget* raiz) {
  return static_cast<EstadoHabilidades*>(g_object_get_data(G_OBJECT(raiz), "zerezi-estado-habilidades"));
}

void atualizar(EstadoHabilidades& e) { e.escopo.disparar(e.carregar(), "carregar habilidades"); }

GtkWidget* botaoAtualizar(EstadoHabilidades& e) {
  GtkWidget* b = gtk::botaoDeIcone("view-refresh-symbolic", "habilidades-atualizar", t("Atualizar"));
  atk_object_set_name(gtk_widget_get_accessible(b), t("Atualizar"));
  EstadoHabilidades* pe = &e;
  gtk::aoClicar(b, [pe] { atualizar(*pe); });
  return b;
}

GtkWidget* espera() {
  GtkWidget* s = gtk_spinner_new();
  gtk_widget_set_name(s, "habilidades-carregando");
  gtk_spinner_start(GTK_SPINNER(s));
  gtk_widget_set_halign(s, GTK_ALIGN_CENTER);
  gtk_widget_set_size_request(s, 32, 32);
  gtk_widget_set_margin_top(s, 24);
  atk_object_set_name(gtk_widget_get_accessible(s), t("Carregando"));
  gtk_widget_set_no_show_all(s, TRUE);
  return s;
}

// The tab bar: one toggle per tab (icon, label, count) driving the stack.
GtkWidget* barraDasAbas(EstadoHabilidades& e) {
  static const char* const kIcones[3] = {"application-x-addon-symbolic", "insert-link-symbolic",
                                         "network-workgroup-symbolic"};
  static const char* const kRotulos[3] = {"Habilidades", "Conexões", "MCP"};
  VistaDasAbas& v = *e.vista;
  GtkWidget* barra = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_widget_set_name(barra, "habilidades-seletor");
  GtkWidget* primeiro = nullptr;
  for (std::size_t i = 0; i < 3; ++i) {
    GtkWidget* b = primeiro ? gtk_radio_button_new_from_widget(GTK_RADIO_BUTTON(primeiro)) : gtk_radio_button_new(nullptr);
    if (!primeiro) primeiro = b;
    gtk_toggle_button_set_mode(GTK_TOGGLE_BUTTON(b), FALSE);
    gtk_widget_set_name(b, (std::string("habilidades-aba-botao-") + kAbasDoHub[i]).c_str());
    GtkWidget* dentro = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    gtk_box_pack_start(GTK_BOX(dentro), gtk_image_new_from_icon_name(kIcones[i], GTK_ICON_SIZE_MENU), FALSE, FALSE, 0);
    v.rotulos[i].texto = gtk_label_new(t(kRotulos[i]));
    gtk_label_set_ellipsize(GTK_LABEL(v.rotulos[i].texto), PANGO_ELLIPSIZE_END);
    gtk_label_set_single_line_mode(GTK_LABEL(v.rotulos[i].texto), TRUE);
    gtk_box_pack_start(GTK_BOX(dentro), v.rotulos[i].texto, FALSE, FALSE, 0);
    v.rotulos[i].contagem = gtk_label_new("0");
    gtk_widget_set_name(v.rotulos[i].contagem, (std::string("habilidades-contagem-") + kAbasDoHub[i]).c_str());
    gtk_style_context_add_class(gtk_widget_get_style_context(v.rotulos[i].contagem), "habilidades-contagem");
    gtk_box_pack_start(GTK_BOX(dentro), v.rotulos[i].contagem, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(b), dentro);
    atk_object_set_name(gtk_widget_get_accessible(b), (std::string(t(kRotulos[i])) + ": 0").c_str());
    v.rotulos[i].botao = b;
    g_object_set_data(G_OBJECT(b), "zerezi-aba", const_cast<char*>(kAbasDoHub[i]));
    g_signal_connect(b, "toggled", G_CALLBACK(+[](GtkToggleButton* b, gpointer d) {
                       auto* e = static_cast<EstadoHabilidades*>(d);
                       if (!gtk_toggle_button_get_active(b) || !e->vista || e->vista->trocandoAba) return;
                       gtk_stack_set_visible_child_name(GTK_STACK(e->vista->pilha),
                                                        static_cast<const char*>(g_object_get_data(G_OBJECT(b), "zerezi-aba")));
                     }),
                     &e);
    gtk_box_pack_start(GTK_BOX(barra), b, FALSE, FALSE, 0);
  }
  gtk_box_pack_end(GTK_BOX(barra), botaoAtualizar(e), FALSE, FALSE, 0);
  return barra;
}

// The stack moved (by the bar, a flow or a test): the bar follows.
void aoTrocarDeAba(GtkStack* pilha, GParamSpec*, gpointer d) {
  auto* e = static_cast<EstadoHabilidades*>(d);
  if (!e->vista) return;
  const char* nome = gtk_stack_get_visible_child_name(pilha);
  if (!nome) return;
  e->vista->trocandoAba = true;
  for (std::size_t i = 0; i < 3; ++i)
    if (std::string(nome) == kAbasDoHub[i])
      gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(e->vista->rotulos[i].botao), TRUE);
  e->vista->trocandoAba = false;
}

gboolean mostrarRotulos(gpointer d) {
  auto* fraca = static_cast<GWeakRef*>(d);
  if (auto* raiz = static_cast<GtkWidget*>(g_weak_ref_get(fraca))) {
    if (EstadoHabilidades* e = estadoDe(raiz); e && e->vista) {
      const bool largo = gtk_widget_get_allocated_width(raiz) >= kLarguraDosRotulos;
      for (auto& r : e->vista->rotulos)
        if (r.texto) gtk_widget_set_visible(r.texto, largo);
    }
    g_object_unref(raiz);
  }
  return G_SOURCE_REMOVE;
}

void aoMedir(GtkWidget* raiz, GdkRectangle* r, gpointer) {
  EstadoHabilidades* e = estadoDe(raiz);
  if (!e || !e->vista || !e->vista->rotulos[0].texto) return;
  const bool largo = r->width >= kLarguraDosRotulos;
  if (gtk_widget_get_visible(e->vista->rotulos[0].texto) == largo) return;
  // Not inside the allocation that showed the new width.
  auto* fraca = g_new0(GWeakRef, 1);
  g_weak_ref_init(fraca, raiz);
  g_idle_add_full(G_PRIORITY_HIGH_IDLE, mostrarRotulos, fraca, +[](gpointer d) {
    g_weak_ref_clear(static_cast<GWeakRef*>(d));
    g_free(d);
  });
}

gboolean repintarAgendado(gpointer d) {
  if (auto* raiz = static_cast<GtkWidget*>(g_weak_ref_get(static_cast<GWeakRef*>(d)))) {
    if (EstadoHabilidades* e = estadoDe(raiz); e && e->vista) {
      e->vista->repinturaAgendada = false;
      e->repintar();
    }
    g_object_unref(raiz);
  }
  return G_SOURCE_REMOVE;
}

// One repaint for the changes of one turn of the loop (a replaced text
// arrives as a deletion and an insertion), still before the next frame.
void repintarLogo(gpointer d) {
  auto* e = static_cast<EstadoHabilidades*>(d);
  if (!e->montada() || !e->vista || e->vista->repinturaAgendada) return;
  e->vista->repinturaAgendada = true;
  auto* fraca = g_new0(GWeakRef, 1);
  g_weak_ref_init(fraca, e->raiz);
  g_idle_add_full(G_PRIORITY_HIGH_IDLE, repintarAgendado, fraca, +[](gpointer d) {
    g_weak_ref_clear(static_cast<GWeakRef*>(d));
    g_free(d);
  });
}

} // namespace pagina_do_hub

GtkWidget* HabilidadesPage(AppState& estado, OpcoesHabilidadesPage opcoes) {
  using namespace pagina_do_hub;
  instalarEstilos();
  auto* e = new EstadoHabilidades(estado, std::move(opcoes));
  e->vista = std::make_shared<VistaDasAbas>();
  VistaDasAbas& v = *e->vista;
  v.buffer = gtk_entry_buffer_new(nullptr, 0);
  if (e->opcoes.busca) {
    v.buscaExterna = e->opcoes.busca;
    g_object_add_weak_pointer(G_OBJECT(v.buscaExterna), reinterpret_cast<gpointer*>(&v.buscaExterna));
  }

  GtkWidget* raiz;
  if (e->opcoes.categoriaFixa) {
    std::string aba = *e->opcoes.categoriaFixa;
    if (aba != "conexao" && aba != "mcp") aba = "habilidade";
    e->opcoes.categoriaFixa = aba;
    raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
    gtk_widget_set_name(raiz, "pagina-habilidades");
    GtkWidget* topo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    gtk_box_pack_end(GTK_BOX(topo), botaoAtualizar(*e), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(raiz), topo, FALSE, FALSE, 0);
    v.espera = espera();
    gtk_box_pack_start(GTK_BOX(raiz), v.espera, FALSE, FALSE, 0);
    GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
    gtk_widget_set_vexpand(rolagem, TRUE);
    GtkWidget* miolo = Miolo(criarCorpoDaAba(*e, aba), kLarguraDoMiolo);
    // A short tab starts at the top of a tall page, under the page's header.
    gtk_widget_set_valign(miolo, GTK_ALIGN_START);
    gtk_container_add(GTK_CONTAINER(rolagem), miolo);
    gtk_box_pack_start(GTK_BOX(raiz), rolagem, TRUE, TRUE, 0);
    v.conteudo = rolagem;
  } else {
    GtkWidget* corpo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
    gtk_box_pack_start(GTK_BOX(corpo), barraDasAbas(*e), FALSE, FALSE, 0);
    v.espera = espera();
    gtk_box_pack_start(GTK_BOX(corpo), v.espera, FALSE, FALSE, 0);
    v.pilha = gtk_stack_new();
    gtk_widget_set_name(v.pilha, "habilidades-abas");
    gtk_stack_set_homogeneous(GTK_STACK(v.pilha), FALSE);
    gtk_stack_set_transition_type(GTK_STACK(v.pilha), GTK_STACK_TRANSITION_TYPE_CROSSFADE);
    static const char* const kTitulos[3] = {"Habilidades", "Conexões", "MCP"};
    for (std::size_t i = 0; i < 3; ++i)
      gtk_stack_add_titled(GTK_STACK(v.pilha), criarCorpoDaAba(*e, kAbasDoHub[i]), kAbasDoHub[i], t(kTitulos[i]));
    gtk_box_pack_start(GTK_BOX(corpo), v.pilha, FALSE, FALSE, 0);
    v.conteudo = v.pilha;
    g_signal_connect(v.pilha, "notify::visible-child-name", G_CALLBACK(aoTrocarDeAba), e);
    raiz = conta_extra::pagina("pagina-habilidades", conta_extra::cabecalho(t("Habilidades"), e->opcoes.embutida),
                               Miolo(corpo, kLarguraDoMiolo));
    g_signal_connect(raiz, "size-allocate", G_CALLBACK(aoMedir), nullptr);
  }
  e->raiz = raiz;
  g_object_set_data_full(G_OBJECT(raiz), "zerezi-estado-habilidades", e,
                         [](gpointer d) { delete static_cast<EstadoHabilidades*>(d); });
  g_signal_connect(raiz, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                     auto* e = static_cast<EstadoHabilidades*>(d);
                     soltarVista(*e);
                     e->raiz = nullptr;
                   }),
                   e);
  // The pull to refresh of a touch list, from the keyboard.
  g_signal_connect(raiz, "key-press-event", G_CALLBACK(+[](GtkWidget*, GdkEventKey* k, gpointer d) -> gboolean {
                     if (k->keyval != GDK_KEY_F5) return FALSE;
                     atualizar(*static_cast<EstadoHabilidades*>(d));
                     return TRUE;
                   }),
                   e);

  v.ouvinteMcp = Mcp::instance().adicionarOuvinte([e] { e->repintar(); });
  if (e->opcoes.busca) {
    v.sinalDaBusca = g_signal_connect_swapped(v.buscaExterna, "changed", G_CALLBACK(repintarLogo), e);
  } else {
    g_signal_connect_swapped(v.buffer, "notify::text", G_CALLBACK(repintarLogo), e);
  }

  gtk_widget_show_all(raiz);
  if (v.pilha)
    gtk_stack_set_visible_child_name(GTK_STACK(v.pilha), kAbasDoHub[static_cast<std::size_t>(e->opcoes.abaInicial)]);
  e->repintar();
  atualizar(*e);
  return raiz;
}

GtkWidget* HabilidadesPage(AppState& estado, bool embutida, CarregadorDaLojaMcp carregarLoja) {
  OpcoesHabilidadesPage o;
  o.embutida = embutida;
  o.carregarLoja = std::move(carregarLoja);
  return HabilidadesPage(estado, std::move(o));
}

void instalarPaginaDeHabilidades() {
  PaginasDosAjustes::registrar("habilidades",
                               [](AppState& estado, bool embutida) { return HabilidadesPage(estado, embutida); });
}

} // namespace zerezi
