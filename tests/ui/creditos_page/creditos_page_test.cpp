// The credits page over the fake account service.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <ctime>

#include <nlohmann/json.hpp>

#include "app/estado/familias/motor_de_turnos.hpp"
#include "tests/fakes/faturas_na_conta.hpp"
#include "tests/ui/conta_extra/apoio.hpp"
#include "textos/formatos.hpp"
#include "ui/ajustes/paginas_dos_ajustes.hpp"
#include "ui/creditos_page/creditos_page.hpp"

using namespace zerezi;
using namespace std::chrono_literals;
using nlohmann::json;

namespace {

constexpr const char* kChave = "chave-da-conta";
const std::string kMenos = "\u2212";

std::string localDe(std::int64_t segundos) {
  const std::time_t instante = std::time_t(segundos);
  std::tm local{};
  localtime_r(&instante, &local);
  char texto[32];
  std::snprintf(texto, sizeof texto, "%02d/%02d %02d:%02d", local.tm_mday, local.tm_mon + 1, local.tm_hour,
                local.tm_min);
  return texto;
}

struct Creditos : teste::TelaDaConta {
  void SetUp() override {
    TelaDaConta::SetUp();
    instalarPaginaDeCreditos();
    gtk_window_resize(GTK_WINDOW(janela), 900, 800);
  }
  GtkWidget* abrir() {
    GtkWidget* p = mostrar(PaginasDosAjustes::criar("creditos", *estado, false));
    EXPECT_TRUE(teste::esperarAte([&] { return w("creditos-carregando") == nullptr; }));
    return p;
  }
  std::vector<GtkWidget*> linhas() const {
    return teste::todos(janela, [](GtkWidget* x) {
      const std::string n = gtk_widget_get_name(x);
      return n == "lancamento-credito" || n == "lancamento-uso";
    });
  }
  std::string em(GtkWidget* linha, const char* nome) const { return teste::textoDe(teste::achar(linha, nome)); }

  fakes::FaturasNaConta cobrancas{servico};
};

TEST_F(Creditos, ShowsTheBalanceAndTheStatementInTheOrderReceived) {
  entrar();
  cobrancas.saldo(kChave, 2375);
  const std::int64_t quando = 1'780'000'000;
  cobrancas.lancamento(kChave, {{"tipo", "credito"}, {"centavos", 5000}, {"quando", quando}, {"origem", "recarga-pix"}});
  cobrancas.lancamento(kChave, {{"tipo", "uso"},
                                {"centavos", 412},
                                {"entrada", 1200},
                                {"saida", 300},
                                {"quando", quando + 60},
                                {"modelo", "gpt-4o"},
                                {"origem", "app"}});
  cobrancas.lancamento(kChave, {{"tipo", "credito"}, {"centavos", 500}, {"origem", "Bônus"}});
  cobrancas.lancamento(kChave, {{"tipo", "uso"}, {"centavos", 90}, {"origem", "app"}, {"quando", quando}});
  abrir();
  ASSERT_NE(w("creditos-saldo"), nullptr);
  EXPECT_EQ(texto("creditos-saldo-valor"), formatos::formatarDinheiro(2375));
  EXPECT_TRUE(visivel("creditos-como-texto"));
  const auto l = linhas();
  ASSERT_EQ(l.size(), 4u);
  struct Esperado {
    const char* nome;
    std::string titulo;
    std::string quando;
    std::string valor;
  };
  const std::string modelo = motorDeTurnos(*estado).rotuloDoModelo("gpt-4o");
  const Esperado esperados[] = {
      {"lancamento-credito", "Recarga", localDe(quando), "+" + formatos::formatarDinheiro(5000)},
      {"lancamento-uso", modelo + " · 1500 tokens", localDe(quando + 60), kMenos + formatos::formatarDinheiro(412)},
      {"lancamento-credito", "Bônus", localDe(0), "+" + formatos::formatarDinheiro(500)},
      {"lancamento-uso", "Uso", localDe(quando), kMenos + formatos::formatarDinheiro(90)},
  };
  for (std::size_t i = 0; i < l.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_STREQ(gtk_widget_get_name(l[i]), esperados[i].nome);
    EXPECT_EQ(em(l[i], "lancamento-titulo"), esperados[i].titulo);
    EXPECT_EQ(em(l[i], "lancamento-quando"), esperados[i].quando);
    EXPECT_EQ(em(l[i], "lancamento-valor"), esperados[i].valor);
  }
  EXPECT_EQ(w("creditos-vazio"), nullptr);
  EXPECT_TRUE(teste::controlesMalNomeados(janela).empty());
  teste::fotografar(janela, "ZEREZI_FOTOS", "creditos.png");

  pilha->desempilhar();
  teste::NoIdioma ingles("en");
  abrir();
  EXPECT_EQ(texto("creditos-saldo-rotulo"), "Balance");
  EXPECT_EQ(texto("creditos-extrato-titulo"), "Statement");
  EXPECT_EQ(em(linhas()[0], "lancamento-titulo"), "Top-up");
  EXPECT_EQ(em(linhas()[3], "lancamento-titulo"), "Usage");
  EXPECT_TRUE(teste::controlesMalNomeados(janela).empty());
}

TEST_F(Creditos, ANegativeOrMissingBalance) {
  entrar();
  cobrancas.responderCreditos(kChave, {{"saldo_centavos", -1250}, {"lancamentos", json::array()}});
  abrir();
  ASSERT_NE(w("creditos-saldo-negativo"), nullptr);
  EXPECT_EQ(w("creditos-saldo"), nullptr);
  EXPECT_EQ(texto("creditos-saldo-valor"), formatos::formatarDinheiro(-1250));
  EXPECT_EQ(texto("creditos-saldo-valor").front(), '-');
  EXPECT_EQ(texto("creditos-vazio"), "Nada gasto ainda.");

  // Neither member: zero and the empty statement.
  cobrancas.responderCreditos(kChave, json::object());
  gtk_button_clicked(GTK_BUTTON(w("creditos-atualizar")));
  ASSERT_TRUE(teste::esperarAte([&] { return cobrancas.leiturasDeCreditos() == 2 && w("creditos-saldo") != nullptr; }));
  EXPECT_EQ(texto("creditos-saldo-valor"), formatos::formatarDinheiro(0));
  EXPECT_EQ(texto("creditos-vazio"), "Nada gasto ainda.");
}

TEST_F(Creditos, ShowsWhyThereIsNoBalanceAndTriesAgain) {
  abrir();
  EXPECT_EQ(texto("creditos-erro"), "Entre na sua conta Zerezi para ver seus créditos.");
  EXPECT_TRUE(visivel("creditos-tentar"));
  EXPECT_EQ(cobrancas.leiturasDeCreditos(), 0);

  entrar();
  cobrancas.saldo(kChave, 100);
  cobrancas.falhar(500, 1, "O serviço de créditos está fora do ar.");
  gtk_button_clicked(GTK_BUTTON(w("creditos-tentar")));
  ASSERT_TRUE(teste::esperarAte([&] { return cobrancas.leiturasDeCreditos() == 1 && visivel("creditos-erro"); }));
  EXPECT_EQ(texto("creditos-erro"), "O serviço de créditos está fora do ar.");
  teste::fotografar(janela, "ZEREZI_FOTOS", "creditos_falha.png");
  gtk_button_clicked(GTK_BUTTON(w("creditos-tentar")));
  ASSERT_TRUE(teste::esperarAte([&] { return visivel("creditos-saldo-valor"); }));
  EXPECT_EQ(texto("creditos-saldo-valor"), formatos::formatarDinheiro(100));

  // Another key than the account's is refused by the service, shown as it says.
  base::rodar(store->writeKey("conta-zerezi", "chave-de-ninguem"));
  gtk_button_clicked(GTK_BUTTON(w("creditos-atualizar")));
  ASSERT_TRUE(teste::esperarAte([&] { return visivel("creditos-erro"); }));
  EXPECT_EQ(cobrancas.recusas(), 1);
  EXPECT_NE(texto("creditos-erro").find("Entre na sua conta."), std::string::npos) << texto("creditos-erro");
}

TEST_F(Creditos, AnOlderLoadEndingLastIsDropped) {
  entrar();
  cobrancas.saldo(kChave, 100);
  cobrancas.atrasar(400ms, 1);
  mostrar(PaginasDosAjustes::criar("creditos", *estado, false));
  ASSERT_TRUE(teste::esperarAte([&] { return cobrancas.leiturasDeCreditos() == 1; }));
  cobrancas.saldo(kChave, 900);
  gtk_button_clicked(GTK_BUTTON(w("creditos-atualizar")));
  ASSERT_TRUE(teste::esperarAte([&] { return visivel("creditos-saldo-valor"); }));
  EXPECT_EQ(texto("creditos-saldo-valor"), formatos::formatarDinheiro(900));
  teste::girar(600ms);
  EXPECT_EQ(texto("creditos-saldo-valor"), formatos::formatarDinheiro(900));
}

TEST(LancamentoDoExtrato, TitlesAndAmounts) {
  const auto rotulo = [](const std::string& m) { return "«" + m + "»"; };
  struct Caso {
    json lancamento;
    std::string titulo;
    std::string valor;
  };
  const Caso casos[] = {
      {{{"tipo", "uso"}, {"modelo", "m1"}, {"entrada", 1200}, {"saida", 300}, {"origem", "app"}, {"centavos", 7}},
       "«m1» · 1500 tokens",
       kMenos + formatos::formatarDinheiro(7)},
      {{{"tipo", "uso"}, {"origem", "app"}}, "Uso", kMenos + formatos::formatarDinheiro(0)},
      {{{"tipo", "uso"}, {"entrada", 10.9}, {"saida", 0}, {"origem", "chave-api"}}, "10 tokens · chave-api",
       kMenos + formatos::formatarDinheiro(0)},
      {{{"tipo", "uso"}, {"modelo", "m2"}, {"entrada", 0}}, "«m2»", kMenos + formatos::formatarDinheiro(0)},
      {{{"tipo", "credito"}, {"origem", "recarga"}, {"centavos", 5000}}, "Recarga", "+" + formatos::formatarDinheiro(5000)},
      {{{"tipo", "credito"}, {"origem", "Recarga manual"}, {"centavos", 1}}, "Recarga manual",
       "+" + formatos::formatarDinheiro(1)},
      // A credit keeps its origin even when it is "app"; a use without a type is a use.
      {{{"tipo", "credito"}, {"origem", "app"}}, "app", "+" + formatos::formatarDinheiro(0)},
      {{{"centavos", 3}, {"origem", "site"}}, "site", kMenos + formatos::formatarDinheiro(3)},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(creditos::tituloDoLancamento(c.lancamento, rotulo), c.titulo) << c.lancamento.dump();
    EXPECT_EQ(creditos::valorDoLancamento(c.lancamento), c.valor) << c.lancamento.dump();
  }
  EXPECT_EQ(creditos::quandoDoLancamento(0), localDe(0));
  EXPECT_EQ(creditos::quandoDoLancamento(1'780'000'123), localDe(1'780'000'123));
}

} // namespace
