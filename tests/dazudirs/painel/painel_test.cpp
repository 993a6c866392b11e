// The companion panel on screen, over the process's companion engine and the
// fake account service: its cards in order with names a screen reader reads,
// what each card offers, and the edits it makes at once.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/janela/navegador.hpp"
#include "base/tarefa.hpp"
#include "core/automacoes/automacoes.hpp"
#include "core/registro_da_tarefa/tarefa.hpp"
#include "core/tarefas/tarefas.hpp"
#include "dazudirs/analise_pc.hpp"
#include "dazudirs/conversa_da_conta.hpp"
#include "dazudirs/dazudirs_estado.hpp"
#include "dazudirs/registros.hpp"
#include "dazudirs/segundo_plano.hpp"
#include "dazudirs/telas/dialogo_analise_pc.hpp"
#include "dazudirs/telas/painel.hpp"
#include "mensagens/estado/mensagens_api.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/comum/laco.hpp"
#include "tests/comum/navegador_de_teste.hpp"
#include "tests/dazudirs/comum/motor_na_conta.hpp"
#include "tests/fakes/dazudirs_na_conta.hpp"
#include "tests/fakes/google_na_conta.hpp"
#include "tests/fakes/servico_de_conta.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "textos/idioma.hpp"
#include "ui/tela_no_layout/tela_no_layout.hpp"

namespace teste_painel {
namespace {

using namespace std::chrono_literals;
using J = nlohmann::ordered_json;

constexpr const char* kGmail = "https://www.googleapis.com/auth/gmail.modify";
constexpr const char* kAgenda = "https://www.googleapis.com/auth/calendar";
constexpr const char* kDrive = "https://www.googleapis.com/auth/drive.readonly";

class PainelNaTela : public teste::EstadoTeste, public teste_dazudirs::MotorNaConta {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }

  void SetUp() override {
    teste::EstadoTeste::SetUp();
    zerezi::Idioma::aplicar("pt");
    entrarComo("a", "Ana", "ana@exemplo.com");
    entrar();
    motor.contaAtual = conta;
    zerezi::Automacoes::instance().aparelhoId = "pc-aqui";
    zerezi::EstadoDoSegundoPlano::instance().usar({
        .lerInicioComSistema = []() -> base::Tarefa<bool> { co_return false; },
        .definirInicioComSistema = [](bool) -> base::Tarefa<void> { co_return; },
        .fecharNaBandeja = [] { return true; },
        .definirFecharNaBandeja = [](bool) -> base::Tarefa<void> { co_return; },
    });
    zerezi::Navegador::definirRaiz(&navegador);
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), 520, 900);
  }

  void TearDown() override {
    for (const char* d : {"dazudir-rotina", "dazudir-pedir-texto", "dazudir-analise"})
      if (GtkWidget* w = teste::janelaChamada(d)) gtk_widget_destroy(w);
    gtk_widget_destroy(janela);
    teste::girar(20ms);
    zerezi::Navegador::definirRaiz(nullptr);
    zerezi::EstadoDoSegundoPlano::instance().usar({});
    sair();
    teste::EstadoTeste::TearDown();
  }

  // The companion on the service and in the engine, as a load leaves it.
  void comDazudir(J registro) {
    registro["id"] = "d1";
    nuvem.adicionar(registro);
    motor.dazudirs = {zerezi::Dazudir::fromJson(J::parse(nuvem.dazudir("d1")->dump()))};
    motor.carregada = true;
    motor.notifyListeners();
  }

  GtkWidget* mostrarPainel(const std::string& id = "d1") {
    zerezi::OpcoesDoPainelDaDazudir o;
    o.escolherPasta = [this](GtkWidget*) -> base::Tarefa<std::optional<std::string>> { co_return pastaEscolhida; };
    o.acessoDasContas = [this] {
      return zerezi::ContasConectadas::Acesso{
          .contaAtual = [this] { return conta; },
          .enderecoDoServico = [this] { return std::optional<std::string>(endereco); },
          .chaveDoServico = []() -> base::Tarefa<std::string> { co_return std::string("chave-google"); }};
    };
    GtkWidget* p = zerezi::PainelDaDazudir(*estado, id, std::move(o));
    gtk_container_add(GTK_CONTAINER(janela), p);
    gtk_widget_show_all(janela);
    teste::girar(30ms);
    return p;
  }

  static bool visivel(GtkWidget* w) { return w && gtk_widget_get_visible(w) && gtk_widget_is_drawable(w); }

  // The panel with the Google connections screen open in the layout area,
  // after the panel's first look at the account's connections.
  void abrirAsConexoes(GtkWidget*& p) {
    auto& telas = zerezi::TelasNoLayout::instance();
    telas.definirHospedaTelas(true);
    comDazudir({{"nome", "Lia"}});
    p = mostrarPainel();
    ASSERT_TRUE(teste::esperarAte([&] { return google.consultas() == 1; }));
    gtk_button_clicked(GTK_BUTTON(teste::achar(p, "dazudir-conectar-google")));
    ASSERT_TRUE(teste::esperarAte([&] { return telas.atual() && telas.atual()->id == "dazudir-conexoes"; }));
  }

  fakes::GoogleNaConta google{servico};
  std::optional<std::string> pastaEscolhida;
  teste::NavegadorDeTeste navegador;
  GtkWidget* janela = nullptr;
  zerezi::DazudirsEstado& motor = zerezi::DazudirsEstado::instance();
};

J umaDazudirCheia() {
  J atividade = J::array();
  for (int i = 0; i < 25; ++i)
    atividade.push_back({{"titulo", "Feito " + std::to_string(i)}, {"estado", i == 0 ? "erro" : "ok"}, {"quando", 0}});
  return {
      {"nome", "Lia"},
      {"objetivos", J::array({{{"id", "o1"}, {"texto", "Organizar fotos"}},
                              {{"id", "o2"}, {"texto", "Já feito"}, {"feito", true}},
                              {{"id", "o3"}, {"texto", "Com missão"}}})},
      {"rotinas",
       J::array({{{"id", "aqui"}, {"titulo", "No meu PC"}, {"onde", "pc"}, {"quando", {{"freq", "horaria"}}}},
                 {{"id", "longe"},
                  {"titulo", "No outro PC"},
                  {"onde", "pc"},
                  {"aparelho", "pc-longe"},
                  {"quando", {{"freq", "horaria"}}}},
                 {{"id", "nuvem"}, {"titulo", "Na nuvem"}, {"quando", {{"freq", "diaria"}, {"hora", "09:00"}}}},
                 {{"id", "missao_o3"}, {"titulo", "Missão"}, {"onde", "pc"}, {"quando", {{"freq", "intervalo"}}}}})},
      {"atividade", atividade}};
}

std::string subtitulo(GtkWidget* botao) { return atk_object_get_name(gtk_widget_get_accessible(botao)); }

TEST_F(PainelNaTela, UmaDazudirQueOMotorNaoTemDaUmPainelVazio) {
  GtkWidget* p = mostrarPainel("nenhuma");
  EXPECT_FALSE(visivel(teste::achar(p, "dazudir-painel")));
  int minimo = -1, natural = -1;
  gtk_widget_get_preferred_height(p, &minimo, &natural);
  EXPECT_EQ(natural, 0);
  EXPECT_FALSE(gtk_widget_compute_expand(p, GTK_ORIENTATION_VERTICAL));
  // It appears once the engine holds it.
  comDazudir({{"nome", "Lia"}});
  motor.dazudirs[0].id = "nenhuma";
  motor.notifyListeners();
  teste::girar(20ms);
  EXPECT_TRUE(visivel(teste::achar(p, "dazudir-painel")));
}

TEST_F(PainelNaTela, OsCartoesNaOrdemComNomesQueUmLeitorDeTelaLe) {
  comDazudir(umaDazudirCheia());
  motor.pastas["d1"] = {"/home/ana/Fotos"};
  GtkWidget* p = mostrarPainel();
  ASSERT_TRUE(teste::esperarAte([&] { return google.consultas() > 0; }));
  teste::girar(30ms);

  GtkWidget* coluna = gtk_bin_get_child(GTK_BIN(gtk_bin_get_child(GTK_BIN(teste::achar(p, "dazudir-painel")))));
  std::vector<std::string> secoes;
  GList* filhos = gtk_container_get_children(GTK_CONTAINER(coluna));
  for (GList* l = filhos; l; l = l->next) {
    const std::string nome = gtk_widget_get_name(GTK_WIDGET(l->data));
    if (nome.rfind("dazudir-secao-", 0) == 0) secoes.push_back(nome.substr(14));
  }
  g_list_free(filhos);
  EXPECT_EQ(secoes, (std::vector<std::string>{"Computadores", "Contas conectadas", "Objetivos", "Rotinas",
                                              "Pastas que ela pode usar", "Analisar meu computador",
                                              "Atividade recente", "Resultados", "Diário de bordo"}));
  EXPECT_EQ(teste::controlesMalNomeados(p), std::vector<std::string>{});

  // Where each routine runs.
  EXPECT_NE(subtitulo(teste::achar(p, "dazudir-rotina-aqui")).find("Neste computador"), std::string::npos);
  EXPECT_NE(subtitulo(teste::achar(p, "dazudir-rotina-longe")).find("Em outro computador"), std::string::npos);
  EXPECT_NE(subtitulo(teste::achar(p, "dazudir-rotina-nuvem")).find("Na nuvem"), std::string::npos);
  // A mission is offered only for an open objective without one.
  EXPECT_NE(teste::achar(p, "dazudir-missao-o1"), nullptr);
  EXPECT_EQ(teste::achar(p, "dazudir-missao-o2"), nullptr);
  EXPECT_EQ(teste::achar(p, "dazudir-missao-o3"), nullptr);
  // The first 20 activity entries.
  EXPECT_NE(teste::achar(p, "dazudir-atividade-19"), nullptr);
  EXPECT_EQ(teste::achar(p, "dazudir-atividade-20"), nullptr);
  teste::fotografar(janela, "ZEREZI_FOTOS", "painel.png");
  if (g_getenv("ZEREZI_FOTOS")) {
    GtkAdjustment* a = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(teste::achar(p, "dazudir-painel")));
    gtk_adjustment_set_value(a, gtk_adjustment_get_upper(a) * 0.55);
    teste::girar(50ms);
    teste::fotografar(janela, "ZEREZI_FOTOS", "painel-meio.png");
  }
}

TEST_F(PainelNaTela, ContasConectadasLigamAsProntasQuePodem) {
  google.conectar({kGmail});
  comDazudir({{"nome", "Lia"}});
  GtkWidget* p = mostrarPainel();
  ASSERT_TRUE(teste::esperarAte([&] {
    GtkWidget* b = teste::achar(p, "dazudir-pronta-emails");
    return b && gtk_widget_get_sensitive(b);
  }));
  EXPECT_FALSE(gtk_widget_get_sensitive(teste::achar(p, "dazudir-pronta-agenda")));
  EXPECT_FALSE(gtk_widget_get_sensitive(teste::achar(p, "dazudir-pronta-drive")));
  EXPECT_NE(teste::achar(p, "dazudir-conectar-google"), nullptr);
  EXPECT_EQ(google.consultas(), 1) << "one load per account";

  // Saving the e-mail routine takes its button away.
  gtk_button_clicked(GTK_BUTTON(teste::achar(p, "dazudir-pronta-emails")));
  ASSERT_TRUE(teste::esperarAte([&] { return teste::achar(p, "dazudir-pronta-emails") == nullptr; }));
  const nlohmann::json* guardada = nuvem.dazudir("d1");
  ASSERT_NE(guardada, nullptr);
  ASSERT_EQ((*guardada)["rotinas"].size(), 1u);
  EXPECT_EQ((*guardada)["rotinas"][0]["id"], "pronta_emails");
  EXPECT_EQ((*guardada)["rotinas"][0]["quando"], nlohmann::json::parse(R"({"freq":"intervalo","minutos":240})"));
}

TEST_F(PainelNaTela, TudoConectadoNaoPedeParaConectar) {
  google.conectar({kGmail, kAgenda, kDrive});
  comDazudir({{"nome", "Lia"}});
  GtkWidget* p = mostrarPainel();
  ASSERT_TRUE(teste::esperarAte([&] {
    GtkWidget* b = teste::achar(p, "dazudir-pronta-drive");
    return b && gtk_widget_get_sensitive(b);
  }));
  EXPECT_EQ(teste::achar(p, "dazudir-conectar-google"), nullptr);
}

TEST_F(PainelNaTela, PastasSemRepetirERemovidasNaHora) {
  comDazudir({{"nome", "Lia"}});
  motor.pastas["d1"] = {"/home/ana/Fotos"};
  GtkWidget* p = mostrarPainel();
  GtkWidget* mais = teste::achar(p, "dazudir-adicionar-Pastas que ela pode usar");
  ASSERT_NE(mais, nullptr);
  pastaEscolhida = "/home/ana/Fotos";
  gtk_button_clicked(GTK_BUTTON(mais));
  teste::girar(50ms);
  EXPECT_EQ(motor.pastasDe("d1"), std::vector<std::string>{"/home/ana/Fotos"});
  pastaEscolhida = "/home/ana/Notas";
  gtk_button_clicked(GTK_BUTTON(mais));
  ASSERT_TRUE(teste::esperarAte([&] { return motor.pastasDe("d1").size() == 2; }));
  EXPECT_EQ(motor.pastasDe("d1"), (std::vector<std::string>{"/home/ana/Fotos", "/home/ana/Notas"}));
  ASSERT_TRUE(teste::esperarAte([&] { return teste::achar(p, "dazudir-pasta-remover-1") != nullptr; }));
  gtk_button_clicked(GTK_BUTTON(teste::achar(p, "dazudir-pasta-remover-0")));
  ASSERT_TRUE(teste::esperarAte([&] { return motor.pastasDe("d1").size() == 1; }));
  EXPECT_EQ(motor.pastasDe("d1"), std::vector<std::string>{"/home/ana/Notas"});
}

TEST_F(PainelNaTela, ObjetivoEmBrancoNaoEhEnviado) {
  comDazudir({{"nome", "Lia"}});
  GtkWidget* p = mostrarPainel();
  int posicao = 0;
  for (const char* texto : {"   ", "  Ler mais  "}) {
    gtk_button_clicked(GTK_BUTTON(teste::achar(p, "dazudir-adicionar-Objetivos")));
    GtkWidget* d = nullptr;
    ASSERT_TRUE(teste::esperarAte([&] { return (d = teste::janelaChamada("dazudir-pedir-texto")) != nullptr; }));
    GtkWidget* campo = teste::achar(d, "dazudir-pedir-texto-campo");
    // 300 UTF-16 units: a pair that would pass them stays out whole.
    gtk_entry_set_text(GTK_ENTRY(campo), (std::string(299, 'a') + "\U0001F600bbb").c_str());
    EXPECT_EQ(std::string(gtk_entry_get_text(GTK_ENTRY(campo))), std::string(299, 'a'));
    posicao = 299;
    gtk_editable_insert_text(GTK_EDITABLE(campo), "xyz", 3, &posicao);
    EXPECT_EQ(std::string(gtk_entry_get_text(GTK_ENTRY(campo))), std::string(299, 'a') + "x");
    EXPECT_EQ(teste::textoDe(teste::achar(d, "dazudir-pedir-texto-contador")), "300/300");
    gtk_entry_set_text(GTK_ENTRY(campo), texto);
    gtk_button_clicked(GTK_BUTTON(teste::achar(d, "dazudir-pedir-texto-adicionar")));
    teste::girar(50ms);
    if (std::string(texto).find_first_not_of(' ') == std::string::npos) {
      EXPECT_EQ(pedidosDe("PATCH", "/zu/dazudirs/d1"), 0) << "a blank objective went out";
    }
  }
  ASSERT_TRUE(teste::esperarAte([&] { return pedidosDe("PATCH", "/zu/dazudirs/d1") == 1; }));
  ASSERT_TRUE(teste::esperarAte([&] { return !motor.porId("d1")->objetivos.empty(); }));
  EXPECT_EQ(motor.porId("d1")->objetivos[0].texto, "Ler mais");
}

TEST_F(PainelNaTela, ANovaRotinaAbreComOsPadroesESaiComOQueFoiEscrito) {
  comDazudir({{"nome", "Lia"}});
  GtkWidget* p = mostrarPainel();
  gtk_button_clicked(GTK_BUTTON(teste::achar(p, "dazudir-adicionar-Rotinas")));
  GtkWidget* d = nullptr;
  ASSERT_TRUE(teste::esperarAte([&] { return (d = teste::janelaChamada("dazudir-rotina")) != nullptr; }));
  EXPECT_EQ(teste::controlesMalNomeados(d), std::vector<std::string>{});
  EXPECT_STREQ(gtk_combo_box_get_active_id(GTK_COMBO_BOX(teste::achar(d, "dazudir-rotina-freq"))), "diaria");
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(teste::achar(d, "dazudir-rotina-hora"))), "08:00");
  EXPECT_STREQ(gtk_combo_box_get_active_id(GTK_COMBO_BOX(teste::achar(d, "dazudir-rotina-onde"))), "nuvem");
  EXPECT_TRUE(gtk_switch_get_active(GTK_SWITCH(teste::achar(d, "dazudir-rotina-ativa"))));
  // The interval choice appears with the frequency, at two hours.
  GtkWidget* intervalo = teste::achar(d, "dazudir-rotina-intervalo");
  EXPECT_FALSE(gtk_widget_get_visible(intervalo)) << "shown for a daily routine";
  gtk_combo_box_set_active_id(GTK_COMBO_BOX(teste::achar(d, "dazudir-rotina-freq")), "intervalo");
  EXPECT_TRUE(gtk_widget_get_visible(intervalo));
  EXPECT_FALSE(gtk_widget_is_visible(teste::achar(d, "dazudir-rotina-hora")));
  GtkTreeIter it;
  ASSERT_TRUE(gtk_combo_box_get_active_iter(GTK_COMBO_BOX(intervalo), &it));
  gchar* rotulo = nullptr;
  gtk_tree_model_get(gtk_combo_box_get_model(GTK_COMBO_BOX(intervalo)), &it, 1, &rotulo, -1);
  EXPECT_STREQ(rotulo, "A cada 2 h");
  g_free(rotulo);

  // Without a title "Salvar" keeps the dialog open.
  GtkWidget* salvar = teste::achar(d, "dazudir-rotina-salvar");
  gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(teste::achar(d, "dazudir-rotina-instrucao"))),
                           "Veja o clima", -1);
  gtk_button_clicked(GTK_BUTTON(salvar));
  teste::girar(30ms);
  EXPECT_EQ(teste::janelaChamada("dazudir-rotina"), d);
  gtk_entry_set_text(GTK_ENTRY(teste::achar(d, "dazudir-rotina-titulo")), "Clima");
  gtk_button_clicked(GTK_BUTTON(salvar));
  ASSERT_TRUE(teste::esperarAte([&] { return pedidosDe("PATCH", "/zu/dazudirs/d1") == 1; }));
  ASSERT_TRUE(teste::esperarAte([&] { return motor.porId("d1")->rotinas.size() == 1; }));
  const auto r = motor.porId("d1")->rotinas[0];
  EXPECT_EQ(r.titulo, "Clima");
  EXPECT_EQ(r.onde, "nuvem");
  EXPECT_EQ(nlohmann::json::parse(r.quando.json().dump()),
            nlohmann::json::parse(R"({"freq":"intervalo","minutos":120,"hora":"08:00","dia_semana":1})"));
}

TEST_F(PainelNaTela, EnquantoUmaChaveMudaNenhumaReage) {
  bool soltar = false, falhar = false;
  int noSistema = 0, naBandeja = 0;
  zerezi::EstadoDoSegundoPlano::instance().usar({
      .lerInicioComSistema = []() -> base::Tarefa<bool> { co_return false; },
      .definirInicioComSistema = [&](bool) -> base::Tarefa<void> {
        ++noSistema;
        while (!soltar) co_await base::esperar(5ms);
        if (falhar) throw std::runtime_error("autostart_home_missing");
      },
      .fecharNaBandeja = [] { return true; },
      .definirFecharNaBandeja = [&](bool) -> base::Tarefa<void> {
        ++naBandeja;
        co_return;
      },
  });
  comDazudir({{"nome", "Lia"}});
  GtkWidget* p = mostrarPainel();
  GtkWidget* inicio = teste::achar(p, "dazudir-iniciar-com-sistema");
  GtkWidget* fechar = teste::achar(p, "dazudir-continuar-em-segundo-plano");
  ASSERT_TRUE(inicio && fechar);
  gtk_switch_set_active(GTK_SWITCH(inicio), TRUE);
  teste::girar(20ms);
  EXPECT_EQ(noSistema, 1);
  EXPECT_FALSE(gtk_widget_get_sensitive(inicio));
  EXPECT_FALSE(gtk_widget_get_sensitive(fechar));
  gtk_switch_set_active(GTK_SWITCH(fechar), FALSE);
  teste::girar(20ms);
  EXPECT_EQ(naBandeja, 0) << "a second change ran while the first was busy";
  soltar = true;
  ASSERT_TRUE(teste::esperarAte([&] { return gtk_widget_get_sensitive(inicio); }));
  EXPECT_TRUE(gtk_switch_get_active(GTK_SWITCH(inicio)));
  EXPECT_TRUE(gtk_switch_get_active(GTK_SWITCH(fechar)));

  // A change that fails leaves the switch as the setting is.
  falhar = true;
  gtk_switch_set_active(GTK_SWITCH(inicio), FALSE);
  ASSERT_TRUE(teste::esperarAte([&] { return noSistema == 2 && gtk_widget_get_sensitive(inicio); }));
  EXPECT_TRUE(gtk_switch_get_active(GTK_SWITCH(inicio)));
}

TEST_F(PainelNaTela, AAnaliseMostraAPreviaENaoEnviaDepoisDeTrocarDeConta) {
  comDazudir({{"nome", "Lia"}});
  GtkWidget* p = mostrarPainel();
  gtk_button_clicked(GTK_BUTTON(teste::achar(p, "dazudir-analisar-pc")));
  GtkWidget* d = nullptr;
  ASSERT_TRUE(teste::esperarAte([&] { return (d = teste::janelaChamada("dazudir-analise")) != nullptr; }));
  EXPECT_EQ(teste::controlesMalNomeados(d), std::vector<std::string>{});
  GtkWidget* previa = teste::achar(d, "dazudir-analise-previa");
  EXPECT_FALSE(gtk_widget_get_sensitive(previa)) << "nothing ticked yet";
  // No browser extension paired here: its box stays off, with the reason.
  EXPECT_FALSE(gtk_widget_get_sensitive(teste::achar(d, "dazudir-analise-navegador")));
  EXPECT_TRUE(gtk_widget_is_visible(teste::achar(d, "dazudir-analise-navegador-aviso")));
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(teste::achar(d, "dazudir-analise-email")), TRUE);
  ASSERT_TRUE(gtk_widget_get_sensitive(previa));
  gtk_button_clicked(GTK_BUTTON(previa));
  GtkWidget* texto = teste::achar(d, "dazudir-analise-texto");
  ASSERT_TRUE(teste::esperarAte([&] { return gtk_widget_is_visible(texto); }));
  EXPECT_EQ(teste::textoDe(texto).rfind("Análise do computador\n\nSe houver Gmail conectado", 0), 0u);
  EXPECT_FALSE(gtk_widget_is_visible(teste::achar(d, "dazudir-analise-email")));
  teste::fotografar(d, "ZEREZI_FOTOS", "analise.png");
  teste::girar(100ms);

  conta = "b"; // another person signs in before the text is sent
  servico.esquecerPedidos();
  gtk_button_clicked(GTK_BUTTON(teste::achar(d, "dazudir-analise-enviar")));
  ASSERT_TRUE(teste::esperarAte([&] { return teste::janelaChamada("dazudir-analise") == nullptr; }));
  teste::girar(100ms);
  EXPECT_TRUE(servico.pedidos().empty()) << servico.pedidos()[0].caminho;
  EXPECT_TRUE(motor.atividadesPendentes.empty());
}

TEST_F(PainelNaTela, ResultadosSoDeTarefasTerminadasOuFalhasNoMaximoDez) {
  auto& tarefas = zerezi::Tarefas::instance();
  const auto antes = tarefas.lista;
  for (int i = 0; i < 14; ++i) {
    zerezi::Tarefa t;
    t.id = "painel-" + std::to_string(i);
    t.titulo = "Tarefa " + std::to_string(i);
    t.conversaId = "dazudir-d1";
    t.estado =
        i < 2 ? zerezi::EstadoTarefa::rodando : (i % 2 ? zerezi::EstadoTarefa::falhou : zerezi::EstadoTarefa::terminou);
    tarefas.lista.push_back(t);
  }
  comDazudir({{"nome", "Lia"}});
  motor.conversas["d1"] = "dazudir-d1";
  GtkWidget* p = mostrarPainel();
  int mostradas = 0;
  for (int i = 0; i < 14; ++i)
    if (teste::achar(p, "dazudir-resultado-painel-" + std::to_string(i))) ++mostradas;
  EXPECT_EQ(mostradas, 10);
  EXPECT_EQ(teste::achar(p, "dazudir-resultado-painel-0"), nullptr) << "a running task is no result";
  EXPECT_NE(teste::achar(p, "dazudir-resultado-painel-2"), nullptr);
  EXPECT_NE(teste::achar(p, "dazudir-resultado-painel-11"), nullptr);
  EXPECT_EQ(teste::achar(p, "dazudir-resultado-painel-12"), nullptr);
  tarefas.lista = antes;
}

TEST_F(PainelNaTela, SoARotinaDaNuvemSeExecutaAgoraEExcluirEhNaHora) {
  comDazudir(umaDazudirCheia());
  GtkWidget* p = mostrarPainel();
  auto menuDe = [&](const std::string& rotina) {
    GtkWidget* mais = teste::achar(p, "dazudir-rotina-menu-" + rotina);
    return mais ? teste::menuAbertoPor(mais, [mais] { gtk_button_clicked(GTK_BUTTON(mais)); }) : nullptr;
  };
  GtkWidget* menu = menuDe("nuvem");
  ASSERT_NE(menu, nullptr);
  EXPECT_NE(teste::achar(menu, "dazudir-rotina-agora"), nullptr);
  gtk_menu_shell_deactivate(GTK_MENU_SHELL(menu));
  teste::girar(50ms);
  for (const char* rotina : {"aqui", "longe"}) {
    menu = menuDe(rotina);
    ASSERT_NE(menu, nullptr) << rotina;
    EXPECT_EQ(teste::achar(menu, "dazudir-rotina-agora"), nullptr) << rotina;
    if (std::string(rotina) == "longe") {
      gtk_menu_shell_deactivate(GTK_MENU_SHELL(menu));
      teste::girar(50ms);
      continue;
    }
    gtk_menu_shell_activate_item(GTK_MENU_SHELL(menu), teste::achar(menu, "dazudir-rotina-excluir"), TRUE);
    ASSERT_TRUE(teste::esperarAte([&] { return motor.porId("d1")->rotinas.size() == 3; })) << "no confirmation asked";
    teste::girar(50ms);
  }
  const auto depois = motor.porId("d1");
  ASSERT_TRUE(depois.has_value());
  for (const auto& r : depois->rotinas) EXPECT_NE(r.id, "aqui");
}

TEST_F(PainelNaTela, FecharAsConexoesNaAreaRecarregaUmaVez) {
  auto& telas = zerezi::TelasNoLayout::instance();
  GtkWidget* p = nullptr;
  ASSERT_NO_FATAL_FAILURE(abrirAsConexoes(p));
  google.conectar({kGmail, kAgenda, kDrive});
  teste::girar(50ms);
  EXPECT_EQ(google.consultas(), 1) << "reloaded while the screen was still open";
  // Another screen over it counts as closing it.
  zerezi::TelasNoLayout::abrir({.id = "outra", .construtor = [] { return gtk_label_new(""); }});
  ASSERT_TRUE(teste::esperarAte([&] { return google.consultas() == 2; }));
  ASSERT_TRUE(teste::esperarAte([&] { return teste::achar(p, "dazudir-conectar-google") == nullptr; }));
  zerezi::TelasNoLayout::fechar();
  teste::girar(50ms);
  EXPECT_EQ(google.consultas(), 2) << "one reload per closing";
  telas.definirHospedaTelas(false);
}

TEST_F(PainelNaTela, FecharDuranteAColetaDescartaOResultado) {
  bool soltar = false, chegou = false;
  zerezi::FontesDaAnalise fontes;
  fontes.permiteHistorico = []() -> base::Tarefa<bool> { co_return true; };
  fontes.historico = [&](int) -> base::Tarefa<nlohmann::json> {
    while (!soltar) co_await base::esperar(5ms);
    chegou = true;
    co_return nlohmann::json::array({{{"titulo", "Página"}, {"dominio", "ex.org"}, {"hora", 1}}});
  };
  zerezi::Dazudir d;
  d.id = "d1";
  d.nome = "Lia";
  std::optional<std::optional<std::string>> resposta;
  auto dialogo = [&]() -> base::Tarefa<void> {
    auto t = zerezi::DialogoAnaliseDoPc(janela, d, {}, fontes);
    resposta = co_await std::move(t);
  };
  base::EscopoDeTarefas escopo;
  escopo.disparar(dialogo(), "análise");
  GtkWidget* w = nullptr;
  ASSERT_TRUE(teste::esperarAte([&] { return (w = teste::janelaChamada("dazudir-analise")) != nullptr; }));
  GtkWidget* sites = teste::achar(w, "dazudir-analise-navegador");
  ASSERT_TRUE(teste::esperarAte([&] { return gtk_widget_get_sensitive(sites); })) << "the extension allows history";
  EXPECT_FALSE(gtk_widget_is_visible(teste::achar(w, "dazudir-analise-navegador-aviso")));
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(sites), TRUE);
  gtk_button_clicked(GTK_BUTTON(teste::achar(w, "dazudir-analise-previa")));
  teste::girar(20ms);
  EXPECT_FALSE(gtk_widget_get_sensitive(sites)) << "the scope changed while collecting";
  EXPECT_FALSE(gtk_widget_get_sensitive(teste::achar(w, "dazudir-analise-previa")));
  gtk_button_clicked(GTK_BUTTON(teste::achar(w, "dazudir-analise-cancelar")));
  ASSERT_TRUE(teste::esperarAte([&] { return resposta.has_value(); }));
  EXPECT_FALSE(resposta->has_value());
  soltar = true;
  teste::girar(50ms);
  EXPECT_FALSE(chegou) << "the dropped collection ran on";
}

TEST_F(PainelNaTela, OutraContaAoFecharAsConexoesNaoRecarrega) {
  auto& telas = zerezi::TelasNoLayout::instance();
  GtkWidget* p = nullptr;
  ASSERT_NO_FATAL_FAILURE(abrirAsConexoes(p));
  conta = "b";
  zerezi::TelasNoLayout::fechar();
  teste::girar(100ms);
  EXPECT_EQ(google.consultas(), 1);
  telas.definirHospedaTelas(false);
}

TEST_F(PainelNaTela, UmaMudancaRecusadaVoltaAoQueOMotorTem) {
  comDazudir({{"nome", "Lia"}, {"objetivos", J::array({{{"id", "o1"}, {"texto", "Ler"}}})}});
  GtkWidget* p = mostrarPainel();
  nuvem.falhar("PATCH", "/d1", 500);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(teste::achar(p, "dazudir-objetivo-feito-o1")), TRUE);
  ASSERT_TRUE(teste::esperarAte([&] { return pedidosDe("PATCH", "/zu/dazudirs/d1") == 1; }));
  ASSERT_TRUE(teste::esperarAte([&] {
    GtkWidget* c = teste::achar(p, "dazudir-objetivo-feito-o1");
    return c && !gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(c));
  }));
  EXPECT_FALSE(motor.porId("d1")->objetivos[0].feito);
}

} // namespace
} // namespace teste_painel
