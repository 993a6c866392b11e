// The alert balloon, its delivery into the companion's conversation and the
// chat page's alert source, over a real application state and database.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/estado/app_state.hpp"
#include "base/sinal.hpp"
#include "base/tarefa.hpp"
#include "data/banco/db.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "dazudirs/alertas.hpp"
#include "dazudirs/dazudirs_estado.hpp"
#include "dazudirs/presenca.hpp"
#include "dazudirs/registros.hpp"
#include "dazudirs/telas/balao_de_alerta.hpp"
#include "dazudirs/telas/fonte_dos_alertas.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/comum/laco.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "textos/idioma.hpp"

namespace zerezi {
namespace {

using namespace std::chrono_literals;
using Relogio = std::chrono::system_clock;

constexpr const char* kConversa = "dazudir-dz";

struct Janela {
  GtkWidget* janela;
  explicit Janela(GtkWidget* filho) {
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), 400, 300);
    gtk_container_add(GTK_CONTAINER(janela), filho);
    gtk_widget_show_all(janela);
    teste::esperarAte([&] { return gtk_widget_get_mapped(janela); });
  }
  ~Janela() { gtk_widget_destroy(janela); }
};

class Balao : public teste::EstadoTeste {
protected:
  void SetUp() override {
    EstadoTeste::SetUp();
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display";
    Idioma::aplicar("pt");
    entrarComo("c1", "Ana", "ana@example.com");
    auto& m = DazudirsEstado::instance();
    // No account for the engine: opening the companion from the balloon
    // stops before the account service.
    m.usar({});
    m.dazudirs = {Dazudir::fromJson({{"id", "dz"}, {"nome", "Bit"}})};
    m.modoMascote = "app";
    m.notifyListeners();
    ligarAlertasEHumorDasDazudirs(*estado);
    // The engine's own conversation making asks the account service: here
    // the conversation is made as it would be, in this state's database.
    auto g = ganchosDaEntregaDosAlertas();
    g.garantirConversa = [this](std::string) -> base::Tarefa<std::string> {
      ++garantias;
      auto ler = db->getConversation(kConversa);
      if (!co_await std::move(ler)) {
        Conversation c(kConversa, sincronizacaoDaConta(*estado).contaDasConversas(), "p", "m", "Bit", 1, 1);
        auto gravar = db->upsertConversation(c);
        co_await std::move(gravar);
      }
      co_return kConversa;
    };
    usarGanchosDaEntrega(g);
  }
  void TearDown() override {
    PresencaDasDazudirs::instance().esquecer();
    AlertasDaDazudir::instance().limparVisiveis();
    AlertasDaDazudir::instance().usar({});
    usarGanchosDaEntrega({});
    auto& m = DazudirsEstado::instance();
    m.dazudirs.clear();
    m.conversas.clear();
    m.usar({});
    EstadoTeste::TearDown();
  }

  AlertaDaDazudir alerta(const std::string& evidencia = "atividade:x",
                         TipoDeAlertaDaDazudir tipo = TipoDeAlertaDaDazudir::atencao) {
    return {.conta = "c1",
            .dazudirId = "dz",
            .evidencia = evidencia,
            .texto = "A rotina de backup falhou.",
            .quando = Relogio::now() - 1min,
            .tipo = tipo};
  }
  bool oferecer(const AlertaDaDazudir& a) {
    return base::rodar(AlertasDaDazudir::instance().oferecer(
        a, [] { return std::string("c1"); }, [] { return OpcoesDosAlertas{.ativos = true, .minutos = 5}; }));
  }
  std::vector<Message> mensagens() { return base::rodar(db->listMessages(kConversa)); }
  Dazudir bit() { return *DazudirsEstado::instance().porId("dz"); }

  int garantias = 0;
};

TEST_F(Balao, MostraAFraseDoAlertaVisivelEAAnunciaAoLeitorDeTela) {
  GtkWidget* balao = BalaoDeAlertaDaDazudir(*estado, bit());
  Janela j(balao);
  EXPECT_FALSE(gtk_widget_get_visible(balao)) << "no alert yet";
  EXPECT_EQ(teste::achar(balao, "dazudir-balao-dz"), nullptr);

  ASSERT_TRUE(oferecer(alerta("resposta:1", TipoDeAlertaDaDazudir::recomendacao)));
  GtkWidget* botao = teste::achar(balao, "dazudir-balao-dz");
  ASSERT_NE(botao, nullptr);
  EXPECT_TRUE(gtk_widget_get_visible(balao));
  EXPECT_EQ(balao_de_alerta::fraseMostrada(balao), "Não recomendo fazer isso");
  EXPECT_STREQ(atk_object_get_name(gtk_widget_get_accessible(botao)), "Não recomendo fazer isso");
  EXPECT_TRUE(gtk_widget_get_can_focus(botao)) << "reachable by keyboard";
  // The balloon appears inside a polite live region, so it is read out.
  bool viva = false;
  AtkAttributeSet* atributos = atk_object_get_attributes(gtk_widget_get_accessible(balao));
  for (GSList* l = atributos; l; l = l->next) {
    auto* a = static_cast<AtkAttribute*>(l->data);
    if (std::string(a->name) == "live" && std::string(a->value) == "polite") viva = true;
  }
  atk_attribute_set_free(atributos);
  EXPECT_TRUE(viva);
  EXPECT_TRUE(teste::controlesMalNomeados(balao).empty());

  // Hidden for a paused companion, and for mascots turned off.
  auto& m = DazudirsEstado::instance();
  m.dazudirs[0].estado = "pausada";
  m.notifyListeners();
  EXPECT_FALSE(gtk_widget_get_visible(balao));
  m.dazudirs[0].estado = "ativa";
  m.modoMascote = "desligado";
  m.notifyListeners();
  EXPECT_FALSE(gtk_widget_get_visible(balao));
  m.modoMascote = "app";
  m.notifyListeners();
  EXPECT_TRUE(gtk_widget_get_visible(balao));
  auto& presenca = PresencaDasDazudirs::instance();
  base::rodar(presenca.definir("c1", "dz", ConfiguracaoDePresenca{.baloesDeAlerta = false}));
  EXPECT_FALSE(gtk_widget_get_visible(balao)) << "the companion's balloons are off";
  base::rodar(presenca.definir("c1", "dz", ConfiguracaoDePresenca{}));
  EXPECT_TRUE(gtk_widget_get_visible(balao));
  sincronizacaoDaConta(*estado).conta.reset();
  m.notifyListeners();
  EXPECT_FALSE(gtk_widget_get_visible(balao)) << "signed out";
}

TEST_F(Balao, TocarEntregaOAlertaUmaVezNaConversaEODispensa) {
  const auto a = alerta();
  ASSERT_TRUE(oferecer(a));
  GtkWidget* balao = BalaoDeAlertaDaDazudir(*estado, bit());
  Janela j(balao);
  GtkWidget* botao = teste::achar(balao, "dazudir-balao-dz");
  ASSERT_NE(botao, nullptr);
  gtk_button_clicked(GTK_BUTTON(botao));
  gtk_button_clicked(GTK_BUTTON(botao)); // a second tap while the first is on its way
  ASSERT_TRUE(teste::esperarAte([&] { return !AlertasDaDazudir::instance().atual("c1", "dz"); }));
  EXPECT_FALSE(gtk_widget_get_visible(balao));

  const auto ms = mensagens();
  ASSERT_EQ(ms.size(), 1u);
  const Message& m = ms[0];
  EXPECT_EQ(m.id(), a.mensagemId());
  EXPECT_TRUE(m.id().starts_with("dazudir-alerta-"));
  EXPECT_EQ(m.role, "assistant");
  EXPECT_EQ(m.status, "completed");
  EXPECT_EQ(m.text(), "A rotina de backup falhou.");
  EXPECT_EQ(m.syncState, "local");
  EXPECT_EQ(garantias, 1);

  // Once seen, the same evidence never shows again.
  EXPECT_FALSE(oferecer(a));
}

TEST_F(Balao, EntregasDoMesmoAlertaJuntasEscrevemUmaMensagem) {
  const auto a = alerta();
  int aberturas = 0;
  auto abrir = [&](std::string id) -> base::Tarefa<void> {
    EXPECT_EQ(id, "dz");
    ++aberturas;
    co_return;
  };
  bool r1 = false, r2 = false;
  auto ambas = [&]() -> base::Tarefa<void> {
    base::EscopoDeTarefas escopo;
    base::Sinal fim;
    auto primeira = [&]() -> base::Tarefa<void> {
      auto t = entregarAlertaDaDazudirSemContexto(a, abrir);
      r1 = co_await std::move(t);
      fim.disparar();
    };
    escopo.disparar(primeira(), "primeira");
    auto t = entregarAlertaDaDazudirSemContexto(a, abrir);
    r2 = co_await std::move(t);
    co_await fim.esperar();
  };
  base::rodar(ambas());
  EXPECT_TRUE(r1);
  EXPECT_TRUE(r2);
  EXPECT_EQ(mensagens().size(), 1u);
  EXPECT_EQ(aberturas, 1) << "the second caller shares the first delivery";

  // An existing message is never written again; the companion still opens.
  EXPECT_TRUE(base::rodar(entregarAlertaDaDazudirSemContexto(a, abrir)));
  EXPECT_EQ(mensagens().size(), 1u);
  EXPECT_EQ(aberturas, 2);
}

TEST_F(Balao, EntregaRecusadaDeixaOAlertaVisivel) {
  struct Caso {
    const char* oque;
    std::function<void()> preparar;
    std::function<bool()> destino;
  };
  const Caso casos[] = {
      {"companheira pausada", [] { DazudirsEstado::instance().dazudirs[0].estado = "pausada"; }, {}},
      {"tela fechada", [] {}, [] { return false; }},
      {"conversa de outro dono",
       [this] {
         Conversation c(kConversa, "outro-dono", "p", "m", "Bit", 1, 1);
         base::rodar(db->upsertConversation(c));
       },
       {}},
  };
  for (const auto& c : casos) {
    const auto a = alerta(c.oque);
    ASSERT_TRUE(oferecer(a)) << c.oque;
    c.preparar();
    EXPECT_FALSE(base::rodar(entregarAlertaDaDazudirSemContexto(
        a, [](std::string) -> base::Tarefa<void> { co_return; }, c.destino)))
        << c.oque;
    EXPECT_TRUE(AlertasDaDazudir::instance().atual("c1", "dz")) << c.oque;
    EXPECT_TRUE(mensagens().empty()) << c.oque;
    DazudirsEstado::instance().dazudirs[0].estado = "ativa";
    AlertasDaDazudir::instance().limparVisiveis();
    // Past the interval for the next case.
    base::rodar(nucleo(*estado).store.preferencias().remover(chaveDosAlertasDaDazudir("c1", "dz")));
  }
}

TEST_F(Balao, FonteDaPaginaAvaliaAsRespostasDaConversaNaTela) {
  Conversation c(kConversa, sincronizacaoDaConta(*estado).contaDasConversas(), "p", "m", "Bit", 1, 1);
  base::rodar(db->upsertConversation(c));
  const auto agora = std::chrono::duration_cast<std::chrono::milliseconds>(Relogio::now().time_since_epoch()).count();
  Message resposta("a1", kConversa, "assistant", {ContentPart::text("Você esqueceu de renovar o domínio.")}, agora,
                   agora);
  base::rodar(db->upsertMessage(resposta));
  DazudirsEstado::instance().conversas["dz"] = kConversa;

  GtkWidget* conteudo = gtk_label_new("chat");
  GtkWidget* fonte = FonteDosAlertasDaDazudir(*estado, conteudo);
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(caixa), fonte, TRUE, TRUE, 0);
  GtkWidget* balao = BalaoDeAlertaDaDazudir(*estado, bit());
  gtk_box_pack_start(GTK_BOX(caixa), balao, FALSE, FALSE, 0);
  Janela j(caixa);
  EXPECT_EQ(gtk_widget_get_parent(conteudo), fonte) << "the child is shown unchanged inside";
  ASSERT_TRUE(teste::esperarAte([&] { return gtk_widget_get_visible(balao); }, 5s));
  EXPECT_EQ(balao_de_alerta::fraseMostrada(balao), "Você esqueceu disso");
  EXPECT_EQ(AlertasDaDazudir::instance().atual("c1", "dz")->texto, "Você esqueceu de renovar o domínio.");

  // Signing into another account clears the balloon at once.
  entrarComo("c2", "Bia", "bia@example.com");
  nucleo(*estado).notifyListeners();
  EXPECT_FALSE(AlertasDaDazudir::instance().atual("c1", "dz"));
  EXPECT_FALSE(gtk_widget_get_visible(balao));
}

TEST_F(Balao, MascoteComAlertaPenduraOBalaoLogoAbaixoDele) {
  // The live mascot shows only for the engine's signed-in account.
  DazudirsEstado::instance().usar({.contaAtual = [] { return std::string("c1"); }});
  GtkWidget* m = MascoteComAlertaDaDazudir(*estado, bit(), 96, false);
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_halign(m, GTK_ALIGN_CENTER);
  gtk_box_pack_start(GTK_BOX(caixa), m, FALSE, FALSE, 40);
  Janela j(caixa);
  ASSERT_TRUE(teste::esperarAte([&] { return balao_de_alerta::janelaDoBalao(m) != nullptr; }));
  GtkWidget* popup = balao_de_alerta::janelaDoBalao(m);
  teste::girar(300ms);
  EXPECT_FALSE(gtk_widget_get_visible(popup)) << "nothing to show yet";

  ASSERT_TRUE(oferecer(alerta()));
  ASSERT_TRUE(teste::esperarAte([&] { return gtk_widget_get_visible(popup); }));
  ASSERT_TRUE(teste::esperarAte([&] {
    int px = 0, py = 0, ox = 0, oy = 0, x = 0, y = 0;
    gtk_window_get_position(GTK_WINDOW(popup), &px, &py);
    gdk_window_get_origin(gtk_widget_get_window(j.janela), &ox, &oy);
    gtk_widget_translate_coordinates(m, j.janela, 0, 0, &x, &y);
    return py == oy + y + gtk_widget_get_allocated_height(m) + 4;
  }));
  EXPECT_NE(teste::achar(popup, "dazudir-balao-dz"), nullptr);

  AlertasDaDazudir::instance().limparVisiveis();
  EXPECT_TRUE(teste::esperarAte([&] { return !gtk_widget_get_visible(popup); }));
}

TEST(LugarDoBalao, NaTelaEComNoMaximo190) {
  struct Caso {
    double tela, centro, esquerda, largura;
  };
  const Caso casos[] = {
      {150, 75, 0, 150},     // a narrow screen: as wide as it, from its left edge
      {1000, 980, 810, 190}, // near the right edge: its right edge on the screen's
      {1000, 10, 0, 190},
      {1000, 500, 405, 190},
      {0, 40, 0, 0},
  };
  for (const auto& c : casos) {
    const auto l = balao_de_alerta::lugar(c.tela, c.centro);
    EXPECT_DOUBLE_EQ(l.esquerda, c.esquerda) << c.tela << " " << c.centro;
    EXPECT_DOUBLE_EQ(l.largura, c.largura) << c.tela << " " << c.centro;
  }
}

} // namespace
} // namespace zerezi
