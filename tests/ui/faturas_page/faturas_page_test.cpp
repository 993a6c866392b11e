// The invoices page over the fake account service.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <nlohmann/json.hpp>

#include "core/contexto_conta_api/contexto_conta_api.hpp"
#include "tests/fakes/faturas_na_conta.hpp"
#include "tests/ui/conta_extra/apoio.hpp"
#include "textos/formatos.hpp"
#include "ui/ajustes/paginas_dos_ajustes.hpp"
#include "ui/faturas_page/faturas_page.hpp"

using namespace zerezi;
using namespace std::chrono_literals;
using nlohmann::json;
using faturas::AbaFatura;

namespace {

constexpr const char* kChave = "chave-da-conta";
constexpr const char* kChaveDaBia = "chave-da-bia";
constexpr std::int64_t kDia = 1'780'000'000;

json fatura(const std::string& id, const std::string& status, std::int64_t valor = 4990, const char* metodo = "card") {
  return {{"id", id}, {"status", status}, {"criado_em", kDia}, {"valor_centavos", valor}, {"metodo", metodo}};
}

json recibo(const std::string& numero) {
  return {{"produto", "Plano Plus — mensal"}, {"numero", numero},        {"valor_centavos", 4990},
          {"metodo", "pix"},                 {"pago_em", kDia + 600}, {"emitente", "Varnoque Ltda · CNPJ 1"}};
}

struct Faturas : teste::TelaDaConta {
  void SetUp() override {
    TelaDaConta::SetUp();
    instalarPaginaDeFaturas();
    gtk_window_resize(GTK_WINDOW(janela), 700, 800);
  }
  GtkWidget* abrir() {
    GtkWidget* p = mostrar(PaginasDosAjustes::criar("faturas", *estado, false));
    EXPECT_TRUE(teste::esperarAte([&] { return w("faturas-carregando") == nullptr; }));
    return p;
  }
  std::vector<GtkWidget*> linhas() const {
    return teste::todos(janela, [](GtkWidget* x) { return std::string("fatura") == gtk_widget_get_name(x); });
  }
  std::string em(GtkWidget* linha, const char* nome) const { return teste::textoDe(teste::achar(linha, nome)); }
  void clicar(const std::string& nome) {
    GtkWidget* b = w(nome);
    ASSERT_NE(b, nullptr) << nome;
    gtk_button_clicked(GTK_BUTTON(b));
    teste::girar(20ms);
  }
  GtkWidget* dialogo() const { return teste::janelaChamada("dialogo-comprovante"); }
  void limparAvisos() {
    for (GtkWidget* a : teste::todos(janela, [](GtkWidget* x) { return std::string("aviso_no_topo") == gtk_widget_get_name(x); }))
      gtk_widget_destroy(a);
  }

  fakes::FaturasNaConta cobrancas{servico};
};

TEST_F(Faturas, FiltersBySituationAndPagesTwentyAtATime) {
  entrar();
  for (int i = 0; i < 45; ++i) cobrancas.fatura(kChave, fatura("p" + std::to_string(i), "paid"));
  cobrancas.fatura(kChave, fatura("a1", "pending"));
  cobrancas.fatura(kChave, fatura("a2", "waiting"));
  cobrancas.fatura(kChave, fatura("v1", "expired"));
  cobrancas.fatura(kChave, fatura("x1", "refunded"));
  abrir();
  struct Aba {
    const char* nome;
    const char* texto;
  };
  for (const Aba& a : {Aba{"faturas-aba-todas", "Todas (49)"}, Aba{"faturas-aba-aguardando", "Aguardando (2)"},
                       Aba{"faturas-aba-pagas", "Pagas (45)"}, Aba{"faturas-aba-vencidas", "Vencidas (1)"}})
    EXPECT_EQ(teste::textoDe(w(a.nome)), a.texto);
  EXPECT_EQ(linhas().size(), 20u);
  EXPECT_EQ(teste::textoDe(w("faturas-mais")), "Carregar mais (29)");

  clicar("faturas-aba-pagas");
  ASSERT_EQ(linhas().size(), 20u);
  EXPECT_EQ(teste::textoDe(w("faturas-mais")), "Carregar mais (25)");
  // The redraw keeps the keyboard on the chip and then on the button pressed.
  EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(janela)), w("faturas-aba-pagas"));
  clicar("faturas-mais");
  EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(janela)), w("faturas-mais"));
  EXPECT_EQ(linhas().size(), 40u);
  EXPECT_EQ(teste::textoDe(w("faturas-mais")), "Carregar mais (5)");
  clicar("faturas-mais");
  EXPECT_EQ(linhas().size(), 45u);
  EXPECT_EQ(w("faturas-mais"), nullptr);
  EXPECT_EQ(texto("faturas-total"), "45 cobranças");
  for (GtkWidget* l : linhas()) EXPECT_NE(teste::achar(l, "fatura-comprovante"), nullptr);
  // Choosing the chosen chip again starts from the first twenty.
  clicar("faturas-aba-pagas");
  EXPECT_EQ(linhas().size(), 20u);

  // Waiting and pending count together, drawn amber; nothing else has a receipt button.
  clicar("faturas-aba-aguardando");
  ASSERT_EQ(linhas().size(), 2u);
  for (GtkWidget* l : linhas()) {
    EXPECT_EQ(em(l, "fatura-situacao"), "aguardando · " + formatos::formatarDataEpoch(kDia));
    EXPECT_EQ(teste::achar(l, "fatura-comprovante"), nullptr);
  }
  clicar("faturas-aba-vencidas");
  ASSERT_EQ(linhas().size(), 1u);
  EXPECT_EQ(em(linhas()[0], "fatura-situacao"), "vencida · " + formatos::formatarDataEpoch(kDia));
  EXPECT_EQ(w("faturas-mais"), nullptr);
  EXPECT_EQ(w("faturas-total"), nullptr);
  EXPECT_TRUE(teste::controlesMalNomeados(janela).empty());
}

TEST_F(Faturas, ShowsEachRowsSituationDateAndAmount) {
  entrar();
  cobrancas.fatura(kChave, fatura("p1", "paid", 12345, "pix"));
  cobrancas.fatura(kChave, {{"id", "x1"}, {"status", "refunded"}, {"metodo", "card"}});
  abrir();
  ASSERT_EQ(linhas().size(), 2u);
  // Narrow: the date rides on the situation line.
  EXPECT_EQ(em(linhas()[0], "fatura-situacao"), "pago · " + formatos::formatarDataEpoch(kDia));
  EXPECT_EQ(em(linhas()[0], "fatura-valor"), formatos::formatarDinheiro(12345));
  EXPECT_NE(teste::achar(linhas()[0], "fatura-metodo-pix"), nullptr);
  // An unknown status shows itself; no date reads "—"; no amount is zero.
  EXPECT_EQ(em(linhas()[1], "fatura-situacao"), "refunded · —");
  EXPECT_EQ(em(linhas()[1], "fatura-valor"), formatos::formatarDinheiro(0));
  EXPECT_NE(teste::achar(linhas()[1], "fatura-metodo-cartao"), nullptr);
  EXPECT_EQ(w("faturas-cabecalho"), nullptr);
  EXPECT_EQ(teste::textoDe(w("faturas-aba-todas")), "Todas (2)");
  EXPECT_EQ(teste::textoDe(w("faturas-aba-aguardando")), "Aguardando (0)");

  // Wide: a header and the date in a column of its own.
  gtk_window_resize(GTK_WINDOW(janela), 1280, 800);
  ASSERT_TRUE(teste::esperarAte([&] { return w("faturas-cabecalho") != nullptr; }));
  ASSERT_EQ(linhas().size(), 2u);
  EXPECT_EQ(em(linhas()[0], "fatura-situacao"), "pago");
  EXPECT_EQ(em(linhas()[0], "fatura-data"), formatos::formatarDataEpoch(kDia));
  EXPECT_EQ(texto("faturas-col-valor"), "VALOR");
  teste::fotografar(janela, "ZEREZI_FOTOS", "faturas_largo.png");
}

TEST_F(Faturas, EmptyListsAndExactlyOnePage) {
  entrar();
  cobrancas.conta(kChave);
  abrir();
  EXPECT_EQ(texto("faturas-vazio"), "Nenhuma cobrança ainda. Quando você assinar, tudo aparece aqui.");
  EXPECT_EQ(w("faturas-abas"), nullptr);

  for (int i = 0; i < 20; ++i) cobrancas.fatura(kChave, fatura("p" + std::to_string(i), "paid"));
  clicar("faturas-atualizar");
  ASSERT_TRUE(teste::esperarAte([&] { return linhas().size() == 20u; }));
  EXPECT_EQ(w("faturas-mais"), nullptr);
  EXPECT_EQ(w("faturas-total"), nullptr);
  clicar("faturas-aba-vencidas");
  EXPECT_EQ(teste::textoDe(w("faturas-aba-vencidas")), "Vencidas (0)");
  EXPECT_EQ(texto("faturas-nada-na-aba"), "Nenhuma cobrança nesta situação.");
  EXPECT_TRUE(linhas().empty());
  // A reload draws the history from the first chip again.
  clicar("faturas-atualizar");
  ASSERT_TRUE(teste::esperarAte([&] { return linhas().size() == 20u; }));
  EXPECT_EQ(w("faturas-nada-na-aba"), nullptr);
}

TEST_F(Faturas, ShowsWhyThereIsNoList) {
  abrir();
  EXPECT_EQ(texto("faturas-erro"), "Entre na sua conta para ver as faturas.");
  EXPECT_EQ(cobrancas.listagens(), 0);

  entrar();
  cobrancas.fatura(kChave, fatura("p1", "paid"));
  cobrancas.falhar(500, 1, "O serviço de cobranças está fora do ar.");
  clicar("faturas-atualizar");
  ASSERT_TRUE(teste::esperarAte([&] { return cobrancas.listagens() == 1 && visivel("faturas-erro"); }));
  EXPECT_EQ(texto("faturas-erro"), "O serviço de cobranças está fora do ar.");
  EXPECT_TRUE(gtk_widget_is_sensitive(w("faturas-atualizar")));
  clicar("faturas-atualizar");
  ASSERT_TRUE(teste::esperarAte([&] { return linhas().size() == 1u; }));
  EXPECT_EQ(w("faturas-erro"), nullptr);
}

TEST_F(Faturas, AnOlderLoadEndingLastIsDropped) {
  entrar();
  cobrancas.fatura(kChave, fatura("p1", "paid"));
  cobrancas.atrasar(400ms, 1);
  GtkWidget* p = mostrar(PaginasDosAjustes::criar("faturas", *estado, false));
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(teste::esperarAte([&] { return cobrancas.listagens() == 1; }));
  cobrancas.fatura(kChave, fatura("p2", "paid"));
  clicar("faturas-atualizar");
  ASSERT_TRUE(teste::esperarAte([&] { return linhas().size() == 2u; }));
  teste::girar(600ms);
  EXPECT_EQ(linhas().size(), 2u);
}

TEST_F(Faturas, OpensAndCopiesAReceipt) {
  entrar();
  cobrancas.fatura(kChave, fatura("p1", "paid"));
  cobrancas.fatura(kChave, fatura("p2", "paid"));
  cobrancas.comprovante(kChave, "p1", recibo("ZR-1001"));
  abrir();
  gtk_button_clicked(GTK_BUTTON(teste::achar(linhas()[0], "fatura-comprovante")));
  ASSERT_TRUE(teste::esperarAte([&] { return dialogo() != nullptr; }));
  GtkWidget* d = dialogo();
  EXPECT_EQ(teste::textoDe(teste::achar(d, "comprovante-titulo")), "Comprovante de pagamento");
  EXPECT_EQ(teste::textoDe(teste::achar(d, "comprovante-numero")), "Nº ZR-1001");
  EXPECT_EQ(teste::textoDe(teste::achar(d, "comprovante-produto")), "Plano Plus — mensal");
  EXPECT_EQ(teste::textoDe(teste::achar(d, "comprovante-valor")), formatos::formatarDinheiro(4990));
  EXPECT_EQ(teste::textoDe(teste::achar(d, "comprovante-metodo")), "PIX");
  EXPECT_EQ(teste::textoDe(teste::achar(d, "comprovante-pago-em")), formatos::formatarDataEpoch(kDia + 600));
  EXPECT_EQ(teste::textoDe(teste::achar(d, "comprovante-emitente")), "Varnoque Ltda · CNPJ 1");
  EXPECT_TRUE(teste::controlesMalNomeados(d).empty());
  teste::fotografar(d, "ZEREZI_FOTOS", "faturas_comprovante.png");
  gtk_button_clicked(GTK_BUTTON(teste::achar(d, "comprovante-copiar")));
  ASSERT_TRUE(teste::esperarAte([&] { return dialogo() == nullptr; }));
  ASSERT_TRUE(teste::esperarAte([&] { return teste::mostraAviso(janela, "Comprovante copiado"); }));
  gchar* copiado = gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
  ASSERT_NE(copiado, nullptr);
  EXPECT_EQ(std::string(copiado), "Plano Plus — mensal\nComprovante ZR-1001\n" + formatos::formatarDinheiro(4990) +
                                      " · pix\nPago em " + formatos::formatarDataEpoch(kDia + 600) +
                                      "\nVarnoque Ltda · CNPJ 1");
  g_free(copiado);

  // No receipt on the service: its refusal as a notice, the list kept.
  limparAvisos();
  gtk_button_clicked(GTK_BUTTON(teste::achar(linhas()[1], "fatura-comprovante")));
  ASSERT_TRUE(teste::esperarAte([&] { return teste::mostraAviso(janela, "Comprovante não encontrado."); }));
  EXPECT_EQ(dialogo(), nullptr);
  EXPECT_EQ(linhas().size(), 2u);
  // An empty answer is no receipt either.
  limparAvisos();
  cobrancas.comprovante(kChave, "p2", json::object());
  gtk_button_clicked(GTK_BUTTON(teste::achar(linhas()[1], "fatura-comprovante")));
  ASSERT_TRUE(teste::esperarAte([&] { return teste::mostraAviso(janela, "Comprovante indisponível."); }));
  EXPECT_EQ(dialogo(), nullptr);
}

// A receipt goes out with the key of the account signed in when it is
// asked for, never with the one the list was read with.
TEST_F(Faturas, AReceiptAfterASwitchOfAccountNeverUsesThePreviousKey) {
  entrar();
  cobrancas.fatura(kChave, fatura("p1", "paid"));
  cobrancas.comprovante(kChave, "p1", recibo("ZR-ANA"));
  cobrancas.comprovante(kChaveDaBia, "p1", recibo("ZR-BIA"));
  std::string contaAtual = "ana";
  ContextoDaContaApi::definirLeitor([&] { return ContaEmUso{servico.endereco(), contaAtual, "conta-zerezi"}; });
  abrir();
  ASSERT_EQ(linhas().size(), 1u);

  contaAtual = "bia";
  base::rodar(store->writeKey("conta-zerezi", kChaveDaBia));
  gtk_button_clicked(GTK_BUTTON(teste::achar(linhas()[0], "fatura-comprovante")));
  ASSERT_TRUE(teste::esperarAte([&] { return dialogo() != nullptr; }));
  EXPECT_EQ(teste::textoDe(teste::achar(dialogo(), "comprovante-numero")), "Nº ZR-BIA");
  EXPECT_EQ(cobrancas.chavesDosComprovantes(), std::vector<std::string>{kChaveDaBia});
  gtk_button_clicked(GTK_BUTTON(teste::achar(dialogo(), "comprovante-fechar")));
  ASSERT_TRUE(teste::esperarAte([&] { return dialogo() == nullptr; }));

  // The account changes while the receipt is on its way: the answer is dropped.
  limparAvisos();
  cobrancas.aoPedirComprovante([&] {
    contaAtual = "caio";
    base::disparar(store->writeKey("conta-zerezi", "chave-do-caio"), "trocar a chave");
  });
  gtk_button_clicked(GTK_BUTTON(teste::achar(linhas()[0], "fatura-comprovante")));
  ASSERT_TRUE(teste::esperarAte([&] { return cobrancas.chavesDosComprovantes().size() == 2u; }));
  teste::girar(300ms);
  EXPECT_EQ(dialogo(), nullptr);
  EXPECT_TRUE(avisos().empty());
  for (const auto& c : cobrancas.chavesDosComprovantes()) EXPECT_NE(c, kChave);
}

TEST_F(Faturas, TheHandTrialAccountHasEverySituation) {
  entrar();
  cobrancas.exemplos(kChave);
  abrir();
  EXPECT_EQ(teste::textoDe(w("faturas-aba-todas")), "Todas (48)");
  EXPECT_EQ(teste::textoDe(w("faturas-aba-aguardando")), "Aguardando (2)");
  EXPECT_EQ(teste::textoDe(w("faturas-aba-pagas")), "Pagas (41)");
  EXPECT_EQ(teste::textoDe(w("faturas-aba-vencidas")), "Vencidas (4)");
  EXPECT_EQ(teste::textoDe(w("faturas-mais")), "Carregar mais (28)");
  teste::fotografar(janela, "ZEREZI_FOTOS", "faturas_estreito.png");

  // In English every label, chip and control reads in English.
  pilha->desempilhar();
  teste::NoIdioma ingles("en");
  abrir();
  EXPECT_EQ(teste::textoDe(w("faturas-aba-todas")), "All (48)");
  EXPECT_EQ(teste::textoDe(w("faturas-aba-pagas")), "Paid (41)");
  EXPECT_EQ(teste::textoDe(w("faturas-mais")), "Load more (28)");
  EXPECT_EQ(em(linhas()[0], "fatura-situacao").rfind("waiting · ", 0), 0u) << em(linhas()[0], "fatura-situacao");
  EXPECT_TRUE(teste::controlesMalNomeados(janela).empty());
}

TEST(FiltroDeFaturas, CountsEachSituationOnce) {
  const std::vector<json> lista = {fatura("1", "paid"),    fatura("2", "pending"), fatura("3", "waiting"),
                                   fatura("4", "expired"), fatura("5", "Paid"),    {{"id", 6}}};
  const auto n = faturas::contarFaturas(lista);
  EXPECT_EQ(n.at(AbaFatura::todas), 6u);
  EXPECT_EQ(n.at(AbaFatura::aguardando), 2u);
  EXPECT_EQ(n.at(AbaFatura::pagas), 1u);
  EXPECT_EQ(n.at(AbaFatura::vencidas), 1u);
  const auto aguardando = faturas::filtrarFaturas(lista, AbaFatura::aguardando);
  ASSERT_EQ(aguardando.size(), 2u);
  EXPECT_EQ(aguardando[0]["id"], "2");
  EXPECT_EQ(aguardando[1]["id"], "3");
  EXPECT_EQ(faturas::situacao("Paid").rotulo, "Paid");
  EXPECT_EQ(faturas::situacao("waiting").rotulo, "aguardando");
  EXPECT_EQ(faturas::situacao("waiting").cor, faturas::situacao("pending").cor);
  EXPECT_NE(faturas::situacao("paid").cor, faturas::situacao("pending").cor);
}

} // namespace
