#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <memory>

#include <nlohmann/json.hpp>

#include "app/chat/estado_vazio.hpp"
#include "app/deep_links/compartilhado.hpp"
#include "app/estado/familias/filas_do_estado.hpp"
#include "app/estado/familias/modos.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/operacoes_da_biblioteca.hpp"
#include "app/estado/familias/projetos_das_conversas.hpp"
#include "app/estado/familias/provedores.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/sugestoes/sugestoes_de_chat.hpp"
#include "base/fluxo.hpp"
#include "core/mcp/mcp.hpp"
#include "core/projetos/projetos.hpp"
#include "data/banco/db.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "data/registros/provider_profile.hpp"
#include "llm/entorno/ditado.hpp"
#include "mensagens/telas/gravador_de_voz.hpp"
#include "sync/zu_registros.hpp"
#include "tests/comum/arquivos.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/comum/laco.hpp"
#include "tests/fakes/provedor_de_ia.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/anexos/foto_da_camera.hpp"
#include "ui/chat/chat_page.hpp"
#include "ui/chat/compositor/compositor_da_conversa.hpp"
#include "ui/chat/estado_vazio_do_chat.hpp"
#include "ui/chat/extras_do_chat.hpp"
#include "ui/chat/lista_de_mensagens.hpp"

using namespace zerezi;
using namespace std::chrono_literals;
using teste::achar;

namespace {

// A real folder: the selector opens only folders it finds.
std::string pastaOutro() {
  static const std::string pasta = teste::pastaSozinha("zerezi-outro");
  return pasta;
}

struct PaginaViva : teste::EstadoTeste {
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override {
    teste::EstadoTeste::SetUp();
    Projetos::instance().usar(*store);
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  }
  void TearDown() override {
    gtk_widget_destroy(janela);
    teste::girar(20ms);
    Projetos::instance().usar(*store);
    for (const auto& s : SugestoesDeChat::instance().de("")) SugestoesDeChat::instance().dispensar(s.id);
    teste::EstadoTeste::TearDown();
  }

  void mostrar(GtkWidget* w, int largura, int altura = 700) {
    gtk_window_set_default_size(GTK_WINDOW(janela), largura, altura);
    gtk_window_resize(GTK_WINDOW(janela), largura, altura);
    gtk_container_add(GTK_CONTAINER(janela), w);
    gtk_widget_show_all(janela);
    EXPECT_TRUE(teste::esperarAte([&] { return gtk_widget_get_allocated_width(janela) == largura; }));
    teste::girar(80ms);
  }
  PaginaDoChat* montar(int largura = 1280, int altura = 700) {
    pagina = ChatPage(*estado);
    mostrar(pagina, largura, altura);
    return PaginaDoChat::de(pagina);
  }
  bool visivel(const std::string& nome) {
    GtkWidget* w = achar(janela, nome);
    return w && gtk_widget_is_visible(w);
  }
  void comProvedor() {
    ProviderProfile perfil("p1");
    perfil.name = "Local";
    perfil.baseUrl = "http://127.0.0.1:9/v1";
    perfil.model = "m";
    provedoresEMotores(*estado).providers.push_back(perfil);
  }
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
  Message& respostaViva(const std::string& conversa, const std::string& id) {
    auto& s = motorDeTurnos(*estado).sessoes[conversa];
    if (!s) s = std::make_unique<SessaoDeConversa>();
    s->gerando = true;
    s->viva = std::make_unique<Message>(id, conversa, "assistant", std::vector<ContentPart>{ContentPart::text("")},
                                        NucleoDoEstado::nowMs(), NucleoDoEstado::nowMs());
    s->viva->status = "streaming";
    return *s->viva;
  }
  static double distanciaDoFim(GtkAdjustment* a) {
    return gtk_adjustment_get_upper(a) - gtk_adjustment_get_page_size(a) - gtk_adjustment_get_value(a);
  }
  std::vector<GtkWidget*> avisos(const std::string& nome) {
    return teste::todos(janela, [&](GtkWidget* w) { return nome == gtk_widget_get_name(w); });
  }

  GtkWidget* janela = nullptr;
  GtkWidget* pagina = nullptr;
};

} // namespace

TEST_F(PaginaViva, TheForkTurnsToOneColumnBelow620PixelsOfContent) {
  comProvedor();
  ZuAccount conta;
  conta.nome = "Ana Maria";
  conta.zuMode = true;
  sincronizacaoDaConta(*estado).conta = conta;
  auto* vazio = EstadoVazioDoChat::criar(CamposDoVazio{.app = *estado, .aoSugerir = {}, .temProvedor = {},
                                                        .aoAbrirAjustes = {}, .aoEscolherPasta = {}});
  // Under 900 px the content has 20 px each side: 660 leaves exactly 620.
  mostrar(vazio->widget(), 660);
  ASSERT_TRUE(teste::esperarAte([&] { return achar(janela, "zerezi-mode-grid") != nullptr; }));
  EXPECT_EQ(vazio->disposicao(), estado_vazio::DisposicaoDaBifurcacao::grade);
  for (const char* k : {"modo-so-conversar", "modo-codar", "modo-zu"}) EXPECT_TRUE(visivel(k)) << k;
  EXPECT_EQ(achar(janela, "modo-mcp"), nullptr) << "no external server";
  EXPECT_EQ(gtk_widget_get_allocated_height(achar(janela, "modo-codar")), estado_vazio::kAlturaDoCartaoNaGrade);
  EXPECT_NE(teste::textoDe(achar(janela, "zerezi-empty-titulo")).find("Zerezi, Ana"), std::string::npos);

  gtk_window_resize(GTK_WINDOW(janela), 659, 700);
  ASSERT_TRUE(teste::esperarAte([&] { return achar(janela, "zerezi-mode-list") != nullptr; }));
  EXPECT_EQ(achar(janela, "zerezi-mode-grid"), nullptr);
  EXPECT_TRUE(visivel("modo-zu"));

  gtk_window_resize(GTK_WINDOW(janela), 1000, 700);
  EXPECT_TRUE(teste::esperarAte([&] { return achar(janela, "zerezi-mode-grid") != nullptr; }));
}

TEST_F(PaginaViva, CodingWaitsForItsFolderAndASuggestionOnlyFillsTheComposeBox) {
  comProvedor();
  auto* p = montar();
  int enviados = 0;
  p->enviar = [&](auto, auto, auto, bool) -> base::Tarefa<ResultadoEnvio> {
    ++enviados;
    co_return ResultadoEnvio::enviado;
  };
  ASSERT_TRUE(visivel("modo-codar"));
  gtk_button_clicked(GTK_BUTTON(achar(pagina, "modo-codar")));
  // The blank screen becomes a code conversation that asks for its folder.
  ASSERT_TRUE(teste::esperarAte([&] { return visivel("vazio-escolher-pasta"); }));
  ASSERT_TRUE(nucleo(*estado).current);
  EXPECT_TRUE(nucleo(*estado).current->codigo);
  EXPECT_EQ(achar(pagina, "sugestao-0"), nullptr);
  EXPECT_FALSE(visivel("compositor"));

  // A folder given: the code suggestions.
  base::rodar(projetosDasConversas(*estado).definirProjetoDaConversa("meu-projeto"));
  nucleo(*estado).notifyListeners();
  ASSERT_TRUE(teste::esperarAte([&] { return visivel("sugestao-1"); }));
  EXPECT_TRUE(visivel("compositor"));
  gtk_button_clicked(GTK_BUTTON(achar(pagina, "sugestao-1")));
  teste::girar(30ms);
  EXPECT_EQ(p->entrada().texto(), "Encontre, corrija e teste este problema: ");
  EXPECT_TRUE(gtk_widget_is_focus(p->compositor()->campo()));
  EXPECT_EQ(enviados, 0);
}

TEST_F(PaginaViva, OnlyAFolderPickedForTheCodingChatBecomesItsProject) {
  comProvedor();
  montar();
  gtk_button_clicked(GTK_BUTTON(achar(pagina, "modo-codar")));
  ASSERT_TRUE(teste::esperarAte([&] { return visivel("vazio-escolher-pasta"); }));
  // "Vou codar" may open the picker by itself: that one is let go first.
  teste::girar(60ms);
  if (GtkWidget* aberto = teste::acharNasJanelas("escolher-projeto"))
    gtk_popover_popdown(GTK_POPOVER(gtk_widget_get_ancestor(aberto, GTK_TYPE_POPOVER)));
  ASSERT_TRUE(teste::esperarAte([] { return !teste::acharNasJanelas("escolher-projeto"); }));
  teste::girar(60ms);
  ASSERT_TRUE(nucleo(*estado).current);
  ASSERT_EQ(nucleo(*estado).current->projeto, "");
  Projetos::instance().recentes = {Projeto{"outro", pastaOutro()}};
  Projetos::instance().atual.reset();
  struct Caso {
    const char* nome;
    const char* escolhido; // the recent project clicked, or none: dismissed
    const char* esperado;
  };
  for (const Caso& caso : {Caso{"dispensado", nullptr, ""}, Caso{"escolhido", "outro", "outro"}}) {
    SCOPED_TRACE(caso.nome);
    gtk_button_clicked(GTK_BUTTON(achar(pagina, "vazio-escolher-pasta")));
    GtkWidget* seletor = nullptr;
    ASSERT_TRUE(teste::esperarAte([&] { return (seletor = teste::acharNasJanelas("escolher-projeto")); }));
    // The registry has a current project of its own by the time it closes.
    Projetos::instance().atual = Projeto{"atual", "/tmp/atual"};
    if (caso.escolhido) {
      gtk_button_clicked(GTK_BUTTON(achar(seletor, std::string("projeto-") + caso.escolhido)));
    } else {
      gtk_popover_popdown(GTK_POPOVER(gtk_widget_get_ancestor(seletor, GTK_TYPE_POPOVER)));
    }
    ASSERT_TRUE(teste::esperarAte([] { return !teste::acharNasJanelas("escolher-projeto"); }));
    teste::girar(60ms);
    // Opening a project writes the registry first: the choice lands after.
    teste::esperarAte([&] { return nucleo(*estado).current && nucleo(*estado).current->projeto == caso.esperado; });
    ASSERT_TRUE(nucleo(*estado).current);
    EXPECT_EQ(nucleo(*estado).current->projeto, caso.esperado);
  }
  Projetos::instance().atual.reset();
  Projetos::instance().recentes.clear();
}

// "Novo projeto" closes the selector before the desktop chooser opens, so the
// chooser alone takes the keys and clicks; the chosen folder becomes the
// coding chat's project.
TEST_F(PaginaViva, NewProjectClosesTheSelectorThenTheChosenFolderBecomesTheProject) {
  comProvedor();
  montar();
  Projetos::instance().recentes.clear();
  Projetos::instance().atual.reset();
  gtk_button_clicked(GTK_BUTTON(achar(pagina, "modo-codar")));
  GtkWidget* seletor = nullptr;
  ASSERT_TRUE(teste::esperarAte([&] { return (seletor = teste::acharNasJanelas("escolher-projeto")); }));
  EXPECT_TRUE(teste::acharNasJanelas("sem-projetos"));
  gtk_button_clicked(GTK_BUTTON(achar(seletor, "acao-novo-projeto")));
  GtkWidget* escolhedor = nullptr;
  ASSERT_TRUE(teste::esperarAte([&] {
    GList* janelas = gtk_window_list_toplevels();
    for (GList* l = janelas; l; l = l->next)
      if (GTK_IS_FILE_CHOOSER_DIALOG(l->data) && gtk_widget_get_mapped(GTK_WIDGET(l->data))) escolhedor = GTK_WIDGET(l->data);
    g_list_free(janelas);
    return escolhedor != nullptr;
  }, 20s));
  EXPECT_FALSE(teste::acharNasJanelas("escolher-projeto"));
  ASSERT_TRUE(gtk_file_chooser_set_filename(GTK_FILE_CHOOSER(escolhedor), pastaOutro().c_str()));
  // The chooser loads the folder before the selection holds.
  ASSERT_TRUE(teste::esperarAte([&] {
    char* f = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(escolhedor));
    const bool pronto = f && pastaOutro() == f;
    g_free(f);
    return pronto;
  }, 20s));
  gtk_dialog_response(GTK_DIALOG(escolhedor), GTK_RESPONSE_ACCEPT);
  const std::string nome = pastaOutro().substr(pastaOutro().rfind('/') + 1);
  ASSERT_TRUE(teste::esperarAte([&] { return nucleo(*estado).current && nucleo(*estado).current->projeto == nome; }))
      << (Projetos::instance().atual ? Projetos::instance().atual->caminho : "sem projeto") << " "
      << (nucleo(*estado).current ? nucleo(*estado).current->projeto : "sem conversa");
  ASSERT_TRUE(Projetos::instance().atual);
  EXPECT_EQ(Projetos::instance().atual->caminho, pastaOutro());
  Projetos::instance().atual.reset();
  Projetos::instance().recentes.clear();
}

TEST_F(PaginaViva, ThePageGoingMidStreamLeavesNoListenerAndNoLateCall) {
  comProvedor();
  auto c = conversaCom(20, "linha para ocupar a lista");
  const std::size_t doEstado = nucleo(*estado).quantidadeDeOuvintes();
  const std::size_t doDitado = Ditado::instance().quantidadeDeOuvintes();
  const std::size_t doAoVivo = Ditado::instance().textoAoVivo.quantidadeDeOuvintes();
  const std::size_t dasSugestoes = SugestoesDeChat::instance().quantidadeDeOuvintes();
  auto* p = montar(1200, 500);
  EXPECT_GT(nucleo(*estado).quantidadeDeOuvintes(), doEstado);
  EXPECT_GT(Ditado::instance().quantidadeDeOuvintes(), doDitado);
  EXPECT_GT(Ditado::instance().textoAoVivo.quantidadeDeOuvintes(), doAoVivo);
  EXPECT_GT(SugestoesDeChat::instance().quantidadeDeOuvintes(), dasSugestoes);

  Message& viva = respostaViva(c.id(), "viva1");
  viva.parts = {ContentPart::text("Começo da resposta.")};
  nucleo(*estado).notifyListeners();
  teste::girar(30ms);
  // A jump to the end and the shared content are waiting when the page goes.
  viva.parts = {ContentPart::text("Começo da resposta.\n\nE mais.")};
  nucleo(*estado).notifyListeners();
  auto chegada = p->_chegouCompartilhado("colado", {});
  gtk_widget_destroy(pagina);
  pagina = nullptr;

  EXPECT_EQ(nucleo(*estado).quantidadeDeOuvintes(), doEstado);
  EXPECT_EQ(Ditado::instance().quantidadeDeOuvintes(), doDitado);
  EXPECT_EQ(Ditado::instance().textoAoVivo.quantidadeDeOuvintes(), doAoVivo);
  EXPECT_EQ(SugestoesDeChat::instance().quantidadeDeOuvintes(), dasSugestoes);
  // Everything that comes afterwards reaches nothing of the page.
  viva.parts = {ContentPart::text("Depois que a página foi.")};
  nucleo(*estado).notifyListeners();
  Ditado::instance().gravando = true;
  Ditado::instance().notifyListeners();
  Ditado::instance().textoAoVivo.definir("fala");
  SugestoesDeChat::instance().registrar(SugestaoDeChat::nova(c.id(), "Outro", "texto"));
  teste::girar(100ms);
  Ditado::instance().gravando = false;
  Ditado::instance().textoAoVivo.definir("");
  motorDeTurnos(*estado).sessoes.clear();
}

TEST_F(PaginaViva, WithFollowingOffAStreamingAnswerNeverMovesTheList) {
  comProvedor();
  base::rodar(store->setAcompanharResposta(false));
  auto c = conversaCom(30, "linha longa de texto para ocupar espaço na lista");
  auto* p = montar(1200, 500);
  GtkAdjustment* a = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(p->lista()->rolagem()));
  ASSERT_TRUE(teste::esperarAte([&] { return gtk_adjustment_get_upper(a) > gtk_adjustment_get_page_size(a); }));
  const double onde = gtk_adjustment_get_value(a);
  Message& viva = respostaViva(c.id(), "viva1");
  std::string texto;
  for (int i = 0; i < 10; ++i) {
    texto += "Parágrafo " + std::to_string(i) + " da resposta.\n\n";
    viva.parts = {ContentPart::text(texto)};
    nucleo(*estado).notifyListeners();
    teste::girar(20ms);
  }
  EXPECT_NEAR(gtk_adjustment_get_value(a), onde, 1.0);
  EXPECT_GT(distanciaDoFim(a), 50.0);
  motorDeTurnos(*estado).sessoes.clear();
}

TEST_F(PaginaViva, TheWelcomeBackNoticeWaitsForANameAndComesOnce) {
  ZuAccount conta;
  conta.nome = "   ";
  sincronizacaoDaConta(*estado).conta = conta;
  auto* p = montar();
  teste::girar(60ms);
  EXPECT_FALSE(p->boasVindasMostrada());
  EXPECT_TRUE(avisos("boas-vindas").empty());

  sincronizacaoDaConta(*estado).conta->nome = "  Ana \t Maria ";
  nucleo(*estado).notifyListeners();
  ASSERT_TRUE(teste::esperarAte([&] { return !avisos("boas-vindas").empty(); }));
  EXPECT_NE(teste::textoDe(achar(avisos("boas-vindas")[0], "aviso_texto")).find("Bem-vindo de volta, Ana Maria!"),
            std::string::npos);
  nucleo(*estado).notifyListeners();
  nucleo(*estado).notifyListeners();
  teste::girar(60ms);
  ASSERT_EQ(avisos("boas-vindas").size(), 1u);

  // A vertical drag keeps it; a horizontal swipe sends it away.
  auto* arraste = g_object_get_data(G_OBJECT(avisos("boas-vindas")[0]), "zerezi-arraste");
  ASSERT_NE(arraste, nullptr);
  g_signal_emit_by_name(arraste, "drag-end", 30.0, 120.0);
  EXPECT_EQ(avisos("boas-vindas").size(), 1u);
  g_signal_emit_by_name(arraste, "drag-end", -120.0, 10.0);
  teste::girar(20ms);
  EXPECT_TRUE(avisos("boas-vindas").empty());
}

TEST_F(PaginaViva, SharedContentAndLiveDictationJoinTheComposeBox) {
  comProvedor();
  auto* p = montar();
  modosDaConversa(*estado).escolherSoConversar();
  teste::girar(30ms);
  p->entrada().definirTexto("  rascunho  ");
  base::rodar(p->_chegouCompartilhado("colado", {}));
  EXPECT_EQ(p->entrada().texto(), "rascunho\n\ncolado");
  // Files alone leave the text as it is.
  base::rodar(p->_chegouCompartilhado("", {ContentPart::text("arquivo")}));
  EXPECT_EQ(p->entrada().texto(), "rascunho\n\ncolado");
  EXPECT_EQ(p->anexos().size(), 1u);

  // Live dictation of another view never touches this compose box.
  Ditado& d = Ditado::instance();
  p->entrada().definirTexto("Olá   ");
  d.alvo = nullptr;
  d.gravando = true;
  d.notifyListeners();
  d.textoAoVivo.definir("outro");
  EXPECT_EQ(p->entrada().texto(), "Olá   ");
  d.gravando = false;
  d.notifyListeners();
  d.textoAoVivo.definir("");
  // One started for it writes each partial over the previous one.
  d.alvo = p;
  d.gravando = true;
  d.notifyListeners();
  d.textoAoVivo.definir("um");
  EXPECT_EQ(p->entrada().texto(), "Olá um");
  d.textoAoVivo.definir("um dois");
  EXPECT_EQ(p->entrada().texto(), "Olá um dois");
  p->_ditou("um dois três");
  EXPECT_EQ(p->entrada().texto(), "Olá um dois três");
  d.gravando = false;
  d.notifyListeners();
  d.textoAoVivo.definir("");
  d.alvo = nullptr;

  // A conversation with messages makes way for a new one.
  auto c = conversaCom(2);
  teste::girar(30ms);
  base::rodar(p->_chegouCompartilhado("novo assunto", {}));
  ASSERT_TRUE(nucleo(*estado).current);
  EXPECT_NE(nucleo(*estado).current->id(), c.id());
  EXPECT_TRUE(nucleo(*estado).messages.empty());
  EXPECT_NE(p->entrada().texto().find("novo assunto"), std::string::npos);
}

// A photo from the camera joins the attachments as a stored image; a
// dictation through the microphone writes its text after what was typed.
// Cancelling keeps nothing; a camera or a transcription that fails says so.
TEST_F(PaginaViva, ACameraPhotoAndADictationJoinTheComposeBox) {
  fakes::ProvedorDeIa provedor;
  provedor.responder("POST", "/v1/audio/transcriptions",
                     fakes::RoteiroDaResposta::inteira(200, R"({"text": " ditado de teste "})"));
  comProvedor();
  provedoresEMotores(*estado).providers.back().baseUrl = provedor.endereco() + "/v1";
  base::rodar(store->writeKey("p1", "sk-teste"));
  const std::string gravacaoAntes = fonteDaGravacao();
  fonteDaCamera() = "videotestsrc is-live=true";
  fonteDaGravacao() = "audiotestsrc is-live=true wave=sine";
  auto* p = montar();
  modosDaConversa(*estado).escolherSoConversar();
  teste::girar(30ms);
  auto avisou = [&](const std::string& texto) {
    return !teste::todos(janela, [&](GtkWidget* w) {
              return GTK_IS_LABEL(w) && teste::textoDe(w).find(texto) != std::string::npos;
            }).empty();
  };
  auto abrirACamera = [&] {
    gtk_button_clicked(GTK_BUTTON(achar(janela, "compositor-anexar")));
    teste::girar(30ms);
    GtkWidget* linha = achar(janela, "controles-camera");
    ASSERT_NE(linha, nullptr);
    gtk_button_clicked(GTK_BUTTON(linha));
  };

  abrirACamera();
  ASSERT_TRUE(teste::esperarAte([&] {
    GtkWidget* j = teste::janelaChamada("foto-da-camera");
    GtkWidget* tirar = j ? achar(j, "foto-da-camera-tirar") : nullptr;
    return tirar && gtk_widget_is_sensitive(tirar);
  }, 10s)) << "the shutter waits for the first picture";
  gtk_button_clicked(GTK_BUTTON(achar(teste::janelaChamada("foto-da-camera"), "foto-da-camera-tirar")));
  ASSERT_TRUE(teste::esperarAte([&] { return p->anexos().size() == 1; }, 10s));
  EXPECT_EQ(teste::janelaChamada("foto-da-camera"), nullptr);
  EXPECT_EQ(p->anexos()[0].type(), "image");
  ASSERT_TRUE(p->anexos()[0].path());
  const std::string guardada = teste::lerArquivo(*p->anexos()[0].path());
  EXPECT_EQ(guardada.substr(0, 3), std::string("\xff\xd8\xff", 3)) << "a JPEG in the library";

  abrirACamera();
  ASSERT_TRUE(teste::esperarAte([&] { return teste::janelaChamada("foto-da-camera") != nullptr; }));
  gtk_button_clicked(GTK_BUTTON(achar(teste::janelaChamada("foto-da-camera"), "foto-da-camera-cancelar")));
  ASSERT_TRUE(teste::esperarAte([&] { return teste::janelaChamada("foto-da-camera") == nullptr; }));
  teste::girar(50ms);
  EXPECT_EQ(p->anexos().size(), 1u) << "a cancelled photo keeps nothing";

  fonteDaCamera() = "elemento_que_nao_existe";
  abrirACamera();
  EXPECT_TRUE(teste::esperarAte([&] { return avisou("Não consegui abrir a câmera"); }));
  EXPECT_EQ(teste::janelaChamada("foto-da-camera"), nullptr);
  EXPECT_EQ(p->anexos().size(), 1u);

  p->entrada().definirTexto("Olá  ");
  auto ditar = [&] { gtk_button_clicked(GTK_BUTTON(achar(janela, "compositor-ditar"))); };
  ditar();
  ASSERT_TRUE(teste::esperarAte([&] { return Ditado::instance().gravando && Ditado::instance().alvo == p; }, 10s));
  teste::girar(600ms);
  ditar();
  ASSERT_TRUE(teste::esperarAte([&] { return p->entrada().texto() == "Olá ditado de teste"; }, 10s))
      << p->entrada().texto();
  EXPECT_FALSE(Ditado::instance().gravando);
  ASSERT_FALSE(provedor.pedidos().empty());
  const auto& pedido = provedor.pedidos().back();
  EXPECT_EQ(pedido.cabecalho("authorization"), "Bearer sk-teste");
  EXPECT_NE(pedido.corpo.find("Content-Type: audio/mp4\r\n\r\n"), std::string::npos);
  EXPECT_GT(pedido.corpo.size(), 1000u) << "the recording itself went";

  provedor.responder("POST", "/v1/audio/transcriptions",
                     fakes::RoteiroDaResposta::inteira(500, R"({"error": {"message": "sem voz"}})"));
  ditar();
  ASSERT_TRUE(teste::esperarAte([&] { return Ditado::instance().gravando; }, 10s));
  teste::girar(300ms);
  ditar();
  EXPECT_TRUE(teste::esperarAte([&] { return avisou("Não consegui transcrever o ditado"); }, 10s));
  EXPECT_EQ(p->entrada().texto(), "Olá ditado de teste");
  EXPECT_TRUE(gtk_widget_is_sensitive(achar(janela, "compositor-ditar"))) << "ready for another go";
  fonteDaCamera().clear();
  fonteDaGravacao() = gravacaoAntes;
}

TEST_F(PaginaViva, InvitationsComeAndGoWithTheSuggestions) {
  comProvedor();
  auto c = conversaCom(2);
  auto* p = montar();
  EXPECT_FALSE(visivel("convites-de-chat"));
  std::vector<SugestaoDeChat> feitas;
  for (int i = 0; i < 4; ++i)
    feitas.push_back(SugestoesDeChat::instance().registrar(
        SugestaoDeChat::nova(c.id(), "Título " + std::to_string(i), "Primeira mensagem " + std::to_string(i),
                             i == 3 ? "Porque sim" : "", i == 3 ? "proj" : "")));
  teste::girar(30ms);
  ASSERT_TRUE(visivel("convites-de-chat"));
  // The three newest only.
  EXPECT_EQ(achar(pagina, "convite-" + feitas[0].id), nullptr);
  for (int i = 1; i < 4; ++i) EXPECT_TRUE(visivel("convite-" + feitas[i].id)) << i;

  gtk_button_clicked(GTK_BUTTON(achar(pagina, "dispensar-" + feitas[1].id)));
  teste::girar(30ms);
  EXPECT_EQ(achar(pagina, "convite-" + feitas[1].id), nullptr);

  gtk_button_clicked(GTK_BUTTON(achar(pagina, "convite-" + feitas[3].id)));
  // A new conversation with its title, its first message waiting in the compose box.
  ASSERT_TRUE(teste::esperarAte([&] { return p->entrada().texto() == "Primeira mensagem 3"; }));
  ASSERT_TRUE(nucleo(*estado).current);
  EXPECT_NE(nucleo(*estado).current->id(), c.id());
  EXPECT_EQ(nucleo(*estado).current->title, "Título 3");
  EXPECT_TRUE(gtk_widget_is_focus(p->compositor()->campo()));
  EXPECT_EQ(SugestoesDeChat::instance().de(c.id()).size(), 1u);
  // The new conversation has no invitations of its own.
  EXPECT_FALSE(visivel("convites-de-chat"));
}

TEST_F(PaginaViva, TheUnavailableNoticeOffersItsActionAndGoesWhenResolved) {
  auto c = conversaCom(2);
  auto* p = montar();
  int ajustes = 0;
  p->abrirAjustes = [&] { ++ajustes; };
  ASSERT_NE(p->indisponivel(), nullptr);
  const std::string chave = p->indisponivel()->chave();
  EXPECT_EQ(chave, "chat-indisponivel-Nenhum modelo configurado.-Escolha um provedor de IA para começar.");
  ASSERT_TRUE(visivel(chave));
  gtk_button_clicked(GTK_BUTTON(achar(achar(pagina, chave), "chat-indisponivel-acao")));
  teste::girar(20ms);
  EXPECT_EQ(ajustes, 1);

  // The same reason again: nothing new is drawn.
  GtkWidget* antes = achar(pagina, chave);
  nucleo(*estado).notifyListeners();
  EXPECT_EQ(achar(pagina, chave), antes);

  comProvedor();
  nucleo(*estado).notifyListeners();
  EXPECT_EQ(p->indisponivel()->chave(), "chat-disponivel");
  // The old panel leaves once the cross-fade is over.
  EXPECT_TRUE(teste::esperarAte([&] { return achar(pagina, chave) == nullptr; }));
  EXPECT_NE(achar(pagina, "chat-disponivel"), nullptr);
  (void)c;
}

TEST_F(PaginaViva, TheCreditLineAndTheReportButton) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  int toques = 0;
  gtk_box_pack_start(GTK_BOX(caixa), LinhaCredito(-1234, {.cotaNoFim = false, .isento = false}, [&] { ++toques; }),
                     FALSE, FALSE, 0);
  // A zero balance with the quota at its end: only the hint takes the error colour.
  GtkWidget* zero = LinhaCredito(0, {.cotaNoFim = true, .isento = false}, {});
  gtk_widget_set_name(zero, "linha-zero");
  gtk_box_pack_start(GTK_BOX(caixa), zero, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), BotaoDeRelato(), FALSE, FALSE, 0);
  mostrar(caixa, 400, 300);
  EXPECT_EQ(teste::textoDe(achar(janela, "linha-credito-valor")), "-R$ 12,34");
  EXPECT_TRUE(gtk_style_context_has_class(gtk_widget_get_style_context(achar(janela, "linha-credito-valor")),
                                          "zerezi-credito-erro"));
  GtkWidget* valorZero = achar(zero, "linha-credito-valor");
  EXPECT_EQ(teste::textoDe(valorZero), "R$ 0,00");
  EXPECT_FALSE(gtk_style_context_has_class(gtk_widget_get_style_context(valorZero), "zerezi-credito-erro"));
  EXPECT_TRUE(gtk_style_context_has_class(gtk_widget_get_style_context(achar(zero, "linha-credito-dica")),
                                          "zerezi-credito-erro"));
  gtk_button_clicked(GTK_BUTTON(achar(janela, "linha-credito")));
  EXPECT_EQ(toques, 1);
  GtkWidget* relato = achar(janela, "relatar-problema");
  ASSERT_NE(relato, nullptr);
  EXPECT_STREQ(gtk_widget_get_tooltip_text(relato), "Relatar um problema");
}

TEST_F(PaginaViva, AFloatingPageLeavesSharedContentAndTheWelcomeToTheMainWindow) {
  ZuAccount conta;
  conta.nome = "Ana";
  sincronizacaoDaConta(*estado).conta = conta;
  Compartilhado::instance().partes = {ContentPart::text("compartilhado")};
  pagina = ChatPage(*estado, FormaDoChat::flutuante);
  mostrar(pagina, 700);
  auto* flutuante = PaginaDoChat::de(pagina);
  nucleo(*estado).notifyListeners();
  teste::girar(60ms);
  EXPECT_TRUE(flutuante->anexos().empty());
  EXPECT_FALSE(flutuante->boasVindasMostrada());
  EXPECT_TRUE(avisos("boas-vindas").empty());
  gtk_widget_destroy(pagina);

  // The main window's page takes what was waiting at once.
  auto* p = montar();
  EXPECT_EQ(p->anexos().size(), 1u);
  EXPECT_TRUE(Compartilhado::instance().partes.empty());
  EXPECT_TRUE(teste::esperarAte([&] { return !avisos("boas-vindas").empty(); }));
}

TEST_F(PaginaViva, WithExternalServersTheForkOffersTheConnectorChooser) {
  comProvedor();
  ZuAccount conta;
  conta.zuMode = true;
  sincronizacaoDaConta(*estado).conta = conta;
  ServidorMcp servidor;
  servidor.nome = "Planilhas";
  servidor.url = "http://127.0.0.1:9/mcp";
  base::rodar(store->setServidoresMcp(nlohmann::json::array({servidor.toJson()}).dump()));
  montar();
  for (const char* k : {"modo-so-conversar", "modo-codar", "modo-zu", "modo-mcp"}) EXPECT_TRUE(visivel(k)) << k;
  gtk_button_clicked(GTK_BUTTON(achar(pagina, "modo-mcp")));
  // The conversation's own chooser, for the conversation still to come.
  const std::string chave = "mcp-conversa-titulo-" + servidor.slug();
  ASSERT_TRUE(teste::esperarAte([&] { return achar(janela, chave) != nullptr; }))
      << "the chooser lists the external server";
  EXPECT_EQ(teste::textoDe(achar(janela, chave)), "Planilhas");
}

// Every control of the chat page, shown or waiting to show, is named, and in
// the interface's language: an icon button with no name of its own reads
// its icon's English word, a forgotten t() reads Portuguese under English.
// Walked with a stored answer, then while an answer streams with a prompt
// queued behind it (the stop button, the queue's controls).
TEST_F(PaginaViva, EveryControlOfTheChatIsNamedInTheInterfacesLanguage) {
  fakes::ProvedorDeIa provedor;
  fakes::RoteiroDaResposta aberta;
  aberta.pedacos = {{fakes::formato::sseOpenAi({fakes::formato::deltaOpenAi("Vou listar ")}, false)[0]}};
  aberta.parar = true;
  provedor.responder("POST", "/v1/chat/completions", aberta);
  comProvedor();
  provedoresEMotores(*estado).providers.back().baseUrl = provedor.endereco() + "/v1";
  teste::NomesNosIdiomas nomes;
  for (const char* idioma : {"pt", "en"}) {
    SCOPED_TRACE(idioma);
    teste::NoIdioma no(idioma);
    conversaCom(2, "Veja:\n\n```cpp\nint x = 1;\n```\n\n| a | b |\n|---|---|\n| 1 | 2 |\n");
    const std::string id = nucleo(*estado).current->id();
    auto* p = montar();
    ASSERT_TRUE(teste::esperarAte([&] { return achar(janela, "bloco_de_codigo_copiar") != nullptr; }));
    teste::girar(100ms);
    EXPECT_FALSE(teste::todos(janela, [](GtkWidget* w) { return GTK_IS_BUTTON(w); }).empty());
    EXPECT_EQ(nomes.malNomeados(janela), std::vector<std::string>{});

    p->entrada().definirTexto("Liste os arquivos");
    base::disparar(p->_send(), "enviar");
    ASSERT_TRUE(teste::esperarAte([&] {
      const auto& s = motorDeTurnos(*estado).sessoes;
      auto it = s.find(id);
      return it != s.end() && it->second && it->second->resposta == "Vou listar " && visivel("compositor-parar");
    }));
    p->entrada().definirTexto("Depois resuma");
    base::disparar(p->_send(true), "enfileirar");
    ASSERT_TRUE(teste::esperarAte(
        [&] { return filasDoEstado(*estado).filaDe(id).size() == 1 && visivel("painel-da-fila"); }));
    teste::girar(100ms);
    EXPECT_EQ(nomes.malNomeados(janela), std::vector<std::string>{});

    base::rodar(filasDoEstado(*estado).desativarFilaEm(id));
    motorDeTurnos(*estado).stopEm(id);
    ASSERT_TRUE(teste::esperarAte([&] { return !motorDeTurnos(*estado).conversaGerando(id); }));
    gtk_widget_destroy(pagina);
    teste::girar(20ms);
  }
}
