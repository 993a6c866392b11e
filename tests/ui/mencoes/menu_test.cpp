#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/operacoes_da_biblioteca.hpp"
#include "app/estado/familias/provedores.hpp"
#include "app/estado/nucleo/familia.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "core/atalhos_compositor/comandos_salvos.hpp"
#include "core/mencoes/mencoes_do_projeto.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/projetos/cache_sftp_da_conversa.hpp"
#include "core/projetos/projetos.hpp"
#include "core/terminal/terminal.hpp"
#include "data/banco/db.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "data/registros/provider_profile.hpp"
#include "tests/app/operacoes/apoio.hpp"
#include "tests/comum/arquivos.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/comum/laco.hpp"
#include "tests/fakes/sftp_falso.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/atalhos_compositor_view/menu_de_atalhos.hpp"
#include "ui/chat/chat_page.hpp"
#include "ui/chat/compositor/compositor_da_conversa.hpp"

using namespace zerezi;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

class MenuSshDeTeste : public ClienteSsh {
public:
  bool aberto() const override { return true; }
  base::Tarefa<std::string> executar(std::string) override { co_return ""; }
  void fechar() override {}
};

struct MenuDoCompositorNaTela : teste::EstadoTeste {
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override {
    teste::EstadoTeste::SetUp();
    fs::create_directories(pastaDoApp() + "/comandos");
    teste::escreverArquivo(pastaDoApp() + "/comandos/rev.md", "> Revisão\nRevise: {{argumento}}");
    teste::escreverArquivo(pastaDoApp() + "/comandos/resumo.md", "Resuma.");
    teste::escreverArquivo(pastaDoApp() + "/comandos/traduzir.md", "Traduza.");
    projeto = raiz_ + "/proj";
    fs::create_directories(projeto + "/src");
    teste::escreverArquivo(projeto + "/src/main.cpp", "int main() {}\n");
    Projeto doChat;
    doChat.nome = "proj";
    doChat.caminho = projeto;
    doChat.dono = Projetos::esteAparelho();
    Projetos::instance().atual = doChat;
    Permissoes::instance().aoPerguntar = [this](Capacidade, std::string) -> base::Tarefa<bool> {
      ++perguntas;
      if (aoPerguntar) aoPerguntar();
      co_await base::esperar(esperaDaPergunta);
      co_return true;
    };

    provedoresEMotores(*estado).providers.push_back(ProviderProfile("p1"));
    conversa = gravarConversa("Conversa", NucleoDoEstado::nowMs(), "proj");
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
    menu = p->compositor()->menu();
    p->enviar = [this](std::optional<std::string>, std::string texto, std::vector<ContentPart> partes,
                       bool) -> base::Tarefa<ResultadoEnvio> {
      enviados.push_back({texto, partes.size()});
      for (const auto& parte : partes) textosDasPartes.push_back(parte.text().value_or(""));
      if (falhar) throw std::runtime_error("falhou");
      co_return ResultadoEnvio::enviado;
    };
    ASSERT_TRUE(teste::esperarAte([] { return ComandosSalvos::instance().itens().size() == 3; }));
  }
  void TearDown() override {
    gtk_widget_destroy(janela);
    teste::girar(20ms);
    Projetos::instance().atual.reset();
    Permissoes::instance().aoPerguntar = {};
    CacheSftpDaConversa::instance().abrirCanal = {};
    Terminal::definirAbridor(nullptr);
    base::rodar(Terminais::instance().fecharTodos());
    MencoesDoProjeto::_esquecerMapas();
    base::rodar(ComandosSalvos::instance().carregar(std::nullopt));
    teste::EstadoTeste::TearDown();
  }

  GtkTextBuffer* buffer() { return gtk_text_view_get_buffer(GTK_TEXT_VIEW(p->compositor()->campo())); }
  void digitar(const std::string& texto) {
    gtk_widget_grab_focus(p->compositor()->campo());
    gtk_text_buffer_set_text(buffer(), texto.c_str(), -1);
    GtkTextIter fim;
    gtk_text_buffer_get_end_iter(buffer(), &fim);
    gtk_text_buffer_place_cursor(buffer(), &fim);
    teste::girar(30ms);
  }
  bool tecla(guint valor, guint mods = 0) {
    GdkEventKey e{};
    e.type = GDK_KEY_PRESS;
    e.keyval = valor;
    e.state = mods;
    return menu->teclar(&e);
  }
  std::vector<std::string> titulos() {
    std::vector<std::string> r;
    for (const auto& s : menu->menu().sugestoes) r.push_back(s.titulo);
    return r;
  }
  std::string texto() { return p->entrada().texto(); }
  std::vector<std::string> avisos() {
    std::vector<std::string> r;
    for (auto* aviso : teste::todos(pagina, [](GtkWidget* w) { return g_strcmp0(gtk_widget_get_name(w), "aviso_no_topo") == 0; }))
      for (auto* l : teste::todos(aviso, [](GtkWidget* w) { return GTK_IS_LABEL(w); }))
        if (!teste::textoDe(l).empty()) r.push_back(teste::textoDe(l));
    return r;
  }

  struct Enviado {
    std::string texto;
    std::size_t partes;
  };
  std::string projeto;
  std::optional<Conversation> conversa;
  GtkWidget* janela = nullptr;
  GtkWidget* pagina = nullptr;
  PaginaDoChat* p = nullptr;
  MenuDeAtalhos* menu = nullptr;
  std::vector<Enviado> enviados;
  std::vector<std::string> textosDasPartes;
  bool falhar = false;
  int perguntas = 0;
  std::function<void()> aoPerguntar;
  std::chrono::milliseconds esperaDaPergunta{0};
};

} // namespace

TEST(PosicaoDoMenu, OpensAboveUnlessTheAnchorIsNearTheTop) {
  EXPECT_FALSE(posicaoDoMenu(500, 700).abaixo);
  EXPECT_EQ(posicaoDoMenu(500, 700).alturaMaxima, 232);
  EXPECT_EQ(posicaoDoMenu(150, 700).alturaMaxima, 142);
  EXPECT_EQ(posicaoDoMenu(100, 700).alturaMaxima, 92);
  EXPECT_TRUE(posicaoDoMenu(99, 700).abaixo);
  EXPECT_EQ(posicaoDoMenu(50, 90).alturaMaxima, 48);
  EXPECT_EQ(posicaoDoMenu(-1, 700).alturaMaxima, 232) << "not laid out: 300 px";
}

TEST_F(MenuDoCompositorNaTela, ASlashOffersTheCommandsAndEnterChoosesInsteadOfSending) {
  digitar("/");
  EXPECT_EQ(titulos(), (std::vector<std::string>{"/resumo", "/rev", "/traduzir"}));
  GtkWidget* lista = teste::achar(janela, "lista-de-atalhos");
  ASSERT_NE(lista, nullptr);
  EXPECT_TRUE(gtk_widget_get_visible(menu->lista()));
  digitar("/r");
  EXPECT_EQ(titulos(), (std::vector<std::string>{"/resumo", "/rev"}));
  EXPECT_EQ(menu->menu().sugestoes[1].subtitulo, "Revisão");

  // Arrow up on the first row wraps to the last.
  EXPECT_TRUE(tecla(GDK_KEY_Up));
  EXPECT_EQ(menu->selecionado(), 1u);
  EXPECT_TRUE(tecla(GDK_KEY_Down));
  EXPECT_EQ(menu->selecionado(), 0u);
  EXPECT_TRUE(tecla(GDK_KEY_Up));
  // Shift+Enter is the field's; the keypad's Enter picks as Enter does.
  EXPECT_FALSE(tecla(GDK_KEY_Return, GDK_SHIFT_MASK));
  EXPECT_FALSE(tecla(GDK_KEY_KP_Enter, GDK_SHIFT_MASK));
  EXPECT_TRUE(tecla(GDK_KEY_KP_Enter));
  EXPECT_EQ(texto(), "/rev ");
  EXPECT_FALSE(menu->menu().temSugestao());
  EXPECT_TRUE(enviados.empty());

  digitar("/");
  EXPECT_TRUE(tecla(GDK_KEY_Escape));
  EXPECT_FALSE(menu->menu().temSugestao());
  EXPECT_FALSE(tecla(GDK_KEY_Escape)) << "a closed menu leaves the keys alone";
  digitar(" /r");
  EXPECT_FALSE(menu->menu().temSugestao());
}

TEST_F(MenuDoCompositorNaTela, AnAtOffersTheProjectsFilesAndChoosingAttachesTheMention) {
  digitar("veja @main");
  ASSERT_TRUE(teste::esperarAte([&] { return menu->menu().temSugestao(); }));
  ASSERT_EQ(menu->menu().sugestoes[0].titulo, "src/main.cpp");
  menu->escolher(0);
  EXPECT_EQ(texto(), "veja ");
  ASSERT_EQ(p->entrada().mencoes().size(), 1u);
  EXPECT_EQ(p->entrada().mencoes()[0].chave(), "arquivo:src/main.cpp");
  EXPECT_NE(teste::achar(pagina, "remover-mencao:arquivo:src/main.cpp"), nullptr);

  // At eight mentions a choice changes nothing.
  for (int i = 0; i < 7; ++i) p->entrada().adicionar({TipoMencao::url, "https://x.org/" + std::to_string(i), "x"});
  digitar("veja @main");
  ASSERT_TRUE(teste::esperarAte([&] { return menu->menu().temSugestao(); }));
  menu->escolher(0);
  EXPECT_EQ(texto(), "veja @main");
  EXPECT_TRUE(menu->menu().temSugestao());
}

TEST_F(MenuDoCompositorNaTela, AnAtOffersTheProjectsSymbolsAndFoldersAndASymbolTravelsWithItsCode) {
  teste::escreverArquivo(projeto + "/src/calculo.py", "def somar(a, b):\n    return a + b\n");
  teste::escreverArquivo(projeto + "/.env", "SOMAR_SEGREDO=1\n");
  digitar("some @somar");
  ASSERT_TRUE(teste::esperarAte([&] { return menu->menu().temSugestao(); }));
  const auto& sugestoes = menu->menu().sugestoes;
  const auto simbolo = std::find_if(sugestoes.begin(), sugestoes.end(), [](const SugestaoDoCompositor& s) {
    return s.mencao && s.mencao->tipo == TipoMencao::simbolo && s.titulo == "somar";
  });
  ASSERT_NE(simbolo, sugestoes.end()) << "titles: " << ::testing::PrintToString(titulos());
  EXPECT_EQ(simbolo->subtitulo, "src/calculo.py");
  for (const auto& s : sugestoes) EXPECT_EQ(s.titulo.find(".env"), std::string::npos) << s.titulo;
  menu->escolher(static_cast<std::size_t>(simbolo - sugestoes.begin()));
  ASSERT_EQ(p->entrada().mencoes().size(), 1u);
  EXPECT_EQ(p->entrada().mencoes()[0].chave(), "simbolo:src/calculo.py#somar");

  digitar("e a pasta @src");
  ASSERT_TRUE(teste::esperarAte([&] { return menu->menu().temSugestao(); }));
  const auto comPasta = titulos();
  EXPECT_NE(std::find(comPasta.begin(), comPasta.end(), "src/"), comPasta.end()) << ::testing::PrintToString(comPasta);

  digitar("some dois números");
  base::rodar(p->_send(false));
  ASSERT_EQ(enviados.size(), 1u);
  ASSERT_EQ(textosDasPartes.size(), 1u);
  EXPECT_NE(textosDasPartes[0].find("def somar(a, b):"), std::string::npos) << textosDasPartes[0];
}

TEST_F(MenuDoCompositorNaTela, AnSshProjectsFilesAndSymbolsAreOfferedThroughTheConversationsTerminal) {
  Projeto ssh = *Projetos::instance().atual;
  ssh.onde = OndeMora::ssh;
  ssh.host = "h";
  ssh.usuario = "u";
  ssh.porta = 22;
  Projetos::instance().atual = ssh;
  teste::escreverArquivo(projeto + "/src/remoto.py", "def remota():\n    pass\n");
  Terminal::definirAbridor([](PedidoDeConexaoSsh) -> base::Tarefa<std::unique_ptr<ClienteSsh>> {
    co_return std::make_unique<MenuSshDeTeste>();
  });
  // The fake channel serves this computer's paths as the server's.
  CacheSftpDaConversa::instance().abrirCanal = [](ClienteSsh&) -> base::Tarefa<std::unique_ptr<ClienteSftp>> {
    co_return std::make_unique<fakes::SftpFalso>();
  };
  base::rodar(Terminais::instance().de(conversa->id()).conectar(Servidor{"dev", "h", 22, "u", std::nullopt}));
  digitar("veja @remota");
  ASSERT_TRUE(teste::esperarAte([&] { return menu->menu().temSugestao(); }));
  const auto& sugestoes = menu->menu().sugestoes;
  const auto simbolo = std::find_if(sugestoes.begin(), sugestoes.end(), [](const SugestaoDoCompositor& s) {
    return s.mencao && s.mencao->tipo == TipoMencao::simbolo && s.titulo == "remota";
  });
  ASSERT_NE(simbolo, sugestoes.end()) << ::testing::PrintToString(titulos());
  EXPECT_EQ(simbolo->subtitulo, "src/remoto.py");
  EXPECT_EQ(simbolo->mencao->raiz, projeto);
}

TEST_F(MenuDoCompositorNaTela, ASavedCommandIsExpandedOnSendAndGivenBackAsTypedOnFailure) {
  digitar("/rev   o capítulo dois  ");
  base::rodar(p->_send(false));
  ASSERT_EQ(enviados.size(), 1u);
  EXPECT_EQ(enviados[0].texto, "Revise: o capítulo dois");
  EXPECT_EQ(texto(), "");

  falhar = true;
  digitar("/resumo");
  base::rodar(p->_send(false));
  ASSERT_EQ(enviados.size(), 2u);
  EXPECT_EQ(enviados[1].texto, "Resuma.");
  EXPECT_EQ(texto(), "/resumo");
}

TEST_F(MenuDoCompositorNaTela, MentionsAreReadBeforeTheSendAndAFailureKeepsTheComposeBox) {
  p->entrada().adicionar({.tipo = TipoMencao::arquivo, .valor = "src/main.cpp", .rotulo = "src/main.cpp",
                          .caminho = "src/main.cpp", .simbolo = "", .raiz = projeto});
  digitar("explique");
  base::rodar(p->_send(false));
  ASSERT_EQ(enviados.size(), 1u);
  EXPECT_EQ(enviados[0].partes, 1u);
  EXPECT_EQ(perguntas, 1);

  p->entrada().adicionar({TipoMencao::documento, "/nao/anexado.pdf", "anexado.pdf"});
  digitar("e isto?");
  base::rodar(p->_send(false));
  EXPECT_EQ(enviados.size(), 1u);
  EXPECT_EQ(texto(), "e isto?");
  EXPECT_EQ(p->entrada().mencoes().size(), 1u);
  EXPECT_EQ(avisos(), std::vector<std::string>{"Não consegui enviar: Referência bloqueada."});
}

TEST_F(MenuDoCompositorNaTela, APressWhileMentionsAreReadDoesNothingAndAnEditedTextIsNotSent) {
  const MencaoPrompt arquivo{.tipo = TipoMencao::arquivo, .valor = "src/main.cpp", .rotulo = "src/main.cpp",
                             .caminho = "src/main.cpp", .simbolo = "", .raiz = projeto};
  p->entrada().adicionar(arquivo);
  digitar("primeira");
  esperaDaPergunta = 100ms;
  base::EscopoDeTarefas escopo;
  bool terminou = false;
  auto enviar = [&]() -> base::Tarefa<void> {
    co_await p->_send(false);
    terminou = true;
  };
  escopo.disparar(enviar(), "enviar");
  ASSERT_TRUE(teste::esperarAte([&] { return p->ocupada(); }));
  base::rodar(p->_send(false));
  ASSERT_TRUE(teste::esperarAte([&] { return terminou; }));
  EXPECT_EQ(enviados.size(), 1u);
  EXPECT_FALSE(p->ocupada());

  // The person edits the text while the mention is read: nothing leaves.
  p->entrada().adicionar(arquivo);
  digitar("segunda");
  esperaDaPergunta = 0ms;
  aoPerguntar = [&] { p->entrada().definirTexto("editada"); };
  base::rodar(p->_send(false));
  EXPECT_EQ(enviados.size(), 1u);
  EXPECT_EQ(texto(), "editada");
  EXPECT_EQ(p->entrada().mencoes().size(), 1u);
}

namespace {

// A chat page over a state signed in to the fake account service.
struct UsoDeComandos : teste::ComServico {
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override {
    ComServico::SetUp();
    entrarNaConta();
    servico.responder("POST", "/zu/uso", fakes::RespostaDoServico{200, "{}"});
    fs::create_directories(pastaDoApp() + "/comandos");
    teste::escreverArquivo(pastaDoApp() + "/comandos/rev.md", "Revise: {{argumento}}");
    base::rodar(ComandosSalvos::instance().carregar(std::nullopt));
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    pagina = ChatPage(*estado);
    gtk_container_add(GTK_CONTAINER(janela), pagina);
    gtk_widget_show_all(janela);
    p = PaginaDoChat::de(pagina);
    p->enviar = [](std::optional<std::string>, std::string, std::vector<ContentPart>,
                   bool) -> base::Tarefa<ResultadoEnvio> { co_return ResultadoEnvio::enviado; };
  }
  void TearDown() override {
    gtk_widget_destroy(janela);
    teste::girar(20ms);
    fs::remove_all(pastaDoApp() + "/comandos");
    base::rodar(ComandosSalvos::instance().carregar(std::nullopt));
    ComServico::TearDown();
  }
  std::size_t usos() const {
    std::size_t n = 0;
    for (const auto& r : servico.pedidos()) n += r.caminho == "/zu/uso" && r.corpo.find("comando_salvo") != std::string::npos;
    return n;
  }

  GtkWidget* janela = nullptr;
  GtkWidget* pagina = nullptr;
  PaginaDoChat* p = nullptr;
};

} // namespace

TEST_F(UsoDeComandos, AnExpandedCommandReportsOneUseAndTheSameTextTypedByHandNone) {
  p->entrada().definirTexto("/rev isto");
  base::rodar(p->_send(false));
  ASSERT_TRUE(teste::esperarAte([&] { return usos() == 1; }));
  p->entrada().definirTexto("Revise: isto");
  base::rodar(p->_send(false));
  teste::girar(100ms);
  EXPECT_EQ(usos(), 1u);
}
