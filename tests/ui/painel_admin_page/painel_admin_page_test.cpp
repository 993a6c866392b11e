// The operations panel's frame and its engines section against the fake
// account service: reading the reply, the filters and the count, the
// capabilities, actions one at a time, refusals, and a page closed while a
// reply is on its way.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/comum/laco.hpp"
#include "tests/ui/painel_admin_page/apoio_do_painel.hpp"
#include "tests/ui/vista/widgets.hpp"

namespace teste_painel_admin {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
namespace pa = zerezi::painel_admin;

json quatroMotores(json capacidades = {"add", "edit", "toggle"}) {
  return {{"motores", json::array({{{"nome", "claude-principal"},
                                    {"tipo", "claude-cli"},
                                    {"provedor", "anthropic"},
                                    {"model", "claude-sonnet-4"},
                                    {"ativo", true}},
                                   {{"nome", "gpt-rapido"},
                                    {"provedor", "openai"},
                                    {"model", "gpt-4o"},
                                    {"ativo", false},
                                    {"obs", "fora do ar"}},
                                   "não é um motor",
                                   {{"nome", "local"}, {"tipo", "ollama"}, {"base_url", "http://127.0.0.1:11434"}},
                                   {{"name", "sem-nome"}, {"ordem", 77}}})},
          {"_capabilities", capacidades}};
}

using Motores = PainelNaTela;

TEST_F(Motores, TextPickerHealthRuleAndFiltersReadRepliesLeniently) {
  struct CasoTxt {
    json mapa;
    std::string padrao;
    std::string esperado;
  };
  const std::vector<CasoTxt> txts = {
      {{{"nome", "   "}, {"name", " Alfa "}}, "—", " Alfa "},
      {json::object(), "—", "—"},
      {json::object(), "", ""},
      {{{"nome", nullptr}, {"name", 0}}, "—", "0"},
      {{{"nome", 2.0}}, "—", "2"},
      {{{"nome", true}}, "—", "true"},
  };
  for (const auto& c : txts) EXPECT_EQ(pa::txt(c.mapa, {"nome", "name"}, c.padrao), c.esperado) << c.mapa.dump();

  const std::vector<std::pair<json, bool>> saude = {
      {{{"responde", false}, {"ativo", true}}, false},
      {{{"responde", true}, {"status", "offline"}}, true},
      {{{"ativo", false}}, false},
      {{{"ativo", nullptr}, {"enabled", false}}, false},
      {{{"status", "OFFLINE"}}, false},
      {{{"estado", "fora"}}, false},
      {{{"status", "degraded"}, {"estado", "fora"}}, true},
      {json::object(), true},
  };
  for (const auto& [item, esperado] : saude) EXPECT_EQ(pa::saudavel(item), esperado) << item.dump();

  abrir("motores");
  auto& p = estadoDaPagina();
  const std::vector<json> itens = {
      {{"id", 1}, {"model", "gpt-4o"}},
      {{"id", 2}, {"tags", {"x", "GPT"}}},
      {{"id", 3}, {"model", "claude"}, {"responde", false}, {"ativo", true}},
      {{"id", 4}, {"status", "OFFLINE"}},
      {{"id", 5}},
      {{"model", "chave-sem-valor"}, {"gpt", "a chave não conta"}},
  };
  struct CasoFiltro {
    std::string busca;
    std::string filtro;
    std::vector<int> ids;
  };
  const std::vector<CasoFiltro> filtros = {
      {"  GPT ", "todos", {1, 2}}, {"", "atencao", {3, 4}},           {"", "ativos", {1, 2, 5, 0}},
      {"gpt", "ativos", {1, 2}},   {"", "outro", {1, 2, 3, 4, 5, 0}},
  };
  for (const auto& c : filtros) {
    p.busca = c.busca;
    p.filtro = c.filtro;
    std::vector<int> ids;
    for (const json& i : p.filtrar(itens)) ids.push_back(i.value("id", 0));
    EXPECT_EQ(ids, c.ids) << "'" << c.busca << "' " << c.filtro;
  }
}

TEST_F(Motores, RowsCountersAndTheCountFollowTheReplyAndTheFilters) {
  painel.secao("motores", quatroMotores());
  abrir("motores");
  EXPECT_EQ(texto("painel-admin-titulo"), "Título motores");
  EXPECT_EQ(texto("painel-admin-faixa-texto"),
            "Gestão administrativa protegida. As alterações são aplicadas e auditadas na fonte oficial.");
  EXPECT_EQ(titulos(), (std::vector<std::string>{"claude-principal", "gpt-rapido", "local", "sem-nome"}));
  EXPECT_EQ(contadores(),
            (std::vector<std::pair<std::string, std::string>>{{"4", "motores"}, {"3", "ligados"}, {"4", "visíveis"}}));
  EXPECT_EQ(contagem(), "4 resultados");
  // The brand mark comes from provider, model, kind and name together.
  EXPECT_NE(teste::achar(w("motor-linha-claude-principal"), "marca-provedor-anthropic"), nullptr);
  EXPECT_NE(teste::achar(w("motor-linha-gpt-rapido"), "marca-provedor-openai"), nullptr);
  EXPECT_NE(teste::achar(w("motor-linha-local"), "marca-provedor-ollama"), nullptr);
  EXPECT_NE(teste::achar(w("motor-linha-"), "marca-provedor-generico"), nullptr);
  // An engine without "ativo" is on.
  EXPECT_NE(teste::achar(w("motor-linha-local"), "painel-linha-ponto-ok"), nullptr);
  EXPECT_NE(teste::achar(w("motor-linha-gpt-rapido"), "painel-linha-ponto-falha"), nullptr);
  EXPECT_TRUE(gtk_switch_get_active(GTK_SWITCH(w("motor-ligar-local"))));
  EXPECT_FALSE(gtk_switch_get_active(GTK_SWITCH(w("motor-ligar-gpt-rapido"))));

  digitar(" Ollama");
  EXPECT_EQ(titulos(), std::vector<std::string>{"local"});
  EXPECT_EQ(contagem(), "1 de 4");
  EXPECT_TRUE(visivel("painel-admin-limpar"));
  digitar("77");
  EXPECT_EQ(titulos(), std::vector<std::string>{"sem-nome"}) << "an order value is searched";
  clicar("painel-admin-limpar");
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(w("painel-admin-busca"))), "");
  EXPECT_FALSE(visivel("painel-admin-limpar"));

  escolher("painel-filtro-ativos");
  EXPECT_EQ(titulos(), (std::vector<std::string>{"claude-principal", "local", "sem-nome"}));
  EXPECT_EQ(contadores()[2], (std::pair<std::string, std::string>{"3", "visíveis"}));
  escolher("painel-filtro-atencao");
  EXPECT_EQ(titulos(), std::vector<std::string>{"gpt-rapido"});
  digitar("claude");
  EXPECT_EQ(contadores(),
            (std::vector<std::pair<std::string, std::string>>{{"4", "motores"}, {"3", "ligados"}, {"0", "visíveis"}}));
  EXPECT_EQ(contagem(), "0 de 4");
  EXPECT_NE(w("painel-admin-vazio"), nullptr);
  EXPECT_EQ(teste::textoDe(teste::achar(w("painel-admin-vazio"), "admin-empty-state-titulo")),
            "Nenhum item corresponde aos filtros.");

  // Filters survive a reload.
  clicar("painel-admin-atualizar");
  ASSERT_TRUE(recarregou(2));
  EXPECT_EQ(estadoDaPagina().filtro, "atencao");
  EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(w("painel-filtro-atencao"))));
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(w("painel-admin-busca"))), "claude");
  EXPECT_TRUE(teste::controlesMalNomeados(pagina).empty());
}

TEST_F(Motores, TheCountTagAndTheEmptyState) {
  struct Caso {
    json motores;
    std::string busca;
    std::string contagem;
    bool vazio;
  };
  const json seis = json::array(
      {{{"nome", "a1"}}, {{"nome", "a2"}}, {{"nome", "b"}}, {{"nome", "c"}}, {{"nome", "d"}}, {{"nome", "e"}}});
  const std::vector<Caso> casos = {
      {seis, "a", "2 de 6", false},
      {json::array({{{"nome", "só"}}}), "", "1 resultado", false},
      {json::array(), "", "0 resultados", true},
      {"não é lista", "", "0 resultados", true},
  };
  painel.secao("motores", json::object());
  abrir("motores");
  std::size_t leituras = 1;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.contagem);
    painel.secao("motores", {{"motores", c.motores}});
    clicar("painel-admin-atualizar");
    ASSERT_TRUE(recarregou(++leituras));
    digitar(c.busca);
    EXPECT_EQ(contagem(), c.contagem);
    EXPECT_EQ(w("painel-admin-vazio") != nullptr, c.vazio);
    EXPECT_NE(w("painel-contadores"), nullptr) << "the counters come first, even over nothing";
  }
  // Without "_capabilities" the banner speaks of telemetry and nothing acts.
  EXPECT_EQ(texto("painel-admin-faixa-texto"),
            "Telemetria operacional em tempo real. Esta seção não altera a origem dos dados.");
  EXPECT_FALSE(visivel("painel-admin-adicionar"));
}

TEST_F(Motores, TheCapabilitiesDecideWhichControlsAppear) {
  struct Caso {
    json capacidades;
    bool adicionar, chaves, editar, tocavel;
  };
  const std::vector<Caso> casos = {
      {{"edit"}, false, false, true, true},
      {{"toggle"}, false, true, false, false},
      {{"add", "edit", "toggle"}, true, true, true, true},
      {"edit", false, false, false, false},
      {{1, "add"}, true, false, false, false},
  };
  painel.secao("motores", quatroMotores());
  abrir("motores");
  std::size_t leituras = 1;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.capacidades.dump());
    painel.secao("motores", quatroMotores(c.capacidades));
    clicar("painel-admin-atualizar");
    ASSERT_TRUE(recarregou(++leituras));
    EXPECT_EQ(visivel("painel-admin-adicionar"), c.adicionar);
    EXPECT_EQ(w("motor-ligar-local") != nullptr, c.chaves);
    EXPECT_EQ(w("motor-editar-local") != nullptr, c.editar);
    EXPECT_EQ(teste::achar(w("motor-linha-local"), "painel-linha-abrir") != nullptr, c.tocavel);
  }
}

TEST_F(Motores, ASwitchAsksTheServiceToFlipAndTheReloadShowsTheNewState) {
  painel.secao("motores", quatroMotores());
  painel.aoAgir([](fakes::PainelAdminNaConta& f, const std::string& secao, const json& corpo) {
    json r = f.secao(secao);
    for (json& m : r["motores"])
      if (m.is_object() && m.value("nome", "") == corpo["dados"]["nome"]) m["ativo"] = !(m.value("ativo", true));
    f.secao(secao, r);
  });
  abrir("motores");
  painel.atrasarProxima(500ms);
  gtk_switch_set_active(GTK_SWITCH(w("motor-ligar-gpt-rapido")), TRUE);
  ASSERT_TRUE(teste::esperarAte([&] { return estadoDaPagina().ocupado == "motor:gpt-rapido"; }));
  // While it runs: that row shows only progress, the others cannot act, and
  // a second switch sends nothing.
  EXPECT_NE(w("motor-ocupado-gpt-rapido"), nullptr);
  EXPECT_EQ(w("motor-ligar-gpt-rapido"), nullptr);
  EXPECT_EQ(w("motor-editar-gpt-rapido"), nullptr);
  EXPECT_FALSE(gtk_widget_get_sensitive(w("motor-ligar-local")));
  EXPECT_FALSE(gtk_widget_get_sensitive(w("motor-editar-local")));
  EXPECT_FALSE(gtk_widget_get_sensitive(w("painel-admin-adicionar")));
  gtk_switch_set_active(GTK_SWITCH(w("motor-ligar-local")), FALSE);
  ASSERT_TRUE(aviso("Alteração salva."));
  ASSERT_TRUE(recarregou(2));
  ASSERT_EQ(painel.acoes().size(), 1u);
  EXPECT_EQ(painel.acoes()[0].secao, "motores");
  EXPECT_EQ(painel.acoes()[0].corpo, (json{{"acao", "toggle"}, {"dados", {{"nome", "gpt-rapido"}}}}));
  EXPECT_TRUE(gtk_switch_get_active(GTK_SWITCH(w("motor-ligar-gpt-rapido"))));
  EXPECT_TRUE(gtk_widget_get_sensitive(w("motor-ligar-local")));
  EXPECT_EQ(contadores()[1].first, "4");
}

TEST_F(Motores, TheEditorSendsTheEngineMapAndKeepsItsState) {
  painel.secao("motores", quatroMotores());
  abrir("motores");
  clicar("motor-editar-gpt-rapido");
  GtkWidget* d = dialogo("motor-editor");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(teste::textoDe(teste::achar(d, "dialogo-titulo")), "Editar motor");
  EXPECT_FALSE(gtk_editable_get_editable(GTK_EDITABLE(teste::achar(d, "motor-campo-nome"))));
  EXPECT_EQ(gtk_entry_get_text(GTK_ENTRY(teste::achar(d, "motor-campo-tipo"))), std::string("claude-cli"))
      << "the kind's fallback fills a missing kind";
  preencher(d, "motor-campo-modelo", "  gpt-4.1  ");
  EXPECT_TRUE(teste::controlesMalNomeados(d).empty());
  responder(d, GTK_RESPONSE_OK);
  ASSERT_TRUE(aviso("Alteração salva."));
  ASSERT_TRUE(recarregou(2));
  ASSERT_EQ(painel.acoes().size(), 1u);
  EXPECT_EQ(painel.acoes()[0].corpo, (json{{"acao", "edit"},
                                           {"dados",
                                            {{"nome", "gpt-rapido"},
                                             {"motor",
                                              {{"tipo", "claude-cli"},
                                               {"provedor", "openai"},
                                               {"model", "gpt-4.1"},
                                               {"base_url", ""},
                                               {"obs", "fora do ar"},
                                               {"ativo", false}}}}}}));
  EXPECT_FALSE(painel.acoes()[0].corpo["dados"]["motor"].contains("nome")) << "no name in edit mode";

  // Cancelling sends nothing; the add button opens an empty editor.
  clicar("motor-editar-local");
  responder(dialogo("motor-editor"), GTK_RESPONSE_CANCEL);
  teste::esvaziar();
  clicar("painel-admin-adicionar");
  d = dialogo("motor-editor");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(teste::textoDe(teste::achar(d, "dialogo-titulo")), "Adicionar motor");
  preencher(d, "motor-campo-nome", " novo ");
  responder(d, GTK_RESPONSE_OK);
  ASSERT_TRUE(recarregou(3));
  ASSERT_EQ(painel.acoes().size(), 2u);
  const json novo = painel.acoes()[1].corpo["dados"]["motor"];
  EXPECT_EQ(novo, (json{{"nome", "novo"},
                        {"tipo", "claude-cli"},
                        {"provedor", ""},
                        {"model", ""},
                        {"base_url", ""},
                        {"obs", ""},
                        {"ativo", true}}));
}

TEST_F(Motores, AnActionTheSectionDidNotGrantIsRefusedAndShownAsAnError) {
  painel.secao("motores", quatroMotores({"toggle"}));
  abrir("motores");
  // The service took the right away after the page had drawn its switches.
  painel.secao("motores", quatroMotores({"edit"}));
  gtk_switch_set_active(GTK_SWITCH(w("motor-ligar-local")), FALSE);
  ASSERT_TRUE(aviso("Ação não permitida nesta seção."));
  ASSERT_TRUE(teste::esperarAte([&] { return estadoDaPagina().ocupado.empty(); }));
  teste::esvaziar();
  EXPECT_EQ(painel.leituras().size(), 1u) << "a refusal reloads nothing";
  ASSERT_EQ(painel.acoes().size(), 1u);
  EXPECT_FALSE(painel.acoes()[0].aceita);
  EXPECT_TRUE(gtk_switch_get_active(GTK_SWITCH(w("motor-ligar-local")))) << "the switch keeps the old state";
  EXPECT_TRUE(gtk_widget_get_sensitive(w("motor-ligar-local"))) << "free to try again";

  // A failing service is shown the same way, and the next try goes through.
  painel.secao("motores", quatroMotores({"toggle"}));
  painel.falharAcoes(500);
  gtk_switch_set_active(GTK_SWITCH(w("motor-ligar-local")), FALSE);
  ASSERT_TRUE(aviso("Falha ao aplicar a alteração."));
  ASSERT_TRUE(teste::esperarAte([&] { return estadoDaPagina().ocupado.empty(); }));
  gtk_switch_set_active(GTK_SWITCH(w("motor-ligar-local")), FALSE);
  ASSERT_TRUE(recarregou(2));
  EXPECT_EQ(painel.acoes().size(), 3u);
  EXPECT_TRUE(painel.acoes()[2].aceita);
}

TEST_F(Motores, LoadingFailuresShowTheirTextWithAWayToTryAgain) {
  painel.secao("motores", quatroMotores());
  abrir("motores", "chave-comum");
  EXPECT_TRUE(visivel("painel-admin-tentar"));
  EXPECT_EQ(texto("painel-admin-erro"), "Acesso restrito à equipe.");
  EXPECT_EQ(painel.recusas(), 1);
  EXPECT_TRUE(painel.leituras().empty());
  EXPECT_FALSE(visivel("painel-admin-conteudo"));
  fechar();

  adicionarProvedorDaConta(servico.endereco(), kEquipe);
  mostrar("motores");
  painel.falhar(500);
  painel.atrasarProxima(300ms);
  clicar("painel-admin-atualizar");
  EXPECT_TRUE(visivel("painel-admin-carregando"));
  EXPECT_FALSE(visivel("painel-admin-conteudo")) << "only the progress while loading";
  EXPECT_FALSE(gtk_widget_get_sensitive(w("painel-admin-atualizar")));
  ASSERT_TRUE(recarregou(2));
  EXPECT_EQ(texto("painel-admin-erro"), "Provedor com erro (HTTP 500): Falha ao ler o painel.");
  EXPECT_FALSE(visivel("painel-admin-conteudo"));
  clicar("painel-admin-tentar");
  ASSERT_TRUE(recarregou(3));
  EXPECT_FALSE(visivel("painel-admin-erro"));
  EXPECT_EQ(titulos().size(), 4u);
}

TEST_F(Motores, SignedOutThePageAsksToSignInAndSendsNothing) {
  mostrar("motores");
  EXPECT_EQ(texto("painel-admin-erro"), "Entre na sua conta Zerezi.");
  EXPECT_TRUE(servico.pedidos().empty());
}

TEST_F(Motores, AnUnknownSectionHasNothingToShow) {
  painel.secao("nenhuma", {{"itens", {{{"a", 1}}}}});
  abrir("nenhuma");
  EXPECT_TRUE(visivel("painel-admin-nada"));
  EXPECT_EQ(texto("painel-admin-nada"), "Nada para mostrar aqui agora.");
  EXPECT_FALSE(visivel("painel-admin-conteudo"));
}

TEST_F(Motores, AClosedPageDropsLateRepliesWithoutANotice) {
  painel.secao("motores", quatroMotores());
  abrir("motores");
  // An action in flight.
  servico.reterRespostas("POST", "/zu/admin/painel/motores/acao");
  gtk_switch_set_active(GTK_SWITCH(w("motor-ligar-local")), FALSE);
  ASSERT_TRUE(teste::esperarAte([&] { return servico.respostasRetidas() == 1; }));
  fechar();
  servico.soltarRespostas();
  ASSERT_TRUE(teste::esperarAte([&] { return painel.acoes().size() == 1; }));
  teste::girar(300ms);
  EXPECT_FALSE(teste::mostraAviso(janela, "Alteração salva."));
  EXPECT_EQ(painel.leituras().size(), 1u) << "no reload for a page that is gone";

  // A load in flight.
  mostrar("motores");
  servico.reterRespostas("GET", "/zu/admin/painel/motores");
  clicar("painel-admin-atualizar");
  ASSERT_TRUE(teste::esperarAte([&] { return servico.respostasRetidas() == 1; }));
  fechar();
  servico.soltarRespostas();
  teste::girar(300ms);
  EXPECT_EQ(painel.leituras().size(), 3u);
}

TEST_F(Motores, EverySectionHasSamplesToTryByHandAndTheSampleServiceApplies) {
  painel.exemplos();
  for (const char* s : {"frota", "motores", "regras", "mcps", "runtime", "uso", "tarefas"}) {
    SCOPED_TRACE(s);
    EXPECT_TRUE(painel.secao(s).is_object() && !painel.secao(s).empty());
  }
  abrir("motores");
  EXPECT_EQ(titulos().size(), 4u);
  EXPECT_EQ(contadores()[1].first, "3");
  teste::fotografar(janela, "ZEREZI_FOTOS", "painel-motores.png");
  gtk_switch_set_active(GTK_SWITCH(w("motor-ligar-gemini-longo")), TRUE);
  ASSERT_TRUE(recarregou(2));
  EXPECT_EQ(contadores()[1].first, "4") << "the sample service flips the engine";
  fechar();

  mostrar("frota");
  EXPECT_EQ(titulos().size(), 5u);
  EXPECT_TRUE(teste::controlesMalNomeados(pagina).empty());
  teste::fotografar(janela, "ZEREZI_FOTOS", "painel-frota.png");
}

TEST_F(Motores, TheSharedRowAndTheDetailsPanel) {
  struct Caso {
    const char* nome;
    std::string status;
    bool comTrailing, comToque, comPonto, ok;
    bool tag, chevron, botao;
  };
  const std::vector<Caso> casos = {
      {"so-status", "online", false, false, false, true, true, false, false},
      {"trailing-vence", "online", true, true, false, true, false, false, true},
      {"toque", "", false, true, true, false, false, true, true},
      {"nada", "", false, false, true, true, false, false, false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    int toques = 0;
    pa::Linha l{.icone = "view-list-symbolic", .titulo = "Título", .subtitulo = "", .status = c.status};
    l.mostrarPonto = c.comPonto;
    l.ok = c.ok;
    if (c.comToque) l.onTap = [&] { ++toques; };
    if (c.comTrailing) l.trailing = gtk_label_new("à direita");
    GtkWidget* linha = g_object_ref_sink(pa::linha(l));
    EXPECT_EQ(teste::achar(linha, "admin-status-tag") != nullptr, c.tag);
    EXPECT_EQ(teste::achar(linha, "painel-linha-subtitulo"), nullptr) << "no subtitle line when it is empty";
    EXPECT_EQ(teste::achar(linha, "painel-linha-ponto-ok") != nullptr, c.comPonto && c.ok);
    EXPECT_EQ(teste::achar(linha, "painel-linha-ponto-falha") != nullptr, c.comPonto && !c.ok);
    const auto chevrons = teste::todos(linha, [](GtkWidget* x) {
      const char* icone = nullptr;
      if (GTK_IS_IMAGE(x)) gtk_image_get_icon_name(GTK_IMAGE(x), &icone, nullptr);
      return g_strcmp0(icone, "go-next-symbolic") == 0;
    });
    EXPECT_EQ(!chevrons.empty(), c.chevron);
    GtkWidget* botao = teste::achar(linha, "painel-linha-abrir");
    EXPECT_EQ(botao != nullptr, c.botao);
    if (botao) {
      gtk_button_clicked(GTK_BUTTON(botao));
      EXPECT_EQ(toques, 1);
    }
    gtk_widget_destroy(linha);
    g_object_unref(linha);
  }

  abrir("motores");
  estadoDaPagina().verDetalhes("Motor local", "linha 1\nlinha 2", {gtk_label_new("tag-1"), gtk_label_new("tag-2")});
  GtkWidget* d = dialogo("painel-detalhes");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(teste::textoDe(teste::achar(d, "painel-detalhes-titulo")), "Motor local");
  GtkWidget* corpo = teste::achar(d, "painel-detalhes-corpo");
  EXPECT_EQ(teste::textoDe(corpo), "linha 1\nlinha 2");
  EXPECT_TRUE(gtk_label_get_selectable(GTK_LABEL(corpo)));
  EXPECT_EQ(teste::todos(teste::achar(d, "painel-detalhes-tags"), [](GtkWidget* x) { return GTK_IS_LABEL(x); }).size(),
            2u);
  EXPECT_TRUE(teste::controlesMalNomeados(d).empty());
  // The panel goes with the page.
  fechar();
  teste::esvaziar();
  EXPECT_EQ(teste::janelaChamada("painel-detalhes"), nullptr);
}

TEST_F(Motores, TheRulesViewSelectorResetsTheStatusFilterAndPicksTheCountedItems) {
  painel.secao("regras", {{"rules",
                           {{"core", json::array({{{"titulo", "Nunca revelar chaves"}}, "x"})},
                            {"managed", json::array({{{"id", "r-1"}, {"title", "A"}, {"enabled", true}},
                                                     {{"id", "r-2"}, {"title", "B"}, {"enabled", false}},
                                                     {{"id", "r-3"}, {"title", "C"}}})}}},
                          {"tools", json::array({{{"name", "ler"}}, {{"name", "gravar"}}})},
                          {"_capabilities", {"toggle"}}});
  abrir("regras");
  ASSERT_NE(w("painel-regras-personalizadas"), nullptr);
  EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(w("painel-regras-personalizadas"))));
  EXPECT_EQ(contagem(), "3 resultados");
  escolher("painel-filtro-ativos");
  EXPECT_EQ(contagem(), "2 de 3");

  struct Caso {
    const char* vista;
    std::string contagem;
    bool chips;
  };
  for (const Caso& c : std::vector<Caso>{{"protegidas", "1 resultado", false},
                                         {"ferramentas", "2 resultados", false},
                                         {"personalizadas", "3 resultados", true}}) {
    SCOPED_TRACE(c.vista);
    escolher(std::string("painel-regras-") + c.vista);
    EXPECT_EQ(estadoDaPagina().abaRegras, c.vista);
    EXPECT_EQ(estadoDaPagina().filtro, "todos");
    EXPECT_EQ(contagem(), c.contagem);
    EXPECT_EQ(w("painel-filtro-todos") != nullptr, c.chips);
  }
  EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(w("painel-filtro-todos"))));
}

TEST_F(Motores, AReplyForAnAccountNoLongerSignedInIsDroppedAndAskedAgain) {
  painel.secao("motores", {{"motores", json::array({{{"nome", "da-ana"}}})}});
  abrir("motores");
  servico.reterRespostas("GET", "/zu/admin/painel/motores");
  clicar("painel-admin-atualizar");
  ASSERT_TRUE(teste::esperarAte([&] { return servico.respostasRetidas() == 1; }));
  painel.secao("motores", {{"motores", json::array({{{"nome", "da-bia"}}})}});
  entrarComo("bia", "Bia", "bia@exemplo.com");
  servico.soltarRespostas();
  ASSERT_TRUE(recarregou(3));
  EXPECT_EQ(titulos(), std::vector<std::string>{"da-bia"});
}

} // namespace
} // namespace teste_painel_admin
