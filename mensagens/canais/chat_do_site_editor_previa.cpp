#include <gtk/gtk.h>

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
  gtk_widget_set_halign(p.previa, GTK_ALIGN_CENTER);
  g_object_set_data(G_OBJECT(p.previa), "chat-site-celular", GINT_TO_POINTER(p.previaCelular ? 1 : 2));
  g_object_add_weak_pointer(G_OBJECT(p.previa), reinterpret_cast<gpointer*>(&p.previa));
  gtk_box_pack_start(GTK_BOX(lugar), p.previa, FALSE, FALSE, 0);
  gtk_widget_show_all(p.previa);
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
  gtk_widget_set_halign(lugar, GTK_ALIGN_CENTER);
  porPrevia(*p, lugar);
  e.aoAtualizar(lugar, [p, lugar] {
    const int quer = p->previaCelular ? 1 : 2;
    if (!p->previa || GPOINTER_TO_INT(g_object_get_data(G_OBJECT(p->previa), "chat-site-celular")) != quer)
      porPrevia(*p, lugar);
  });
  p->lugarDaPrevia = lugar;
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
