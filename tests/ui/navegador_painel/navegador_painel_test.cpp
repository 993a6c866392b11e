// The in-app browser panel over its conversation's session: the tab strip
// follows the session, each tab gets its own web view, a page served on
// loopback loads with its title and address, its text is what the
// page-reading tool gets, and the views outlive the panel with their tabs.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <libsoup/soup.h>

#include <string>

#include "base/tarefa.hpp"
#include "core/ferramentas/navegacao/navegadores.hpp"
#include "tests/comum/laco.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/navegador_painel/motor_webkit.hpp"
#include "ui/navegador_painel/navegador_painel.hpp"

using namespace zerezi;

namespace {

class PaginasNoLoopback {
public:
  PaginasNoLoopback() : servidor_(soup_server_new(nullptr, nullptr)) {
    soup_server_add_handler(
        servidor_, nullptr,
        +[](SoupServer*, SoupServerMessage* msg, const char* caminho, GHashTable*, gpointer) {
          const std::string c = caminho;
          const std::string html = "<html><head><title>Página " + c.substr(1) +
                                   "</title></head><body><p>conteúdo de " + c.substr(1) + "</p></body></html>";
          soup_server_message_set_status(msg, 200, nullptr);
          soup_server_message_set_response(msg, "text/html; charset=utf-8", SOUP_MEMORY_COPY, html.data(), html.size());
        },
        nullptr, nullptr);
    soup_server_listen_local(servidor_, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, nullptr);
    GSList* uris = soup_server_get_uris(servidor_);
    base = "http://127.0.0.1:" + std::to_string(g_uri_get_port(static_cast<GUri*>(uris->data)));
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  }
  ~PaginasNoLoopback() {
    soup_server_disconnect(servidor_);
    g_object_unref(servidor_);
  }
  std::string base;

private:
  SoupServer* servidor_;
};

struct PainelDoNavegador : ::testing::Test {
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override {
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), 900, 700);
    painel = NavegadorPainel(conversa);
    gtk_container_add(GTK_CONTAINER(janela), painel);
    gtk_widget_show_all(janela);
  }
  void TearDown() override {
    if (janela) gtk_widget_destroy(janela);
    Navegadores::instance().descartar(conversa);
  }
  std::vector<GtkWidget*> nomeados(GtkWidget* raiz, const char* nome) {
    return teste::todos(raiz, [nome](GtkWidget* x) { return g_strcmp0(gtk_widget_get_name(x), nome) == 0; });
  }
  void clicar(GtkWidget* b) { gtk_button_clicked(GTK_BUTTON(b)); }
  std::string erro() {
    GtkWidget* e = teste::achar(painel, "navegador-painel-erro");
    return e ? teste::textoDe(e) : "";
  }
  SessaoDeNavegador& sessao() { return Navegadores::instance().de(conversa); }
  bool temMotor() { return dynamic_cast<MotorWebKit*>(sessao().ativa().motor.get()) != nullptr; }
  std::string titulos() {
    std::string r;
    for (GtkWidget* l : nomeados(painel, "navegador-painel-titulo")) r += (r.empty() ? "" : "|") + teste::textoDe(l);
    return r;
  }

  std::string conversa = "conversa-do-painel";
  GtkWidget* janela = nullptr;
  GtkWidget* painel = nullptr;
};

TEST_F(PainelDoNavegador, TabsFollowTheSessionUpToEightEachWithItsOwnView) {
  SessaoDeNavegador& s = sessao();
  EXPECT_EQ(nomeados(painel, "navegador-painel-aba").size(), 1u);
  EXPECT_EQ(titulos(), "Nova aba");
  for (const char* n : {"navegador-painel-voltar", "navegador-painel-avancar", "navegador-painel-recarregar"})
    EXPECT_FALSE(gtk_widget_is_sensitive(teste::achar(painel, n))) << "nothing loaded yet: " << n;

  for (int i = 0; i < 9; ++i) clicar(teste::achar(painel, "navegador-painel-nova-aba"));
  EXPECT_EQ(s.abas().size(), 8u) << "the ninth is refused";
  EXPECT_EQ(nomeados(painel, "navegador-painel-aba").size(), 8u);
  EXPECT_EQ(s.indiceAtivo(), 7u);
  if (temMotor()) {
    EXPECT_EQ(erro(), "");
    EXPECT_NE(s.abas()[7]->motor, s.abas()[0]->motor) << "a view per tab";
  } else {
    EXPECT_EQ(erro(), "O navegador embutido não está disponível neste computador.");
  }

  clicar(nomeados(painel, "navegador-painel-selecionar")[2]);
  EXPECT_EQ(s.indiceAtivo(), 2u);
  clicar(nomeados(painel, "navegador-painel-fechar")[0]);
  EXPECT_EQ(s.abas().size(), 7u);
  EXPECT_EQ(s.indiceAtivo(), 1u);
  EXPECT_EQ(nomeados(painel, "navegador-painel-aba").size(), 7u);
  EXPECT_EQ(teste::controlesMalNomeados(painel), std::vector<std::string>{});
}

TEST_F(PainelDoNavegador, ALoopbackPageLoadsAndItsTextIsWhatTheToolReads) {
  if (!temMotor()) GTEST_SKIP() << "the WebKitGTK plug-in is not in the bundle";
  PaginasNoLoopback paginas;
  SessaoDeNavegador& s = sessao();
  GtkWidget* campo = teste::achar(painel, "navegador-painel-endereco");
  gtk_entry_set_text(GTK_ENTRY(campo), (paginas.base + "/um").c_str());
  EXPECT_EQ(s.ativa().campoEndereco, paginas.base + "/um");
  g_signal_emit_by_name(campo, "activate");
  ASSERT_TRUE(teste::esperarAte([&] { return s.ativa().titulo == "Página um" && !s.ativa().carregando; },
                                std::chrono::seconds(20)))
      << s.ativa().titulo;
  EXPECT_EQ(titulos(), "Página um");
  EXPECT_EQ(s.ativa().url, paginas.base + "/um");
  EXPECT_EQ(erro(), "");
  EXPECT_TRUE(gtk_widget_is_sensitive(teste::achar(painel, "navegador-painel-recarregar")));
  EXPECT_EQ(base::rodar(s.conteudoDaAbaAtiva()), std::optional<std::string>("Página um\n\nconteúdo de um"));

  // Another tab, another page; going back to the first shows its own.
  s.criarAba();
  s.abrirUrl(paginas.base + "/dois");
  ASSERT_TRUE(teste::esperarAte([&] { return s.ativa().titulo == "Página dois" && !s.ativa().carregando; },
                                std::chrono::seconds(20)));
  EXPECT_EQ(titulos(), "Página um|Página dois");
  s.selecionar(0);
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(campo)), (paginas.base + "/um").c_str());
  EXPECT_EQ(base::rodar(s.conteudoDaAbaAtiva()), std::optional<std::string>("Página um\n\nconteúdo de um"));

  // The panel goes; the tabs and their pages stay for the next one.
  gtk_widget_destroy(janela);
  janela = nullptr;
  EXPECT_EQ(base::rodar(s.conteudoDaAbaAtiva()), std::optional<std::string>("Página um\n\nconteúdo de um"));
  janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  painel = NavegadorPainel(conversa);
  gtk_container_add(GTK_CONTAINER(janela), painel);
  gtk_widget_show_all(janela);
  EXPECT_EQ(titulos(), "Página um|Página dois");
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(teste::achar(painel, "navegador-painel-endereco"))),
               (paginas.base + "/um").c_str());
}

TEST_F(PainelDoNavegador, AnUnreachableAddressShowsTheFailureAndRetryLoadsAgain) {
  if (!temMotor()) GTEST_SKIP() << "the WebKitGTK plug-in is not in the bundle";
  std::string morto;
  {
    PaginasNoLoopback parado;
    morto = parado.base + "/x";
  }
  sessao().abrirUrl(morto);
  ASSERT_TRUE(teste::esperarAte([&] { return !erro().empty(); }, std::chrono::seconds(20)));
  EXPECT_TRUE(teste::esperarAte([&] { return !sessao().ativa().carregando; }, std::chrono::seconds(5)));
  clicar(teste::achar(painel, "navegador-painel-tentar"));
  EXPECT_EQ(erro(), "") << "loading again";
  ASSERT_TRUE(teste::esperarAte([&] { return !erro().empty(); }, std::chrono::seconds(20)))
      << sessao().ativa().url << " carregando=" << sessao().ativa().carregando;
}

} // namespace
