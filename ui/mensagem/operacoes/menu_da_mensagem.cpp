#include "ui/mensagem/operacoes/menu_da_mensagem.hpp"

#include <gtk/gtk.h>

#include <cstdint>
#include <vector>

#include "app/chat/mensagem/menu_da_mensagem.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/message.hpp"
#include "textos/idioma.hpp"
#include "ui/avisos_na_tela/aviso_de_copia.hpp"
#include "ui/avisos_na_tela/esconder_avisos.hpp"

namespace zerezi {

namespace {

// What a menu needs after the user chose: the view may be gone and the
// account may have changed meanwhile.
struct PedidoDoMenu {
  AlvoDoMenu alvo;
  std::string conversa;
  std::string id;
  std::vector<std::string> links;
  std::int64_t conta = 0;
  GdkRectangle ponto{};
  GtkWidget* janela = nullptr; // the toplevel the point is relative to

  bool vivo() const { return !alvo.vida.expired(); }
  bool mesmaConta() const { return nucleo(*alvo.estado).store.geracaoDaConta() == conta; }
};

GtkWidget* itemDoMenu(const char* icone, const std::string& rotulo, bool perigo) {
  GtkWidget* item = gtk_menu_item_new();
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_box_pack_start(GTK_BOX(linha), gtk_image_new_from_icon_name(icone, GTK_ICON_SIZE_MENU), FALSE, FALSE, 0);
  GtkWidget* l = gtk_label_new(nullptr);
  if (perigo) {
    char* mk = g_markup_printf_escaped("<span foreground=\"#b3261e\">%s</span>", rotulo.c_str());
    gtk_label_set_markup(GTK_LABEL(l), mk);
    g_free(mk);
  } else {
    gtk_label_set_text(GTK_LABEL(l), rotulo.c_str());
  }
  gtk_box_pack_start(GTK_BOX(linha), l, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(item), linha);
  return item;
}

// Before the view is on screen there is no point to pop up at and a menu
// would never show nor close; nothing is created then.
bool menuPodeAparecer(GtkWidget* ancora) {
  GtkWidget* topo = gtk_widget_get_toplevel(ancora);
  return gtk_widget_get_mapped(ancora) && GTK_IS_WINDOW(topo) && gtk_widget_get_window(topo);
}

// Shows `menu` at the request's point; the menu is destroyed once closed, or
// at once when it could not show (no window, or the grab was refused).
void mostrar(GtkWidget* menu, const PedidoDoMenu& p, GtkWidget* ancora) {
  gtk_widget_show_all(menu);
  gtk_menu_attach_to_widget(GTK_MENU(menu), ancora, nullptr);
  g_signal_connect(menu, "deactivate", G_CALLBACK(+[](GtkMenuShell* m, gpointer) {
                     g_idle_add(
                         [](gpointer m) -> gboolean {
                           gtk_widget_destroy(GTK_WIDGET(m));
                           return FALSE;
                         },
                         m);
                   }),
                   nullptr);
  if (GdkWindow* w = p.janela ? gtk_widget_get_window(p.janela) : nullptr)
    gtk_menu_popup_at_rect(GTK_MENU(menu), w, &p.ponto, GDK_GRAVITY_NORTH_WEST, GDK_GRAVITY_NORTH_WEST, nullptr);
  if (!gtk_widget_get_visible(menu)) gtk_widget_destroy(menu);
}

void copiarTexto(GtkWidget* origem, const std::string& texto) {
  GtkClipboard* c = gtk_widget_get_clipboard(origem, GDK_SELECTION_CLIPBOARD);
  gtk_clipboard_set_text(c, texto.c_str(), int(texto.size()));
}

void copiarLink(std::shared_ptr<PedidoDoMenu> p, const std::string& link) {
  if (p->vivo() && p->mesmaConta()) copiarTexto(p->alvo.vista, link);
}

// Attached to the view: the button the first menu came from may be gone.
void menuDosLinks(std::shared_ptr<PedidoDoMenu> p) {
  if (!menuPodeAparecer(p->alvo.vista)) return;
  GtkWidget* menu = gtk_menu_new();
  gtk_widget_set_name(menu, "menu-dos-links");
  for (const auto& link : p->links) {
    GtkWidget* item = itemDoMenu("insert-link-symbolic", link, false);
    gtk_widget_set_name(item, "menu-link");
    g_object_set_data_full(G_OBJECT(item), "link", g_strdup(link.c_str()), g_free);
    g_object_set_data_full(G_OBJECT(item), "pedido", new std::shared_ptr<PedidoDoMenu>(p),
                           [](gpointer d) { delete static_cast<std::shared_ptr<PedidoDoMenu>*>(d); });
    g_signal_connect(item, "activate", G_CALLBACK(+[](GtkMenuItem* mi, gpointer) {
                       auto p = *static_cast<std::shared_ptr<PedidoDoMenu>*>(g_object_get_data(G_OBJECT(mi), "pedido"));
                       copiarLink(p, static_cast<const char*>(g_object_get_data(G_OBJECT(mi), "link")));
                     }),
                     nullptr);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
  }
  mostrar(menu, *p, p->alvo.vista);
}

void perguntarSeApaga(std::shared_ptr<PedidoDoMenu> p) {
  GtkWidget* topo = gtk_widget_get_toplevel(p->alvo.vista);
  GtkWidget* d = gtk_message_dialog_new(GTK_IS_WINDOW(topo) ? GTK_WINDOW(topo) : nullptr, GTK_DIALOG_MODAL,
                                        GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s", t("Apagar mensagem?"));
  gtk_widget_set_name(d, "dialogo-apagar-mensagem");
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(d), "%s", t("Esta mensagem sai da conversa e não volta."));
  gtk_dialog_add_button(GTK_DIALOG(d), t("Cancelar"), GTK_RESPONSE_CANCEL);
  GtkWidget* apagar = gtk_dialog_add_button(GTK_DIALOG(d), t("Apagar"), GTK_RESPONSE_ACCEPT);
  gtk_style_context_add_class(gtk_widget_get_style_context(apagar), "destructive-action");
  g_object_set_data_full(G_OBJECT(d), "pedido", new std::shared_ptr<PedidoDoMenu>(p),
                         [](gpointer x) { delete static_cast<std::shared_ptr<PedidoDoMenu>*>(x); });
  g_signal_connect(d, "response", G_CALLBACK(+[](GtkDialog* dlg, int resposta, gpointer) {
                     auto p = *static_cast<std::shared_ptr<PedidoDoMenu>*>(g_object_get_data(G_OBJECT(dlg), "pedido"));
                     gtk_widget_destroy(GTK_WIDGET(dlg));
                     if (resposta == GTK_RESPONSE_ACCEPT && p->vivo() && p->mesmaConta() && p->alvo.aoAgir)
                       p->alvo.aoAgir("delete");
                   }),
                   nullptr);
  gtk_widget_show_all(d);
}

void escolher(std::shared_ptr<PedidoDoMenu> p, const std::string& valor) {
  if (!p->mesmaConta()) return;
  if (valor == "copy") {
    if (p->vivo()) copiarMensagem(p->alvo.vista, p->alvo.textoParaCopiar);
  } else if (valor == "copy_link") {
    if (!p->vivo() || p->links.empty()) return;
    if (p->links.size() == 1)
      copiarLink(p, p->links.front());
    else
      menuDosLinks(p);
  } else if (valor == "fixar_pessoal") {
    base::disparar(alternarMensagemFixada(*p->alvo.estado, p->conversa, p->id), "fixar a mensagem");
  } else if (valor == "delete") {
    if (p->vivo()) perguntarSeApaga(p);
  } else if (p->alvo.aoAgir) {
    p->alvo.aoAgir(valor);
  }
}

} // namespace

void copiarMensagem(GtkWidget* origem, const std::string& texto) {
  copiarTexto(origem, texto);
  esconderAvisos(origem);
  snackBarDeCopia(origem, t("Copiado"));
}

void abrirMenuDaMensagem(AlvoDoMenu alvo, const Message& m, GtkWidget* ancora, double x, double y, bool ehDoUsuario) {
  if (!menuPodeAparecer(ancora)) return;
  auto p = std::make_shared<PedidoDoMenu>();
  p->conta = nucleo(*alvo.estado).store.geracaoDaConta();
  p->conversa = m.conversationId;
  p->id = m.id();
  p->links = linksDaMensagemPessoal(alvo.textoParaCopiar);
  p->alvo = std::move(alvo);
  p->janela = gtk_widget_get_toplevel(ancora);
  int px = 0, py = 0;
  if (x < 0 || y < 0) {
    GtkAllocation a;
    gtk_widget_get_allocation(ancora, &a);
    py = a.height;
  } else {
    px = int(x);
    py = int(y);
  }
  gtk_widget_translate_coordinates(ancora, p->janela, px, py, &p->ponto.x, &p->ponto.y);
  p->ponto.width = p->ponto.height = 1;

  const bool fixada = nucleo(*p->alvo.estado).store.mensagensFixadas(p->conversa).count(p->id) > 0;
  GtkWidget* menu = gtk_menu_new();
  gtk_widget_set_name(menu, "menu-da-mensagem");
  for (const auto& e : entradasDoMenuDaMensagem({.ehDoUsuario = ehDoUsuario, .temLink = !p->links.empty(),
                                                 .fixada = fixada})) {
    GtkWidget* item = itemDoMenu(e.icone.c_str(), e.rotulo, e.perigo);
    gtk_widget_set_name(item, ("menu-" + e.valor).c_str());
    g_object_set_data_full(G_OBJECT(item), "valor", g_strdup(e.valor.c_str()), g_free);
    g_object_set_data_full(G_OBJECT(item), "pedido", new std::shared_ptr<PedidoDoMenu>(p),
                           [](gpointer d) { delete static_cast<std::shared_ptr<PedidoDoMenu>*>(d); });
    g_signal_connect(item, "activate", G_CALLBACK(+[](GtkMenuItem* mi, gpointer) {
                       auto p = *static_cast<std::shared_ptr<PedidoDoMenu>*>(g_object_get_data(G_OBJECT(mi), "pedido"));
                       const std::string valor = static_cast<const char*>(g_object_get_data(G_OBJECT(mi), "valor"));
                       escolher(p, valor);
                     }),
                     nullptr);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
  }
  mostrar(menu, *p, ancora);
}

} // namespace zerezi
