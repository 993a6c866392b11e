// Files pasted into or dropped on the chat page's compose box join its
// pending attachments while the page shows the same conversation.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <filesystem>

#include "app/estado/familias/operacoes_da_biblioteca.hpp"
#include "app/estado/nucleo/familia.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/conversation.hpp"
#include "tests/comum/arquivos.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/comum/laco.hpp"
#include "ui/chat/chat_page.hpp"
#include "ui/chat/compositor/anexos_do_chat.hpp"

using namespace zerezi;
using namespace std::chrono_literals;

namespace {

base::Tarefa<void> receberEMarcar(PaginaDoChat* p, std::vector<ArquivoDeEntrada> arquivos, bool* fim) {
  auto receber = receberArquivosNaPagina(*p, std::move(arquivos));
  co_await std::move(receber);
  *fim = true;
}

struct AnexosDoChat : teste::EstadoTeste {
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override {
    teste::EstadoTeste::SetUp();
    if (const char* h = g_getenv("HOME")) antigo = h;
    g_setenv("HOME", raiz_.c_str(), TRUE);
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), 1000, 700);
    auto c = gravarConversaComMensagem("Primeira", NucleoDoEstado::nowMs());
    base::rodar(operacoesDaBiblioteca(*estado).openConversation(c.id()));
    outra = gravarConversaComMensagem("Outra", NucleoDoEstado::nowMs() - 1000);
    pagina = ChatPage(*estado);
    gtk_container_add(GTK_CONTAINER(janela), pagina);
    gtk_widget_show_all(janela);
    teste::girar(100ms);
  }
  void TearDown() override {
    gtk_widget_destroy(janela);
    teste::girar(20ms);
    g_setenv("HOME", antigo.c_str(), TRUE);
    teste::EstadoTeste::TearDown();
  }
  ArquivoDeEntrada arquivo(const std::string& nome, const std::string& bytes) {
    const std::string caminho = raiz_ + "/" + nome;
    teste::escreverArquivo(caminho, bytes);
    return ArquivoDeEntrada{.caminho = caminho, .nome = nome};
  }

  GtkWidget* janela = nullptr;
  GtkWidget* pagina = nullptr;
  Conversation outra{"", "", "", "", "", 0, 0};
  std::string antigo;
};

TEST_F(AnexosDoChat, ReceivedFilesBecomePendingAttachments) {
  PaginaDoChat* p = PaginaDoChat::de(pagina);
  base::rodar(receberArquivosNaPagina(*p, {arquivo("notas.txt", "conteúdo"), arquivo("x.zip", "PK")}));
  ASSERT_EQ(p->anexos().size(), 1u);
  EXPECT_EQ(p->anexos()[0].nome(), std::optional<std::string>("notas.txt"));
  EXPECT_TRUE(p->anexos()[0].lido());
}

TEST_F(AnexosDoChat, AnotherConversationMeanwhileDiscardsTheFiles) {
  PaginaDoChat* p = PaginaDoChat::de(pagina);
  bool fim = false;
  base::disparar(receberEMarcar(p, {arquivo("a.txt", "um"), arquivo("b.txt", "dois")}, &fim), "receber no teste");
  nucleo(*estado).current = outra; // as if the person opened another conversation while the file is read
  ASSERT_TRUE(teste::esperarAte([&] { return fim; }));
  EXPECT_TRUE(p->anexos().empty());
}

} // namespace
