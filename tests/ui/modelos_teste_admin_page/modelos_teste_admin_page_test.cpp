// The test models page on screen against the fake account service: the
// cards' groups and people, every change with the body the service gets,
// one change at a time, the person search's wait and late answers, the
// copied e-mail, lenient replies and the service's refusal.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/comum/laco.hpp"
#include "tests/comum/pagina_admin_na_tela.hpp"
#include "tests/fakes/modelos_teste_na_conta.hpp"
#include "tests/fakes/servico_de_conta.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "textos/idioma.hpp"
#include "ui/modelos_teste_admin_page/modelos_teste_admin_page.hpp"

namespace teste_modelos_teste_admin {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using Rota = fakes::ModelosTesteNaConta::Rota;

constexpr const char* kEquipe = "chave-da-equipe";

class ModelosTesteAdmin : public teste::PaginaAdminNaTela {
protected:
  ModelosTesteAdmin() : PaginaAdminNaTela("modelos-teste") {}

  void SetUp() override {
    PaginaAdminNaTela::SetUp();
    gtk_window_set_default_size(GTK_WINDOW(janela), 1000, 900);
  }

  void semear() {
    modelos.conta({{"user_id", "u_dono"},
                   {"nome", "Olga Dona"},
                   {"email", "olga@exemplo.com"},
                   {"marcas", {"equipe"}},
                   {"dono", true}});
    modelos.conta(
        {{"user_id", "u_bruno"}, {"nome", "Bruno Lima"}, {"email", "bruno@exemplo.com"}, {"marcas", {"tester"}}});
    modelos.conta({{"user_id", "u_carla"},
                   {"nome", "Carla Dias"},
                   {"email", "carla@exemplo.com"},
                   {"marcas", {"equipe", "isento"}}});
    modelos.conta({{"user_id", "u_sem"}, {"nome", ""}, {"email", ""}, {"marcas", {"tester"}}});
    modelos.conta(
        {{"user_id", "u_eva"}, {"nome", "  Eva Martins "}, {"email", "eva@exemplo.com"}, {"marcas", json::array()}});
    modelos.modelo("coder", "Coder 2", "Código da casa.", true, {{"tester", true}, {"equipe", false}});
    modelos.modelo("voz", "", "", false, {{"isento", true}, {"parceiro", true}});
    modelos.liberar("coder", "u_eva");
  }

  void abrir(const std::string& chave = kEquipe) {
    adicionarProvedorDaConta(servico.endereco(), chave);
    mostrarPagina();
  }
  void mostrarPagina() {
    mostrar(zerezi::ModelosTesteAdminPage(*estado));
    ASSERT_TRUE(carregou());
  }
  bool livre() {
    return teste::esperarAte([&] { return gtk_widget_is_sensitive(w("modelos-teste-cartoes")); });
  }

  GtkWidget* em(const std::string& onde, const std::string& nome) const { return teste::achar(w(onde), nome); }
  std::string texto(GtkWidget* x) const { return x ? teste::textoDe(x) : "<none>"; }
  bool chave(const std::string& nome) const { return gtk_switch_get_active(GTK_SWITCH(w(nome))); }
  std::string nomeNoChip(const std::string& onde, const std::string& chip) const {
    return texto(teste::achar(em(onde, chip), "pessoa-nome"));
  }
  bool riscado(const std::string& onde, const std::string& chip) const {
    GtkWidget* l = teste::achar(em(onde, chip), "pessoa-nome");
    return l && std::string(gtk_label_get_label(GTK_LABEL(l))).find("<s>") != std::string::npos;
  }

  // The item `item` of the menu of the chip `chip` inside `onde`.
  void escolherNoMenu(const std::string& onde, const std::string& chip, const std::string& item) {
    GtkWidget* a = em(onde, chip);
    ASSERT_TRUE(a) << chip;
    GtkWidget* menu = teste::menuAbertoPor(a, [&] { gtk_button_clicked(GTK_BUTTON(a)); });
    ASSERT_TRUE(menu) << "no menu on " << chip;
    GtkWidget* i = teste::achar(menu, item);
    ASSERT_TRUE(i) << item;
    gtk_menu_shell_activate_item(GTK_MENU_SHELL(menu), i, TRUE);
  }
  std::vector<std::string> itensDoMenu(const std::string& onde, const std::string& chip) {
    GtkWidget* a = em(onde, chip);
    GtkWidget* menu = teste::menuAbertoPor(a, [&] { gtk_button_clicked(GTK_BUTTON(a)); });
    std::vector<std::string> r;
    if (!menu) return r;
    for (const char* n : {"menu-bloquear", "menu-desbloquear", "menu-tirar", "menu-copiar"})
      if (teste::achar(menu, n)) r.push_back(n);
    gtk_menu_shell_deactivate(GTK_MENU_SHELL(menu));
    teste::esperarAte([&] { return !gtk_widget_get_mapped(menu); });
    return r;
  }

  void abrirBusca(const std::string& modelo) {
    gtk_button_clicked(GTK_BUTTON(w("adicionar-pessoa-" + modelo)));
    ASSERT_TRUE(teste::esperarAte([&] { return campo() != nullptr; }));
  }
  GtkWidget* campo() const { return teste::acharNasJanelas("modelos-teste-busca"); }
  void digitar(const char* texto) { gtk_entry_set_text(GTK_ENTRY(campo()), texto); }
  GtkWidget* noSeletor(const std::string& nome) const { return teste::acharNasJanelas(nome); }
  bool mostraNoSeletor(const std::string& nome) const {
    GtkWidget* x = noSeletor(nome);
    return x && gtk_widget_is_visible(x);
  }

  std::vector<json> mudancas() const { return modelos.mudancas(); }
  bool mudou(std::size_t n) {
    return teste::esperarAte([&] { return mudancas().size() == n; });
  }

  fakes::ModelosTesteNaConta modelos{servico, {kEquipe}};
};

TEST_F(ModelosTesteAdmin, EachCardShowsItsGroupsAllowedAndBlockedPeople) {
  semear();
  modelos.bloquear("coder", "u_bruno");
  abrir();
  EXPECT_EQ(modelos.listas(), 1);
  EXPECT_EQ(texto(w("modelos-teste-titulo")), "Modelos de teste");
  EXPECT_EQ(visivel("modelos-teste-erro"), "");
  EXPECT_EQ(visivel("modelos-teste-vazio"), "");

  EXPECT_EQ(texto(em("modelo-teste-coder", "modelo-titulo")), "Coder 2");
  EXPECT_EQ(texto(em("modelo-teste-coder", "modelo-descricao")), "Código da casa.");
  EXPECT_EQ(texto(em("modelo-teste-coder", "admin-status-tag-texto")), "no ar");
  // Without a label the id titles the card; "no_ar" false reads "fora do ar".
  EXPECT_EQ(texto(em("modelo-teste-voz", "modelo-titulo")), "voz");
  EXPECT_EQ(texto(em("modelo-teste-voz", "admin-status-tag-texto")), "fora do ar");
  EXPECT_EQ(em("modelo-teste-voz", "modelo-descricao"), nullptr);

  EXPECT_EQ(texto(w("grupo-coder-tester-rotulo")), "Testers e Parceiros");
  EXPECT_EQ(texto(w("grupo-coder-equipe-rotulo")), "Equipe");
  EXPECT_EQ(texto(w("grupo-voz-isento-rotulo")), "Isentos");
  EXPECT_TRUE(chave("grupo-coder-tester"));
  EXPECT_FALSE(chave("grupo-coder-equipe"));
  // A group that is off shows none of its members.
  EXPECT_EQ(texto(w("grupo-coder-equipe-desligado")), "Desligado neste modelo.");
  EXPECT_EQ(w("grupo-coder-equipe-pessoas"), nullptr);
  EXPECT_EQ(w("pessoa-coder-u_carla"), nullptr);

  // Members: the blocked one struck through; one without name or e-mail shown by its id.
  EXPECT_EQ(nomeNoChip("grupo-coder-tester-pessoas", "pessoa-coder-u_bruno"), "Bruno Lima");
  EXPECT_TRUE(riscado("grupo-coder-tester-pessoas", "pessoa-coder-u_bruno"));
  EXPECT_EQ(nomeNoChip("grupo-coder-tester-pessoas", "pessoa-coder-u_sem"), "u_sem");
  EXPECT_EQ(texto(teste::achar(em("grupo-coder-tester-pessoas", "pessoa-coder-u_sem"), "pessoa-avatar")), "U");
  EXPECT_FALSE(riscado("grupo-coder-tester-pessoas", "pessoa-coder-u_sem"));
  EXPECT_EQ(em("grupo-coder-tester-pessoas", "pessoa-coder-u_bruno-remover"), nullptr) << "members have no delete";

  // Apart: the name trimmed, a delete button; the blocked list only when it has someone.
  EXPECT_EQ(nomeNoChip("liberados-coder", "pessoa-coder-u_eva"), "Eva Martins");
  EXPECT_NE(em("liberados-coder", "pessoa-coder-u_eva-remover"), nullptr);
  EXPECT_TRUE(riscado("bloqueados-coder", "pessoa-coder-u_bruno"));
  EXPECT_NE(em("bloqueados-coder", "pessoa-coder-u_bruno-remover"), nullptr);
  EXPECT_EQ(texto(w("liberados-voz")), "Ninguém liberado à parte.");
  EXPECT_EQ(w("bloqueados-titulo-voz"), nullptr);
  EXPECT_NE(w("bloqueados-titulo-coder"), nullptr);
  // A key without a label reads as sent; a group that is on and empty says so.
  EXPECT_EQ(nomeNoChip("grupo-voz-isento-pessoas", "pessoa-voz-u_carla"), "Carla Dias");
  EXPECT_EQ(texto(w("grupo-voz-parceiro-rotulo")), "parceiro");
  EXPECT_EQ(texto(w("grupo-voz-parceiro-pessoas")), "Ninguém neste grupo.");
  EXPECT_TRUE(teste::controlesMalNomeados(pagina).empty());
  teste::fotografar(janela, "ZEREZI_FOTOS", "modelos-teste.png");
}

TEST_F(ModelosTesteAdmin, EveryChangeSendsItsBodyOneAtATimeAndTheReplyRedraws) {
  semear();
  abrir();
  // A flip only asks: the switch keeps the last reply's position meanwhile.
  modelos.atrasarProxima(Rota::mudanca, 600ms);
  gtk_switch_set_active(GTK_SWITCH(w("grupo-coder-equipe")), TRUE);
  ASSERT_TRUE(mudou(1));
  ASSERT_TRUE(teste::esperarAte([&] { return !chave("grupo-coder-equipe"); }));
  EXPECT_TRUE(gtk_widget_is_visible(w("modelos-teste-carregando")));
  EXPECT_FALSE(gtk_widget_is_sensitive(w("adicionar-pessoa-coder")));
  EXPECT_FALSE(gtk_widget_is_sensitive(w("pessoa-coder-u_eva-remover")));
  EXPECT_FALSE(gtk_widget_is_sensitive(w("grupo-coder-tester")));
  EXPECT_TRUE(gtk_widget_is_sensitive(w("modelos-teste-atualizar")));
  // A second change while the first runs is dropped without a word.
  gtk_button_clicked(GTK_BUTTON(w("pessoa-coder-u_eva-remover")));
  ASSERT_TRUE(livre());
  EXPECT_EQ(mudancas().size(), 1u);
  EXPECT_TRUE(chave("grupo-coder-equipe"));
  EXPECT_EQ(nomeNoChip("grupo-coder-equipe-pessoas", "pessoa-coder-u_dono"), "Olga Dona");
  EXPECT_EQ(nomeNoChip("grupo-coder-equipe-pessoas", "pessoa-coder-u_carla"), "Carla Dias");

  gtk_button_clicked(GTK_BUTTON(w("pessoa-coder-u_eva-remover")));
  ASSERT_TRUE(mudou(2));
  ASSERT_TRUE(livre());
  ASSERT_TRUE(teste::esperarAte([&] { return texto(w("liberados-coder")) == "Ninguém liberado à parte."; }));

  escolherNoMenu("grupo-coder-tester-pessoas", "pessoa-coder-u_bruno", "menu-bloquear");
  ASSERT_TRUE(mudou(3));
  ASSERT_TRUE(livre());
  ASSERT_TRUE(teste::esperarAte([&] { return riscado("bloqueados-coder", "pessoa-coder-u_bruno"); }));
  EXPECT_TRUE(riscado("grupo-coder-tester-pessoas", "pessoa-coder-u_bruno"));
  escolherNoMenu("grupo-coder-tester-pessoas", "pessoa-coder-u_bruno", "menu-desbloquear");
  ASSERT_TRUE(mudou(4));
  ASSERT_TRUE(livre());
  gtk_switch_set_active(GTK_SWITCH(w("grupo-voz-isento")), FALSE);
  ASSERT_TRUE(mudou(5));
  ASSERT_TRUE(livre());
  ASSERT_TRUE(teste::esperarAte([&] { return w("grupo-voz-isento-desligado") != nullptr; }));

  EXPECT_EQ(mudancas(), (std::vector<json>{
                            {{"modelo", "coder"}, {"acao", "grupo"}, {"grupo", "equipe"}, {"ligado", true}},
                            {{"modelo", "coder"}, {"acao", "remover"}, {"user_id", "u_eva"}},
                            {{"modelo", "coder"}, {"acao", "bloquear"}, {"user_id", "u_bruno"}},
                            {{"modelo", "coder"}, {"acao", "remover"}, {"user_id", "u_bruno"}},
                            {{"modelo", "voz"}, {"acao", "grupo"}, {"grupo", "isento"}, {"ligado", false}},
                        }));
  EXPECT_EQ(modelos.listas(), 1) << "each change's reply is the new list";
}

TEST_F(ModelosTesteAdmin, MenusOfferOnlyWhatAppliesAndCopyTheEmail) {
  semear();
  modelos.bloquear("coder", "u_sem");
  abrir();
  struct Caso {
    const char* onde;
    const char* chip;
    std::vector<std::string> itens;
  };
  const std::vector<Caso> casos = {
      {"grupo-coder-tester-pessoas", "pessoa-coder-u_bruno", {"menu-bloquear", "menu-copiar"}},
      // Blocked and without e-mail: still a menu, to unblock.
      {"grupo-coder-tester-pessoas", "pessoa-coder-u_sem", {"menu-desbloquear"}},
      {"bloqueados-coder", "pessoa-coder-u_sem", {"menu-desbloquear"}},
      {"liberados-coder", "pessoa-coder-u_eva", {"menu-tirar", "menu-copiar"}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.chip);
    EXPECT_EQ(itensDoMenu(c.onde, c.chip), c.itens);
  }
  EXPECT_TRUE(mudancas().empty()) << "dismissing a menu sends nothing";

  escolherNoMenu("liberados-coder", "pessoa-coder-u_eva", "menu-copiar");
  ASSERT_TRUE(teste::esperarAte([&] { return teste::mostraAviso(janela, "E-mail copiado"); }));
  gchar* copiado = gtk_clipboard_wait_for_text(gtk_widget_get_clipboard(pagina, GDK_SELECTION_CLIPBOARD));
  EXPECT_STREQ(copiado, "eva@exemplo.com");
  g_free(copiado);
  EXPECT_TRUE(mudancas().empty());

  escolherNoMenu("liberados-coder", "pessoa-coder-u_eva", "menu-tirar");
  ASSERT_TRUE(mudou(1));
  EXPECT_EQ(mudancas()[0], (json{{"modelo", "coder"}, {"acao", "remover"}, {"user_id", "u_eva"}}));
}

TEST_F(ModelosTesteAdmin, ThePickerSearchesOnceAfterTheLastKeyAndOffersWhatEachAccountAllows) {
  semear();
  abrir();
  abrirBusca("coder");
  EXPECT_TRUE(teste::esperarAte([&] { return gtk_widget_has_focus(campo()); }));
  EXPECT_TRUE(mostraNoSeletor("modelos-teste-busca-dica"));
  digitar("a");
  digitar("ca");
  digitar("car");
  digitar(" carl ");
  ASSERT_TRUE(teste::esperarAte([&] { return noSeletor("modelos-teste-conta-0") != nullptr; }));
  EXPECT_EQ(modelos.buscas(), std::vector<std::string>{"carl"}) << "one search, with the last text trimmed";
  EXPECT_EQ(texto(teste::achar(noSeletor("modelos-teste-conta-0"), "conta-subtitulo")),
            "carla@exemplo.com · já vê pelo grupo: Equipe, Isentos");

  digitar("exemplo");
  ASSERT_TRUE(teste::esperarAte([&] { return modelos.buscas().size() == 2 && noSeletor("modelos-teste-conta-3"); }));
  teste::fotografar(janela, "ZEREZI_FOTOS", "modelos-teste-busca.png");
  struct Caso {
    const char* id;
    bool liberar, bloquear, sempre;
  };
  const std::vector<Caso> casos = {
      {"u_dono", false, false, true}, {"u_bruno", false, true, false}, {"u_eva", true, false, false}};
  for (int i = 0; i < 4; ++i) {
    GtkWidget* linha = noSeletor("modelos-teste-conta-" + std::to_string(i));
    for (const Caso& c : casos) {
      const bool daConta = teste::achar(linha, std::string("liberar-") + c.id) ||
                           teste::achar(linha, std::string("bloquear-") + c.id) ||
                           (c.sempre && teste::achar(linha, "conta-sempre-ve"));
      if (!daConta) continue;
      SCOPED_TRACE(c.id);
      EXPECT_EQ(teste::achar(linha, std::string("liberar-") + c.id) != nullptr, c.liberar);
      EXPECT_EQ(teste::achar(linha, std::string("bloquear-") + c.id) != nullptr, c.bloquear);
      EXPECT_EQ(teste::achar(linha, "conta-sempre-ve") != nullptr, c.sempre);
    }
  }
  digitar("ninguém aqui");
  ASSERT_TRUE(teste::esperarAte([&] { return mostraNoSeletor("modelos-teste-busca-nenhuma"); }));
  digitar("eva");
  ASSERT_TRUE(teste::esperarAte([&] { return noSeletor("liberar-u_eva") != nullptr; }));
  gtk_button_clicked(GTK_BUTTON(noSeletor("liberar-u_eva")));
  ASSERT_TRUE(mudou(1));
  EXPECT_EQ(mudancas()[0], (json{{"modelo", "coder"}, {"acao", "liberar"}, {"user_id", "u_eva"}}));
  ASSERT_TRUE(teste::esperarAte([&] { return campo() == nullptr; })) << "choosing closes the picker";
  ASSERT_TRUE(livre());

  abrirBusca("voz");
  EXPECT_TRUE(mostraNoSeletor("modelos-teste-busca-dica")) << "each opening starts empty";
  digitar("bruno");
  ASSERT_TRUE(teste::esperarAte([&] { return noSeletor("bloquear-u_bruno") != nullptr; }));
  gtk_button_clicked(GTK_BUTTON(noSeletor("bloquear-u_bruno")));
  ASSERT_TRUE(mudou(2));
  EXPECT_EQ(mudancas()[1], (json{{"modelo", "voz"}, {"acao", "bloquear"}, {"user_id", "u_bruno"}}));
}

TEST_F(ModelosTesteAdmin, AStaleSearchIsDroppedAndAFailedOneSaysWhy) {
  semear();
  abrir();
  abrirBusca("coder");
  servico.reterRespostas("GET", "/zu/admin/modelos-teste/contas");
  digitar("ca");
  ASSERT_TRUE(teste::esperarAte([&] { return servico.respostasRetidas() == 1; }));
  EXPECT_TRUE(mostraNoSeletor("modelos-teste-busca-progresso"));
  // Back to one letter while it runs: the bar ends and its answer is never drawn.
  digitar("c");
  ASSERT_TRUE(teste::esperarAte([&] { return !mostraNoSeletor("modelos-teste-busca-progresso"); }));
  EXPECT_TRUE(mostraNoSeletor("modelos-teste-busca-dica"));
  servico.soltarRespostas();
  teste::girar(300ms);
  EXPECT_EQ(noSeletor("modelos-teste-conta-0"), nullptr);
  EXPECT_EQ(modelos.buscas(), std::vector<std::string>{"ca"});

  digitar("bruno");
  ASSERT_TRUE(teste::esperarAte([&] { return noSeletor("modelos-teste-conta-0") != nullptr; }));
  modelos.falhar(Rota::contas, 500);
  digitar("carla");
  ASSERT_TRUE(teste::esperarAte([&] { return mostraNoSeletor("modelos-teste-busca-erro"); }));
  EXPECT_EQ(texto(noSeletor("modelos-teste-busca-erro")), "Falha no serviço de modelos de teste.");
  EXPECT_NE(noSeletor("bloquear-u_bruno"), nullptr) << "the earlier results stay under the error";

  // Closing the picker ends its wait: no search follows.
  const auto antes = modelos.buscas().size();
  digitar("eva");
  gtk_popover_popdown(GTK_POPOVER(gtk_widget_get_ancestor(campo(), GTK_TYPE_POPOVER)));
  ASSERT_TRUE(teste::esperarAte([&] { return campo() == nullptr; }));
  teste::girar(500ms);
  EXPECT_EQ(modelos.buscas().size(), antes);
  EXPECT_TRUE(mudancas().empty()) << "dismissing sends nothing";
}

TEST_F(ModelosTesteAdmin, FailuresStandWhereThePageShowsThem) {
  // Signed out nothing is asked.
  mostrarPagina();
  EXPECT_EQ(visivel("modelos-teste-erro-texto"), "Entre na sua conta Zerezi.");
  EXPECT_TRUE(servico.pedidos().empty());
  fechar();

  // A key that is not staff sees the refusal, and may try again.
  abrir("chave-comum");
  EXPECT_NE(visivel("modelos-teste-erro-texto").find("Acesso restrito à equipe."), std::string::npos)
      << visivel("modelos-teste-erro-texto");
  EXPECT_EQ(visivel("modelos-teste-vazio"), "");
  gtk_button_clicked(GTK_BUTTON(w("modelos-teste-tentar")));
  ASSERT_TRUE(teste::esperarAte([&] { return modelos.recusas() == 2; }));
  ASSERT_TRUE(carregou());
  EXPECT_NE(visivel("modelos-teste-erro-texto").find("Acesso restrito à equipe."), std::string::npos);
}

TEST_F(ModelosTesteAdmin, AFailedChangeOrReloadKeepsTheCards) {
  semear();
  abrir();
  modelos.falhar(Rota::mudanca, 500);
  gtk_button_clicked(GTK_BUTTON(w("pessoa-coder-u_eva-remover")));
  ASSERT_TRUE(teste::esperarAte([&] { return teste::mostraAviso(janela, "Falha no serviço de modelos de teste."); }));
  ASSERT_TRUE(livre());
  EXPECT_NE(w("pessoa-coder-u_eva"), nullptr);
  modelos.falhar(Rota::mudanca, 500);
  gtk_switch_set_active(GTK_SWITCH(w("grupo-coder-equipe")), TRUE);
  ASSERT_TRUE(mudou(2));
  ASSERT_TRUE(livre());
  ASSERT_TRUE(teste::esperarAte([&] { return !chave("grupo-coder-equipe"); })) << "a failed flip stays put";

  modelos.falhar(Rota::lista, 500);
  gtk_button_clicked(GTK_BUTTON(w("modelos-teste-atualizar")));
  ASSERT_TRUE(teste::esperarAte([&] { return modelos.listas() == 2; }));
  ASSERT_TRUE(carregou());
  EXPECT_EQ(visivel("modelos-teste-erro-texto"), "Falha no serviço de modelos de teste.");
  EXPECT_NE(w("modelo-teste-coder"), nullptr);
}

// A reload under way when a change comes back was answered with the list
// from before the change: that older list is not drawn over the change's.
TEST_F(ModelosTesteAdmin, AReloadUnderWayWhenAChangeReturnsDoesNotDrawTheOlderList) {
  semear();
  abrir();
  servico.reterRespostas("GET", "/zu/admin/modelos-teste");
  gtk_button_clicked(GTK_BUTTON(w("modelos-teste-atualizar")));
  ASSERT_TRUE(teste::esperarAte([&] { return servico.respostasRetidas() == 1; }));
  gtk_button_clicked(GTK_BUTTON(w("pessoa-coder-u_eva-remover")));
  ASSERT_TRUE(mudou(1));
  ASSERT_TRUE(livre());
  ASSERT_TRUE(teste::esperarAte([&] { return texto(w("liberados-coder")) == "Ninguém liberado à parte."; }));
  EXPECT_TRUE(gtk_widget_is_visible(w("modelos-teste-carregando"))) << "the reload is still under way";
  servico.soltarRespostas();
  ASSERT_TRUE(carregou());
  EXPECT_EQ(w("pessoa-coder-u_eva"), nullptr) << "the older list came back and was drawn";
  EXPECT_EQ(texto(w("liberados-coder")), "Ninguém liberado à parte.");
  EXPECT_TRUE(gtk_widget_is_sensitive(w("modelos-teste-atualizar")));
  EXPECT_EQ(visivel("modelos-teste-erro-texto"), "");
  // The next reload draws the list as it is now.
  gtk_button_clicked(GTK_BUTTON(w("modelos-teste-atualizar")));
  ASSERT_TRUE(teste::esperarAte([&] { return modelos.listas() == 3; }));
  ASSERT_TRUE(carregou());
  EXPECT_EQ(w("pessoa-coder-u_eva"), nullptr);
  EXPECT_NE(w("modelo-teste-coder"), nullptr);
}

TEST_F(ModelosTesteAdmin, RepliesAreReadLenientlyAndAnEmptyListSaysSo) {
  adicionarProvedorDaConta(servico.endereco(), kEquipe);
  modelos.listaCrua(R"({"modelos": [1, "x", {"id": 7, "no_ar": "sim", "grupos": "x",
                        "liberados": [2, {"user_id": "u9", "nome": " ", "email": "nove@exemplo.com"}]}]})");
  mostrarPagina();
  EXPECT_EQ(texto(em("modelo-teste-7", "modelo-titulo")), "7");
  EXPECT_EQ(texto(em("modelo-teste-7", "admin-status-tag-texto")), "fora do ar");
  EXPECT_EQ(nomeNoChip("liberados-7", "pessoa-7-u9"), "nove@exemplo.com");
  fechar();

  for (const char* corpo : {"{}", R"({"modelos": {}})", "[]"}) {
    SCOPED_TRACE(corpo);
    modelos.listaCrua(corpo);
    mostrarPagina();
    EXPECT_EQ(visivel("modelos-teste-erro"), "");
    EXPECT_EQ(texto(em("modelos-teste-vazio", "admin-empty-state-titulo")), "Nenhum modelo de teste agora.");
    EXPECT_TRUE(gtk_widget_is_visible(w("modelos-teste-vazio")));
    fechar();
  }
}

TEST_F(ModelosTesteAdmin, RepliesForAnotherAccountOrAClosedPageAreDropped) {
  semear();
  adicionarProvedorDaConta(servico.endereco(), kEquipe);
  servico.reterRespostas("GET", "/zu/admin/modelos-teste");
  mostrar(zerezi::ModelosTesteAdminPage(*estado));
  ASSERT_TRUE(teste::esperarAte([&] { return servico.respostasRetidas() == 1; }));
  entrarComo("bia", "Bia", "bia@exemplo.com");
  servico.soltarRespostas();
  ASSERT_TRUE(teste::esperarAte([&] { return modelos.listas() == 2; })) << "asked again for Bia";
  ASSERT_TRUE(carregou());
  EXPECT_NE(w("modelo-teste-coder"), nullptr);

  // A change whose page closes on the way leaves nothing behind.
  modelos.atrasarProxima(Rota::mudanca, 300ms);
  gtk_button_clicked(GTK_BUTTON(w("pessoa-coder-u_eva-remover")));
  ASSERT_TRUE(mudou(1));
  fechar();
  teste::girar(500ms);
}

TEST_F(ModelosTesteAdmin, ThePageAndItsPickerReadInEnglish) {
  semear();
  teste::NoIdioma ingles("en");
  abrir();
  EXPECT_EQ(texto(w("grupo-coder-tester-rotulo")), "Testers and Partners");
  EXPECT_EQ(texto(w("liberados-voz")), "No one allowed separately.");
  auto malNomeados = teste::controlesMalNomeados(pagina);
  EXPECT_TRUE(malNomeados.empty()) << malNomeados.front();
  abrirBusca("coder");
  EXPECT_EQ(texto(noSeletor("modelos-teste-busca-dica")), "Type at least 2 letters.");
  digitar("carla");
  ASSERT_TRUE(teste::esperarAte([&] { return noSeletor("bloquear-u_carla") != nullptr; }));
  EXPECT_EQ(texto(noSeletor("bloquear-u_carla")), "Block");
  malNomeados = teste::controlesMalNomeados(noSeletor("modelos-teste-seletor"));
  EXPECT_TRUE(malNomeados.empty()) << malNomeados.front();
}

} // namespace
} // namespace teste_modelos_teste_admin
