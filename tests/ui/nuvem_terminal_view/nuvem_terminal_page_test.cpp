// The cloud session page over the VTE emulator, attached to the fake account
// service's WebSocket on loopback, in a window with a real page stack.
#include "ui/nuvem_terminal_view/nuvem_terminal_page.hpp"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/terminal/nuvem_terminal.hpp"
#include "tests/comum/laco.hpp"
#include "tests/fakes/servico_de_conta.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/navegador/pilha_de_paginas.hpp"
#include "ui/terminal/emulador_na_tela.hpp"

namespace {

using namespace std::chrono_literals;
using teste::achar;
using teste::esperarAte;
using teste::textoDe;
using zerezi::EmuladorNaTela;
using zerezi::NuvemTerminal;

bool temClasse(GtkWidget* w, const char* classe) {
  return w && gtk_style_context_has_class(gtk_widget_get_style_context(w), classe);
}

class PaginaDaNuvem : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display";
    zerezi::instalarEmuladorDeTerminal();
  }
  void SetUp() override {
    servico.abrirTerminalDaNuvem();
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), 900, 600);
    pilha = std::make_unique<zerezi::PilhaDePaginas>();
    gtk_container_add(GTK_CONTAINER(janela), pilha->widget());
    pilha->empilhar(gtk_label_new("inicio"));
    gtk_widget_show_all(janela);
    zerezi::Navegador::definirRaiz(pilha.get());
  }
  void TearDown() override {
    zerezi::Navegador::definirRaiz(nullptr);
    pilha.reset();
    gtk_widget_destroy(janela);
    teste::girar(20ms);
  }

  // Pushed and attached: the server has the authentication frame.
  GtkWidget* abrir() {
    pagina = zerezi::NuvemTerminalPage(
        {.enderecoBase = servico.endereco(), .chave = "chave-1", .conexaoId = "c-1", .titulo = "root@srv"});
    nuvem = zerezi::nuvem_terminal_page::nuvemDe(pagina);
    // Retries are noted and never come: each test drives the socket itself.
    nuvem->esperaDaReconexao = [this](int n) {
      esperas.push_back(n);
      return std::chrono::milliseconds(3600000);
    };
    pilha->empilhar(pagina);
    EXPECT_TRUE(esperarAte([&] { return servico.quadrosDoTerminalDaNuvem().size() == 1; }));
    return pagina;
  }
  std::vector<nlohmann::json> quadros() const {
    std::vector<nlohmann::json> r;
    for (const auto& q : servico.quadrosDoTerminalDaNuvem()) r.push_back(nlohmann::json::parse(q.texto));
    return r;
  }
  std::string status() const { return textoDe(achar(janela, "nuvem-status")); }
  GtkWidget* ponto() const { return achar(janela, "nuvem-ponto"); }
  EmuladorNaTela& tela() const { return *EmuladorNaTela::de(nuvem->emulador()); }

  fakes::ServicoDeConta servico;
  GtkWidget* janela = nullptr;
  std::unique_ptr<zerezi::PilhaDePaginas> pilha;
  GtkWidget* pagina = nullptr;
  NuvemTerminal* nuvem = nullptr;
  std::vector<int> esperas;
};

TEST_F(PaginaDaNuvem, TheBarFollowsTheSessionAndOutputReachesTheEmulatorView) {
  abrir();
  EXPECT_EQ(textoDe(achar(janela, "nuvem-titulo")), "root@srv");
  EXPECT_EQ(textoDe(achar(janela, "nuvem-aviso")),
            "Esta sessão vive no servidor. Fechar esta tela não a derruba — o que estiver rodando continua, e você "
            "volta de onde parou.");
  EXPECT_EQ(status(), "Anexando...");
  EXPECT_TRUE(temClasse(ponto(), "nuvem-ponto-anexando"));
  EXPECT_EQ(quadros().front(), (nlohmann::json{{"api_key", "chave-1"}, {"conexao_id", "c-1"}}));
  EXPECT_TRUE(teste::controlesMalNomeados(pagina).empty())
      << ::testing::PrintToString(teste::controlesMalNomeados(pagina));

  servico.enviarAoTerminalDaNuvem(R"({"tipo":"saida","dados":"bem-vindo ao srv\r\n$ "})");
  ASSERT_TRUE(esperarAte([&] { return status() == "Sessão na nuvem"; }));
  EXPECT_TRUE(temClasse(ponto(), "nuvem-ponto-ligado"));
  ASSERT_TRUE(tela().temWidget());
  EXPECT_EQ(gtk_widget_get_ancestor(tela().widget(), GTK_TYPE_BOX), achar(janela, "nuvem-emulador"));
  ASSERT_TRUE(esperarAte(
      [&] {
        for (const auto& l : tela().linhasNaTela(30))
          if (l.find("bem-vindo ao srv") != std::string::npos) return true;
        return false;
      },
      10s))
      << ::testing::PrintToString(tela().linhasNaTela(30));

  servico.derrubarTerminalDaNuvem();
  ASSERT_TRUE(esperarAte([&] { return status() == "Caiu — tentando de novo"; }));
  EXPECT_TRUE(temClasse(ponto(), "nuvem-ponto-caido"));
  EXPECT_FALSE(temClasse(ponto(), "nuvem-ponto-ligado"));
  EXPECT_EQ(esperas, std::vector<int>{1});
}

TEST_F(PaginaDaNuvem, KeysAndTheSettledSizeOfTheViewReachTheServer) {
  abrir();
  GtkWidget* w = tela().widget();
  ASSERT_NE(w, nullptr);
  // A new size of the window reaches the server once the space settles.
  gtk_window_resize(GTK_WINDOW(janela), 1300, 800);
  auto tamanhoAtual = [&] {
    for (const auto& q : quadros())
      if (q.value("tipo", "") == "tamanho" && q.value("cols", 0) == tela().colunas() &&
          q.value("rows", 0) == tela().linhas() && tela().colunas() > 80)
        return true;
    return false;
  };
  ASSERT_TRUE(esperarAte(tamanhoAtual, 10s)) << ::testing::PrintToString(servico.quadrosDoTerminalDaNuvem().size());

  gtk_widget_grab_focus(w);
  GdkEvent* tecla = gdk_event_new(GDK_KEY_PRESS);
  tecla->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(w)));
  tecla->key.keyval = GDK_KEY_q;
  tecla->key.string = g_strdup("q");
  tecla->key.length = 1;
  gdk_event_set_device(tecla, gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default())));
  gtk_widget_event(w, tecla);
  gdk_event_free(tecla);
  ASSERT_TRUE(esperarAte([&] { return quadros().back() == nlohmann::json{{"tipo", "entrada"}, {"dados", "q"}}; }, 10s));
}

TEST_F(PaginaDaNuvem, ClosingThePageOnlyDetaches) {
  abrir();
  servico.enviarAoTerminalDaNuvem(R"({"tipo":"estado","estado":"pronto"})");
  ASSERT_TRUE(esperarAte([&] { return status() == "Sessão na nuvem"; }));
  gtk_button_clicked(GTK_BUTTON(achar(janela, "nuvem-voltar")));
  EXPECT_EQ(pilha->quantidade(), 1u);
  EXPECT_EQ(achar(janela, "nuvem-terminal-page"), nullptr);
  ASSERT_TRUE(esperarAte([&] { return servico.terminaisDaNuvemAbertos() == 0; }));
  // A plain close, and nothing sent besides the authentication and sizes.
  EXPECT_EQ(servico.fechadosPeloClienteDaNuvem(), std::vector<int>{1000});
  for (const auto& q : quadros()) EXPECT_NE(q.value("tipo", ""), "entrada") << q;
  EXPECT_TRUE(esperas.empty());
  EXPECT_EQ(servico.conexoesDoTerminalDaNuvem(), 1);
}

} // namespace
