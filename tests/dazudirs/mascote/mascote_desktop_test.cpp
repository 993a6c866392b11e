// The desktop mascot as it runs: the main side starts the real mascot process
// (the bundle's executable) and the test reads its X window back, clicks and
// drags it, and kills its parent.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include <nlohmann/json.hpp>

#include "base/objeto_g.hpp"
#include "base/processo.hpp"
#include "base/tarefa.hpp"
#include "dazudirs/humor.hpp"
#include "dazudirs/mascote_desktop.hpp"
#include "dazudirs/registros.hpp"
#include "tests/comum/laco.hpp"
#include "tests/comum/processos.hpp"

namespace {

using Json = nlohmann::ordered_json;
using namespace std::chrono_literals;
using zerezi::MascoteDesktop;

struct Caixa {
  int x = 0, y = 0, largura = 0, altura = 0;
  int direita() const { return x + largura; }
  int base() const { return y + altura; }
};

// What X says of the mascot's window.
struct JanelaX {
  Window id = 0;
  Caixa caixa;        // in root coordinates
  bool acima = false; // _NET_WM_STATE_ABOVE
  std::optional<bool> aceitaFoco;
  std::vector<Caixa> entrada; // the input shape, window coordinates
  Caixa uniaoDaEntrada() const {
    if (entrada.empty()) return {};
    int l = entrada[0].x, t = entrada[0].y, r = entrada[0].direita(), b = entrada[0].base();
    for (const auto& e : entrada) {
      l = std::min(l, e.x), t = std::min(t, e.y), r = std::max(r, e.direita()), b = std::max(b, e.base());
    }
    return {l, t, r - l, b - t};
  }
};

class LeitorX {
public:
  LeitorX() : d_(XOpenDisplay(nullptr)) {
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  }
  ~LeitorX() {
    if (d_) XCloseDisplay(d_);
  }
  bool aberto() const { return d_ != nullptr; }

  std::optional<JanelaX> daPid(long pid) {
    std::optional<JanelaX> achada;
    percorrer(DefaultRootWindow(d_), pid, achada);
    return achada;
  }

private:
  void percorrer(Window w, long pid, std::optional<JanelaX>& achada) {
    if (achada) return;
    if (pidDe(w) == pid) {
      XWindowAttributes a;
      if (XGetWindowAttributes(d_, w, &a) && a.map_state == IsViewable) {
        achada = ler(w, a);
        return;
      }
    }
    Window raiz, pai, *filhos = nullptr;
    unsigned n = 0;
    if (!XQueryTree(d_, w, &raiz, &pai, &filhos, &n)) return;
    for (unsigned i = 0; i < n; ++i) percorrer(filhos[i], pid, achada);
    if (filhos) XFree(filhos);
  }

  long pidDe(Window w) {
    Atom tipo;
    int formato;
    unsigned long n, resto;
    unsigned char* dados = nullptr;
    long pid = -1;
    if (XGetWindowProperty(d_, w, XInternAtom(d_, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL, &tipo, &formato, &n,
                           &resto, &dados) == Success &&
        dados && n == 1)
      pid = static_cast<long>(*reinterpret_cast<unsigned long*>(dados));
    if (dados) XFree(dados);
    return pid;
  }

  JanelaX ler(Window w, const XWindowAttributes& a) {
    JanelaX j;
    j.id = w;
    Window filho;
    XTranslateCoordinates(d_, w, DefaultRootWindow(d_), 0, 0, &j.caixa.x, &j.caixa.y, &filho);
    j.caixa.largura = a.width;
    j.caixa.altura = a.height;
    Atom tipo;
    int formato;
    unsigned long n, resto;
    unsigned char* dados = nullptr;
    if (XGetWindowProperty(d_, w, XInternAtom(d_, "_NET_WM_STATE", False), 0, 32, False, XA_ATOM, &tipo, &formato, &n,
                           &resto, &dados) == Success &&
        dados) {
      const Atom acima = XInternAtom(d_, "_NET_WM_STATE_ABOVE", False);
      for (unsigned long i = 0; i < n; ++i) j.acima = j.acima || reinterpret_cast<Atom*>(dados)[i] == acima;
    }
    if (dados) XFree(dados);
    if (XWMHints* h = XGetWMHints(d_, w)) {
      if (h->flags & InputHint) j.aceitaFoco = h->input != 0;
      XFree(h);
    }
    int quantos = 0, ordem = 0;
    if (XRectangle* r = XShapeGetRectangles(d_, w, ShapeInput, &quantos, &ordem)) {
      for (int i = 0; i < quantos; ++i) j.entrada.push_back({r[i].x, r[i].y, r[i].width, r[i].height});
      XFree(r);
    }
    return j;
  }

  Display* d_;
};

void xdotool(const std::vector<std::string>& args) {
  std::vector<std::string> argv{"xdotool"};
  argv.insert(argv.end(), args.begin(), args.end());
  auto t = base::executarProcesso(argv);
  auto r = base::rodar(std::move(t));
  ASSERT_EQ(r.status, 0) << r.erros;
}

std::string lerTexto(const std::filesystem::path& p) {
  std::ifstream f(p);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

zerezi::Dazudir bit() {
  zerezi::Dazudir d;
  d.id = "d1";
  d.nome = "Bit";
  return d;
}

const std::string kAlerta(64, 'c');

struct MascoteNaTela : ::testing::Test {
  static inline GPid compositor = 0;

  static void SetUpTestSuite() {
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display";
    // An RGBA visual needs a compositing manager on the screen.
    gchar* argv[] = {const_cast<gchar*>("xcompmgr"), nullptr};
    g_spawn_async(nullptr, argv, nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, &compositor, nullptr);
    std::this_thread::sleep_for(300ms);
  }
  static void TearDownTestSuite() {
    if (compositor) kill(compositor, SIGTERM);
  }

  std::filesystem::path raiz;
  MascoteDesktop& m = MascoteDesktop::instance();
  LeitorX x;
  int mostrou = 0;
  std::vector<std::string> abertas, escondidas;
  bool comAlerta = false;

  void SetUp() override {
    ASSERT_TRUE(x.aberto());
    gchar* p = g_dir_make_tmp("mascote-desktop-XXXXXX", nullptr);
    raiz = p;
    g_free(p);
    const char* bundle = g_getenv("ZEREZI_BUNDLE");
    m.executavel = std::string(bundle ? bundle : "build/bundle") + "/desktop_host";
    m.pasta = raiz.string();
    m.ambiente = {{"XDG_DATA_HOME", raiz.string()}, {"HOME", raiz.string()}, {"NO_AT_BRIDGE", "1"}};
    m.ganchos.mostrarJanelaPrincipal = [this]() -> base::Tarefa<void> {
      ++mostrou;
      co_return;
    };
    m.ganchos.voltarParaConversa = [this](std::string id) -> base::Tarefa<void> {
      escondidas.push_back(id);
      co_return;
    };
    m.ganchos.alertaDoBalao = [this](const zerezi::Dazudir&) -> Json {
      if (!comAlerta) return nullptr;
      return {{"id", kAlerta}, {"tipo", "lembrete"}};
    };
    m.ganchos.seguirMouse = [] { return true; };
    m.aoAbrirDazudir = [this](std::string id) { abertas.push_back("dazudir " + id); };
    m.aoAbrirAlerta = [this](std::string id, std::string alerta) { abertas.push_back("alerta " + id + " " + alerta); };
  }

  void TearDown() override {
    base::rodar(m.ligar(false));
    m.ganchos = {};
    m.aoAbrirDazudir = {};
    m.aoAbrirAlerta = {};
    std::filesystem::remove_all(raiz);
  }

  std::filesystem::path dados() const { return raiz / "dazudir-mascote.json"; }

  void ligar() {
    base::rodar(m.atualizar(zerezi::HumorDaDazudir::feliz, bit(), false));
    ASSERT_TRUE(base::rodar(m.ligar(true)));
    ASSERT_TRUE(m.rodando());
  }

  // The window once it is mapped and `pronta` holds for it.
  std::optional<JanelaX> janela(const std::function<bool(const JanelaX&)>& pronta = {},
                                std::chrono::milliseconds limite = 10s) {
    std::optional<JanelaX> j;
    const bool veio = teste::esperarAte(
        [&] {
          j = x.daPid(m.pid());
          return j && (!pronta || pronta(*j));
        },
        limite);
    if (!veio) return std::nullopt;
    return j;
  }
};

TEST_F(MascoteNaTela, OpensSmallAboveUnfocusedTakingClicksOnlyOnTheBodyNameAndBalloon) {
  ligar();
  auto j = janela([](const JanelaX& j) { return !j.entrada.empty(); });
  ASSERT_TRUE(j) << "no mascot window, or it never took an input region";
  EXPECT_EQ(j->caixa.largura, 168);
  EXPECT_EQ(j->caixa.altura, 280);
  EXPECT_TRUE(j->acima);
  EXPECT_EQ(j->aceitaFoco, std::optional<bool>(false));
  const Caixa sem = j->uniaoDaEntrada();
  EXPECT_GE(sem.x, 0);
  EXPECT_LE(sem.direita(), 168);
  EXPECT_GT(sem.altura, 128) << "body and name";
  EXPECT_LT(sem.base(), 220) << "nothing below the name without an alert";
  EXPECT_GE(j->entrada.size(), 2u);

  // An alert comes: the data file changes and the balloon joins the region.
  comAlerta = true;
  base::rodar(m.atualizar(zerezi::HumorDaDazudir::feliz, bit(), false));
  EXPECT_EQ(Json::parse(lerTexto(dados()))["alerta"]["id"], kAlerta);
  auto com = janela([&](const JanelaX& j) { return j.uniaoDaEntrada().base() > sem.base() + 10; });
  ASSERT_TRUE(com) << "the balloon never took clicks";
  EXPECT_LE(com->uniaoDaEntrada().base(), 280);

  // A tap on the balloon asks for its alert.
  const Caixa u = com->uniaoDaEntrada();
  xdotool({"mousemove", std::to_string(com->caixa.x + u.x + u.largura / 2), std::to_string(com->caixa.y + u.base() - 8),
           "click", "1"});
  ASSERT_TRUE(teste::esperarAte([&] { return !abertas.empty(); }, 5s))
      << lerTexto(raiz / "dazudir-mascote.json.pedido") << " " << u.x << "," << u.y << " " << u.largura << "x"
      << u.altura;
  EXPECT_EQ(abertas, (std::vector<std::string>{"alerta d1 " + kAlerta}));
  EXPECT_EQ(mostrou, 1);
}

TEST_F(MascoteNaTela, TheMenuHidesTheCompanionAndDismissingItAsksNothing) {
  ligar();
  auto j = janela([](const JanelaX& j) { return !j.entrada.empty(); });
  ASSERT_TRUE(j);
  const Caixa antes = j->uniaoDaEntrada();
  const std::string cx = std::to_string(j->caixa.x + antes.x + antes.largura / 2);
  const std::string cy = std::to_string(j->caixa.y + antes.y + 40);

  // Up, the whole window takes clicks; dismissed, the region comes back.
  xdotool({"mousemove", cx, cy, "click", "3"});
  ASSERT_TRUE(janela([](const JanelaX& k) { return k.uniaoDaEntrada().altura == 280; }, 5s))
      << "the menu did not open the whole window to clicks";
  xdotool({"key", "Escape"});
  auto depois = janela([&](const JanelaX& k) { return k.uniaoDaEntrada().altura == antes.altura; }, 5s);
  ASSERT_TRUE(depois) << "the region did not come back";
  teste::girar(1200ms);
  EXPECT_TRUE(m.rodando());
  EXPECT_TRUE(escondidas.empty());

  // "Esconder", the second entry.
  xdotool({"mousemove", cx, cy, "click", "3"});
  ASSERT_TRUE(janela([](const JanelaX& k) { return k.uniaoDaEntrada().altura == 280; }, 5s));
  xdotool({"key", "Down", "Down", "Return"});
  ASSERT_TRUE(teste::esperarAte([&] { return !m.rodando(); }, 5s));
  EXPECT_EQ(escondidas, std::vector<std::string>{"d1"});
}

TEST_F(MascoteNaTela, ASavedPositionOffTheScreenComesBackInsideItsEdges) {
  std::ofstream(raiz / "dazudir-mascote.json.posicao") << R"({"x": 9000, "y": 9000})";
  ligar();
  EXPECT_EQ(Json::parse(lerTexto(dados()))["posicao"]["x"], 9000) << "the start copies the saved position";
  GdkRectangle area{};
  gdk_monitor_get_workarea(gdk_display_get_primary_monitor(gdk_display_get_default())
                               ?: gdk_display_get_monitor(gdk_display_get_default(), 0),
                           &area);
  auto j = janela([&](const JanelaX& j) { return j.caixa.x == area.x + area.width - 168; });
  ASSERT_TRUE(j);
  EXPECT_EQ(j->caixa.x, area.x + area.width - 168);
  EXPECT_EQ(j->caixa.y, area.y + area.height - 280);
}

TEST_F(MascoteNaTela, ADoubleClickShowsTheMainWindowOnTheCompanion) {
  ligar();
  auto j = janela([](const JanelaX& j) { return !j.entrada.empty(); });
  ASSERT_TRUE(j);
  const Caixa e = j->entrada[0];
  const int cx = j->caixa.x + e.x + e.largura / 2, cy = j->caixa.y + e.y + e.altura / 2;
  xdotool({"mousemove", std::to_string(cx), std::to_string(cy), "click", "--repeat", "2", "--delay", "60", "1"});
  ASSERT_TRUE(teste::esperarAte([&] { return !abertas.empty(); }, 5s));
  EXPECT_EQ(mostrou, 1);
  EXPECT_EQ(abertas, (std::vector<std::string>{"dazudir d1"}));
  // The request was handled once; the next ticks leave it alone.
  teste::girar(1200ms);
  EXPECT_EQ(abertas.size(), 1u);
}

TEST_F(MascoteNaTela, ADragMovesTheWindowAndTheDataFileLearnsWhere) {
  ligar();
  auto j = janela([](const JanelaX& j) { return !j.entrada.empty(); });
  ASSERT_TRUE(j);
  const Caixa e = j->entrada[0];
  const int cx = j->caixa.x + e.x + e.largura / 2, cy = j->caixa.y + e.y + e.altura / 2;
  xdotool({"mousemove", std::to_string(cx), std::to_string(cy), "mousedown", "1"});
  for (int i = 1; i <= 6; ++i)
    xdotool({"mousemove", std::to_string(cx - 40 * i), std::to_string(cy - 30 * i), "sleep", "0.05"});
  xdotool({"mouseup", "1"});
  auto movida = janela([&](const JanelaX& k) { return k.caixa.x < j->caixa.x - 100; });
  ASSERT_TRUE(movida) << "the window did not follow the drag";
  // The mascot saves where it went; the main side copies it into the data.
  Json posicao;
  ASSERT_TRUE(teste::esperarAte(
      [&] {
        Json d = Json::parse(lerTexto(dados()), nullptr, false);
        if (!d.is_object() || !d.contains("posicao")) return false;
        posicao = d["posicao"];
        return posicao["x"] == movida->caixa.x;
      },
      5s))
      << posicao.dump();
  EXPECT_EQ(posicao["y"], movida->caixa.y);
  EXPECT_TRUE(std::filesystem::exists(raiz / "dazudir-mascote.json.posicao"));

  // A new start opens where it was left.
  ASSERT_TRUE(base::rodar(m.ligar(false)));
  ASSERT_TRUE(base::rodar(m.ligar(true)));
  auto de_novo = janela();
  ASSERT_TRUE(de_novo);
  EXPECT_EQ(de_novo->caixa.x, movida->caixa.x);
  EXPECT_EQ(de_novo->caixa.y, movida->caixa.y);
}

TEST_F(MascoteNaTela, HideAndCloseRequestsEndTheProcess) {
  for (const std::string pedido : {"esconder", "fechar"}) {
    SCOPED_TRACE(pedido);
    escondidas.clear();
    ligar();
    ASSERT_TRUE(janela());
    const int pid = m.pid();
    // As the mascot's menu writes it.
    zerezi::ArquivosDoMascote a(dados().string());
    base::rodar(a.pedir(pedido));
    ASSERT_TRUE(teste::esperarAte([&] { return !m.rodando(); }, 5s));
    EXPECT_FALSE(teste::processoVivo(pid));
    EXPECT_EQ(escondidas, pedido == "esconder" ? std::vector<std::string>{"d1"} : std::vector<std::string>{});
  }
}

TEST_F(MascoteNaTela, AMascotThatExitsByItselfIsForgotten) {
  ligar();
  ASSERT_TRUE(janela());
  kill(m.pid(), SIGKILL);
  ASSERT_TRUE(teste::esperarAte([&] { return !m.rodando(); }, 3s));
  // It can be started again.
  ASSERT_TRUE(base::rodar(m.ligar(true)));
  EXPECT_TRUE(janela());
}

TEST_F(MascoteNaTela, KillingTheMainProcessEndsTheMascotWithCodeZero) {
  // The mascot, orphaned, comes to this process, which can then read its end.
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  const std::string exe = std::filesystem::read_symlink("/proc/self/exe").parent_path().string() + "/mae_do_mascote";
  const char* bundle = g_getenv("ZEREZI_BUNDLE");
  const std::string pastaDoBundle = bundle ? bundle : "build/bundle";
  const gchar* argv[] = {exe.c_str(), pastaDoBundle.c_str(), raiz.c_str(), nullptr};
  GSubprocess* mae = g_subprocess_launcher_spawnv(
      base::ObjetoG<GSubprocessLauncher>(g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_NONE)).get(), argv, nullptr);
  ASSERT_NE(mae, nullptr);
  int pid = 0;
  ASSERT_TRUE(teste::esperarAte(
      [&] {
        std::ifstream f(raiz / "pid");
        return static_cast<bool>(f >> pid) && pid > 0;
      },
      15s));
  ASSERT_TRUE(teste::esperarAte([&] { return x.daPid(pid).has_value(); }, 10s)) << "no mascot window";

  g_subprocess_force_exit(mae);
  g_subprocess_wait(mae, nullptr, nullptr);
  g_object_unref(mae);
  const auto morta = std::chrono::steady_clock::now();
  int status = 0;
  ASSERT_TRUE(base::esperarFilhoAte(pid, status, 4500)) << "the mascot outlived its parent by 4.5 s";
  EXPECT_LE(std::chrono::steady_clock::now() - morta, 4600ms);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  prctl(PR_SET_CHILD_SUBREAPER, 0);
}

} // namespace
