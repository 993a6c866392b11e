#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <memory>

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
#include "ui/entrada_desktop/enter_envia.hpp"

using namespace zerezi;
using namespace std::chrono_literals;
using teste::achar;

namespace {

struct Envio {
  std::optional<std::string> conversa;
  std::string texto;
  std::vector<ContentPart> partes;
  bool enfileirar;
};

struct Compositor : teste::EstadoTeste {
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override {
    teste::EstadoTeste::SetUp();
    provedoresEMotores(*estado).providers.push_back(ProviderProfile("p1"));
    conversa = gravarConversa("Conversa", NucleoDoEstado::nowMs());
    base::rodar(db->upsertMessage(Message("m1", conversa->id(), "user", {ContentPart::text("oi")},
                                          NucleoDoEstado::nowMs(), NucleoDoEstado::nowMs())));
    base::rodar(operacoesDaBiblioteca(*estado).openConversation(conversa->id()));
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), 1100, 700);
    pagina = ChatPage(*estado);
    gtk_container_add(GTK_CONTAINER(janela), pagina);
    gtk_widget_show_all(janela);
    teste::girar(60ms);
    p = PaginaDoChat::de(pagina);
    p->abrirAjustes = [this] { ++ajustesAbertos; };
  }
  void TearDown() override {
    gtk_widget_destroy(janela);
    teste::girar(20ms);
    teste::EstadoTeste::TearDown();
  }

  // Sends go to a double that records them and answers `resposta`, or throws `falha`.
  void comDuble() {
    p->enviar = [this](std::optional<std::string> c, std::string texto, std::vector<ContentPart> partes,
                       bool fila) -> base::Tarefa<ResultadoEnvio> {
      envios.push_back({std::move(c), std::move(texto), std::move(partes), fila});
      if (falha) throw ErroDeEstado(*falha);
      co_return resposta;
    };
  }
  GtkWidget* campo() { return achar(pagina, "compositor-texto"); }
  std::string textoDoCampo() {
    GtkTextBuffer* b = gtk_text_view_get_buffer(GTK_TEXT_VIEW(campo()));
    GtkTextIter i, f;
    gtk_text_buffer_get_bounds(b, &i, &f);
    char* s = gtk_text_buffer_get_text(b, &i, &f, FALSE);
    std::string r = s;
    g_free(s);
    return r;
  }
  void digitar(const std::string& texto) {
    gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(campo())), texto.c_str(), -1);
  }
  void tecla(guint valor, guint modificadores) {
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
    teste::girar(20ms);
  }
  // The texts of the notices shown over the page.
  std::vector<std::string> avisos() {
    std::vector<std::string> r;
    for (auto* aviso : teste::todos(pagina, [](GtkWidget* w) { return g_strcmp0(gtk_widget_get_name(w), "aviso_no_topo") == 0; }))
      for (auto* l : teste::todos(aviso, [](GtkWidget* w) { return GTK_IS_LABEL(w); }))
        if (!teste::textoDe(l).empty()) r.push_back(teste::textoDe(l));
    return r;
  }
  bool visivel(const std::string& nome) {
    GtkWidget* w = achar(pagina, nome);
    return w && gtk_widget_is_visible(w);
  }

  std::optional<Conversation> conversa;
  GtkWidget* janela = nullptr;
  GtkWidget* pagina = nullptr;
  PaginaDoChat* p = nullptr;
  std::vector<Envio> envios;
  ResultadoEnvio resposta = ResultadoEnvio::enviado;
  std::optional<std::string> falha;
  int ajustesAbertos = 0;
};

} // namespace

TEST_F(Compositor, EnterShiftEnterAndCtrlEnter) {
  comDuble();
  struct Caso {
    guint tecla;
    guint mods;
    bool enviaComEnter;
    int envios;
    bool enfileirar;
  };
  const Caso casos[] = {
      {GDK_KEY_Return, 0, true, 1, false},
      {GDK_KEY_Return, 0, false, 0, false},
      {GDK_KEY_Return, GDK_SHIFT_MASK, true, 0, false},
      {GDK_KEY_Return, GDK_CONTROL_MASK, true, 1, true},
      {GDK_KEY_Return, GDK_CONTROL_MASK, false, 1, true},
      {GDK_KEY_KP_Enter, 0, true, 1, false},
      {GDK_KEY_KP_Enter, 0, false, 0, false},
      {GDK_KEY_KP_Enter, GDK_CONTROL_MASK, false, 1, true},
      {GDK_KEY_KP_Enter, GDK_SHIFT_MASK, true, 0, false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::to_string(c.tecla) + " mods " + std::to_string(c.mods) + (c.enviaComEnter ? " on" : " off"));
    base::rodar(store->setSendOnEnter(c.enviaComEnter));
    envios.clear();
    digitar("olá");
    tecla(c.tecla, c.mods);
    ASSERT_EQ(static_cast<int>(envios.size()), c.envios);
    if (c.envios) {
      EXPECT_EQ(envios[0].texto, "olá");
      EXPECT_EQ(envios[0].enfileirar, c.enfileirar);
      EXPECT_EQ(envios[0].conversa, conversa->id());
      EXPECT_EQ(textoDoCampo(), "") << "the compose box empties as the message leaves";
    } else {
      EXPECT_NE(textoDoCampo().find("olá"), std::string::npos) << "nothing lost";
    }
  }
  // Shift+Enter is a line break in the field.
  base::rodar(store->setSendOnEnter(true));
  digitar("linha");
  tecla(GDK_KEY_Return, GDK_SHIFT_MASK);
  EXPECT_EQ(textoDoCampo(), "linha\n");
}

TEST_F(Compositor, TheSendButtonAndItsFaceFollowTheStateAndTheSetting) {
  comDuble();
  GtkWidget* enviar = achar(pagina, "compositor-enviar");
  base::rodar(store->setSendOnEnter(true));
  nucleo(*estado).notifyListeners();
  EXPECT_STREQ(gtk_widget_get_tooltip_text(enviar), "Enviar (Enter)");
  base::rodar(store->setSendOnEnter(false));
  nucleo(*estado).notifyListeners();
  EXPECT_STREQ(gtk_widget_get_tooltip_text(enviar), "Enviar");
  EXPECT_FALSE(visivel("compositor-parar"));
  EXPECT_TRUE(visivel("compositor-dica")) << "the hint shows on an empty field";
  EXPECT_EQ(teste::textoDe(achar(pagina, "compositor-dica")), "Peça qualquer coisa");

  // While an answer is written: a stop button, and send queues.
  auto& s = motorDeTurnos(*estado).sessoes[conversa->id()];
  s = std::make_unique<SessaoDeConversa>();
  s->gerando = true;
  nucleo(*estado).notifyListeners();
  EXPECT_TRUE(visivel("compositor-parar"));
  EXPECT_STREQ(gtk_widget_get_tooltip_text(enviar), "Mandar para a fila");
  digitar("mais uma");
  EXPECT_FALSE(visivel("compositor-dica"));
  gtk_button_clicked(GTK_BUTTON(enviar));
  teste::girar(20ms);
  ASSERT_EQ(envios.size(), 1u);
  EXPECT_EQ(envios[0].texto, "mais uma");
  EXPECT_FALSE(envios[0].enfileirar) << "the send path itself queues for a busy conversation";
  s->gerando = false;
}

TEST_F(Compositor, WhatASendLeavesInTheComposeBox) {
  comDuble();
  struct Caso {
    const char* oque;
    ResultadoEnvio resposta;
    std::optional<std::string> falha;
    bool restaurada;
    std::string aviso;
  };
  const Caso casos[] = {
      {"sent", ResultadoEnvio::enviado, {}, false, ""},
      {"queued", ResultadoEnvio::enfileirado, {}, false, ""},
      {"the call failed", ResultadoEnvio::enviado, "A conta mudou durante o envio.", true,
       "Não consegui enviar: A conta mudou durante o envio."},
      {"queue full", ResultadoEnvio::filaCheia, {}, true, "A fila está cheia (15). Espere terminar ou limpe a fila."},
      {"queued while paused", ResultadoEnvio::enfileiradoEmPausa, {}, false,
       "Entrou na fila — mas a fila está em pausa. Toque em Continuar."},
      {"unavailable", ResultadoEnvio::indisponivel, {}, true, ""},
  };
  const auto imagem = ContentPart::image("image/png", "/nao/existe.png");
  for (const auto& c : casos) {
    SCOPED_TRACE(c.oque);
    resposta = c.resposta;
    falha = c.falha;
    envios.clear();
    for (auto* w : teste::todos(pagina, [](GtkWidget* w) { return g_strcmp0(gtk_widget_get_name(w), "aviso_no_topo") == 0; }))
      gtk_widget_destroy(w);
    digitar("  meu texto  ");
    p->entrada().adicionar({TipoMencao::conversa, conversa->id(), "Conversa"});
    p->anexos() = {imagem};
    p->compositor()->atualizar();

    base::rodar(p->_send(false));
    ASSERT_EQ(envios.size(), 1u);
    EXPECT_EQ(envios[0].texto, "  meu texto  ") << "sent as typed";
    // The attachment, then the mention read into its part.
    ASSERT_EQ(envios[0].partes.size(), 2u);
    EXPECT_EQ(envios[0].partes[1].type(), "mencao");
    if (c.restaurada) {
      EXPECT_EQ(textoDoCampo(), "  meu texto  ");
      EXPECT_EQ(p->entrada().mencoes().size(), 1u);
      ASSERT_EQ(p->anexos().size(), 1u);
      EXPECT_EQ(p->anexos()[0].path(), imagem.path());
      EXPECT_NE(achar(pagina, "anexo-0"), nullptr);
    } else {
      EXPECT_EQ(textoDoCampo(), "");
      EXPECT_TRUE(p->entrada().mencoes().empty());
      EXPECT_TRUE(p->anexos().empty());
      EXPECT_EQ(achar(pagina, "anexo-0"), nullptr);
    }
    if (c.aviso.empty()) EXPECT_TRUE(avisos().empty());
    else EXPECT_EQ(avisos(), std::vector<std::string>{c.aviso});
    p->entrada().clear();
    p->anexos().clear();
  }
}

TEST_F(Compositor, TheTurnEngineRefusingGivesTheComposeBoxBack) {
  // The state's own send path, with the maker's service as the only provider
  // and nobody signed in: the turn engine does not take the message.
  ProviderProfile casa("zerezi");
  casa.presetId = "zerezi";
  casa.ziVidu = true;
  provedoresEMotores(*estado).providers = {casa};
  digitar("pergunta importante");
  p->anexos() = {ContentPart::image("image/png", "/nao/existe.png")};
  base::rodar(p->_send(false));
  EXPECT_EQ(textoDoCampo(), "pergunta importante");
  EXPECT_EQ(p->anexos().size(), 1u);
}

TEST_F(Compositor, NothingToSendOrNobodyToAnswer) {
  comDuble();
  digitar("   \n ");
  base::rodar(p->_send(false));
  EXPECT_TRUE(envios.empty());
  EXPECT_EQ(ajustesAbertos, 0);

  // Only an attachment: a message with an empty text.
  digitar("");
  p->anexos() = {ContentPart::image("image/png", "/nao/existe.png")};
  base::rodar(p->_send(false));
  ASSERT_EQ(envios.size(), 1u);
  EXPECT_EQ(envios[0].texto, "");

  provedoresEMotores(*estado).providers.clear();
  digitar("olá");
  base::rodar(p->_send(false));
  EXPECT_EQ(envios.size(), 1u);
  EXPECT_EQ(ajustesAbertos, 1) << "without a provider the settings open";
  EXPECT_EQ(textoDoCampo(), "olá");
}

TEST_F(Compositor, AttachmentsAndTheVisionWarning) {
  nucleo(*estado).current->vision = false;
  p->anexos() = {ContentPart::image("image/png", "/nao/existe.png"), ContentPart::image("image/png", "/outra.png")};
  nucleo(*estado).notifyListeners();
  EXPECT_TRUE(visivel("compositor-anexos"));
  EXPECT_TRUE(visivel("aviso-modelo-sem-visao"));
  gtk_button_clicked(GTK_BUTTON(achar(pagina, "remover-anexo-0")));
  teste::girar(20ms);
  ASSERT_EQ(p->anexos().size(), 1u);
  EXPECT_EQ(p->anexos()[0].path(), std::optional<std::string>("/outra.png"));
  EXPECT_TRUE(visivel("aviso-modelo-sem-visao"));
  gtk_button_clicked(GTK_BUTTON(achar(pagina, "remover-anexo-0")));
  teste::girar(20ms);
  EXPECT_TRUE(p->anexos().empty());
  EXPECT_FALSE(visivel("aviso-modelo-sem-visao"));
  EXPECT_FALSE(visivel("compositor-anexos"));
}

TEST_F(Compositor, MentionChipsRemoveOnlyTheirMention) {
  digitar("veja isto");
  p->entrada().adicionar({TipoMencao::url, "https://a.org", "a.org"});
  p->entrada().adicionar({TipoMencao::conversa, "c9", "Outra conversa"});
  GtkWidget* fechar = achar(pagina, "remover-mencao:url:https://a.org");
  ASSERT_NE(fechar, nullptr);
  gtk_button_clicked(GTK_BUTTON(fechar));
  teste::girar(20ms);
  ASSERT_EQ(p->entrada().mencoes().size(), 1u);
  EXPECT_EQ(p->entrada().mencoes()[0].chave(), "conversa:c9");
  EXPECT_EQ(achar(pagina, "remover-mencao:url:https://a.org"), nullptr);
  EXPECT_EQ(textoDoCampo(), "veja isto");
}

TEST_F(Compositor, QuotingAMessageGoesAfterABlankLine) {
  Message m("m1", conversa->id(), "assistant", {ContentPart::text("linha um\nlinha dois")}, 0, 0);
  digitar("meu rascunho");
  p->_acaoDaMensagem(m, "citar");
  EXPECT_EQ(textoDoCampo(), "meu rascunho\n\n> linha um\n> linha dois\n\n");
  Message deOutra("x", "outra", "assistant", {ContentPart::text("não")}, 0, 0);
  p->_acaoDaMensagem(deOutra, "citar");
  EXPECT_EQ(textoDoCampo(), "meu rascunho\n\n> linha um\n> linha dois\n\n") << "another conversation's message";
}

TEST_F(Compositor, FocusAndCursorSurviveChangesOfTheState) {
  digitar("começo fim");
  GtkTextBuffer* b = gtk_text_view_get_buffer(GTK_TEXT_VIEW(campo()));
  GtkTextIter meio;
  gtk_text_buffer_get_iter_at_offset(b, &meio, 6);
  gtk_text_buffer_place_cursor(b, &meio);
  gtk_widget_grab_focus(campo());
  GtkWidget* focado = gtk_window_get_focus(GTK_WINDOW(janela));
  ASSERT_EQ(focado, campo());

  // An answer streams in the open conversation and the list changes around it.
  auto& s = motorDeTurnos(*estado).sessoes[conversa->id()];
  s = std::make_unique<SessaoDeConversa>();
  s->gerando = true;
  s->viva = std::make_unique<Message>("viva", conversa->id(), "assistant", std::vector<ContentPart>{}, 0, 0);
  s->viva->status = "streaming";
  for (int i = 0; i < 20; ++i) {
    s->viva->parts = {ContentPart::text(std::string(static_cast<std::size_t>(i + 1) * 30, 'z'))};
    nucleo(*estado).notifyListeners();
    teste::girar(5ms);
  }
  EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(janela)), campo());
  GtkTextIter cursor;
  gtk_text_buffer_get_iter_at_mark(b, &cursor, gtk_text_buffer_get_insert(b));
  EXPECT_EQ(gtk_text_iter_get_offset(&cursor), 6);
  EXPECT_EQ(textoDoCampo(), "começo fim");
  s->gerando = false;
  s->viva.reset();
}

TEST(EnterEnvia, APlainEnterOfEitherKeySends) {
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  GtkWidget* janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  int enviados = 0;
  GtkWidget* campo = EnterEnvia(gtk_entry_new(), [&] { ++enviados; });
  gtk_container_add(GTK_CONTAINER(janela), campo);
  gtk_widget_show_all(janela);
  teste::girar(30ms);
  auto tecla = [&](guint valor, guint mods) {
    GdkEvent* e = gdk_event_new(GDK_KEY_PRESS);
    e->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(campo)));
    e->key.keyval = valor;
    e->key.state = mods;
    gdk_event_set_device(e, gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default())));
    gtk_widget_event(campo, e);
    gdk_event_free(e);
  };
  tecla(GDK_KEY_Return, 0);
  tecla(GDK_KEY_KP_Enter, 0);
  EXPECT_EQ(enviados, 2);
  for (guint m : {GDK_SHIFT_MASK, GDK_CONTROL_MASK, GDK_MOD1_MASK}) tecla(GDK_KEY_Return, m);
  EXPECT_EQ(enviados, 2);
  gtk_widget_destroy(janela);
  teste::girar(10ms);
}

TEST_F(Compositor, TheControlsSheetQueuesAndOpensTheLevelPickerAfterItCloses) {
  comDuble();
  digitar("para depois");
  gtk_button_clicked(GTK_BUTTON(achar(pagina, "compositor-anexar")));
  teste::girar(30ms);
  GtkWidget* fila = achar(janela, "controles-fila");
  ASSERT_NE(fila, nullptr);
  gtk_button_clicked(GTK_BUTTON(fila));
  ASSERT_TRUE(teste::esperarAte([&] { return !envios.empty(); }));
  EXPECT_TRUE(envios[0].enfileirar);
  EXPECT_EQ(envios[0].texto, "para depois");
  ASSERT_TRUE(teste::esperarAte([&] { return achar(janela, "controles-do-compositor") == nullptr; }));

  gtk_button_clicked(GTK_BUTTON(achar(pagina, "compositor-anexar")));
  teste::girar(30ms);
  gtk_button_clicked(GTK_BUTTON(achar(janela, "controles-pensar")));
  ASSERT_TRUE(teste::esperarAte([&] { return achar(janela, "seletor-visual-de-esforco") != nullptr; }));
  EXPECT_NE(achar(janela, "controle-deslizante-de-esforco"), nullptr);
  EXPECT_EQ(achar(janela, "controles-do-compositor"), nullptr) << "the sheet closed first";
}
