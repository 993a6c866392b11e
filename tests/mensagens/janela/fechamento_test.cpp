#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <stdexcept>

#include "mensagens/janela/fechamento_janela_mensagens.hpp"
#include "tests/comum/laco.hpp"

using namespace zerezi;
using namespace std::chrono_literals;

namespace {

// A window that records what the guard asks of it.
struct JanelaFalsa {
  std::function<void(EventoDaJanela)> ouvinte;
  int ouvintesAtivos = 0;
  std::vector<bool> impedimentos;
  bool falharAoImpedir = false;

  AcessoDaJanela acesso() {
    AcessoDaJanela a;
    a.ouvir = [this](std::function<void(EventoDaJanela)> f) {
      ouvinte = std::move(f);
      ++ouvintesAtivos;
      return base::Ouvivel::Id(7);
    };
    a.deixarDeOuvir = [this](base::Ouvivel::Id id) {
      EXPECT_EQ(id, 7u);
      ouvinte = nullptr;
      --ouvintesAtivos;
    };
    a.impedirFechamento = [this](bool v) -> base::Tarefa<void> {
      impedimentos.push_back(v);
      if (falharAoImpedir && v) throw std::runtime_error("sem janela");
      co_return;
    };
    return a;
  }
};

struct Fechamento : ::testing::Test {
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }

  JanelaFalsa janela;
  int acoes = 0;
  std::unique_ptr<FechamentoJanelaMensagens> guarda = std::make_unique<FechamentoJanelaMensagens>(
      [this]() -> base::Tarefa<void> {
        ++acoes;
        co_await base::esperar(20ms);
      },
      janela.acesso());
};

} // namespace

TEST_F(Fechamento, EveryRequestSharesTheOneClosing) {
  base::rodar(guarda->proteger());
  ASSERT_TRUE(janela.ouvinte);
  EXPECT_EQ(janela.impedimentos, std::vector<bool>{true});

  // The window's close button, then two more requests, before the action ran.
  janela.ouvinte(EventoDaJanela::pedidoDeFechar);
  EXPECT_EQ(acoes, 0) << "the action runs from the main loop, not inside the request";
  EXPECT_TRUE(guarda->fechando());
  EXPECT_EQ(janela.ouvintesAtivos, 0) << "closing stops intercepting";
  auto a = guarda->encerrar();
  auto b = guarda->encerrar();
  base::rodar(std::move(a));
  base::rodar(std::move(b));
  EXPECT_EQ(acoes, 1);

  // After the closing, another request completes at once and runs nothing.
  base::rodar(guarda->encerrar());
  EXPECT_EQ(acoes, 1);
  // Protecting a closing window does nothing.
  base::rodar(guarda->proteger());
  EXPECT_EQ(janela.ouvintesAtivos, 0);
  teste::girar(20ms);
  EXPECT_EQ(janela.impedimentos, (std::vector<bool>{true, false}));
}

TEST_F(Fechamento, ClosingStartsEvenWhenNobodyAwaitsIt) {
  { auto ignorada = guarda->encerrar(); }
  ASSERT_TRUE(teste::esperarAte([&] { return acoes == 1; }));
}

TEST_F(Fechamento, AFailedProtectionIsUndoneAndRethrown) {
  janela.falharAoImpedir = true;
  EXPECT_THROW(base::rodar(guarda->proteger()), std::runtime_error);
  EXPECT_EQ(janela.ouvintesAtivos, 0);
  EXPECT_FALSE(guarda->protegido());
  // A second try may protect again.
  janela.falharAoImpedir = false;
  base::rodar(guarda->proteger());
  EXPECT_EQ(janela.ouvintesAtivos, 1);
  EXPECT_TRUE(guarda->protegido());
  base::rodar(guarda->proteger());
  EXPECT_EQ(janela.ouvintesAtivos, 1) << "already protected";
}

TEST_F(Fechamento, CtrlWInTheWindowClosesThroughTheSameClosing) {
  GtkWidget* w = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget* entrada = gtk_entry_new();
  gtk_container_add(GTK_CONTAINER(w), guarda->comAtalhos(entrada));
  gtk_widget_show_all(w);
  gtk_widget_grab_focus(entrada);

  auto tecla = [&](guint keyval, GdkModifierType mods) {
    GdkEvent* ev = gdk_event_new(GDK_KEY_PRESS);
    ev->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(w)));
    ev->key.keyval = keyval;
    ev->key.state = mods;
    ev->key.send_event = TRUE;
    gdk_event_set_device(ev, gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default())));
    gtk_widget_event(w, ev);
    gdk_event_free(ev);
  };
  tecla(GDK_KEY_w, GdkModifierType(0));
  teste::girar(30ms);
  EXPECT_EQ(acoes, 0) << "a plain w is typing";
  tecla(GDK_KEY_w, GDK_CONTROL_MASK);
  tecla(GDK_KEY_W, GDK_CONTROL_MASK);
  ASSERT_TRUE(teste::esperarAte([&] { return acoes == 1; }));
  teste::girar(50ms);
  EXPECT_EQ(acoes, 1);
  gtk_widget_destroy(w);
}

TEST_F(Fechamento, AGuardGoneBeforeItsActionRanNeverRunsIt) {
  { auto t = guarda->encerrar(); }
  guarda.reset();
  teste::girar(30ms);
  EXPECT_EQ(acoes, 0);
}
