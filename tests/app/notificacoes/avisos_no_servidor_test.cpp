// Notices on a real notification server on a private bus: dunst under the
// display for what the person sees (replacement, the picture, the click, the
// account change), the recording mock for the exact calls, and no server at
// all, where nothing may fail.
#include <gtest/gtest.h>

#include <gio/gio.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/desktop/avisos_desktop.hpp"
#include "app/desktop/notificacoes.hpp"
#include "base/tarefa.hpp"
#include "host/avisos_com_foto.hpp"
#include "motor/mensageiro.hpp"
#include "motor/vista.hpp"
#include "plataforma/plugins.hpp"
#include "tests/comum/barramento_privado.hpp"
#include "tests/comum/laco.hpp"

namespace {

using namespace std::chrono_literals;
using zerezi::Notificacoes;

GTestDBus* g_barramento = nullptr;
bool g_tela = false;

// A notification server this test started, ended by its own pid.
class Servidor {
public:
  explicit Servidor(std::vector<std::string> argv) {
    std::vector<char*> a;
    for (auto& s : argv) a.push_back(s.data());
    a.push_back(nullptr);
    GError* erro = nullptr;
    if (!g_spawn_async(nullptr, a.data(), nullptr, GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD), nullptr,
                       nullptr, &pid_, &erro)) {
      ADD_FAILURE() << erro->message;
      g_clear_error(&erro);
      return;
    }
    GDBusConnection* c = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    pronto_ = teste::esperarAte(
        [c] {
          GVariant* r = g_dbus_connection_call_sync(c, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                    "org.freedesktop.DBus", "NameHasOwner",
                                                    g_variant_new("(s)", "org.freedesktop.Notifications"),
                                                    G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, nullptr);
          gboolean tem = FALSE;
          if (r) {
            g_variant_get(r, "(b)", &tem);
            g_variant_unref(r);
          }
          return tem == TRUE;
        },
        10000ms);
    g_object_unref(c);
  }
  ~Servidor() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int estado = 0;
    waitpid(pid_, &estado, 0);
    g_spawn_close_pid(pid_);
    // The name is free again before the next test looks for a server.
    teste::girar(100ms);
  }
  bool pronto() const { return pronto_; }

private:
  GPid pid_ = 0;
  bool pronto_ = false;
};

std::string rodarComando(const std::string& linha) {
  gchar* saida = nullptr;
  gint estado = 0;
  if (!g_spawn_command_line_sync(linha.c_str(), &saida, nullptr, &estado, nullptr)) return {};
  std::string r = saida ? saida : "";
  g_free(saida);
  return r;
}

int exibidas() {
  const std::string s = rodarComando("dunstctl count displayed");
  return s.empty() ? -1 : std::atoi(s.c_str());
}

// dunst's history, newest first: (summary, body, icon_path).
std::vector<std::vector<std::string>> historico() {
  std::vector<std::vector<std::string>> r;
  const auto j = nlohmann::json::parse(rodarComando("dunstctl history"), nullptr, false);
  if (!j.is_object() || !j.contains("data") || j["data"].empty()) return r;
  for (const auto& n : j["data"][0])
    r.push_back({n["summary"]["data"].get<std::string>(), n["body"]["data"].get<std::string>(),
                 n.contains("icon_path") ? n["icon_path"]["data"].get<std::string>() : std::string()});
  return r;
}

// The host and the plain-notice plug-in of a main window, joined to the service.
class AvisosNoServidor : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    g_barramento = teste::subirBarramentoPrivado();
    g_tela = gtk_init_check(nullptr, nullptr);
  }
  static void TearDownTestSuite() { teste::descerBarramentoPrivado(g_barramento); }

  void ligar() {
    auto [nativo, app] = motor::Mensageiro::par();
    nativo_ = nativo;
    app_ = app;
    // The plain notices' plug-in hangs on a view, which needs the display.
    dono_ = g_tela ? G_OBJECT(g_object_ref_sink(gtk_label_new(""))) : G_OBJECT(g_object_new(G_TYPE_OBJECT, nullptr));
    comFoto_ = host::registrar_avisos_com_foto(nativo_, dono_);
    if (g_tela) plataforma::registrarAvisosLocais(motor::Registrador("avisos_locais", nativo_, GTK_WIDGET(dono_)));
    n.usarMensageiro(app_);
    simples_ = base::rodar(n.iniciar("Chat Zerezi IA"));
  }
  void TearDown() override {
    base::rodar(n.limparDaConta());
    n.aoTocar = nullptr;
    if (dono_) {
      if (GTK_IS_WIDGET(dono_)) gtk_widget_destroy(GTK_WIDGET(dono_));
      g_object_unref(dono_);
    }
    teste::esvaziar();
  }

  Notificacoes& n = Notificacoes::instance();
  motor::Mensageiro nativo_, app_;
  GObject* dono_ = nullptr;
  bool comFoto_ = false;
  bool simples_ = false;
};

zerezi::RemetenteDoAviso ana() {
  zerezi::RemetenteDoAviso r;
  r.nome = "Ana Silva";
  r.chave = "u2:/ana";
  return r;
}

TEST_F(AvisosNoServidor, OnDunstANoticeReplacesItsIdShowsItsPictureAndItsClickRunsItsAction) {
  if (!g_tela) GTEST_SKIP() << "no display";
  Servidor dunst({"dunst", "-config", "/dev/null"});
  ASSERT_TRUE(dunst.pronto());
  ligar();
  ASSERT_TRUE(comFoto_);
  int tocou = 0;
  base::rodar(n.avisar("primeiro", "Design", {.aoTocar = [&] { ++tocou; }, .id = 5000, .remetente = ana()}));
  base::rodar(n.avisar("segundo", "Design", {.aoTocar = [&] { tocou += 10; }, .id = 5000, .remetente = ana()}));
  EXPECT_TRUE(teste::esperarAte([] { return exibidas() == 1; }));
  rodarComando("dunstctl action 0");
  EXPECT_TRUE(teste::esperarAte([&] { return tocou == 10; })) << tocou;

  rodarComando("dunstctl close-all");
  const auto h = historico();
  ASSERT_FALSE(h.empty());
  EXPECT_EQ(h[0][0], "Design");
  EXPECT_EQ(h[0][1], "segundo");
  EXPECT_EQ(h[0][2], zerezi::AvataresDosAvisos::instance().pasta() + "/" +
                         zerezi::AvataresDosAvisos::chaveDoRemetente(ana()) + ".png");
}

TEST_F(AvisosNoServidor, OnDunstTheAccountChangeTakesEveryNoticeOffTheScreen) {
  if (!g_tela) GTEST_SKIP() << "no display";
  Servidor dunst({"dunst", "-config", "/dev/null"});
  ASSERT_TRUE(dunst.pronto());
  ligar();
  base::rodar(n.avisar("da conta 1", "Design", {.id = 5001, .remetente = ana()}));
  base::rodar(n.avisar("da conta 2", "Hooks", {.id = 4300}));
  ASSERT_TRUE(teste::esperarAte([] { return exibidas() == 2; }));
  base::rodar(n.limparDaConta());
  // This dunst offers no removal from its history, so only the screen is checked.
  EXPECT_TRUE(teste::esperarAte([] { return exibidas() == 0; }));
}

// The calls the mock recorded on the notification object: (method, args).
std::vector<std::pair<std::string, GVariant*>> chamadasDoMock() {
  std::vector<std::pair<std::string, GVariant*>> r;
  GDBusConnection* c = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  GVariant* v = g_dbus_connection_call_sync(c, "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                                            "org.freedesktop.DBus.Mock", "GetCalls", nullptr, nullptr,
                                            G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
  g_object_unref(c);
  if (!v) return r;
  GVariant* lista = g_variant_get_child_value(v, 0);
  for (gsize i = 0; i < g_variant_n_children(lista); ++i) {
    GVariant* item = g_variant_get_child_value(lista, i);
    const gchar* metodo = nullptr;
    GVariant* args = nullptr;
    guint64 quando = 0;
    g_variant_get(item, "(t&s@av)", &quando, &metodo, &args);
    r.emplace_back(metodo, args);
    g_variant_unref(item);
  }
  g_variant_unref(lista);
  g_variant_unref(v);
  return r;
}

std::string argumento(GVariant* args, gsize i) {
  GVariant* caixa = g_variant_get_child_value(args, i);
  GVariant* valor = g_variant_get_variant(caixa);
  gchar* texto = g_variant_print(valor, FALSE);
  std::string r = texto;
  g_free(texto);
  g_variant_unref(valor);
  g_variant_unref(caixa);
  return r;
}

TEST_F(AvisosNoServidor, TheServerIsAskedForOneNoticeWithThePictureAndTheDefaultAction) {
  Servidor mock({"/usr/bin/python3", "-m", "dbusmock", "--template", "notification_daemon"});
  ASSERT_TRUE(mock.pronto());
  ligar();
  ASSERT_TRUE(comFoto_);
  base::rodar(n.avisar("Ana & <Beto>", "Design", {.id = 5002, .remetente = ana()}));
  base::rodar(n.limpar(5002));
  std::vector<std::string> metodos;
  GVariant* notify = nullptr;
  std::optional<std::string> fechada;
  for (auto& [m, args] : chamadasDoMock()) {
    metodos.push_back(m);
    if (m == "Notify" && !notify) notify = g_variant_ref(args);
    if (m == "CloseNotification") fechada = argumento(args, 0);
    g_variant_unref(args);
  }
  ASSERT_NE(notify, nullptr);
  const std::string foto = "'" + zerezi::AvataresDosAvisos::instance().pasta() + "/" +
                           zerezi::AvataresDosAvisos::chaveDoRemetente(ana()) + ".png'";
  EXPECT_EQ(argumento(notify, 0), "'Chat Zerezi IA'");
  EXPECT_EQ(argumento(notify, 1), "0");
  EXPECT_EQ(argumento(notify, 2), foto);
  EXPECT_EQ(argumento(notify, 3), "'Design'");
  EXPECT_EQ(argumento(notify, 4), "'Ana &amp; &lt;Beto&gt;'");
  EXPECT_NE(argumento(notify, 5).find("'default'"), std::string::npos);
  const std::string dicas = argumento(notify, 6);
  EXPECT_NE(dicas.find("'transient': <true>"), std::string::npos) << dicas;
  EXPECT_NE(dicas.find(foto), std::string::npos) << dicas;
  g_variant_unref(notify);
  // Shown once, then closed by the id the server gave it.
  EXPECT_EQ(std::count(metodos.begin(), metodos.end(), "Notify"), 1);
  EXPECT_EQ(fechada, "1");
}

TEST_F(AvisosNoServidor, WithNoServerAtAllNothingFails) {
  ligar();
  EXPECT_FALSE(comFoto_);
  EXPECT_FALSE(simples_);
  int tocou = 0;
  base::rodar(n.avisar("oi", "Design", {.aoTocar = [&] { ++tocou; }, .id = 5003, .remetente = ana()}));
  base::rodar(n.avisar("Hooks", "terminou", 0));
  base::rodar(n.avisar("Mensagens", "nova", 5004, {{"responder", "Responder"}}));
  base::rodar(n.limpar(5003));
  base::rodar(n.limparDaConta());
  EXPECT_EQ(zerezi::AvisosDesktop::instance().atuais(), 0u);
  EXPECT_EQ(tocou, 0);
}

} // namespace
