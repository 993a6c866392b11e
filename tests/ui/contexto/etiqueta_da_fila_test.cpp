// One queued prompt's label: its place, its position text and its menu.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "app/estado/familias/filas_do_estado.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/nucleo/familia.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "core/projetos/projetos.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/comum/laco.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/chat/fila/etiqueta_da_fila.hpp"

using namespace zerezi;
using namespace std::chrono_literals;
using teste::achar;

namespace {

struct Etiqueta : teste::EstadoTeste {
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override {
    teste::EstadoTeste::SetUp();
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_container_add(GTK_CONTAINER(janela), caixa);
    conversa = Conversation(NucleoDoEstado::newId(), "", "", "m", "t", 1, 1);
    base::rodar(nucleo(*estado).db.upsertConversation(conversa));
    nucleo(*estado).current = conversa;
    motorDeTurnos(*estado)._drenando.insert(conversa.id()); // busy: the queue waits
  }
  void TearDown() override {
    gtk_widget_destroy(janela);
    teste::girar(20ms);
    teste::EstadoTeste::TearDown();
  }
  // The label of the queue's prompt `i`, shown `largura` pixels wide.
  GtkWidget* mostrar(std::size_t i, bool compacto, int largura) {
    GtkWidget* e = EtiquetaDaFila(*estado, filasDoEstado(*estado).filaDe(conversa.id())[i], compacto);
    gtk_box_pack_start(GTK_BOX(caixa), e, FALSE, FALSE, 0);
    gtk_widget_set_size_request(caixa, largura, -1);
    gtk_window_resize(GTK_WINDOW(janela), largura, 100);
    gtk_widget_show_all(janela);
    EXPECT_TRUE(teste::esperarAte([&] { return gtk_widget_get_allocated_width(janela) == largura; }))
        << largura << " " << gtk_widget_get_allocated_width(janela);
    teste::girar(60ms);
    return e;
  }
  bool posicaoVisivel(GtkWidget* e) {
    GtkWidget* p = achar(e, "posicao-na-fila");
    return p && gtk_widget_get_visible(p);
  }
  GtkWidget* janela = nullptr;
  GtkWidget* caixa = nullptr;
  Conversation conversa{"x", "", "", "", "", 0, 0};
};

TEST_F(Etiqueta, ThePositionTextShowsOnlyOnAWideFullLabel) {
  for (const char* t : {"um", "dois", "tres"}) base::rodar(filasDoEstado(*estado)._enfileirar(conversa, t, {}));
  GtkWidget* terceira = mostrar(2, false, 600);
  EXPECT_EQ(teste::textoDe(achar(terceira, "lugar-na-fila")), "3");
  ASSERT_TRUE(teste::esperarAte([&] { return posicaoVisivel(terceira); }));
  EXPECT_EQ(teste::textoDe(achar(terceira, "posicao-na-fila")), "Na fila · 3");
  EXPECT_STREQ(gtk_widget_get_name(terceira),
               ("linha-fila-" + filasDoEstado(*estado).filaDe(conversa.id())[2].id()).c_str());
  gtk_widget_destroy(terceira);

  GtkWidget* primeira = mostrar(0, false, 600);
  EXPECT_EQ(teste::textoDe(achar(primeira, "posicao-na-fila")), "Próxima na fila");
  gtk_widget_destroy(primeira);

  GtkWidget* estreita = mostrar(1, false, 360);
  teste::girar(60ms);
  EXPECT_FALSE(posicaoVisivel(estreita));
  gtk_widget_destroy(estreita);

  GtkWidget* compacta = mostrar(1, true, 800);
  teste::girar(60ms);
  EXPECT_FALSE(posicaoVisivel(compacta));
}

TEST_F(Etiqueta, APromptWithOnlyAttachmentsTheRunNowButtonAndTheMenu) {
  base::rodar(filasDoEstado(*estado)._enfileirar(conversa, "", {ContentPart::image("image/png", "/tmp/foto.png")}));
  GtkWidget* e = mostrar(0, false, 600);
  EXPECT_EQ(teste::textoDe(achar(e, "texto-na-fila")), "Mensagem com anexos");
  const std::string id = filasDoEstado(*estado).filaDe(conversa.id())[0].id();
  GtkWidget* orientar = achar(e, "orientar-" + id);
  ASSERT_TRUE(orientar);
  EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(orientar)), "Orientar");

  GtkWidget* opcoes = achar(e, "fila-opcoes");
  gtk_button_clicked(GTK_BUTTON(opcoes));
  auto* menu = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(opcoes), "zerezi-menu"));
  ASSERT_TRUE(menu);
  for (const char* nome : {"fila-editar", "fila-lateral", "fila-desativar", "fila-mover-para-baixo",
                           "fila-cancelar-no-menu"})
    EXPECT_TRUE(achar(menu, nome)) << nome;
  // Pausing from the menu; the next menu offers to resume.
  gtk_button_clicked(GTK_BUTTON(achar(menu, "fila-desativar")));
  ASSERT_TRUE(teste::esperarAte([&] { 
    auto p = filasDoEstado(*estado).filaParadaDe(conversa.id());
    return p && p->motivo == MotivoDaParada::desativada;
   }));
  teste::girar(30ms);
  gtk_button_clicked(GTK_BUTTON(opcoes));
  menu = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(opcoes), "zerezi-menu"));
  ASSERT_TRUE(menu);
  EXPECT_TRUE(achar(menu, "fila-ativar"));
}

} // namespace
