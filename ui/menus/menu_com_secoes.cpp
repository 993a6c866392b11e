#include "ui/menus/menu_com_secoes.hpp"

#include <gtk/gtk.h>

#include <memory>

#include "ui/menus/espera_do_fechamento.hpp"
#include "ui/menus/largura.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi::detalhe_do_menu {

namespace {

using largura::Ponto;

constexpr const char* kCss = R"(
menu.zerezi-menu label.rotulo { font-size: 13.5px; }
menu.zerezi-menu label.dica { font-size: 11.5px; opacity: 0.7; }
menu.zerezi-menu label.titulo-da-secao { font-size: 11.5px; font-weight: 700; }
menu.zerezi-menu menuitem.marcado image.icone, menu.zerezi-menu image.marca { color: @theme_selected_bg_color; }
menu.zerezi-menu menuitem.marcado label.rotulo { font-weight: 600; }
menu.zerezi-menu menuitem.perigo image.icone, menu.zerezi-menu menuitem.perigo label.rotulo { color: @error_color; }
)";

void instalarEstilo() {
  static bool instalado = false;
  if (!instalado) instalado = gtk::instalarCss(kCss);
}

GtkWidget* rotulo(const std::string& texto, const char* classe) {
  GtkWidget* l = gtk_label_new(texto.c_str());
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  gtk_style_context_add_class(gtk_widget_get_style_context(l), classe);
  return l;
}

GtkWidget* linhaDe(const Entrada& e) {
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  GtkWidget* icone = gtk_image_new_from_icon_name(e.icone.c_str(), GTK_ICON_SIZE_MENU);
  gtk_image_set_pixel_size(GTK_IMAGE(icone), 17);
  gtk_style_context_add_class(gtk_widget_get_style_context(icone), "icone");
  gtk_widget_set_margin_end(icone, 11);
  gtk_box_pack_start(GTK_BOX(linha), icone, FALSE, FALSE, 0);
  GtkWidget* r = rotulo(e.rotulo, "rotulo");
  gtk_label_set_line_wrap(GTK_LABEL(r), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(r), 40);
  gtk_box_pack_start(GTK_BOX(linha), r, TRUE, TRUE, 0);
  if (e.dica) {
    GtkWidget* d = rotulo(*e.dica, "dica");
    gtk_widget_set_margin_start(d, 18);
    gtk_box_pack_start(GTK_BOX(linha), d, FALSE, FALSE, 0);
  }
  if (e.marcado) {
    // The same slot whether selected or not, so the labels line up.
    GtkWidget* vaga = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    gtk_widget_set_name(vaga, "vaga-da-marca");
    gtk_widget_set_size_request(vaga, 24, -1);
    if (*e.marcado) {
      GtkWidget* marca = gtk_image_new_from_icon_name("object-select-symbolic", GTK_ICON_SIZE_MENU);
      gtk_image_set_pixel_size(GTK_IMAGE(marca), 18);
      gtk_style_context_add_class(gtk_widget_get_style_context(marca), "marca");
      gtk_box_set_center_widget(GTK_BOX(vaga), marca);
    }
    gtk_box_pack_end(GTK_BOX(linha), vaga, FALSE, FALSE, 0);
  }
  return linha;
}

struct EstadoDoMenu {
  std::optional<std::size_t> escolhido;
};

void aoEscolher(GtkMenuItem* item, gpointer) {
  auto* estado = static_cast<std::shared_ptr<EstadoDoMenu>*>(g_object_get_data(G_OBJECT(item), "zerezi-estado"));
  if (estado) (*estado)->escolhido = std::size_t(GPOINTER_TO_SIZE(g_object_get_data(G_OBJECT(item), "zerezi-indice")));
}

// A right click just outside the entries still belongs to the menu: it stays open.
gboolean naMargem(GtkWidget* menu, GdkEventButton* e, gpointer) {
  if (e->button != GDK_BUTTON_SECONDARY) return FALSE;
  GtkWidget* topo = gtk_widget_get_toplevel(menu);
  GdkWindow* g = topo ? gtk_widget_get_window(topo) : nullptr;
  if (!g) return FALSE;
  int ox = 0, oy = 0;
  gdk_window_get_origin(g, &ox, &oy);
  const bool naJanela = e->x_root >= ox && e->y_root >= oy && e->x_root < ox + gdk_window_get_width(g) &&
                        e->y_root < oy + gdk_window_get_height(g);
  return !naJanela && largura::dentroDoMenu(largura::retangulosDoMenuAberto(), {e->x_root, e->y_root});
}

GtkWidget* construir(const std::vector<Secao>& secoes, const std::shared_ptr<EstadoDoMenu>& estado) {
  GtkWidget* menu = gtk_menu_new();
  gtk_widget_set_name(menu, "menu-com-secoes");
  gtk_style_context_add_class(gtk_widget_get_style_context(menu), "zerezi-menu");
  std::size_t indice = 0;
  bool primeira = true;
  for (const auto& s : secoes) {
    if (s.entradas.empty()) continue;
    if (!primeira) {
      GtkWidget* divisor = gtk_separator_menu_item_new();
      gtk_widget_set_size_request(divisor, -1, 9);
      gtk_menu_shell_append(GTK_MENU_SHELL(menu), divisor);
    }
    primeira = false;
    if (s.titulo) {
      GtkWidget* t = gtk_menu_item_new();
      gtk_widget_set_name(t, "menu-titulo-da-secao");
      gtk_widget_set_size_request(t, -1, 28);
      gtk_container_add(GTK_CONTAINER(t), largura::MarcaDeMenuAberto::criar(rotulo(*s.titulo, "titulo-da-secao")));
      gtk_widget_set_sensitive(t, FALSE);
      gtk_menu_shell_append(GTK_MENU_SHELL(menu), t);
    }
    for (const auto& e : s.entradas) {
      GtkWidget* item = gtk_menu_item_new();
      if (e.chave) gtk_widget_set_name(item, e.chave->c_str());
      gtk_widget_set_size_request(item, -1, 40);
      auto* ctx = gtk_widget_get_style_context(item);
      if (e.perigo) gtk_style_context_add_class(ctx, "perigo");
      if (e.marcado.value_or(false)) gtk_style_context_add_class(ctx, "marcado");
      gtk_container_add(GTK_CONTAINER(item), largura::MarcaDeMenuAberto::criar(linhaDe(e)));
      g_object_set_data(G_OBJECT(item), "zerezi-indice", GSIZE_TO_POINTER(indice));
      g_object_set_data_full(G_OBJECT(item), "zerezi-estado", new std::shared_ptr<EstadoDoMenu>(estado),
                             [](gpointer d) { delete static_cast<std::shared_ptr<EstadoDoMenu>*>(d); });
      g_signal_connect(item, "activate", G_CALLBACK(aoEscolher), nullptr);
      gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
      ++indice;
    }
  }
  g_signal_connect(menu, "button-press-event", G_CALLBACK(naMargem), nullptr);
  g_signal_connect(menu, "button-release-event", G_CALLBACK(naMargem), nullptr);
  return menu;
}

base::Tarefa<std::optional<std::size_t>> mostrar(GtkWidget* contexto, Ponto p, std::vector<Secao> secoes) {
  GtkWidget* topo = contexto ? gtk_widget_get_toplevel(contexto) : nullptr;
  GdkWindow* janela = GTK_IS_WINDOW(topo) ? gtk_widget_get_window(topo) : nullptr;
  if (!janela) co_return std::nullopt;
  instalarEstilo();
  auto estado = std::make_shared<EstadoDoMenu>();
  GtkWidget* menu = construir(secoes, estado);
  g_object_ref_sink(menu);
  largura::EsperaDoFechamento espera;
  // The choice's "activate" comes right after "deactivate", before the
  // waiting task resumes from the loop.
  auto* aviso = new std::function<void()>(espera.aviso());
  g_object_set_data_full(G_OBJECT(menu), "zerezi-aviso", aviso, [](gpointer d) {
    auto* f = static_cast<std::function<void()>*>(d);
    (*f)();
    delete f;
  });
  auto fechou = G_CALLBACK(+[](GtkWidget* m, gpointer) {
    if (auto* f = static_cast<std::function<void()>*>(g_object_get_data(G_OBJECT(m), "zerezi-aviso"))) (*f)();
  });
  g_signal_connect(menu, "deactivate", fechou, nullptr);
  g_signal_connect(menu, "destroy", fechou, nullptr);
  gtk_menu_attach_to_widget(GTK_MENU(menu), contexto, nullptr);
  gtk_widget_show_all(menu);
  GdkRectangle r{int(p.x), int(p.y), 1, 1};
  GdkEvent* atual = gtk_get_current_event();
  gtk_menu_popup_at_rect(GTK_MENU(menu), janela, &r, GDK_GRAVITY_NORTH_WEST, GDK_GRAVITY_NORTH_WEST, atual);
  if (atual) gdk_event_free(atual);
  // Gone with the awaiting task too.
  struct Dono {
    GtkWidget* menu;
    ~Dono() {
      gtk_widget_destroy(menu);
      g_object_unref(menu);
    }
  } dono{menu};
  if (gtk_widget_get_mapped(menu)) co_await espera;
  co_return estado->escolhido;
}

bool semEntradas(const std::vector<Secao>& secoes) {
  for (const auto& s : secoes)
    if (!s.entradas.empty()) return false;
  return true;
}

} // namespace

base::Tarefa<std::optional<std::size_t>> abrir(GtkWidget* contexto, Ponto posicao, std::vector<Secao> secoes) {
  if (semEntradas(secoes)) co_return std::nullopt;
  // Made before the wait: g++ 12 destroys a closure built inside a
  // co_await expression twice.
  auto menu = largura::menuQueReabre<std::size_t>([&] { return mostrar(contexto, posicao, std::move(secoes)); });
  co_return co_await std::move(menu);
}

base::Tarefa<std::optional<std::size_t>> abrirNoControle(GtkWidget* controle, std::vector<Secao> secoes) {
  if (semEntradas(secoes) || !controle || !gtk_widget_get_realized(controle) || !gtk_widget_get_mapped(controle))
    co_return std::nullopt;
  GtkWidget* topo = gtk_widget_get_toplevel(controle);
  int x = 0, y = 0;
  if (!GTK_IS_WINDOW(topo) ||
      !gtk_widget_translate_coordinates(controle, topo, 0, gtk_widget_get_allocated_height(controle), &x, &y))
    co_return std::nullopt;
  co_return co_await abrir(controle, Ponto{double(x), double(y)}, std::move(secoes));
}

} // namespace zerezi::detalhe_do_menu
