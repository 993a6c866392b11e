// Starts the real bundle with each command line and reads its window off the
// X server, as a window manager would see it (there is none under the test).
#include <gtest/gtest.h>
// X11 after gtest: its macros (None, Bool) clash with gtest names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>
#include <gio/gio.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

struct JanelaVista {
  Window id = 0;
  int largura = 0, altura = 0;
  bool mapeada = false;
  std::string titulo;
  std::vector<std::string> estados;  // _NET_WM_STATE atoms
  std::optional<bool> aceitaFoco;    // WM_HINTS input
  std::optional<bool> decorada;      // _MOTIF_WM_HINTS decorations
  int retangulosDeEntrada = -1;
};

class Processo {
public:
  explicit Processo(const std::vector<std::string>& args) {
    const char* bundle = g_getenv("ZEREZI_BUNDLE");
    std::string exe = std::string(bundle ? bundle : "build/bundle") + "/desktop_host";
    std::vector<const char*> argv{exe.c_str()};
    for (const auto& a : args) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    // A private profile per process: parallel tests must not share one database.
    gchar* raiz = g_dir_make_tmp("janela-XXXXXX", nullptr);
    raiz_ = raiz;
    g_free(raiz);
    GSubprocessLauncher* l = g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_NONE);
    g_subprocess_launcher_setenv(l, "XDG_DATA_HOME", raiz_.c_str(), TRUE);
    g_subprocess_launcher_setenv(l, "HOME", raiz_.c_str(), TRUE);
    GError* erro = nullptr;
    p_ = g_subprocess_launcher_spawnv(l, argv.data(), &erro);
    g_object_unref(l);
    if (!p_) {
      ADD_FAILURE() << "cannot start " << exe << ": " << erro->message;
      g_error_free(erro);
    }
  }
  ~Processo() {
    if (p_) {
      g_subprocess_send_signal(p_, SIGTERM);
      g_subprocess_wait(p_, nullptr, nullptr);
      g_object_unref(p_);
    }
    std::string cmd = "rm -rf '" + raiz_ + "'";
    (void)!system(cmd.c_str());
  }
  long pid() const { return p_ ? std::stol(g_subprocess_get_identifier(p_)) : -1; }

private:
  GSubprocess* p_ = nullptr;
  std::string raiz_;
};

class LeitorX {
public:
  LeitorX() : d_(XOpenDisplay(nullptr)) {
    // Windows of other tests come and go while this one walks the tree.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  }
  ~LeitorX() {
    if (d_) XCloseDisplay(d_);
  }
  bool aberto() const { return d_ != nullptr; }

  // The process's titled top-level window, once `pronta` holds for it.
  std::optional<JanelaVista> esperar(long pid, bool (*pronta)(const JanelaVista&), int limiteMs = 10000) {
    for (int t = 0; t < limiteMs; t += 50) {
      if (auto j = procurar(pid); j && pronta(*j)) return j;
      g_usleep(50 * 1000);
    }
    return procurar(pid);
  }

  std::optional<JanelaVista> procurar(long pid) {
    XSync(d_, False);
    Window raiz, pai, *filhos = nullptr;
    unsigned n = 0;
    XQueryTree(d_, DefaultRootWindow(d_), &raiz, &pai, &filhos, &n);
    std::optional<JanelaVista> achada;
    for (unsigned i = 0; i < n && !achada; ++i) {
      if (pidDe(filhos[i]) != pid) continue;
      JanelaVista j = ler(filhos[i]);
      if (j.titulo == "varnoque_zu") achada = j;
    }
    if (filhos) XFree(filhos);
    return achada;
  }

private:
  long pidDe(Window w) {
    auto v = propriedade(w, "_NET_WM_PID", XA_CARDINAL);
    return v.empty() ? -1 : static_cast<long>(v[0]);
  }

  std::vector<unsigned long> propriedade(Window w, const char* nome, Atom tipo) {
    Atom real;
    int formato;
    unsigned long n = 0, resto = 0;
    unsigned char* dados = nullptr;
    std::vector<unsigned long> v;
    if (XGetWindowProperty(d_, w, XInternAtom(d_, nome, False), 0, 64, False, tipo, &real, &formato, &n, &resto,
                           &dados) == Success &&
        dados && formato == 32) {
      auto* longs = reinterpret_cast<unsigned long*>(dados);
      v.assign(longs, longs + n);
    }
    if (dados) XFree(dados);
    return v;
  }

  JanelaVista ler(Window w) {
    JanelaVista j;
    j.id = w;
    XWindowAttributes a{};
    if (!XGetWindowAttributes(d_, w, &a)) return j;
    j.largura = a.width;
    j.altura = a.height;
    j.mapeada = a.map_state == IsViewable;
    char* nome = nullptr;
    if (XFetchName(d_, w, &nome) && nome) {
      j.titulo = nome;
      XFree(nome);
    }
    for (unsigned long atomo : propriedade(w, "_NET_WM_STATE", XA_ATOM)) {
      char* s = XGetAtomName(d_, atomo);
      j.estados.push_back(s);
      XFree(s);
    }
    if (XWMHints* h = XGetWMHints(d_, w)) {
      if (h->flags & InputHint) j.aceitaFoco = h->input != 0;
      XFree(h);
    }
    auto motif = propriedade(w, "_MOTIF_WM_HINTS", AnyPropertyType);
    if (motif.size() >= 3 && (motif[0] & 2)) j.decorada = motif[2] != 0;
    int ordem = 0;
    XRectangle* rs = XShapeGetRectangles(d_, w, ShapeInput, &j.retangulosDeEntrada, &ordem);
    if (rs) XFree(rs);
    return j;
  }

  Display* d_;
};

bool mapeada(const JanelaVista& j) { return j.mapeada; }

bool tem(const JanelaVista& j, const char* estado) {
  return std::find(j.estados.begin(), j.estados.end(), estado) != j.estados.end();
}

struct Janela : ::testing::Test {
  void SetUp() override {
    if (!x.aberto()) GTEST_SKIP() << "needs an X display";
  }
  LeitorX x;
};

} // namespace

TEST_F(Janela, MainAndMessagesWindowsAreShownAtFullSize) {
  // A messages window only shows once it reached the main process; its
  // start is tested with the application's process kinds.
  for (std::vector<std::string> args :
       {std::vector<std::string>{}, {"--zerezi-mascote=   "}, {"--segundo-plano=1"}}) {
    SCOPED_TRACE(args.empty() ? "(no arguments)" : args[0]);
    Processo p(args);
    auto j = x.esperar(p.pid(), mapeada);
    ASSERT_TRUE(j) << "no window";
    EXPECT_TRUE(j->mapeada);
    EXPECT_EQ(j->largura, 1280);
    EXPECT_EQ(j->altura, 720);
    EXPECT_FALSE(tem(*j, "_NET_WM_STATE_ABOVE"));
    EXPECT_NE(j->aceitaFoco, std::optional<bool>(false));
    EXPECT_NE(j->retangulosDeEntrada, 0) << "a main window must take clicks";
  }
}

TEST_F(Janela, MascotWindowIsSmallOnTopUnfocusedAndClickThrough) {
  // The mascot process writes its log beside this path: the run's own folder.
  const auto pasta = std::filesystem::temp_directory_path() / "zerezi-mascote-teste";
  Processo p({"--zerezi-mascote=" + pasta.string()});
  auto j = x.esperar(p.pid(), mapeada);
  ASSERT_TRUE(j) << "no window";
  EXPECT_TRUE(j->mapeada);
  // The host makes it 168 × 200; the application's mascot start makes it taller.
  EXPECT_EQ(j->largura, 168);
  EXPECT_EQ(j->altura, 280);
  EXPECT_TRUE(tem(*j, "_NET_WM_STATE_ABOVE"));
  EXPECT_TRUE(tem(*j, "_NET_WM_STATE_SKIP_TASKBAR"));
  EXPECT_TRUE(tem(*j, "_NET_WM_STATE_SKIP_PAGER"));
  EXPECT_EQ(j->aceitaFoco, std::optional<bool>(false));
  EXPECT_EQ(j->decorada, std::optional<bool>(false));
  // Empty from the host, then the mascot's view takes clicks on its body and
  // name only (two rectangles or more): never the whole window, one rectangle.
  EXPECT_NE(j->retangulosDeEntrada, 1);
}

TEST_F(Janela, BackgroundStartWithoutATrayStillShowsTheWindow) {
  // Hidden in the tray only when there is a tray to come back from; this
  // session has none, so the window must not stay out of reach.
  Processo p({"--segundo-plano"});
  auto j = x.esperar(p.pid(), mapeada);
  ASSERT_TRUE(j) << "no window";
  EXPECT_TRUE(j->mapeada);
}
