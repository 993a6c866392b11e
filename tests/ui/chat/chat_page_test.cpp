#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <memory>
#include <utility>
#include <vector>

#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/operacoes_da_biblioteca.hpp"
#include "app/estado/familias/provedores.hpp"
#include "app/estado/nucleo/familia.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "data/banco/db.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "data/registros/provider_profile.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/comum/laco.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/chat/chat_page.hpp"
#include "ui/chat/compositor/compositor_da_conversa.hpp"
#include "ui/chat/lista_de_mensagens.hpp"
#include "ui/mensagem/mensagem_viva.hpp"

using namespace zerezi;
using namespace std::chrono_literals;
using teste::achar;

namespace {

struct Pagina : teste::EstadoTeste {
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override {
    teste::EstadoTeste::SetUp();
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  }
  void TearDown() override {
    gtk_widget_destroy(janela);
    teste::girar(20ms);
    teste::EstadoTeste::TearDown();
  }

  PaginaDoChat* montar(int largura, int altura = 700, FormaDoChat forma = FormaDoChat::principal) {
    if (pagina) gtk_widget_destroy(pagina);
    gtk_window_set_default_size(GTK_WINDOW(janela), largura, altura);
    gtk_window_resize(GTK_WINDOW(janela), largura, altura);
    pagina = ChatPage(*estado, forma);
    gtk_container_add(GTK_CONTAINER(janela), pagina);
    gtk_widget_show_all(janela);
    EXPECT_TRUE(teste::esperarAte([&] { return gtk_widget_get_allocated_width(janela) == largura; }));
    teste::girar(60ms);
    return PaginaDoChat::de(pagina);
  }
  void redimensionar(int largura) {
    gtk_window_resize(GTK_WINDOW(janela), largura, gtk_widget_get_allocated_height(janela));
    EXPECT_TRUE(teste::esperarAte([&] { return gtk_widget_get_allocated_width(janela) == largura; }));
    teste::girar(60ms);
  }
  bool visivel(const std::string& nome) {
    GtkWidget* w = achar(pagina, nome);
    return w && gtk_widget_is_visible(w);
  }

  // An open conversation with `n` messages, alternating user and assistant.
  Conversation conversaCom(int n, const std::string& texto = "mensagem") {
    auto c = gravarConversa("Conversa", NucleoDoEstado::nowMs());
    const std::int64_t t0 = NucleoDoEstado::nowMs() - n * 1000;
    for (int i = 0; i < n; ++i) {
      Message m("m" + std::to_string(i), c.id(), i % 2 ? "assistant" : "user",
                {ContentPart::text(texto + " " + std::to_string(i))}, t0 + i * 1000, t0 + i * 1000);
      base::rodar(db->upsertMessage(m));
    }
    base::rodar(operacoesDaBiblioteca(*estado).openConversation(c.id()));
    return c;
  }
  // Fakes the turn engine's live answer in the conversation's session.
  Message& respostaViva(const std::string& conversa, const std::string& id) {
    auto& s = motorDeTurnos(*estado).sessoes[conversa];
    if (!s) s = std::make_unique<SessaoDeConversa>();
    s->gerando = true;
    s->viva = std::make_unique<Message>(id, conversa, "assistant", std::vector<ContentPart>{ContentPart::text("")},
                                        NucleoDoEstado::nowMs(), NucleoDoEstado::nowMs());
    s->viva->status = "streaming";
    return *s->viva;
  }
  GtkAdjustment* rolagem(PaginaDoChat* p) {
    return gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(p->lista()->rolagem()));
  }
  static std::vector<GtkWidget*> linhasVivas(PaginaDoChat* p) {
    return teste::todos(p->lista()->widget(),
                        [](GtkWidget* w) { return g_str_has_prefix(gtk_widget_get_name(w), "viva-"); });
  }
  // Where `w` stands in the list's view (negative above its top).
  static int alturaNaVista(PaginaDoChat* p, GtkWidget* w) {
    int x = 0, y = 0;
    gtk_widget_translate_coordinates(w, p->lista()->rolagem(), 0, 0, &x, &y);
    return y;
  }
  // The first of `linhas` reaching into the view, and where it stands.
  static std::pair<GtkWidget*, int> primeiraEmVista(PaginaDoChat* p, const std::vector<GtkWidget*>& linhas) {
    for (GtkWidget* w : linhas)
      if (const int y = alturaNaVista(p, w); y + gtk_widget_get_allocated_height(w) > 0) return {w, y};
    return {nullptr, 0};
  }
  static double distanciaDoFim(GtkAdjustment* a) {
    return gtk_adjustment_get_upper(a) - gtk_adjustment_get_page_size(a) - gtk_adjustment_get_value(a);
  }

  GtkWidget* pagina = nullptr;
  GtkWidget* janela = nullptr;
};

} // namespace

TEST_F(Pagina, EachWidthClassShowsItsFrame) {
  struct Caso {
    int largura;
    bool recolhida;
    FormaDoChat forma;
    bool trilho, coluna, barraDoTopo, mostrarConversas, painel;
  };
  const Caso casos[] = {
      {1280, false, FormaDoChat::principal, true, true, false, false, false},
      {900, false, FormaDoChat::principal, true, true, false, false, false},
      {899, false, FormaDoChat::principal, false, false, true, false, true},
      {1280, true, FormaDoChat::principal, true, false, false, true, false},
      {1280, false, FormaDoChat::flutuante, false, false, true, false, false},
  };
  conversaCom(2); // an empty chat shows the mode fork instead of the compose box
  for (const auto& c : casos) {
    base::rodar(store->setLateralRecolhida(c.recolhida));
    montar(c.largura, 700, c.forma);
    SCOPED_TRACE(std::to_string(c.largura) + (c.recolhida ? " collapsed" : "") +
                 (c.forma == FormaDoChat::flutuante ? " floating" : ""));
    EXPECT_EQ(visivel("trilho-do-app"), c.trilho);
    EXPECT_EQ(visivel("coluna-de-conversas"), c.coluna);
    EXPECT_EQ(visivel("barra-do-topo"), c.barraDoTopo);
    EXPECT_EQ(visivel("cabecalho-do-chat"), c.trilho);
    EXPECT_EQ(visivel("mostrar-conversas"), c.mostrarConversas);
    EXPECT_EQ(achar(pagina, "painel-de-conversas") && gtk_widget_get_visible(achar(pagina, "painel-de-conversas")),
              c.painel);
    // One conversation list at most, and never in a floating window.
    EXPECT_EQ(achar(pagina, "barra_lateral") != nullptr, c.forma == FormaDoChat::principal);
    EXPECT_TRUE(visivel("compositor"));
  }
}

TEST_F(Pagina, ResizingMovesTheListBetweenColumnAndSlideInPanel) {
  auto* p = montar(1200);
  ASSERT_EQ(p->modo(), ModoLateral::fixa);
  GtkWidget* lista = achar(pagina, "barra_lateral");
  ASSERT_TRUE(gtk_widget_is_ancestor(lista, achar(pagina, "coluna-de-conversas")));

  redimensionar(899);
  EXPECT_EQ(p->modo(), ModoLateral::oculta);
  EXPECT_EQ(achar(pagina, "barra_lateral"), lista) << "the same list, moved";
  EXPECT_TRUE(gtk_widget_is_ancestor(lista, achar(pagina, "painel-de-conversas")));
  GtkWidget* painel = achar(pagina, "painel-de-conversas");
  gtk_button_clicked(GTK_BUTTON(achar(pagina, "abrir-conversas")));
  EXPECT_TRUE(gtk_revealer_get_reveal_child(GTK_REVEALER(painel)));

  EXPECT_TRUE(visivel("fundo-do-painel"));
  // A click beside it closes it.
  GdkEvent* clique = gdk_event_new(GDK_BUTTON_PRESS);
  clique->button.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(janela)));
  clique->button.button = 1;
  gdk_event_set_device(clique, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
  gtk_widget_event(achar(pagina, "fundo-do-painel"), clique);
  gdk_event_free(clique);
  EXPECT_FALSE(gtk_revealer_get_reveal_child(GTK_REVEALER(painel)));
  EXPECT_FALSE(visivel("fundo-do-painel"));
  gtk_button_clicked(GTK_BUTTON(achar(pagina, "abrir-conversas")));
  ASSERT_TRUE(gtk_revealer_get_reveal_child(GTK_REVEALER(painel)));

  // Opening a conversation from the panel closes it.
  auto c = gravarConversa("Outra", NucleoDoEstado::nowMs());
  base::rodar(operacoesDaBiblioteca(*estado).openConversation(c.id()));
  teste::girar(20ms);
  EXPECT_FALSE(gtk_revealer_get_reveal_child(GTK_REVEALER(painel)));

  redimensionar(1000);
  EXPECT_EQ(p->modo(), ModoLateral::fixa);
  EXPECT_TRUE(gtk_widget_is_ancestor(lista, achar(pagina, "coluna-de-conversas")));
}

TEST_F(Pagina, HidingTheColumnIsRememberedByTheNextPage) {
  montar(1200);
  gtk_button_clicked(GTK_BUTTON(achar(pagina, "ocultar-conversas")));
  teste::girar(20ms);
  EXPECT_FALSE(visivel("coluna-de-conversas"));
  EXPECT_TRUE(visivel("mostrar-conversas"));
  EXPECT_TRUE(store->lateralRecolhida());

  // The page follows the state it was made with: it goes before the state does.
  gtk_widget_destroy(pagina);
  pagina = nullptr;
  teste::girar(20ms);
  reabrir();
  montar(1200);
  EXPECT_EQ(PaginaDoChat::de(pagina)->modo(), ModoLateral::recolhida);
  gtk_button_clicked(GTK_BUTTON(achar(pagina, "mostrar-conversas")));
  teste::girar(20ms);
  EXPECT_TRUE(visivel("coluna-de-conversas"));
  EXPECT_FALSE(store->lateralRecolhida());
}

TEST_F(Pagina, TheListFollowsTheLiveAnswerUntilThePersonScrollsUp) {
  auto c = conversaCom(30, "linha longa de texto para ocupar espaço na lista");
  auto* p = montar(1200, 500);
  GtkAdjustment* a = rolagem(p);
  ASSERT_TRUE(teste::esperarAte([&] { return gtk_adjustment_get_upper(a) > gtk_adjustment_get_page_size(a); }));
  EXPECT_LT(distanciaDoFim(a), 1.0) << "opens at its last messages";

  Message& viva = respostaViva(c.id(), "viva1");
  std::string texto;
  for (int i = 0; i < 15; ++i) {
    texto += "Parágrafo " + std::to_string(i) + " da resposta.\n\n";
    viva.parts = {ContentPart::text(texto)};
    nucleo(*estado).notifyListeners();
    teste::girar(15ms);
    EXPECT_LT(distanciaDoFim(a), 1.0) << "following at step " << i;
  }
  EXPECT_NE(achar(pagina, "viva-viva1"), nullptr);
  EXPECT_TRUE(p->lista()->desenhadaAoVivo("viva1"));
  EXPECT_FALSE(visivel("ir-para-o-fim"));

  // The person scrolls up: the list stays where it is while the answer grows.
  gtk_adjustment_set_value(a, gtk_adjustment_get_value(a) - 400);
  teste::girar(200ms);
  EXPECT_FALSE(p->lista()->seguindo());
  EXPECT_TRUE(visivel("ir-para-o-fim"));
  const double onde = gtk_adjustment_get_value(a);
  texto += "Mais um trecho.\n\nE outro.";
  viva.parts = {ContentPart::text(texto)};
  nucleo(*estado).notifyListeners();
  teste::girar(60ms);
  EXPECT_NEAR(gtk_adjustment_get_value(a), onde, 1.0);

  // Back to the end with the button.
  gtk_button_clicked(GTK_BUTTON(achar(pagina, "ir-para-o-fim")));
  ASSERT_TRUE(teste::esperarAte([&] { return distanciaDoFim(a) < 1.0; }, 2000ms));
  EXPECT_TRUE(p->lista()->seguindo());
  EXPECT_FALSE(visivel("ir-para-o-fim"));

  // A scroll that ends within 120 px of the end follows again.
  gtk_adjustment_set_value(a, gtk_adjustment_get_value(a) - 60);
  EXPECT_FALSE(p->lista()->seguindo());
  teste::girar(250ms);
  EXPECT_TRUE(p->lista()->seguindo());
}

TEST_F(Pagina, ALongAnswerOpensAtItsEndAndWhatIsAboveIsMadeAsThePersonScrollsUp) {
  // Opened from the history, a long answer shows its end at once and makes
  // what lies above a screen ahead of the person scrolling up, without
  // moving what they read.
  constexpr int kSecoes = 100;
  std::string longa;
  for (int i = 0; i < kSecoes; ++i)
    longa += "Parágrafo " + std::to_string(i) + ".\n\n```python\nx = " + std::to_string(i) + "\n```\n\n";
  auto c = gravarConversa("Conversa", NucleoDoEstado::nowMs());
  const std::int64_t t0 = NucleoDoEstado::nowMs() - 2000;
  Message pergunta("q", c.id(), "user", {ContentPart::text("conte")}, t0, t0);
  Message resposta("r", c.id(), "assistant", {ContentPart::text(longa)}, t0 + 1000, t0 + 1000);
  resposta.status = "completed";
  base::rodar(db->upsertMessage(pergunta));
  base::rodar(db->upsertMessage(resposta));
  base::rodar(operacoesDaBiblioteca(*estado).openConversation(c.id()));
  auto* p = montar(1200, 500);
  GtkAdjustment* a = rolagem(p);
  GtkWidget* vista = p->lista()->rolagem();
  auto textoDe = [](GtkWidget* w) {
    GtkTextIter i, f;
    gtk_text_buffer_get_bounds(gtk_text_view_get_buffer(GTK_TEXT_VIEW(w)), &i, &f);
    gchar* t = gtk_text_buffer_get_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(w)), &i, &f, FALSE);
    std::string r = t;
    g_free(t);
    return r;
  };
  auto paragrafos = [&] {
    return teste::todos(pagina, [&](GtkWidget* w) {
      return GTK_IS_TEXT_VIEW(w) && textoDe(w).starts_with("Parágrafo ");
    });
  };
  auto feito = [&](int i) {
    for (GtkWidget* w : paragrafos())
      if (textoDe(w) == "Parágrafo " + std::to_string(i) + ".") return true;
    return false;
  };
  ASSERT_TRUE(teste::esperarAte([&] { return feito(kSecoes - 1); }));
  teste::girar(300ms);
  EXPECT_LT(distanciaDoFim(a), 1.0) << "opens at the answer's end";
  EXPECT_FALSE(feito(0)) << "the answer's start waits far above";
  EXPECT_LT(paragrafos().size(), std::size_t(kSecoes) / 2);

  // The paragraph at the top of the view, and where it is drawn.
  auto noTopo = [&](GtkWidget** qual) {
    int melhor = 1 << 30;
    for (GtkWidget* w : paragrafos()) {
      int x = 0, y = 0;
      if (gtk_widget_get_mapped(w) && gtk_widget_translate_coordinates(w, vista, 0, 0, &x, &y) && y >= 0 && y < melhor) {
        melhor = y;
        *qual = w;
      }
    }
    return melhor;
  };
  for (int passo = 0; passo < 400 && !(feito(0) && gtk_adjustment_get_value(a) < 1); ++passo) {
    gtk_adjustment_set_value(a, std::max(0.0, gtk_adjustment_get_value(a) - 250));
    teste::girar(20ms);
    GtkWidget* lido = nullptr;
    const int onde = noTopo(&lido);
    ASSERT_NE(lido, nullptr) << passo;
    teste::girar(60ms);
    int x = 0, y = 0;
    ASSERT_TRUE(gtk_widget_translate_coordinates(lido, vista, 0, 0, &x, &y));
    EXPECT_NEAR(y, onde, 1) << "step " << passo << ": " << textoDe(lido);
  }
  EXPECT_TRUE(feito(0));
  EXPECT_EQ(paragrafos().size(), std::size_t(kSecoes));
}

// The report button and the scroll-down button float over the list's bottom
// right: neither covers the other nor any message's meta line (an answer's,
// or the time line of a question, drawn at the right edge), at the end of
// the list or scrolled up.
TEST_F(Pagina, TheFloatingButtonsNeverCoverAMetaLine) {
  auto c = gravarConversa("Conversa", NucleoDoEstado::nowMs());
  const std::int64_t t0 = NucleoDoEstado::nowMs() - 40 * 1000;
  for (int i = 0; i < 40; ++i) {
    Message m("m" + std::to_string(i), c.id(), i % 2 ? "assistant" : "user",
              {ContentPart::text("mensagem " + std::to_string(i))}, t0 + i * 1000, t0 + i * 1000);
    if (i % 2) {
      m.status = "completed";
      m.tokensIn = 123456789;
      m.tokensOut = 987654321;
    }
    base::rodar(db->upsertMessage(m));
  }
  base::rodar(operacoesDaBiblioteca(*estado).openConversation(c.id()));
  auto* p = montar(900, 600);
  GtkAdjustment* a = rolagem(p);
  ASSERT_TRUE(teste::esperarAte([&] { return gtk_adjustment_get_upper(a) > gtk_adjustment_get_page_size(a); }));
  GtkWidget* lista = p->lista()->widget();
  auto retangulo = [&](GtkWidget* w) {
    GdkRectangle r{0, 0, gtk_widget_get_allocated_width(w), gtk_widget_get_allocated_height(w)};
    gtk_widget_translate_coordinates(w, lista, 0, 0, &r.x, &r.y);
    return r;
  };
  auto conferir = [&](const char* onde) {
    GtkWidget* relato = achar(pagina, "relatar-problema");
    ASSERT_NE(relato, nullptr) << onde;
    ASSERT_TRUE(gtk_widget_is_visible(relato)) << onde;
    std::vector<GtkWidget*> botoes{relato};
    if (visivel("ir-para-o-fim")) botoes.push_back(achar(pagina, "ir-para-o-fim"));
    const GdkRectangle vista{0, 0, gtk_widget_get_allocated_width(lista), gtk_widget_get_allocated_height(lista)};
    int metas = 0;
    for (GtkWidget* meta : teste::todos(pagina, [](GtkWidget* w) {
           const std::string nome = gtk_widget_get_name(w);
           return (nome == "meta-da-mensagem" || nome == "hora-da-mensagem") && gtk_widget_is_drawable(w);
         })) {
      const GdkRectangle m = retangulo(meta);
      if (!gdk_rectangle_intersect(&m, &vista, nullptr)) continue;
      ++metas;
      for (GtkWidget* b : botoes) {
        const GdkRectangle r = retangulo(b);
        EXPECT_FALSE(gdk_rectangle_intersect(&m, &r, nullptr))
            << onde << ": " << gtk_widget_get_name(b) << " over a meta line at y " << m.y;
      }
    }
    EXPECT_GT(metas, 0) << onde;
    if (botoes.size() == 2) {
      const GdkRectangle r0 = retangulo(botoes[0]), r1 = retangulo(botoes[1]);
      EXPECT_FALSE(gdk_rectangle_intersect(&r0, &r1, nullptr)) << onde;
    }
  };
  teste::girar(60ms);
  conferir("at the end");

  // Scrolled up a little at a time: every meta line passes by the buttons.
  gtk_adjustment_set_value(a, gtk_adjustment_get_value(a) - 300);
  ASSERT_TRUE(teste::esperarAte([&] { return visivel("ir-para-o-fim"); }));
  for (int passo = 0; passo < 12; ++passo) {
    gtk_adjustment_set_value(a, gtk_adjustment_get_value(a) - 25);
    teste::girar(30ms);
    conferir("scrolled up");
  }
}

TEST_F(Pagina, AFinishedAnswerIsNeverDrawnLiveAgain) {
  auto c = conversaCom(2);
  auto* p = montar(1200);
  Message& viva = respostaViva(c.id(), "viva2");
  viva.parts = {ContentPart::text("quase pronto")};
  nucleo(*estado).notifyListeners();
  teste::girar(20ms);
  ASSERT_TRUE(p->lista()->desenhadaAoVivo("viva2"));

  viva.status = "completed";
  nucleo(*estado).notifyListeners();
  teste::girar(20ms);
  EXPECT_FALSE(p->lista()->desenhadaAoVivo("viva2"));

  // A late update of the session reports it streaming again.
  viva.status = "streaming";
  viva.parts = {ContentPart::text("quase pronto.")};
  nucleo(*estado).notifyListeners();
  teste::girar(20ms);
  EXPECT_FALSE(p->lista()->desenhadaAoVivo("viva2"));
  EXPECT_NE(achar(pagina, "viva-viva2"), nullptr);

  // While the turn finishes and before its stored copy arrives, it stays.
  auto& s = motorDeTurnos(*estado).sessoes[c.id()];
  s->gerando = false;
  s->finalizando = true;
  nucleo(*estado).notifyListeners();
  teste::girar(20ms);
  EXPECT_NE(achar(pagina, "viva-viva2"), nullptr);
  EXPECT_FALSE(p->lista()->desenhadaAoVivo("viva2"));
}

TEST_F(Pagina, AThousandMessagesMakeOnlyTheRowsNearTheViewport) {
  std::string longa;
  for (int i = 0; i < 60; ++i) longa += "palavra ";
  auto c = conversaCom(1000, longa);
  auto* p = montar(1200, 700);
  ListaDeMensagens* lista = p->lista();
  GtkAdjustment* a = rolagem(p);
  ASSERT_TRUE(teste::esperarAte([&] { return gtk_adjustment_get_upper(a) > gtk_adjustment_get_page_size(a); }));
  teste::girar(50ms);
  EXPECT_NE(achar(pagina, "viva-m999"), nullptr) << "the last message is there";
  EXPECT_EQ(achar(pagina, "viva-m0"), nullptr);
  EXPECT_LE(lista->itensFeitos(), 40u);
  EXPECT_LT(distanciaDoFim(a), 1.0);

  // Scrolling up makes older rows; no more than 40 of them keep their widgets.
  // As many scrolls as a loaded machine needs, within a bound.
  for (int i = 0; i < 400 && lista->itensFeitos() <= 200u; ++i) {
    gtk_adjustment_set_value(a, 0);
    teste::girar(15ms);
  }
  EXPECT_GT(lista->itensFeitos(), 200u);
  EXPECT_LE(lista->vistasVivas(), MemoriaDaConversa::kLimite + 10);
  EXPECT_FALSE(lista->seguindo());

  // Back at the end, the rows far above go again.
  gtk_button_clicked(GTK_BUTTON(achar(pagina, "ir-para-o-fim")));
  ASSERT_TRUE(teste::esperarAte([&] { return lista->itensFeitos() <= 40u; }, 3000ms)) << lista->itensFeitos();
  EXPECT_NE(achar(pagina, "viva-m999"), nullptr);
  EXPECT_LT(distanciaDoFim(a), 1.0);
}

TEST_F(Pagina, TheFirstBuildMakesAboutAScreenOfTheLastMessagesAndTheRestFollows) {
  struct Caso {
    const char* nome;
    std::string texto;
    std::size_t primeiros;
  };
  const Caso casos[] = {
      {"long answers", "", ListaDeMensagens::kMinimoDoPrimeiroQuadro},
      {"short messages", "mensagem", ListaDeMensagens::kLoteInicial},
  };
  gtk_window_resize(GTK_WINDOW(janela), 1200, 700);
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    if (pagina) gtk_widget_destroy(pagina);
    pagina = nullptr;
    std::string texto = caso.texto;
    while (texto.empty() || (caso.primeiros == ListaDeMensagens::kMinimoDoPrimeiroQuadro && texto.size() < 2400))
      texto += "palavra ";
    conversaCom(40, texto);
    // Made before the main loop ran once: what the first frame lays out.
    pagina = ChatPage(*estado);
    ListaDeMensagens* lista = PaginaDoChat::de(pagina)->lista();
    EXPECT_EQ(lista->itensFeitos(), caso.primeiros);
    gtk_container_add(GTK_CONTAINER(janela), pagina);
    gtk_widget_show_all(janela);
    EXPECT_NE(achar(pagina, "viva-m39"), nullptr);
    // Scrolling up reaches every message, in order.
    GtkAdjustment* a = rolagem(PaginaDoChat::de(pagina));
    for (int i = 0; i < 400 && !achar(pagina, "viva-m0"); ++i) {
      gtk_adjustment_set_value(a, 0);
      teste::girar(15ms);
    }
    std::vector<std::string> ordem;
    for (auto* w : teste::todos(lista->widget(), [](GtkWidget* w) {
           return g_str_has_prefix(gtk_widget_get_name(w), "viva-");
         }))
      ordem.push_back(gtk_widget_get_name(w));
    ASSERT_EQ(ordem.size(), 40u);
    for (std::size_t i = 0; i < ordem.size(); ++i) EXPECT_EQ(ordem[i], "viva-m" + std::to_string(i));
  }
}

TEST_F(Pagina, RowsMadeAboveKeepThePlaceOfWhatIsRead) {
  // Long enough that the top of the made rows is far from the end.
  std::string longa;
  for (int i = 0; i < 150; ++i) longa += "termo ";
  auto c = conversaCom(200, longa);
  auto* p = montar(1200, 700);
  GtkAdjustment* a = rolagem(p);
  ASSERT_TRUE(teste::esperarAte([&] { return gtk_adjustment_get_upper(a) > gtk_adjustment_get_page_size(a); }));
  const std::size_t antes = p->lista()->itensFeitos();
  // Near the top, with an item in view: rows are made above it.
  gtk_adjustment_set_value(a, 50);
  teste::girar(30ms);
  const auto [lido, yAntes] = primeiraEmVista(p, linhasVivas(p));
  ASSERT_NE(lido, nullptr);
  ASSERT_TRUE(teste::esperarAte([&] { return p->lista()->itensFeitos() > antes; }));
  teste::girar(60ms);
  EXPECT_NEAR(alturaNaVista(p, lido), yAntes, 2) << gtk_widget_get_name(lido);
}

TEST_F(Pagina, ARowAboveGrowingShorterNearTheEndKeepsThePlaceOfWhatIsRead) {
  // The list's end comes up past where the person reads: the clamp that
  // follows is not a scroll, and what is read stays where it was.
  auto c = conversaCom(30, "linha longa de texto para ocupar espaço na lista");
  auto* p = montar(1200, 500);
  GtkAdjustment* a = rolagem(p);
  ASSERT_TRUE(teste::esperarAte([&] { return gtk_adjustment_get_upper(a) > gtk_adjustment_get_page_size(a); }));
  const auto linhas = linhasVivas(p);
  ASSERT_GT(linhas.size(), 4u);
  GtkWidget* alta = linhas.front();
  gtk_widget_set_size_request(alta, -1, 3000);
  teste::girar(100ms);
  gtk_adjustment_set_value(a, gtk_adjustment_get_upper(a) - gtk_adjustment_get_page_size(a) - 400);
  teste::girar(200ms);
  const auto [lido, yAntes] = primeiraEmVista(p, linhas);
  ASSERT_NE(lido, nullptr);
  ASSERT_NE(lido, alta);
  gtk_widget_set_size_request(alta, -1, -1);
  teste::girar(200ms);
  EXPECT_NEAR(alturaNaVista(p, lido), yAntes, 2) << gtk_widget_get_name(lido);
}

TEST_F(Pagina, TurnDividersAndDaySeparatorsGoBeforeTheirMessages) {
  auto c = gravarConversa("Dias", NucleoDoEstado::nowMs());
  // A minute after today's local midnight, and the same time a day earlier.
  GDateTime* agora = g_date_time_new_now_local();
  GDateTime* meiaNoite = g_date_time_new_local(g_date_time_get_year(agora), g_date_time_get_month(agora),
                                               g_date_time_get_day_of_month(agora), 0, 1, 0);
  GDateTime* vespera = g_date_time_add_days(meiaNoite, -1);
  const std::int64_t hoje = g_date_time_to_unix(meiaNoite) * 1000, ontem = g_date_time_to_unix(vespera) * 1000;
  g_date_time_unref(vespera);
  g_date_time_unref(meiaNoite);
  g_date_time_unref(agora);
  struct Linha {
    const char* id;
    const char* role;
    std::int64_t quando;
  };
  const Linha linhas[] = {{"u1", "user", ontem},        {"a1", "assistant", ontem + 1000}, {"u2", "user", hoje},
                          {"a2", "assistant", hoje + 1}, {"a3", "assistant", hoje + 2}};
  for (const auto& l : linhas)
    base::rodar(db->upsertMessage(Message(l.id, c.id(), l.role, {ContentPart::text("texto")}, l.quando, l.quando)));
  base::rodar(operacoesDaBiblioteca(*estado).openConversation(c.id()));
  montar(1200);
  EXPECT_EQ(teste::textoDe(achar(achar(pagina, "dia-u1"), "rotulo-do-dia")), "Ontem");
  EXPECT_EQ(teste::textoDe(achar(achar(pagina, "dia-u2"), "rotulo-do-dia")), "Hoje");
  for (const char* sem : {"dia-a1", "dia-a2", "dia-a3", "turno-u1", "turno-a2", "turno-a3"})
    EXPECT_EQ(achar(pagina, sem), nullptr) << sem;
  ASSERT_NE(achar(pagina, "turno-u2"), nullptr);
  // The divider goes above the day separator, both above the message.
  GtkWidget* conteudo = achar(pagina, "conteudo-u2");
  GList* filhos = gtk_container_get_children(GTK_CONTAINER(conteudo));
  ASSERT_EQ(g_list_length(filhos), 3u);
  EXPECT_STREQ(gtk_widget_get_name(GTK_WIDGET(g_list_nth_data(filhos, 0))), "turno-u2");
  EXPECT_STREQ(gtk_widget_get_name(GTK_WIDGET(g_list_nth_data(filhos, 1))), "dia-u2");
  EXPECT_STREQ(gtk_widget_get_name(GTK_WIDGET(g_list_nth_data(filhos, 2))), "linha-u2");
  g_list_free(filhos);

  // The person's messages sit on the right.
  EXPECT_EQ(gtk_widget_get_halign(achar(pagina, "linha-u2")), GTK_ALIGN_END);
  EXPECT_EQ(gtk_widget_get_halign(achar(pagina, "linha-a2")), GTK_ALIGN_FILL);
}

TEST_F(Pagina, ABlankChatAsksForTheModeBeforeTheComposeBox) {
  // Without a provider the page asks for a key and offers no fork.
  montar(1280);
  EXPECT_TRUE(visivel("adicionar-chave-de-api"));
  EXPECT_FALSE(visivel("modo-so-conversar"));
  EXPECT_FALSE(visivel("compositor"));

  ProviderProfile perfil("p1");
  perfil.name = "Local";
  perfil.baseUrl = "http://127.0.0.1:9/v1";
  perfil.model = "m";
  provedoresEMotores(*estado).providers.push_back(perfil);
  nucleo(*estado).notifyListeners();
  teste::girar(30ms);
  ASSERT_TRUE(visivel("modo-so-conversar"));
  EXPECT_FALSE(visivel("compositor"));

  GtkWidget* cartao = achar(pagina, "modo-so-conversar");
  gtk_widget_grab_focus(cartao);
  gtk_button_clicked(GTK_BUTTON(cartao));
  teste::girar(30ms);
  EXPECT_FALSE(visivel("modo-so-conversar"));
  EXPECT_TRUE(visivel("compositor"));
  // The first words typed go into the compose box.
  EXPECT_TRUE(gtk_widget_is_focus(achar(pagina, "compositor-texto")));
}
