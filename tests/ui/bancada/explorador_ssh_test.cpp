// The explorer and the editor of an SSH project over a real OpenSSH server
// on loopback: the tree comes through the conversation terminal's
// connection, a save goes back over SFTP, and a dropped connection shows;
// a server folder chosen from an empty panel over the terminal's session.
#include "tests/ui/bancada/ssh_da_bancada.hpp"
#include "ui/projeto_painel/projeto_painel.hpp"

namespace {

using namespace std::chrono_literals;
using teste::achar;
using teste::esperarAte;
using namespace zerezi;

class ExploradorSsh : public teste::BancadaSsh {};

TEST_F(ExploradorSsh, WithoutASessionTheTreeAsksForOneAndListsByItselfOnceConnected) {
  GtkWidget* p = mostrar(ProjetoPainel(*estado, {.conversaId = id}), 700, 700);
  GtkWidget* erro = achar(p, "explorador-erro");
  GtkWidget* pilha = gtk_widget_get_parent(erro);
  ASSERT_TRUE(esperarAte([&] { return gtk_stack_get_visible_child(GTK_STACK(pilha)) == erro; }))
      << gtk_stack_get_visible_child_name(GTK_STACK(pilha)) << " "
      << gtk_widget_is_visible(achar(p, "projeto-sem-projeto")) << " " << teste::textoDe(achar(p, "projeto-rotulo"));
  EXPECT_EQ(teste::textoDe(achar(p, "explorador-erro-titulo")), "Sem sessão neste servidor");
  EXPECT_EQ(teste::textoDe(achar(p, "explorador-erro-texto")), "Conecte o terminal no servidor para ver os arquivos.");

  conectar();
  ASSERT_TRUE(esperarAte([&] { return linhas(p) == std::vector<std::string>{"docs", "src", "LEIAME.md"}; }, 15s));
  ASSERT_TRUE(ativar(p, "src"));
  ASSERT_TRUE(esperarAte([&] { return linhas(p).size() == 4; }, 15s));
  EXPECT_EQ(linhas(p)[2], "main.py");

  // The editor reads and writes over the same connection.
  ASSERT_TRUE(ativar(p, "main.py"));
  GtkWidget* codigo = nullptr;
  ASSERT_TRUE(esperarAte([&] { return (codigo = achar(p, "editor-codigo")) && gtk_widget_is_visible(codigo); }, 15s));
  GtkTextBuffer* b = gtk_text_view_get_buffer(GTK_TEXT_VIEW(codigo));
  GtkTextIter fim;
  gtk_text_buffer_get_end_iter(b, &fim);
  gtk_text_buffer_insert(b, &fim, "print('de novo')\n", -1);
  gtk_button_clicked(GTK_BUTTON(achar(p, "editor-salvar")));
  ASSERT_TRUE(esperarAte(
      [&] {
        std::ifstream f(remota + "/src/main.py");
        return std::string(std::istreambuf_iterator<char>(f), {}) == "print('oi')\nprint('de novo')\n";
      },
      15s));

  Terminais::instance().de(id).desconectar();
  ASSERT_TRUE(esperarAte([&] { return teste::textoDe(achar(p, "explorador-erro-texto")) ==
                                     "Conecte o terminal no servidor para ver os arquivos."; }, 15s));
}

TEST_F(ExploradorSsh, AFolderChosenOverTheConnectedTerminalBecomesTheConversationsProject) {
  // A conversation that already talked and has no project yet.
  nucleo(*estado).current = gravarConversaComMensagem("B", 2000);
  nucleo(*estado).notifyListeners();
  id = nucleo(*estado).current->id();
  const auto conversaAntes = Terminal::conversaAtual();
  Terminal::conversaAtual() = [this] { return std::optional<std::string>(id); };
  conectar();
  GtkWidget* p = mostrar(ProjetoPainel(*estado, {.conversaId = id}), 700, 700);
  ASSERT_TRUE(esperarAte([&] { return gtk_widget_is_visible(achar(p, "projeto-sem-projeto")); }));
  gtk_button_clicked(GTK_BUTTON(achar(p, "projeto-pasta-remota")));
  GtkWidget* pergunta = nullptr;
  ASSERT_TRUE(esperarAte([&] { return (pergunta = teste::janelaChamada("pasta-remota-do-projeto")) != nullptr; }, 5s));
  EXPECT_EQ(teste::janelaChamada("formulario_ssh"), nullptr) << "the session in place is reused, no form";
  int larguraDaPergunta = 0, alturaDaPergunta = 0;
  gtk_window_get_default_size(GTK_WINDOW(pergunta), &larguraDaPergunta, &alturaDaPergunta);
  EXPECT_EQ(alturaDaPergunta, 260) << "the panel's own question, taller than the selector's";
  gtk_entry_set_text(GTK_ENTRY(achar(pergunta, "caminho-da-pasta-remota")), (remota + "/src").c_str());
  gtk_button_clicked(GTK_BUTTON(achar(pergunta, "abrir-pasta-remota")));

  ASSERT_TRUE(esperarAte([&] { return !nucleo(*estado).current->projeto.empty(); }, 10s));
  const auto projeto = Projetos::instance().porNome(nucleo(*estado).current->projeto);
  ASSERT_TRUE(projeto);
  EXPECT_EQ(projeto->onde, OndeMora::ssh);
  EXPECT_EQ(projeto->caminho, remota + "/src");
  EXPECT_EQ(nucleo(*estado).current->id(), id) << "the same conversation, not a new one";
  const auto guardada = base::rodar(db->getConversation(id));
  ASSERT_TRUE(guardada);
  EXPECT_EQ(guardada->projeto, projeto->nome) << "stored, not only shown";
  EXPECT_TRUE(esperarAte([&] { return linhas(p) == std::vector<std::string>{"main.py"}; }, 15s));
  Terminal::conversaAtual() = conversaAntes;
}

} // namespace
