// The members tab on screen against the stand-in team service: the search,
// the rows each role sees, the member menu's actions with their
// confirmations, and the team detail's one change routine.
#include "tests/equipe/membros/apoio_membros.hpp"

#include "equipe/telas/pecas_da_equipe.hpp"

namespace teste_membros {

using namespace std::chrono_literals;

std::size_t linhasNaTela(GtkWidget* janela) {
  return teste::todos(janela,
                      [](GtkWidget* w) {
                        return g_str_has_prefix(gtk_widget_get_name(w), "equipe-membro-") && gtk_widget_get_mapped(w);
                      })
      .size();
}

TEST_F(MembrosNaTela, ABuscaApareceAcimaDeSeisMembrosEFiltraPorEmail) {
  // The owner and five more; only Pessoa 3's address is at loja.org.
  for (int i = 1; i <= 5; ++i)
    membro("p" + std::to_string(i), "Pessoa " + std::to_string(i), "membro", json::object(),
           "p" + std::to_string(i) + (i == 3 ? "@loja.org" : "@exemplo.com"));
  abrir();
  EXPECT_EQ(achar("equipe-busca-membros"), nullptr) << "6 members need no search";
  EXPECT_EQ(linhasNaTela(janela), 6u);

  membro("p6", "Pessoa 6", "membro");
  abrir();
  GtkWidget* busca = achar("equipe-busca-membros");
  ASSERT_NE(busca, nullptr) << "7 members get a search";
  gtk_entry_set_text(GTK_ENTRY(busca), "LOJA.org");
  teste::esvaziar();
  EXPECT_EQ(linhasNaTela(janela), 1u);
  EXPECT_NE(achar("equipe-membro-p3"), nullptr);
  EXPECT_EQ(textoEm("equipe-cartao-membros", "cartao-de-secao-titulo"), "Membros · 7");
  EXPECT_EQ(textoEm("equipe-numeros", "equipe-numero-figura"), "7");
  gtk_entry_set_text(GTK_ENTRY(busca), "");
  teste::esvaziar();
  EXPECT_EQ(linhasNaTela(janela), 7u);
}

TEST_F(MembrosNaTela, CadaPapelVeSuaLinhaEAsDosOutros) {
  membro("adm", "Bia Admin", "admin", {{"online", true}});
  membro("mem", "Caio Membro", "membro");
  abrir();
  // The owner: her own row is plain, the others' badges choose the role.
  EXPECT_EQ(achar("membro-mais-dono"), nullptr);
  EXPECT_EQ(achar("membro-papel-dono"), nullptr);
  EXPECT_EQ(textoEm("equipe-membro-dono", "membro-nome"), "Ana Dono (você)");
  EXPECT_NE(achar("membro-papel-adm"), nullptr);
  EXPECT_NE(achar("membro-papel-mem"), nullptr);
  EXPECT_NE(achar("membro-mais-mem"), nullptr);
  EXPECT_NE(achar("equipe-convidar-email"), nullptr);
  EXPECT_NE(achar("equipe-cartao-convites"), nullptr);
  EXPECT_EQ(textoEm("equipe-membro-adm", "membro-status").rfind("online agora · entrou em ", 0), 0u);
  EXPECT_EQ(textoEm("equipe-membro-mem", "membro-status").rfind("ainda não abriu a equipe", 0), 0u);

  // An admin: no chooser anywhere, the owner's row gets a menu button.
  conta = "adm";
  abrir();
  EXPECT_EQ(achar("membro-papel-mem"), nullptr);
  EXPECT_NE(achar("membro-mais-dono"), nullptr);
  EXPECT_EQ(achar("membro-mais-adm"), nullptr);
  EXPECT_NE(achar("equipe-cartao-convites"), nullptr);

  // A plain member: no invitations at all, not even asked for.
  conta = "mem";
  const auto antes = quantos("GET", "/" + equipe + "/convites");
  abrir();
  EXPECT_EQ(achar("equipe-convidar-email"), nullptr);
  EXPECT_EQ(achar("equipe-cartao-convites"), nullptr);
  EXPECT_EQ(quantos("GET", "/" + equipe + "/convites"), antes);
  EXPECT_EQ(textoEm("equipe-cartao-membros", "cartao-de-secao-titulo"), "Membros · 3");
}

TEST_F(MembrosNaTela, OMenuDaPropriaLinhaSoCopia) {
  abrir();
  GtkWidget* menu = menuPeloTeclado("dono");
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(rotulosDe(menu), (std::vector<std::string>{"Copiar nome", "Copiar e-mail"}));
  escolher(menu, "Copiar e-mail");
  EXPECT_TRUE(teste::esperarAte([&] { return areaDeTransferencia() == "ana@exemplo.com"; }));
}

TEST_F(MembrosNaTela, OMenuDoDonoParaUmAdmin) {
  membro("adm", "Bia Admin", "admin");
  abrir();
  GtkWidget* menu = menuDoMembro("adm");
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(rotulosDe(menu), (std::vector<std::string>{"Copiar nome", "Copiar e-mail", "Conversa direta", "Tirar admin",
                                                       "Passar a posse", "Bloquear", "Remover da equipe"}));
  escolher(menu, "Conversa direta");
  EXPECT_TRUE(teste::esperarAte([&] { return diretas == std::vector<std::string>{"adm"}; }));
}

TEST_F(MembrosNaTela, EscolherOMesmoPapelAindaEnviaEAvisa) {
  membro("mem", "Caio", "membro");
  abrir();
  GtkWidget* papel = achar("membro-papel-mem");
  ASSERT_NE(papel, nullptr);
  gtk_button_clicked(GTK_BUTTON(papel));
  GtkWidget* menu = menuDe(papel);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(rotulosDe(menu), (std::vector<std::string>{"Admin", "Membro"}));
  escolher(menu, "Membro");
  EXPECT_EQ(corpoDe("PATCH", "/" + equipe + "/membros/mem"), (json{{"papel", "membro"}}));
  EXPECT_TRUE(mostra("Caio agora é membro."));

  gtk_button_clicked(GTK_BUTTON(achar("membro-papel-mem")));
  menu = menuDe(achar("membro-papel-mem"));
  ASSERT_NE(menu, nullptr);
  escolher(menu, "Admin");
  EXPECT_EQ(corpoDe("PATCH", "/" + equipe + "/membros/mem", 2), (json{{"papel", "admin"}}));
  EXPECT_TRUE(mostra("Caio agora é admin."));
  EXPECT_TRUE(teste::esperarAte([&] { return equipes->membroDa(equipe, "mem")->value("papel", "") == "admin"; }));
}

TEST_F(MembrosNaTela, RemoverPerguntaAntesERecarregaTudo) {
  membro("mem", "Caio", "membro");
  abrir();
  GtkWidget* d = perguntaDe("mem", "Remover da equipe");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(teste::textoDe(teste::achar(d, "dialogo-titulo")), "Remover Caio?");
  clicarEm(d, "dialogo-botao-cancelar");
  teste::girar(200ms);
  EXPECT_EQ(quantos("DELETE", "/" + equipe + "/membros/mem"), 0u);

  const auto convitesAntes = quantos("GET", "/" + equipe + "/convites");
  clicarEm(perguntaDe("mem", "Remover da equipe"), "equipe-confirmar");
  EXPECT_TRUE(teste::esperarAte([&] { return quantos("DELETE", "/" + equipe + "/membros/mem") == 1; }));
  EXPECT_TRUE(teste::esperarAte([&] { return achar("equipe-membro-mem") == nullptr; }));
  EXPECT_TRUE(teste::esperarAte([&] { return quantos("GET", "/" + equipe + "/convites") > convitesAntes; }))
      << "removing reloads the invitations too";
}

TEST_F(MembrosNaTela, PassarAPosseDizQueAEquipeDeixaDePagar) {
  membro("adm", "Bia", "admin");
  abrir();
  GtkWidget* d = perguntaDe("adm", "Passar a posse");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(teste::textoDe(teste::achar(d, "dialogo-titulo")), "Passar a posse para Bia?");
  EXPECT_EQ(teste::textoDe(teste::achar(d, "dialogo-texto")),
            "Essa pessoa vira a dona da equipe e você passa a admin. \"A equipe paga\" é desligado.");
  EXPECT_EQ(teste::textoDe(teste::achar(d, "equipe-confirmar")), "Passar a posse");
  clicarEm(d, "equipe-confirmar");
  EXPECT_EQ(corpoDe("POST", "/" + equipe + "/transferir"), (json{{"user_id", "adm"}}));
  // The detail follows: the former owner now reads as admin and loses the choosers.
  EXPECT_TRUE(teste::esperarAte([&] { return achar("membro-papel-adm") == nullptr && achar("membro-mais-adm"); }));
}

TEST_F(MembrosNaTela, BloquearMostraOIconeEOferecerDesbloquear) {
  membro("mem", "Caio", "membro");
  conta = "mem";
  abrir();
  escolher(menuDoMembro("dono"), "Bloquear");
  EXPECT_EQ(corpoDe("POST", "/bloqueio"), (json{{"user_id", "dono"}, {"bloquear", true}}));
  EXPECT_TRUE(mostra("Pessoa bloqueada."));
  EXPECT_TRUE(teste::esperarAte([&] { return achar("membro-bloqueado") != nullptr; }));
  GtkWidget* menu = menuDoMembro("dono");
  ASSERT_NE(menu, nullptr);
  const auto rotulos = rotulosDe(menu);
  EXPECT_NE(std::find(rotulos.begin(), rotulos.end(), "Desbloquear"), rotulos.end());
  EXPECT_EQ(std::find(rotulos.begin(), rotulos.end(), "Bloquear"), rotulos.end());
  escolher(menu, "Desbloquear");
  EXPECT_EQ(corpoDe("POST", "/bloqueio", 2), (json{{"user_id", "dono"}, {"bloquear", false}}));
  EXPECT_TRUE(teste::esperarAte([&] { return achar("membro-bloqueado") == nullptr; }));
}

TEST_F(MembrosNaTela, UmaEscolhaDepoisDeTrocarDeContaNaoPedeNada) {
  membro("mem", "Caio", "membro");
  abrir();
  GtkWidget* menu = menuDoMembro("mem");
  ASSERT_NE(menu, nullptr);
  zerezi::EquipeApi::esquecer(); // the account changed while the menu was open
  escolher(menu, "Bloquear");
  teste::girar(300ms);
  EXPECT_EQ(quantos("POST", "/bloqueio"), 0u);
}

TEST_F(MembrosNaTela, UmaFalhaDaCargaDosConvitesNaoAvisaNemApagaALista) {
  equipes->convidar(equipe, "dono", "x@y.org");
  abrir();
  ASSERT_NE(achar("equipe-convite-pendente-" + equipes->convites(equipe)[0].value("id", "")), nullptr);
  equipes->falhar("GET", "/" + equipe + "/convites", 500, R"({"error":{"message":"Caiu."}})");
  GtkWidget* centro = achar("equipe-centro");
  gboolean r = FALSE;
  g_signal_emit_by_name(centro, "edge-overshot", GTK_POS_TOP, &r);
  EXPECT_TRUE(teste::esperarAte([&] { return quantos("GET", "/" + equipe + "/convites") == 2; }));
  teste::esvaziar();
  EXPECT_FALSE(teste::mostraAviso(janela, "Caiu."));
  EXPECT_NE(achar("equipe-convite-pendente-" + equipes->convites(equipe)[0].value("id", "")), nullptr);
}

// The detail routine on a bare tab widget.
class DetalheNaTela : public MembrosNaTela {
protected:
  void SetUp() override {
    MembrosNaTela::SetUp();
    membro("mem", "Caio", "membro");
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget* sobre = gtk_overlay_new();
    gtk_container_add(GTK_CONTAINER(janela), sobre);
    tab = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_container_add(GTK_CONTAINER(sobre), tab);
    gtk_widget_show_all(janela);
    detalhe = std::make_shared<zerezi::DetalheDaEquipe>(tab, equipe, [this] { ++redesenhos; });
  }
  void TearDown() override {
    detalhe.reset();
    MembrosNaTela::TearDown();
  }
  bool fazer(std::string metodo, std::string caminho, json corpo, std::string ok = {}) {
    return base::rodar(detalhe->fazer(std::move(metodo), std::move(caminho), std::move(corpo), std::move(ok)));
  }
  std::size_t leiturasDoDetalhe() const { return quantos("GET", "/" + equipe); }

  GtkWidget* tab = nullptr;
  std::shared_ptr<zerezi::DetalheDaEquipe> detalhe;
  int redesenhos = 0;
};

TEST_F(DetalheNaTela, UmaRespostaSemMembrosBuscaODetalheDeNovo) {
  base::rodar(detalhe->carregarDetalhe());
  ASSERT_NE(detalhe->detalhe(), nullptr);
  EXPECT_TRUE(detalhe->dono());
  EXPECT_EQ(detalhe->membros().size(), 2u);
  const auto antes = leiturasDoDetalhe();
  servico.responder("POST", "/zu/equipe/" + equipe + "/qualquer", fakes::RespostaDoServico{200, R"({"ok":true})"});
  EXPECT_TRUE(fazer("POST", "/" + equipe + "/qualquer", nullptr, "Feito."));
  EXPECT_EQ(leiturasDoDetalhe(), antes + 1);
  EXPECT_TRUE(mostra("Feito."));

  // An answer with a members list is the new detail, without asking again.
  servico.responder("POST", "/zu/equipe/" + equipe + "/outra",
                    fakes::RespostaDoServico{200, R"({"papel":"admin","membros":[{"user_id":"x"},3]})"});
  EXPECT_TRUE(fazer("POST", "/" + equipe + "/outra", nullptr));
  EXPECT_EQ(leiturasDoDetalhe(), antes + 1);
  EXPECT_TRUE(detalhe->admin());
  EXPECT_FALSE(detalhe->dono());
  EXPECT_EQ(detalhe->membros().size(), 1u) << "entries that are no objects are skipped";
}

TEST_F(DetalheNaTela, UmaRecusaAvisaComOTextoDoServicoEMantemODetalhe) {
  conta = "mem";
  base::rodar(detalhe->carregarDetalhe());
  ASSERT_NE(detalhe->detalhe(), nullptr);
  const json antes = *detalhe->detalhe();
  const int redesenhosAntes = redesenhos;
  EXPECT_FALSE(fazer("PATCH", zerezi::caminhoCodificado({equipe, "membros", "dono"}), {{"papel", "membro"}}));
  EXPECT_TRUE(mostra("Só o dono da equipe pode fazer isso."));
  EXPECT_EQ(*detalhe->detalhe(), antes);
  EXPECT_EQ(redesenhos, redesenhosAntes);
  EXPECT_FALSE(detalhe->admin());
}

TEST_F(DetalheNaTela, UmaCargaQueFalhaGuardaODetalheEUmaAbaFechadaNaoMudaNada) {
  base::rodar(detalhe->carregarDetalhe());
  const json antes = *detalhe->detalhe();
  equipes->falhar("GET", "/" + equipe, 500, R"({"error":{"message":"Fora do ar."}})");
  base::rodar(detalhe->carregarDetalhe());
  EXPECT_TRUE(mostra("Fora do ar."));
  EXPECT_EQ(*detalhe->detalhe(), antes);

  // The tab goes while the request runs: the answer is dropped.
  servico.responder("GET", "/zu/equipe/" + equipe,
                    fakes::RespostaDoServico{200, R"({"papel":"membro","membros":[]})", {}, 200ms});
  bool fim = false;
  auto corrida = [](std::shared_ptr<zerezi::DetalheDaEquipe> d, bool* fim) -> base::Tarefa<void> {
    auto carga = d->carregarDetalhe();
    co_await std::move(carga);
    *fim = true;
  };
  base::disparar(corrida(detalhe, &fim), "carga");
  gtk_widget_destroy(tab);
  ASSERT_TRUE(teste::esperarAte([&] { return fim; }));
  EXPECT_EQ(detalhe->aba(), nullptr);
  EXPECT_EQ(*detalhe->detalhe(), antes);
}

} // namespace teste_membros

namespace teste_membros {

// The frame's reload by the keyboard: F5, and the menu key's "Atualizar".
TEST_F(MembrosNaTela, F5EOMenuDoQuadroRecarregam) {
  abrir();
  GtkWidget* centro = gtk_widget_get_parent(achar("equipe-centro"));
  ASSERT_TRUE(GTK_IS_OVERLAY(centro));
  auto tecla = [&](guint valor) {
    GdkEvent* e = gdk_event_new(GDK_KEY_PRESS);
    e->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(janela)));
    e->key.keyval = valor;
    gboolean tratado = FALSE;
    g_signal_emit_by_name(centro, "key-press-event", e, &tratado);
    gdk_event_free(e);
    return tratado;
  };
  const auto antes = quantos("GET", "/" + equipe);
  EXPECT_TRUE(tecla(GDK_KEY_F5));
  EXPECT_TRUE(teste::esperarAte([&] { return quantos("GET", "/" + equipe) == antes + 1; }));
  teste::esvaziar();
  EXPECT_FALSE(gtk_widget_get_visible(achar("equipe-atualizando"))) << "the spinner goes when the reload ends";

  EXPECT_TRUE(tecla(GDK_KEY_Menu));
  GtkWidget* menu = menuDe(centro);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(rotulosDe(menu), std::vector<std::string>{"Atualizar"});
  escolher(menu, "Atualizar");
  EXPECT_TRUE(teste::esperarAte([&] { return quantos("GET", "/" + equipe) == antes + 2; }));
}

} // namespace teste_membros
