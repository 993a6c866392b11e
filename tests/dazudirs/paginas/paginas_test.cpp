// The companions on screen: their rows under "Novo chat", opening one, and
// the personalise dialog creating one on the fake account service.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/janela/navegador.hpp"
#include "base/tarefa.hpp"
#include "data/banco/db.hpp"
#include "app/estado/app_state.hpp"
#include "dazudirs/catalogo.hpp"
#include "dazudirs/conversa_da_conta.hpp"
#include "dazudirs/dazudirs_estado.hpp"
#include "dazudirs/presenca.hpp"
#include "dazudirs/registros.hpp"
#include "dazudirs/telas/dazudir_page.hpp"
#include "dazudirs/telas/item_da_lista.hpp"
#include "dazudirs/telas/no_chat.hpp"
#include "dazudirs/telas/painel_de_ajustes.hpp"
#include "dazudirs/telas/personalizar.hpp"
#include "mensagens/estado/mensagens_api.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/comum/laco.hpp"
#include "tests/comum/navegador_de_teste.hpp"
#include "tests/dazudirs/comum/motor_na_conta.hpp"
#include "tests/fakes/dazudirs_na_conta.hpp"
#include "tests/fakes/servico_de_conta.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "textos/idioma.hpp"

namespace teste_paginas {
namespace {

using namespace std::chrono_literals;
using J = nlohmann::ordered_json;

// Keeps the pages pushed on it until the test ends, as a page stack would.
class NavegadorQueGuarda : public teste::NavegadorDeTeste {
public:
  explicit NavegadorQueGuarda(GtkWindow* janela) : teste::NavegadorDeTeste(janela) {}
  void empilhar(GtkWidget* pagina) override { paginas.push_back(GTK_WIDGET(g_object_ref_sink(pagina))); }
  void esvaziar() {
    for (GtkWidget* p : paginas) {
      gtk_widget_destroy(p);
      g_object_unref(p);
    }
    paginas.clear();
  }
  ~NavegadorQueGuarda() override { esvaziar(); }
  std::vector<GtkWidget*> paginas;
};

class PaginasDasDazudirs : public teste::EstadoTeste, public teste_dazudirs::MotorNaConta {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }

  void SetUp() override {
    teste::EstadoTeste::SetUp();
    // The engine writes companion conversations through the process's
    // database: the application state reads that same one.
    estado.reset();
    base::rodar(db->fechar());
    db.reset();
    estado = std::make_unique<zerezi::AppState>(*store, zerezi::Db::instance());
    zerezi::Idioma::aplicar("pt");
    entrarComo("a", "Ana", "ana@exemplo.com");
    entrar();
    motor.contaAtual = conta;
    zerezi::conversa_da_conta::Ganchos c;
    c.contaDasConversas = [this] { return zerezi::sincronizacaoDaConta(*estado).contaDasConversas(); };
    zerezi::conversa_da_conta::usar(std::move(c));
    zerezi::PresencaDasDazudirs::instance().esquecer();
    zerezi::personalizar::acaoDeSegundoPlano() = [this]() -> base::Tarefa<void> {
      ++segundoPlano;
      co_return;
    };
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), 900, 700);
    // The window is the root navigator's, as the main window is.
    navegador = std::make_unique<NavegadorQueGuarda>(GTK_WINDOW(janela));
    zerezi::Navegador::definirRaiz(navegador.get());
  }

  void TearDown() override {
    if (GtkWidget* d = teste::janelaChamada("dazudir-personalizar")) gtk_widget_destroy(d);
    zerezi::Navegador::definirRaiz(nullptr);
    navegador.reset();
    gtk_widget_destroy(janela);
    teste::girar(20ms);
    zerezi::personalizar::acaoDeSegundoPlano() = {};
    zerezi::conversa_da_conta::usar({});
    sair();
    estado.reset();
    base::rodar(zerezi::Db::instance().fechar());
    teste::EstadoTeste::TearDown();
  }

  void comDazudirs(const std::vector<J>& registros) {
    std::vector<zerezi::Dazudir> lista;
    for (const auto& r : registros) lista.push_back(zerezi::Dazudir::fromJson(r));
    motor.dazudirs = lista;
    motor.carregada = true;
    motor.notifyListeners();
  }

  GtkWidget* mostrar(GtkWidget* w) {
    gtk_container_add(GTK_CONTAINER(janela), w);
    gtk_widget_show_all(janela);
    teste::girar(20ms);
    return w;
  }

  static bool visivel(GtkWidget* w) { return w && gtk_widget_get_visible(w) && gtk_widget_is_drawable(w); }

  int segundoPlano = 0;
  std::unique_ptr<NavegadorQueGuarda> navegador;
  GtkWidget* janela = nullptr;
  zerezi::DazudirsEstado& motor = zerezi::DazudirsEstado::instance();
};

TEST_F(PaginasDasDazudirs, TheListUnderNewChatShowsTheFirstThreeAndFollowsTheListPreference) {
  GtkWidget* secao = mostrar(zerezi::ItensDasDazudirs(*estado));
  comDazudirs({J::parse(R"({"id":"d1","nome":"Ana"})"), J::parse(R"({"id":"d2","nome":"Bia","estado":"pausada"})"),
               J::parse(R"({"id":"d3","nome":"Cris"})"), J::parse(R"({"id":"d4","nome":"Duda"})")});
  teste::girar(20ms);
  teste::fotografar(janela, "ZEREZI_FOTOS", "lista.png");
  for (const char* id : {"d1", "d2", "d3"}) EXPECT_TRUE(visivel(teste::achar(secao, std::string("dazudir-item-") + id))) << id;
  EXPECT_EQ(teste::achar(secao, "dazudir-item-d4"), nullptr);
  EXPECT_FALSE(visivel(teste::achar(secao, "dazudir-criar")));
  // Rows carry their companion's name for screen readers, and a paused one a grey dot.
  GtkWidget* bia = teste::achar(secao, "dazudir-item-d2");
  EXPECT_STREQ(atk_object_get_name(gtk_widget_get_accessible(bia)), "Bia");
  GtkWidget* ponto = teste::achar(bia, "dazudir-ponto");
  ASSERT_NE(ponto, nullptr);
  EXPECT_TRUE(gtk_style_context_has_class(gtk_widget_get_style_context(ponto), "dazudir-ponto-pausada"));
  EXPECT_TRUE(teste::controlesMalNomeados(secao).empty());

  // A row that did not change keeps its widget when the engine notifies.
  GtkWidget* ana = teste::achar(secao, "dazudir-item-d1");
  motor.notifyListeners();
  EXPECT_EQ(teste::achar(secao, "dazudir-item-d1"), ana);

  motor.mostrarNaLista = false;
  motor.notifyListeners();
  EXPECT_FALSE(visivel(secao));
  motor.mostrarNaLista = true;
  comDazudirs({});
  EXPECT_TRUE(visivel(secao));
  EXPECT_EQ(teste::achar(secao, "dazudir-item-d1"), nullptr);
  EXPECT_TRUE(visivel(teste::achar(secao, "dazudir-criar")));
  conta.clear();
  motor.notifyListeners();
  EXPECT_FALSE(visivel(secao));
}

TEST_F(PaginasDasDazudirs, OpeningACompanionMakesItsConversationTheChatsAndTellsTheChatPage) {
  nuvem.adicionar(nlohmann::json::parse(R"({"id":"d1","nome":"Ana"})"));
  base::rodar(motor.carregar());
  ASSERT_TRUE(motor.porId("d1"));
  const int antes = zerezi::dazudir_page::pedidoDeAbrirDazudir().valor();
  base::rodar(zerezi::dazudir_page::abrirDazudir(*estado, "d1", navegador.get()));
  const auto& atual = zerezi::nucleo(*estado).current;
  ASSERT_TRUE(atual.has_value());
  EXPECT_EQ(atual->id(), motor.idDaConversa(*motor.porId("d1")));
  EXPECT_EQ(motor.daConversa(atual->id())->id, "d1");
  EXPECT_EQ(zerezi::dazudir_page::pedidoDeAbrirDazudir().valor(), antes + 1);
  // Without the layout area the transient page goes on the navigator.
  ASSERT_EQ(navegador->paginas.size(), 1u);
  EXPECT_STREQ(gtk_widget_get_name(navegador->paginas[0]), "dazudir-page");

  // An id the service no longer knows: one load, then nothing.
  auto gets = [this] {
    int n = 0;
    for (const auto& p : servico.pedidos()) n += p.metodo == "GET" && p.caminho == "/zu/dazudirs";
    return n;
  };
  const int getsAntes = gets();
  base::rodar(zerezi::dazudir_page::abrirDazudir(*estado, "sumiu", navegador.get()));
  EXPECT_EQ(gets(), getsAntes + 1);
  EXPECT_EQ(zerezi::dazudir_page::pedidoDeAbrirDazudir().valor(), antes + 1);
  EXPECT_EQ(zerezi::nucleo(*estado).current->id(), atual->id());

  // Signed out nothing opens and nothing is asked.
  conta.clear();
  base::rodar(zerezi::dazudir_page::abrirDazudir(*estado, "d1", navegador.get()));
  EXPECT_EQ(gets(), getsAntes + 1);
  EXPECT_EQ(zerezi::dazudir_page::pedidoDeAbrirDazudir().valor(), antes + 1);
}

TEST_F(PaginasDasDazudirs, ThePersonaliseDialogCreatesTheFirstCompanionOnTheAccount) {
  base::rodar(motor.carregar());
  ASSERT_TRUE(motor.sincronizada);
  gtk_widget_show_all(janela);
  bool fechou = false;
  auto abrir = [](GtkWidget* j, bool* fim) -> base::Tarefa<void> {
    co_await zerezi::personalizarDazudir(j, std::nullopt);
    *fim = true;
  };
  base::disparar(abrir(janela, &fechou), "personalizar no teste");
  GtkWidget* dialogo = nullptr;
  ASSERT_TRUE(teste::esperarAte([&] { return (dialogo = teste::janelaChamada("dazudir-personalizar")) != nullptr; }));
  teste::girar(50ms);
  EXPECT_TRUE(teste::controlesMalNomeados(dialogo).empty()) << [&] {
    std::string r;
    for (const auto& m : teste::controlesMalNomeados(dialogo)) r += m + "\n";
    return r;
  }();
  GtkWidget* nome = teste::achar(dialogo, "dazudir-nome");
  GtkWidget* salvar = teste::achar(dialogo, "dazudir-salvar");
  ASSERT_NE(nome, nullptr);
  ASSERT_NE(salvar, nullptr);
  EXPECT_STREQ(atk_object_get_name(gtk_widget_get_accessible(nome)), "Nome");
  for (const char* chave : {"dazudir-previa", "dazudir-presenca", "dazudir-baloes", "dazudir-frequencia-alertas",
                            "dazudir-personagem-gota", "dazudir-cor-A681CB", "dazudir-cancelar"})
    EXPECT_NE(teste::achar(dialogo, chave), nullptr) << chave;
  // A new companion starts on the default mascot, so its tab comes first.
  GtkWidget* abas = teste::achar(dialogo, "dazudir-abas");
  ASSERT_NE(abas, nullptr);
  EXPECT_STREQ(gtk_widget_get_name(gtk_notebook_get_nth_page(GTK_NOTEBOOK(abas),
                                                              gtk_notebook_get_current_page(GTK_NOTEBOOK(abas)))),
               "dazudir-aba-mascotes");

  // A name of blanks is refused and nothing is sent.
  gtk_entry_set_text(GTK_ENTRY(nome), "   ");
  gtk_button_clicked(GTK_BUTTON(salvar));
  teste::girar(50ms);
  GtkWidget* erro = teste::achar(dialogo, "dazudir-erro");
  EXPECT_TRUE(visivel(erro));
  EXPECT_EQ(teste::textoDe(erro), "Escolha um nome de 1 a 24 letras.");
  EXPECT_TRUE(motor.dazudirs.empty());

  gtk_entry_set_text(GTK_ENTRY(nome), "  Lua ");
  gtk_button_clicked(GTK_BUTTON(teste::achar(dialogo, "dazudir-personagem-gota")));
  gtk_button_clicked(GTK_BUTTON(teste::achar(dialogo, "dazudir-cor-A681CB")));
  teste::fotografar(dialogo, "ZEREZI_FOTOS", "personalizar.png");
  GtkWidget* modo = teste::achar(dialogo, "dazudir-presenca");
  gtk_combo_box_set_active_id(GTK_COMBO_BOX(modo), "sistema");
  EXPECT_TRUE(gtk_widget_get_visible(teste::achar(dialogo, "dazudir-notas-do-sistema")));
  gtk_button_clicked(GTK_BUTTON(salvar));
  ASSERT_TRUE(teste::esperarAte([&] { return fechou; }, 10s));

  ASSERT_EQ(motor.dazudirs.size(), 1u);
  const zerezi::Dazudir& lua = motor.dazudirs[0];
  EXPECT_EQ(lua.nome, "Lua");
  EXPECT_EQ(lua.aparencia, (zerezi::AparenciaDaDazudir{"personagem", "gota", "#A681CB"}));
  const nlohmann::json* naConta = nuvem.dazudir(lua.id);
  ASSERT_NE(naConta, nullptr);
  EXPECT_EQ((*naConta)["nome"], "Lua");
  EXPECT_EQ((*naConta)["aparencia"]["id"], "gota");
  // The first companion asks once to keep running in the background; its
  // presence is stored here and it becomes the chosen mascot.
  EXPECT_EQ(segundoPlano, 1);
  EXPECT_EQ(zerezi::PresencaDasDazudirs::instance().ler("a", lua.id).modo, zerezi::ModoDePresenca::sistema);
  EXPECT_EQ(motor.mascoteEscolhida, lua.id);
}

TEST_F(PaginasDasDazudirs, EditingOnlyThePresenceSendsNothingToTheService) {
  nuvem.adicionar(nlohmann::json::parse(
      R"({"id":"d1","nome":"Ana","aparencia":{"tipo":"personagem","id":"nuvem","cor":"#79b995"}})"));
  base::rodar(motor.carregar());
  const auto ana = motor.porId("d1");
  ASSERT_TRUE(ana);
  gtk_widget_show_all(janela);
  bool fechou = false;
  auto abrir = [](GtkWidget* j, zerezi::Dazudir d, bool* fim) -> base::Tarefa<void> {
    co_await zerezi::personalizarDazudir(j, d);
    *fim = true;
  };
  base::disparar(abrir(janela, *ana, &fechou), "personalizar no teste");
  GtkWidget* dialogo = nullptr;
  ASSERT_TRUE(teste::esperarAte([&] { return (dialogo = teste::janelaChamada("dazudir-personalizar")) != nullptr; }));
  GtkWidget* salvar = teste::achar(dialogo, "dazudir-salvar");
  ASSERT_TRUE(teste::esperarAte([&] { return gtk_widget_get_sensitive(salvar); }));
  EXPECT_EQ(gtk_entry_get_text(GTK_ENTRY(teste::achar(dialogo, "dazudir-nome"))), std::string("Ana"));
  GtkWidget* abas = teste::achar(dialogo, "dazudir-abas");
  EXPECT_STREQ(gtk_widget_get_name(gtk_notebook_get_nth_page(GTK_NOTEBOOK(abas),
                                                              gtk_notebook_get_current_page(GTK_NOTEBOOK(abas)))),
               "dazudir-aba-personagens");
  GtkWidget* tile = teste::achar(dialogo, "dazudir-personagem-nuvem");
  EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(tile)));

  // Balloons off: the interval is left as it was, and cannot be changed.
  GtkWidget* baloes = teste::achar(dialogo, "dazudir-baloes");
  GtkWidget* frequencia = teste::achar(dialogo, "dazudir-frequencia-alertas");
  gtk_switch_set_active(GTK_SWITCH(baloes), FALSE);
  EXPECT_FALSE(gtk_widget_get_sensitive(frequencia));
  EXPECT_STREQ(gtk_combo_box_get_active_id(GTK_COMBO_BOX(frequencia)), "30");

  const auto pedidosAntes = servico.pedidos().size();
  gtk_button_clicked(GTK_BUTTON(salvar));
  ASSERT_TRUE(teste::esperarAte([&] { return fechou; }, 10s));
  EXPECT_EQ(servico.pedidos().size(), pedidosAntes) << servico.pedidos().back().metodo << " " << servico.pedidos().back().caminho;
  const auto presenca = zerezi::PresencaDasDazudirs::instance().ler("a", "d1");
  EXPECT_EQ(presenca.modo, zerezi::ModoDePresenca::conversa);
  EXPECT_FALSE(presenca.baloesDeAlerta);
  EXPECT_EQ(presenca.intervaloAlertasMinutos, 30);
  EXPECT_EQ(segundoPlano, 0);
}

TEST_F(PaginasDasDazudirs, TheChatShowsTheCompanionsPanelBesideItFromAThousandPixelsAndItsButtonBelow) {
  nuvem.adicionar(nlohmann::json::parse(R"({"id":"d1","nome":"Ana"})"));
  base::rodar(motor.carregar());
  base::rodar(zerezi::dazudir_page::abrirDazudir(*estado, "d1", navegador.get()));
  ASSERT_TRUE(zerezi::nucleo(*estado).current);

  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  GtkWidget* cabecalho = zerezi::DetalhesDaConversaAtual(*estado, true);
  gtk_box_pack_start(GTK_BOX(coluna), cabecalho, FALSE, FALSE, 0);
  GtkWidget* chat = zerezi::DazudirNoChat(*estado, gtk_label_new("chat"));
  gtk_box_pack_start(GTK_BOX(coluna), chat, TRUE, TRUE, 0);
  std::string escolhido;
  GtkWidget* vindas = zerezi::BoasVindasNoChat(*estado, [&](std::string texto) { escolhido = std::move(texto); });
  gtk_box_pack_start(GTK_BOX(coluna), vindas, FALSE, FALSE, 0);
  mostrar(coluna);

  auto larguraDe = [&](int largura) {
    gtk_window_resize(GTK_WINDOW(janela), largura, 700);
    return teste::esperarAte([&] { return gtk_widget_get_allocated_width(janela) == largura; }) &&
           (teste::girar(60ms), true);
  };
  auto painelAoLado = [&] { return visivel(teste::achar(chat, "dazudir-painel-ao-lado")); };
  auto botao = [&] { return teste::achar(cabecalho, "dazudir-detalhes"); };
  ASSERT_TRUE(larguraDe(1000));
  EXPECT_TRUE(painelAoLado());
  EXPECT_EQ(botao(), nullptr);
  ASSERT_TRUE(larguraDe(999));
  EXPECT_FALSE(painelAoLado());
  ASSERT_NE(botao(), nullptr);
  EXPECT_STREQ(atk_object_get_name(gtk_widget_get_accessible(botao())), "Detalhes da Dazudir");
  EXPECT_NE(teste::achar(botao(), "dazudir-detalhes-mascote"), nullptr);
  motor.modoMascote = "desligado";
  motor.notifyListeners();
  EXPECT_NE(teste::achar(botao(), "dazudir-detalhes-brilho"), nullptr);

  // The empty companion conversation's welcome card hands its starters on.
  ASSERT_NE(teste::achar(vindas, "dazudir-boas-vindas"), nullptr);
  gtk_button_clicked(GTK_BUTTON(teste::achar(vindas, "dazudir-boas-vindas-1")));
  EXPECT_EQ(escolhido, "Crie uma rotina para todo dia às 8h que ");

  // A conversation that is no companion's shows none of them.
  zerezi::nucleo(*estado).current.reset();
  zerezi::nucleo(*estado).notifyListeners();
  teste::girar(30ms);
  EXPECT_EQ(botao(), nullptr);
  EXPECT_EQ(teste::achar(vindas, "dazudir-boas-vindas"), nullptr);
  ASSERT_TRUE(larguraDe(1200));
  EXPECT_FALSE(painelAoLado());
}

TEST_F(PaginasDasDazudirs, TheResultsListTheCompanionsFinishedAnswersNewestFirstByTheirFirstLine) {
  nuvem.adicionar(nlohmann::json::parse(R"({"id":"d1","nome":"Ana"})"));
  base::rodar(motor.carregar());
  base::rodar(zerezi::dazudir_page::abrirDazudir(*estado, "d1", navegador.get()));
  const auto conversa = motor.conversaDe("d1");
  ASSERT_TRUE(conversa);
  const struct {
    const char* id;
    const char* papel;
    const char* status;
    const char* texto;
  } mensagens[] = {
      {"m1", "assistant", "completed", "Resumo de ontem\nmais detalhes"},
      {"m2", "user", "completed", "Uma pergunta minha"},
      {"m3", "assistant", "streaming", "Ainda escrevendo"},
      {"m4", "assistant", "error", "Falhou"},
      {"m5", "assistant", "completed", "\n\n  Começa depois das linhas em branco\nsegunda linha"},
  };
  std::int64_t quando = 1000;
  for (const auto& m : mensagens) {
    zerezi::Message msg(m.id, *conversa, m.papel, {zerezi::ContentPart::text(m.texto)}, quando, quando);
    msg.status = m.status;
    ++quando;
    base::rodar(zerezi::Db::instance().upsertMessage(msg));
  }
  GtkWidget* lista = mostrar(zerezi::ResultadosDaDazudir(*estado, "d1"));
  ASSERT_TRUE(teste::esperarAte([&] { return teste::achar(lista, "dazudir-resultado-m1") != nullptr; }));
  std::vector<std::string> nomes;
  for (GtkWidget* w : teste::todos(lista, [](GtkWidget* w) { return GTK_IS_BUTTON(w); }))
    nomes.push_back(gtk_widget_get_name(w));
  EXPECT_EQ(nomes, (std::vector<std::string>{"dazudir-resultado-m5", "dazudir-resultado-m1"}));
  auto titulo = [&](const char* nome) {
    std::string r;
    for (GtkWidget* l : teste::todos(teste::achar(lista, nome), [](GtkWidget* w) { return GTK_IS_LABEL(w); }))
      r += teste::textoDe(l);
    return r;
  };
  EXPECT_EQ(titulo("dazudir-resultado-m5"), "Começa depois das linhas em branco");
  EXPECT_EQ(titulo("dazudir-resultado-m1"), "Resumo de ontem");
}

TEST_F(PaginasDasDazudirs, TheSettingsSectionChangesThePreferencesAndOffersTheMascotsByName) {
  motor.instalarPreferencias();
  nuvem.adicionar(nlohmann::json::parse(R"({"id":"d1","nome":"Ana"})"));
  nuvem.adicionar(nlohmann::json::parse(R"({"id":"d2","nome":"Bia"})"));
  base::rodar(motor.carregar());
  GtkWidget* secao = mostrar(zerezi::AjustesDasDazudirs(*estado));
  teste::fotografar(janela, "ZEREZI_FOTOS", "ajustes.png");
  EXPECT_TRUE(teste::controlesMalNomeados(secao).empty());
  GtkWidget* escolha = teste::achar(secao, "ajustes-dazudirs-escolhida");
  ASSERT_NE(escolha, nullptr);
  EXPECT_TRUE(visivel(escolha));
  // The first companion stands for the chosen one until one is chosen.
  EXPECT_STREQ(gtk_combo_box_get_active_id(GTK_COMBO_BOX(escolha)), "d1");
  gtk_combo_box_set_active_id(GTK_COMBO_BOX(escolha), "d2");
  EXPECT_TRUE(teste::esperarAte([&] { return nuvem.preferencias()["escolhida"] == "d2"; }));
  EXPECT_EQ(motor.mascoteEscolhida, "d2");
  // A change made while a send is out waits for the next one.
  ASSERT_TRUE(teste::esperarAte([&] { return !motor.preferenciasEmCurso; }));

  gtk_switch_set_active(GTK_SWITCH(teste::achar(secao, "ajustes-dazudirs-lista")), FALSE);
  EXPECT_TRUE(teste::esperarAte([&] { return nuvem.preferencias()["lista"] == false; }));
  EXPECT_FALSE(motor.mostrarNaLista);
  gtk_switch_set_active(GTK_SWITCH(teste::achar(secao, "ajustes-dazudirs-seguir-mouse")), FALSE);
  teste::girar(50ms);
  EXPECT_FALSE(motor.seguirMouse);
  EXPECT_FALSE(nuvem.preferencias().contains("seguir_mouse"));

  // A change from elsewhere shows in place; without companions there is nothing to choose.
  motor.mostrarNaLista = true;
  comDazudirs({});
  EXPECT_TRUE(gtk_switch_get_active(GTK_SWITCH(teste::achar(secao, "ajustes-dazudirs-lista"))));
  EXPECT_FALSE(visivel(teste::achar(secao, "ajustes-dazudirs-linha-escolhida")));
}

TEST_F(PaginasDasDazudirs, APausedCompanionsMenuOffersToResumeItAndResumesOnlyOnceConfirmed) {
  nuvem.adicionar(nlohmann::json::parse(R"({"id":"d2","nome":"Bia","estado":"pausada"})"));
  base::rodar(motor.carregar());
  GtkWidget* secao = mostrar(zerezi::ItensDasDazudirs(*estado));
  GtkWidget* linha = teste::achar(secao, "dazudir-item-d2");
  ASSERT_NE(linha, nullptr);
  auto abrirMenu = [&] {
    // The context-menu key on the row.
    GtkWidget* caixa = gtk_widget_get_parent(linha);
    return teste::menuAbertoPor(linha, [&] {
      GdkEvent* e = gdk_event_new(GDK_KEY_PRESS);
      e->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(caixa)));
      e->key.keyval = GDK_KEY_Menu;
      e->key.time = guint32(g_get_monotonic_time() / 1000);
      gdk_event_set_device(e, gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default())));
      gtk_widget_event(caixa, e);
      gdk_event_free(e);
    });
  };
  auto rotulos = [](GtkWidget* menu) {
    std::vector<std::string> r;
    for (GtkWidget* i : teste::todos(menu, [](GtkWidget* w) { return GTK_IS_MENU_ITEM(w); })) {
      std::string texto;
      for (GtkWidget* l : teste::todos(i, [](GtkWidget* w) { return GTK_IS_LABEL(w); })) texto += teste::textoDe(l);
      r.push_back(texto);
    }
    return r;
  };
  auto escolher = [&](GtkWidget* menu, const std::string& rotulo) {
    for (GtkWidget* i : teste::todos(menu, [](GtkWidget* w) { return GTK_IS_MENU_ITEM(w); })) {
      std::string texto;
      for (GtkWidget* l : teste::todos(i, [](GtkWidget* w) { return GTK_IS_LABEL(w); })) texto += teste::textoDe(l);
      if (texto == rotulo) gtk_menu_shell_activate_item(GTK_MENU_SHELL(menu), i, TRUE);
    }
  };
  auto pergunta = [] { return teste::janelaChamada("dazudir-confirmar"); };

  GtkWidget* menu = abrirMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(rotulos(menu), (std::vector<std::string>{"Renomear", "Retomar", "Reiniciar", "Excluir"}));
  escolher(menu, "Retomar");
  ASSERT_TRUE(teste::esperarAte([&] { return pergunta() != nullptr; }));
  std::string textos;
  for (GtkWidget* l : teste::todos(pergunta(), [](GtkWidget* w) { return GTK_IS_LABEL(w); })) textos += teste::textoDe(l) + "|";
  EXPECT_NE(textos.find("Retomar Dazudir?"), std::string::npos) << textos;
  // Cancelled: nothing changes.
  gtk_button_clicked(GTK_BUTTON(teste::achar(pergunta(), "dialogo-botao-cancelar")));
  teste::girar(100ms);
  EXPECT_EQ((*nuvem.dazudir("d2"))["estado"], "pausada");

  menu = abrirMenu();
  ASSERT_NE(menu, nullptr);
  escolher(menu, "Retomar");
  ASSERT_TRUE(teste::esperarAte([&] { return pergunta() != nullptr; }));
  gtk_button_clicked(GTK_BUTTON(teste::achar(pergunta(), "dialogo-botao-confirmar")));
  ASSERT_TRUE(teste::esperarAte([&] { return (*nuvem.dazudir("d2"))["estado"] == "ativa"; }));
  ASSERT_TRUE(teste::esperarAte([&] { return !motor.porId("d2")->pausada(); }));
  GtkWidget* ponto = teste::achar(teste::achar(secao, "dazudir-item-d2"), "dazudir-ponto");
  EXPECT_FALSE(gtk_style_context_has_class(gtk_widget_get_style_context(ponto), "dazudir-ponto-pausada"));
}

TEST_F(PaginasDasDazudirs, ANarrowWindowGetsTheDialogAtItsOwnSizeWithoutTheMascotsDescription) {
  base::rodar(zerezi::CatalogoDasDazudirs::carregar());
  const struct {
    int largura;
    bool estreita;
  } casos[] = {{650, true}, {800, false}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.largura);
    gtk_window_resize(GTK_WINDOW(janela), c.largura, 700);
    gtk_widget_show_all(janela);
    ASSERT_TRUE(teste::esperarAte([&] { return gtk_widget_get_allocated_width(janela) == c.largura; }));
    base::disparar(zerezi::personalizarDazudir(janela, std::nullopt), "personalizar no teste");
    GtkWidget* dialogo = nullptr;
    ASSERT_TRUE(teste::esperarAte([&] { return (dialogo = teste::janelaChamada("dazudir-personalizar")) != nullptr; }));
    teste::girar(50ms);
    int largura = 0, altura = 0;
    gtk_window_get_size(GTK_WINDOW(dialogo), &largura, &altura);
    if (c.estreita) {
      EXPECT_EQ(largura, c.largura);
    } else {
      EXPECT_LT(largura, c.largura);
    }
    GtkWidget* descricao = teste::achar(dialogo, "dazudir-personalidade");
    EXPECT_EQ(descricao != nullptr && gtk_widget_get_visible(descricao), !c.estreita);
    if (descricao) {
      EXPECT_NE(teste::textoDe(descricao).find("Curiosa"), std::string::npos);
    }
    gtk_button_clicked(GTK_BUTTON(teste::achar(dialogo, "dazudir-cancelar")));
    ASSERT_TRUE(teste::esperarAte([&] { return teste::janelaChamada("dazudir-personalizar") == nullptr; }));
  }
}

TEST(LetrasDoNome, CountsWhatAPersonSeesAsOneLetter) {
  const struct {
    const char* nome;
    std::size_t letras;
  } casos[] = {
      {"", 0},
      {"Lua", 3},
      {"Zé", 2},
      {"e\xCC\x81", 1},                          // e + combining acute
      {"\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", 1},   // thumbs up, skin tone
      {"\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB", 1}, // woman, ZWJ, laptop
  };
  for (const auto& c : casos) EXPECT_EQ(zerezi::personalizar::letrasDoNome(c.nome), c.letras) << c.nome;
  std::string emojis;
  for (int i = 0; i < 24; ++i) emojis += "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB";
  EXPECT_EQ(zerezi::personalizar::letrasDoNome(emojis), 24u);
}

} // namespace
} // namespace teste_paginas
