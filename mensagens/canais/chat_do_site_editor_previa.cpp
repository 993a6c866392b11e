#include <gtk/gtk.h>

#include <algorithm>

#include "mensagens/canais/chat_do_site_editor_privado.hpp"
#include "textos/idioma.hpp"
#include "ui/vista/estilo_local.hpp"

// The live preview beside the form (or in its own tab): how a visitor sees
// the chat with the values being edited, and the device, theme and language
// it assumes.
namespace zerezi::chat_do_site {

namespace chat_do_site_editor_previa_detalhe {

// A new preview per device, so switching starts it afresh with its window open.
void porPrevia(PaginaDoEditor& p, GtkWidget* lugar) {
  if (GtkWidget* velha = p.previa) {
    g_object_remove_weak_pointer(G_OBJECT(velha), reinterpret_cast<gpointer*>(&p.previa));
    p.previa = nullptr;
    gtk_widget_destroy(velha);
  }
  p.previa = PreviaDoChatSite(p.entradasDaPrevia());
  const std::string nome = std::string("chat-site-previa-") + (p.previaCelular ? "true" : "false");
  gtk_widget_set_name(p.previa, nome.c_str());
  gtk_widget_set_hexpand(p.previa, TRUE);
  g_object_set_data(G_OBJECT(p.previa), "chat-site-celular", GINT_TO_POINTER(p.previaCelular ? 1 : 2));
  g_object_add_weak_pointer(G_OBJECT(p.previa), reinterpret_cast<gpointer*>(&p.previa));
  gtk_box_pack_start(GTK_BOX(lugar), p.previa, FALSE, FALSE, 0);
  gtk_widget_show_all(p.previa);
}

// The preview fills the panel up to the form's width (the phone's or the
// computer's), centred by equal margins. Set after the allocation: a margin
// changed inside it would wait for the next one.
void aoMedirOLugar(GtkWidget* lugar, GdkRectangle* a, gpointer d) {
  auto* p = static_cast<PaginaDoEditor*>(d);
  if (!p->previa || gtk_widget_get_parent(p->previa) != lugar) return;
  const int maxima = p->previaCelular ? 390 : 760;
  const int sobra = std::max(0, a->width - maxima);
  if (gtk_widget_get_margin_start(p->previa) + gtk_widget_get_margin_end(p->previa) == sobra) return;
  g_object_set_data(G_OBJECT(p->previa), "chat-site-margem", GINT_TO_POINTER(sobra));
  g_idle_add_full(
      G_PRIORITY_HIGH_IDLE, +[](gpointer w) -> gboolean {
        auto* previa = static_cast<GtkWidget*>(w);
        const int sobra = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(previa), "chat-site-margem"));
        gtk_widget_set_margin_start(previa, sobra / 2);
        gtk_widget_set_margin_end(previa, sobra - sobra / 2);
        return G_SOURCE_REMOVE;
      },
      g_object_ref(p->previa), g_object_unref);
}

} // namespace chat_do_site_editor_previa_detalhe

GtkWidget* previaAoVivo(const Pagina& dono) {
  using namespace chat_do_site_editor_previa_detalhe;
  PaginaDoEditor* p = dono.get();
  EditorDoChatSite& e = p->e;
  GtkWidget* painel = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(painel, "chat-site-previa-painel");
  estiloLocal(painel, "background-color: shade(@theme_bg_color, 0.96);");

  GtkWidget* lista = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
  g_object_set(lista, "margin", 16, nullptr);
  gtk_box_pack_start(GTK_BOX(lista), secao(t("Prévia ao vivo")), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(lista), nota(t("Como o visitante vê, sem enviar nada.")), FALSE, FALSE, 0);

  GtkWidget* escolhas = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_box_pack_start(
      GTK_BOX(escolhas),
      segmentos(
          e, "chat-site-previa-aparelho", {{"false", t("Computador")}, {"true", t("Celular")}},
          [p] { return std::string(p->previaCelular ? "true" : "false"); },
          [p](const std::string& v) { p->previaCelular = v == "true"; }),
      FALSE, FALSE, 0);
  gtk_box_pack_start(
      GTK_BOX(escolhas),
      segmentos(
          e, "chat-site-previa-tema", {{"claro", t("Claro")}, {"escuro", t("Escuro")}}, [p] { return p->previaTema; },
          [p](const std::string& v) { p->previaTema = v; }),
      FALSE, FALSE, 0);
  // The languages' own names, in every interface language.
  GtkWidget* idioma = opcoesProntas(
      e, t("Idioma"), [p] { return p->idiomaDaPrevia(); },
      {{"pt", "Português"}, {"en", "English"}, {"es", "Español"}, {"ja", "日本語"}},
      [p](const std::string& v) { p->previaIdioma = v.empty() ? "pt" : v; }, "chat-site-previa-idioma");
  gtk_widget_set_valign(idioma, GTK_ALIGN_END);
  auto liberar = [p, idioma] { gtk_widget_set_sensitive(idioma, p->idioma == "auto"); };
  liberar();
  e.aoAtualizar(idioma, liberar);
  gtk_box_pack_start(GTK_BOX(escolhas), idioma, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(lista), escolhas, FALSE, FALSE, 0);

  GtkWidget* lugar = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(lugar, "chat-site-previa-lugar");
  porPrevia(*p, lugar);
  g_signal_connect(lugar, "size-allocate", G_CALLBACK(aoMedirOLugar), p);
  e.aoAtualizar(lugar, [p, lugar] {
    const int quer = p->previaCelular ? 1 : 2;
    if (!p->previa || GPOINTER_TO_INT(g_object_get_data(G_OBJECT(p->previa), "chat-site-celular")) != quer)
      porPrevia(*p, lugar);
  });
  gtk_box_pack_start(GTK_BOX(lista), lugar, FALSE, FALSE, 0);

  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_widget_set_name(rolagem, "chat-site-previa-ao-vivo");
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC);
  gtk_widget_set_vexpand(rolagem, TRUE);
  gtk_container_add(GTK_CONTAINER(rolagem), lista);
  gtk_box_pack_start(GTK_BOX(painel), rolagem, TRUE, TRUE, 0);
  return painel;
}

} // namespace zerezi::chat_do_site
