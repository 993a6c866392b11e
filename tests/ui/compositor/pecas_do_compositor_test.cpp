#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "app/estado/familias/modelos_da_conversa.hpp"
#include "app/estado/familias/modos.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/operacoes_da_biblioteca.hpp"
#include "app/estado/familias/plano_da_conversa.hpp"
#include "app/estado/nucleo/familia.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/janela/navegador.hpp"
#include "base/fluxo.hpp"
#include "base/texto.hpp"
#include "core/atalhos_compositor/comandos_salvos.hpp"
#include "core/governanca/equipes/perfis_agente.hpp"
#include "core/projetos/projetos.hpp"
#include "data/banco/db.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/conversation.hpp"
#include "tests/comum/arquivos.hpp"
#include "tests/comum/laco.hpp"
#include "tests/ui/compositor/apoio_compositor.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "textos/idioma.hpp"
#include "ui/atalhos_compositor_view/menu_de_atalhos.hpp"
#include "ui/avisos_na_tela/faixa_do_topo.hpp"
#include "ui/chat/chat_page.hpp"
#include "ui/chat/compositor/compositor_da_conversa.hpp"
#include "ui/entrada_desktop/entrada_com_mencoes.hpp"
#include "ui/mensagem/midias/image_viewer.hpp"
#include "ui/navegador/pilha_de_paginas.hpp"
#include "ui/pecas/pastilhas_compositor.hpp"

using namespace zerezi;
using namespace std::chrono_literals;
using teste::achar;
namespace fs = std::filesystem;

namespace {

struct PecasDoCompositor : teste::PaginaComCompositor {
  bool visivel(const std::string& nome) {
    GtkWidget* w = achar(pagina, nome);
    return w && gtk_widget_is_visible(w);
  }
  std::string nivelGuardado(const std::string& id) {
    auto c = base::rodar(db->getConversation(id));
    return c ? c->thinking : "";
  }
  bool temClasse(GtkWidget* w, const char* classe) {
    return w && gtk_style_context_has_class(gtk_widget_get_style_context(w), classe);
  }
  // For a compose box made by the test itself; outlive its window.
  EntradaComMencoes entrada;
  std::vector<ContentPart> anexos;
  void servidoresMcp() {
    base::rodar(store->setServidoresMcp(R"([{"nome":"Arquivos","slug":"fs","url":"http://127.0.0.1:9/mcp"}])"));
  }
};

} // namespace

TEST_F(PecasDoCompositor, TheLevelChosenInTheSheetStaysWithItsConversationAndMarksTheButton) {
  auto outra = gravarConversaComMensagem("Outra", NucleoDoEstado::nowMs() - 10);
  abrirPagina();
  GtkWidget* controles = achar(pagina, "compositor-anexar");
  EXPECT_FALSE(temClasse(controles, "com-marcas")) << "nothing off its default yet";

  clicar("compositor-anexar");
  clicar("controles-pensar");
  ASSERT_TRUE(teste::esperarAte([&] { return achar(janela, "controle-deslizante-de-esforco") != nullptr; }));
  const auto niveis = modelosDaConversa(*estado).thinkingLevelsDe(&*nucleo(*estado).current);
  const auto off = std::find(niveis.begin(), niveis.end(), "off");
  ASSERT_NE(off, niveis.end());
  gtk_range_set_value(GTK_RANGE(achar(janela, "controle-deslizante-de-esforco")), double(off - niveis.begin()));
  ASSERT_TRUE(teste::esperarAte([&] { return nivelGuardado(conversa->id()) == "off"; }));
  ASSERT_TRUE(teste::esperarAte([&] { return temClasse(controles, "com-marcas"); }));
  EXPECT_FALSE(visivel("compositor-marca-raciocinio")) << "the wide footer shows the plus alone";

  // The sheet reads the conversation's level: "off" is not highlighted.
  clicar("compositor-anexar");
  GtkWidget* pensar = achar(janela, "controles-pensar");
  ASSERT_NE(pensar, nullptr);
  EXPECT_FALSE(temClasse(pensar, "linha-destacada"));
  gtk_widget_destroy(gtk_widget_get_ancestor(pensar, GTK_TYPE_POPOVER));
  teste::girar(30ms);

  // The other conversation keeps its own level, also after a restart. The
  // page holds the state it was made with, so it goes first.
  gtk_widget_destroy(janela);
  janela = nullptr;
  teste::girar(20ms);
  reabrir();
  auto a = base::rodar(db->getConversation(conversa->id()));
  auto b = base::rodar(db->getConversation(outra.id()));
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->thinking, "off");
  EXPECT_NE(b->thinking, "off");
}

TEST_F(PecasDoCompositor, TheCompactFooterShowsTheMarksAndOnlyTheTypeIcon) {
  base::rodar(operacoesDaBiblioteca(*estado).openConversation(conversa->id()));
  CompositorDaConversa* c = CompositorDaConversa::criar(CamposDoCompositor{.app = *estado, .entrada = entrada, .anexos = anexos});
  janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(janela), 520, 300);
  gtk_container_add(GTK_CONTAINER(janela), c->widget());
  gtk_widget_show_all(janela);
  pagina = c->widget();
  teste::girar(60ms);
  ASSERT_LT(gtk_widget_get_allocated_width(achar(pagina, "compositor-rodape")), 620);
  base::rodar(modosDaConversa(*estado).setThinking("off"));
  c->atualizar();
  ASSERT_TRUE(teste::esperarAte([&] { return visivel("compositor-marca-raciocinio"); }));
  GtkWidget* tipo = achar(pagina, "pastilha-tipo-chat");
  ASSERT_NE(tipo, nullptr);
  EXPECT_EQ(achar(tipo, "pastilha-compositor-rotulo"), nullptr) << "compact: icon only";
  GtkWidget* chip = achar(pagina, "chip-de-politica");
  ASSERT_NE(chip, nullptr);
  EXPECT_FALSE(gtk_widget_get_visible(achar(chip, "chip-de-politica-rotulo")));
  char* dica = gtk_widget_get_tooltip_text(chip);
  EXPECT_NE(std::string(dica ? dica : "").find("sem perguntar"), std::string::npos);
  g_free(dica);
}

namespace {

// A PNG of that size, to attach.
std::string imagemDeTeste(const std::string& caminho, int largura, int altura) {
  GdkPixbuf* px = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, largura, altura);
  gdk_pixbuf_fill(px, 0x3366ccff);
  gdk_pixbuf_save(px, caminho.c_str(), "png", nullptr, nullptr);
  g_object_unref(px);
  return caminho;
}

// A press and release of the first button in the middle of `w`'s own window.
void tocar(GtkWidget* w) {
  GdkDevice* d = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default()));
  for (GdkEventType tipo : {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE}) {
    GdkEvent* e = gdk_event_new(tipo);
    e->button.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(w)));
    e->button.send_event = TRUE;
    e->button.time = guint32(g_get_monotonic_time() / 1000);
    e->button.x = gtk_widget_get_allocated_width(w) / 2.0;
    e->button.y = gtk_widget_get_allocated_height(w) / 2.0;
    e->button.button = GDK_BUTTON_PRIMARY;
    gdk_event_set_device(e, d);
    gtk_main_do_event(e);
    gdk_event_free(e);
  }
}

std::vector<GdkPixbuf*> miniaturasDecodificadas(GtkWidget* raiz) {
  std::vector<GdkPixbuf*> r;
  for (GtkWidget* w : teste::todos(raiz, [](GtkWidget* w) {
         return GTK_IS_IMAGE(w) && std::string(gtk_widget_get_name(w)) == "imagem-decodificada";
       }))
    r.push_back(gtk_image_get_pixbuf(GTK_IMAGE(w)));
  return r;
}

} // namespace

TEST_F(PecasDoCompositor, AttachedImagesAreDecodedAtTheirDrawnSizeAndEachChipOpensItsViewer) {
  base::rodar(operacoesDaBiblioteca(*estado).openConversation(conversa->id()));
  anexos = {ContentPart::image("image/png", imagemDeTeste(raiz_ + "/larga.png", 1600, 800)),
            ContentPart::image("image/png", imagemDeTeste(raiz_ + "/alta.png", 300, 900))};
  ContentPart::Campos d;
  d.type = "doc";
  d.path = raiz_ + "/notas.md";
  d.nome = "notas.md";
  d.mime = "text/markdown";
  d.lido = true;
  teste::escreverArquivo(*d.path, "# Notas");
  anexos.push_back(ContentPart(std::move(d)));
  CompositorDaConversa* c = CompositorDaConversa::criar(CamposDoCompositor{.app = *estado, .entrada = entrada, .anexos = anexos});
  EXPECT_TRUE(miniaturasDecodificadas(c->widget()).empty()) << "nothing is decoded on the main loop";
  janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(janela), 900, 400);
  gtk_container_add(GTK_CONTAINER(janela), c->widget());
  gtk_widget_show_all(janela);
  pagina = c->widget();

  ASSERT_TRUE(teste::esperarAte([&] { return miniaturasDecodificadas(pagina).size() == 2u; }));
  for (GdkPixbuf* px : miniaturasDecodificadas(pagina)) {
    ASSERT_NE(px, nullptr);
    EXPECT_EQ(gdk_pixbuf_get_width(px), 72);
    EXPECT_EQ(gdk_pixbuf_get_height(px), 72);
    // Cut from a picture decoded just covering the box (144 x 72 for the
    // wide one), never from the full 1600 pixels: its rows tell its width.
    EXPECT_LE(gdk_pixbuf_get_rowstride(px), 4 * 150);
  }

  // The second image opens the viewer on both, at the second.
  GtkWidget* segunda = achar(pagina, "miniatura-anexo-1");
  ASSERT_NE(segunda, nullptr);
  gtk_button_clicked(GTK_BUTTON(segunda));
  GtkWidget* visor = nullptr;
  ASSERT_TRUE(teste::esperarAte([&] { return (visor = teste::janelaChamada("lightbox-imagem")) != nullptr; }));
  EXPECT_EQ(posicaoDoVisualizador(visor), 1);
  gtk_widget_destroy(visor);
  teste::girar(20ms);

  // The document chip opens the document viewer on the root navigator.
  GtkWidget* outra = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  PilhaDePaginas pilha;
  gtk_container_add(GTK_CONTAINER(outra), pilha.widget());
  pilha.empilhar(gtk_label_new("chat"));
  gtk_widget_show_all(outra);
  Navegador::definirRaiz(&pilha);
  GtkWidget* chip = achar(pagina, "anexo-2");
  ASSERT_NE(chip, nullptr);
  GtkWidget* ficha = achar(chip, "ficha-doc");
  ASSERT_NE(ficha, nullptr);
  tocar(ficha);
  EXPECT_TRUE(teste::esperarAte([&] {
    return pilha.paginaAtual() && std::string(gtk_widget_get_name(pilha.paginaAtual())) == "visualizador-doc";
  }));
  Navegador::definirRaiz(nullptr);
  gtk_widget_destroy(outra);
}

TEST_F(PecasDoCompositor, AnImageChipRemovedBeforeItsPictureIsDecodedIsLeftAlone) {
  base::rodar(operacoesDaBiblioteca(*estado).openConversation(conversa->id()));
  anexos = {ContentPart::image("image/png", imagemDeTeste(raiz_ + "/grande.png", 3000, 2000))};
  CompositorDaConversa* c = CompositorDaConversa::criar(CamposDoCompositor{.app = *estado, .entrada = entrada, .anexos = anexos});
  janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_container_add(GTK_CONTAINER(janela), c->widget());
  gtk_widget_show_all(janela);
  pagina = c->widget();
  ASSERT_NE(achar(pagina, "miniatura-anexo-0"), nullptr);
  anexos.clear();
  c->atualizar();
  EXPECT_EQ(achar(pagina, "miniatura-anexo-0"), nullptr);
  teste::girar(400ms);
  EXPECT_TRUE(miniaturasDecodificadas(pagina).empty());
}

TEST_F(PecasDoCompositor, TheMcpSectionChoosesServersForThisConversationButNeverInZu) {
  servidoresMcp();
  abrirPagina();
  GtkWidget* pilula = achar(pagina, "pastilha-mcp");
  ASSERT_NE(pilula, nullptr);
  EXPECT_TRUE(temClasse(pilula, "desligada")) << "no server active yet";
  EXPECT_EQ(achar(pilula, "pastilha-compositor-rotulo"), nullptr) << "the label only while a server is active";
  clicar("compositor-anexar");
  ASSERT_NE(achar(janela, "controles-mcp"), nullptr);
  clicar("controles-mcp");
  ASSERT_TRUE(teste::esperarAte([&] { return achar(janela, "mcp-conversa-fs") != nullptr; }));
  EXPECT_EQ(achar(janela, "controles-do-compositor"), nullptr) << "the sheet closed first";
  gtk_switch_set_active(GTK_SWITCH(achar(janela, "mcp-conversa-fs")), TRUE);
  ASSERT_TRUE(
      teste::esperarAte([&] { return motorDeTurnos(*estado).mcpsAtivosDe(&*nucleo(*estado).current).size() == 1; }));
  EXPECT_EQ(store->mcpsPorConversa()[conversa->id()], std::vector<std::string>{"fs"});
  ASSERT_TRUE(teste::esperarAte([&] {
    GtkWidget* p = achar(pagina, "pastilha-mcp");
    return p && !temClasse(p, "desligada") && teste::textoDe(achar(p, "pastilha-compositor-rotulo")) == "MCP";
  }));
  gtk_widget_destroy(gtk_widget_get_ancestor(achar(janela, "mcp-conversa-fs"), GTK_TYPE_POPOVER));
  teste::girar(30ms);

  clicar("compositor-anexar");
  GtkWidget* mcp = achar(janela, "controles-mcp");
  ASSERT_NE(mcp, nullptr);
  EXPECT_TRUE(temClasse(mcp, "linha-destacada"));
  EXPECT_EQ(teste::textoDe(achar(mcp, "valor-da-linha")), "MCP");
  gtk_widget_destroy(gtk_widget_get_ancestor(mcp, GTK_TYPE_POPOVER));
  teste::girar(30ms);

  // A ZU conversation: no MCP section, no policy chip, the ZU pill.
  Conversation zu = *nucleo(*estado).current;
  zu.zu = true;
  base::rodar(db->upsertConversation(zu));
  base::rodar(operacoesDaBiblioteca(*estado).openConversation(zu.id()));
  ASSERT_TRUE(teste::esperarAte([&] { return achar(pagina, "pastilha-tipo-zu") != nullptr; }));
  EXPECT_EQ(achar(pagina, "chip-de-politica"), nullptr);
  EXPECT_EQ(achar(pagina, "pastilha-mcp"), nullptr);
  clicar("compositor-anexar");
  EXPECT_NE(achar(janela, "controles-pensar"), nullptr);
  EXPECT_EQ(achar(janela, "controles-mcp"), nullptr);
}

TEST_F(PecasDoCompositor, EitherEnterPicksTheHighlightedSuggestionAndSendsNothing) {
  fs::create_directories(pastaDoApp() + "/comandos");
  teste::escreverArquivo(pastaDoApp() + "/comandos/resumo.md", "Resuma.");
  abrirPagina();
  base::rodar(ComandosSalvos::instance().carregar(std::nullopt));
  int envios = 0;
  PaginaDoChat::de(pagina)->enviar = [&](std::optional<std::string>, std::string, std::vector<ContentPart>,
                                         bool) -> base::Tarefa<ResultadoEnvio> {
    ++envios;
    co_return ResultadoEnvio::enviado;
  };
  MenuDeAtalhos* menu = PaginaDoChat::de(pagina)->compositor()->menu();
  for (guint enter : {GDK_KEY_Return, GDK_KEY_KP_Enter}) {
    SCOPED_TRACE(enter);
    digitar("/res");
    ASSERT_TRUE(teste::esperarAte([&] { return menu->menu().temSugestao(); }));
    tecla(enter, 0);
    EXPECT_FALSE(menu->menu().temSugestao());
    EXPECT_NE(textoDoCampo(), "/res") << "the command went into the field";
    EXPECT_EQ(envios, 0);
  }
}

TEST(PastilhaDoTipo, EachTypeHasItsNameTooltipAndLabel) {
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  struct Caso {
    TipoDaConversa tipo;
    const char* nome;
    const char* rotulo;
  };
  const Caso casos[] = {
      {TipoDaConversa::chat, "pastilha-tipo-chat", "Chat"},     {TipoDaConversa::code, "pastilha-tipo-code", "Code"},
      {TipoDaConversa::zu, "pastilha-tipo-zu", "ZU"},           {TipoDaConversa::grupo, "pastilha-tipo-grupo", "Grupo"},
      {TipoDaConversa::equipe, "pastilha-tipo-equipe", "Equipe"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    for (bool compacta : {false, true}) {
      GtkWidget* p = g_object_ref_sink(PastilhaDoTipo(c.tipo, compacta));
      EXPECT_STREQ(gtk_widget_get_name(p), c.nome);
      char* dica = gtk_widget_get_tooltip_text(p);
      EXPECT_EQ(std::string(dica ? dica : ""), dicaDoTipo(c.tipo)) << "the same tooltip, compact or not";
      g_free(dica);
      GtkWidget* rotulo = achar(p, "pastilha-compositor-rotulo");
      if (compacta) EXPECT_EQ(rotulo, nullptr);
      else EXPECT_EQ(teste::textoDe(rotulo), c.rotulo);
      EXPECT_EQ(achar(p, "pastilha-compositor-cadeado"), nullptr);
      EXPECT_FALSE(GTK_IS_BUTTON(p)) << "the type pill has no tap";
      gtk_widget_destroy(p);
      g_object_unref(p);
    }
  }
  // An off pill keeps its tooltip and its tap; a lock shows its mark.
  int toques = 0;
  GtkWidget* p = g_object_ref_sink(PastilhaDoCompositor(
      {.icone = "network-workgroup-symbolic", .dica = "dica", .rotulo = "MCP", .ligada = false, .cadeado = true,
       .aoTocar = [&] { ++toques; }}));
  ASSERT_TRUE(GTK_IS_BUTTON(p));
  EXPECT_TRUE(gtk_style_context_has_class(gtk_widget_get_style_context(p), "desligada"));
  gtk_button_clicked(GTK_BUTTON(p));
  EXPECT_EQ(toques, 1);
  EXPECT_NE(achar(p, "pastilha-compositor-cadeado"), nullptr);
  gtk_widget_destroy(p);
  g_object_unref(p);
}

TEST_F(PecasDoCompositor, TheTypePillFollowsTheConversation) {
  abrirPagina();
  const std::vector<std::pair<std::function<void()>, const char*>> passos = {
      {[] {}, "pastilha-tipo-chat"},
      {[this] { base::rodar(modosDaConversa(*estado).escolherCodar()); }, "pastilha-tipo-code"},
      {[this] {
         Conversation zu = *nucleo(*estado).current;
         zu.zu = true;
         base::rodar(db->upsertConversation(zu));
         base::rodar(operacoesDaBiblioteca(*estado).openConversation(zu.id()));
       },
       "pastilha-tipo-zu"},
  };
  for (const auto& [passo, pastilha] : passos) {
    SCOPED_TRACE(pastilha);
    passo();
    ASSERT_TRUE(teste::esperarAte([&] { return achar(pagina, pastilha) != nullptr; }));
    EXPECT_NE(achar(achar(pagina, pastilha), "pastilha-compositor-rotulo"), nullptr) << "wide: with its label";
  }
}

TEST_F(PecasDoCompositor, ThePlanSwitchAboveTheFieldTurnsThisConversationsPlanModeOverAndFollowsIt) {
  abrirPagina();
  GtkWidget* plano = achar(pagina, "controle-de-plano");
  ASSERT_NE(plano, nullptr);
  // Refused without an account: the switch stays off, and the refusal is
  // told (then dropped, so that it does not wait for the next test's window).
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(plano), TRUE);
  auto& faixas = zerezi::FaixasDoTopo::instance();
  EXPECT_TRUE(teste::esperarAte([&] {
    return std::any_of(faixas.avisos().begin(), faixas.avisos().end(), [](const auto& a) {
      return a->texto == t("Entre na sua conta para usar o Modo Plano.");
    });
  }));
  faixas.dispensarAvisosDoApp();
  EXPECT_FALSE(planoDaConversa(*estado).modoPlanoEm(conversa->id()));
  EXPECT_FALSE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(plano)));

  gtk_widget_destroy(janela);
  janela = nullptr;
  base::rodar(store->setContaLocal("eu@exemplo.com"));
  conversa = gravarConversaComMensagem("Da conta", NucleoDoEstado::nowMs());
  abrirPagina();
  plano = achar(pagina, "controle-de-plano");
  ASSERT_NE(plano, nullptr);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(plano), TRUE);
  ASSERT_TRUE(teste::esperarAte([&] { return planoDaConversa(*estado).modoPlanoEm(conversa->id()); }));
  ASSERT_TRUE(teste::esperarAte([&] { return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(plano)); }));
  // Turned off elsewhere: the switch follows.
  base::rodar(planoDaConversa(*estado).definirModoPlano(conversa->id(), false));
  ASSERT_TRUE(teste::esperarAte([&] { return !gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(plano)); }));
  EXPECT_FALSE(planoDaConversa(*estado).modoPlanoEm(conversa->id())) << "following the state changes nothing back";
}

// The switch reads "Plano", says the turn only reads while it is on, and is
// absent where plan mode does not exist.
TEST_F(PecasDoCompositor, ThePlanSwitchNamesItsModeAndIsAbsentInZuAndFoundAgentsConversations) {
  base::rodar(store->setContaLocal("eu@exemplo.com"));
  conversa = gravarConversaComMensagem("Da conta", NucleoDoEstado::nowMs());
  abrirPagina();
  GtkWidget* plano = achar(pagina, "controle-de-plano");
  ASSERT_NE(plano, nullptr);
  EXPECT_EQ(gtk_button_get_label(GTK_BUTTON(plano)), std::string("Plano"));
  EXPECT_TRUE(visivel("controle-de-plano"));
  EXPECT_FALSE(visivel("nota-do-plano"));
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(plano), TRUE);
  ASSERT_TRUE(teste::esperarAte([&] { return visivel("nota-do-plano"); }));
  EXPECT_EQ(teste::textoDe(achar(pagina, "nota-do-plano")), "Somente leitura até aprovar");
  EXPECT_TRUE(temClasse(plano, "ligado"));
  base::rodar(planoDaConversa(*estado).definirModoPlano(conversa->id(), false));

  for (const bool zu : {true, false}) {
    SCOPED_TRACE(zu ? "zu" : "found agents");
    Conversation outra = *nucleo(*estado).current;
    if (zu) outra.zu = true;
    else outra.origem = "Agentes encontrados";
    base::rodar(db->upsertConversation(outra));
    base::rodar(operacoesDaBiblioteca(*estado).openConversation(outra.id()));
    ASSERT_TRUE(teste::esperarAte([&] { return !visivel("controle-de-plano"); }));
    outra.zu = false;
    outra.origem = "";
    base::rodar(db->upsertConversation(outra));
    base::rodar(operacoesDaBiblioteca(*estado).openConversation(outra.id()));
    ASSERT_TRUE(teste::esperarAte([&] { return visivel("controle-de-plano"); }));
  }
}

// The sheet lists the worker profiles of this conversation's account and
// project; picking one puts the request for it ahead of what was typed.
TEST_F(PecasDoCompositor, TheSheetOffersThisConversationsWorkerProfilesAndPickingOneAsksForIt) {
  auto& perfis = PerfisAgente::instance();
  base::rodar(perfis.carregar(*store));
  const std::string conta = base::aparar(conversa->conta).empty() ? perfis.contaLocal() : conversa->conta;
  PerfilAgente qa;
  qa.id = "qa";
  qa.nome = "QA";
  qa.descricao = "roda a suíte";
  qa.conta = conta;
  PerfilAgente outraConta = qa;
  outraConta.id = "alheio";
  outraConta.conta = conta + "-outra";
  base::rodar(perfis.salvar(qa));
  base::rodar(perfis.salvar(outraConta));
  abrirPagina();
  digitar("rode os testes");
  clicar("compositor-anexar");
  GtkWidget* linha = achar(janela, "controles-perfil-qa");
  ASSERT_NE(linha, nullptr);
  EXPECT_EQ(teste::textoDe(achar(linha, "valor-da-linha")), "roda a suíte");
  EXPECT_EQ(achar(janela, "controles-perfil-alheio"), nullptr) << "another account's profile";
  clicar("controles-perfil-qa");
  ASSERT_TRUE(teste::esperarAte([&] { return textoDoCampo() == "Delegue com o perfil \"QA\": rode os testes"; }))
      << textoDoCampo();
  EXPECT_EQ(achar(janela, "controles-do-compositor"), nullptr) << "the sheet closed";
  base::rodar(perfis.remover("qa"));
  base::rodar(perfis.remover("alheio"));
  perfis.soltar();
}
