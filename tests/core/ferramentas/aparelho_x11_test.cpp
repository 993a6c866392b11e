// Device control on this desktop, end to end through the executor: a real
// window of another process is read over the accessibility bus and driven
// with the X test extension, and what it saw happen is checked in its log.
#include <gio/gio.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include <nlohmann/json.hpp>

#include "core/controle_aparelho/controle_aparelho.hpp"
#include "core/ferramentas/aparelho/ferramentas_do_aparelho.hpp"
#include "core/ferramentas/executor/catalogo_de_ferramentas.hpp"
#include "core/ferramentas/executor/ferramentas.hpp"
#include "tests/comum/arquivos.hpp"
#include "tests/core/governanca/fixture.hpp"

namespace zerezi {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using nlohmann::ordered_json;

class AparelhoX11 : public teste_governanca::ComPermissoes {
protected:
  void SetUp() override {
    if (!g_getenv("DISPLAY") || g_getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "sem X11";
    ComPermissoes::SetUp();
    montado = true;
    // A screen of our own: on the suite's shared one another test's window
    // may lie where the clicks land.
    ASSERT_TRUE(abrirTelaPropria());
    char* p = g_dir_make_tmp("aparelho-x11-XXXXXX", nullptr);
    pasta = p;
    g_free(p);
    registro = pasta + "/registro";
    const std::string programa = fs::read_symlink("/proc/self/exe").parent_path() / "janela_de_acessibilidade";
    GSubprocessLauncher* l = g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_NONE);
    // The window must join the accessibility bus the suite otherwise keeps off.
    g_subprocess_launcher_unsetenv(l, "NO_AT_BRIDGE");
    janela = g_subprocess_launcher_spawn(l, nullptr, programa.c_str(), registro.c_str(), nullptr);
    g_object_unref(l);
    ASSERT_TRUE(janela);
    ASSERT_TRUE(esperarNoRegistro("pronta"));
    registrarFerramentasDoAparelho();
    ligarControleAparelhoDaPlataforma();
    definir(Capacidade::controleAparelho, Permissao::permitir);
  }
  void TearDown() override {
    if (janela) {
      g_subprocess_force_exit(janela);
      g_subprocess_wait(janela, nullptr, nullptr);
      g_object_unref(janela);
      for (const char* n : {"abrir_no_aparelho", "ver_aparelho", "controlar_aparelho"})
        CatalogoDeFerramentas::instance().remover(n);
      ControleAparelho::instance().esquecerLadoNativo();
      fs::remove_all(pasta);
    }
    if (servidorX) {
      g_subprocess_force_exit(servidorX);
      g_subprocess_wait(servidorX, nullptr, nullptr);
      g_object_unref(servidorX);
      g_setenv("DISPLAY", telaAnterior.c_str(), TRUE);
    }
    if (montado) ComPermissoes::TearDown();
  }

  // Starts a private Xvfb and points DISPLAY at it for this process and the window.
  bool abrirTelaPropria() {
    int canal[2];
    if (pipe(canal) != 0) return false;
    GSubprocessLauncher* l = g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_STDERR_SILENCE);
    g_subprocess_launcher_take_fd(l, canal[1], 3);
    servidorX = g_subprocess_launcher_spawn(l, nullptr, "Xvfb", "-displayfd", "3", "-screen", "0", "1920x1080x24",
                                            "-nolisten", "tcp", nullptr);
    g_object_unref(l);
    std::string numero;
    char c;
    while (servidorX && read(canal[0], &c, 1) == 1 && c != '\n') numero += c;
    close(canal[0]);
    if (!servidorX || numero.empty()) return false;
    telaAnterior = g_getenv("DISPLAY");
    g_setenv("DISPLAY", (":" + numero).c_str(), TRUE);
    return true;
  }

  std::string lerRegistro() {
    std::error_code e;
    return fs::exists(registro, e) ? teste::lerArquivo(registro) : std::string();
  }
  bool esperarNoRegistro(const std::string& linha) {
    const auto fim = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < fim) {
      if (("\n" + lerRegistro()).find("\n" + linha + "\n") != std::string::npos) return true;
      while (g_main_context_iteration(nullptr, FALSE)) {
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  Acao executar(const std::string& nome, ordered_json args) {
    ChamadaDeFerramenta c;
    c.conversaId = "conversa-aparelho";
    return base::rodar(Ferramentas::instance().executar(nome, ValorJson(std::move(args)), std::move(c)));
  }

  // The window's reading once its controls are on the bus.
  json lerAJanela(Acao& a) {
    const auto fim = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    json leitura;
    do {
      a = executar("ver_aparelho", ordered_json::object());
      if (a.ok) leitura = json::parse(a.texto);
      if (a.ok && a.texto.find("Confirmar") != std::string::npos) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    } while (std::chrono::steady_clock::now() < fim);
    return leitura;
  }

  static const json* controle(const json& leitura, const std::string& nome) {
    for (const auto& c : leitura["controles"])
      if (c.value("nome", "") == nome) return &c;
    return nullptr;
  }

  std::string pasta, registro, telaAnterior;
  GSubprocess* janela = nullptr;
  GSubprocess* servidorX = nullptr;
  bool montado = false;
};

TEST_F(AparelhoX11, LeAJanelaSemASenhaEAgeNelaComoUmaPessoa) {
  ASSERT_TRUE(ControleAparelho::instance().disponivel());
  EXPECT_TRUE(ferramentaTemCorpo("ver_aparelho"));
  Acao a;
  const json leitura = lerAJanela(a);
  ASSERT_TRUE(a.ok) << a.texto;
  EXPECT_EQ(a.detalhe, "Janela de teste") << a.texto;
  EXPECT_EQ(leitura["tela"], (json{{"largura", 1920}, {"altura", 1080}}));
  const json* botao = controle(leitura, "Confirmar");
  const json* campo = controle(leitura, "Nome");
  ASSERT_TRUE(botao && campo) << a.texto;
  EXPECT_EQ((*botao)["papel"], "push button");
  EXPECT_TRUE(controle(leitura, "Lembrar de mim"));
  // The password field is left out whole, its text and its name.
  EXPECT_EQ(a.texto.find("segredo-123"), std::string::npos);
  EXPECT_FALSE(controle(leitura, "Senha"));

  a = executar("controlar_aparelho", {{"acao", "clicar_texto"}, {"texto", "  confirmar "}});
  ASSERT_TRUE(a.ok) << a.texto;
  EXPECT_TRUE(esperarNoRegistro("clicou"));

  a = executar("controlar_aparelho", {{"acao", "focar_janela"}, {"texto", "janela de TESTE"}});
  EXPECT_TRUE(a.ok) << a.texto;
  a = executar("controlar_aparelho", {{"acao", "clicar"}, {"x", (*campo)["x"]}, {"y", (*campo)["y"]}});
  ASSERT_TRUE(a.ok) << a.texto;
  a = executar("controlar_aparelho", {{"acao", "digitar"}, {"texto", "Olá, ç €!"}});
  ASSERT_TRUE(a.ok) << a.texto;
  EXPECT_TRUE(esperarNoRegistro("texto:Olá, ç €!")) << lerRegistro();
  a = executar("controlar_aparelho", {{"acao", "tecla"}, {"tecla", "Enter"}});
  EXPECT_TRUE(a.ok) << a.texto;
  EXPECT_TRUE(esperarNoRegistro("enter"));
  a = executar("controlar_aparelho", {{"acao", "atalho"}, {"teclas", {"ctrl", "a"}}});
  EXPECT_TRUE(a.ok) << a.texto;
  a = executar("controlar_aparelho", {{"acao", "digitar"}, {"texto", "Z"}});
  EXPECT_TRUE(esperarNoRegistro("texto:Z")) << lerRegistro();

  // What cannot be done here is an answer or a failure the model can read.
  a = executar("controlar_aparelho", {{"acao", "clicar"}, {"x", 5000}, {"y", 10}});
  EXPECT_EQ(a.texto, "Erro em controlar_aparelho: Coordenadas fora da tela (1920×1080): 5000, 10.");
  a = executar("controlar_aparelho", {{"acao", "clicar_texto"}, {"texto", "Não existe"}});
  EXPECT_FALSE(a.ok);
  EXPECT_EQ(a.rotulo, "Não executou clicar_texto");
  a = executar("controlar_aparelho", {{"acao", "voltar"}});
  EXPECT_FALSE(a.ok);
  EXPECT_EQ(a.texto.rfind("voltar é uma navegação do celular", 0), 0u) << a.texto;
}

TEST_F(AparelhoX11, NumaSessaoWaylandAsDuasRespondemIndisponivel) {
  const std::string antes = g_getenv("XDG_SESSION_TYPE") ? g_getenv("XDG_SESSION_TYPE") : "";
  g_setenv("XDG_SESSION_TYPE", "wayland", TRUE);
  ligarControleAparelhoDaPlataforma();
  EXPECT_FALSE(ControleAparelho::instance().disponivel());
  EXPECT_FALSE(ferramentaTemCorpo("controlar_aparelho"));
  for (const char* f : {"ver_aparelho", "controlar_aparelho"}) {
    const Acao a = executar(f, {{"acao", "mover"}, {"x", 1}, {"y", 1}});
    EXPECT_EQ(a.texto, std::string("Erro em ") + f + ": Controle do aparelho indisponível.");
  }
  if (antes.empty()) {
    g_unsetenv("XDG_SESSION_TYPE");
  } else {
    g_setenv("XDG_SESSION_TYPE", antes.c_str(), TRUE);
  }
}

} // namespace
} // namespace zerezi
