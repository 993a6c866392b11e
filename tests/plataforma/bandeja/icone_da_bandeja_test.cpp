// The tray icon against the real status-notifier-watcher with
// gtk-sni-tray-standalone as the panel's host, on a private session bus
// under X: the icon registers, its menu reads back over dbusmenu and its
// entries act on the window; without a watcher the window stays reachable
// by minimising instead of hiding.
#include <gio/gio.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <sys/wait.h>

#include <optional>
#include <string>
#include <vector>

#include "app/desktop/bandeja.hpp"
#include "app/janela/gerenciador_de_janelas.hpp"
#include "tests/comum/barramento_privado.hpp"
#include "tests/comum/laco.hpp"
#include "tests/plataforma/plugins/vista_de_teste.hpp"

// Last: Xlib's macros clash with gtest's names.
#include <gdk/gdkx.h>
#undef None
#undef Bool
#undef Status

using namespace std::chrono_literals;
using zerezi::Bandeja;

namespace {

GTestDBus* barramento = nullptr;

GDBusConnection* conexaoDoTeste() {
  static GDBusConnection* c = [] {
    GError* e = nullptr;
    GDBusConnection* r =
        g_dbus_connection_new_for_address_sync(g_test_dbus_get_bus_address(barramento),
                                               GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                                    G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                                               nullptr, nullptr, &e);
    g_assert_no_error(e);
    return r;
  }();
  return c;
}

// A call from the test's own connection, the loop turning meanwhile.
GVariant* chamar(const std::string& destino, const char* caminho, const char* interface, const char* metodo,
                 GVariant* params, const char* tipo = nullptr, std::string* falha = nullptr) {
  struct R {
    GVariant* v = nullptr;
    bool feito = false;
    std::string erro;
  } r;
  g_dbus_connection_call(
      conexaoDoTeste(), destino.c_str(), caminho, interface, metodo, params, tipo ? G_VARIANT_TYPE(tipo) : nullptr,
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
  if (falha)
    *falha = r.erro;
  else
    EXPECT_TRUE(r.erro.empty()) << metodo << ": " << r.erro;
  return r.v;
}

GVariant* propriedadeDoVigia(const char* nome) {
  GVariant* r = chamar("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher", "org.freedesktop.DBus.Properties",
                       "Get", g_variant_new("(ss)", "org.kde.StatusNotifierWatcher", nome), "(v)");
  if (!r) return nullptr;
  GVariant* v = nullptr;
  g_variant_get(r, "(v)", &v);
  g_variant_unref(r);
  return v;
}

std::vector<std::string> itensRegistrados() {
  std::vector<std::string> r;
  GVariant* v = propriedadeDoVigia("RegisteredStatusNotifierItems");
  if (!v) return r;
  GVariantIter it;
  g_variant_iter_init(&it, v);
  const char* s;
  while (g_variant_iter_next(&it, "&s", &s)) r.emplace_back(s);
  g_variant_unref(v);
  return r;
}

// The bus name of the first item the watcher lists ("name" or "name/path"),
// once there is one; empty if none came.
std::string itemRegistrado() {
  std::string item;
  teste::esperarAte([&] {
    auto itens = itensRegistrados();
    if (!itens.empty()) item = itens.front().substr(0, itens.front().find('/'));
    return !item.empty();
  });
  return item;
}

bool temDono(const char* nome) {
  GVariant* r = chamar("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
                       g_variant_new("(s)", nome), "(b)");
  gboolean ha = FALSE;
  if (r) g_variant_get(r, "(b)", &ha), g_variant_unref(r);
  return ha;
}

// The watcher and the panel's host, as a desktop session runs them.
class PainelComBandeja {
public:
  PainelComBandeja() {
    vigia_ = iniciar("/usr/bin/status-notifier-watcher");
    EXPECT_TRUE(teste::esperarAte([] { return temDono("org.kde.StatusNotifierWatcher"); }, 10s));
    host_ = iniciar("/usr/bin/gtk-sni-tray-standalone");
    EXPECT_TRUE(teste::esperarAte(
        [] {
          GVariant* v = propriedadeDoVigia("IsStatusNotifierHostRegistered");
          bool ha = v && g_variant_get_boolean(v);
          if (v) g_variant_unref(v);
          return ha;
        },
        10s));
  }
  ~PainelComBandeja() {
    for (GPid p : {host_, vigia_}) {
      if (p <= 0) continue;
      kill(p, SIGTERM);
      waitpid(p, nullptr, 0);
      g_spawn_close_pid(p);
    }
    teste::esperarAte([] { return !temDono("org.kde.StatusNotifierWatcher"); }, 5s);
  }

private:
  static GPid iniciar(const char* programa) {
    const char* argv[] = {programa, nullptr};
    GPid pid = 0;
    GError* e = nullptr;
    g_spawn_async(nullptr, const_cast<char**>(argv), nullptr,
                  GSpawnFlags(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL),
                  nullptr, nullptr, &pid, &e);
    EXPECT_EQ(e, nullptr) << programa << ": " << (e ? e->message : "");
    g_clear_error(&e);
    return pid;
  }
  GPid vigia_ = 0, host_ = 0;
};

struct ItemVisto {
  std::int32_t id;
  std::string tipo;
  std::string rotulo;
  bool ativo;
};

// The whole layout of the item's /MenuBar, as GetLayout answers it (revision first).
GVariant* leiauteDoMenu(const std::string& item) {
  return chamar(item, "/MenuBar", "com.canonical.dbusmenu", "GetLayout",
                g_variant_new("(ii@as)", 0, -1, g_variant_new("as", nullptr)), "(u(ia{sv}av))");
}

// The menu as a tray host reads it.
std::vector<ItemVisto> lerMenu(const std::string& item) {
  GVariant* r = leiauteDoMenu(item);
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
    const char* tipo = "standard";
    gboolean ativo = TRUE;
    g_variant_lookup(props, "label", "&s", &rotulo);
    g_variant_lookup(props, "type", "&s", &tipo);
    g_variant_lookup(props, "enabled", "b", &ativo);
    itens.push_back({id, tipo, rotulo, bool(ativo)});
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
  for (const auto& i : itens) r.push_back(i.tipo == "separator" ? "—" : i.rotulo);
  return r;
}

std::int32_t idDe(const std::vector<ItemVisto>& itens, const std::string& rotulo) {
  for (const auto& i : itens) {
    if (i.rotulo == rotulo) return i.id;
  }
  ADD_FAILURE() << "no entry " << rotulo;
  return -1;
}

void clicar(const std::string& item, std::int32_t id) {
  GVariant* r = chamar(item, "/MenuBar", "com.canonical.dbusmenu", "Event",
                       g_variant_new("(isvu)", id, "clicked", g_variant_new_int32(0), 0u));
  if (r) g_variant_unref(r);
}

// Minimise requests of a window: the ICCCM message a window manager would
// act on (there is none under Xvfb), or the state GDK sets on an unmapped one.
class Minimizacoes {
public:
  explicit Minimizacoes(GtkWindow* janela) : janela_(GTK_WIDGET(janela)) {
    GdkWindow* raiz = gdk_get_default_root_window();
    gdk_window_set_events(raiz, GdkEventMask(gdk_window_get_events(raiz) | GDK_SUBSTRUCTURE_MASK));
    gdk_window_add_filter(nullptr, filtro, this);
    sinal_ = g_signal_connect(janela_, "window-state-event", G_CALLBACK(aoEstado), this);
  }
  ~Minimizacoes() {
    gdk_window_remove_filter(nullptr, filtro, this);
    if (janela_ && GTK_IS_WIDGET(janela_)) g_signal_handler_disconnect(janela_, sinal_);
  }
  int vezes = 0;

private:
  static GdkFilterReturn filtro(GdkXEvent* xe, GdkEvent*, gpointer d) {
    auto* m = static_cast<Minimizacoes*>(d);
    auto* e = static_cast<XEvent*>(xe);
    GdkWindow* w = gtk_widget_get_window(m->janela_);
    if (e->type == ClientMessage && w && e->xclient.window == GDK_WINDOW_XID(w) &&
        e->xclient.message_type == gdk_x11_get_xatom_by_name("WM_CHANGE_STATE") && e->xclient.data.l[0] == IconicState)
      ++m->vezes;
    return GDK_FILTER_CONTINUE;
  }
  static gboolean aoEstado(GtkWidget*, GdkEventWindowState* e, gpointer d) {
    if ((e->changed_mask & GDK_WINDOW_STATE_ICONIFIED) && (e->new_window_state & GDK_WINDOW_STATE_ICONIFIED))
      ++static_cast<Minimizacoes*>(d)->vezes;
    return FALSE;
  }
  GtkWidget* janela_;
  gulong sinal_ = 0;
};

bool visivel(const teste::VistaDeTeste& v) { return gtk_widget_get_visible(GTK_WIDGET(v.janela())); }

// A hidden start that finds no tray: no icon, and the window shown minimised
// so that it stays reachable.
void esperarSemBandejaMinimizada(Bandeja& b, const teste::VistaDeTeste& vista, const Minimizacoes& minimizacoes) {
  EXPECT_FALSE(base::rodar(b.ligar()));
  EXPECT_FALSE(b.ligada());
  EXPECT_TRUE(visivel(vista));
  EXPECT_TRUE(teste::esperarAte([&] { return minimizacoes.vezes >= 1; }));
}

class IconeDaBandeja : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    barramento = teste::subirBarramentoPrivado();
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display";
    ASSERT_TRUE(GDK_IS_X11_DISPLAY(gdk_display_get_default())) << "needs an X server";
  }
  static void TearDownTestSuite() { teste::descerBarramentoPrivado(barramento); }
  void SetUp() override {
    Bandeja& b = Bandeja::instance();
    b.iniciarOculta = false;
    b.abrirUso = nullptr;
    b.fecharNaBandejaAtivo = nullptr;
    b.confirmarSaida = nullptr;
    b.aoSair = nullptr;
  }
  void TearDown() override { base::rodar(Bandeja::instance().limpar()); }
};

TEST_F(IconeDaBandeja, WithoutAWatcherAHiddenStartIsShownMinimisedAndClosingMinimisesAgain) {
  teste::VistaDeTeste vista(false);
  Minimizacoes minimizacoes(vista.janela());
  Bandeja& b = Bandeja::instance();
  b.iniciarOculta = true;

  esperarSemBandejaMinimizada(b, vista, minimizacoes);

  // Close to the tray, but there is none: minimised again, never hidden.
  teste::esperarAte([&] { return gtk_widget_get_mapped(GTK_WIDGET(vista.janela())); });
  teste::esvaziar();
  const int antes = minimizacoes.vezes;
  gtk_window_close(vista.janela());
  EXPECT_TRUE(teste::esperarAte([&] { return minimizacoes.vezes > antes; }));
  EXPECT_TRUE(visivel(vista));
  EXPECT_FALSE(vista.destruida());
}

TEST_F(IconeDaBandeja, TheIconRegistersWithTheWatcherAndItsMenuReadsBack) {
  PainelComBandeja painel;
  teste::VistaDeTeste vista;
  Bandeja& b = Bandeja::instance();

  ASSERT_TRUE(base::rodar(b.ligar()));
  const std::string item = itemRegistrado();
  ASSERT_FALSE(item.empty());
  EXPECT_EQ(item.rfind("org.kde.StatusNotifierItem-", 0), 0u) << item;

  GVariant* pixmap = chamar(item, "/StatusNotifierItem", "org.freedesktop.DBus.Properties", "Get",
                            g_variant_new("(ss)", "org.kde.StatusNotifierItem", "IconPixmap"), "(v)");
  ASSERT_NE(pixmap, nullptr);
  GVariant* imagens = nullptr;
  g_variant_get(pixmap, "(v)", &imagens);
  ASSERT_EQ(g_variant_n_children(imagens), 1u) << "the application's image";
  gint32 w = 0, h = 0;
  GVariant* bytes = nullptr;
  g_variant_get_child(imagens, 0, "(ii@ay)", &w, &h, &bytes);
  EXPECT_GT(w, 0);
  EXPECT_EQ(g_variant_get_size(bytes), static_cast<gsize>(w) * h * 4);
  g_variant_unref(bytes);
  g_variant_unref(imagens);
  g_variant_unref(pixmap);

  auto menu = lerMenu(item);
  EXPECT_EQ(rotulos(menu), (std::vector<std::string>{"Abrir", "—", "Uso e limites", "—", "Sair do Zerezi"}));

  base::rodar(b.atualizar(zerezi::bandeja::montarInformacoesDaBandeja(
      true, "ana@exemplo.com", " Ana ", zerezi::UsoDaBandeja{true, false, 1500, 1000000})));
  menu = lerMenu(item);
  EXPECT_EQ(rotulos(menu), (std::vector<std::string>{"Abrir", "—", "   Conectado: Ana", "—", "Uso e limites",
                                                     "   Hoje: 1,5 mil / 1,0 mi tokens · 0%", "—", "Sair do Zerezi"}));
  for (const auto& i : menu) {
    const bool informacao = i.rotulo.rfind("   ", 0) == 0;
    if (i.tipo != "separator") {
      EXPECT_EQ(i.ativo, !informacao) << i.rotulo;
    }
  }

  // The same lines again change nothing the host would have to reread.
  GVariant* antes = leiauteDoMenu(item);
  base::rodar(b.atualizar(zerezi::bandeja::montarInformacoesDaBandeja(
      true, "ana@exemplo.com", "Ana", zerezi::UsoDaBandeja{true, false, 1500, 1000000})));
  GVariant* depois = leiauteDoMenu(item);
  guint32 revisaoAntes = 0, revisaoDepois = 0;
  g_variant_get_child(antes, 0, "u", &revisaoAntes);
  g_variant_get_child(depois, 0, "u", &revisaoDepois);
  EXPECT_EQ(revisaoAntes, revisaoDepois);
  g_variant_unref(antes);
  g_variant_unref(depois);

  // Removing the icon takes it off the watcher's list.
  base::rodar(b.limpar());
  EXPECT_FALSE(b.ligada());
  EXPECT_TRUE(teste::esperarAte([] { return itensRegistrados().empty(); }));
}

TEST_F(IconeDaBandeja, MenuEntriesShowTheWindowOpenTheUsageAndClosingHides) {
  PainelComBandeja painel;
  teste::VistaDeTeste vista;
  Bandeja& b = Bandeja::instance();
  int usos = 0;
  bool visivelAoAbrirUso = false;
  b.abrirUso = [&] {
    ++usos;
    visivelAoAbrirUso = visivel(vista);
  };
  ASSERT_TRUE(base::rodar(b.ligar()));
  const std::string item = itemRegistrado();
  ASSERT_FALSE(item.empty());
  base::rodar(b.atualizar(zerezi::bandeja::montarInformacoesDaBandeja(false, "", "")));
  auto menu = lerMenu(item);

  // Closing with the host there hides the window; "Abrir" brings it back.
  base::rodar(b.prepararFechamento());
  gtk_window_close(vista.janela());
  EXPECT_TRUE(teste::esperarAte([&] { return !visivel(vista); }));
  EXPECT_FALSE(vista.destruida());
  clicar(item, idDe(menu, "Abrir"));
  EXPECT_TRUE(teste::esperarAte([&] { return visivel(vista); }));
  // Let the focus step of "Abrir" land before hiding again.
  teste::esvaziar();

  // The disabled account line does nothing.
  gtk_widget_hide(GTK_WIDGET(vista.janela()));
  clicar(item, idDe(menu, "   Modo local, sem conta"));
  teste::esvaziar();
  EXPECT_FALSE(visivel(vista));

  clicar(item, idDe(menu, "Uso e limites"));
  EXPECT_TRUE(teste::esperarAte([&] { return usos == 1; }));
  EXPECT_TRUE(visivelAoAbrirUso) << "the usage opens in a shown window";
}

TEST_F(IconeDaBandeja, AnIconThatCannotBeSetLeavesNoTrayAndAHiddenStartMinimised) {
  PainelComBandeja painel;
  teste::VistaDeTeste vista(false);
  Minimizacoes minimizacoes(vista.janela());
  gchar* vazia = g_dir_make_tmp("zerezi-sem-icone-XXXXXX", nullptr);
  const std::string antes = g_getenv("ZEREZI_BUNDLE") ? g_getenv("ZEREZI_BUNDLE") : "";
  g_setenv("ZEREZI_BUNDLE", vazia, TRUE);
  Bandeja& b = Bandeja::instance();
  b.iniciarOculta = true;

  esperarSemBandejaMinimizada(b, vista, minimizacoes);
  teste::esvaziar();
  EXPECT_TRUE(itensRegistrados().empty());

  if (antes.empty())
    g_unsetenv("ZEREZI_BUNDLE");
  else
    g_setenv("ZEREZI_BUNDLE", antes.c_str(), TRUE);
  g_rmdir(vazia);
  g_free(vazia);
}

// Quitting ends the window for good: these run last.
TEST_F(IconeDaBandeja, QuittingAsksOnceAndARefusalLeavesEverythingAsItWas) {
  PainelComBandeja painel;
  teste::VistaDeTeste vista;
  Bandeja& b = Bandeja::instance();
  ASSERT_TRUE(base::rodar(b.ligar()));
  const std::string item = itemRegistrado();
  ASSERT_FALSE(item.empty());
  const std::int32_t sair = idDe(lerMenu(item), "Sair do Zerezi");

  // The close-to-tray setting off: closing asks, as the menu's quit does.
  std::vector<std::string> passos;
  int perguntas = 0;
  std::optional<bool> resposta;
  b.fecharNaBandejaAtivo = [] { return false; };
  b.confirmarSaida = [&]() -> base::Tarefa<bool> {
    ++perguntas;
    while (!resposta) co_await base::esperar(10ms);
    bool r = *resposta;
    resposta.reset();
    co_return r;
  };
  b.aoSair = [&]() -> base::Tarefa<void> {
    passos.push_back(b.ligada() ? "encerrar com o ícone" : "encerrar");
    throw std::runtime_error("falha no encerramento");
    co_return;
  };
  base::rodar(b.prepararFechamento());
  gtk_window_close(vista.janela());
  ASSERT_TRUE(teste::esperarAte([&] { return perguntas == 1; }));
  // A second quit while the question is open does not ask again.
  clicar(item, sair);
  teste::esvaziar();
  EXPECT_EQ(perguntas, 1);
  resposta = false;
  ASSERT_TRUE(teste::esperarAte([&] { return !resposta.has_value(); }));
  teste::esvaziar();
  EXPECT_TRUE(visivel(vista));
  EXPECT_TRUE(b.ligada());
  EXPECT_TRUE(passos.empty());

  // Confirmed: the icon goes, the shutdown runs (its failure does not stop
  // the quit) and the window is destroyed.
  clicar(item, sair);
  ASSERT_TRUE(teste::esperarAte([&] { return perguntas == 2; }));
  resposta = true;
  EXPECT_TRUE(teste::esperarAte([&] { return vista.destruida(); }));
  EXPECT_EQ(passos, (std::vector<std::string>{"encerrar"}));
  EXPECT_FALSE(b.ligada());
  EXPECT_TRUE(b.saindo());
  EXPECT_TRUE(teste::esperarAte([] { return itensRegistrados().empty(); }));
}

} // namespace
