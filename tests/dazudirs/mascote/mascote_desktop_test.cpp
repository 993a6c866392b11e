#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <memory>
#include <stdexcept>

#include "dazudirs/mascote_desktop.hpp"
#include "motor/canal.hpp"
#include "motor/entrada.hpp"
#include "ui/mascote/vista_do_mascote.hpp"

namespace {

// The engine as the mascot process sees it, with the host's side of the
// channels in the test's hands.
class AppFalso : public motor::Aplicativo {
public:
  AppFalso() {
    auto [nativo, app] = motor::Mensageiro::par();
    nativo_ = nativo;
    app_ = app;
    conteudo_ = gtk_event_box_new();
    g_object_ref_sink(conteudo_);
    gtk_container_add(GTK_CONTAINER(conteudo_), gtk_label_new("antes"));
  }
  ~AppFalso() override {
    gtk_widget_destroy(conteudo_);
    g_object_unref(conteudo_);
  }
  const std::vector<std::string>& argumentos() const override { return args_; }
  GtkWidget* conteudo() override { return conteudo_; }
  motor::Mensageiro mensageiro() override { return app_; }
  void aposOProximoQuadro(std::function<void()> f) override { f(); }

  motor::Mensageiro nativo_, app_;
  GtkWidget* conteudo_;
  std::vector<std::string> args_;
};

struct Mascote : ::testing::Test {
  static void SetUpTestSuite() {
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display";
    zerezi::mascote_desktop::montagemDaVista() = zerezi::montarVistaDoMascote;
  }
  static void TearDownTestSuite() { zerezi::mascote_desktop::montagemDaVista() = {}; }
  AppFalso app;
  std::vector<std::string> chamados;
  std::unique_ptr<motor::CanalDeMetodo> canal;

  // The host answers every call with success, except `falhar`.
  void host(const std::string& falhar = "") {
    canal = std::make_unique<motor::CanalDeMetodo>(app.nativo_, "zerezi/dazudir_janela");
    canal->definirTratador([this, falhar](motor::ChamadaDeMetodo c, motor::RespostaPendente r) {
      chamados.push_back(c.metodo);
      if (c.metodo == falhar) r.erro("sem_janela", "no window");
      else r.sucesso();
    });
  }
};

} // namespace

TEST_F(Mascote, FillsTheViewThenAsksForTransparencyAndAShowWithoutFocus) {
  host();
  base::rodar(zerezi::mascote_desktop::iniciarJanelaDoMascote(app, "/tmp/mascote"));
  EXPECT_EQ(chamados, (std::vector<std::string>{"transparencia", "mostrarSemFoco"}));
  GtkWidget* filho = gtk_bin_get_child(GTK_BIN(app.conteudo_));
  ASSERT_NE(filho, nullptr);
  EXPECT_STREQ(gtk_widget_get_name(filho), "mascote_desktop");
}

TEST_F(Mascote, AnyRefusalOfTheHostThrows) {
  host("transparencia");
  EXPECT_THROW(base::rodar(zerezi::mascote_desktop::iniciarJanelaDoMascote(app, "/tmp/mascote")), std::runtime_error);
  EXPECT_EQ(chamados, (std::vector<std::string>{"transparencia"}));

  chamados.clear();
  host("mostrarSemFoco");
  EXPECT_THROW(base::rodar(zerezi::mascote_desktop::iniciarJanelaDoMascote(app, "/tmp/mascote")), std::runtime_error);
}

TEST_F(Mascote, AHostWithoutTheChannelThrows) {
  EXPECT_THROW(base::rodar(zerezi::mascote_desktop::iniciarJanelaDoMascote(app, "/tmp/mascote")), std::runtime_error);
}
