// The staff accounts page on screen against the fake account service: the
// list, its search and tabs, masking, the service's refusal, the notice and
// gift to everybody, the page of sent notices and opening one account.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <regex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/comum/laco.hpp"
#include "tests/comum/navegador_de_teste.hpp"
#include "tests/comum/pagina_admin_na_tela.hpp"
#include "tests/fakes/contas_admin_na_conta.hpp"
#include "tests/fakes/servico_de_conta.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "textos/idioma.hpp"
#include "ui/admin_page/admin_page.hpp"

namespace teste_admin_page {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

constexpr const char* kEquipe = "chave-da-equipe";

class AdminPage : public teste::PaginaAdminNaTela {
protected:
  void SetUp() override {
    PaginaAdminNaTela::SetUp();
    gtk_window_set_default_size(GTK_WINDOW(janela), 1200, 900);
    navegador = std::make_unique<teste::NavegadorQueGuarda>(GTK_WINDOW(janela));
    zerezi::Navegador::definirRaiz(navegador.get());
    entrarComo("ana", "Ana", "ana@z.com");
  }

  void TearDown() override {
    for (const char* d : {"admin-aviso-todos", "admin-presente-todos", "admin-presente-confirmar",
                          "avisos-globais-confirmar", "admin-ficha-conta"})
      while (GtkWidget* w = teste::janelaChamada(d)) gtk_widget_destroy(w);
    zerezi::Navegador::definirRaiz(nullptr);
    navegador.reset();
    PaginaAdminNaTela::TearDown();
  }

  void semear() {
    contas.conta({{"id", "ana"}, {"nome", "Ana"}, {"email", "ana@z.com"}, {"papel", "admin"}, {"online", true},
                  {"aparelhos_online", 2}, {"tokens_hoje", 1500}, {"chamadas_30_dias", 5}});
    contas.conta({{"id", "bia"}, {"nome", "Bia"}, {"email", "bia@z.com"}, {"chamadas_30_dias", 40},
                  {"tokens_30_dias", 2500}, {"modelo_principal", "gpt-4o"}, {"uso_livre", {{"ativo", true}}}});
    contas.conta({{"id", "caio"}, {"nome", "Caio"}, {"email", "caio@z.com"}, {"papel", "pending"},
                  {"chamadas_30_dias", 90}});
    contas.conta({{"id", "qa"}, {"nome", "QA bot"}, {"email", "qa@z.local"}, {"tokens_hoje", 10}});
  }

  void abrir(const std::string& chave = kEquipe) {
    adicionarProvedorDaConta(servico.endereco(), chave);
    mostrar(zerezi::AdminPage(*estado));
    ASSERT_TRUE(carregou());
  }
  bool carregou() {
    return teste::esperarAte([&] {
      return w("admin-contas-carregando") == nullptr && !gtk_widget_get_visible(w("admin-contas-progresso"));
    });
  }

  std::string texto(const std::string& nome) const { return teste::textoDe(w(nome)); }
  std::string tag(const std::string& nome) const { return teste::textoDe(teste::achar(w(nome), "admin-status-tag-texto")); }
  std::string metrica(int i) const {
    return teste::textoDe(teste::achar(w("admin-metric-" + std::to_string(i)), "admin-metric-valor"));
  }

  // The ids of the rows listed, in order, once the batches are done.
  std::vector<std::string> linhas() const {
    std::vector<std::string> r;
    GtkWidget* lista = w("admin-contas-lista");
    if (!lista) return r;
    GList* filhos = gtk_container_get_children(GTK_CONTAINER(lista));
    for (GList* f = filhos; f; f = f->next) {
      const std::string nome = gtk_widget_get_name(GTK_WIDGET(f->data));
      if (nome.rfind("admin-conta-", 0) == 0) r.push_back(nome.substr(12));
    }
    g_list_free(filhos);
    return r;
  }
  bool lista(const std::vector<std::string>& esperado) {
    return teste::esperarAte([&] { return linhas() == esperado; });
  }
  // Rows of the current list (earlier ones may still be going away).
  GtkWidget* linha(const std::string& id) const {
    GtkWidget* l = w("admin-contas-lista");
    return l ? teste::achar(l, "admin-conta-" + id) : nullptr;
  }
  GtkWidget* naLinha(const std::string& id, const std::string& nome) const {
    GtkWidget* l = linha(id);
    return l ? teste::achar(l, nome) : nullptr;
  }
  std::vector<std::string> tagsDe(const std::string& id) const {
    std::vector<std::string> r;
    for (GtkWidget* t : teste::todos(naLinha(id, "admin-conta-tags"), [](GtkWidget* x) {
           return g_strcmp0(gtk_widget_get_name(x), "admin-status-tag-texto") == 0;
         }))
      r.push_back(teste::textoDe(t));
    return r;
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
  GtkWidget* em(GtkWidget* d, const char* nome) { return d ? teste::achar(d, nome) : nullptr; }
  static bool terminaCom(const std::string& s, const std::string& fim) {
    return s.size() >= fim.size() && s.compare(s.size() - fim.size(), fim.size(), fim) == 0;
  }
  // A top notice reading `t`, or the client's failure text ending with it.
  bool aviso(const std::string& t) {
    return teste::esperarAte([&] {
      return !teste::todos(janela, [&](GtkWidget* x) {
                return g_strcmp0(gtk_widget_get_name(x), "aviso_texto") == 0 && terminaCom(teste::textoDe(x), t);
              }).empty();
    });
  }
  int pedidos(const std::string& metodo, const std::string& caminho) const {
    int n = 0;
    for (const auto& p : servico.pedidos()) n += p.metodo == metodo && p.caminho == caminho;
    return n;
  }

  fakes::ContasAdminNaConta contas{servico, {kEquipe}};
  std::unique_ptr<teste::NavegadorQueGuarda> navegador;
};

TEST_F(AdminPage, CountersRowsAndMaskedIdentities) {
  semear();
  abrir();
  ASSERT_TRUE(lista({"ana", "bia", "caio"}));
  EXPECT_EQ(metrica(0), "4") << "the counters include technical accounts";
  EXPECT_EQ(metrica(1), "1");
  EXPECT_EQ(metrica(3), "1.510");
  EXPECT_EQ(tag("admin-contas-contagem"), "3 de 4");
  EXPECT_EQ(texto("admin-contas-tecnicas"), "1 contas técnicas ocultas");
  EXPECT_EQ(tag("contas-identidades"), "Identidades protegidas");

  EXPECT_EQ(teste::textoDe(naLinha("caio", "admin-conta-nome")), "Conta protegida 3");
  EXPECT_EQ(teste::textoDe(naLinha("caio", "admin-conta")), "Identidade protegida");
  EXPECT_EQ(teste::textoDe(naLinha("caio", "admin-conta-letra")), "C");
  EXPECT_EQ(tagsDe("ana"), (std::vector<std::string>{"Online · 2", "Você", "Admin"}));
  EXPECT_EQ(tagsDe("bia"), (std::vector<std::string>{"Nunca acessou", "Isento"}));
  EXPECT_NE(naLinha("bia", "conta-isenta-bia"), nullptr);
  EXPECT_EQ(tagsDe("caio"), (std::vector<std::string>{"Nunca acessou", "Suspensa"}));
  EXPECT_EQ(teste::textoDe(naLinha("bia", "admin-conta-modelo")), "gpt-4o");
  EXPECT_EQ(teste::textoDe(naLinha("caio", "admin-conta-modelo")), "Sem uso recente");
  EXPECT_EQ(teste::textoDe(naLinha("bia", "admin-conta-acessos")), "40 acessos em 30 dias");
  EXPECT_EQ(teste::textoDe(naLinha("bia", "admin-conta-tokens")), "2.500 tokens");
  // The own row cannot be opened and shows no chevron.
  EXPECT_FALSE(GTK_IS_BUTTON(linha("ana")));
  EXPECT_EQ(gtk_widget_get_opacity(naLinha("ana", "admin-conta-chevron")), 0.0);
  EXPECT_TRUE(GTK_IS_BUTTON(linha("bia")));

  // Masked names still match the true name.
  gtk_entry_set_text(GTK_ENTRY(w("admin-contas-busca")), "CAIO");
  ASSERT_TRUE(lista({"caio"}));
  EXPECT_EQ(teste::textoDe(naLinha("caio", "admin-conta-nome")), "Conta protegida 1");
  gtk_entry_set_text(GTK_ENTRY(w("admin-contas-busca")), "");
  ASSERT_TRUE(lista({"ana", "bia", "caio"}));

  clicar(w("contas-privacidade"));
  ASSERT_TRUE(teste::esperarAte([&] { return teste::textoDe(naLinha("bia", "admin-conta-nome")) == "Bia"; }));
  EXPECT_EQ(teste::textoDe(naLinha("bia", "admin-conta")), "bia@z.com");
  EXPECT_EQ(teste::textoDe(naLinha("bia", "admin-conta-letra")), "B");
  EXPECT_EQ(tag("contas-identidades"), "Identidades visíveis");
  EXPECT_STREQ(gtk_widget_get_tooltip_text(w("contas-privacidade")), "Ocultar identidades");

  // Tabs, the technical switch and the type filter's chip; counters stay.
  clicar(w("admin-contas-tecnicas"));
  ASSERT_TRUE(lista({"ana", "bia", "caio", "qa"}));
  EXPECT_EQ(texto("admin-contas-tecnicas"), "Esconder contas técnicas");
  clicar(w("admin-aba-ranking"));
  ASSERT_TRUE(lista({"bia", "ana", "qa"}));
  EXPECT_EQ(teste::textoDe(naLinha("bia", "admin-conta-posicao")), "#1");
  clicar(w("admin-metric-1"));
  ASSERT_TRUE(lista({"ana"}));
  EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(w("admin-aba-online"))));
  clicar(w("admin-aba-contas"));
  ASSERT_TRUE(lista({"ana", "bia", "caio", "qa"}));
  EXPECT_EQ(metrica(0), "4");
  EXPECT_EQ(metrica(1), "1");
}

TEST_F(AdminPage, EveryControlIsNamedForScreenReaders) {
  semear();
  abrir();
  ASSERT_TRUE(lista({"ana", "bia", "caio"}));
  gtk_entry_set_text(GTK_ENTRY(w("admin-contas-busca")), "");
  clicar(w("admin-contas-filtros"));
  teste::esvaziar();
  EXPECT_EQ(teste::controlesMalNomeados(janela), std::vector<std::string>{});
  clicar(w("admin-presentear-todos"));
  GtkWidget* d = dialogo("admin-presente-todos");
  EXPECT_EQ(teste::controlesMalNomeados(d), std::vector<std::string>{});
  clicar(em(d, "dialogo-botao-cancelar"));
  clicar(w("admin-aviso-todos"));
  d = dialogo("admin-aviso-todos");
  EXPECT_EQ(teste::controlesMalNomeados(d), std::vector<std::string>{});
  clicar(em(d, "dialogo-botao-cancelar"));
}

TEST_F(AdminPage, RowsTakeOneLineFrom760WideAndThreeBelow) {
  semear();
  abrir();
  ASSERT_TRUE(lista({"ana", "bia", "caio"}));
  auto orientacao = [&] {
    GtkWidget* l = linha("bia");
    GtkWidget* c = l ? gtk_bin_get_child(GTK_BIN(l)) : nullptr;
    return c ? gtk_orientable_get_orientation(GTK_ORIENTABLE(c)) : GTK_ORIENTATION_VERTICAL;
  };
  EXPECT_EQ(orientacao(), GTK_ORIENTATION_HORIZONTAL);
  gtk_widget_set_size_request(janela, -1, -1);
  gtk_window_resize(GTK_WINDOW(janela), 640, 900);
  EXPECT_TRUE(teste::esperarAte([&] { return orientacao() == GTK_ORIENTATION_VERTICAL; }))
      << gtk_widget_get_allocated_width(janela);
  EXPECT_EQ(lista({"ana", "bia", "caio"}), true);
  gtk_window_resize(GTK_WINDOW(janela), 1200, 900);
  EXPECT_TRUE(teste::esperarAte([&] { return orientacao() == GTK_ORIENTATION_HORIZONTAL; }));
}

TEST_F(AdminPage, TheFilterMenuListsTypesAndModelsAndItsChipsRemoveThem) {
  semear();
  contas.conta({{"id", "eva"}, {"nome", "Eva"}, {"email", "eva@z.com"}, {"modelo_principal", "org:modelo:v2"}});
  abrir();
  clicar(w("admin-contas-filtros"));
  // The menu is a popover of the window.
  GtkWidget* entrada = nullptr;
  ASSERT_TRUE(teste::esperarAte(
      [&] { return (entrada = teste::achar(janela, "admin-filtro-modelo:org:modelo:v2")) != nullptr; }));
  EXPECT_NE(teste::achar(janela, "admin-filtro-modelo:gpt-4o"), nullptr);
  EXPECT_NE(teste::achar(janela, "admin-filtro-papel:suspensas"), nullptr);
  clicar(entrada);
  ASSERT_TRUE(lista({"eva"}));
  EXPECT_EQ(tag("admin-contas-contagem"), "1 de 5");
  ASSERT_NE(w("admin-contas-filtro-modelo"), nullptr);
  clicar(w("admin-contas-filtro-modelo"));
  ASSERT_TRUE(lista({"ana", "bia", "caio", "eva"}));
  EXPECT_EQ(w("admin-contas-filtro-modelo"), nullptr);
}

TEST_F(AdminPage, SearchNarrowsAtOnceAndAsksTheServiceOnlyAfterTheLastKeystroke) {
  semear();
  abrir();
  ASSERT_EQ(contas.buscas(), std::vector<std::string>{""});
  GtkWidget* busca = w("admin-contas-busca");
  const auto inicio = std::chrono::steady_clock::now();
  gtk_entry_set_text(GTK_ENTRY(busca), "b");
  gtk_entry_set_text(GTK_ENTRY(busca), "bi");
  ASSERT_TRUE(lista({"bia"})) << "the loaded list narrows before any answer";
  ASSERT_TRUE(teste::esperarAte([&] { return contas.buscas().size() == 2; }));
  EXPECT_GE(std::chrono::steady_clock::now() - inicio, 440ms);
  EXPECT_EQ(contas.buscas().back(), "bi") << "one quiet load for the last text";

  // An answer to an older text that ends after a newer load is dropped.
  contas.atrasarBusca("ca", 900ms);
  gtk_entry_set_text(GTK_ENTRY(busca), "ca");
  ASSERT_TRUE(teste::esperarAte([&] { return contas.buscas().size() == 3; }));
  contas.conta({{"id", "carla"}, {"nome", "Carla"}, {"email", "carla@z.com"}});
  gtk_entry_set_text(GTK_ENTRY(busca), "car");
  g_signal_emit_by_name(busca, "activate");
  ASSERT_TRUE(lista({"carla"}));
  teste::esperarAte([] { return false; }, 1200ms);
  EXPECT_EQ(linhas(), std::vector<std::string>{"carla"}) << "the late answer without Carla changed nothing";
  EXPECT_GE(contas.buscas().size(), 4u);
}

TEST_F(AdminPage, TheBarOffersTestModelsOnlyWhenTheServiceListsThemAndTheChipOpensTheUsageReports) {
  abrir();
  teste::esvaziar();
  EXPECT_FALSE(gtk_widget_get_visible(w("abrir-modelos-teste"))) << "the service has no test models route";
  fechar();
  servico.responder("GET", "/zu/admin/modelos-teste", fakes::RespostaDoServico{200, R"({"data":[]})"});
  mostrar(zerezi::AdminPage(*estado));
  ASSERT_TRUE(teste::esperarAte([&] { return gtk_widget_get_visible(w("abrir-modelos-teste")); }));
  clicar(w("abrir-modelos-teste"));
  clicar(w("admin-relatorios"));
  ASSERT_EQ(navegador->empilhadas.size(), 2u);
  EXPECT_STREQ(gtk_widget_get_tooltip_text(w("abrir-modelos-teste")), "Modelos de teste");
}

TEST_F(AdminPage, AKeyThatIsNotStaffSeesTheServicesRefusal) {
  semear();
  abrir("chave-comum");
  ASSERT_TRUE(teste::esperarAte([&] { return !texto("admin-contas-erro").empty(); }));
  EXPECT_EQ(texto("admin-contas-erro"), "Acesso restrito à equipe.");
  EXPECT_TRUE(linhas().empty());
  EXPECT_EQ(contas.recusas(), 1);
  EXPECT_EQ(w("abrir-modelos-teste") && gtk_widget_get_visible(w("abrir-modelos-teste")), false);
}

TEST_F(AdminPage, WithoutAnAccountServiceTheListAndTheNoticesAskToSignIn) {
  semear();
  mostrar(zerezi::AdminPage(*estado));
  ASSERT_TRUE(teste::esperarAte([&] { return !texto("admin-contas-erro").empty(); }));
  EXPECT_EQ(texto("admin-contas-erro"), "Entre na sua conta.");
  GtkWidget* avisos = zerezi::AvisosGlobaisPage(*estado);
  g_object_ref_sink(avisos);
  ASSERT_TRUE(teste::esperarAte([&] { return teste::achar(avisos, "avisos-globais-erro") != nullptr; }));
  EXPECT_EQ(teste::textoDe(teste::achar(avisos, "avisos-globais-erro")), "Entre na sua conta.");
  gtk_widget_destroy(avisos);
  g_object_unref(avisos);
  EXPECT_TRUE(servico.pedidos().empty());
}

TEST_F(AdminPage, AFailedLoadShowsItsMessageAndTheNextLoadClearsIt) {
  semear();
  contas.falhar("users", 500, "Serviço fora do ar.");
  abrir();
  EXPECT_TRUE(terminaCom(texto("admin-contas-erro"), "Serviço fora do ar.")) << texto("admin-contas-erro");
  clicar(w("admin-contas-atualizar"));
  ASSERT_TRUE(lista({"ana", "bia", "caio"}));
  EXPECT_EQ(w("admin-contas-erro"), nullptr);
}

TEST_F(AdminPage, TheNoticeToEverybodySendsTheTrimmedTextsOnlyFromThreeLetters) {
  abrir();
  for (const char* mensagem : {"  oi ", "abc"}) {
    clicar(w("admin-aviso-todos"));
    GtkWidget* d = dialogo("admin-aviso-todos");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(d)), em(d, "admin-aviso-titulo"));
    gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(em(d, "admin-aviso-mensagem"))), mensagem, -1);
    gtk_entry_set_text(GTK_ENTRY(em(d, "admin-aviso-titulo")), "   ");
    clicar(em(d, "dialogo-botao-confirmar"));
    teste::esvaziar();
  }
  ASSERT_TRUE(aviso("Enviado. Todo mundo vê na caixa de avisos."));
  ASSERT_EQ(contas.avisosRecebidos().size(), 1u) << "two letters send nothing";
  EXPECT_EQ(contas.avisosRecebidos()[0], json::parse(R"({"destino":"*","titulo":"","texto":"abc"})"));

  // Cancelling sends nothing; a failure is a notice with the service's text.
  clicar(w("admin-aviso-todos"));
  GtkWidget* d = dialogo("admin-aviso-todos");
  gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(em(d, "admin-aviso-mensagem"))), "tudo bem", -1);
  clicar(em(d, "dialogo-botao-cancelar"));
  teste::esvaziar();
  EXPECT_EQ(contas.avisosRecebidos().size(), 1u);
  contas.falhar("aviso", 500, "Caixa indisponível.");
  clicar(w("admin-aviso-todos"));
  d = dialogo("admin-aviso-todos");
  gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(em(d, "admin-aviso-mensagem"))), "Olá a todos", -1);
  gtk_entry_set_text(GTK_ENTRY(em(d, "admin-aviso-titulo")), " Oi ");
  clicar(em(d, "dialogo-botao-confirmar"));
  ASSERT_TRUE(aviso("Caixa indisponível."));
  EXPECT_EQ(contas.avisosRecebidos().back()["titulo"], "Oi");
}

TEST_F(AdminPage, TheGiftChecksItsBoundsConfirmsAndSendsAFreshRequestIdEachTime) {
  semear();
  abrir();
  auto preencher = [&](const char* q, const char* v) {
    clicar(w("admin-presentear-todos"));
    GtkWidget* d = dialogo("admin-presente-todos");
    EXPECT_EQ(gtk_entry_get_text(GTK_ENTRY(em(d, "admin-presente-quantidade"))), std::string("1"));
    EXPECT_EQ(gtk_entry_get_text(GTK_ENTRY(em(d, "admin-presente-validade"))), std::string("30"));
    EXPECT_EQ(gtk_entry_get_text(GTK_ENTRY(em(d, "admin-presente-motivo"))), std::string("Presente da Tamsel"));
    if (q) gtk_entry_set_text(GTK_ENTRY(em(d, "admin-presente-quantidade")), q);
    if (v) gtk_entry_set_text(GTK_ENTRY(em(d, "admin-presente-validade")), v);
    clicar(em(d, "dialogo-botao-confirmar"));
  };
  const std::pair<const char*, const char*> foraDosLimites[] = {{"0", nullptr}, {"21", nullptr}, {nullptr, "0"},
                                                                 {nullptr, "366"}, {"x", nullptr}, {"2.5", nullptr},
                                                                 {"", nullptr}};
  for (const auto& [q, v] : foraDosLimites) {
    preencher(q, v);
    EXPECT_TRUE(aviso("Informe quantidade de 1 a 20 e validade de 1 a 365 dias.")) << (q ? q : "") << (v ? v : "");
    EXPECT_EQ(teste::janelaChamada("admin-presente-confirmar"), nullptr);
  }
  EXPECT_TRUE(contas.presentesRecebidos().empty());

  preencher(nullptr, nullptr);
  GtkWidget* c = dialogo("admin-presente-confirmar");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(teste::textoDe(em(c, "dialogo-texto")), "1 × Redefinições completas · 30 dias");
  clicar(em(c, "dialogo-botao-confirmar"));
  ASSERT_TRUE(aviso("Redefinições enviadas com sucesso. 1 contas.")) << "bia only: staff, suspended, tests left out";

  contas.respostaDoPresente({{"ok", true}});
  preencher(" 20 ", "365");
  c = dialogo("admin-presente-confirmar");
  EXPECT_EQ(teste::textoDe(em(c, "dialogo-texto")), "20 × Redefinições completas · 365 dias");
  clicar(em(c, "dialogo-botao-confirmar"));
  ASSERT_TRUE(aviso("Redefinições enviadas com sucesso. 0 contas."));

  preencher("3", nullptr);
  c = dialogo("admin-presente-confirmar");
  clicar(em(c, "dialogo-botao-cancelar"));
  teste::esvaziar();

  const auto recebidos = contas.presentesRecebidos();
  ASSERT_EQ(recebidos.size(), 2u) << "a cancelled confirmation sends nothing";
  const std::regex uuid4("reset-uso-[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  for (const json& r : recebidos) {
    EXPECT_EQ(r.size(), 5u) << r.dump();
    EXPECT_EQ(r["destino"], "todos");
    EXPECT_EQ(r["motivo"], "Presente da Tamsel");
    EXPECT_TRUE(std::regex_match(r["request_id"].get<std::string>(), uuid4)) << r["request_id"];
  }
  EXPECT_EQ(recebidos[0]["quantidade"], 1);
  EXPECT_EQ(recebidos[0]["validade_dias"], 30);
  EXPECT_EQ(recebidos[1]["quantidade"], 20);
  EXPECT_EQ(recebidos[1]["validade_dias"], 365);
  EXPECT_NE(recebidos[0]["request_id"], recebidos[1]["request_id"]);
}

TEST_F(AdminPage, TheSentNoticesPageListsReadCountsAndTakesOneDown) {
  abrir();
  contas.aviso({{"id", 7}, {"titulo", "Manutenção"}, {"texto", "Sábado de manhã."}, {"criado_em", 1'700'000'000},
                {"lidos", 1}});
  contas.aviso({{"id", "x8"}, {"texto", "Sem título"}});
  clicar(w("admin-avisos-enviados"));
  ASSERT_EQ(navegador->empilhadas.size(), 1u);
  GtkWidget* avisos = navegador->empilhadas[0];
  gtk_container_remove(GTK_CONTAINER(sobreposicao), pagina);
  pagina = nullptr;
  gtk_container_add(GTK_CONTAINER(sobreposicao), avisos);
  gtk_widget_show_all(janela);
  auto a = [&](const std::string& n) { return teste::achar(avisos, n); };
  ASSERT_TRUE(teste::esperarAte([&] { return a("aviso-global-x8") != nullptr; }));
  EXPECT_EQ(teste::textoDe(teste::achar(a("aviso-global-7"), "aviso-global-titulo")), "Manutenção");
  const std::string linha7 = teste::textoDe(teste::achar(a("aviso-global-7"), "aviso-global-linha"));
  EXPECT_EQ(linha7.substr(linha7.find("  ·  ")), "  ·  1 pessoa leu");
  const std::string linha8 = teste::textoDe(teste::achar(a("aviso-global-x8"), "aviso-global-linha"));
  EXPECT_EQ(linha8.substr(linha8.find("  ·  ")), "  ·  0 pessoas leram");

  // Cancelled: nothing asked. Confirmed: taken down and the list reloaded.
  clicar(teste::achar(a("aviso-global-7"), "aviso-global-apagar"));
  clicar(em(dialogo("avisos-globais-confirmar"), "dialogo-botao-cancelar"));
  teste::esvaziar();
  EXPECT_EQ(pedidos("DELETE", "/zu/admin/aviso/7"), 0);
  clicar(teste::achar(a("aviso-global-7"), "aviso-global-apagar"));
  clicar(em(dialogo("avisos-globais-confirmar"), "dialogo-botao-confirmar"));
  ASSERT_TRUE(teste::esperarAte([&] { return a("aviso-global-7") == nullptr && a("aviso-global-x8"); }));
  EXPECT_EQ(pedidos("DELETE", "/zu/admin/aviso/7"), 1);
  EXPECT_EQ(contas.avisos().size(), 1u);

  clicar(teste::achar(a("aviso-global-x8"), "aviso-global-apagar"));
  clicar(em(dialogo("avisos-globais-confirmar"), "dialogo-botao-confirmar"));
  ASSERT_TRUE(teste::esperarAte([&] { return a("avisos-globais-vazio") != nullptr; }));
  EXPECT_EQ(teste::textoDe(a("avisos-globais-vazio")), "Nenhum aviso geral foi enviado ainda.");

  contas.falhar("aviso", 503, "Avisos indisponíveis.");
  clicar(a("avisos-globais-atualizar"));
  ASSERT_TRUE(teste::esperarAte([&] { return a("avisos-globais-erro") != nullptr; }));
  EXPECT_TRUE(terminaCom(teste::textoDe(a("avisos-globais-erro")), "Avisos indisponíveis."));
  gtk_container_remove(GTK_CONTAINER(sobreposicao), avisos);
}

TEST_F(AdminPage, OpeningAnAccountReadsItFreshAndReloadsTheListWhenTheSheetCloses) {
  semear();
  int leiturasDaConta = 0;
  servico.responderPorPrefixo("GET", "/zu/admin/users/", [&](const fakes::PedidoAoServico& p) {
    ++leiturasDaConta;
    if (p.caminho == "/zu/admin/users/caio") return fakes::RespostaDoServico{404, R"({"error":{"message":"Conta sumiu."}})"};
    return fakes::RespostaDoServico{200, json{{"id", "bia"}, {"nome", "Bia"}, {"email", "bia@z.com"}}.dump()};
  });
  abrir();
  ASSERT_TRUE(lista({"ana", "bia", "caio"}));
  clicar(linha("caio"));
  ASSERT_TRUE(aviso("Conta sumiu."));
  EXPECT_EQ(teste::janelaChamada("admin-ficha-conta"), nullptr);

  const int cargas = pedidos("GET", "/zu/admin/users");
  clicar(linha("bia"));
  GtkWidget* painel = dialogo("admin-ficha-conta");
  ASSERT_NE(painel, nullptr);
  EXPECT_EQ(leiturasDaConta, 2);
  int largura = 0, altura = 0;
  gtk_window_get_default_size(GTK_WINDOW(painel), &largura, &altura);
  EXPECT_LE(largura, 960);
  EXPECT_LE(altura, 820);
  EXPECT_EQ(pedidos("GET", "/zu/admin/users"), cargas);
  gtk_widget_destroy(painel);
  ASSERT_TRUE(teste::esperarAte([&] { return pedidos("GET", "/zu/admin/users") == cargas + 1; }));
  ASSERT_TRUE(lista({"ana", "bia", "caio"}));
}

} // namespace
} // namespace teste_admin_page
