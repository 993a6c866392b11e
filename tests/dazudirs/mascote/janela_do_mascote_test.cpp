// The mascot process's view in this process, with the host's channel in the
// test's hands: what the data file makes it show, where its eyes look, and
// its end when the pulse goes stale.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "base/processo.hpp"
#include "base/tarefa.hpp"
#include "dazudirs/mascote_desktop.hpp"
#include "dazudirs/presenca.hpp"
#include "dazudirs/telas/janela_do_mascote.hpp"
#include "dazudirs/telas/mascote.hpp"
#include "motor/canal.hpp"
#include "motor/entrada.hpp"
#include "tests/comum/laco.hpp"

namespace {

using Json = nlohmann::ordered_json;
using namespace std::chrono_literals;

class AppFalso : public motor::Aplicativo {
public:
  AppFalso() {
    auto [nativo, app] = motor::Mensageiro::par();
    nativo_ = nativo;
    app_ = app;
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_decorated(GTK_WINDOW(janela), FALSE);
    gtk_window_move(GTK_WINDOW(janela), 400, 300);
    conteudo_ = gtk_event_box_new();
    gtk_container_add(GTK_CONTAINER(janela), conteudo_);
  }
  ~AppFalso() override { gtk_widget_destroy(janela); }
  const std::vector<std::string>& argumentos() const override { return args_; }
  GtkWidget* conteudo() override { return conteudo_; }
  motor::Mensageiro mensageiro() override { return app_; }
  void aposOProximoQuadro(std::function<void()> f) override { f(); }

  motor::Mensageiro nativo_, app_;
  GtkWidget* janela;
  GtkWidget* conteudo_;
  std::vector<std::string> args_;
};

GtkWidget* acharPorNome(GtkWidget* w, const char* nome) {
  if (g_strcmp0(gtk_widget_get_name(w), nome) == 0) return w;
  if (!GTK_IS_CONTAINER(w)) return nullptr;
  GList* filhos = gtk_container_get_children(GTK_CONTAINER(w));
  GtkWidget* achado = nullptr;
  for (GList* l = filhos; l && !achado; l = l->next) achado = acharPorNome(GTK_WIDGET(l->data), nome);
  g_list_free(filhos);
  return achado;
}

Json dados(Json alerta = nullptr) {
  return {{"dazudirId", "d1"},
          {"alerta", std::move(alerta)},
          {"nome", "Bit"},
          {"aparencia", {{"tipo", "personagem"}, {"id", "bit"}, {"cor", "#6574CF"}}},
          {"humor", "feliz"},
          {"seguirMouse", true},
          {"reduzirMovimento", false},
          {"idioma", "pt"}};
}

struct JanelaDoMascote : ::testing::Test {
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }

  std::filesystem::path raiz;
  std::shared_ptr<zerezi::ArquivosDoMascote> arquivos;
  std::unique_ptr<AppFalso> app;
  std::unique_ptr<motor::CanalDeMetodo> canal;
  std::vector<std::size_t> regioes; // rectangles of each region sent
  int sumiu = 0;
  guint pulso = 0;
  std::function<void()> fimDoProcesso;

  void SetUp() override {
    gchar* p = g_dir_make_tmp("janela-mascote-XXXXXX", nullptr);
    raiz = p;
    g_free(p);
    arquivos = std::make_shared<zerezi::ArquivosDoMascote>((raiz / "dazudir-mascote.json").string());
    fimDoProcesso = zerezi::janela_do_mascote::aoMaeSumir();
    zerezi::janela_do_mascote::aoMaeSumir() = [this] { ++sumiu; };
    base::rodar(arquivos->bater());
    pulso = g_timeout_add(
        300,
        [](gpointer d) -> gboolean {
          base::disparar(static_cast<zerezi::ArquivosDoMascote*>(d)->bater(), "pulso");
          return G_SOURCE_CONTINUE;
        },
        arquivos.get());
    app = std::make_unique<AppFalso>();
    canal = std::make_unique<motor::CanalDeMetodo>(app->nativo_, "zerezi/dazudir_janela");
    canal->definirTratador([this](motor::ChamadaDeMetodo c, motor::RespostaPendente r) {
      if (c.metodo == "regiaoEntrada") regioes.push_back(c.argumento.em("rects")->lista().size());
      r.sucesso();
    });
  }
  void TearDown() override {
    if (pulso) g_source_remove(pulso);
    app.reset();
    teste::esvaziar();
    zerezi::janela_do_mascote::aoMaeSumir() = fimDoProcesso;
    // A heartbeat or a position the window wrote may still end on a worker
    // thread after the loop went quiet, and it makes the folder again.
    EXPECT_TRUE(teste::esperarAte([&] {
      std::error_code erro;
      std::filesystem::remove_all(raiz, erro);
      teste::esvaziar();
      return !erro && !std::filesystem::exists(raiz);
    })) << raiz;
  }

  void montar(const Json& d) {
    base::rodar(arquivos->gravar(d));
    zerezi::montarJanelaDoMascote(*app, arquivos, d);
    gtk_widget_show_all(app->janela);
    ASSERT_TRUE(teste::esperarAte([&] { return !regioes.empty(); })) << "no input region was sent";
  }
  // Writes the data file and waits for a tick to take it.
  void trocar(const Json& d) {
    base::rodar(arquivos->gravar(d));
    teste::girar(700ms);
  }
  GtkWidget* corpo() const { return acharPorNome(app->janela, "mascote_desktop_corpo"); }
};

TEST_F(JanelaDoMascote, OnlyAWellFormedAlertShowsItsBalloon) {
  montar(dados());
  EXPECT_EQ(regioes.back(), 2u) << "body and name";
  struct Caso {
    const char* nome;
    Json alerta;
    std::size_t retangulos;
  };
  const std::string hex(64, 'a');
  const std::vector<Caso> casos{
      {"lowercase, 64 long", {{"id", hex}, {"tipo", "lembrete"}}, 3},
      {"uppercase", {{"id", std::string(64, 'A')}, {"tipo", "lembrete"}}, 2},
      {"63 long", {{"id", hex.substr(1)}, {"tipo", "lembrete"}}, 2},
      {"an unknown kind still shows", {{"id", std::string(64, 'b')}, {"tipo", "outro"}}, 3},
      {"a number", {{"id", 7}}, 2},
      {"no alert", nullptr, 2},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    trocar(dados(c.alerta));
    EXPECT_EQ(regioes.back(), c.retangulos);
  }
}

TEST_F(JanelaDoMascote, TheEyesFollowThePointerUnlessTheDataFixesThem) {
  montar(dados());
  ASSERT_NE(corpo(), nullptr);
  GdkDisplay* d = gdk_display_get_default();
  GdkDevice* ponteiro = gdk_seat_get_pointer(gdk_display_get_default_seat(d));
  GdkScreen* tela = gdk_display_get_default_screen(d);
  // Far to the right of the body and below it, a step further each time so
  // that there is a move to follow; near the window, as a point past the
  // screen's edge would stop at the edge and not move.
  auto longeDoCorpo = [&](int passo) {
    GtkAllocation a;
    gtk_widget_get_allocation(corpo(), &a);
    int x = 0, y = 0, jx = 0, jy = 0;
    gtk_widget_translate_coordinates(corpo(), app->janela, a.width / 2, a.height / 2, &x, &y);
    gdk_window_get_origin(gtk_widget_get_window(app->janela), &jx, &jy);
    gdk_device_warp(ponteiro, tela, jx + x + 300 + passo, jy + y + 300);
  };
  auto animacoes = [] {
    gboolean ligadas = FALSE;
    g_object_get(gtk_settings_get_default(), "gtk-enable-animations", &ligadas, nullptr);
    return ligadas == TRUE;
  };
  struct Caso {
    const char* nome;
    bool seguir, reduzir;
    bool olha;
  };
  const std::vector<Caso> casos{
      {"following", true, false, true},
      {"follow-the-mouse off", false, false, false},
      {"reduced motion", true, true, false},
      {"following again", true, false, true},
  };
  int passo = 0;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    Json j = dados();
    j["seguirMouse"] = c.seguir;
    j["reduzirMovimento"] = c.reduzir;
    base::rodar(arquivos->gravar(j));
    longeDoCorpo(passo);
    passo += 20;
    if (c.olha) {
      // Full gaze on both axes.
      EXPECT_TRUE(teste::esperarAte([&] {
        const auto o = zerezi::mascote::olharMostrado(corpo());
        return o.x > 0.9 && o.y > 0.9;
      })) << zerezi::mascote::olharMostrado(corpo()).x << ", " << zerezi::mascote::olharMostrado(corpo()).y;
    } else {
      // Once a tick took the data (its motion setting applied, a gaze let
      // go at once), later ticks leave the eyes where they are.
      ASSERT_TRUE(teste::esperarAte([&] {
        return animacoes() == !c.reduzir && zerezi::mascote::olharMostrado(corpo()) == zerezi::PontoDaDazudir{};
      }));
      teste::girar(1000ms);
      EXPECT_EQ(zerezi::mascote::olharMostrado(corpo()), zerezi::PontoDaDazudir{});
    }
  }
}

TEST_F(JanelaDoMascote, ThreePatsShowThreeMoodsAndTheDataMoodComesBack) {
  Json d = dados();
  d["aparencia"] = {{"tipo", "mascote"}, {"id", "bit"}, {"cor", "#6574CF"}};
  montar(d);
  ASSERT_TRUE(teste::esperarAte([&] { return zerezi::mascote::quadroMostrado(corpo()) == "expressao_feliz"; }, 5s))
      << "the sheets never showed the data's mood: " << zerezi::mascote::quadroMostrado(corpo());
  GdkDisplay* exibicao = gdk_display_get_default();
  GdkDevice* ponteiro = gdk_seat_get_pointer(gdk_display_get_default_seat(exibicao));
  // On the body again before each click: the window may still be moved to
  // its place after it shows.
  auto sobreOCorpo = [&] {
    int x = 0, y = 0;
    gtk_widget_translate_coordinates(corpo(), app->janela, 64, 64, &x, &y);
    int jx = 0, jy = 0;
    gdk_window_get_origin(gtk_widget_get_window(app->janela), &jx, &jy);
    gdk_device_warp(ponteiro, gdk_display_get_default_screen(exibicao), jx + x, jy + y);
    teste::girar(200ms);
  };
  for (const char* quadro : {"expressao_timido", "extra_piscando", "expressao_rindo"}) {
    SCOPED_TRACE(quadro);
    sobreOCorpo();
    // One click each, apart: a double click would open the app instead.
    auto clique = base::executarProcesso({"xdotool", "click", "1"});
    ASSERT_EQ(base::rodar(std::move(clique)).status, 0);
    EXPECT_TRUE(teste::esperarAte([&] { return zerezi::mascote::quadroMostrado(corpo()) == quadro; }, 6s))
        << zerezi::mascote::quadroMostrado(corpo());
  }
  EXPECT_TRUE(teste::esperarAte([&] { return zerezi::mascote::quadroMostrado(corpo()) == "expressao_feliz"; }, 8s))
      << "three seconds after the last pat: " << zerezi::mascote::quadroMostrado(corpo());
}

TEST_F(JanelaDoMascote, AStalePulseEndsTheProcessOnce) {
  montar(dados());
  teste::girar(900ms);
  EXPECT_EQ(sumiu, 0) << "the pulse is fresh";
  g_source_remove(pulso);
  pulso = 0;
  // A beat already on its way to the file would land after the stale one.
  teste::girar(500ms);
  std::ofstream(arquivos->pulso()) << zerezi::mascote_desktop::agoraEmMs() - 4500;
  ASSERT_TRUE(teste::esperarAte([&] { return sumiu > 0; }, 2s));
  teste::girar(1000ms);
  EXPECT_EQ(sumiu, 1);
}

} // namespace
