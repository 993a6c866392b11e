// The tray icon over D-Bus, against a StatusNotifierWatcher run by the test on
// a private session bus.
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/comum/barramento_privado.hpp"
#include "app/desktop/bandeja.hpp"
#include "app/janela/gerenciador_de_janelas.hpp"
#include "tests/comum/laco.hpp"
#include "tests/plataforma/plugins/vista_de_teste.hpp"

using namespace std::chrono_literals;
using zerezi::Bandeja;

namespace {

GTestDBus* barramento = nullptr;

// A watcher that accepts every item and says a host is there.
class VigiaDeTeste {
public:
  explicit VigiaDeTeste(bool hostPresente = true) : host_(hostPresente) {
    GError* erro = nullptr;
    c_ = g_dbus_connection_new_for_address_sync(
        g_test_dbus_get_bus_address(barramento),
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &erro);
    g_assert_no_error(erro);
    no_ = g_dbus_node_info_new_for_xml(R"xml(<node><interface name="org.kde.StatusNotifierWatcher">
      <method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
      <method name="RegisterStatusNotifierHost"><arg type="s" direction="in"/></method>
      <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
      <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
      <property name="ProtocolVersion" type="i" access="read"/>
      <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    </interface></node>)xml",
                                       &erro);
    g_assert_no_error(erro);
    static const GDBusInterfaceVTable tabela = {aoChamar, aoLer, nullptr, {}};
    registro_ = g_dbus_connection_register_object(c_, "/StatusNotifierWatcher", no_->interfaces[0], &tabela, this,
                                                  nullptr, &erro);
    g_assert_no_error(erro);
    GVariant* r = g_dbus_connection_call_sync(c_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                              "org.freedesktop.DBus", "RequestName",
                                              g_variant_new("(su)", "org.kde.StatusNotifierWatcher", 4u), nullptr,
                                              G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, &erro);
    g_assert_no_error(erro);
    g_variant_unref(r);
  }
  ~VigiaDeTeste() {
    g_dbus_connection_unregister_object(c_, registro_);
    g_dbus_connection_close_sync(c_, nullptr, nullptr);
    g_object_unref(c_);
    g_dbus_node_info_unref(no_);
  }

  std::vector<std::string> itens;  // "name" as registered
  GDBusConnection* conexao() const { return c_; }

  // An async call from the watcher's connection, the loop turning meanwhile.
  GVariant* chamar(const std::string& destino, const char* caminho, const char* interface, const char* metodo,
                   GVariant* params, const char* tipo = nullptr) {
    struct R {
      GVariant* v = nullptr;
      bool feito = false;
      std::string erro;
    } r;
    g_dbus_connection_call(
        c_, destino.c_str(), caminho, interface, metodo, params, tipo ? G_VARIANT_TYPE(tipo) : nullptr,
        G_DBUS_CALL_FLAGS_NONE, 3000, nullptr,
        [](GObject* f, GAsyncResult* res, gpointer d) {
          auto* r = static_cast<R*>(d);
          GError* e = nullptr;
          r->v = g_dbus_connection_call_finish(G_DBUS_CONNECTION(f), res, &e);
          if (e) r->erro = e->message, g_error_free(e);
          r->feito = true;
        },
        &r);
    teste::esperarAte([&] { return r.feito; }, 5000ms);
    EXPECT_TRUE(r.erro.empty()) << metodo << ": " << r.erro;
    return r.v;
  }

private:
  static void aoChamar(GDBusConnection*, const char* remetente, const char*, const char*, const char* metodo,
                       GVariant* params, GDBusMethodInvocation* inv, gpointer d) {
    auto* v = static_cast<VigiaDeTeste*>(d);
    if (g_strcmp0(metodo, "RegisterStatusNotifierItem") == 0) {
      const char* s;
      g_variant_get(params, "(&s)", &s);
      v->itens.push_back(s);
      v->remetente_ = remetente;
    }
    g_dbus_method_invocation_return_value(inv, nullptr);
  }
  static GVariant* aoLer(GDBusConnection*, const char*, const char*, const char*, const char* nome, GError**,
                         gpointer d) {
    auto* v = static_cast<VigiaDeTeste*>(d);
    if (g_strcmp0(nome, "IsStatusNotifierHostRegistered") == 0) return g_variant_new_boolean(v->host_);
    if (g_strcmp0(nome, "ProtocolVersion") == 0) return g_variant_new_int32(0);
    return g_variant_new("as", nullptr);
  }

  bool host_;
  GDBusConnection* c_ = nullptr;
  GDBusNodeInfo* no_ = nullptr;
  guint registro_ = 0;
  std::string remetente_;
};

struct ItemVisto {
  std::int32_t id;
  std::string rotulo;
  bool ativo;
};

std::vector<ItemVisto> lerMenu(VigiaDeTeste& vigia, const std::string& item) {
  GVariant* r = vigia.chamar(item, "/MenuBar", "com.canonical.dbusmenu", "GetLayout",
                             g_variant_new("(ii@as)", 0, -1, g_variant_new("as", nullptr)), "(u(ia{sv}av))");
  std::vector<ItemVisto> itens;
  if (!r) return itens;
  GVariant* raiz = g_variant_get_child_value(r, 1);
  GVariant* filhos = g_variant_get_child_value(raiz, 2);
  for (gsize i = 0; i < g_variant_n_children(filhos); ++i) {
    GVariant* v = g_variant_get_child_value(filhos, i);
    GVariant* f = g_variant_get_variant(v);
    gint32 id;
    GVariant* props;
    g_variant_get(f, "(i@a{sv}av)", &id, &props, nullptr);
    const char* rotulo = "";
    gboolean ativo = TRUE;
    g_variant_lookup(props, "label", "&s", &rotulo);
    g_variant_lookup(props, "enabled", "b", &ativo);
    itens.push_back({id, rotulo, bool(ativo)});
    g_variant_unref(props);
    g_variant_unref(f);
    g_variant_unref(v);
  }
  g_variant_unref(filhos);
  g_variant_unref(raiz);
  g_variant_unref(r);
  return itens;
}

std::vector<std::string> rotulos(const std::vector<ItemVisto>& itens) {
  std::vector<std::string> r;
  for (const auto& i : itens) r.push_back(i.rotulo);
  return r;
}

class IconeDaBandeja : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    barramento = teste::subirBarramentoPrivado();
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display";
  }
  static void TearDownTestSuite() {
    teste::descerBarramentoPrivado(barramento);
  }
};

TEST_F(IconeDaBandeja, NoWatcherMeansNoTrayAndAStartedHiddenWindowIsShown) {
  teste::VistaDeTeste vista(false);
  Bandeja::instance().iniciarOculta = true;
  EXPECT_FALSE(base::rodar(Bandeja::instance().ligar()));
  Bandeja::instance().iniciarOculta = false;
  EXPECT_FALSE(Bandeja::instance().ligada());
  EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(vista.janela())));
}

TEST_F(IconeDaBandeja, AWatcherWithoutHostMeansNoTray) {
  teste::VistaDeTeste vista;
  VigiaDeTeste vigia(false);
  EXPECT_FALSE(base::rodar(Bandeja::instance().ligar()));
  EXPECT_TRUE(vigia.itens.empty());
}

TEST_F(IconeDaBandeja, RegistersItsMenuAndAnswersClicks) {
  teste::VistaDeTeste vista;
  VigiaDeTeste vigia;
  Bandeja& b = Bandeja::instance();
  int usos = 0;
  b.abrirUso = [&] { ++usos; };

  ASSERT_TRUE(base::rodar(b.ligar()));
  ASSERT_EQ(vigia.itens.size(), 1u);
  const std::string item = vigia.itens[0];
  EXPECT_EQ(item.rfind("org.kde.StatusNotifierItem-", 0), 0u) << item;

  auto menu = lerMenu(vigia, item);
  EXPECT_EQ(rotulos(menu),
            (std::vector<std::string>{"Abrir", "Modo local, sem conta", "Uso e limites", "Sair do Zerezi"}));
  ASSERT_EQ(menu.size(), 4u);
  EXPECT_TRUE(menu[0].ativo);
  EXPECT_FALSE(menu[1].ativo);
  EXPECT_TRUE(menu[2].ativo);

  base::rodar(b.atualizar(zerezi::bandeja::montarInformacoesDaBandeja(
      true, "ana@exemplo.com", " Ana ", zerezi::UsoDaBandeja{true, false, 250000, 1000000})));
  menu = lerMenu(vigia, item);
  EXPECT_EQ(rotulos(menu), (std::vector<std::string>{"Abrir", "Conectado: Ana", "Uso e limites",
                                                     "Hoje: 250,0 mil / 1,0 mi tokens · 25%", "Sair do Zerezi"}));
  ASSERT_EQ(menu.size(), 5u);
  EXPECT_FALSE(menu[3].ativo);

  GVariant* dica = vigia.chamar(item, "/StatusNotifierItem", "org.freedesktop.DBus.Properties", "Get",
                                g_variant_new("(ss)", "org.kde.StatusNotifierItem", "ToolTip"), "(v)");
  ASSERT_NE(dica, nullptr);
  GVariant* dentro = g_variant_get_child_value(dica, 0);
  GVariant* tupla = g_variant_get_variant(dentro);
  const char* texto = nullptr;
  g_variant_get_child(tupla, 3, "&s", &texto);
  EXPECT_STREQ(texto, "Zerezi · Conectado: Ana · Hoje: 250,0 mil / 1,0 mi tokens · 25%");
  g_variant_unref(tupla);
  g_variant_unref(dentro);
  g_variant_unref(dica);

  // A click on the disabled account line does nothing; "Uso e limites"
  // shows the window and opens the usage.
  gtk_widget_hide(GTK_WIDGET(vista.janela()));
  auto clicar = [&](int id) {
    GVariant* r = vigia.chamar(item, "/MenuBar", "com.canonical.dbusmenu", "Event",
                               g_variant_new("(isvu)", id, "clicked", g_variant_new_int32(0), 0u));
    if (r) g_variant_unref(r);
  };
  clicar(zerezi::bandeja::conta);
  teste::girar(100ms);
  EXPECT_FALSE(gtk_widget_get_visible(GTK_WIDGET(vista.janela())));
  EXPECT_EQ(usos, 0);
  clicar(zerezi::bandeja::usoELimites);
  EXPECT_TRUE(teste::esperarAte([&] { return usos == 1; }));
  EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(vista.janela())));

  // Closing goes to the tray while the setting says so.
  b.fecharNaBandeja = [] { return true; };
  base::rodar(b.prepararFechamento());
  gtk_window_close(vista.janela());
  EXPECT_TRUE(teste::esperarAte([&] { return !gtk_widget_get_visible(GTK_WIDGET(vista.janela())); }));
  EXPECT_FALSE(vista.destruida());

  // Quitting asks first; refused, nothing happens; accepted, it shuts down and
  // the window goes.
  int perguntas = 0, encerramentos = 0;
  bool aceitar = false;
  b.confirmarSaida = [&]() -> base::Tarefa<bool> {
    ++perguntas;
    co_return aceitar;
  };
  b.encerrar = [&]() -> base::Tarefa<void> {
    ++encerramentos;
    co_return;
  };
  clicar(zerezi::bandeja::sair);
  EXPECT_TRUE(teste::esperarAte([&] { return perguntas == 1; }));
  teste::girar(100ms);
  EXPECT_FALSE(vista.destruida());
  EXPECT_EQ(encerramentos, 0);
  aceitar = true;
  clicar(zerezi::bandeja::sair);
  EXPECT_TRUE(teste::esperarAte([&] { return vista.destruida(); }));
  EXPECT_EQ(encerramentos, 1);
  EXPECT_FALSE(b.ligada());
}

} // namespace
