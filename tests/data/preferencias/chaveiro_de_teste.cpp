#include "tests/data/preferencias/chaveiro_de_teste.hpp"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <gio/gio.h>
#include <libsecret/secret.h>

#include "tests/data/preferencias/apoio.hpp"

namespace teste {

namespace {

std::string g_motivo;
PastaTemporaria* g_casa = nullptr;
GPid g_daemon = 0;
GTestDBus* g_barramento = nullptr;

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

} // namespace

const std::string& ChaveiroDeTeste::motivoParaPular() { return g_motivo; }

void ChaveiroDeTeste::iniciar() {
  g_motivo.clear();
  gchar* programa = g_find_program_in_path("gnome-keyring-daemon");
  if (!programa) {
    g_motivo = "gnome-keyring-daemon não instalado";
    return;
  }
  g_barramento = g_test_dbus_new(G_TEST_DBUS_NONE);
  g_test_dbus_up(g_barramento);
  g_casa = new PastaTemporaria();
  const auto& h = g_casa->caminho();
  g_setenv("HOME", h.c_str(), TRUE);
  g_setenv("XDG_DATA_HOME", (h + "/dados").c_str(), TRUE);
  g_setenv("XDG_RUNTIME_DIR", (h + "/run").c_str(), TRUE);
  g_mkdir_with_parents((h + "/run").c_str(), 0700);

  const gchar* argv[] = {programa, "--foreground", "--unlock", "--components=secrets", nullptr};
  gint entrada = -1;
  GError* erro = nullptr;
  if (!g_spawn_async_with_pipes(
          nullptr, const_cast<gchar**>(argv), nullptr,
          static_cast<GSpawnFlags>(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL),
          nullptr, nullptr, &g_daemon, &entrada, nullptr, nullptr, &erro)) {
    g_motivo = std::string("não foi possível iniciar o chaveiro: ") + erro->message;
    g_error_free(erro);
    g_free(programa);
    return;
  }
  g_free(programa);
  // The throw-away keyring's password, on standard input as the daemon expects.
  (void)!write(entrada, "pw", 2);
  close(entrada);

  GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
      g_test_dbus_get_bus_address(g_barramento),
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
  if (!pronto) g_motivo = "o chaveiro não apareceu no barramento";
}

void ChaveiroDeTeste::parar() {
  secret_service_disconnect();
  if (g_daemon > 0) {
    kill(g_daemon, SIGTERM);
    waitpid(g_daemon, nullptr, 0);
    g_spawn_close_pid(g_daemon);
    g_daemon = 0;
  }
  if (g_barramento) {
    // libsecret keeps the session connection for the life of the process:
    // stop the bus only, and let the connection close quietly.
    if (GDBusConnection* sessao = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)) {
      g_dbus_connection_set_exit_on_close(sessao, FALSE);
      g_object_unref(sessao);
    }
    g_test_dbus_stop(g_barramento);
    g_barramento = nullptr;
  }
  delete g_casa;
  g_casa = nullptr;
}

} // namespace teste
