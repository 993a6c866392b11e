#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <nlohmann/json.hpp>

#include "app/desktop/diagnostico_de_travamento.hpp"
#include "app/desktop/relato_automatico.hpp"
#include "base/vigia_de_travamento.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/comum/laco.hpp"
#include "tests/fakes/relato_automatico_na_conta.hpp"
#include "ui/raiz/vigia_de_quadros.hpp"

using namespace std::chrono_literals;
using zerezi::RelatoAutomatico;
using zerezi::VigiaDeTravamento;

namespace {

class TravamentoNaTela : public teste::EstadoTeste {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override {
    EstadoTeste::SetUp();
    adicionarProvedorDaConta(servico.endereco(), "chave-1");
    RelatoAutomatico::usar(estado.get());
    RelatoAutomatico::esquecerExecucao();
    RelatoAutomatico::rodandoSobTeste = [] { return false; };
    zerezi::DiagnosticoDeTravamento::esquecerExecucao();
  }
  void TearDown() override {
    teste::esperarAte([] { return RelatoAutomatico::enviosEmCurso() == 0; });
    RelatoAutomatico::rodandoSobTeste = [] { return true; };
    RelatoAutomatico::usar(nullptr);
    if (janela) gtk_widget_destroy(janela);
    EstadoTeste::TearDown();
  }

  fakes::ServicoDeConta servico;
  fakes::RelatoAutomaticoNaConta conta{servico, "chave-1"};
  GtkWidget* janela = nullptr;
};

} // namespace

TEST_F(TravamentoNaTela, AThreeSecondBlockOfTheLoopIsReportedOnce) {
  janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(janela), 300, 200);
  GtkWidget* rotulo = gtk_label_new("quadros");
  gtk_container_add(GTK_CONTAINER(janela), rotulo);
  zerezi::vigiarQuadrosDaJanela(rotulo);
  gtk_widget_show_all(janela);
  auto& vigia = VigiaDeTravamento::instance();
  vigia.retrato = [] { return nlohmann::json{{"gerando", false}, {"mensagens", 3}}; };
  zerezi::DiagnosticoDeTravamento::ligar();
  vigia.iniciar();
  // Frames flow while the loop is free.
  const auto antes = vigia.tiques();
  ASSERT_TRUE(teste::esperarAte([&] { return vigia.tiques() >= antes + 3; }));
  gtk_widget_queue_draw(janela);
  ASSERT_TRUE(teste::esperarAte([&] { return vigia.quadrosRecentes() > 0; })) << "the frame clock reaches the watchdog";
  teste::girar(300ms);

  vigia.marcar("persistir");
  g_idle_add(
      [](gpointer) -> gboolean {
        g_usleep(3 * G_USEC_PER_SEC);
        return G_SOURCE_REMOVE;
      },
      nullptr);
  ASSERT_TRUE(teste::esperarAte([&] { return !conta.doTipo("ui_travada").empty(); }, 10000ms));
  teste::girar(2000ms);
  const auto relatos = conta.doTipo("ui_travada");
  ASSERT_EQ(relatos.size(), 1u);
  EXPECT_EQ(conta.relatos().size(), 1u);
  const std::string resumo = relatos[0]["resumo"];
  const std::string onde = relatos[0]["onde"];
  EXPECT_TRUE(resumo.starts_with("tela parada ")) << resumo;
  const int atraso = std::stoi(resumo.substr(12));
  EXPECT_GE(atraso, 2500) << resumo;
  EXPECT_LT(atraso, 4000) << resumo;
  EXPECT_NE(resumo.find(" etapa=persistir@"), std::string::npos) << resumo;
  EXPECT_NE(resumo.find(" quadros=0 "), std::string::npos) << "nothing was drawn while blocked: " << resumo;
  EXPECT_NE(resumo.find(" gerando=0 mensagens=3 mem="), std::string::npos) << resumo;
  EXPECT_EQ(resumo.find(" vida=-"), std::string::npos) << "the window's state was followed: " << resumo;
  EXPECT_EQ(onde, "fora_do_quadro");
  EXPECT_EQ(zerezi::DiagnosticoDeTravamento::travamentos(), 1);
}
