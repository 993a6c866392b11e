// The account sheet on screen against the fake account service: its tabs
// drawn from the record, each change as one request followed by a fresh
// read, refusals, failed and late reads, and the password kept out of logs
// and notices.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <regex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/contexto_conta_api/contexto_conta_api.hpp"
#include "sync/zi_vidu.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/comum/laco.hpp"
#include "tests/comum/linhas_do_log.hpp"
#include "tests/fakes/ficha_admin_na_conta.hpp"
#include "tests/fakes/servico_de_conta.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "textos/idioma.hpp"
#include "ui/admin_account_sheet/ficha_conta.hpp"

namespace teste_ficha_conta {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

constexpr const char* kEquipe = "chave-da-equipe";

json contaDaAna() {
  return json::parse(R"({"id": "u-1", "nome": "Ana Souza", "email": "ana@exemplo.com", "papel": "user",
                         "plano": {"nome": "Pro"}, "creditos": {"saldo_centavos": 500},
                         "brenlo_coder": {"liberado": false}})");
}

class FichaConta : public teste::EstadoTeste {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }

  void SetUp() override {
    teste::EstadoTeste::SetUp();
    zerezi::Idioma::aplicar("pt");
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), 960, 820);
    sobreposicao = gtk_overlay_new();
    gtk_container_add(GTK_CONTAINER(janela), sobreposicao);
    zerezi::ContextoDaContaApi::definirLeitor([this] { return contaDoEstado(); });
    entrarComo("ana-admin", "Ana", "ana@zerezi.exemplo");
    ficha.conta(contaDaAna());
  }

  void TearDown() override {
    for (const char* d : {"ficha-confirmar", "ficha-dialogo-credito", "ficha-dialogo-senha", "ficha-dialogo-aviso",
                          "ficha-dialogo-redefinicoes", "ficha-dialogo-uso-livre", "ficha-dialogo-isencao"})
      while (GtkWidget* w = teste::janelaChamada(d)) gtk_widget_destroy(w);
    gtk_widget_destroy(janela);
    teste::esvaziar();
    zerezi::ContextoDaContaApi::definirLeitor({});
    teste::EstadoTeste::TearDown();
  }

  // The sheet over `registro`, acting with the key `chave`.
  void abrir(const json& registro, const std::string& chave = kEquipe) {
    zerezi::ZiVidu cliente(servico.endereco(), chave);
    folha = zerezi::FichaConta(*estado, registro, cliente, [this] { ++fechamentos; });
    gtk_container_add(GTK_CONTAINER(sobreposicao), folha);
    gtk_widget_show_all(janela);
    teste::esvaziar();
  }

  GtkWidget* w(const std::string& nome) const { return teste::achar(folha, nome); }
  std::string texto(const std::string& nome) const { return teste::textoDe(w(nome)); }
  std::string textoEm(const std::string& lugar, const std::string& nome) const {
    GtkWidget* l = w(lugar);
    return l ? teste::textoDe(teste::achar(l, nome)) : "<no " + lugar + ">";
  }
  void aba(int n) {
    gtk_notebook_set_current_page(GTK_NOTEBOOK(w("ficha-abas")), n - 1);
    teste::esvaziar();
  }
  void clicar(const std::string& nome) {
    GtkWidget* b = w(nome);
    ASSERT_NE(b, nullptr) << nome;
    gtk_button_clicked(GTK_BUTTON(b));
  }
  GtkWidget* dialogo(const char* nome) {
    GtkWidget* d = nullptr;
    teste::esperarAte([&] { return (d = teste::janelaChamada(nome)) && gtk_widget_get_visible(d); });
    return d;
  }
  // Answers the open dialog `nome` with its "Confirmar"-side button or "Cancelar".
  void responder(const char* nome, bool sim) {
    GtkWidget* d = dialogo(nome);
    ASSERT_NE(d, nullptr) << nome;
    gtk_button_clicked(GTK_BUTTON(teste::achar(d, sim ? "dialogo-botao-confirmar" : "dialogo-botao-cancelar")));
  }
  void escrever(GtkWidget* d, const std::string& campo, const std::string& valor) {
    GtkWidget* c = teste::achar(d, campo);
    ASSERT_NE(c, nullptr) << campo;
    if (GTK_IS_ENTRY(c))
      gtk_entry_set_text(GTK_ENTRY(c), valor.c_str());
    else
      gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(c)), valor.c_str(), -1);
  }
  bool aviso(const std::string& t) {
    return teste::esperarAte([&] { return teste::mostraAviso(janela, t); });
  }
  int adminGets() const {
    int n = 0;
    for (const auto& p : servico.pedidos()) n += p.metodo == "GET" && p.caminho.rfind("/zu/admin/users/u-1", 0) == 0 &&
                                                 p.caminho == "/zu/admin/users/u-1";
    return n;
  }

  // Adds credits from the actions tab, answering every question with yes.
  void creditar(const std::string& valor, const std::string& motivo, bool presente = false) {
    aba(7);
    clicar("ficha-acao-creditar");
    GtkWidget* d = dialogo("ficha-dialogo-credito");
    ASSERT_NE(d, nullptr);
    if (presente) gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(teste::achar(d, "ficha-credito-presente")), TRUE);
    escrever(d, "ficha-credito-valor", valor);
    escrever(d, "ficha-credito-motivo", motivo);
    teste::fotografar(d, "ZEREZI_FOTOS", "ficha-dialogo-credito.png");
    responder("ficha-dialogo-credito", true);
  }

  fakes::ServicoDeConta servico;
  fakes::FichaAdminNaConta ficha{servico, {kEquipe}};
  GtkWidget* janela = nullptr;
  GtkWidget* sobreposicao = nullptr;
  GtkWidget* folha = nullptr;
  int fechamentos = 0;
};

// The road a staff member takes: the actions tab, credits, the dialog, the
// confirmation, then the sheet drawn from the service's fresh record.
TEST_F(FichaConta, CreditsAreSentOnceAndTheFreshRecordIsDrawn) {
  abrir(contaDaAna());
  EXPECT_EQ(texto("ficha-nome"), "Ana Souza");
  aba(3);
  EXPECT_EQ(texto("ficha-creditos"), "R$ 5,00");
  teste::fotografar(janela, "ZEREZI_FOTOS", "ficha-plano.png");

  creditar("1.000,50", "  compra em dobro  ", true);
  GtkWidget* c = dialogo("ficha-confirmar");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(teste::textoDe(teste::achar(c, "dialogo-texto")), "Ana Souza · R$ 1.000,50 · presente.");
  responder("ficha-confirmar", true);
  ASSERT_TRUE(aviso("Feito. A pessoa foi avisada na caixa dela."));

  const auto ajustes = ficha.ajustes();
  ASSERT_EQ(ajustes.size(), 1u);
  json corpo = ajustes[0].corpo;
  const std::string id = corpo.value("request_id", "");
  EXPECT_TRUE(std::regex_match(id, std::regex("credito-[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
      << id;
  corpo.erase("request_id");
  EXPECT_EQ(corpo, json::parse(R"({"acao": "creditar", "valor": "1.000,50", "tipo": "presente",
                                   "creditos": "1.000,50", "motivo": "compra em dobro"})"));
  aba(3);
  EXPECT_TRUE(teste::esperarAte([&] { return texto("ficha-creditos") == "R$ 1.005,50"; })) << texto("ficha-creditos");
  EXPECT_EQ(gtk_notebook_get_current_page(GTK_NOTEBOOK(w("ficha-abas"))), 2) << "a redraw keeps the chosen tab";

  // A second credit carries an id of its own.
  creditar("10", "ajuste");
  responder("ficha-confirmar", true);
  ASSERT_TRUE(teste::esperarAte([&] { return ficha.ajustes().size() == 2; }));
  EXPECT_NE(ficha.ajustes()[1].corpo.value("request_id", ""), id);
  EXPECT_EQ(ficha.ajustes()[1].corpo.value("tipo", ""), "correcao");
}

TEST_F(FichaConta, CancellingADialogOrItsConfirmationSendsNothing) {
  abrir(contaDaAna());
  aba(7);
  clicar("ficha-acao-creditar");
  responder("ficha-dialogo-credito", false);
  creditar("20", "motivo bom");
  responder("ficha-confirmar", false);
  clicar("ficha-acao-suspensao");
  responder("ficha-confirmar", false);
  clicar("ficha-acao-aviso");
  GtkWidget* d = dialogo("ficha-dialogo-aviso");
  escrever(d, "ficha-aviso-texto", "ok");
  responder("ficha-dialogo-aviso", true); // too short once trimmed: dropped
  teste::esvaziar(300ms);
  EXPECT_TRUE(ficha.ajustes().empty());
  EXPECT_EQ(adminGets(), 0);
}

TEST_F(FichaConta, ASheetClosedBeforeTheAnswerSendsNothing) {
  abrir(contaDaAna());
  aba(7);
  clicar("ficha-acao-suspensao");
  ASSERT_NE(dialogo("ficha-confirmar"), nullptr);
  gtk_widget_destroy(folha);
  responder("ficha-confirmar", true);
  teste::esvaziar(300ms);
  EXPECT_TRUE(ficha.ajustes().empty());
  EXPECT_EQ(adminGets(), 0);
}

TEST_F(FichaConta, AWrongEntryIsRefusedWithItsRuleAndNothingIsSent) {
  abrir(contaDaAna());
  aba(7);
  clicar("ficha-acao-redefinicoes");
  GtkWidget* d = dialogo("ficha-dialogo-redefinicoes");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(gtk_entry_get_text(GTK_ENTRY(teste::achar(d, "ficha-redefinicoes-quantidade"))), std::string("1"));
  EXPECT_EQ(gtk_entry_get_text(GTK_ENTRY(teste::achar(d, "ficha-redefinicoes-motivo"))), std::string("Presente da Tamsel"));
  escrever(d, "ficha-redefinicoes-quantidade", "21");
  responder("ficha-dialogo-redefinicoes", true);
  EXPECT_TRUE(aviso("Informe quantidade de 1 a 20 e validade de 1 a 365 dias."));
  EXPECT_EQ(teste::janelaChamada("ficha-confirmar"), nullptr);
  EXPECT_TRUE(ficha.ajustes().empty());

  // The same gift within bounds: the validity travels as a number.
  clicar("ficha-acao-redefinicoes");
  d = dialogo("ficha-dialogo-redefinicoes");
  escrever(d, "ficha-redefinicoes-quantidade", " 20 ");
  escrever(d, "ficha-redefinicoes-validade", "365");
  responder("ficha-dialogo-redefinicoes", true);
  EXPECT_EQ(teste::textoDe(teste::achar(dialogo("ficha-confirmar"), "dialogo-texto")),
            "20 × Redefinições completas · 365 dias");
  responder("ficha-confirmar", true);
  ASSERT_TRUE(aviso("Feito. A pessoa foi avisada na caixa dela."));
  ASSERT_EQ(ficha.ajustes().size(), 1u);
  json corpo = ficha.ajustes()[0].corpo;
  EXPECT_TRUE(std::regex_match(corpo.value("request_id", ""),
                               std::regex("reset-uso-[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
      << corpo.dump();
  corpo.erase("request_id");
  EXPECT_EQ(corpo, json::parse(R"({"acao": "presente_reset_uso", "valor": "20", "validade_dias": 365,
                                   "motivo": "Presente da Tamsel"})"));
  aba(2);
  EXPECT_TRUE(teste::esperarAte([&] { return texto("ficha-redefinicoes") == "20"; }));
}

TEST_F(FichaConta, ARefusedChangeShowsTheServicesTextAndKeepsTheRecord) {
  abrir(contaDaAna());
  ficha.recusarProximoAjuste(422, "Conta em revisão; tente mais tarde.");
  aba(7);
  clicar("ficha-acao-coder");
  responder("ficha-confirmar", true);
  ASSERT_TRUE(aviso("Conta em revisão; tente mais tarde."));
  EXPECT_EQ(adminGets(), 0) << "no fresh read after a refusal";
  EXPECT_EQ(textoEm("ficha-acao-coder", "ficha-acao-titulo"), "Liberar Brenlo Coder");
}

TEST_F(FichaConta, AFailedReadAfterAChangeSaysSoAndKeepsTheOldRecord) {
  abrir(contaDaAna());
  ficha.falharLeituras(1);
  aba(7);
  clicar("ficha-acao-coder");
  responder("ficha-confirmar", true);
  ASSERT_TRUE(aviso("Feito. Atualize a ficha para conferir o novo estado."));
  EXPECT_EQ(ficha.ajustes().size(), 1u);
  EXPECT_EQ(ficha.ajustes()[0].corpo, json::parse(R"({"acao": "brenlo_coder", "valor": "ligar"})"));
  EXPECT_EQ(textoEm("ficha-acao-coder", "ficha-acao-titulo"), "Liberar Brenlo Coder");
  EXPECT_FALSE(teste::mostraAviso(janela, "Feito. A pessoa foi avisada na caixa dela."));
}

// Two changes under way: the older one's read answers last and must not
// draw its older record over the newer one.
TEST_F(FichaConta, AReadThatAnswersLateIsNotDrawnOverANewerOne) {
  abrir(contaDaAna());
  ficha.atrasarLeituras({1500ms, 0ms});
  aba(7);
  clicar("ficha-acao-coder");
  responder("ficha-confirmar", true);
  ASSERT_TRUE(teste::esperarAte([&] { return ficha.leituras() == 1; }));
  clicar("ficha-acao-eco-pralico_produtor");
  responder("ficha-confirmar", true);
  ASSERT_TRUE(teste::esperarAte([&] {
    return textoEm("ficha-acao-eco-pralico_produtor", "ficha-acao-titulo") == "Retirar o selo Pralico Produtor";
  }));
  EXPECT_EQ(textoEm("ficha-acao-coder", "ficha-acao-titulo"), "Brenlo Coder liberado");
  // Until the late read has arrived and been handled: the loop runs meanwhile.
  const auto fim = std::chrono::steady_clock::now() + 1800ms;
  teste::esperarAte([&] { return std::chrono::steady_clock::now() > fim; }, 5s);
  ASSERT_EQ(ficha.leituras(), 2);
  EXPECT_EQ(textoEm("ficha-acao-eco-pralico_produtor", "ficha-acao-titulo"), "Retirar o selo Pralico Produtor");
}

TEST_F(FichaConta, APasswordStaysOutOfTheLogAndTheNoticesAndItsFieldsAreEmptiedOnClose) {
  teste::LinhasDoLog log;
  abrir(contaDaAna());
  aba(7);
  clicar("ficha-acao-senha");
  GtkWidget* d = dialogo("ficha-dialogo-senha");
  ASSERT_NE(d, nullptr);
  GtkWidget* nova = teste::achar(d, "ficha-senha-nova");
  EXPECT_FALSE(gtk_entry_get_visibility(GTK_ENTRY(nova)));
  gtk_button_clicked(GTK_BUTTON(teste::achar(d, "ficha-senha-mostrar")));
  EXPECT_TRUE(gtk_entry_get_visibility(GTK_ENTRY(nova)));
  EXPECT_STREQ(gtk_widget_get_tooltip_text(teste::achar(d, "ficha-senha-mostrar")), "Esconder");

  // Long enough only with its blanks: the dialog stays, with the rule.
  escrever(d, "ficha-senha-nova", "  123456  ");
  escrever(d, "ficha-senha-confirmacao", "  123456  ");
  gtk_button_clicked(GTK_BUTTON(teste::achar(d, "dialogo-botao-confirmar")));
  teste::esvaziar(200ms);
  ASSERT_TRUE(gtk_widget_get_visible(d));
  EXPECT_EQ(teste::textoDe(teste::achar(d, "ficha-senha-regra")),
            "Pelo menos 8 caracteres. A pessoa é avisada na caixa dela.");
  teste::fotografar(d, "ZEREZI_FOTOS", "ficha-dialogo-senha.png");
  escrever(d, "ficha-senha-confirmacao", "outra-coisa");
  escrever(d, "ficha-senha-nova", "segredo-forte");
  gtk_button_clicked(GTK_BUTTON(teste::achar(d, "dialogo-botao-confirmar")));
  teste::esvaziar(200ms);
  ASSERT_TRUE(gtk_widget_get_visible(d));
  EXPECT_EQ(teste::textoDe(teste::achar(d, "ficha-senha-regra")), "As duas senhas não são iguais.");

  GtkEntryBuffer* bufNova = GTK_ENTRY_BUFFER(g_object_ref(gtk_entry_get_buffer(GTK_ENTRY(nova))));
  GtkEntryBuffer* bufConf =
      GTK_ENTRY_BUFFER(g_object_ref(gtk_entry_get_buffer(GTK_ENTRY(teste::achar(d, "ficha-senha-confirmacao")))));
  escrever(d, "ficha-senha-nova", " segredo-forte ");
  escrever(d, "ficha-senha-confirmacao", " segredo-forte ");
  ficha.recusarProximoAjuste(422, "A senha segredo-forte já foi usada.");
  gtk_button_clicked(GTK_BUTTON(teste::achar(d, "dialogo-botao-confirmar")));
  ASSERT_TRUE(aviso("A senha ••• já foi usada."));
  EXPECT_STREQ(gtk_entry_buffer_get_text(bufNova), "");
  EXPECT_STREQ(gtk_entry_buffer_get_text(bufConf), "");
  g_object_unref(bufNova);
  g_object_unref(bufConf);
  ASSERT_EQ(ficha.ajustes().size(), 1u);
  EXPECT_EQ(ficha.ajustes()[0].corpo, json::parse(R"({"acao": "senha", "valor": "segredo-forte"})"))
      << "sent trimmed, without a confirmation";

  // Accepted: the notice is the usual one.
  clicar("ficha-acao-senha");
  d = dialogo("ficha-dialogo-senha");
  escrever(d, "ficha-senha-nova", "outro-segredo");
  escrever(d, "ficha-senha-confirmacao", "outro-segredo");
  GtkEntryBuffer* buf = GTK_ENTRY_BUFFER(g_object_ref(gtk_entry_get_buffer(GTK_ENTRY(teste::achar(d, "ficha-senha-nova")))));
  gtk_button_clicked(GTK_BUTTON(teste::achar(d, "dialogo-botao-confirmar")));
  ASSERT_TRUE(aviso("Feito. A pessoa foi avisada na caixa dela."));
  EXPECT_STREQ(gtk_entry_buffer_get_text(buf), "");
  g_object_unref(buf);
  // Cancelled: emptied as well.
  clicar("ficha-acao-senha");
  d = dialogo("ficha-dialogo-senha");
  escrever(d, "ficha-senha-nova", "terceiro-segredo");
  buf = GTK_ENTRY_BUFFER(g_object_ref(gtk_entry_get_buffer(GTK_ENTRY(teste::achar(d, "ficha-senha-nova")))));
  gtk_button_clicked(GTK_BUTTON(teste::achar(d, "dialogo-botao-cancelar")));
  teste::esvaziar(200ms);
  EXPECT_STREQ(gtk_entry_buffer_get_text(buf), "");
  g_object_unref(buf);

  for (const char* s : {"segredo-forte", "outro-segredo", "terceiro-segredo"}) {
    EXPECT_FALSE(teste::LinhasDoLog::algumaContem(s)) << s;
    EXPECT_FALSE(teste::mostraAviso(janela, s));
  }
}

// The service decides who is staff: a key it does not know is refused,
// and the sheet says so.
TEST_F(FichaConta, ANonStaffKeySeesTheServicesRefusal) {
  abrir(contaDaAna(), "chave-de-outra-pessoa");
  aba(7);
  clicar("ficha-acao-link");
  responder("ficha-confirmar", true);
  ASSERT_TRUE(aviso("Acesso restrito à equipe."));
  EXPECT_GE(ficha.recusas(), 1);
  EXPECT_TRUE(ficha.registro("u-1") == contaDaAna());
}

TEST_F(FichaConta, EveryToggleFollowsTheRecordAfterItsChange) {
  abrir(contaDaAna());
  aba(7);
  clicar("ficha-acao-uso-livre");
  GtkWidget* d = dialogo("ficha-dialogo-uso-livre");
  escrever(d, "ficha-uso-livre-dias", "");
  responder("ficha-dialogo-uso-livre", true);
  GtkWidget* c = dialogo("ficha-confirmar");
  EXPECT_EQ(teste::textoDe(teste::achar(c, "dialogo-texto")),
            "A conta usará o Zerezi sem cota, sem data para vencer. O plano e a cobrança não mudam.");
  responder("ficha-confirmar", true);
  ASSERT_TRUE(teste::esperarAte(
      [&] { return textoEm("ficha-acao-uso-livre", "ficha-acao-titulo") == "Voltar aos limites do plano"; }));
  clicar("ficha-acao-uso-livre");
  responder("ficha-confirmar", true);
  ASSERT_TRUE(
      teste::esperarAte([&] { return textoEm("ficha-acao-uso-livre", "ficha-acao-titulo") == "Liberar uso sem cota"; }));

  clicar("ficha-acao-cobranca");
  d = dialogo("ficha-dialogo-isencao");
  escrever(d, "ficha-isencao-motivo", "  parceria  ");
  responder("ficha-dialogo-isencao", true);
  responder("ficha-confirmar", true);
  ASSERT_TRUE(teste::esperarAte(
      [&] { return textoEm("ficha-acao-cobranca", "ficha-acao-titulo") == "Voltar à cobrança normal"; }));
  clicar("ficha-acao-suspensao");
  responder("ficha-confirmar", true);
  ASSERT_TRUE(teste::esperarAte([&] { return textoEm("ficha-acao-suspensao", "ficha-acao-titulo") == "Reativar conta"; }));

  std::vector<json> corpos;
  for (const auto& a : ficha.ajustes()) corpos.push_back(a.corpo);
  EXPECT_EQ(corpos, (std::vector<json>{
                        json::parse(R"({"acao": "uso_livre", "valor": "0", "motivo": ""})"),
                        json::parse(R"({"acao": "uso_limitado", "valor": "", "motivo": "Revogação administrativa"})"),
                        json::parse(R"({"acao": "isentar_cobranca", "valor": "parceria", "motivo": "parceria"})"),
                        json::parse(R"({"acao": "desativar", "valor": ""})"),
                    }));
  // The header follows too.
  std::vector<std::string> badges;
  for (GtkWidget* b : teste::todos(w("ficha-badges"), [](GtkWidget* x) {
         return std::string(gtk_widget_get_name(x)) == "ficha-badge-texto";
       }))
    badges.push_back(teste::textoDe(b));
  EXPECT_EQ(badges, (std::vector<std::string>{"Suspenso", "Pro", "Cobrança isenta", "Acesso suspenso"}));
}

TEST_F(FichaConta, HeaderBadgesFollowTheRecord) {
  struct Caso {
    const char* registro;
    std::vector<std::string> badges;
  };
  const std::vector<Caso> casos = {
      {R"({"id": "x"})", {"Usuário", "—"}},
      {R"({"id": "x", "rotulo": "gerente", "papel": "admin", "plano": {"code": "equipe"}})", {"Gerente", "equipe"}},
      {R"({"id": "x", "papel": "pending", "plano": "pro"})", {"Suspenso", "—", "Acesso suspenso"}},
      {R"({"id": "x", "ilimitado": true, "uso_livre": {"ativo": true}})", {"Usuário", "—", "Uso livre"}},
      {R"({"id": "x", "ilimitado": true})", {"Usuário", "—", "Sem limite"}},
  };
  for (const Caso& c : casos) {
    abrir(json::parse(c.registro));
    std::vector<std::string> badges;
    for (GtkWidget* b : teste::todos(w("ficha-badges"), [](GtkWidget* x) {
           return std::string(gtk_widget_get_name(x)) == "ficha-badge-texto";
         }))
      badges.push_back(teste::textoDe(b));
    EXPECT_EQ(badges, c.badges) << c.registro;
    gtk_widget_destroy(folha);
  }
  abrir(json::parse(R"({"id": "x"})"));
  EXPECT_EQ(texto("ficha-nome"), "Conta sem nome");
  EXPECT_EQ(texto("ficha-avatar-inicial"), "?");
  clicar("ficha-fechar");
  EXPECT_EQ(fechamentos, 1);
}

// The record tabs ask for this account's lists, with the sheet's own key.
TEST_F(FichaConta, RecordTabsLoadThisAccountsListsThroughTheSheetsClient) {
  abrir(json::parse(R"({"id": 42, "nome": "Numérica"})"));
  for (int n : {4, 5, 6}) aba(n);
  for (const char* lista : {"conversas", "faturas", "historico"}) {
    const std::string caminho = std::string("/zu/admin/users/42/") + lista;
    ASSERT_TRUE(teste::esperarAte([&] {
      for (const auto& p : servico.pedidos())
        if (p.metodo == "GET" && p.caminho == caminho) return true;
      return false;
    })) << caminho;
    for (const auto& p : servico.pedidos()) {
      if (p.caminho != caminho) continue;
      EXPECT_EQ(p.cabecalho("authorization"), std::string("Bearer ") + kEquipe);
    }
  }
}

TEST_F(FichaConta, AnAvatarIsDrawnFromAnImageDataAddressAndAnythingElseShowsTheInitial) {
  const std::string png = teste::pngDeUmaCor(8, 8, 0x3366ccff);
  gchar* b64 = g_base64_encode(reinterpret_cast<const guchar*>(png.data()), png.size());
  abrir(json{{"id", "x"}, {"nome", " ana "}, {"foto", std::string("data:image/png;base64,") + b64}});
  g_free(b64);
  EXPECT_NE(w("ficha-avatar-foto"), nullptr);
  gtk_widget_destroy(folha);
  for (const char* foto : {"data:image/png;base64,%%%", "https://exemplo.com/a.png", "data:image/png;base64,aGVsbG8="}) {
    abrir(json{{"id", "x"}, {"nome", " ana "}, {"foto", foto}});
    EXPECT_EQ(w("ficha-avatar-foto"), nullptr) << foto;
    EXPECT_EQ(texto("ficha-avatar-inicial"), "A") << foto;
    gtk_widget_destroy(folha);
  }
}

TEST_F(FichaConta, TheServiceSampleAccountsDrawInEveryTab) {
  ficha.exemplos();
  for (const char* id : {"1", "2", "3", "4", "6", "7"}) {
    abrir(ficha.registro(id));
    for (int n = 1; n <= 7; ++n) {
      aba(n);
      teste::fotografar(janela, "ZEREZI_FOTOS", std::string("conta-") + id + "-aba-" + std::to_string(n) + ".png");
    }
    EXPECT_TRUE(teste::controlesMalNomeados(folha).empty()) << id;
    gtk_widget_destroy(folha);
  }
  {
    teste::NoIdioma ingles("en");
    abrir(ficha.registro("2"));
    EXPECT_TRUE(teste::controlesMalNomeados(folha).empty());
    EXPECT_EQ(textoEm("ficha-acao-creditar", "ficha-acao-titulo"), "Add credits");
    gtk_widget_destroy(folha);
  }
  abrir(ficha.registro("1"));
  aba(7);
  EXPECT_EQ(textoEm("ficha-acao-rotulo", "ficha-acao-titulo"), "Mostrar como admin");
  EXPECT_EQ(w("ficha-secao-zona"), nullptr) << "an administrator can be neither suspended nor reactivated";
  aba(3);
  EXPECT_EQ(texto("ficha-politica"), "Uso livre permanente");
  EXPECT_EQ(texto("ficha-renovacao"), "Não se aplica");
  gtk_widget_destroy(folha);

  abrir(ficha.registro("5"));
  EXPECT_NE(w("ficha-compacta"), nullptr);
  EXPECT_EQ(w("ficha-abas"), nullptr);
  EXPECT_EQ(texto("ficha-compacta-cota"), "24% da cota de hoje (1200/5000)");
  teste::fotografar(janela, "ZEREZI_FOTOS", "conta-5-compacta.png");
}

} // namespace
} // namespace teste_ficha_conta
