// The VTE screen buffer: made only when first shown, replaying what came
// before, and answering the terminal's callbacks.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>

#include "tests/comum/laco.hpp"
#include "ui/terminal/emulador_na_tela.hpp"

namespace {

using namespace std::chrono_literals;
using zerezi::EmuladorNaTela;

class EmuladorVte : public ::testing::Test {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
};

TEST_F(EmuladorVte, KeepsTheTextInMemoryUntilShownThenReplaysItIntoTheWidget) {
  EmuladorNaTela e;
  e.escrever("\x1b[32mverde\x1b[0m\r\nsegunda");
  e.escrever(" linha\r\n");
  EXPECT_FALSE(e.temWidget()) << "no emulator before a view asks for it";
  EXPECT_EQ(e.ultimasLinhas(2), (std::vector<std::string>{"segunda linha", ""}));

  GtkWidget* w = e.widget();
  ASSERT_NE(w, nullptr) << "the emulator plug-in opens";
  EXPECT_EQ(e.widget(), w);
  EXPECT_EQ(e.colunas(), 80);
  EXPECT_EQ(e.linhas(), 24);
  e.escrever("terceira\r\n");
  const std::vector<std::string> esperadas{"verde", "segunda linha", "terceira", ""};
  EXPECT_EQ(e.ultimasLinhas(4), esperadas) << "at once, while the widget has not drawn it yet";
  EXPECT_TRUE(teste::esperarAte([&] { return e.linhasNaTela(4) == esperadas; }, 10s));

  e.limpar();
  e.escrever("depois");
  EXPECT_EQ(e.ultimasLinhas(3), (std::vector<std::string>{"depois"}));
  auto telaLimpa = [&] {
    const auto l = e.linhasNaTela(1000);
    return !l.empty() && l.back() == "depois" && std::count(l.begin(), l.end(), "verde") == 0;
  };
  EXPECT_TRUE(teste::esperarAte(telaLimpa, 2s)) << "the scrollback went with the screen: "
                                                << ::testing::PrintToString(e.linhasNaTela(30));
}

TEST_F(EmuladorVte, ALongHistoryIsReplayedFromALineBoundary) {
  EmuladorNaTela e;
  // Rows of 79 characters, one screen row each: 512 KiB is about 6,500 of them with their line breaks.
  for (std::size_t i = 0; i < 2 * EmuladorNaTela::kCaudaMaxima / 80; ++i)
    e.escrever(std::string(5, 'a' + static_cast<char>(i % 26)) + std::string(74, '.') + "\r\n");
  e.escrever("fim\r\n");
  ASSERT_NE(e.widget(), nullptr);
  std::vector<std::string> linhas;
  ASSERT_TRUE(teste::esperarAte([&] {
    linhas = e.linhasNaTela(20000);
    return linhas.size() > 2 && linhas[linhas.size() - 2] == "fim";
  }, 20s)) << "the replay reaches its end; a loaded machine is slow, not wrong";
  std::erase(linhas, std::string());
  EXPECT_NEAR(static_cast<double>(linhas.size()), EmuladorNaTela::kCaudaMaxima / 81.0, 2.0);
  for (std::size_t i = 0; i + 1 < linhas.size(); ++i) ASSERT_EQ(linhas[i].size(), 79u) << "whole lines only: " << i;
}

TEST_F(EmuladorVte, AFloodReachesTheWidgetInStepsWholeAndInOrder) {
  EmuladorNaTela e;
  ASSERT_NE(e.widget(), nullptr);
  // 3 MiB, two-byte characters throughout so that a slice cut inside one
  // would show as a broken line.
  std::string enchente;
  for (int i = 0; enchente.size() < 3u * 1024 * 1024; ++i) enchente += "ação " + std::to_string(i) + "\r\n";
  const int ultima = [&] {
    const auto fim = enchente.rfind("ação ", enchente.size() - 3);
    return std::stoi(enchente.substr(fim + 6));
  }();
  // VTE takes in all it was fed at each round it draws: the most any round
  // may add is one slice, in bytes of the flood from the last line drawn.
  std::vector<std::size_t> fimDaLinha;
  for (std::size_t p = enchente.find('\n'); p != std::string::npos; p = enchente.find('\n', p + 1))
    fimDaLinha.push_back(p + 1);
  struct Voltas {
    EmuladorNaTela* e;
    const std::vector<std::size_t>* fimDaLinha;
    std::size_t desenhado = 0, maiorVolta = 0, voltas = 0;
  } voltas{&e, &fimDaLinha};
  g_signal_connect(e.widget(), "contents-changed", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                     auto* v = static_cast<Voltas*>(d);
                     const auto l = v->e->linhasNaTela(2);
                     if (l.empty() || l.front().rfind("ação ", 0) != 0) return;
                     const std::size_t fim = (*v->fimDaLinha)[std::stoul(l.front().substr(6))];
                     v->maiorVolta = std::max(v->maiorVolta, fim - v->desenhado);
                     v->desenhado = fim;
                     ++v->voltas;
                   }),
                   &voltas);
  // In 64 KiB writes, cut anywhere, as the delivery hands it over.
  for (std::size_t de = 0; de < enchente.size(); de += 64 * 1024)
    e.escrever(std::string_view(enchente).substr(de, 64 * 1024));
  EXPECT_EQ(e.ultimasLinhas(2).front(), "ação " + std::to_string(ultima)) << "the lines are known at once";
  EXPECT_NE(e.linhasNaTela(2).front(), "ação " + std::to_string(ultima)) << "the widget takes it in steps";
  ASSERT_TRUE(teste::esperarAte([&] { return e.linhasNaTela(2).front() == "ação " + std::to_string(ultima); }, 30s));
  g_signal_handlers_disconnect_by_data(e.widget(), &voltas);
  EXPECT_GT(voltas.voltas, enchente.size() / EmuladorNaTela::kFatiaMaxima);
  EXPECT_LE(voltas.maiorVolta, EmuladorNaTela::kFatiaMaxima + 32) << "a round never takes in two slices";
  const auto linhas = e.linhasNaTela(8000);
  std::vector<std::string> seguidas(linhas.begin(), linhas.end() - 1);
  ASSERT_GT(seguidas.size(), 7000u);
  const int primeira = std::stoi(seguidas.front().substr(6));
  for (std::size_t i = 0; i < seguidas.size(); ++i)
    ASSERT_EQ(seguidas[i], "ação " + std::to_string(primeira + static_cast<int>(i))) << i;
}

TEST_F(EmuladorVte, AFloodFarBeyondWhatVteDrawsSkipsToItsEndOnScreenAndSaysSo) {
  EmuladorNaTela e;
  ASSERT_NE(e.widget(), nullptr);
  // 16 MiB at once, as everything pending is written when a run ends.
  std::string enchente;
  while (enchente.size() < 16u * 1024 * 1024) enchente += std::string(78, 'y') + "\r\n";
  enchente += "o fim\r\n";
  e.escrever(enchente);
  EXPECT_EQ(e.ultimasLinhas(2).front(), "o fim");
  ASSERT_TRUE(teste::esperarAte([&] { return e.linhasNaTela(2).front() == "o fim"; }, 20s));
  const auto linhas = e.linhasNaTela(8000);
  const auto aviso = std::find_if(linhas.begin(), linhas.end(), [](const std::string& l) {
    return l.find("caracteres da saída passaram rápido demais para a tela") != std::string::npos;
  });
  ASSERT_NE(aviso, linhas.end()) << "the skip is said on screen";
  EXPECT_LT(linhas.end() - aviso, 4000) << "only the last stretch is drawn";
  EXPECT_EQ(*(aviso + 1), std::string(78, 'y')) << "from a line's start";
}

TEST_F(EmuladorVte, TypingAndResizingReachTheTerminal) {
  EmuladorNaTela e;
  std::string digitado;
  std::pair<int, int> tamanho;
  e.aoDigitar = [&](std::string_view t) { digitado += t; };
  e.aoRedimensionar = [&](int c, int l) { tamanho = {c, l}; };
  GtkWidget* w = e.widget();
  ASSERT_NE(w, nullptr);
  GtkWidget* janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_container_add(GTK_CONTAINER(janela), w);
  gtk_window_resize(GTK_WINDOW(janela), 1000, 700);
  gtk_widget_show_all(janela);
  ASSERT_TRUE(teste::esperarAte([&] { return tamanho.first > 0; }, 10s));
  EXPECT_EQ(tamanho, std::make_pair(e.colunas(), e.linhas()));
  EXPECT_GT(e.colunas(), 80) << "the grid follows the widget's size";

  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gtk_widget_grab_focus(w);
  G_GNUC_END_IGNORE_DEPRECATIONS
  GdkEvent* tecla = gdk_event_new(GDK_KEY_PRESS);
  tecla->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(w)));
  tecla->key.keyval = GDK_KEY_a;
  tecla->key.string = g_strdup("a");
  tecla->key.length = 1;
  gdk_event_set_device(tecla, gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default())));
  gtk_widget_event(w, tecla);
  gdk_event_free(tecla);
  EXPECT_TRUE(teste::esperarAte([&] { return digitado == "a"; }, 10s)) << digitado;

  // Out of its window, the widget lives on with the buffer.
  g_object_ref(w);
  gtk_container_remove(GTK_CONTAINER(janela), w);
  gtk_widget_destroy(janela);
  e.escrever("ainda aqui");
  EXPECT_EQ(e.ultimasLinhas(1), (std::vector<std::string>{"ainda aqui"}));
  g_object_unref(w);
}

} // namespace
