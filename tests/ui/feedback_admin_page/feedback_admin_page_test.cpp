// The answer-ratings page on screen against the fake account service: its
// figures and breakdowns, the period, every state, the service's refusal and
// replies that arrive too late to be shown.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/comum/laco.hpp"
#include "tests/comum/pagina_admin_na_tela.hpp"
#include "tests/fakes/feedback_admin_na_conta.hpp"
#include "tests/fakes/servico_de_conta.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "textos/idioma.hpp"
#include "ui/feedback_admin_page/feedback_admin_page.hpp"

namespace teste_feedback_admin {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

constexpr const char* kEquipe = "chave-da-equipe";

const char* kPlacar = R"({
  "total": 12, "up": 10, "down": 2, "positive_rate": 0.8333,
  "models": [{"name": "gpt-4.1", "total": 9, "up": 8, "down": 1, "positive_rate": 0.889},
             "not a row",
             {"name": "unknown", "total": 3, "up": 2, "down": 1, "positive_rate": 0.667}],
  "providers": [{"total": 12, "up": 10, "down": 2, "positive_rate": 0.8333}],
  "reasons": [{"name": "tool_failed", "total": 2, "up": 0, "down": 2, "positive_rate": 0}]
})";

class FeedbackAdmin : public teste::PaginaAdminNaTela {
protected:
  FeedbackAdmin() : PaginaAdminNaTela("feedback") {}

  zerezi::ContaEmUso lerConta() override {
    ++leituras;
    return contaDoEstado();
  }

  void abrir(const std::string& chave = kEquipe) {
    adicionarProvedorDaConta(servico.endereco(), chave);
    mostrarPagina();
  }
  void mostrarPagina() {
    mostrar(zerezi::FeedbackAdminPage(*estado));
    ASSERT_TRUE(carregou());
  }

  std::string texto(const std::string& nome) const { return teste::textoDe(w(nome)); }
  std::string metrica(int i) const { return teste::textoDe(teste::achar(w("admin-metric-" + std::to_string(i)), "admin-metric-valor")); }
  std::vector<std::string> metricas() const { return {metrica(0), metrica(1), metrica(2), metrica(3)}; }
  std::string detalheDoErro() const {
    GtkWidget* e = w("feedback-erro");
    return e && gtk_widget_is_visible(e) ? teste::textoDe(teste::achar(e, "admin-empty-state-detalhe")) : "";
  }
  bool mostraPlacar() const { return gtk_widget_is_visible(w("feedback-placar")); }

  // The names of the rows shown, in order.
  std::vector<std::string> linhas() const {
    std::vector<std::string> r;
    for (int i = 0;; ++i) {
      GtkWidget* l = w("feedback-linha-" + std::to_string(i));
      if (!l) return r;
      r.push_back(teste::textoDe(teste::achar(l, "feedback-linha-nome")));
    }
  }
  std::string naLinha(int i, const char* nome) const {
    GtkWidget* tag = teste::achar(w("feedback-linha-" + std::to_string(i)), nome);
    GtkWidget* rotulo = teste::achar(tag, "admin-status-tag-texto");
    return teste::textoDe(rotulo ? rotulo : tag);
  }

  void escolher(const std::string& nome) {
    GtkWidget* b = w(nome);
    ASSERT_NE(b, nullptr) << nome;
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(b), TRUE);
  }
  void clicar(const std::string& nome) {
    GtkWidget* b = w(nome);
    ASSERT_NE(b, nullptr) << nome;
    gtk_button_clicked(GTK_BUTTON(b));
  }

  fakes::FeedbackAdminNaConta feedback{servico, {kEquipe}};
  int leituras = 0;
};

TEST_F(FeedbackAdmin, TheScoreboardShowsTheFiguresAndEveryBreakdownFromOneReply) {
  feedback.placar(json::parse(kPlacar));
  abrir();
  EXPECT_EQ(feedback.diasPedidos(), std::vector<std::string>{"30"});
  EXPECT_EQ(texto("feedback-titulo"), "Qualidade das respostas");
  EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(w("feedback-periodo-30"))));
  EXPECT_EQ(metricas(), (std::vector<std::string>{"12", "10", "2", "83.3%"}));
  // A non-map entry is skipped; the reason code reads as a reason in any breakdown.
  EXPECT_EQ(linhas(), (std::vector<std::string>{"gpt-4.1", "Não informado"}));
  EXPECT_EQ(naLinha(0, "feedback-linha-positivas"), "8 👍");
  EXPECT_EQ(naLinha(0, "feedback-linha-negativas"), "1 👎");
  EXPECT_EQ(naLinha(0, "feedback-linha-total"), "9");

  escolher("feedback-quebra-providers");
  EXPECT_EQ(linhas(), std::vector<std::string>{"Não informado"}) << "a group without a name";
  escolher("feedback-quebra-reasons");
  EXPECT_EQ(linhas(), std::vector<std::string>{"Ferramentas falharam"});
  escolher("feedback-quebra-platforms");
  EXPECT_NE(w("feedback-vazio"), nullptr) << "a breakdown the reply lacks is empty";
  EXPECT_EQ(teste::textoDe(teste::achar(w("feedback-vazio"), "admin-empty-state-detalhe")),
            "Os polegares aparecem em respostas concluídas e funcionam também no histórico.");
  escolher("feedback-quebra-reasons");
  EXPECT_EQ(feedback.diasPedidos().size(), 1u) << "a breakdown never asks the service";

  // Another period asks again and keeps the breakdown.
  escolher("feedback-periodo-90");
  ASSERT_TRUE(teste::esperarAte([&] { return feedback.diasPedidos().size() == 2; }));
  ASSERT_TRUE(carregou());
  EXPECT_EQ(feedback.diasPedidos(), (std::vector<std::string>{"30", "90"}));
  EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(w("feedback-quebra-reasons"))));
  EXPECT_EQ(linhas(), std::vector<std::string>{"Ferramentas falharam"});
  EXPECT_TRUE(teste::controlesMalNomeados(pagina).empty());
  teste::fotografar(janela, "ZEREZI_FOTOS", "feedback.png");
}

TEST_F(FeedbackAdmin, AReplyWithoutFiguresShowsZerosAndTheEmptyState) {
  feedback.placar(json::object());
  abrir();
  EXPECT_EQ(metricas(), (std::vector<std::string>{"0", "0", "0", "0%"}));
  EXPECT_TRUE(linhas().empty());
  EXPECT_NE(w("feedback-vazio"), nullptr);
  EXPECT_TRUE(mostraPlacar());
}

TEST_F(FeedbackAdmin, AFailureShowsItsTextAndTryAgainAsksForTheSamePeriod) {
  feedback.placar(json::parse(kPlacar));
  abrir();
  escolher("feedback-periodo-7");
  ASSERT_TRUE(carregou());
  feedback.falhar(500);
  feedback.atrasarProxima(400ms);
  clicar("feedback-atualizar");
  EXPECT_FALSE(gtk_widget_get_sensitive(w("feedback-atualizar"))) << "disabled while loading";
  EXPECT_TRUE(gtk_widget_get_visible(w("feedback-carregando")));
  EXPECT_FALSE(mostraPlacar()) << "exactly one state at a time";
  ASSERT_TRUE(carregou());
  EXPECT_NE(detalheDoErro().find("Falha ao montar o placar."), std::string::npos) << detalheDoErro();
  EXPECT_EQ(teste::todos(w("feedback-erro"),
                        [](GtkWidget* l) {
                          return GTK_IS_LABEL(l) && teste::textoDe(l) == "Não consegui carregar o placar.";
                        })
                .size(),
            1u);
  EXPECT_FALSE(mostraPlacar());

  clicar("feedback-tentar");
  ASSERT_TRUE(teste::esperarAte([&] { return feedback.diasPedidos().size() == 4; }));
  ASSERT_TRUE(carregou());
  EXPECT_EQ(feedback.diasPedidos(), (std::vector<std::string>{"30", "7", "7", "7"}));
  EXPECT_EQ(detalheDoErro(), "");
  EXPECT_TRUE(mostraPlacar());
  EXPECT_EQ(metrica(0), "12");
}

TEST_F(FeedbackAdmin, AnAccountThatIsNotStaffSeesTheServicesRefusal) {
  feedback.placar(json::parse(kPlacar));
  abrir("chave-comum");
  EXPECT_NE(detalheDoErro().find("Acesso restrito à equipe."), std::string::npos) << detalheDoErro();
  EXPECT_EQ(feedback.recusas(), 1);
  EXPECT_TRUE(feedback.diasPedidos().empty());
  EXPECT_FALSE(mostraPlacar());
}

TEST_F(FeedbackAdmin, WithoutAnAccountProfileThePageAsksToSignIn) {
  mostrarPagina();
  EXPECT_EQ(detalheDoErro(), "Entre na sua conta Zerezi.");
  EXPECT_TRUE(servico.pedidos().empty());
}

TEST_F(FeedbackAdmin, OnlyTheLatestPeriodsReplyIsShown) {
  feedback.placar(7, json{{"total", 7}});
  feedback.placar(90, json{{"total", 90}});
  abrir();
  // 7 days answers late, 90 at once: the page must stay on 90.
  feedback.atrasarProxima(600ms);
  escolher("feedback-periodo-7");
  ASSERT_TRUE(teste::esperarAte([&] { return feedback.diasPedidos().size() == 2; }));
  escolher("feedback-periodo-90");
  ASSERT_TRUE(teste::esperarAte([&] { return feedback.diasPedidos().size() == 3; }));
  const int lidas = leituras;
  ASSERT_TRUE(carregou());
  // Both answers arrived once the account has been read for each.
  ASSERT_TRUE(teste::esperarAte([&] { return leituras >= lidas + 2; }, 5000ms));
  teste::esvaziar();
  EXPECT_EQ(metrica(0), "90");
  EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(w("feedback-periodo-90"))));
}

TEST_F(FeedbackAdmin, AReplyForAnAccountNoLongerSignedInIsDroppedAndAskedAgain) {
  feedback.placar(json{{"total", 1}});
  abrir();
  servico.reterRespostas("GET", "/zu/admin/feedback");
  clicar("feedback-atualizar");
  ASSERT_TRUE(teste::esperarAte([&] { return servico.respostasRetidas() == 1; }));
  feedback.placar(json{{"total", 2}});
  entrarComo("bia", "Bia", "bia@exemplo.com");
  servico.soltarRespostas();
  ASSERT_TRUE(teste::esperarAte([&] { return feedback.diasPedidos().size() == 3; }));
  ASSERT_TRUE(carregou());
  teste::esvaziar();
  EXPECT_EQ(metrica(0), "2") << "the figures of the account signed in now";

  // A page closed while its reply is on the way is left alone.
  servico.reterRespostas("GET", "/zu/admin/feedback");
  clicar("feedback-atualizar");
  ASSERT_TRUE(teste::esperarAte([&] { return servico.respostasRetidas() == 1; }));
  const int lidas = leituras;
  fechar();
  servico.soltarRespostas();
  ASSERT_TRUE(teste::esperarAte([&] { return leituras > lidas; })) << "the reply arrived";
  teste::esvaziar();
  EXPECT_EQ(feedback.diasPedidos().size(), 4u) << "and asked nothing more";
}

TEST_F(FeedbackAdmin, AScoreboardForEveryPeriodToTryByHand) {
  feedback.exemplos();
  abrir();
  const std::string em30 = metrica(0);
  escolher("feedback-periodo-7");
  ASSERT_TRUE(teste::esperarAte([&] { return feedback.diasPedidos().size() == 2; }));
  ASSERT_TRUE(carregou());
  EXPECT_NE(metrica(0), em30);
  EXPECT_EQ(linhas().size(), 5u);
  escolher("feedback-quebra-reasons");
  EXPECT_EQ(linhas().front(), "Incorreta");
}

} // namespace
} // namespace teste_feedback_admin
