#include "ui/previa/previa_page.hpp"

#include <gtest/gtest.h>
#include <gio/gio.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/estado/nucleo/processo.hpp"
#include "app/janela/navegador.hpp"
#include "base/tarefa.hpp"
#include "core/previa/servidor_previa.hpp"
#include "data/preferencias/store.hpp"
#include "motor/canal.hpp"
#include "motor/entrada.hpp"
#include "tests/comum/arquivos.hpp"
#include "tests/comum/corpo_http.hpp"
#include "tests/comum/laco.hpp"
#include "tests/comum/store_no_app.hpp"
#include "tests/ui/vista/widgets.hpp"

namespace zerezi {
namespace {

using namespace std::chrono_literals;

// The window's page stack, as the main window's navigator keeps it.
class PilhaDaPrevia : public Navegador {
public:
  PilhaDaPrevia() : janela_(gtk_window_new(GTK_WINDOW_TOPLEVEL)), pilha_(gtk_stack_new()) {
    gtk_container_add(GTK_CONTAINER(janela_), pilha_);
    gtk_widget_show_all(janela_);
  }
  ~PilhaDaPrevia() override { gtk_widget_destroy(janela_); }
  GtkWindow* janela() const override { return GTK_WINDOW(janela_); }
  bool temTelaAtual() const override { return true; }
  GtkWidget* sobreposicao() const override { return nullptr; }
  void empilhar(GtkWidget* p) override {
    gtk_widget_show(p);
    gtk_container_add(GTK_CONTAINER(pilha_), p);
    gtk_stack_set_visible_child(GTK_STACK(pilha_), p);
    paginas.push_back(p);
  }
  void desempilhar() override {
    if (paginas.empty()) return;
    gtk_widget_destroy(paginas.back());
    paginas.pop_back();
  }
  void substituir(GtkWidget* p) override {
    desempilhar();
    empilhar(p);
  }
  void voltarAoPrimeiro() override {
    while (!paginas.empty()) desempilhar();
  }
  std::vector<GtkWidget*> paginas;

private:
  GtkWidget* janela_;
  GtkWidget* pilha_;
};

class AppDaPrevia final : public motor::Aplicativo {
public:
  explicit AppDaPrevia(motor::Mensageiro m) : m_(std::move(m)) {}
  const std::vector<std::string>& argumentos() const override { return args_; }
  GtkWidget* conteudo() override { return nullptr; }
  motor::Mensageiro mensageiro() override { return m_; }
  void aposOProximoQuadro(std::function<void()> f) override { f(); }

private:
  motor::Mensageiro m_;
  std::vector<std::string> args_;
};

// The host's side of the preview channel: each abrir kept until the test
// answers it, as the native window does when it is destroyed.
class PreviaPageTest : public ::testing::Test {
protected:
  // The application's services read the process's store for each test.
  teste::StoreNoApp uso_{zerezi::Store::instance()};

  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override {
    auto [nativo, app] = motor::Mensageiro::par();
    app_ = std::make_unique<AppDaPrevia>(app);
    processo::definirAplicativo(app_.get());
    Navegador::definirRaiz(&pilha);
    canal_ = std::make_unique<motor::CanalDeMetodo>(nativo, "varnoque.zu/previa_linux");
    canal_->definirTratador([this](motor::ChamadaDeMetodo c, motor::RespostaPendente r) {
      metodos.push_back(c.metodo);
      if (c.metodo == "abrir") {
        url = c.argumento.em("url")->texto();
        titulo = c.argumento.em("titulo")->texto();
        if (falha) r.erro(*falha, "falhou");
        else aberta.emplace(std::move(r));
        return;
      }
      if (aberta) std::exchange(aberta, std::nullopt)->sucesso();
      r.sucesso();
    });
    std::string modelo = (std::filesystem::temp_directory_path() / "zerezi-previa-page-XXXXXX").string();
    pasta = g_mkdtemp(modelo.data());
    teste::escreverArquivo(pasta + "/index.html", "<title>oi</title>");
  }
  void TearDown() override {
    base::rodar(ServidorPrevia::encerrar());
    Navegador::definirRaiz(nullptr);
    processo::definirAplicativo(nullptr);
    std::filesystem::remove_all(pasta);
  }
  PilhaDaPrevia pilha;
  std::unique_ptr<AppDaPrevia> app_;
  std::unique_ptr<motor::CanalDeMetodo> canal_;
  std::vector<std::string> metodos;
  std::optional<motor::RespostaPendente> aberta;
  std::optional<std::string> falha;
  std::string url, titulo, pasta;
};

TEST_F(PreviaPageTest, AFilePreviewedInTheAppStandsUntilTheWindowCloses) {
  bool terminou = false;
  base::disparar(
      [](std::string arquivo, bool& fim) -> base::Tarefa<void> {
        co_await previa_page::testarNoZerezi(nullptr, arquivo, "index.html");
        fim = true;
      }(pasta + "/index.html", terminou),
      "teste");
  ASSERT_TRUE(teste::esperarAte([&] { return aberta.has_value(); }));
  ASSERT_EQ(pilha.paginas.size(), 1u);
  EXPECT_NE(teste::achar(pilha.paginas.back(), "previa-abrindo"), nullptr);
  EXPECT_EQ(teste::textoDe(teste::achar(pilha.paginas.back(), "previa-titulo")), "index.html");
  EXPECT_TRUE(url.starts_with("http://127.0.0.1:")) << url;
  EXPECT_TRUE(url.ends_with("/index.html")) << url;
  EXPECT_TRUE(titulo.starts_with("Navegador do Zerezi · ")) << titulo;
  // What the window would load is the file itself, from the preview server.
  const std::string corpo = teste::corpoDoGet(url);
  EXPECT_EQ(corpo, "<title>oi</title>");
  EXPECT_FALSE(terminou);

  // The person closes the preview window: the page goes and the call ends.
  std::exchange(aberta, std::nullopt)->sucesso();
  ASSERT_TRUE(teste::esperarAte([&] { return terminou; }));
  EXPECT_TRUE(pilha.paginas.empty());
}

// A static page and a PHP page of one project both reach the window through
// the preview server, the PHP one run by php -S.
TEST_F(PreviaPageTest, StaticAndPhpPagesReachTheWindowThroughThePreviewServer) {
  gchar* php = g_find_program_in_path("php");
  g_free(php);
  if (!php) GTEST_SKIP() << "php-cli is not installed";
  teste::escreverArquivo(pasta + "/soma.php", "<?php echo 'soma=' . (2 + 3);");
  teste::escreverArquivo(pasta + "/estilo.css", "p{}");
  struct Caso {
    const char* arquivo;
    const char* corpo;
  } casos[] = {{"index.html", "<title>oi</title>"}, {"soma.php", "soma=5"}};
  std::string portaEstatica;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.arquivo);
    bool terminou = false;
    base::disparar(
        [](std::string arquivo, bool& fim) -> base::Tarefa<void> {
          co_await previa_page::testarNoZerezi(nullptr, arquivo, "");
          fim = true;
        }(pasta + "/" + c.arquivo, terminou),
        "teste");
    ASSERT_TRUE(teste::esperarAte([&] { return aberta.has_value(); }, std::chrono::seconds(10)));
    EXPECT_TRUE(url.starts_with("http://127.0.0.1:")) << url;
    EXPECT_TRUE(url.ends_with(std::string("/") + c.arquivo)) << url;
    EXPECT_EQ(teste::corpoDoGet(url), c.corpo);
    std::exchange(aberta, std::nullopt)->sucesso();
    ASSERT_TRUE(teste::esperarAte([&] { return terminou; }));
    const std::string porta = url.substr(17, url.find('/', 17) - 17);
    if (portaEstatica.empty()) portaEstatica = porta;
    else EXPECT_NE(porta, portaEstatica) << "PHP pages have a server of their own";
  }
}

TEST_F(PreviaPageTest, LeavingThePageClosesTheWindow) {
  pilha.empilhar(previa_page::PreviaPage("http://127.0.0.1:9/x", std::nullopt, ""));
  ASSERT_TRUE(teste::esperarAte([&] { return aberta.has_value(); }));
  EXPECT_EQ(teste::textoDe(teste::achar(pilha.paginas.back(), "previa-titulo")), "Prévia");
  pilha.desempilhar();
  ASSERT_TRUE(teste::esperarAte([&] { return !aberta.has_value(); }));
  EXPECT_EQ(metodos, (std::vector<std::string>{"abrir", "fechar"}));
}

TEST_F(PreviaPageTest, AFailedWindowIsExplainedWithABrowserWayOut) {
  struct Caso {
    std::string codigo, mensagem;
  } casos[] = {
      {"webkit_indisponivel",
       "A prévia do Linux precisa do WebKitGTK. Instale libwebkit2gtk-4.1-0 ou escolha outro navegador."},
      {"url_invalida", "A prévia embutida não abriu neste aparelho. Dá para abrir no seu navegador do mesmo jeito."},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.codigo);
    falha = c.codigo;
    pilha.empilhar(previa_page::PreviaPage("http://127.0.0.1:9/x", std::nullopt, "x"));
    GtkWidget* p = pilha.paginas.back();
    ASSERT_TRUE(teste::esperarAte([&] { return teste::achar(p, "previa-mensagem") != nullptr; }));
    EXPECT_EQ(teste::textoDe(teste::achar(p, "previa-mensagem")), c.mensagem);
    EXPECT_EQ(teste::achar(p, "previa-abrindo"), nullptr);
    EXPECT_NE(teste::achar(p, "previa-abrir-navegador"), nullptr);
    pilha.desempilhar();
  }
  EXPECT_EQ(std::count(metodos.begin(), metodos.end(), "fechar"), 0) << "a failed window needs no closing";
}

} // namespace
} // namespace zerezi
