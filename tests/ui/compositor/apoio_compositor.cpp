#include "tests/ui/compositor/apoio_compositor.hpp"

#include <chrono>

#include "app/estado/familias/operacoes_da_biblioteca.hpp"
#include "app/estado/familias/provedores.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "data/banco/db.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "data/registros/provider_profile.hpp"
#include "tests/comum/laco.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/chat/chat_page.hpp"

using namespace std::chrono_literals;

namespace teste {

void PaginaComCompositor::SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }

void PaginaComCompositor::SetUp() {
  EstadoTeste::SetUp();
  provedoresEMotores(*estado).providers.push_back(zerezi::ProviderProfile("p1"));
  conversa = gravarConversa("Conversa", zerezi::NucleoDoEstado::nowMs());
  base::rodar(db->upsertMessage(zerezi::Message("m1", conversa->id(), "user", {zerezi::ContentPart::text("oi")},
                                                zerezi::NucleoDoEstado::nowMs(), zerezi::NucleoDoEstado::nowMs())));
}

void PaginaComCompositor::abrirPagina(int largura) {
  base::rodar(operacoesDaBiblioteca(*estado).openConversation(conversa->id()));
  janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(janela), largura, 700);
  pagina = zerezi::ChatPage(*estado);
  gtk_container_add(GTK_CONTAINER(janela), pagina);
  gtk_widget_show_all(janela);
  girar(60ms);
}

void PaginaComCompositor::TearDown() {
  if (janela) gtk_widget_destroy(janela);
  girar(20ms);
  EstadoTeste::TearDown();
}

GtkWidget* PaginaComCompositor::campo() { return achar(pagina, "compositor-texto"); }

std::string PaginaComCompositor::textoDoCampo() {
  GtkTextBuffer* b = gtk_text_view_get_buffer(GTK_TEXT_VIEW(campo()));
  GtkTextIter i, f;
  gtk_text_buffer_get_bounds(b, &i, &f);
  char* s = gtk_text_buffer_get_text(b, &i, &f, FALSE);
  std::string r = s;
  g_free(s);
  return r;
}

void PaginaComCompositor::digitar(const std::string& texto) {
  gtk_widget_grab_focus(campo());
  GtkTextBuffer* b = gtk_text_view_get_buffer(GTK_TEXT_VIEW(campo()));
  gtk_text_buffer_set_text(b, texto.c_str(), -1);
  GtkTextIter fim;
  gtk_text_buffer_get_end_iter(b, &fim);
  gtk_text_buffer_place_cursor(b, &fim);
  girar(30ms);
}

void PaginaComCompositor::tecla(guint valor, guint modificadores) {
  gtk_widget_grab_focus(campo());
  GdkEvent* e = gdk_event_new(GDK_KEY_PRESS);
  e->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(campo())));
  e->key.send_event = TRUE;
  e->key.keyval = valor;
  e->key.state = modificadores;
  e->key.time = GDK_CURRENT_TIME;
  gdk_event_set_device(e, gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default())));
  GdkKeymapKey* chaves = nullptr;
  gint n = 0;
  if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gdk_display_get_default()), valor, &chaves, &n) && n)
    e->key.hardware_keycode = static_cast<guint16>(chaves[0].keycode);
  g_free(chaves);
  gtk_widget_event(campo(), e);
  gdk_event_free(e);
  girar(20ms);
}

void PaginaComCompositor::clicar(const std::string& nome) {
  GtkWidget* w = achar(janela, nome);
  ASSERT_NE(w, nullptr) << nome;
  gtk_button_clicked(GTK_BUTTON(w));
  girar(30ms);
}

} // namespace teste
