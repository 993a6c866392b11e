// Running, testing and previewing a file of a project that is not on this
// computer: on an SSH host (a real OpenSSH server on loopback) the row menu
// runs the file on the host and the editor's "Testar arquivo" previews the
// text it holds; in a folder another device shares, nothing runs and the
// preview comes from the editor too.
#include <gio/gio.h>

#include "core/pasta_rede/servidor_de_pasta.hpp"
#include "core/previa/previa.hpp"
#include "core/previa/servidor_previa.hpp"
#include "core/projetos/cliente_de_pasta.hpp"
#include "core/tarefas/tarefas.hpp"
#include "tests/comum/corpo_http.hpp"
#include "tests/core/pasta_rede/apoio_servidor_de_pasta.hpp"
#include "tests/ui/bancada/ssh_da_bancada.hpp"
#include "ui/projeto_painel/projeto_painel.hpp"

namespace {

using namespace std::chrono_literals;
using teste::achar;
using teste::esperarAte;

// What an address handed to the browser shows: the body of a plain
// HTTP/1.0 GET, or the file of a file:// address.
std::string conteudoDoEndereco(const std::string& u) {
  if (u.starts_with("file://")) {
    gchar* caminho = g_filename_from_uri(u.c_str(), nullptr, nullptr);
    std::ifstream f(caminho ? caminho : "", std::ios::binary);
    g_free(caminho);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
  return teste::corpoDoGet(u);
}

// The browser is a hook that notes the addresses it was given.
class NavegadorAnotado {
public:
  NavegadorAnotado() : antes_(zerezi::Previa::abrirNoNavegadorPadrao()) {
    zerezi::Previa::abrirNoNavegadorPadrao() = [this](std::string u) -> base::Tarefa<bool> {
      abertos.push_back(u);
      co_return true;
    };
  }
  ~NavegadorAnotado() {
    zerezi::Previa::abrirNoNavegadorPadrao() = antes_;
    base::rodar(zerezi::ServidorPrevia::encerrar());
  }
  std::vector<std::string> abertos;

private:
  zerezi::Previa::AbrirNoNavegadorPadrao antes_;
};

// Opens `nome` in the editor, types `texto` over it and presses "Testar
// arquivo"; with `escolher`, picks the default browser in the menu that opens.
void testarNoEditorRemoto(GtkWidget* p, const std::string& texto, bool escolher) {
  GtkWidget* codigo = achar(p, "editor-codigo");
  ASSERT_NE(codigo, nullptr);
  gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(codigo)), texto.c_str(), -1);
  GtkWidget* testar = achar(p, "acao-previa-projeto");
  ASSERT_NE(testar, nullptr);
  ASSERT_TRUE(esperarAte([&] { return gtk_widget_get_mapped(testar); })) << "offered for a page of any project";
  if (!escolher) {
    gtk_button_clicked(GTK_BUTTON(testar));
    return;
  }
  GtkWidget* menu = teste::menuAbertoPor(testar, [&] { gtk_button_clicked(GTK_BUTTON(testar)); });
  ASSERT_NE(menu, nullptr);
  GtkWidget* item = achar(menu, "abrir-com-navegadorPadrao");
  ASSERT_NE(item, nullptr);
  gtk_menu_item_activate(GTK_MENU_ITEM(item));
  gtk_menu_shell_deactivate(GTK_MENU_SHELL(menu));
}

class ArquivoNoSsh : public teste::BancadaSsh {};

TEST_F(ArquivoNoSsh, TheRowMenuRunsAndTestsAFileOnTheHostInTheProjectsFolder) {
  std::ofstream(remota + "/test_soma.sh") << "echo \"testou em $(basename \"$PWD\") via ${SSH_CONNECTION:+ssh}\"\n";
  std::ofstream(remota + "/rodar.sh") << "echo \"rodou em $(basename \"$PWD\")\"\n";
  conectar();
  GtkWidget* p = mostrar(zerezi::ProjetoPainel(*estado, {.conversaId = id}), 700, 700);
  ASSERT_TRUE(esperarAte([&] { return linhas(p).size() == 5; }, 15s));

  struct Caso {
    std::string arquivo, entrada, titulo, saida;
  };
  for (const Caso& c : {Caso{"test_soma.sh", "Testar arquivo", "Testar test_soma.sh", "testou em remoto via ssh"},
                        Caso{"rodar.sh", "Executar arquivo", "Executar rodar.sh", "rodou em remoto"}}) {
    GtkWidget* menu = menuDaLinha(p, c.arquivo);
    ASSERT_NE(menu, nullptr) << c.arquivo;
    GtkWidget* entrada = itemDoMenu(menu, c.entrada);
    ASSERT_NE(entrada, nullptr) << c.arquivo << ": " << c.entrada;
    gtk_menu_shell_activate_item(GTK_MENU_SHELL(menu), entrada, TRUE);
    std::optional<zerezi::Tarefa> tarefa;
    ASSERT_TRUE(esperarAte([&] {
      for (const auto& t : zerezi::Tarefas::instance().daConversa(id))
        if (t.titulo == c.titulo && !t.ativa() && t.saida.find(c.saida) != std::string::npos) tarefa = t;
      return tarefa.has_value();
    }, 30s)) << c.titulo << ": " << [&] {
      std::string r;
      for (const auto& t : zerezi::Tarefas::instance().daConversa(id)) r += t.titulo + " [" + t.saida + "] ";
      return r;
    }();
    EXPECT_TRUE(tarefa->remoto) << c.titulo;
    EXPECT_EQ(tarefa->pasta, remota) << c.titulo;
    EXPECT_EQ(zerezi::AreaTrabalho::instance().lateralAberto(), zerezi::Painel::tarefas);
    teste::girar(50ms);
  }
}

TEST_F(ArquivoNoSsh, TheEditorTestsAPageAsItHoldsItAndRefusesPhp) {
  std::ofstream(remota + "/index.html") << "<p>no host</p>";
  std::ofstream(remota + "/pagina.php") << "<?php echo 1;";
  NavegadorAnotado navegador;
  conectar();
  GtkWidget* p = mostrar(zerezi::ProjetoPainel(*estado, {.conversaId = id}), 1000, 700);
  ASSERT_TRUE(esperarAte([&] { return linhas(p).size() == 5; }, 15s));
  ASSERT_TRUE(abrirArquivoNoEditor(p, "index.html"));
  EXPECT_TRUE(teste::textoDe(achar(p, "editor-status-posicao")).ends_with("  ·  SSH"));
  testarNoEditorRemoto(p, "<p>no editor</p>", true);
  ASSERT_TRUE(esperarAte([&] { return !navegador.abertos.empty(); }, 10s));
  EXPECT_EQ(conteudoDoEndereco(navegador.abertos.front()), "<p>no editor</p>") << navegador.abertos.front();
  std::ifstream f(remota + "/index.html");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(f), {}), "<p>no host</p>") << "testing writes nothing there";

  // A PHP page needs a local project: the preview server's own text says so.
  gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(achar(p, "editor-codigo"))), "<p>no host</p>", -1);
  ASSERT_TRUE(abrirArquivoNoEditor(p, "pagina.php"));
  testarNoEditorRemoto(p, "<?php echo 2;", false);
  const std::string esperado = zerezi::mensagemFalhaServidorPrevia(zerezi::FalhaServidorPrevia("php_projeto_nao_local"));
  auto avisos = [&] {
    std::string r;
    for (GtkWidget* w : teste::todos(janela, [](GtkWidget* w) { return std::string("aviso_texto") == gtk_widget_get_name(w); }))
      r += teste::textoDe(w) + "\n";
    return r;
  };
  EXPECT_TRUE(esperarAte([&] { return avisos().find(esperado + "\n") != std::string::npos; }, 5s)) << avisos();
  EXPECT_EQ(navegador.abertos.size(), 1u);
}

// A folder shared by another device, over the folder server on loopback.
class ArquivoNaRede : public teste::BancadaTeste {
protected:
  void SetUp() override {
    BancadaTeste::SetUp();
    compartilhada = raiz_ + "/compartilhada";
    std::filesystem::create_directories(compartilhada);
    std::ofstream(compartilhada + "/test_soma.sh") << "echo oi\n";
    std::ofstream(compartilhada + "/index.html") << "<p>no aparelho</p>";
    const zerezi::Projeto rede = teste::projetoDaPastaCompartilhada(compartilhada);
    base::rodar(zerezi::Projetos::instance().registrarSemAbrir(rede));
    abrirConversa("A", "compartilhada");
    id = zerezi::nucleo(*estado).current->id();
  }
  void TearDown() override {
    if (janela) gtk_widget_destroy(janela);
    janela = nullptr;
    teste::girar(30ms);
    zerezi::PastasEmRede::instance().fechar("compartilhada");
    zerezi::ServidorDePasta::instance().desligar();
    BancadaTeste::TearDown();
  }
  std::string compartilhada, id;
};

TEST_F(ArquivoNaRede, NothingRunsThereAndTheEditorTestsAPageAsItHoldsIt) {
  NavegadorAnotado navegador;
  GtkWidget* p = mostrar(zerezi::ProjetoPainel(*estado, {.conversaId = id}), 1000, 700);
  ASSERT_TRUE(esperarAte([&] { return linhas(p).size() == 2; }, 10s));
  GtkWidget* menu = menuDaLinha(p, "test_soma.sh");
  ASSERT_NE(menu, nullptr);
  const auto rotulos = rotulosDoMenu(menu);
  for (const char* r : {"Executar arquivo", "Testar arquivo"})
    EXPECT_EQ(std::find(rotulos.begin(), rotulos.end(), r), rotulos.end()) << r << " is not offered here";
  gtk_menu_shell_cancel(GTK_MENU_SHELL(menu));
  teste::girar(50ms);

  ASSERT_TRUE(abrirArquivoNoEditor(p, "index.html"));
  GtkWidget* posicao = achar(p, "editor-status-posicao");
  ASSERT_NE(posicao, nullptr);
  EXPECT_TRUE(teste::textoDe(posicao).ends_with("  ·  Local")) << teste::textoDe(posicao);
  EXPECT_FALSE(gtk_widget_is_visible(achar(p, "editor-problemas"))) << "no analysis away from this computer";
  testarNoEditorRemoto(p, "<p>no editor</p>", true);
  ASSERT_TRUE(esperarAte([&] { return !navegador.abertos.empty(); }, 10s));
  EXPECT_EQ(conteudoDoEndereco(navegador.abertos.front()), "<p>no editor</p>") << navegador.abertos.front();
  EXPECT_TRUE(zerezi::Tarefas::instance().daConversa(id).empty());
}

} // namespace
