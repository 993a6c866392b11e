// Which starts hand their links to the open main window: only a main window
// start, and only the arguments that are links the application opens.
#include <gtest/gtest.h>
#include <gio/gio.h>

#include <string>
#include <vector>

#include "host/links_de_fora.hpp"

TEST(LinksDeFora, OnlyAMainWindowStartHandsOverAndOnlyItsLinks) {
  struct Caso {
    std::vector<std::string> args;
    bool principal;
    std::vector<std::string> links;
  };
  const Caso casos[] = {
      {{}, true, {}},
      {{"--segundo-plano"}, true, {}},
      {{"zerezi://avisos"}, true, {"zerezi://avisos"}},
      {{"ZEREZI://Creditos", "--segundo-plano"}, true, {"ZEREZI://Creditos"}},
      {{"zerezi:conversa"}, true, {"zerezi:conversa"}},
      {{"https://zerezi.ai/c/abc", "https://WWW.Zerezi.AI/c/x"}, true,
       {"https://zerezi.ai/c/abc", "https://WWW.Zerezi.AI/c/x"}},
      // Other sites, other schemes and plain words are not links to hand over.
      {{"https://zerezi.ai.exemplo.com/c/abc", "http://zerezi.ai/c/abc", "file:///etc/passwd", "zerezi", "avisos"},
       true,
       {}},
      // Every other window kind keeps its start, links or not.
      {{"--zerezi-floating-chat=abc", "zerezi://avisos"}, false, {"zerezi://avisos"}},
      {{"--ZEREZI-DB-PORT=4000"}, false, {}},
      {{"--zerezi-mascote=/tmp/m"}, false, {}},
      {{"abc--zerezi-mensagens-window=1"}, false, {}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0]);
    EXPECT_EQ(host::janelaPrincipal(c.args), c.principal);
    EXPECT_EQ(host::linksDosArgumentos(c.args), c.links);
  }
}

TEST(LinksDeFora, EachProfileHasAReceiverOfItsOwn) {
  const char* antes = g_getenv("XDG_DATA_HOME");
  const std::string guardado = antes ? antes : "";
  g_setenv("XDG_DATA_HOME", "/nonexistent/um-perfil", TRUE);
  const std::string nome = host::nomeDoReceptor();
  EXPECT_TRUE(g_dbus_is_name(nome.c_str()) && !g_dbus_is_unique_name(nome.c_str())) << nome;
  g_setenv("XDG_DATA_HOME", "/nonexistent/outro-perfil", TRUE);
  EXPECT_NE(host::nomeDoReceptor(), nome);
  if (antes)
    g_setenv("XDG_DATA_HOME", guardado.c_str(), TRUE);
  else
    g_unsetenv("XDG_DATA_HOME");
}
