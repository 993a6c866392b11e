// Local notices against the fake notification server on a private bus.
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <memory>
#include <string>

#include "tests/comum/barramento_privado.hpp"
#include "app/desktop/notificacoes.hpp"
#include "tests/comum/laco.hpp"
#include "tests/fakes/servidor_de_avisos.hpp"
#include "tests/plataforma/plugins/vista_de_teste.hpp"

using namespace std::chrono_literals;
using zerezi::Notificacoes;

namespace {

GTestDBus* barramentoDosAvisos = nullptr;

class AvisosLocais : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    barramentoDosAvisos = teste::subirBarramentoPrivado();
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display";
  }
  static void TearDownTestSuite() {
    teste::descerBarramentoPrivado(barramentoDosAvisos);
  }
  void SetUp() override { vista = std::make_unique<teste::VistaDeTeste>(false); }
  void TearDown() override {
    Notificacoes::instance().aoTocar = nullptr;
    vista.reset();
  }
  std::unique_ptr<teste::VistaDeTeste> vista;
};

TEST_F(AvisosLocais, WithoutAServerTheyDoNotStartAndNoticesAreDropped) {
  EXPECT_FALSE(base::rodar(Notificacoes::instance().iniciar("Chat Zerezi IA")));
  base::rodar(Notificacoes::instance().avisar("t", "c"));  // must not throw
}

TEST_F(AvisosLocais, NoticesCarryTheAppNameReplaceTheirIdAndReportClicks) {
  fakes::ServidorDeAvisos servidor(g_test_dbus_get_bus_address(barramentoDosAvisos));
  auto& n = Notificacoes::instance();
  ASSERT_TRUE(base::rodar(n.iniciar("Chat Zerezi IA")));

  std::vector<std::int64_t> tocados;
  n.aoTocar = [&](std::int64_t id) { tocados.push_back(id); };

  base::rodar(n.avisar("O Zerezi está esperando você", "Aprovar <b>antes</b> & gravar", 7));
  auto avisos = servidor.avisos();
  ASSERT_EQ(avisos.size(), 1u);
  EXPECT_EQ(avisos[0].aplicativo, "Chat Zerezi IA");
  EXPECT_EQ(avisos[0].resumo, "O Zerezi está esperando você");
  EXPECT_EQ(avisos[0].corpo, "Aprovar &lt;b&gt;antes&lt;/b&gt; &amp; gravar");
  EXPECT_EQ(avisos[0].substitui, 0u);
  EXPECT_EQ(avisos[0].acoes, (std::vector<std::string>{"default", ""}));
  const std::uint32_t primeiro = avisos[0].id;

  // The same id replaces the earlier notice: it is closed before the new one shows.
  base::rodar(n.avisar("De novo", "outro", 7));
  ASSERT_TRUE(teste::esperarAte([&] { return !servidor.fechamentos().empty(); }));
  EXPECT_EQ(servidor.fechamentos(), (std::vector<std::uint32_t>{primeiro}));
  base::rodar(n.avisar("Outro id", "x", 8));
  avisos = servidor.avisos();
  ASSERT_EQ(avisos.size(), 3u);
  EXPECT_EQ(avisos[1].resumo, "De novo");
  EXPECT_EQ(servidor.fechamentos().size(), 1u) << "another id closes nothing";

  servidor.emitirAcao(avisos[2].id, "default");
  servidor.emitirAcao(999999, "default");  // someone else's
  ASSERT_TRUE(teste::esperarAte([&] { return !tocados.empty(); }));
  teste::girar(100ms);
  EXPECT_EQ(tocados, (std::vector<std::int64_t>{8}));

  base::rodar(n.fechar(8));
  EXPECT_TRUE(teste::esperarAte([&] { return servidor.fechamentos().size() == 2; }));
  EXPECT_EQ(servidor.fechamentos().back(), avisos[2].id);
}

} // namespace
