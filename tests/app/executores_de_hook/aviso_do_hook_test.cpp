// A notice hook as the desktop sees it: through the engine's notice plug-in
// to a fake notification server on a private session bus.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <memory>
#include <string>

#include "app/desktop/notificacoes.hpp"
#include "app/tarefas/executores_de_hook.hpp"
#include "base/tarefa.hpp"
#include "tests/comum/barramento_privado.hpp"
#include "tests/comum/laco.hpp"
#include "tests/fakes/servidor_de_avisos.hpp"
#include "tests/plataforma/plugins/vista_de_teste.hpp"

namespace zerezi {
namespace {

GTestDBus* barramentoDosAvisos = nullptr;

class AvisoDoHook : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    barramentoDosAvisos = teste::subirBarramentoPrivado();
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display";
  }
  static void TearDownTestSuite() { teste::descerBarramentoPrivado(barramentoDosAvisos); }

  static std::string correr(HookZerezi hook) {
    try {
      base::rodar(executarHookDeNotificacao(
          std::move(hook), EventoZerezi(TipoEventoZerezi::tarefaFalhou, "c1", {{"status", "error"}}, "")));
      return "";
    } catch (const std::exception& e) {
      return e.what();
    }
  }
  static HookZerezi hook(std::map<std::string, std::string> configuracao) {
    return HookZerezi{.id = "aviso.h", .eventos = {TipoEventoZerezi::tarefaFalhou},
                      .acao = TipoAcaoHookZerezi::notificacao, .configuracao = std::move(configuracao),
                      .habilitado = true};
  }
};

TEST_F(AvisoDoHook, TheNoticeReachesTheDesktopWithItsTitleAndTextOrTheirDefaults) {
  teste::VistaDeTeste vista(false);
  fakes::ServidorDeAvisos servidor(g_test_dbus_get_bus_address(barramentoDosAvisos));
  // Before the notice service is up nothing can be shown, and that is no success.
  EXPECT_EQ(correr(hook({{"texto", "x"}})), "Avisos da área de trabalho indisponíveis.");
  ASSERT_TRUE(base::rodar(Notificacoes::instance().iniciar("Chat Zerezi IA")));

  struct Caso {
    std::map<std::string, std::string> configuracao;
    std::string resumo, corpo;
  } casos[] = {
      {{{"titulo", "  Build "}, {"texto", " quebrou o build\n"}}, "Build", "quebrou o build"},
      {{{"titulo", " "}, {"texto", ""}}, "Zerezi", "tarefaFalhou"},
      {{}, "Zerezi", "tarefaFalhou"},
  };
  std::size_t vistos = 0;
  for (const auto& c : casos) {
    EXPECT_EQ(correr(hook(c.configuracao)), "");
    ASSERT_TRUE(teste::esperarAte([&] { return servidor.avisos().size() > vistos; })) << c.resumo;
    const auto aviso = servidor.avisos().back();
    EXPECT_EQ(aviso.resumo, c.resumo);
    EXPECT_EQ(aviso.corpo, c.corpo);
    EXPECT_EQ(aviso.aplicativo, "Chat Zerezi IA");
    vistos = servidor.avisos().size();
  }
}

} // namespace
} // namespace zerezi
