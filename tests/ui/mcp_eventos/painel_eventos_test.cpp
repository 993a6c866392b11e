// The events panel of one MCP server: what a load shows, each change and
// the preferences it saves, failures, and an account change mid-load.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "equipe/equipe_api.hpp"
#include "equipe/equipe_estado.hpp"
#include "tests/fakes/equipes_na_conta.hpp"
#include "tests/fakes/servico_de_conta.hpp"
#include "tests/ui/mcp_eventos/roteiro.hpp"
#include "textos/idioma.hpp"

using namespace zerezi;

namespace {

struct PainelDeEventos : teste::TelaDeEventos {
  void SetUp() override {
    TelaDeEventos::SetUp();
    if (IsSkipped()) return;
    roteiro.tipos = {{"queda", "Queda", "O serviço caiu", "critico"},
                     {"lento", "Lentidão", "", "aviso"},
                     {"deploy", "Deploy", "Nova versão", "info"}};
  }
  GtkWidget* abrir() {
    painel = mostrar(PainelEventosDoMcp(*estado, servidor, mcp, roteiro.servico()));
    EXPECT_TRUE(teste::esperarAte([&] { return pronto(); }));
    return painel;
  }
  // Nothing loading or saving: no progress bar on screen.
  bool pronto() const { return !w("mcp-eventos-progresso") && w("mcp-eventos-ligado"); }
  bool chip(const std::string& id) const {
    return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(w("mcp-eventos-tipo-" + id)));
  }
  bool chave(const std::string& nome) const { return gtk_switch_get_active(GTK_SWITCH(w(nome))); }
  void alternar(const std::string& nome) {
    GtkWidget* s = w(nome);
    ASSERT_NE(s, nullptr) << nome;
    gtk_switch_set_active(GTK_SWITCH(s), !gtk_switch_get_active(GTK_SWITCH(s)));
  }
  // A change ends with a full reload: wait for the save and then for the panel to settle.
  void esperarMudanca(std::size_t salvas) {
    ASSERT_TRUE(teste::esperarAte([&] { return roteiro.salvas.size() >= salvas && pronto(); }));
  }

  GtkWidget* painel = nullptr;
};

TEST_F(PainelDeEventos, ALoadShowsTheTypesTheSwitchThePreferencesAndTheTeam) {
  roteiro.preferencias.tiposDesligados = {"lento"};
  roteiro.preferencias.silenciadoAteMs = roteiro.agora;
  roteiro.preferencias.descansoInicio = 22 * 60;
  roteiro.preferencias.descansoFim = 7 * 60 + 30;
  roteiro.preferencias.destinatarios = {{"u2", true}};
  roteiro.assinaturas = {{"a1", "outro", {"queda"}, "ativa"}, {"a2", "alertas", {"queda"}, "ativa"}};
  roteiro.equipes = {"time a", "time/b"};
  roteiro.detalhesDasEquipes["time a"] = {{"membros", {{{"user_id", "u1"}, {"nome", "Bia"}},
                                                       {{"user_id", "u2"}},
                                                       "não é objeto",
                                                       {{"user_id", ""}, {"nome", "Sem id"}}}}};
  roteiro.detalhesDasEquipes["time/b"] = {{"membros", {{{"user_id", "u1"}, {"nome", "Beatriz"}}}}};
  abrir();

  EXPECT_EQ(teste::textoDe(w("mcp-eventos-notificacoes")), t("Receber notificações"));
  EXPECT_TRUE(chave("mcp-eventos-ligado")) << "this server's subscription is active";
  EXPECT_TRUE(ativo("mcp-eventos-ligado"));
  EXPECT_TRUE(chip("queda"));
  EXPECT_FALSE(chip("lento"));
  EXPECT_TRUE(chip("deploy"));
  char* dica = gtk_widget_get_tooltip_text(w("mcp-eventos-tipo-queda"));
  EXPECT_STREQ(dica, "O serviço caiu");
  g_free(dica);
  auto chips = teste::todos(w("mcp-eventos-tipos"), [](GtkWidget* x) { return GTK_IS_TOGGLE_BUTTON(x); });
  ASSERT_EQ(chips.size(), 3u);
  EXPECT_STREQ(gtk_widget_get_name(chips[2]), "mcp-eventos-tipo-deploy") << "in the service's order";

  EXPECT_EQ(teste::textoDe(w("mcp-eventos-silenciado")),
            std::string(t("Silenciado até")) + ": " + eventos_mcp::instanteLocal(roteiro.agora));
  EXPECT_EQ(teste::textoDe(w("mcp-eventos-descanso-texto")), "22:00 – 07:30");
  EXPECT_NE(w("mcp-eventos-descanso-limpar"), nullptr);

  // Every team is asked for; a member without a name is listed under the id, the last team's name wins.
  EXPECT_EQ(roteiro.quantas("equipe:time a"), 1);
  EXPECT_EQ(roteiro.quantas("equipe:time/b"), 1);
  EXPECT_EQ(roteiro.quantas("preferencias:alertas"), 1);
  EXPECT_EQ(teste::textoDe(w("mcp-eventos-equipe")), t("Quem da equipe recebe"));
  auto nomeDe = [&](const char* uid) {
    GtkWidget* chave = w(std::string("mcp-eventos-destinatario-") + uid);
    return std::string(atk_object_get_name(gtk_widget_get_accessible(chave)));
  };
  EXPECT_EQ(nomeDe("u1"), "Beatriz");
  EXPECT_EQ(nomeDe("u2"), "u2");
  EXPECT_FALSE(chave("mcp-eventos-destinatario-u1"));
  EXPECT_TRUE(chave("mcp-eventos-destinatario-u2"));
  EXPECT_EQ(w("mcp-eventos-destinatario-"), nullptr);

  // The reports section of the same server closes the panel.
  EXPECT_TRUE(teste::esperarAte([&] { return roteiro.quantas("listar") == 1 && w("mcp-eventos-relatorios"); }));
  EXPECT_EQ(teste::controlesMalNomeados(painel), std::vector<std::string>{});
}

// The application's own team calls: the teams the teams' state lists, each
// asked of the team service, their members offered as recipients.
TEST_F(PainelDeEventos, TheRecipientsAreTheMembersOfThePersonsTeamsOnTheTeamService) {
  fakes::ServicoDeConta servico;
  fakes::EquipesNaConta equipes(servico);
  equipes.conta("chave-ana", "ana", "Ana", "ana@exemplo.com");
  equipes.pessoa("bia", "Bia Souza", "bia@exemplo.com");
  const std::string time = equipes.criarEquipe("ana", "Time Azul");
  equipes.membro(time, "bia", "membro");
  roteiro.conta = zerezi::ContaEmUso{servico.endereco(), "ana", "conta-zerezi"};
  ContextoDaContaApi::definirLeitor([this] { return roteiro.conta; });
  EquipeApi::usarChave([](std::string) -> base::Tarefa<std::string> { co_return "chave-ana"; });
  EquipeApi::esquecer();
  ResumoEquipe resumo;
  resumo.id = time;
  resumo.nome = "Time Azul";
  EquipeEstado::instance().definirEquipes({resumo});
  struct Limpeza {
    ~Limpeza() {
      EquipeEstado::instance().definirEquipes({});
      EquipeApi::esquecer();
      EquipeApi::usarChave({});
      ContextoDaContaApi::definirLeitor({});
    }
  } limpeza;

  auto daConta = ServicoDeEventos::daConta();
  auto s = roteiro.servico();
  s.equipes = daConta.equipes;
  s.equipe = daConta.equipe;
  painel = mostrar(PainelEventosDoMcp(*estado, servidor, mcp, s));
  ASSERT_TRUE(teste::esperarAte([&] { return pronto() && w("mcp-eventos-equipe"); }));
  GtkWidget* bia = w("mcp-eventos-destinatario-bia");
  ASSERT_NE(bia, nullptr);
  EXPECT_EQ(std::string(atk_object_get_name(gtk_widget_get_accessible(bia))), "Bia Souza");
  EXPECT_NE(w("mcp-eventos-destinatario-ana"), nullptr);
  EXPECT_EQ(w("mcp-eventos-erro"), nullptr);

  alternar("mcp-eventos-destinatario-bia");
  esperarMudanca(1);
  EXPECT_EQ(roteiro.salvas.back().destinatarios, (std::map<std::string, bool>{{"bia", true}}));
}

TEST_F(PainelDeEventos, EveryControlIsNamedInEnglishToo) {
  teste::NoIdioma ingles("en");
  roteiro.preferencias.descansoInicio = 60;
  roteiro.preferencias.descansoFim = 120;
  roteiro.equipes = {"t1"};
  roteiro.detalhesDasEquipes["t1"] = {{"membros", {{{"user_id", "u1"}, {"nome", "Bia"}}}}};
  abrir();
  EXPECT_EQ(teste::controlesMalNomeados(painel), std::vector<std::string>{});
  clicar("mcp-eventos-descanso");
  GtkWidget* d = nullptr;
  ASSERT_TRUE(teste::esperarAte([&] { return (d = teste::janelaChamada("mcp-eventos-descanso-dialogo")); }));
  EXPECT_EQ(teste::controlesMalNomeados(d), std::vector<std::string>{});
  gtk_widget_destroy(d);
  teste::girar(std::chrono::milliseconds(20));
}

TEST_F(PainelDeEventos, AServerWithoutTheEventToolsShowsNothingAndAsksNothing) {
  mcp.ferramentas["alertas"].pop_back();
  painel = mostrar(PainelEventosDoMcp(*estado, servidor, mcp, roteiro.servico()));
  teste::girar(std::chrono::milliseconds(100));
  EXPECT_EQ(w("mcp-eventos-ligado"), nullptr);
  EXPECT_EQ(w("mcp-eventos-progresso"), nullptr);
  EXPECT_EQ(w("mcp-eventos-relatorios"), nullptr);
  EXPECT_EQ(roteiro.chamadas, std::vector<std::string>{});

  // Once the server lists them the panel loads.
  teste::TelaDeEventos::comFerramentasDeEventos(servidor);
  mcp.servidores.pop_back();
  mcp.notifyListeners();
  EXPECT_TRUE(teste::esperarAte([&] { return pronto(); }));
  EXPECT_EQ(roteiro.quantas("tipos"), 1);
}

TEST_F(PainelDeEventos, TheSwitchIsOffLimitsWhenNoTypeWouldNotify) {
  struct Caso {
    const char* oque;
    bool ligado;
    bool semTipos;
    bool ativo;
  } casos[] = {
      {"off, every type switched off", false, false, false},
      {"off, no type listed", false, true, false},
      {"on, every type switched off: it can still be turned off", true, false, true},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.oque);
    roteiro.preferencias.tiposDesligados = {"queda", "lento", "deploy"};
    if (c.semTipos) roteiro.tipos.clear();
    roteiro.assinaturas.clear();
    if (c.ligado) roteiro.assinaturas = {{"a1", "alertas", {"queda"}, "ativa"}};
    GtkWidget* p = abrir();
    EXPECT_EQ(ativo("mcp-eventos-ligado"), c.ativo);
    gtk_widget_destroy(p);
    roteiro.tipos = {{"queda", "Queda", "", "critico"}, {"lento", "Lentidão", "", "aviso"}};
  }
}

TEST_F(PainelDeEventos, TurningOnSubscribesEveryListedTypeAndOffCancelsEachActiveOne) {
  roteiro.preferencias.tiposDesligados = {"lento"};
  abrir();
  EXPECT_FALSE(chave("mcp-eventos-ligado"));
  alternar("mcp-eventos-ligado");
  ASSERT_TRUE(teste::esperarAte([&] { return roteiro.ligadas.size() == 1 && pronto(); }));
  EXPECT_EQ(roteiro.ligadas[0], (std::vector<std::string>{"queda", "lento", "deploy"}))
      << "switched-off types are subscribed too";
  EXPECT_TRUE(chave("mcp-eventos-ligado")) << "the reload brought the new subscription";
  EXPECT_EQ(roteiro.quantas("tipos"), 2);

  roteiro.assinaturas = {{"a1", "alertas", {"queda"}, "ativa"},
                         {"a2", "alertas", {"queda"}, "invalida"},
                         {"a3", "alertas", {"deploy"}, "ativa"},
                         {"a4", "outro", {"queda"}, "ativa"}};
  mcp.notifyListeners();
  ASSERT_TRUE(teste::esperarAte([&] { return roteiro.quantas("tipos") == 3 && pronto(); }));
  alternar("mcp-eventos-ligado");
  ASSERT_TRUE(teste::esperarAte([&] { return roteiro.quantas("tipos") == 4 && pronto(); }));
  EXPECT_EQ(roteiro.quantas("desligar:a1"), 1);
  EXPECT_EQ(roteiro.quantas("desligar:a3"), 1);
  EXPECT_EQ(roteiro.quantas("desligar:a2") + roteiro.quantas("desligar:a4"), 0);
  EXPECT_FALSE(chave("mcp-eventos-ligado"));
}

TEST_F(PainelDeEventos, TogglingAChipSavesTheSwitchedOffListInOrder) {
  roteiro.preferencias.tiposDesligados = {"lento", "sumido"};
  abrir();
  clicar("mcp-eventos-tipo-queda");
  esperarMudanca(1);
  EXPECT_EQ(roteiro.salvas[0].tiposDesligados, (std::vector<std::string>{"lento", "sumido", "queda"}))
      << "a cleared chip goes last";
  EXPECT_FALSE(chip("queda"));
  clicar("mcp-eventos-tipo-lento");
  esperarMudanca(2);
  EXPECT_EQ(roteiro.salvas[1].tiposDesligados, (std::vector<std::string>{"sumido", "queda"}));
  EXPECT_TRUE(chip("lento"));
}

TEST_F(PainelDeEventos, SilenceButtonsSaveTheirEndAndReactivateClearsIt) {
  // 23:59 local: "until tomorrow" is one minute away.
  GDateTime* quase = g_date_time_new_local(2025, 2, 28, 23, 59, 0);
  roteiro.agora = g_date_time_to_unix(quase) * 1000;
  g_date_time_unref(quase);
  roteiro.preferencias.descansoInicio = 60;
  roteiro.preferencias.descansoFim = 120;
  abrir();
  struct Caso {
    const char* botao;
    std::int64_t fim;
  } casos[] = {{"mcp-eventos-silenciar-1h", roteiro.agora + 3'600'000},
               {"mcp-eventos-silenciar-8h", roteiro.agora + 8 * 3'600'000},
               {"mcp-eventos-silenciar-amanha", roteiro.agora + 60'000}};
  std::size_t n = 0;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.botao);
    clicar(c.botao);
    esperarMudanca(++n);
    EXPECT_EQ(roteiro.salvas.back().silenciadoAteMs, c.fim);
    EXPECT_EQ(roteiro.salvas.back().descansoInicio, 60) << "the rest is kept";
  }
  EXPECT_EQ(teste::textoDe(w("mcp-eventos-silenciado")),
            std::string(t("Silenciado até")) + ": 2025-03-01 00:00:00.000");
  clicar("mcp-eventos-reativar");
  esperarMudanca(++n);
  EXPECT_EQ(roteiro.salvas.back().silenciadoAteMs, std::nullopt);
  EXPECT_EQ(w("mcp-eventos-silenciado"), nullptr);
}

TEST_F(PainelDeEventos, QuietHoursAreAskedFrom22To7AndCancellingSavesNothing) {
  abrir();
  auto abrirDialogo = [&]() -> GtkWidget* {
    clicar("mcp-eventos-descanso");
    GtkWidget* d = nullptr;
    EXPECT_TRUE(teste::esperarAte([&] { return (d = teste::janelaChamada("mcp-eventos-descanso-dialogo")); }));
    return d;
  };
  auto valor = [](GtkWidget* d, const char* nome) {
    return gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(teste::achar(d, nome)));
  };
  GtkWidget* d = abrirDialogo();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(valor(d, "mcp-eventos-descanso-inicio-hora"), 22);
  EXPECT_EQ(valor(d, "mcp-eventos-descanso-inicio-minuto"), 0);
  EXPECT_EQ(valor(d, "mcp-eventos-descanso-fim-hora"), 7);
  EXPECT_EQ(teste::controlesMalNomeados(d), std::vector<std::string>{});
  gtk_button_clicked(GTK_BUTTON(teste::achar(d, "mcp-eventos-descanso-cancelar")));
  ASSERT_TRUE(teste::esperarAte([&] { return !teste::janelaChamada("mcp-eventos-descanso-dialogo"); }));
  teste::girar(std::chrono::milliseconds(50));
  EXPECT_TRUE(roteiro.salvas.empty());

  d = abrirDialogo();
  ASSERT_NE(d, nullptr);
  gtk_spin_button_set_value(GTK_SPIN_BUTTON(teste::achar(d, "mcp-eventos-descanso-inicio-hora")), 23);
  gtk_spin_button_set_value(GTK_SPIN_BUTTON(teste::achar(d, "mcp-eventos-descanso-inicio-minuto")), 15);
  gtk_spin_button_set_value(GTK_SPIN_BUTTON(teste::achar(d, "mcp-eventos-descanso-fim-hora")), 6);
  gtk_button_clicked(GTK_BUTTON(teste::achar(d, "mcp-eventos-descanso-salvar")));
  esperarMudanca(1);
  EXPECT_EQ(roteiro.salvas[0].descansoInicio, 23 * 60 + 15);
  EXPECT_EQ(roteiro.salvas[0].descansoFim, 6 * 60);
  EXPECT_EQ(teste::textoDe(w("mcp-eventos-descanso-texto")), "23:15 – 06:00");

  // The next dialog starts from what is set; "Limpar" clears both ends.
  d = abrirDialogo();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(valor(d, "mcp-eventos-descanso-inicio-minuto"), 15);
  gtk_widget_destroy(d);
  ASSERT_TRUE(teste::esperarAte([&] { return ativo("mcp-eventos-descanso-limpar"); }));
  clicar("mcp-eventos-descanso-limpar");
  esperarMudanca(2);
  EXPECT_EQ(roteiro.salvas[1].descansoInicio, std::nullopt);
  EXPECT_EQ(roteiro.salvas[1].descansoFim, std::nullopt);
  EXPECT_EQ(w("mcp-eventos-descanso-texto"), nullptr);
}

TEST_F(PainelDeEventos, AMemberSwitchSavesTheRecipientsWithThatFlag) {
  roteiro.equipes = {"t1"};
  roteiro.detalhesDasEquipes["t1"] = {{"membros", {{{"user_id", "u1"}, {"nome", "Bia"}}, {{"user_id", "u2"}}}}};
  roteiro.preferencias.destinatarios = {{"u2", true}};
  abrir();
  alternar("mcp-eventos-destinatario-u1");
  esperarMudanca(1);
  EXPECT_EQ(roteiro.salvas[0].destinatarios, (std::map<std::string, bool>{{"u1", true}, {"u2", true}}));
  alternar("mcp-eventos-destinatario-u2");
  esperarMudanca(2);
  EXPECT_EQ(roteiro.salvas[1].destinatarios, (std::map<std::string, bool>{{"u1", true}, {"u2", false}}));
}

TEST_F(PainelDeEventos, FailuresShowTheirTextAndDisableTheControls) {
  roteiro.falharLeitura = true;
  painel = mostrar(PainelEventosDoMcp(*estado, servidor, mcp, roteiro.servico()));
  ASSERT_TRUE(teste::esperarAte([&] { return w("mcp-eventos-erro") && !w("mcp-eventos-progresso"); }));
  EXPECT_EQ(teste::textoDe(w("mcp-eventos-erro")), t("Não consegui carregar os eventos do MCP."));
  EXPECT_FALSE(ativo("mcp-eventos-ligado"));
  EXPECT_FALSE(ativo("mcp-eventos-silenciar-1h"));
  roteiro.falharLeitura = false;
  clicar("mcp-eventos-recarregar");
  ASSERT_TRUE(teste::esperarAte([&] { return pronto() && !w("mcp-eventos-erro"); }));
  EXPECT_TRUE(ativo("mcp-eventos-silenciar-1h"));

  roteiro.falharMudanca = true;
  clicar("mcp-eventos-silenciar-1h");
  ASSERT_TRUE(teste::esperarAte([&] { return w("mcp-eventos-erro") && !w("mcp-eventos-progresso"); }));
  EXPECT_EQ(teste::textoDe(w("mcp-eventos-erro")), t("Não foi possível salvar. Tente novamente."));
  EXPECT_EQ(roteiro.quantas("tipos"), 2) << "a failed change does not reload";
}

TEST_F(PainelDeEventos, AnotherAccountMidLoadDropsTheOldResultAndLoadsTheNewOne) {
  roteiro.segurar = "tipos";
  painel = mostrar(PainelEventosDoMcp(*estado, servidor, mcp, roteiro.servico()));
  ASSERT_TRUE(esperarAChamada("tipos"));
  // The old account's answer would switch "lento" off; the new account's has nothing off.
  roteiro.preferencias.tiposDesligados = {"lento"};
  trocarDeConta("bruno");
  ASSERT_TRUE(esperarAChamada("tipos", 2));
  roteiro.preferencias.tiposDesligados = {};
  roteiro.segurar.clear();
  ASSERT_TRUE(teste::esperarAte([&] { return pronto(); }));
  teste::girar(std::chrono::milliseconds(50));
  EXPECT_TRUE(chip("lento"));
  EXPECT_EQ(w("mcp-eventos-erro"), nullptr);
  EXPECT_EQ(roteiro.quantas("preferencias:alertas"), 1) << "the old load stopped at the account check";

  // A change whose account changes under it reports nothing.
  roteiro.segurar = "salvar";
  clicar("mcp-eventos-silenciar-8h");
  ASSERT_TRUE(esperarAChamada("salvar:alertas"));
  roteiro.falharMudanca = true;
  trocarDeConta("carla");
  roteiro.segurar.clear();
  ASSERT_TRUE(teste::esperarAte([&] { return roteiro.quantas("tipos") == 3 && pronto(); }));
  teste::girar(std::chrono::milliseconds(50));
  EXPECT_EQ(w("mcp-eventos-erro"), nullptr);
}

} // namespace
