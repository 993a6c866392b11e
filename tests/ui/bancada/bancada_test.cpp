// The workbench beside a chat: its side panel follows the layout, its
// shortcuts, the project panel's body in two width classes, and the editor
// saving through the project's safe write.
#include <gdk/gdkkeysyms.h>

#include "tests/ui/bancada/comum_da_bancada.hpp"
#include "ui/bancada/bancada.hpp"
#include "ui/projeto_painel/projeto_painel.hpp"

namespace {

using namespace std::chrono_literals;
using teste::achar;
using teste::esperarAte;
using zerezi::AreaTrabalho;
using zerezi::Painel;

class Bancada : public teste::BancadaTeste {};

bool visivel(GtkWidget* w) { return w && gtk_widget_is_visible(w); }

TEST_F(Bancada, ShortcutsNeedExactlyTheirModifiers) {
  using zerezi::bancada::AcaoDoAtalho;
  using zerezi::bancada::acaoDoAtalho;
  struct Caso {
    unsigned tecla, mods;
    std::optional<AcaoDoAtalho> acao;
  };
  const unsigned ctrl = GDK_CONTROL_MASK, alt = GDK_MOD1_MASK, shift = GDK_SHIFT_MASK;
  const Caso casos[] = {
      {GDK_KEY_j, ctrl, AcaoDoAtalho::alternarDoca},
      {GDK_KEY_grave, ctrl, AcaoDoAtalho::alternarDoca},
      {GDK_KEY_j, ctrl | GDK_MOD2_MASK | GDK_LOCK_MASK, AcaoDoAtalho::alternarDoca}, // Num and Caps Lock
      {GDK_KEY_J, ctrl | shift, std::nullopt},
      {GDK_KEY_p, ctrl | alt, AcaoDoAtalho::projeto},
      {GDK_KEY_P, ctrl | alt, AcaoDoAtalho::projeto},
      {GDK_KEY_s, ctrl | alt, AcaoDoAtalho::resumo},
      {GDK_KEY_t, ctrl | alt, AcaoDoAtalho::terminal},
      {GDK_KEY_n, ctrl | alt, AcaoDoAtalho::navegador},
      {GDK_KEY_l, ctrl | alt, AcaoDoAtalho::biblioteca},
      {GDK_KEY_comma, ctrl, AcaoDoAtalho::ajustes},
      {GDK_KEY_v, ctrl | alt, std::nullopt},
      {GDK_KEY_b, ctrl | alt, std::nullopt},
      {GDK_KEY_p, ctrl | alt | GDK_SUPER_MASK, std::nullopt},
      {GDK_KEY_p, alt, std::nullopt},
      {GDK_KEY_j, 0, std::nullopt},
  };
  for (const auto& c : casos) EXPECT_EQ(acaoDoAtalho(c.tecla, c.mods), c.acao) << gdk_keyval_name(c.tecla) << " " << c.mods;
}

TEST_F(Bancada, TheSidePanelFollowsTheLayoutAndEachConversationGetsAFreshOne) {
  int ajustes = 0;
  GtkWidget* b = mostrar(zerezi::Bancada(*estado, gtk_label_new("chat"), [&] { ++ajustes; }), 1300, 800);
  auto& area = AreaTrabalho::instance();
  GtkWidget* lado = achar(b, "bancada-lateral");
  EXPECT_FALSE(visivel(lado));

  area.abrirPainelEm(Painel::resumo);
  ASSERT_TRUE(visivel(lado));
  EXPECT_EQ(teste::textoDe(achar(lado, "bancada-vazia")), "Abra uma conversa primeiro.");

  abrirConversa("A");
  area.abrirPainelEm(Painel::projeto);
  GtkWidget* painelA = nullptr;
  ASSERT_TRUE(esperarAte([&] { return visivel(painelA = achar(lado, "projeto-painel")); }));
  EXPECT_EQ(teste::textoDe(achar(lado, "bancada-titulo")), "Projeto");
  // The panel keeps the stored width beside the chat.
  ASSERT_TRUE(esperarAte([&] { return std::abs(gtk_widget_get_allocated_width(lado) - 380) <= 2; }))
      << gtk_widget_get_allocated_width(lado);

  // A shortcut goes through while a text field of the chat has the keyboard.
  GdkEventKey tecla{};
  tecla.type = GDK_KEY_PRESS;
  tecla.keyval = GDK_KEY_p;
  tecla.state = GDK_CONTROL_MASK | GDK_MOD1_MASK;
  EXPECT_TRUE(zerezi::atalhoDaBancada(&tecla));
  EXPECT_FALSE(visivel(lado)) << "Ctrl+Alt+P toggles the project panel";
  EXPECT_TRUE(zerezi::atalhoDaBancada(&tecla));
  ASSERT_TRUE(visivel(lado));
  tecla.keyval = GDK_KEY_comma;
  tecla.state = GDK_CONTROL_MASK;
  EXPECT_TRUE(zerezi::atalhoDaBancada(&tecla));
  EXPECT_EQ(ajustes, 1);

  painelA = achar(lado, "projeto-painel");
  abrirConversa("B");
  EXPECT_FALSE(visivel(lado)) << "B has its own layout";
  area.abrirPainelEm(Painel::projeto);
  GtkWidget* painelB = achar(lado, "projeto-painel");
  ASSERT_TRUE(visivel(painelB));
  EXPECT_NE(painelA, painelB);

  // A notice of the state that keeps the conversation leaves the panel be.
  zerezi::nucleo(*estado).notifyListeners();
  EXPECT_EQ(achar(lado, "projeto-painel"), painelB);

  gtk_button_clicked(GTK_BUTTON(achar(lado, "bancada-fechar-painel")));
  EXPECT_FALSE(visivel(lado));
  EXPECT_EQ(area.layoutAtual().qual, Painel::projeto);

  codigo = false;
  zerezi::nucleo(*estado).notifyListeners();
  area.abrirPainelEm(Painel::projeto);
  EXPECT_FALSE(visivel(lado)) << "a plain chat has no project panel";
}

TEST_F(Bancada, TheEditorStandsBesideTheExplorerOnlyInAWideBody) {
  escrever("src/main.cpp", "int main() {}\n");
  abrirConversa("A");
  struct Caso {
    int largura;
    bool explorador;
  };
  for (const Caso c : {Caso{1000, true}, Caso{600, false}}) {
    GtkWidget* p = mostrar(zerezi::ProjetoPainel(*estado, {.conversaId = zerezi::nucleo(*estado).current->id()}), c.largura, 700);
    ASSERT_TRUE(esperarAte([&] { return linhas(p) == std::vector<std::string>{"src"}; })) << c.largura;
    ASSERT_TRUE(ativar(p, "src"));
    ASSERT_TRUE(esperarAte([&] { return linhas(p).size() == 2; }));
    ASSERT_TRUE(ativar(p, "main.cpp"));
    ASSERT_TRUE(esperarAte([&] { return visivel(achar(p, "editor-codigo")); })) << c.largura;
    teste::girar(50ms);
    EXPECT_EQ(visivel(achar(p, "explorador")), c.explorador) << c.largura;
    // The breadcrumb runs from the project's name down to the file.
    EXPECT_EQ(teste::textoDe(achar(p, "editor-breadcrumb-0")), "app");
    EXPECT_EQ(teste::textoDe(achar(p, "editor-breadcrumb-1")), "src");
    gtk_widget_destroy(janela);
    janela = nullptr;
  }
}

TEST_F(Bancada, TheEditorSavesThroughTheSafeWriteAndStopsOnAChangeMadeOnDisk) {
  escrever("notas.txt", "um\n");
  abrirConversa("A");
  GtkWidget* p = mostrar(zerezi::ProjetoPainel(*estado, {.conversaId = zerezi::nucleo(*estado).current->id()}), 1000, 700);
  ASSERT_TRUE(esperarAte([&] { return !linhas(p).empty(); }));
  ASSERT_TRUE(ativar(p, "notas.txt"));
  GtkWidget* codigo = nullptr;
  ASSERT_TRUE(esperarAte([&] { return visivel(codigo = achar(p, "editor-codigo")); }));
  GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(codigo));
  GtkWidget* salvar = achar(p, "editor-salvar");
  EXPECT_FALSE(gtk_widget_get_sensitive(salvar)) << "nothing to save yet";

  GtkTextIter fim;
  gtk_text_buffer_get_end_iter(buffer, &fim);
  gtk_text_buffer_insert(buffer, &fim, "dois\n", -1);
  EXPECT_TRUE(visivel(achar(p, "editor-alterado")));
  ASSERT_TRUE(gtk_widget_get_sensitive(salvar));
  gtk_button_clicked(GTK_BUTTON(salvar));
  ASSERT_TRUE(esperarAte([&] { return ler("notas.txt") == "um\ndois\n"; }));
  ASSERT_TRUE(esperarAte([&] { return !visivel(achar(p, "editor-alterado")); }));

  // Someone else writes the file; the next save must not overwrite it.
  escrever("notas.txt", "de fora\n");
  gtk_text_buffer_get_end_iter(buffer, &fim);
  gtk_text_buffer_insert(buffer, &fim, "tres\n", -1);
  gtk_button_clicked(GTK_BUTTON(salvar));
  GtkWidget* erro = achar(p, "editor-erro");
  ASSERT_TRUE(esperarAte([&] { return visivel(erro); }));
  EXPECT_NE(teste::textoDe(erro).find("mudou no disco"), std::string::npos) << teste::textoDe(erro);
  EXPECT_EQ(ler("notas.txt"), "de fora\n");
  EXPECT_TRUE(visivel(achar(p, "editor-alterado"))) << "the text stays unsaved";
}

TEST_F(Bancada, ABinaryFileOpensReadOnlyAndIsNeverWrittenBack) {
  escrever("dados.bin", std::string("\xff\xfe\x00\x01 texto", 10));
  abrirConversa("A");
  GtkWidget* p = mostrar(zerezi::ProjetoPainel(*estado, {.conversaId = zerezi::nucleo(*estado).current->id()}), 1000, 700);
  ASSERT_TRUE(esperarAte([&] { return !linhas(p).empty(); }));
  ASSERT_TRUE(ativar(p, "dados.bin"));
  GtkWidget* codigo = nullptr;
  ASSERT_TRUE(esperarAte([&] { return visivel(codigo = achar(p, "editor-codigo")); }));
  EXPECT_FALSE(gtk_text_view_get_editable(GTK_TEXT_VIEW(codigo)));
  EXPECT_TRUE(visivel(achar(p, "editor-erro")));
  EXPECT_FALSE(gtk_widget_get_sensitive(achar(p, "editor-salvar")));
}

TEST_F(Bancada, AConversationWithoutAKnownProjectOffersToOpenOne) {
  abrirConversa("A", "sumiu");
  GtkWidget* p = mostrar(zerezi::ProjetoPainel(*estado, {.conversaId = zerezi::nucleo(*estado).current->id()}), 800, 600);
  EXPECT_TRUE(visivel(achar(p, "projeto-sem-projeto")));
  EXPECT_TRUE(visivel(achar(p, "projeto-pasta-local")));
  EXPECT_TRUE(visivel(achar(p, "projeto-pasta-remota")));
}

} // namespace

namespace {

// A language server that publishes three diagnostics for any file it opens.
constexpr const char* kServidorDeDiagnosticos = R"(#!/usr/bin/python3
import sys, json
saida = sys.stdout.buffer
def ler():
    tam = 0
    while True:
        l = sys.stdin.buffer.readline()
        if not l: sys.exit(0)
        if l in (b"\r\n", b"\n"): break
        if l.lower().startswith(b"content-length:"): tam = int(l.split(b":")[1])
    return json.loads(sys.stdin.buffer.read(tam))
def enviar(m):
    c = json.dumps(m).encode()
    saida.write(b"Content-Length: " + str(len(c)).encode() + b"\r\n\r\n" + c)
    saida.flush()
while True:
    m = ler()
    metodo = m.get("method")
    if metodo == "initialize":
        enviar({"jsonrpc": "2.0", "id": m["id"], "result": {"capabilities": {}}})
    elif metodo == "textDocument/didOpen":
        uri = m["params"]["textDocument"]["uri"]
        enviar({"jsonrpc": "2.0", "method": "textDocument/publishDiagnostics", "params": {"uri": uri, "diagnostics": [
            {"range": {"start": {"line": 0, "character": 0}}, "severity": 2, "message": "include sem uso"},
            {"range": {"start": {"line": 1, "character": 4}}, "severity": 1, "message": "falta ponto e vírgula", "code": "E1"},
            {"range": {"start": {"line": 2, "character": 0}}, "severity": 3, "message": "nota"}]}})
    elif metodo == "shutdown":
        enviar({"jsonrpc": "2.0", "id": m["id"], "result": None})
    elif metodo == "exit":
        sys.exit(0)
)";

} // namespace

#include "core/inteligencia/lsp.hpp"

namespace {

TEST_F(Bancada, TheProblemsOfTheSavedFileComeFromItsLanguageServerAndLeadToTheirPlace) {
  if (!std::filesystem::exists("/usr/bin/python3")) GTEST_SKIP() << "sem python3";
  const std::string servidor = raiz_ + "/servidor-lsp";
  { std::ofstream(servidor) << kServidorDeDiagnosticos; }
  std::filesystem::permissions(servidor, std::filesystem::perms::owner_all);
  const auto acharAntes = zerezi::Lsp::acharExecutavel;
  zerezi::Lsp::acharExecutavel = [servidor](const std::string& n) {
    return n == "clangd" ? std::optional<std::string>(servidor) : std::nullopt;
  };
  escrever("a.c", "#include <x.h>\nint a = 1\nint b;\n");
  abrirConversa("A");
  GtkWidget* p = mostrar(zerezi::ProjetoPainel(*estado, {.conversaId = zerezi::nucleo(*estado).current->id()}), 1000, 700);
  ASSERT_TRUE(esperarAte([&] { return !linhas(p).empty(); }));
  ASSERT_TRUE(ativar(p, "a.c"));
  GtkWidget* codigo = nullptr;
  ASSERT_TRUE(esperarAte([&] { return visivel(codigo = achar(p, "editor-codigo")); }));
  GtkWidget* chip = achar(p, "editor-problemas");
  ASSERT_TRUE(visivel(chip));
  EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(chip)), "Problemas 0");

  gtk_button_clicked(GTK_BUTTON(chip));
  GtkWidget* painel = nullptr;
  ASSERT_TRUE(esperarAte([&] { return (painel = teste::janelaChamada("painel-problemas")) != nullptr; }, 15s));
  EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(achar(painel, "problemas-todos"))), "Todos 3");
  EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(achar(painel, "problemas-avisos"))), "Avisos 1");
  gtk_button_clicked(GTK_BUTTON(achar(painel, "problemas-avisos")));
  EXPECT_NE(achar(painel, "problema-0"), nullptr);
  EXPECT_EQ(achar(painel, "problema-1"), nullptr);
  gtk_button_clicked(GTK_BUTTON(achar(painel, "problemas-todos")));
  ASSERT_NE(achar(painel, "problema-2"), nullptr);
  // Errors come first: the first row leads to line 2, column 5.
  gtk_button_clicked(GTK_BUTTON(achar(painel, "problema-0")));
  ASSERT_TRUE(esperarAte([&] { return teste::janelaChamada("painel-problemas") == nullptr; }));
  GtkTextBuffer* b = gtk_text_view_get_buffer(GTK_TEXT_VIEW(codigo));
  GtkTextIter cursor;
  auto posicao = [&] {
    gtk_text_buffer_get_iter_at_mark(b, &cursor, gtk_text_buffer_get_insert(b));
    return std::pair(gtk_text_iter_get_line(&cursor), gtk_text_iter_get_line_offset(&cursor));
  };
  EXPECT_TRUE(esperarAte([&] { return posicao() == std::pair(1, 4); })) << posicao().first << ":" << posicao().second;
  EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(chip)), "Problemas 3");

  // Unsaved changes: the server never sees them, and the count stays.
  GtkTextIter fim;
  gtk_text_buffer_get_end_iter(b, &fim);
  gtk_text_buffer_insert(b, &fim, "int c;\n", -1);
  gtk_button_clicked(GTK_BUTTON(chip));
  teste::girar(300ms);
  EXPECT_EQ(teste::janelaChamada("painel-problemas"), nullptr);
  EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(chip)), "Problemas 3");
  zerezi::Lsp::acharExecutavel = acharAntes;
}

} // namespace

#include "core/permissoes/permissoes.hpp"
#include "core/tarefas/tarefas.hpp"

namespace {

TEST_F(Bancada, TheTestsPanelShowsTheLastRunAndTheCoverageItsLcovFileGives) {
  escrever("test/test_calculo.py", "def test_soma():\n    assert 1 + 1 == 2\n");
  escrever("calculo.py", "def soma(a, b):\n    return a + b\n");
  escrever("pytest.ini", "[pytest]\n");
  abrirConversa("A");
  const std::string id = zerezi::nucleo(*estado).current->id();
  base::rodar(zerezi::Permissoes::instance().definir(zerezi::Capacidade::terminalLocal, zerezi::Permissao::permitir));
  // The person's run of the suite, as a task of the conversation in the project's folder.
  auto inicio = zerezi::Tarefas::instance().iniciar("printf '2 passed in 0.01s\\n'", id, "Testes",
                                                    {.pasta = pastaDoProjeto, .escopo = pastaDoProjeto});
  const zerezi::Tarefa tarefa = base::rodar(std::move(inicio));
  ASSERT_TRUE(esperarAte([&] {
    for (const auto& t : zerezi::Tarefas::instance().daConversa(id))
      if (t.id == tarefa.id) return !t.ativa();
    return false;
  }, 10s));
  escrever("coverage/lcov.info", "SF:calculo.py\nLF:10\nLH:5\nend_of_record\nSF:outro.py\nLF:30\nLH:30\nend_of_record\n");

  GtkWidget* p = mostrar(zerezi::ProjetoPainel(*estado, {.conversaId = id}), 900, 700);
  ASSERT_TRUE(esperarAte([&] { return !linhas(p).empty(); }));
  GtkWidget* botao = achar(p, "projeto-testes");
  ASSERT_TRUE(visivel(botao)) << "a local project offers its tests";
  gtk_button_clicked(GTK_BUTTON(botao));
  GtkWidget* painel = nullptr;
  ASSERT_TRUE(esperarAte([&] { return (painel = teste::janelaChamada("painel-testes")) != nullptr; }, 15s));
  const std::string resumo = teste::textoDe(achar(painel, "testes-resumo"));
  EXPECT_NE(resumo.find("1 arquivos de teste"), std::string::npos) << resumo;
  EXPECT_NE(resumo.find("Cobertura 87.5%"), std::string::npos) << resumo;
  EXPECT_EQ(teste::textoDe(achar(painel, "testes-placar")), "2 passaram · 0 falharam · execução " + tarefa.id);
  GtkWidget* primeira = achar(painel, "cobertura-0");
  ASSERT_NE(primeira, nullptr);
  EXPECT_EQ(teste::textoDe(achar(primeira, "cobertura-percentual")), "50.0%");
  EXPECT_EQ(teste::textoDe(achar(achar(painel, "cobertura-1"), "cobertura-percentual")), "100.0%");

  // A test file opens in the editor.
  gtk_button_clicked(GTK_BUTTON(achar(painel, "teste-arquivo-0")));
  ASSERT_TRUE(esperarAte([&] { return teste::janelaChamada("painel-testes") == nullptr; }));
  ASSERT_TRUE(esperarAte([&] { return visivel(achar(p, "editor-codigo")); }));
  EXPECT_EQ(teste::textoDe(achar(p, "editor-nome")), "test_calculo.py");
}

} // namespace
