// The usage page on screen over the fake account service: failures before
// any figures, signed out, loads answered out of order, the range picker,
// redemptions, the three tabs drawn from a given map, and the tray's road.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/bandeja/inicio_da_bandeja.hpp"
#include "app/estado/app_state.hpp"
#include "base/texto.hpp"
#include "core/contexto_conta_api/contexto_conta_api.hpp"
#include "inicio/arranque_privado.hpp"
#include "rede/llm_exception.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/comum/laco.hpp"
#include "tests/comum/navegador_de_teste.hpp"
#include "tests/fakes/servico_de_conta.hpp"
#include "tests/fakes/uso_na_conta.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "textos/idioma.hpp"
#include "ui/dialogos/faixa_de_datas.hpp"
#include "ui/uso/contas_do_uso.hpp"
#include "ui/uso/uso_page.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace teste_uso_page {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

constexpr const char* kChave = "chave-da-ana";

class UsoPageTeste : public teste::EstadoTeste {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }

  void SetUp() override {
    teste::EstadoTeste::SetUp();
    zerezi::Idioma::aplicar("pt");
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), 1000, 900);
    sobreposicao = gtk_overlay_new();
    gtk_container_add(GTK_CONTAINER(janela), sobreposicao);
    navegador = std::make_unique<teste::NavegadorDeTeste>(GTK_WINDOW(janela));
    zerezi::Navegador::definirRaiz(navegador.get());
    zerezi::ContextoDaContaApi::definirLeitor([this] { return contaDoEstado(); });
    entrarComo("ana", "Ana", "ana@exemplo.com");
  }

  void TearDown() override {
    for (const char* d : {"faixa-de-datas", "uso-confirmar-redefinicao"})
      while (GtkWidget* w = teste::janelaChamada(d)) gtk_widget_destroy(w);
    zerezi::Navegador::definirRaiz(nullptr);
    navegador.reset();
    gtk_widget_destroy(janela);
    teste::esvaziar();
    zerezi::ContextoDaContaApi::definirLeitor({});
    teste::EstadoTeste::TearDown();
  }

  void abrir(const std::optional<std::string>& chave = kChave) {
    if (chave) adicionarProvedorDaConta(servico.endereco(), *chave);
    pagina = zerezi::UsoPage::criar(*estado);
    mostrar();
  }
  void mostrar() {
    gtk_container_add(GTK_CONTAINER(sobreposicao), pagina);
    gtk_widget_show_all(janela);
  }
  bool carregou() {
    return teste::esperarAte([&] { return w("uso-abas") != nullptr; });
  }
  // Waits for `n` usage reads to have been answered and drawn.
  bool leu(std::size_t n) {
    return teste::esperarAte([&] { return usoNaConta.leituras().size() >= n && w("uso-abas") != nullptr; }) &&
           (teste::esvaziar(), true);
  }

  GtkWidget* w(const std::string& nome) const { return pagina ? teste::achar(pagina, nome) : nullptr; }
  std::string texto(const std::string& nome) const { return teste::textoDe(w(nome)); }
  std::string em(const std::string& caixa, const std::string& nome) const {
    GtkWidget* c = w(caixa);
    return c ? teste::textoDe(teste::achar(c, nome)) : "";
  }
  void clicar(GtkWidget* b) {
    ASSERT_NE(b, nullptr);
    gtk_button_clicked(GTK_BUTTON(b));
  }
  GtkWidget* dialogo(const char* nome) {
    GtkWidget* d = nullptr;
    teste::esperarAte([&] { return (d = teste::janelaChamada(nome)) && gtk_widget_get_visible(d); });
    return d;
  }
  void mostrarAba(const char* nome) {
    gtk_stack_set_visible_child_name(GTK_STACK(w("uso-abas")), nome);
    teste::esvaziar();
  }

  fakes::ServicoDeConta servico;
  fakes::UsoNaConta usoNaConta{servico, kChave};
  std::unique_ptr<teste::NavegadorDeTeste> navegador;
  GtkWidget* janela = nullptr;
  GtkWidget* sobreposicao = nullptr;
  GtkWidget* pagina = nullptr;
};

json mapaBasico(int dias = 40) {
  json m = fakes::UsoNaConta::series(dias, 2, 1000);
  m["hoje"] = {{"tokens", 1500}, {"limite_tokens", 2000}};
  return m;
}

TEST_F(UsoPageTeste, AFailedFirstLoadShowsOnlyItsMessage) {
  usoNaConta.falharLeituras(429, "daily_limit_reached", "Limite diário atingido.");
  abrir();
  ASSERT_TRUE(teste::esperarAte([&] { return w("uso-erro") != nullptr; }));
  const std::string esperado = base::semPrefixoDeExcecao(
      zerezi::LlmException::http(429, R"({"error":{"type":"daily_limit_reached","message":"Limite diário atingido."}})")
          .what());
  EXPECT_EQ(texto("uso-erro"), esperado);
  EXPECT_EQ(w("uso-abas"), nullptr);
  EXPECT_EQ(w("uso-janelas"), nullptr);
  EXPECT_FALSE(gtk_widget_get_visible(w("uso-atualizar"))) << "no refresh before any figures";
  ASSERT_EQ(usoNaConta.leituras().size(), 1u);
  EXPECT_EQ(usoNaConta.leituras()[0].dias, "7") << "the page opens on the week";
}

TEST_F(UsoPageTeste, AnotherKeyIsRefusedAndNoAccountAsksToSignIn) {
  abrir("chave-de-outra-pessoa");
  ASSERT_TRUE(teste::esperarAte([&] { return w("uso-erro") != nullptr; }));
  EXPECT_EQ(usoNaConta.recusas(), 1);
  EXPECT_EQ(w("uso-abas"), nullptr);
  gtk_widget_destroy(pagina);

  estado->providers.clear();
  abrir(std::nullopt);
  ASSERT_TRUE(teste::esperarAte([&] { return w("uso-erro") != nullptr; }));
  EXPECT_EQ(texto("uso-erro"), "Entre na sua conta para ver o seu uso.");
  EXPECT_EQ(usoNaConta.recusas(), 1) << "nothing was asked";
}

TEST_F(UsoPageTeste, AnOlderAnswerDoesNotReplaceANewerOne) {
  usoNaConta.uso(mapaBasico());
  abrir();
  ASSERT_TRUE(leu(1));
  usoNaConta.atrasarProximaLeitura(700ms, "resposta antiga");
  clicar(w("uso-janela-mes"));
  ASSERT_TRUE(teste::esperarAte([&] { return usoNaConta.leituras().size() == 2; }));
  clicar(w("uso-janela-dia"));
  ASSERT_TRUE(leu(3));
  ASSERT_TRUE(teste::esperarAte([&] { return em("uso-tokens-da-janela", "valor") == "1,0 mil"; }));
  // Past the older answer's arrival: it changed nothing.
  const gint64 depois = g_get_monotonic_time() + 1200 * 1000;
  teste::esperarAte([&] { return g_get_monotonic_time() > depois; }, 3s);
  EXPECT_EQ(w("uso-aviso"), nullptr);
  EXPECT_EQ(em("uso-tokens-da-janela", "valor"), "1,0 mil");
  EXPECT_EQ(em("uso-tokens-da-janela", "rotulo"), "tokens · hoje");
  EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(w("uso-janela-dia"))));
  const auto l = usoNaConta.leituras();
  EXPECT_EQ(l[1].dias, "30");
  EXPECT_EQ(l[2].dias, "1");

  // The chip already chosen loads again; a later failure keeps the figures.
  usoNaConta.falharLeituras(500, "", "Falha no servidor.");
  clicar(w("uso-janela-dia"));
  ASSERT_TRUE(leu(4));
  EXPECT_NE(w("uso-abas"), nullptr);
  EXPECT_EQ(w("uso-erro"), nullptr);
  // F5 and Ctrl+R load again too; a plain R does not.
  auto tecla = [&](guint valor, GdkModifierType estado) {
    GdkEvent* e = gdk_event_new(GDK_KEY_PRESS);
    e->key.keyval = valor;
    e->key.state = estado;
    e->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(janela)));
    gtk_widget_event(pagina, e);
    gdk_event_free(e);
  };
  tecla(GDK_KEY_F5, GdkModifierType(0));
  EXPECT_TRUE(leu(5));
  tecla(GDK_KEY_r, GdkModifierType(0));
  tecla(GDK_KEY_r, GDK_CONTROL_MASK);
  EXPECT_TRUE(leu(6));
  teste::esvaziar();
  EXPECT_EQ(usoNaConta.leituras().size(), 6u);
}

TEST_F(UsoPageTeste, AnswersForAClosedPageOrAnotherAccountAreDropped) {
  usoNaConta.uso(mapaBasico());
  usoNaConta.atrasarProximaLeitura(300ms);
  abrir();
  ASSERT_TRUE(teste::esperarAte([&] { return usoNaConta.leituras().size() == 1; }));
  // Another account signs in while the answer is on its way.
  entrarComo("bia", "Bia", "bia@exemplo.com");
  const gint64 depois = g_get_monotonic_time() + 700 * 1000;
  teste::esperarAte([&] { return g_get_monotonic_time() > depois; }, 3s);
  EXPECT_EQ(w("uso-abas"), nullptr) << "Ana's figures are not shown to Bia";
  EXPECT_NE(w("uso-carregando"), nullptr);
  gtk_widget_destroy(pagina);
  pagina = nullptr;

  // Closed while its answer is on its way: nothing is touched afterwards.
  usoNaConta.atrasarProximaLeitura(300ms);
  abrir(std::nullopt);
  ASSERT_TRUE(teste::esperarAte([&] { return usoNaConta.leituras().size() == 2; }));
  gtk_widget_destroy(pagina);
  pagina = nullptr;
  const gint64 fim = g_get_monotonic_time() + 700 * 1000;
  EXPECT_TRUE(teste::esperarAte([&] { return g_get_monotonic_time() > fim; }, 3s));
}

TEST_F(UsoPageTeste, TheRangePickerAsksForTheChosenDays) {
  usoNaConta.uso(mapaBasico());
  abrir();
  ASSERT_TRUE(leu(1));
  EXPECT_EQ(texto("uso-janela-personalizado"), "Personalizado");

  // Cancelled: nothing changes, nothing is asked.
  clicar(w("uso-janela-personalizado"));
  GtkWidget* d = dialogo("faixa-de-datas");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(teste::textoDe(teste::achar(d, "faixa-ajuda")), "Escolha o período");
  clicar(teste::achar(d, "faixa-cancelar"));
  teste::esvaziar();
  EXPECT_EQ(usoNaConta.leituras().size(), 1u);
  EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(w("uso-janela-semana"))));

  clicar(w("uso-janela-personalizado"));
  d = dialogo("faixa-de-datas");
  ASSERT_NE(d, nullptr);
  GtkWidget* inicio = teste::achar(d, "faixa-inicio");
  GtkWidget* fim = teste::achar(d, "faixa-fim");
  GtkWidget* ok = teste::achar(d, "faixa-ok");
  auto escolher = [](GtkWidget* c, const zerezi::uso::Dia& dia) {
    zerezi::gtk::mostrarDiaNoCalendario(c, dia.ano, dia.mes, dia.dia);
  };
  const auto hoje = zerezi::uso::hoje();
  const auto de = zerezi::uso::diaDeslocado(hoje, -9 * 86400), ate = zerezi::uso::diaDeslocado(hoje, -3 * 86400);
  // More than a year back and an end before the start are refused.
  escolher(inicio, zerezi::uso::diaDeslocado(hoje, -400 * 86400));
  EXPECT_FALSE(gtk_widget_get_sensitive(ok));
  EXPECT_TRUE(gtk_widget_get_visible(teste::achar(d, "faixa-aviso")));
  escolher(inicio, ate);
  escolher(fim, de);
  EXPECT_FALSE(gtk_widget_get_sensitive(ok));
  escolher(fim, zerezi::uso::diaDeslocado(hoje, 86400));
  EXPECT_FALSE(gtk_widget_get_sensitive(ok)) << "tomorrow is past the last day";
  escolher(inicio, de);
  escolher(fim, ate);
  ASSERT_TRUE(gtk_widget_get_sensitive(ok));
  clicar(ok);
  ASSERT_TRUE(leu(2));
  const auto l = usoNaConta.leituras().back();
  EXPECT_EQ(l.de, zerezi::uso::chaveDoDia(de));
  EXPECT_EQ(l.ate, zerezi::uso::chaveDoDia(ate));
  EXPECT_FALSE(l.dias);
  ASSERT_TRUE(teste::esperarAte([&] { return texto("uso-janela-personalizado") != "Personalizado"; }));
  EXPECT_NE(texto("uso-janela-personalizado").find(" – "), std::string::npos);
  EXPECT_EQ(em("uso-respostas-da-janela", "valor"), "14") << "seven days of two answers";
  EXPECT_EQ(em("uso-respostas-da-janela", "rotulo"), "respostas · 7 dias");

  // Another window asks by days again; the range is kept for the picker.
  clicar(w("uso-janela-mes"));
  ASSERT_TRUE(leu(3));
  EXPECT_EQ(usoNaConta.leituras().back().dias, "30");
  clicar(w("uso-janela-personalizado"));
  d = dialogo("faixa-de-datas");
  ASSERT_NE(d, nullptr);
  auto escolha = zerezi::dialogos::faixaEscolhida(d);
  ASSERT_TRUE(escolha);
  EXPECT_EQ(escolha->inicio, (zerezi::dialogos::DiaDoCalendario{de.ano, de.mes, de.dia}));
  clicar(teste::achar(d, "faixa-cancelar"));
}

TEST_F(UsoPageTeste, ARedemptionConfirmsRedeemsAndReloads) {
  usoNaConta.uso(mapaBasico());
  usoNaConta.redefinicao("r1", "disponivel", 1767225600);
  usoNaConta.redefinicao("r-velha", "usada", 1767225600);
  usoNaConta.redefinicao("r2", "disponivel", 0);
  abrir();
  ASSERT_TRUE(leu(1));
  EXPECT_NE(w("uso-redefinicao-r1"), nullptr);
  EXPECT_EQ(w("uso-redefinicao-r-velha"), nullptr) << "only available resets are listed";
  EXPECT_EQ(teste::textoDe(teste::achar(w("uso-redefinicao-r2"), "uso-expira")), "Expira em —");

  // Cancelled: nothing is sent.
  clicar(teste::achar(w("uso-redefinicao-r1"), "uso-usar-redefinicao"));
  GtkWidget* d = dialogo("uso-confirmar-redefinicao");
  ASSERT_NE(d, nullptr);
  clicar(teste::achar(d, "uso-redefinicao-cancelar"));
  teste::esvaziar();
  EXPECT_TRUE(usoNaConta.redencoes().empty());

  usoNaConta.atrasarProximaLeitura(300ms);
  clicar(teste::achar(w("uso-redefinicao-r1"), "uso-usar-redefinicao"));
  d = dialogo("uso-confirmar-redefinicao");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(teste::textoDe(teste::achar(d, "dialogo-titulo")), "Usar redefinição completa?");
  clicar(teste::achar(d, "uso-redefinicao-sim"));
  ASSERT_TRUE(teste::esperarAte([&] { return teste::mostraAviso(janela, "Limites redefinidos com sucesso."); }));
  // While it reloads every redeem button waits.
  GtkWidget* outro = teste::achar(w("uso-redefinicao-r2"), "uso-usar-redefinicao");
  EXPECT_FALSE(gtk_widget_get_sensitive(outro));
  ASSERT_TRUE(leu(2));
  ASSERT_TRUE(teste::esperarAte([&] { return w("uso-redefinicao-r1") == nullptr; }));
  EXPECT_EQ(usoNaConta.redencoes(), std::vector<std::string>{"r1"});
  EXPECT_EQ(usoNaConta.estadoDaRedefinicao("r1"), "usada");
  ASSERT_TRUE(teste::esperarAte(
      [&] { return gtk_widget_get_sensitive(teste::achar(w("uso-redefinicao-r2"), "uso-usar-redefinicao")); }));
}

TEST_F(UsoPageTeste, AFailedRedemptionSaysWhyAndDoesNotReload) {
  usoNaConta.uso(mapaBasico());
  usoNaConta.redefinicao("r1");
  abrir();
  ASSERT_TRUE(leu(1));
  usoNaConta.falharRedencao(409, "Esta redefinição já foi usada.");
  clicar(teste::achar(w("uso-redefinicao-r1"), "uso-usar-redefinicao"));
  GtkWidget* d = dialogo("uso-confirmar-redefinicao");
  ASSERT_NE(d, nullptr);
  clicar(teste::achar(d, "uso-redefinicao-sim"));
  const std::string esperado = base::semPrefixoDeExcecao(
      zerezi::LlmException::http(409, R"({"error":{"message":"Esta redefinição já foi usada."}})").what());
  ASSERT_TRUE(teste::esperarAte([&] { return teste::mostraAviso(janela, esperado); }));
  ASSERT_TRUE(teste::esperarAte(
      [&] { return gtk_widget_get_sensitive(teste::achar(w("uso-redefinicao-r1"), "uso-usar-redefinicao")); }));
  EXPECT_EQ(usoNaConta.leituras().size(), 1u);
  EXPECT_EQ(usoNaConta.redencoes(), std::vector<std::string>{"r1"});
}

// A map as the service sent it for a week.
const char* kGravado = R"({
  "aviso": "Manutenção no domingo.",
  "hoje": {"tokens": 1500, "limite_tokens": 2000, "tokens_entrada": 1200, "tokens_saida": 300},
  "semana": {"tokens": 9000},
  "mes_tokens": {"tokens": 20000, "limite_tokens": 20000},
  "ilimitado": false,
  "reinicia": {"dia_em": 18720, "mes_em": 259200},
  "creditos": {"saldo_centavos": 4590},
  "externo": {"isento": false, "chamadas": 7, "limite": 5},
  "serie": [{"dia": "2026-03-01", "respostas": 3}, {"dia": "2026-03-02", "respostas": 0}],
  "serie_tokens": [{"dia": "2026-03-01", "total": 1200}, {"dia": "2026-03-02", "total": 300}],
  "mes": 120, "total": 4000,
  "modelos_tokens": [
    {"nome": "Claude Sonnet", "provedor": "anthropic", "total": 3000, "entrada": 2500, "saida": 500, "chamadas": 3,
     "custo_centavos": 7000, "cobrado_centavos": 0},
    {"nome": "4o-mini", "total": 1000, "entrada": 900, "saida": 100, "chamadas": 0,
     "custo_centavos": 3000, "cobrado_centavos": 0}],
  "modelos": [{"nome": "Claude Sonnet", "respostas": 3}],
  "automacoes": [{"tipo": "atendimento", "nome": "Atendente", "icone": "operador", "respostas": 4},
                 {"tipo": "aviso", "nome": "Avisos", "respostas": 1}],
  "periodo": {"dias": 30, "personalizado": false}
})";

TEST_F(UsoPageTeste, TheThreeTabsFromAGivenMap) {
  adicionarProvedorDaConta(servico.endereco(), kChave);
  pagina = zerezi::UsoPage::criar(*estado, json::parse(kGravado));
  mostrar();
  ASSERT_TRUE(carregou());

  EXPECT_EQ(em("uso-aviso", "faixa-texto"), "Manutenção no domingo.");
  EXPECT_EQ(em("uso-creditos", "valor"), "R$ 45,90");
  EXPECT_EQ(em("uso-api", "valor"), "0 / 5") << "7 of 5 calls used";
  EXPECT_EQ(em("uso-medidor-hoje", "medidor-linha"), "75% · 500 tokens restantes");
  EXPECT_EQ(em("uso-medidor-hoje", "medidor-detalhe"), "1,2 mil entrada · 300 saída");
  EXPECT_EQ(em("uso-medidor-hoje", "medidor-reinicia"), "Reinicia em 5h 12min");
  EXPECT_EQ(em("uso-medidor-semana", "medidor-linha"), "tokens · sem teto");
  EXPECT_EQ(em("uso-medidor-mes", "medidor-valor"), "20000 / 20000");
  EXPECT_EQ(em("uso-medidor-mes", "medidor-reinicia"), "Reinicia em 3 dias");
  EXPECT_EQ(em("uso-medidor-api", "medidor-linha"), "100% · 0 chamadas restantes");
  EXPECT_EQ(w("uso-redefinicoes"), nullptr) << "no resets, no section";
  EXPECT_EQ(em("uso-tokens-da-janela", "valor"), "1,5 mil");
  EXPECT_EQ(texto("uso-nota-dos-dias"),
            "O detalhe por dia existe para os últimos 2 dias; os totais do mês vêm inteiros do servidor.");
  EXPECT_EQ(em("uso-barras-tokens", "barras-fim"), "hoje");
  EXPECT_EQ(em("uso-total", "valor"), "4000");

  mostrarAba("modelos");
  EXPECT_EQ(texto("uso-titulo-tokens"), "RANKING POR TOKEN (30 dias)");
  GtkWidget* modelos = w("uso-aba-modelos");
  const auto detalhes = teste::todos(modelos, [](GtkWidget* x) {
    return g_strcmp0(gtk_widget_get_name(x), "uso-ranking-detalhe") == 0;
  });
  ASSERT_EQ(detalhes.size(), 5u);
  EXPECT_EQ(teste::textoDe(detalhes[0]), "anthropic · 2,5 mil entrada · 500 saída · 3 chamadas");
  EXPECT_EQ(teste::textoDe(detalhes[1]), "900 entrada · 100 saída") << "no calls part with 0 calls";
  EXPECT_EQ(teste::textoDe(detalhes[3]), "atendimento automático · respostas");
  EXPECT_EQ(teste::textoDe(detalhes[4]), "avisos do sistema · respostas");
  EXPECT_NE(w("uso-titulo-automacoes"), nullptr);

  mostrarAba("custos");
  EXPECT_EQ(em("uso-media-dia", "valor"), "R$ 3,33") << "10,000 cents over 30 days";
  EXPECT_EQ(em("uso-media-modelo", "valor"), "R$ 50,00");
  EXPECT_EQ(em("uso-valor-do-consumo", "valor"), "R$ 100,00");
  EXPECT_EQ(em("uso-cobrado", "valor"), "R$ 0,00");
  EXPECT_EQ(em("uso-cobranca", "faixa-texto"), "O seu plano está cobrindo este consumo — nada foi cobrado.");
  EXPECT_EQ(texto("uso-titulo-por-modelo"), "POR MODELO (30 dias)");

  // Given figures are cut again, never asked for.
  clicar(w("uso-janela-dia"));
  ASSERT_TRUE(teste::esperarAte([&] { return em("uso-tokens-da-janela", "valor") == "300"; }));
  EXPECT_TRUE(usoNaConta.leituras().empty());
  EXPECT_TRUE(servico.pedidos().empty());
}

// A year of days is drawn in the width the page has: the page never asks
// for more width than a narrow window gives it.
TEST_F(UsoPageTeste, AYearOfDaysFitsTheWindowsWidth) {
  adicionarProvedorDaConta(servico.endereco(), kChave);
  json mapa = fakes::UsoNaConta::series(365, 120000, 12345678);
  mapa["hoje"] = {{"tokens", 1500}, {"limite_tokens", 2000}};
  pagina = zerezi::UsoPage::criar(*estado, mapa);
  mostrar();
  ASSERT_TRUE(carregou());
  clicar(w("uso-janela-mes"));
  teste::esvaziar();
  int minima = 0, natural = 0;
  gtk_widget_get_preferred_width(pagina, &minima, &natural);
  EXPECT_LT(minima, 700) << "the day bars must not widen the page";
  ASSERT_NE(w("uso-barras-tokens"), nullptr);
  EXPECT_NE(teste::achar(w("uso-barras-tokens"), "barras-do-dia"), nullptr);
}

TEST_F(UsoPageTeste, TheTraysUsageEntryOpensThePageWithItsTabs) {
  usoNaConta.exemplos();
  adicionarProvedorDaConta(servico.endereco(), kChave);
  zerezi::Navegador::definirRaiz(nullptr);
  teste::NavegadorQueGuarda nav(GTK_WINDOW(janela));
  zerezi::Navegador::definirRaiz(&nav);
  zerezi::ganchosDaBandeja().layoutEmUso = [] { return false; };

  // Start-up's own entry: the page over the process's state, which has no
  // account here.
  zerezi::arranque::instalarDialogosDosServicos();
  zerezi::_abrirUsoDaBandeja();
  ASSERT_EQ(nav.empilhadas.size(), 1u);
  pagina = nav.empilhadas[0];
  EXPECT_STREQ(gtk_widget_get_name(pagina), "uso_page");
  mostrar();
  ASSERT_TRUE(teste::esperarAte([&] { return w("uso-erro") != nullptr; }));
  EXPECT_EQ(texto("uso-erro"), "Entre na sua conta para ver o seu uso.");
  gtk_container_remove(GTK_CONTAINER(sobreposicao), pagina);
  gtk_widget_destroy(pagina);

  // The same entry over the signed-in account of this test.
  zerezi::ganchosDaBandeja().criarPaginaDeUso = [this] { return zerezi::UsoPage::criar(*estado); };
  zerezi::_abrirUsoDaBandeja();
  ASSERT_EQ(nav.empilhadas.size(), 2u);
  pagina = nav.empilhadas[1];
  mostrar();
  ASSERT_TRUE(carregou()) << texto("uso-erro");
  // The tab bar's buttons, in the order of the tabs, as a person clicks them.
  GList* botoes = gtk_container_get_children(GTK_CONTAINER(w("uso-seletor-de-abas")));
  ASSERT_EQ(g_list_length(botoes), 3u);
  const char* abas[] = {"custos", "modelos", "resumo"};
  for (const char* aba : abas) {
    const int i = aba == std::string("resumo") ? 0 : aba == std::string("modelos") ? 1 : 2;
    gtk_button_clicked(GTK_BUTTON(g_list_nth_data(botoes, static_cast<guint>(i))));
    teste::esvaziar();
    EXPECT_STREQ(gtk_stack_get_visible_child_name(GTK_STACK(w("uso-abas"))), aba);
  }
  g_list_free(botoes);
  EXPECT_NE(w("uso-redefinicao-r-exemplo-1"), nullptr);
  EXPECT_NE(w("uso-titulo-automacoes"), nullptr);
  zerezi::ganchosDaBandeja().criarPaginaDeUso = nullptr;
  zerezi::ganchosDaBandeja().layoutEmUso = nullptr;
  zerezi::Navegador::definirRaiz(nullptr);
  gtk_container_remove(GTK_CONTAINER(sobreposicao), pagina);
  pagina = nullptr;
}

} // namespace
} // namespace teste_uso_page
