// The operations panel's rules, MCP servers, runtime, usage and tasks
// sections inside the real page, against the fake account service: rows,
// counters and views from recorded replies (odd shapes included), which
// actions each reply grants, the exact actions sent, and the questions
// that, answered "Cancelar", send nothing.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/comum/laco.hpp"
#include "tests/comum/pagina_admin_na_tela.hpp"
#include "tests/fakes/painel_admin_na_conta.hpp"
#include "tests/fakes/servico_de_conta.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "textos/idioma.hpp"
#include "ui/painel_admin_page/painel_admin.hpp"
#include "ui/painel_admin_page/painel_admin_page.hpp"

namespace teste_painel_admin_secoes {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using Textos = std::vector<std::string>;

constexpr const char* kEquipe = "chave-da-equipe";

const char* kRegras = R"({
  "_capabilities": ["add", "edit", "toggle", "delete"],
  "rules": {
    "managed": [
      {"id": 7, "title": "Tom cordial", "titulo": "Ignorado", "scope": "chat", "body": "Seja cordial.", "enabled": true},
      {"id": "b", "titulo": "Sem links", "escopo": "web", "conteudo": "Nada de links.", "enabled": false},
      "not a rule",
      {"id": 3, "title": "  ", "body": "Só corpo"}
    ],
    "core": [
      {"titulo": "Segurança", "title": "Safety", "scope": "global", "origem": "base", "body": "Nunca vaze segredos."},
      {"id": "c2"}
    ]
  },
  "tools": [
    {"name": "ler_arquivo", "args": ["path", "limite"], "groups": ["arquivos"], "doc": "Lê um arquivo.", "default": true},
    {"nome": "gravar", "write": true, "args": []}
  ],
  "total_tools": 99
})";

const char* kMcps = R"({
  "_capabilities": ["add", "edit", "toggle"],
  "total": 9, "no_ar": 1,
  "itens": [
    {"slug": "busca", "nome": "Busca", "descricao": "Pesquisa na web", "rota": "/mcp/busca", "url": "http://b:80",
     "servico": "busca-svc", "porta": 80, "habilidade": "web", "fonte": "bing", "grupo": "Pesquisa",
     "responde": true, "configurable": true},
    {"slug": "mapas", "nome": "Mapas", "rota": "/mcp/mapas", "responde": false, "configurable": true, "enabled": false},
    {"slug": "novo", "nome": "Rascunho", "configurable": true, "draft": true},
    {"slug": "nucleo", "nome": "Núcleo", "descricao": "Interno", "responde": true},
    42
  ]
})";

class Secoes : public teste::PaginaAdminNaTela {
protected:
  void SetUp() override {
    PaginaAdminNaTela::SetUp();
    adicionarProvedorDaConta(servico.endereco(), kEquipe);
  }

  void TearDown() override {
    for (const char* d : {"regra-editor", "regra-excluir", "mcp-editor", "mcp-desativar", "painel-detalhes"})
      if (GtkWidget* j = teste::janelaChamada(d)) gtk_widget_destroy(j);
    PaginaAdminNaTela::TearDown();
  }

  void abrir(const std::string& secao, const json& resposta) {
    painel.secao(secao, resposta);
    mostrar(zerezi::PainelAdminPage(*estado, secao, "Seção"));
    ASSERT_TRUE(pronto());
  }
  // The page's state, which the page keeps on itself.
  zerezi::painel_admin::Painel* estadoDaPagina() const {
    auto* p = pagina ? static_cast<std::shared_ptr<zerezi::painel_admin::Painel>*>(
                           g_object_get_data(G_OBJECT(pagina), "painel-admin"))
                     : nullptr;
    return p ? p->get() : nullptr;
  }
  // The page drawn with no load and no action running.
  bool pronto() {
    return teste::esperarAte([&] {
      auto* p = estadoDaPagina();
      return p && !p->carregando && p->ocupado.empty();
    });
  }
  // Waits for the reload an accepted action starts.
  bool recarregou(std::size_t leiturasAntes) {
    return teste::esperarAte([&] { return painel.leituras().size() > leiturasAntes; }) && pronto();
  }

  static std::string em(GtkWidget* dentro, const char* nome) { return teste::textoDe(teste::achar(dentro, nome)); }

  std::vector<GtkWidget*> linhas(const std::string& prefixo) const {
    std::vector<GtkWidget*> r;
    for (int i = 0;; ++i) {
      GtkWidget* l = w(prefixo + std::to_string(i));
      if (!l) return r;
      r.push_back(l);
    }
  }
  Textos coluna(const std::string& prefixo, const char* nome) const {
    Textos r;
    for (GtkWidget* l : linhas(prefixo)) r.push_back(em(l, nome));
    return r;
  }
  Textos titulos(const std::string& prefixo) const { return coluna(prefixo, "painel-linha-titulo"); }
  Textos subtitulos(const std::string& prefixo) const { return coluna(prefixo, "painel-linha-subtitulo"); }
  Textos tags(const std::string& prefixo) const { return coluna(prefixo, "admin-status-tag-texto"); }
  Textos pontos(const std::string& prefixo) const {
    Textos r;
    for (GtkWidget* l : linhas(prefixo)) r.push_back(teste::achar(l, "painel-linha-ponto-ok") ? "ok" : "falha");
    return r;
  }

  GtkWidget* cartao(int i) const { return w("admin-metric-" + std::to_string(i)); }
  Textos metricas(const char* parte = "admin-metric-valor") const {
    Textos r;
    for (int i = 0; cartao(i); ++i) r.push_back(em(cartao(i), parte));
    return r;
  }
  bool temTom(int i, const char* tom) const {
    return gtk_style_context_has_class(gtk_widget_get_style_context(cartao(i)), tom);
  }

  void clicar(GtkWidget* b) {
    ASSERT_NE(b, nullptr);
    gtk_button_clicked(GTK_BUTTON(b));
  }
  void escolher(const std::string& nome) {
    GtkWidget* b = w(nome);
    ASSERT_NE(b, nullptr) << nome;
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(b), TRUE);
    ASSERT_TRUE(teste::esperarAte([&] {
      GtkWidget* agora = w(nome);
      return agora && agora != b;
    })) << "the section is drawn again";
  }

  // The names of the entries the "Ações" button `nome` opens; none when it
  // opens nothing.
  Textos entradas(const std::string& nome) {
    GtkWidget* b = w(nome);
    EXPECT_NE(b, nullptr) << nome;
    if (!b) return {};
    EXPECT_TRUE(gtk_widget_get_sensitive(b));
    gtk_button_clicked(GTK_BUTTON(b));
    teste::esvaziar();
    GtkWidget* menu = nullptr;
    for (GList* l = gtk_menu_get_for_attach_widget(b); l; l = l->next) menu = GTK_WIDGET(l->data);
    if (!menu) return {};
    menu = teste::menuAbertoPor(b, [&] { gtk_button_clicked(GTK_BUTTON(b)); });
    Textos r;
    GList* filhos = gtk_container_get_children(GTK_CONTAINER(menu));
    for (GList* l = filhos; l; l = l->next) r.push_back(gtk_widget_get_name(GTK_WIDGET(l->data)));
    g_list_free(filhos);
    gtk_menu_shell_deactivate(GTK_MENU_SHELL(menu));
    return r;
  }
  // Chooses the entry `item` of the "Ações" button `nome`.
  void noMenu(const std::string& nome, const std::string& item) {
    GtkWidget* b = w(nome);
    ASSERT_NE(b, nullptr) << nome;
    GtkWidget* menu = teste::menuAbertoPor(b, [&] { gtk_button_clicked(GTK_BUTTON(b)); });
    ASSERT_NE(menu, nullptr) << nome;
    GtkWidget* escolhido = teste::achar(menu, item);
    ASSERT_NE(escolhido, nullptr) << item;
    gtk_menu_shell_activate_item(GTK_MENU_SHELL(menu), escolhido, TRUE);
  }

  GtkWidget* dialogo(const std::string& nome) {
    GtkWidget* d = nullptr;
    teste::esperarAte([&] { return (d = teste::janelaChamada(nome)) && gtk_widget_get_visible(d); });
    return d;
  }
  void digitar(GtkWidget* d, const char* campo, const std::string& texto) {
    GtkWidget* c = teste::achar(d, campo);
    ASSERT_NE(c, nullptr) << campo;
    if (GTK_IS_TEXT_VIEW(c))
      gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(c)), texto.c_str(), -1);
    else
      gtk_entry_set_text(GTK_ENTRY(c), texto.c_str());
  }
  void responder(GtkWidget* d, bool sim) {
    ASSERT_NE(d, nullptr);
    const std::string nome = gtk_widget_get_name(d);
    clicar(teste::achar(d, sim ? "dialogo-botao-confirmar" : "dialogo-botao-cancelar"));
    ASSERT_TRUE(teste::esperarAte([&] { return !teste::janelaChamada(nome); }));
  }

  // The bodies of the actions sent, in order.
  std::vector<json> enviadas() const {
    std::vector<json> r;
    for (const auto& a : painel.acoes()) r.push_back(a.corpo);
    return r;
  }
  bool chegou(std::size_t quantas) {
    return teste::esperarAte([&] { return painel.acoes().size() >= quantas; });
  }

  // The details panel that a tap on the row opened: title, body, tags.
  struct Detalhes {
    std::string titulo, corpo;
    Textos tags;
  };
  Detalhes detalhes(GtkWidget* linha) {
    clicar(teste::achar(linha, "painel-linha-abrir"));
    GtkWidget* d = dialogo("painel-detalhes");
    EXPECT_NE(d, nullptr);
    if (!d) return {};
    Detalhes r{em(d, "painel-detalhes-titulo"), em(d, "painel-detalhes-corpo"), {}};
    for (GtkWidget* t : teste::todos(d, [](GtkWidget* x) {
           return g_strcmp0(gtk_widget_get_name(x), "admin-status-tag-texto") == 0;
         }))
      r.tags.push_back(teste::textoDe(t));
    gtk_widget_destroy(d);
    return r;
  }

  fakes::PainelAdminNaConta painel{servico, {kEquipe}};
};

// ---- Rules ----

TEST_F(Secoes, RulesDrawEveryViewFromOneReply) {
  abrir("regras", json::parse(kRegras));
  EXPECT_EQ(metricas(), (Textos{"3", "2", "2"})) << "non-map entries are not rules; listed tools win over the total";
  EXPECT_EQ(metricas("admin-metric-nota"), (Textos{"2 ativas", "núcleo operacional", "catálogo técnico"}))
      << "a rule without \"enabled\" is on";
  EXPECT_TRUE(temTom(0, "admin-tom-brand") && temTom(1, "admin-tom-neutral") && temTom(2, "admin-tom-success"));

  // Custom rules: "title" before "titulo", then the id; scope falls back to "geral".
  EXPECT_EQ(titulos("regra-linha-"), (Textos{"Tom cordial", "Sem links", "3"}));
  EXPECT_EQ(subtitulos("regra-linha-"), (Textos{"chat", "web", "geral"}));
  EXPECT_EQ(pontos("regra-linha-"), (Textos{"ok", "falha", "ok"}));
  EXPECT_TRUE(gtk_switch_get_active(GTK_SWITCH(w("regra-switch-0"))));
  EXPECT_FALSE(gtk_switch_get_active(GTK_SWITCH(w("regra-switch-1"))));
  EXPECT_TRUE(gtk_switch_get_active(GTK_SWITCH(w("regra-switch-2"))));
  EXPECT_EQ(detalhes(w("regra-linha-1")).corpo, "Nada de links.");

  // Protected rules: "titulo" first; scope and source; read-only.
  escolher("painel-regras-protegidas");
  EXPECT_EQ(titulos("regra-protegida-"), (Textos{"Segurança", "c2"}));
  EXPECT_EQ(subtitulos("regra-protegida-"), (Textos{"global · base", "geral · core"}));
  EXPECT_EQ(tags("regra-protegida-"), (Textos{"Protegida", "Protegida"}));
  EXPECT_EQ(em(pagina, "painel-nota"), "O núcleo é somente leitura para impedir mudanças acidentais nas regras-mãe.");
  EXPECT_TRUE(teste::todos(pagina, [](GtkWidget* x) { return GTK_IS_SWITCH(x); }).empty());
  auto protegida = detalhes(w("regra-protegida-0"));
  EXPECT_EQ(protegida.titulo, "Segurança");
  EXPECT_EQ(protegida.corpo, "Nunca vaze segredos.");
  EXPECT_EQ(protegida.tags, Textos{"Somente leitura"});

  // Code tools: arguments, then groups; writing or reading.
  escolher("painel-regras-ferramentas");
  EXPECT_EQ(titulos("ferramenta-linha-"), (Textos{"ler_arquivo", "gravar"}));
  EXPECT_EQ(subtitulos("ferramenta-linha-"), (Textos{"path, limite · arquivos", ""}));
  EXPECT_EQ(tags("ferramenta-linha-"), (Textos{"Leitura", "Escrita"}));
  auto leitura = detalhes(w("ferramenta-linha-0"));
  EXPECT_EQ(leitura.corpo, "Lê um arquivo.");
  EXPECT_EQ(leitura.tags, (Textos{"Leitura", "Padrão"}));
  auto escrita = detalhes(w("ferramenta-linha-1"));
  EXPECT_EQ(escrita.corpo, "Sem descrição.");
  EXPECT_EQ(escrita.tags, Textos{"Escrita"});
  EXPECT_EQ(metricas(), (Textos{"3", "2", "2"})) << "the figures do not follow the view";
  EXPECT_TRUE(teste::controlesMalNomeados(pagina).empty());
  teste::fotografar(janela, "ZEREZI_FOTOS", "painel-regras.png");
}

TEST_F(Secoes, ChoosingAnotherRulesViewPutsTheStatusFilterBackToAll) {
  abrir("regras", json::parse(kRegras));
  escolher("painel-filtro-atencao");
  EXPECT_EQ(titulos("regra-linha-"), Textos{"Sem links"}) << "a rule switched off needs attention";
  escolher("painel-filtro-ativos");
  EXPECT_EQ(titulos("regra-linha-"), (Textos{"Tom cordial", "3"}));
  escolher("painel-regras-protegidas");
  EXPECT_EQ(w("painel-filtro-todos"), nullptr) << "no chips on the protected view";
  escolher("painel-regras-personalizadas");
  EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(w("painel-filtro-todos"))));
  EXPECT_EQ(titulos("regra-linha-").size(), 3u);
}

struct RespostaTorta {
  const char* nome;
  const char* resposta;
  Textos figuras;
  const char* notaDasAtivas;
};

TEST_F(Secoes, RulesReadOddRepliesAsEmpty) {
  const RespostaTorta casos[] = {
      {"nothing at all", "{}", {"0", "0", "0"}, "0 ativas"},
      {"rules not a map, total as text", R"({"rules": [1], "tools": "x", "total_tools": "12"})", {"0", "0", "12"},
       "0 ativas"},
      {"inner lists of other kinds, total rounded", R"({"rules": {"managed": {"a": 1}, "core": "x"}, "total_tools": 12.6})",
       {"0", "0", "13"}, "0 ativas"},
      {"no tool maps and a total that is no number", R"({"tools": [1, "a"], "total_tools": "doze"})", {"0", "0", "0"},
       "0 ativas"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    abrir("regras", json::parse(c.resposta));
    EXPECT_EQ(metricas(), c.figuras);
    EXPECT_EQ(metricas("admin-metric-nota")[0], c.notaDasAtivas);
    EXPECT_EQ(em(pagina, "admin-empty-state-titulo"), "Nenhuma regra personalizada.");
    EXPECT_NE(w("painel-admin-vazio"), nullptr) << "and the frame's no-match state after it";
    escolher("painel-regras-ferramentas");
    EXPECT_TRUE(linhas("ferramenta-linha-").empty());
    fechar();
  }
}

TEST_F(Secoes, TheRowsOfALongListStopWhereTheSectionSays) {
  struct Caso {
    const char* secao;
    const char* lista;
    int itens;
    const char* prefixo;
    std::size_t linhas;
  };
  const Caso casos[] = {{"regras", "managed", 250, "regra-linha-", 200},
                        {"tarefas", "bugs", 120, "tarefa-linha-", 80},
                        {"uso", "por_modelo", 120, "uso-linha-", 80},
                        {"mcps", "itens", 300, "mcp-linha-", 300}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.secao);
    json itens = json::array();
    for (int i = 0; i < c.itens; ++i) itens.push_back({{"id", i}, {"title", "t" + std::to_string(i)}});
    json r = std::string(c.secao) == "regras" ? json{{"rules", {{"managed", itens}}}} : json{{c.lista, itens}};
    abrir(c.secao, r);
    EXPECT_EQ(linhas(c.prefixo).size(), c.linhas);
    if (std::string(c.secao) == "regras") {
      EXPECT_EQ(metricas()[0], "250");
    }
    fechar();
  }
}

TEST_F(Secoes, RuleActionsSendTheRuleAsTheServiceKnowsIt) {
  abrir("regras", json::parse(kRegras));
  EXPECT_TRUE(gtk_widget_get_visible(w("painel-admin-adicionar")));

  // The switch sends the id as text, and only the id.
  auto antes = painel.leituras().size();
  gtk_switch_set_active(GTK_SWITCH(w("regra-switch-0")), FALSE);
  ASSERT_TRUE(chegou(1));
  ASSERT_TRUE(recarregou(antes));
  EXPECT_EQ(enviadas()[0], json::parse(R"({"acao": "toggle", "dados": {"id": "7"}})"));
  EXPECT_TRUE(teste::esperarAte([&] { return teste::mostraAviso(janela, "Alteração salva."); }));

  // Deleting asks first; "Cancelar" sends nothing, "Excluir" sends the id as received.
  noMenu("regra-acoes-0", "regra-excluir");
  GtkWidget* pergunta = dialogo("regra-excluir");
  ASSERT_NE(pergunta, nullptr);
  EXPECT_EQ(em(pergunta, "dialogo-texto"), "Esta regra personalizada será removida da camada ativa.");
  EXPECT_EQ(teste::textoDe(teste::achar(pergunta, "dialogo-botao-confirmar")), "Excluir");
  responder(pergunta, false);
  teste::esvaziar();
  EXPECT_EQ(painel.acoes().size(), 1u);
  noMenu("regra-acoes-0", "regra-excluir");
  responder(dialogo("regra-excluir"), true);
  ASSERT_TRUE(chegou(2));
  EXPECT_EQ(enviadas()[1], json::parse(R"({"acao": "delete", "dados": {"id": 7}})"));
  ASSERT_TRUE(pronto());

  // Editing starts from the rule and sends its id first, the texts trimmed.
  noMenu("regra-acoes-1", "regra-editar");
  GtkWidget* editor = dialogo("regra-editor");
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(gtk_window_get_title(GTK_WINDOW(editor)), std::string("Editar regra"));
  EXPECT_EQ(gtk_entry_get_text(GTK_ENTRY(teste::achar(editor, "regra-titulo"))), std::string("Sem links"));
  EXPECT_EQ(gtk_entry_get_text(GTK_ENTRY(teste::achar(editor, "regra-escopo"))), std::string("web"));
  EXPECT_EQ(teste::textoDe(teste::achar(editor, "regra-conteudo")), "Nada de links.");
  digitar(editor, "regra-titulo", "  Sem links externos ");
  responder(editor, true);
  ASSERT_TRUE(chegou(3));
  EXPECT_EQ(enviadas()[2], json::parse(R"({"acao": "edit", "dados": {"id": "b", "title": "Sem links externos",
                                           "scope": "web", "body": "Nada de links."}})"));
  ASSERT_TRUE(pronto());
}

TEST_F(Secoes, ANewRuleNeedsATitleAndATextButNotAScope) {
  abrir("regras", json::parse(kRegras));
  struct Caso {
    const char* titulo;
    const char* escopo; // nullptr: left as the editor starts it
    const char* corpo;
    const char* enviado; // nullptr: nothing is sent
  };
  const Caso casos[] = {
      {"   ", nullptr, "algo", nullptr},
      {"Título", nullptr, " \n ", nullptr},
      {" Nova ", nullptr, " corpo ", R"({"title": "Nova", "scope": "geral", "body": "corpo", "enabled": true})"},
      {"Outra", "", "texto", R"({"title": "Outra", "scope": "", "body": "texto", "enabled": true})"},
  };
  std::size_t enviadasAteAqui = 0;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.titulo);
    clicar(w("painel-admin-adicionar"));
    GtkWidget* editor = dialogo("regra-editor");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(gtk_window_get_title(GTK_WINDOW(editor)), std::string("Nova regra"));
    EXPECT_EQ(gtk_entry_get_text(GTK_ENTRY(teste::achar(editor, "regra-escopo"))), std::string("geral"));
    digitar(editor, "regra-titulo", c.titulo);
    if (c.escopo) digitar(editor, "regra-escopo", c.escopo);
    digitar(editor, "regra-conteudo", c.corpo);
    responder(editor, true);
    if (!c.enviado) {
      teste::esvaziar();
      EXPECT_EQ(painel.acoes().size(), enviadasAteAqui);
      continue;
    }
    ASSERT_TRUE(chegou(++enviadasAteAqui));
    EXPECT_EQ(enviadas().back(), (json{{"acao", "add"}, {"dados", json::parse(c.enviado)}}));
    ASSERT_TRUE(pronto());
  }
  clicar(w("painel-admin-adicionar"));
  responder(dialogo("regra-editor"), false);
  teste::esvaziar();
  EXPECT_EQ(painel.acoes().size(), enviadasAteAqui) << "\"Cancelar\" sends nothing";
}

TEST_F(Secoes, WhileARuleActionRunsItsRowWaitsAndNothingElseIsSent) {
  abrir("regras", json::parse(kRegras));
  painel.atrasarProxima(1500ms);
  gtk_switch_set_active(GTK_SWITCH(w("regra-switch-1")), TRUE);
  ASSERT_TRUE(teste::esperarAte([&] { return w("regra-ocupada-1") != nullptr; }));
  EXPECT_EQ(w("regra-switch-1"), nullptr);
  EXPECT_FALSE(gtk_widget_get_sensitive(w("regra-switch-0")));
  EXPECT_FALSE(gtk_widget_get_sensitive(w("regra-acoes-0")));
  EXPECT_FALSE(gtk_widget_get_sensitive(w("painel-admin-adicionar")));
  gtk_switch_set_active(GTK_SWITCH(w("regra-switch-0")), FALSE);
  ASSERT_TRUE(chegou(1));
  ASSERT_TRUE(pronto());
  teste::esvaziar();
  ASSERT_EQ(painel.acoes().size(), 1u) << "a second action while one runs is dropped";
  EXPECT_EQ(enviadas()[0], json::parse(R"({"acao": "toggle", "dados": {"id": "b"}})"));
}

TEST_F(Secoes, AFailedActionShowsItsTextAndGivesTheControlsBack) {
  abrir("tarefas", {{"_capabilities", {"approve"}}, {"bugs", {{{"id", 5}, {"title", "Trava"}}}}});
  const auto antes = painel.leituras().size();
  painel.falharAcoes(500);
  noMenu("tarefa-acoes-0", "tarefa-approve");
  ASSERT_TRUE(teste::esperarAte([&] { return teste::mostraAviso(janela, "Falha ao aplicar a alteração."); }));
  ASSERT_TRUE(pronto());
  EXPECT_EQ(painel.leituras().size(), antes) << "nothing is reloaded";
  EXPECT_TRUE(gtk_widget_get_sensitive(w("tarefa-acoes-0")));
}

// ---- What each reply grants ----

TEST_F(Secoes, TheActionsMenusOfferOnlyWhatTheReplyGrants) {
  const json mcp = {{"slug", "s"}, {"nome", "S"}, {"configurable", true}};
  auto com = [](json item, std::initializer_list<std::pair<const char*, json>> extra) {
    for (const auto& [k, v] : extra) item[k] = v;
    return item;
  };
  struct Caso {
    const char* nome;
    const char* secao;
    json resposta;
    const char* botao;
    Textos entradas;
  };
  const json regra = {{"rules", {{"managed", {{{"id", 1}, {"title", "R"}}}}}}};
  const json tarefa = {{"bugs", {{{"id", 1}, {"title", "T"}}}}};
  auto granted = [](json r, json caps) {
    r["_capabilities"] = std::move(caps);
    return r;
  };
  const Caso casos[] = {
      {"rule, nothing granted", "regras", regra, "regra-acoes-0", {"regra-detalhes"}},
      {"rule, capabilities not a list", "regras", granted(regra, "edit"), "regra-acoes-0", {"regra-detalhes"}},
      {"rule, edit and delete", "regras", granted(regra, {"edit", "delete"}), "regra-acoes-0",
       {"regra-detalhes", "regra-editar", "regra-excluir"}},
      {"server on", "mcps", granted({{"itens", {mcp}}}, {"edit", "toggle"}), "mcp-acoes-0", {"mcp-editar", "mcp-desativar"}},
      {"server off, toggle only", "mcps", granted({{"itens", {com(mcp, {{"enabled", false}})}}}, {"toggle"}),
       "mcp-acoes-0", {"mcp-ativar"}},
      {"draft server", "mcps", granted({{"itens", {com(mcp, {{"draft", true}})}}}, {"edit", "toggle"}), "mcp-acoes-0",
       {"mcp-editar"}},
      {"draft server, no edit", "mcps", granted({{"itens", {com(mcp, {{"draft", true}})}}}, {"toggle"}), "mcp-acoes-0",
       {}},
      {"task, two granted", "tarefas", granted(tarefa, {"complete", "approve"}), "tarefa-acoes-0",
       {"tarefa-approve", "tarefa-complete"}},
      {"task, nothing granted", "tarefas", tarefa, "tarefa-acoes-0", {}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    abrir(c.secao, c.resposta);
    EXPECT_EQ(entradas(c.botao), c.entradas);
    fechar();
  }
}

TEST_F(Secoes, WithoutToggleARuleHasNoSwitchAndAServerThatIsNotConfigurableNoMenu) {
  abrir("regras", {{"_capabilities", {"edit"}}, {"rules", {{"managed", {{{"id", 1}, {"title", "R"}}}}}}});
  EXPECT_EQ(w("regra-switch-0"), nullptr);
  EXPECT_FALSE(gtk_widget_get_visible(w("painel-admin-adicionar")));
  fechar();
  abrir("mcps", json::parse(kMcps));
  EXPECT_EQ(w("mcp-acoes-3"), nullptr);
  EXPECT_EQ(tags("mcp-linha-"), (Textos{"", "", "", "Protegido"})) << "only the row without a menu shows a tag";
}

// ---- MCP servers ----

TEST_F(Secoes, ServersShowTheirCountersRowsAndDetails) {
  abrir("mcps", json::parse(kMcps));
  EXPECT_EQ(metricas(), (Textos{"9", "1", "0", "4"})) << "the figures as received, 0 when missing";
  EXPECT_EQ(metricas("admin-metric-rotulo"), (Textos{"servidores", "no ar", "fora", "visíveis"}));
  EXPECT_EQ(titulos("mcp-linha-"), (Textos{"Busca", "Mapas", "Rascunho", "Núcleo"}));
  EXPECT_EQ(subtitulos("mcp-linha-"), (Textos{"Pesquisa na web · /mcp/busca", "/mcp/mapas", "", "Interno"}));
  EXPECT_EQ(pontos("mcp-linha-"), (Textos{"ok", "falha", "falha", "ok"}));

  auto busca = detalhes(w("mcp-linha-0"));
  EXPECT_EQ(busca.titulo, "Busca");
  EXPECT_EQ(json::parse(busca.corpo), json::parse(R"({"url": "http://b:80", "rota": "/mcp/busca",
      "servico": "busca-svc", "porta": 80, "habilidade": "web", "fonte": "bing"})"));
  EXPECT_NE(busca.corpo.find("\n  \""), std::string::npos) << "indented by two spaces";
  EXPECT_EQ(busca.tags, (Textos{"No ar", "Pesquisa"}));
  auto mapas = detalhes(w("mcp-linha-1"));
  EXPECT_EQ(json::parse(mapas.corpo)["url"], json()) << "a missing key is there as null";
  EXPECT_EQ(json::parse(mapas.corpo).size(), 6u);
  EXPECT_EQ(mapas.tags, (Textos{"Fora", "Servidor"}));

  escolher("painel-filtro-atencao");
  EXPECT_EQ(titulos("mcp-linha-"), (Textos{"Mapas"})) << "a server is healthy when it answers";
  EXPECT_EQ(metricas()[3], "1");
  EXPECT_TRUE(teste::controlesMalNomeados(pagina).empty());
  teste::fotografar(janela, "ZEREZI_FOTOS", "painel-mcps.png");
}

TEST_F(Secoes, AServerIsOnlySwitchedOffAfterAskingAndIsEditedByItsIdentifier) {
  abrir("mcps", json::parse(kMcps));
  noMenu("mcp-acoes-0", "mcp-desativar");
  GtkWidget* pergunta = dialogo("mcp-desativar");
  ASSERT_NE(pergunta, nullptr);
  EXPECT_EQ(em(pergunta, "dialogo-texto"), "O servidor deixará de atender novas ferramentas até ser ativado novamente.");
  responder(pergunta, false);
  teste::esvaziar();
  EXPECT_TRUE(painel.acoes().empty());
  noMenu("mcp-acoes-0", "mcp-desativar");
  responder(dialogo("mcp-desativar"), true);
  ASSERT_TRUE(chegou(1));
  ASSERT_TRUE(pronto());

  noMenu("mcp-acoes-1", "mcp-ativar");
  ASSERT_TRUE(chegou(2)) << "switching on does not ask";
  ASSERT_TRUE(pronto());

  noMenu("mcp-acoes-0", "mcp-editar");
  GtkWidget* editor = dialogo("mcp-editor");
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(gtk_window_get_title(GTK_WINDOW(editor)), std::string("Editar servidor MCP"));
  EXPECT_FALSE(gtk_editable_get_editable(GTK_EDITABLE(teste::achar(editor, "mcp-slug"))));
  EXPECT_EQ(teste::achar(editor, "mcp-porta"), nullptr) << "route, port, skill and source stay as registered";
  digitar(editor, "mcp-nome", " Busca web ");
  digitar(editor, "mcp-descricao", "Nova descrição ");
  responder(editor, true);
  ASSERT_TRUE(chegou(3));
  EXPECT_EQ(enviadas(), (std::vector<json>{
                            json::parse(R"({"acao": "toggle", "dados": {"slug": "busca"}})"),
                            json::parse(R"({"acao": "toggle", "dados": {"slug": "mapas"}})"),
                            json::parse(R"({"acao": "edit", "dados": {"slug": "busca", "nome": "Busca web",
                                            "descricao": "Nova descrição"}})"),
                        }));
  ASSERT_TRUE(pronto());
}

TEST_F(Secoes, ANewServerIsSentWithAllItsFieldsAndAWholePort) {
  abrir("mcps", json::parse(kMcps));
  const std::pair<const char*, int> portas[] = {{" 8080 ", 8080}, {"80.5", 0}, {"oitenta", 0}, {"", 0}};
  std::size_t n = 0;
  for (const auto& [porta, enviada] : portas) {
    SCOPED_TRACE(porta);
    clicar(w("painel-admin-adicionar"));
    GtkWidget* editor = dialogo("mcp-editor");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(gtk_window_get_title(GTK_WINDOW(editor)), std::string("Novo servidor MCP"));
    EXPECT_EQ(em(editor, "dialogo-nota"),
              "Novos servidores ficam como rascunho até o serviço e a rota serem provisionados.");
    digitar(editor, "mcp-slug", " clima ");
    digitar(editor, "mcp-nome", "Clima");
    digitar(editor, "mcp-rota", "/mcp/clima ");
    digitar(editor, "mcp-porta", porta);
    digitar(editor, "mcp-habilidade", "tempo");
    responder(editor, true);
    ASSERT_TRUE(chegou(++n));
    EXPECT_EQ(enviadas().back(), (json{{"acao", "add"},
                                       {"dados",
                                        {{"slug", "clima"}, {"nome", "Clima"}, {"descricao", ""}, {"rota", "/mcp/clima"},
                                         {"porta", enviada}, {"habilidade", "tempo"}, {"fonte", ""}}}}));
    ASSERT_TRUE(pronto());
  }
}

// ---- Runtime ----

TEST_F(Secoes, RuntimeRowsTurnEachValueIntoAShortStatus) {
  abrir("runtime", json::parse(R"({
    "runtime": {"api": true, "db": {"status": "degraded"}, "fila": [1, 2, 3], "cfg": {"a": 1, "b": 2},
                "workers": 5, "cache": {"ok": true}, "parado": false, "nada": null},
    "inputs": [{"name": "webhook", "id": "w1", "value": "ok"}, "skip", {"nome": "email", "kind": "imap"}],
    "capabilities": {"voz": {"state": "beta"}},
    "maquina": {"cpu_pct": 12, "memoria": "3.1 GB", "disco": "40%", "uptime": "2d"},
    "cache_age_s": 7,
    "itens": [{"nome": "reserva", "status": "idle"}]
  })"));
  EXPECT_EQ(metricas(), (Textos{"12%", "3.1 GB", "40%", "7s"}));
  // The service's map comes in key order.
  EXPECT_EQ(titulos("runtime-linha-"), (Textos{"api", "cache", "cfg", "db", "fila", "nada", "parado", "workers"}));
  EXPECT_EQ(tags("runtime-linha-"), (Textos{"Ativo", "true", "2 campos", "degraded", "3 itens", "—", "Inativo", "5"}));
  auto db = detalhes(w("runtime-linha-3"));
  EXPECT_EQ(db.titulo, "db");
  EXPECT_EQ(db.corpo, "{\n \"status\": \"degraded\"\n}") << "the value only, indented by one space";
  EXPECT_TRUE(db.tags.empty());

  escolher("runtime-vista-entradas");
  EXPECT_EQ(titulos("runtime-linha-"), (Textos{"webhook", "email"}));
  EXPECT_EQ(subtitulos("runtime-linha-"), (Textos{"w1", "imap"}));
  EXPECT_EQ(tags("runtime-linha-"), (Textos{"ok", "—"}));
  EXPECT_EQ(detalhes(w("runtime-linha-1")).corpo, "{\n \"kind\": \"imap\",\n \"nome\": \"email\"\n}")
      << "a row without a value shows itself";
  escolher("runtime-vista-capacidades");
  EXPECT_EQ(titulos("runtime-linha-"), Textos{"voz"}) << "\"capabilities\" stands in for \"capacidades\"";
  EXPECT_EQ(tags("runtime-linha-"), Textos{"beta"});
  escolher("runtime-vista-maquina");
  EXPECT_EQ(titulos("runtime-linha-"), (Textos{"cpu_pct", "disco", "memoria", "uptime"}));
  EXPECT_EQ(metricas(), (Textos{"12%", "3.1 GB", "40%", "7s"})) << "the figures do not follow the view";
  EXPECT_TRUE(teste::controlesMalNomeados(pagina).empty());
  teste::fotografar(janela, "ZEREZI_FOTOS", "painel-runtime.png");
}

TEST_F(Secoes, RuntimeFiguresReadAnyShape) {
  struct Caso {
    const char* resposta;
    Textos figuras;
    bool cpuEmPerigo;
  };
  const Caso casos[] = {
      {R"({"maquina": {"cpu_pct": 85}})", {"85%", "—", "—", "0s"}, false},
      {R"({"maquina": {"cpu_pct": 85.4}, "cache_age_s": 1.5})", {"85%", "—", "—", "1.5s"}, true},
      {R"({"maquina": {"cpu_pct": " 92.7"}})", {"93%", "—", "—", "0s"}, true},
      {R"({"maquina": {"cpu_pct": "alto", "memoria": 512}})", {"0%", "512", "—", "0s"}, false},
      {R"({"maquina": [1], "cache_age_s": null})", {"0%", "—", "—", "0s"}, false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.resposta);
    abrir("runtime", json::parse(c.resposta));
    EXPECT_EQ(metricas(), c.figuras);
    EXPECT_EQ(temTom(0, "admin-tom-danger"), c.cpuEmPerigo);
    EXPECT_EQ(temTom(0, "admin-tom-success"), !c.cpuEmPerigo);
    fechar();
  }
}

TEST_F(Secoes, ARuntimeViewWithoutItsSourceListsTheItems) {
  abrir("runtime", json::parse(R"({"runtime": "down", "itens": [{"name": "reserva", "status": "idle"}, 3]})"));
  for (const char* vista : {"servicos", "entradas", "maquina"}) {
    SCOPED_TRACE(vista);
    if (std::string(vista) != "servicos") escolher(std::string("runtime-vista-") + vista);
    EXPECT_EQ(titulos("runtime-linha-"), Textos{"reserva"});
    EXPECT_EQ(tags("runtime-linha-"), Textos{"idle"});
  }
}

// ---- Usage ----

TEST_F(Secoes, UsageShowsItsTotalsAndBothViews) {
  abrir("uso", json::parse(R"({
    "requests": 1234567, "in_tok": "2500", "out_tok": -1500.5, "custo_usd": "3.14159", "media_seg": 2,
    "por_modelo": [
      {"modelo": "gpt-4o", "i": 1500, "out_tok": 20, "usd": 0.5, "req": 12},
      {"model": "", "nome": "haiku", "i": null, "in_tok": 10, "o": "x", "cost_usd": "0.00004", "requests": 1000},
      "skip",
      {}
    ],
    "recentes": [
      {"model": "gpt-4o", "role": "user", "ts": "10:02", "elapsed": 1.2, "in_tok": 1000, "out_tok": "234"},
      {"role": "assistant", "ts": 5}
    ]
  })"));
  EXPECT_EQ(metricas(), (Textos{"1.234.567", "2.500", "-1.501", "$3.14", "2.0s"}))
      << "the totals are read from the reply when it has no \"resumo\"";
  EXPECT_EQ(titulos("uso-linha-"), (Textos{"gpt-4o", "haiku", "Requisição"}));
  EXPECT_EQ(subtitulos("uso-linha-"),
            (Textos{"1.500 in · 20 out · $0.5000", "10 in · 0 out · $0.0000", "0 in · 0 out · $0.0000"}));
  EXPECT_EQ(tags("uso-linha-"), (Textos{"12 req", "1.000 req", "0 req"}));
  auto d = detalhes(w("uso-linha-0"));
  EXPECT_EQ(d.titulo, "gpt-4o");
  EXPECT_EQ(json::parse(d.corpo), json::parse(R"({"modelo": "gpt-4o", "i": 1500, "out_tok": 20, "usd": 0.5, "req": 12})"));

  escolher("uso-vista-recentes");
  EXPECT_EQ(titulos("uso-linha-"), (Textos{"gpt-4o", "Requisição"}));
  EXPECT_EQ(subtitulos("uso-linha-"), (Textos{"user · 10:02 · 1.2s", "assistant · 5 · —s"}));
  EXPECT_EQ(tags("uso-linha-"), (Textos{"1.234 tok", "0 tok"}));
  EXPECT_EQ(metricas()[0], "1.234.567");
  EXPECT_TRUE(teste::controlesMalNomeados(pagina).empty());
  teste::fotografar(janela, "ZEREZI_FOTOS", "painel-uso.png");
}

TEST_F(Secoes, UsageTotalsComeFromTheSummaryWhenItIsAMap) {
  const std::pair<const char*, Textos> casos[] = {
      {R"({"resumo": {"requests": 999, "custo_usd": 0.005}, "requests": 5})", {"999", "0", "0", "$0.01", "0.0s"}},
      {R"({"resumo": "x", "requests": 1000})", {"1.000", "0", "0", "$0.00", "0.0s"}},
      {"{}", {"0", "0", "0", "$0.00", "0.0s"}},
  };
  for (const auto& [resposta, figuras] : casos) {
    SCOPED_TRACE(resposta);
    abrir("uso", json::parse(resposta));
    EXPECT_EQ(metricas(), figuras);
    fechar();
  }
}

// ---- Tasks ----

TEST_F(Secoes, TasksCountWhatWaitsAndSendTheirIdAsText) {
  abrir("tarefas", json::parse(R"({
    "_capabilities": ["approve", "requeue", "complete"],
    "bugs": [
      {"id": 12, "title": "Falha no login", "from": "ana@exemplo.com", "status": "pending"},
      {"titulo": "Sem id", "origem": "monitor", "status": "PENDING"},
      {"id": "x9", "status": "failed"},
      [1]
    ]
  })"));
  EXPECT_EQ(metricas(), (Textos{"3", "1", "3"})) << "only an exact \"pending\" waits";
  EXPECT_EQ(metricas("admin-metric-rotulo"), (Textos{"relatos", "aguardando", "visíveis"}));
  EXPECT_EQ(titulos("tarefa-linha-"), (Textos{"Falha no login", "Sem id", "—"}));
  EXPECT_EQ(subtitulos("tarefa-linha-"), (Textos{"ana@exemplo.com", "monitor", ""}));
  EXPECT_EQ(teste::achar(w("tarefa-linha-0"), "painel-linha-abrir"), nullptr) << "a task row opens nothing";

  noMenu("tarefa-acoes-0", "tarefa-approve");
  ASSERT_TRUE(chegou(1));
  ASSERT_TRUE(pronto());
  noMenu("tarefa-acoes-1", "tarefa-requeue");
  ASSERT_TRUE(chegou(2));
  ASSERT_TRUE(pronto());
  noMenu("tarefa-acoes-2", "tarefa-complete");
  ASSERT_TRUE(chegou(3));
  ASSERT_TRUE(pronto());
  EXPECT_EQ(enviadas(), (std::vector<json>{json::parse(R"({"acao": "approve", "dados": {"id": "12"}})"),
                                           json::parse(R"({"acao": "requeue", "dados": {"id": ""}})"),
                                           json::parse(R"({"acao": "complete", "dados": {"id": "x9"}})")}));
  for (const auto& a : painel.acoes()) EXPECT_EQ(a.secao, "tarefas");

  escolher("painel-filtro-atencao");
  EXPECT_EQ(titulos("tarefa-linha-"), Textos{"—"});
  EXPECT_EQ(metricas(), (Textos{"3", "1", "1"}));
  EXPECT_TRUE(teste::controlesMalNomeados(pagina).empty());
  teste::fotografar(janela, "ZEREZI_FOTOS", "painel-tarefas.png");
}

} // namespace
} // namespace teste_painel_admin_secoes
