// The keyring itself: a gnome-keyring of our own on a bus of this program's
// own, so test programs running side by side never share one.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <libsecret/secret.h>

#include "apoio.hpp"
#include "data/preferencias/store.hpp"

namespace {

bool nomeNoBarramento(GDBusConnection* bus, const char* nome) {
  GVariant* r = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                            "org.freedesktop.DBus", "NameHasOwner", g_variant_new("(s)", nome),
                                            G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, nullptr);
  if (!r) return false;
  gboolean tem = FALSE;
  g_variant_get(r, "(b)", &tem);
  g_variant_unref(r);
  return tem;
}

class CofreDaPlataformaTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    motivoParaPular = "";
    if (!g_getenv("DBUS_SESSION_BUS_ADDRESS")) {
      motivoParaPular = "sem barramento de sessão (rode dentro de dbus-run-session)";
      return;
    }
    gchar* programa = g_find_program_in_path("gnome-keyring-daemon");
    if (!programa) {
      motivoParaPular = "gnome-keyring-daemon não instalado";
      return;
    }
    barramento = g_test_dbus_new(G_TEST_DBUS_NONE);
    g_test_dbus_up(barramento);
    casa = new teste::PastaTemporaria();
    const auto& h = casa->caminho();
    g_setenv("HOME", h.c_str(), TRUE);
    g_setenv("XDG_DATA_HOME", (h + "/dados").c_str(), TRUE);
    g_setenv("XDG_RUNTIME_DIR", (h + "/run").c_str(), TRUE);
    g_mkdir_with_parents((h + "/run").c_str(), 0700);

    const gchar* argv[] = {programa, "--foreground", "--unlock", "--components=secrets", nullptr};
    gint entrada = -1;
    GError* erro = nullptr;
    if (!g_spawn_async_with_pipes(nullptr, const_cast<gchar**>(argv), nullptr,
                                  static_cast<GSpawnFlags>(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_STDOUT_TO_DEV_NULL |
                                                           G_SPAWN_STDERR_TO_DEV_NULL),
                                  nullptr, nullptr, &daemon, &entrada, nullptr, nullptr, &erro)) {
      motivoParaPular = std::string("não foi possível iniciar o chaveiro: ") + erro->message;
      g_error_free(erro);
      g_free(programa);
      return;
    }
    g_free(programa);
    // The password of the throw-away keyring, on standard input as the daemon expects.
    (void)!write(entrada, "pw", 2);
    close(entrada);

    GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
        g_test_dbus_get_bus_address(barramento),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    bool pronto = false;
    while (bus && std::chrono::steady_clock::now() < limite) {
      if ((pronto = nomeNoBarramento(bus, "org.freedesktop.secrets"))) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (bus) {
      g_dbus_connection_close_sync(bus, nullptr, nullptr);
      g_object_unref(bus);
    }
    if (!pronto) motivoParaPular = "o chaveiro não apareceu no barramento";
  }

  static void TearDownTestSuite() {
    secret_service_disconnect();
    if (daemon > 0) {
      kill(daemon, SIGTERM);
      waitpid(daemon, nullptr, 0);
      g_spawn_close_pid(daemon);
      daemon = 0;
    }
    if (barramento) {
      // libsecret keeps the session connection for the life of the process,
      // so g_test_dbus_down (and the object's disposal) would wait for it in
      // vain: stop the bus only, and let the connection close quietly.
      if (GDBusConnection* sessao = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)) {
        g_dbus_connection_set_exit_on_close(sessao, FALSE);
        g_object_unref(sessao);
      }
      g_test_dbus_stop(barramento);
    }
    delete casa;
    casa = nullptr;
  }

  void SetUp() override {
    if (!motivoParaPular.empty()) GTEST_SKIP() << motivoParaPular;
    arquivo = pasta.caminho() + "/configuracoes.json";
    store = std::make_unique<zerezi::Store>();
    base::rodar(store->init(arquivo));
  }

  static inline std::string motivoParaPular;
  static inline teste::PastaTemporaria* casa = nullptr;
  static inline GPid daemon = 0;
  static inline GTestDBus* barramento = nullptr;

  teste::PastaTemporaria pasta;
  std::string arquivo;
  std::unique_ptr<zerezi::Store> store;
};

TEST_F(CofreDaPlataformaTest, GuardaLeEApagaNoChaveiro) {
  zerezi::CofreSeguroDaPlataforma cofre;
  EXPECT_EQ(base::rodar(cofre.ler("ausente")), std::nullopt);
  base::rodar(cofre.gravar("k1", "valor ünicode"));
  base::rodar(cofre.gravar("k2", "outro"));
  EXPECT_EQ(base::rodar(cofre.ler("k1")), "valor ünicode");
  base::rodar(cofre.gravar("k1", "trocado"));
  EXPECT_EQ(base::rodar(cofre.ler("k1")), "trocado");
  base::rodar(cofre.apagar("k1"));
  EXPECT_EQ(base::rodar(cofre.ler("k1")), std::nullopt);
  EXPECT_EQ(base::rodar(cofre.ler("k2")), "outro");
  // Deleting what is not there is no failure.
  EXPECT_NO_THROW(base::rodar(cofre.apagar("k1")));
}

TEST_F(CofreDaPlataformaTest, ChavesDeProvedorFicamForaDoArquivo) {
  base::rodar(store->writeKey("openai", "sk-real-do-chaveiro"));
  base::rodar(store->writeSshPassword("srv", 22, "root", "senha-real-ssh"));
  base::rodar(store->setSendOnEnter(false));
  base::rodar(store->persistido());
  const auto bytes = teste::lerArquivo(arquivo);
  ASSERT_NE(bytes.find("send_on_enter"), std::string::npos);
  EXPECT_EQ(bytes.find("sk-real-do-chaveiro"), std::string::npos);
  EXPECT_EQ(bytes.find("senha-real-ssh"), std::string::npos);

  // Another store of the same process reads it back from the keyring.
  zerezi::Store outro;
  base::rodar(outro.init(arquivo));
  EXPECT_EQ(base::rodar(outro.readKey("openai")), "sk-real-do-chaveiro");
  EXPECT_EQ(base::rodar(outro.readSshPassword("SRV", 22, "root")), "senha-real-ssh");
  base::rodar(outro.writeKey("openai", ""));
  EXPECT_EQ(base::rodar(store->readKey("openai")), std::nullopt);
}

TEST_F(CofreDaPlataformaTest, ApagarDadosDaContaNoChaveiro) {
  const std::string canal = "pair-abcdefabcdefabcdefabcdefabcdef12";
  const std::string segredo(40, 'z');
  base::rodar(store->salvarCanalExecutor(canal, segredo, 4000000000));
  base::rodar(store->writeKey("mantida", "sk-fica"));
  zerezi::CofreSeguroDaPlataforma cofre;
  EXPECT_EQ(base::rodar(cofre.ler("executor_channel_" + canal)), segredo);

  base::rodar(store->apagarDadosDaConta());
  EXPECT_EQ(base::rodar(cofre.ler("executor_channel_" + canal)), std::nullopt);
  EXPECT_EQ(base::rodar(store->readKey("mantida")), "sk-fica");
  EXPECT_FALSE(store->preferencias().contem("executor_channels"));
}

} // namespace
