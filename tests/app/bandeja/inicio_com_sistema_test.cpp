// The autostart entry in a temporary home, read back as the desktop reads it.
#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/desktop/inicio_com_sistema.hpp"
#include "base/tarefa.hpp"

using zerezi::InicioComSistema;

namespace {

std::string ler(const std::string& caminho) {
  std::ifstream f(caminho, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// What a launcher runs: the key file's string, then the Exec quoting.
std::vector<std::string> argumentosDoExec(const std::string& arquivo) {
  GKeyFile* k = g_key_file_new();
  GError* e = nullptr;
  EXPECT_TRUE(g_key_file_load_from_file(k, arquivo.c_str(), G_KEY_FILE_NONE, &e)) << (e ? e->message : "");
  g_clear_error(&e);
  gchar* exec = g_key_file_get_string(k, "Desktop Entry", "Exec", nullptr);
  g_key_file_free(k);
  std::vector<std::string> r;
  gchar** argv = nullptr;
  if (exec && g_shell_parse_argv(exec, nullptr, &argv, nullptr)) {
    for (gchar** a = argv; *a; ++a) r.emplace_back(*a);
  }
  g_strfreev(argv);
  g_free(exec);
  return r;
}

class InicioComSistemaTest : public ::testing::Test {
protected:
  void SetUp() override {
    gchar* d = g_dir_make_tmp("zerezi-casa-XXXXXX", nullptr);
    ASSERT_NE(d, nullptr);
    casa = d;
    g_free(d);
  }
  void TearDown() override {
    const std::string pastaDaEntrada = casa + "/.config/autostart";
    g_remove((pastaDaEntrada + "/chat-zerezi-ia.desktop").c_str());
    g_rmdir(pastaDaEntrada.c_str());
    g_rmdir((casa + "/.config").c_str());
    g_remove((casa + "/.config").c_str());
    g_rmdir(casa.c_str());
  }

  InicioComSistema com(std::string executavel) {
    return InicioComSistema({.plataforma = "linux", .executavel = std::move(executavel), .home = casa});
  }

  std::string casa;
};

TEST_F(InicioComSistemaTest, TheEntryIsValidAndStartsThePathInTheBackground) {
  auto inicio = com("/opt/Chat Zerezi/zerezi");
  std::vector<bool> escolhas;
  int avisos = 0;
  inicio.guardarEscolha = [&](bool v) -> base::Tarefa<void> {
    escolhas.push_back(v);
    co_return;
  };
  inicio.adicionarOuvinte([&] { ++avisos; });

  base::rodar(inicio.definir(true));
  const std::string arquivo = casa + "/.config/autostart/chat-zerezi-ia.desktop";
  EXPECT_EQ(inicio.arquivo(), arquivo);
  EXPECT_TRUE(inicio.ativo());
  EXPECT_EQ(ler(arquivo), "[Desktop Entry]\nType=Application\nName=Chat Zerezi IA\n"
                          "Exec=\"/opt/Chat Zerezi/zerezi\" --segundo-plano\nTerminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n");
  EXPECT_EQ(argumentosDoExec(arquivo), (std::vector<std::string>{"/opt/Chat Zerezi/zerezi", "--segundo-plano"}));

  gchar* saida = nullptr;
  gchar* erros = nullptr;
  gint estado = -1;
  const std::string comando = "desktop-file-validate '" + arquivo + "'";
  ASSERT_TRUE(g_spawn_command_line_sync(comando.c_str(), &saida, &erros, &estado, nullptr));
  EXPECT_TRUE(g_spawn_check_wait_status(estado, nullptr)) << saida << erros;
  g_free(saida);
  g_free(erros);

  // Turning on again rewrites the same entry; off removes it, and reading
  // finds each state.
  base::rodar(inicio.definir(true));
  EXPECT_EQ(argumentosDoExec(arquivo).front(), "/opt/Chat Zerezi/zerezi");
  auto outro = com("/opt/Chat Zerezi/zerezi");
  EXPECT_TRUE(base::rodar(outro.carregar()));
  base::rodar(inicio.definir(false));
  EXPECT_FALSE(g_file_test(arquivo.c_str(), G_FILE_TEST_EXISTS));
  EXPECT_FALSE(inicio.ativo());
  EXPECT_FALSE(base::rodar(outro.carregar()));
  EXPECT_EQ(escolhas, (std::vector<bool>{true, true, false}));
  EXPECT_EQ(avisos, 3);
}

TEST_F(InicioComSistemaTest, ReservedCharactersReadBackToTheSamePath) {
  struct Caso {
    const char* caminho;
    const char* exec;  // the quoted path as written on the Exec line
  } casos[] = {
      {"/home/ana/Meus $apps/zerezi", R"("/home/ana/Meus \\$apps/zerezi")"},
      {"/opt/a\\b/zerezi", R"("/opt/a\\\\b/zerezi")"},
      {"/opt/\"x\"/`y`/zerezi", R"("/opt/\\"x\\"/\\`y\\`/zerezi")"},
      {"/opt/tab\there/zerezi", R"("/opt/tab\there/zerezi")"},
      {"/opt/$HOME \\$ \"`/zerezi", R"("/opt/\\$HOME \\\\\\$ \\"\\`/zerezi")"},
  };
  for (const auto& c : casos) {
    auto inicio = com(c.caminho);
    base::rodar(inicio.definir(true));
    const std::string texto = ler(inicio.arquivo());
    EXPECT_NE(texto.find(std::string("\nExec=") + c.exec + " --segundo-plano\n"), std::string::npos)
        << c.caminho << "\n" << texto;
    EXPECT_EQ(argumentosDoExec(inicio.arquivo()), (std::vector<std::string>{c.caminho, "--segundo-plano"}))
        << c.caminho;
  }
  // A percent sign is doubled, as launchers expand field codes before they
  // split the line.
  EXPECT_EQ(InicioComSistema::execDesktop("/opt/100%/z"), "\"/opt/100%%/z\"");
}

TEST_F(InicioComSistemaTest, RefusalsLeaveTheStateAndTheChoiceAsTheyWere) {
  int escolhas = 0;
  auto contar = [&](bool) -> base::Tarefa<void> {
    ++escolhas;
    co_return;
  };

  auto quebrado = com("/opt/zerezi\nTerminal=true");
  quebrado.guardarEscolha = contar;
  try {
    base::rodar(quebrado.definir(true));
    ADD_FAILURE() << "a line break in the path was written";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "autostart_invalid_path");
  }
  EXPECT_FALSE(g_file_test(quebrado.arquivo().c_str(), G_FILE_TEST_EXISTS));

  InicioComSistema semCasa({.plataforma = "linux", .executavel = "/opt/zerezi", .home = ""});
  semCasa.guardarEscolha = contar;
  try {
    base::rodar(semCasa.definir(true));
    ADD_FAILURE() << "written without a home";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "autostart_home_missing");
  }
  EXPECT_FALSE(semCasa.ativo());

  // A file where the folder should be: the file error reaches the caller.
  {
    std::ofstream f(casa + "/.config");
    f << "x";
  }
  auto bloqueado = com("/opt/zerezi");
  bloqueado.guardarEscolha = contar;
  EXPECT_THROW(base::rodar(bloqueado.definir(true)), std::exception);
  EXPECT_FALSE(bloqueado.ativo());
  EXPECT_EQ(escolhas, 0);

  // Turning off with no entry is no failure.
  base::rodar(bloqueado.definir(false));
  EXPECT_FALSE(bloqueado.ativo());
  EXPECT_EQ(escolhas, 1);
}

} // namespace
