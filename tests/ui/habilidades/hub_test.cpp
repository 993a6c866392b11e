// The hub over the fake account service: loading, the snapshot and the
// process-wide copy, switching a skill (held, refused), the sheet, and the
// tabs' bodies as the search, the filters and the page's options choose.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "core/casa_zerezi/casa_zerezi.hpp"
#include "core/habilidades/catalogo_habilidades.hpp"
#include "tests/ui/mcp_servidores/apoio.hpp"
#include "textos/idioma.hpp"
#include "ui/habilidades/habilidades_page.hpp"

using namespace zerezi;
using nlohmann::json;
using namespace std::chrono_literals;

namespace {

json catalogo() {
  return json::array({
      {{"id", "internet"}, {"nome", "Internet"}, {"descricao", "Busca na web"}, {"disponivel", true},
       {"ligada", true}, {"capacidades", json::array({"ver", "resumir"})}},
      {{"id", "visao"}, {"nome", "Visão de imagens"}, {"descricao", "Lê imagens"}, {"disponivel", true}, {"ligada", false}},
      {{"id", "microsoft_word"}, {"nome", "Word"}, {"descricao", "Arquivos .docx"}, {"tipo", "integrada"}},
      {{"id", "audio"}, {"nome", "Ditado"}, {"motivo", "Só no plano Pro"}},
      {{"id", "zu"}, {"nome", "Agente ZU"}, {"disponivel", true}},
      {{"id", "github"}, {"nome", "GitHub"}, {"categoria", "conexao"}, {"ligada", true}, {"conectado", true},
       {"grupo", "GitHub"}},
  });
}

struct Hub : teste::TelaDoMcp {
  GtkWidget* abrir(OpcoesHabilidadesPage o = {}) {
    // The MCP tab's store answers from here, never from the network.
    if (!o.carregarLoja) o.carregarLoja = [](std::string) -> base::Tarefa<ResultadoLojaMcp> { co_return ResultadoLojaMcp{}; };
    pagina = mostrar(HabilidadesPage(*estado, std::move(o)));
    return pagina;
  }
  // The hub fed by a loader instead of the service.
  GtkWidget* abrirCom(json lista, OpcoesHabilidadesPage o = {}) {
    o.carregarCatalogo = [lista]() -> base::Tarefa<json> { co_return json{{"data", lista}}; };
    abrir(std::move(o));
    EXPECT_TRUE(teste::esperarAte([&] { return !visivel("habilidades-carregando"); }));
    return pagina;
  }
  std::vector<std::string> linhasVisiveis() const {
    std::vector<std::string> r;
    for (GtkWidget* x : teste::todos(pagina, [](GtkWidget* x) {
           return GTK_IS_LIST_BOX_ROW(x) && std::string(gtk_widget_get_name(x)).rfind("habilidade-linha-", 0) == 0;
         }))
      if (gtk_widget_get_visible(x)) r.push_back(std::string(gtk_widget_get_name(x)).substr(17));
    return r;
  }
  std::vector<std::string> cartoesVisiveis() const {
    std::vector<std::string> r;
    for (GtkWidget* x : teste::todos(pagina, [](GtkWidget* x) {
           return GTK_IS_BUTTON(x) && std::string(gtk_widget_get_name(x)).rfind("habilidade-cartao-", 0) == 0;
         }))
      if (gtk_widget_is_visible(x)) r.push_back(std::string(gtk_widget_get_name(x)).substr(18));
    return r;
  }
  std::vector<json> postsDeHabilidades() const {
    std::vector<json> r;
    for (const auto& p : servico.pedidos())
      if (p.metodo == "POST" && p.caminho == "/zu/skills") r.push_back(json::parse(p.corpo));
    return r;
  }
  // The message line of a tab as the person would read it (empty: none).
  std::string mensagem(const std::string& aba) const {
    GtkWidget* m = w("habilidades-mensagem-" + aba);
    return m && gtk_widget_get_visible(m) ? teste::textoDe(m) : std::string();
  }
  GtkWidget* ficha() const { return teste::janelaChamada("habilidade-ficha"); }
  GtkWidget* naFicha(const std::string& nome) const { return ficha() ? teste::achar(ficha(), nome) : nullptr; }
  void TearDown() override {
    if (GtkWidget* f = ficha()) gtk_widget_destroy(f);
    TelaDoMcp::TearDown();
  }
  GtkWidget* pagina = nullptr;
};

TEST_F(Hub, LoadsTheAccountsCatalogueKeepsASnapshotAndSwitchesASkill) {
  entrar();
  servico.atenderHabilidades(catalogo());
  UltimoCatalogoHabilidades::instance().definir({});
  abrir();
  ASSERT_TRUE(teste::esperarAte([&] { return w("habilidade-switch-visao") != nullptr; }));
  EXPECT_EQ(linhasVisiveis(), (std::vector<std::string>{"internet", "visao", "microsoft_word", "audio"}));
  EXPECT_EQ(mensagem("habilidade"), "");

  // The snapshot is JSON a standard tool reads, without the operations agent.
  const std::string arquivo = CasaZerezi::raiz() + "/habilidades/catalogo.json";
  ASSERT_TRUE(teste::esperarAte([&] { return std::ifstream(arquivo).good(); }));
  const std::string comando = "python3 -m json.tool '" + arquivo + "' 2>&1";
  FILE* p = popen(comando.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string saida;
  char pedaco[4096];
  while (size_t n = fread(pedaco, 1, sizeof pedaco, p)) saida.append(pedaco, n);
  ASSERT_EQ(pclose(p), 0) << saida;
  const json retrato = json::parse(saida);
  ASSERT_TRUE(retrato.is_array());
  std::vector<std::string> ids;
  for (const auto& e : retrato) ids.push_back(e.value("id", ""));
  EXPECT_EQ(ids, (std::vector<std::string>{"internet", "visao", "microsoft_word", "audio", "github"}));
  std::ifstream lido(arquivo);
  std::stringstream texto;
  texto << lido.rdbuf();
  EXPECT_NE(texto.str().find("\n  {"), std::string::npos) << "indented by two spaces";
  ASSERT_EQ(UltimoCatalogoHabilidades::instance().valor().size(), 5u);

  // The person switches vision on: the service is told, and the row follows its answer.
  GtkWidget* chave = w("habilidade-switch-visao");
  gtk_switch_set_active(GTK_SWITCH(chave), TRUE);
  ASSERT_TRUE(teste::esperarAte([&] { return postsDeHabilidades().size() == 1; }));
  EXPECT_EQ(postsDeHabilidades()[0], (json{{"id", "visao"}, {"ligar", true}}));
  ASSERT_TRUE(teste::esperarAte([&] {
    GtkWidget* s = w("habilidade-switch-visao");
    return s && gtk_widget_get_sensitive(s) && gtk_switch_get_active(GTK_SWITCH(s));
  }));
  bool ligadaNaCopia = false;
  for (const auto& e : UltimoCatalogoHabilidades::instance().valor())
    if (textoDaHabilidade(e, "id") == "visao") ligadaNaCopia = flagDaHabilidade(e, "ligada");
  EXPECT_TRUE(ligadaNaCopia);
  EXPECT_EQ(teste::textoDe(w("habilidades-contagem-habilidade")), "3") << "internet, vision and the connection";
  EXPECT_TRUE(teste::controlesMalNomeados(pagina).empty()) << testing::PrintToString(teste::controlesMalNomeados(pagina));
}

TEST_F(Hub, WhileASwitchRunsEveryToggleWaitsAndASheetOpenedMeanwhileKeepsItsOwnDisabled) {
  entrar();
  servico.atenderHabilidades(catalogo());
  abrir();
  ASSERT_TRUE(teste::esperarAte([&] { return w("habilidade-switch-visao") != nullptr; }));
  servico.reterRespostas("POST", "/zu/skills");
  gtk_switch_set_active(GTK_SWITCH(w("habilidade-switch-visao")), TRUE);
  ASSERT_TRUE(teste::esperarAte([&] { return servico.respostasRetidas() == 1; }));
  ASSERT_TRUE(teste::esperarAte([&] { return w("habilidade-progresso-visao") != nullptr; }));
  EXPECT_FALSE(gtk_widget_get_sensitive(w("habilidade-switch-internet")));

  gtk_widget_activate(w("habilidade-linha-internet"));
  ASSERT_TRUE(teste::esperarAte([&] { return naFicha("ficha-alternar-internet") != nullptr; }));
  GtkWidget* alternar = naFicha("ficha-alternar-internet");
  EXPECT_EQ(gtk_button_get_label(GTK_BUTTON(alternar)), std::string(t("Desligar")));
  EXPECT_FALSE(gtk_widget_get_sensitive(alternar));
  // Capabilities: the four known words translated, any other shown as it came.
  std::vector<std::string> chips;
  for (GtkWidget* c : teste::todos(ficha(), [](GtkWidget* x) { return std::string("ficha-capacidade") == gtk_widget_get_name(x); }))
    chips.push_back(teste::textoDe(c));
  EXPECT_EQ(chips, (std::vector<std::string>{t("Ver"), "resumir"}));
  EXPECT_EQ(teste::textoDe(naFicha("ficha-estado-texto")), t("Ativa"));

  servico.soltarRespostas();
  ASSERT_TRUE(teste::esperarAte([&] {
    GtkWidget* s = w("habilidade-switch-internet");
    return s && gtk_widget_get_sensitive(s);
  }));
  EXPECT_FALSE(gtk_widget_get_sensitive(naFicha("ficha-alternar-internet")));
  EXPECT_EQ(postsDeHabilidades().size(), 1u);
}

TEST_F(Hub, ARefusedSwitchShowsTheServicesTextAndTheOldPosition) {
  entrar();
  servico.atenderHabilidades(catalogo());
  abrir();
  ASSERT_TRUE(teste::esperarAte([&] { return w("habilidade-switch-visao") != nullptr; }));
  servico.responder("POST", "/zu/skills",
                    fakes::RespostaDoServico{500, R"({"error":{"message":"Serviço indisponível agora."}})"});
  gtk_switch_set_active(GTK_SWITCH(w("habilidade-switch-visao")), TRUE);
  // Waits for the service's text among the notices: a notice an earlier test
  // queued can still reach this window in a whole-program run.
  std::string recusa;
  ASSERT_TRUE(teste::esperarAte([&] {
    for (const std::string& a : avisos())
      if (a.find("Serviço indisponível agora.") != std::string::npos) recusa = a;
    return !recusa.empty();
  }));
  EXPECT_EQ(recusa.find("Exception: "), std::string::npos) << recusa;
  ASSERT_TRUE(teste::esperarAte([&] {
    GtkWidget* s = w("habilidade-switch-visao");
    return s && gtk_widget_get_sensitive(s);
  }));
  EXPECT_FALSE(gtk_switch_get_active(GTK_SWITCH(w("habilidade-switch-visao"))));
}

TEST_F(Hub, WithoutAnAccountEveryTabSaysToSignIn) {
  abrir();
  ASSERT_TRUE(teste::esperarAte([&] { return !mensagem("habilidade").empty(); }));
  for (const char* aba : {"habilidade", "conexao", "mcp"})
    EXPECT_EQ(mensagem(aba), t("Entre na sua conta para escolher as habilidades.")) << aba;
  EXPECT_FALSE(visivel("habilidades-carregando"));
  EXPECT_TRUE(servico.pedidos().empty());
}

TEST_F(Hub, TheOptionsChooseTheTabAndWhatItsBodyHolds) {
  GtkEntry* externa = GTK_ENTRY(gtk_entry_new());
  g_object_ref_sink(externa);
  struct Caso {
    const char* nome;
    std::optional<std::string> fixa;
    int aba;
    bool buscaExterna;
    const char* visivel; // the tab shown, with its frame
    std::vector<std::pair<std::string, bool>> presentes;
  } casos[] = {
      {"aba 7", std::nullopt, 7, false, "mcp", {{"habilidades-resumo-mcp", true}, {"habilidades-busca-mcp", true}}},
      {"aba -1", std::nullopt, -1, false, "habilidade", {{"habilidades-resumo-habilidade", true}, {"filtros-habilidade", true}}},
      {"fixa habilidade", "habilidade", 0, false, nullptr,
       {{"habilidades-resumo-habilidade", false}, {"filtros-habilidade", false}, {"habilidades-busca-habilidade", true},
        {"habilidades-secao-0", true}, {"habilidades-seletor", false}}},
      {"fixa habilidade, busca de fora", "habilidade", 0, true, nullptr, {{"habilidades-busca-habilidade", false}}},
      {"fixa conexao", "conexao", 0, false, nullptr,
       {{"habilidades-resumo-conexao", false}, {"filtros-conexao", true}, {"habilidades-busca-conexao", true}}},
  };
  for (const Caso& c : casos) {
    OpcoesHabilidadesPage o;
    o.categoriaFixa = c.fixa;
    o.abaInicial = c.aba;
    if (c.buscaExterna) o.busca = GTK_WIDGET(externa);
    abrirCom(catalogo(), std::move(o));
    if (c.visivel) {
      EXPECT_STREQ(gtk_stack_get_visible_child_name(GTK_STACK(w("habilidades-abas"))), c.visivel) << c.nome;
    }
    for (const auto& [nome, ha] : c.presentes) EXPECT_EQ(w(nome) != nullptr, ha) << c.nome << ": " << nome;
    pilha->desempilhar();
    teste::girar(20ms);
  }
  g_object_unref(externa);
}

TEST_F(Hub, SearchFiltersAndMessagesFollowTheTextTyped) {
  abrirCom(catalogo());
  auto digitar = [&](const char* texto, const char* filtro) {
    gtk_entry_set_text(GTK_ENTRY(w("habilidades-busca-habilidade")), texto);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(w(std::string("habilidades-filtro-habilidade-") + filtro)), TRUE);
    teste::girar(10ms);
  };
  struct Caso {
    const char* busca;
    const char* filtro;
    std::vector<std::string> linhas;
    bool nada;
  } casos[] = {
      {"", "todos", {"internet", "visao", "microsoft_word", "audio"}, false},
      {"  IMAGENS ", "todos", {"visao"}, false},
      {"visão", "todos", {"visao"}, false},
      {"", "ativas", {"internet"}, false},
      {"", "disponiveis", {"internet", "visao"}, false},
      {"docx", "disponiveis", {}, true},
      {"ninguém", "todos", {}, true},
  };
  for (const Caso& c : casos) {
    digitar(c.busca, c.filtro);
    EXPECT_EQ(linhasVisiveis(), c.linhas) << c.busca << " " << c.filtro;
    EXPECT_EQ(mensagem("habilidade"), c.nada ? t("Nada por aqui ainda.") : "") << c.busca << " " << c.filtro;
    EXPECT_EQ(visivel("habilidades-limpar-habilidade"), std::string(c.busca).size() > 0) << c.busca;
  }
  // The search is one text for every tab; the MCP tab leaves its empty state to the servers list.
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(w("habilidades-busca-mcp"))), "ninguém");
  EXPECT_EQ(mensagem("mcp"), "");
  EXPECT_EQ(mensagem("conexao"), t("Nada por aqui ainda."));
  gtk_entry_set_text(GTK_ENTRY(w("habilidades-busca-habilidade")), "chat do site");
  teste::girar(10ms);
  EXPECT_EQ(mensagem("conexao"), "") << "the site chat matches";
  gtk_button_clicked(GTK_BUTTON(w("habilidades-limpar-habilidade")));
  teste::girar(10ms);
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(w("habilidades-busca-conexao"))), "");
}

TEST_F(Hub, TheGridGroupsSkillsInSectionsAndItsAddButtonSwitchesOn) {
  entrar();
  servico.atenderHabilidades(catalogo());
  OpcoesHabilidadesPage o;
  o.categoriaFixa = "habilidade";
  abrir(std::move(o));
  ASSERT_TRUE(teste::esperarAte([&] { return w("habilidade-ligar-visao") != nullptr; }));
  auto titulo = [&](int s) {
    GtkWidget* secao = w("habilidades-secao-" + std::to_string(s));
    if (!secao || !gtk_widget_get_visible(secao)) return std::string();
    return teste::textoDe(teste::achar(secao, "titulo-secao-personalizar"));
  };
  EXPECT_EQ(titulo(0), std::string(t("Ativas")) + " · 2");
  EXPECT_EQ(titulo(1), std::string(t("Disponíveis")) + " · 1");
  EXPECT_EQ(titulo(2), std::string(t("Indisponíveis nesta conta")) + " · 1");
  EXPECT_NE(w("habilidade-ativa-internet"), nullptr);
  EXPECT_EQ(w("habilidade-ligar-internet"), nullptr) << "a card never switches an active skill off";
  EXPECT_EQ(atk_object_get_name(gtk_widget_get_accessible(w("habilidade-cartao-audio"))),
            std::string("Ditado, ") + t("Indisponível nesta conta"));

  gtk_entry_set_text(GTK_ENTRY(w("habilidades-busca-habilidade")), "web");
  teste::girar(10ms);
  EXPECT_EQ(cartoesVisiveis(), (std::vector<std::string>{"internet"}));
  EXPECT_EQ(titulo(1), "") << "a section without entries is not shown";
  gtk_entry_set_text(GTK_ENTRY(w("habilidades-busca-habilidade")), "");
  teste::girar(10ms);

  gtk_button_clicked(GTK_BUTTON(w("habilidade-ligar-visao")));
  ASSERT_TRUE(teste::esperarAte([&] { return w("habilidade-ativa-visao") != nullptr; }));
  EXPECT_EQ(postsDeHabilidades(), (std::vector<json>{{{"id", "visao"}, {"ligar", true}}}));
  EXPECT_EQ(titulo(0), std::string(t("Ativas")) + " · 3");
  EXPECT_EQ(titulo(1), "");
  EXPECT_TRUE(teste::controlesMalNomeados(pagina).empty()) << testing::PrintToString(teste::controlesMalNomeados(pagina));
}

TEST_F(Hub, TheSheetSwitchesAndClosesAndTheRefreshAsksAgain) {
  entrar();
  servico.atenderHabilidades(catalogo());
  abrir();
  ASSERT_TRUE(teste::esperarAte([&] { return w("habilidade-switch-visao") != nullptr; }));
  auto leituras = [&] {
    int n = 0;
    for (const auto& p : servico.pedidos()) n += p.metodo == "GET" && p.caminho == "/zu/skills";
    return n;
  };
  EXPECT_EQ(leituras(), 1);

  gtk_widget_activate(w("habilidade-linha-visao"));
  ASSERT_TRUE(teste::esperarAte([&] { return naFicha("ficha-alternar-visao") != nullptr; }));
  GtkWidget* alternar = naFicha("ficha-alternar-visao");
  EXPECT_EQ(gtk_button_get_label(GTK_BUTTON(alternar)), std::string(t("Ligar")));
  EXPECT_EQ(teste::textoDe(naFicha("ficha-estado-texto")), t("Desligada"));
  EXPECT_EQ(naFicha("ficha-capacidades"), nullptr) << "no capabilities, no chips";
  gtk_button_clicked(GTK_BUTTON(alternar));
  ASSERT_TRUE(teste::esperarAte([&] { return ficha() == nullptr; })) << "the sheet closes";
  ASSERT_TRUE(teste::esperarAte([&] {
    GtkWidget* s = w("habilidade-switch-visao");
    return s && gtk_switch_get_active(GTK_SWITCH(s)) && gtk_widget_get_sensitive(s);
  }));
  EXPECT_EQ(postsDeHabilidades(), (std::vector<json>{{{"id", "visao"}, {"ligar", true}}}));

  // A connection or an unavailable skill has no toggle in its sheet; its reason is shown.
  gtk_widget_activate(w("habilidade-linha-audio"));
  ASSERT_TRUE(teste::esperarAte([&] { return naFicha("ficha-fechar") != nullptr; }));
  EXPECT_EQ(naFicha("ficha-alternar-audio"), nullptr);
  EXPECT_EQ(teste::textoDe(naFicha("ficha-motivo")), "Só no plano Pro");
  gtk_button_clicked(GTK_BUTTON(naFicha("ficha-fechar")));
  ASSERT_TRUE(teste::esperarAte([&] { return ficha() == nullptr; }));

  gtk_button_clicked(GTK_BUTTON(w("habilidades-atualizar")));
  ASSERT_TRUE(teste::esperarAte([&] { return leituras() == 2; }));
  ASSERT_TRUE(teste::esperarAte([&] { return !visivel("habilidades-carregando"); }));
  EXPECT_TRUE(gtk_switch_get_active(GTK_SWITCH(w("habilidade-switch-visao"))));
}

TEST_F(Hub, EveryControlReadsInTheInterfacesLanguage) {
  teste::NoIdioma ingles("en");
  abrirCom(catalogo());
  EXPECT_TRUE(teste::controlesMalNomeados(pagina).empty()) << testing::PrintToString(teste::controlesMalNomeados(pagina));
  EXPECT_STREQ(atk_object_get_name(gtk_widget_get_accessible(w("habilidades-aba-botao-habilidade"))),
               (std::string(t("Habilidades")) + ": 2").c_str());
}

TEST_F(Hub, ANarrowWindowKeepsTheTabsIconAndCountOnly) {
  abrirCom(catalogo());
  auto rotuloVisivel = [&] {
    return visivel("habilidades-aba-botao-habilidade") &&
           !teste::todos(w("habilidades-aba-botao-habilidade"), [](GtkWidget* x) {
              return GTK_IS_LABEL(x) && gtk_widget_is_visible(x) && teste::textoDe(x) == t("Habilidades");
            }).empty();
  };
  EXPECT_TRUE(rotuloVisivel());
  gtk_widget_set_size_request(janela, -1, -1);
  gtk_window_resize(GTK_WINDOW(janela), 380, 800);
  EXPECT_TRUE(teste::esperarAte([&] { return !rotuloVisivel(); }));
  EXPECT_TRUE(visivel("habilidades-contagem-habilidade"));
  gtk_window_resize(GTK_WINDOW(janela), 1100, 800);
  EXPECT_TRUE(teste::esperarAte([&] { return rotuloVisivel(); }));
}

} // namespace
