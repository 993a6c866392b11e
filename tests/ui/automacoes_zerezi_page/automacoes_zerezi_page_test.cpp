// The hooks-and-plug-ins page, opened from the settings as the person does:
// the rows it draws from the two catalogues, the switches and removals it
// hands them, and the new-hook dialog.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/fluxo.hpp"
#include "core/eventos_zerezi/eventos_zerezi.hpp"
#include "core/eventos_zerezi/historico_dos_hooks.hpp"
#include "core/hooks_zerezi/hooks_zerezi.hpp"
#include "core/mcp/mcp.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/plugins/catalogo_plugins.hpp"
#include "core/plugins/disponiveis/disponiveis_para_plugins.hpp"
#include "tests/comum/arquivos.hpp"
#include "tests/ui/ajustes/janela_dos_ajustes.hpp"
#include "ui/automacoes_zerezi_page/automacoes_zerezi_page.hpp"
#include "ui/plugins_acoes/acoes_de_plugins.hpp"
#include "ui/vista/ajudas_gtk.hpp"

using namespace zerezi;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

const std::string kComandoLongo =
    "cd /srv/projetos/loja && ./scripts/avisar-equipe.sh --canal plantao --nivel alto --mensagem "
    "'a ferramenta falhou durante o turno; veja o registro completo antes de tentar de novo' "
    "&& tee -a /var/log/zerezi-hooks.log";

// Every text a person or a screen reader can get from the widgets under
// `raiz`: labels, buttons, fields, tooltips and accessible names.
std::string tudoQueSeLe(GtkWidget* raiz) {
  std::string r;
  for (GtkWidget* x : teste::todos(raiz, [](GtkWidget*) { return true; })) {
    r += teste::textoDe(x) + "\n";
    if (GTK_IS_ENTRY(x)) r += std::string(gtk_entry_get_text(GTK_ENTRY(x))) + "\n";
    for (gchar* dica : {gtk_widget_get_tooltip_text(x), gtk_widget_get_tooltip_markup(x)}) {
      if (dica) r += std::string(dica) + "\n";
      g_free(dica);
    }
    if (AtkObject* a = gtk_widget_get_accessible(x)) {
      if (const char* n = atk_object_get_name(a)) r += std::string(n) + "\n";
      if (const char* d = atk_object_get_description(a)) r += std::string(d) + "\n";
    }
  }
  return r;
}

struct PaginaDeAutomacoes : teste::JanelaDosAjustes {
  void SetUp() override {
    teste::JanelaDosAjustes::SetUp();
    CatalogoHooksZerezi::definirPastaParaTestes(pastaDoApp());
    CatalogoPluginsZerezi::definirPastaParaTestes(pastaDoApp());
    base::rodar(CatalogoHooksZerezi::instance().carregar());
    CatalogoPluginsZerezi::instance().esvaziarParaTestes();
    instalarPaginaDeAutomacoesZerezi();
  }
  void TearDown() override {
    fechar();
    CatalogoPluginsZerezi::instance().esvaziarParaTestes();
    fs::remove_all(fs::path(CatalogoHooksZerezi::arquivo()).parent_path());
    fs::remove_all(fs::path(CatalogoPluginsZerezi::arquivo()).parent_path());
    base::rodar(CatalogoHooksZerezi::instance().carregar());
    CatalogoHooksZerezi::definirPastaParaTestes(std::nullopt);
    CatalogoPluginsZerezi::definirPastaParaTestes(std::nullopt);
    teste::JanelaDosAjustes::TearDown();
  }

  void gravarHooks(const nlohmann::json& hooks) {
    fs::create_directories(fs::path(CatalogoHooksZerezi::arquivo()).parent_path());
    teste::escreverArquivo(CatalogoHooksZerezi::arquivo(),
                           nlohmann::json{{"schema", "zerezi.hooks.v1"}, {"hooks", hooks}}.dump());
    base::rodar(CatalogoHooksZerezi::instance().carregar());
  }
  nlohmann::json hooksDoArquivo() {
    return nlohmann::json::parse(teste::lerArquivo(CatalogoHooksZerezi::arquivo())).at("hooks");
  }

  // The settings opened on the page.
  void abrirPagina() {
    abrir("automacoes", 1200);
    ASSERT_TRUE(teste::esperarAte([&] { return visivel("automacoes-zerezi-page"); }));
  }
  GtkWidget* linha(const std::string& nome) { return w(nome); }
  std::string textoEm(const std::string& linhaNome, const std::string& nome) {
    GtkWidget* l = linha(linhaNome);
    return l ? teste::textoDe(teste::achar(l, nome)) : "";
  }

  // Opens the new-hook dialog from the page's "Novo".
  GtkWidget* abrirDialogo() {
    clicar("hooks-novo");
    GtkWidget* d = nullptr;
    EXPECT_TRUE(teste::esperarAte([&] { return (d = teste::janelaChamada("dialogo-de-hook")) && gtk_widget_get_visible(d); }));
    return d;
  }
  static void escolherAcao(GtkWidget* d, const char* acao) {
    gtk_combo_box_set_active_id(GTK_COMBO_BOX(teste::achar(d, "hook-acao")), acao);
  }
  static void marcar(GtkWidget* d, const std::string& evento) {
    GtkWidget* chip = teste::achar(d, "hook-evento-" + evento);
    ASSERT_NE(chip, nullptr) << evento;
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(chip), !gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(chip)));
  }
  static void escrever(GtkWidget* d, const char* campo, const std::string& texto) {
    GtkWidget* c = teste::achar(d, campo);
    if (GTK_IS_ENTRY(c))
      gtk_entry_set_text(GTK_ENTRY(c), texto.c_str());
    else
      gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(c)), texto.c_str(), -1);
  }
  static std::string lido(GtkWidget* d, const char* campo) { return gtk::textoDoCampo(teste::achar(d, campo)); }
  static bool criarLigado(GtkWidget* d) { return gtk_widget_get_sensitive(teste::achar(d, "dialogo-botao-criar")); }
  void criar(GtkWidget* d) {
    gtk_button_clicked(GTK_BUTTON(teste::achar(d, "dialogo-botao-criar")));
    teste::girar(60ms);
  }
};

TEST_F(PaginaDeAutomacoes, EmptyShowsBothHalvesWithTheirEmptyLines) {
  abrirPagina();
  EXPECT_EQ(teste::textoDe(w("hooks-cabecalho-titulo")), "Hooks");
  EXPECT_EQ(teste::textoDe(w("hooks-cabecalho-subtitulo")),
            "Reagem a eventos do trabalho: ferramenta, checkpoint, tarefa e cancelamento.");
  EXPECT_TRUE(visivel("hooks-novo"));
  EXPECT_EQ(teste::textoDe(w("hooks-vazio")), "Nenhum hook ainda.");
  EXPECT_TRUE(visivel("automacoes-zerezi-divisor"));
  EXPECT_EQ(teste::textoDe(w("plugins-cabecalho-titulo")), "Plugins");
  EXPECT_EQ(teste::textoDe(w("plugins-vazio")), "Nenhum plugin instalado.");
  // The store and the manifest reader are not here: their buttons wait.
  EXPECT_FALSE(gtk_widget_get_sensitive(w("plugins-loja")));
  EXPECT_FALSE(gtk_widget_get_sensitive(w("plugins-instalar-de-arquivo")));
  EXPECT_EQ(teste::controlesMalNomeados(w("automacoes-zerezi-page")), std::vector<std::string>{});
}

TEST_F(PaginaDeAutomacoes, TheSettingsSearchFindsItByItsWords) {
  for (const char* palavra : {"hooks", "eventos", "Agendamento"}) {
    SCOPED_TRACE(palavra);
    abrir("conta", 1200);
    buscar(palavra);
    ASSERT_TRUE(visivel("ajustes-desktop-Automações do Zerezi"));
    clicar("ajustes-desktop-Automações do Zerezi");
    EXPECT_TRUE(teste::esperarAte([&] { return visivel("automacoes-zerezi-page"); }));
    fechar();
  }
}

TEST_F(PaginaDeAutomacoes, HooksOfTheFileShowTheirActionEventsAndWholeCommand) {
  gravarHooks(nlohmann::json::array(
      {{{"id", "avisar-falha"}, {"eventos", {"teste", "falhaFerramenta"}}, {"acao", "shell"},
        {"configuracao", {{"comando", kComandoLongo}}}, {"habilitado", false}},
       {{"id", "postar"}, {"eventos", {"tarefaConcluida"}}, {"acao", "http"},
        {"configuracao", {{"url", "https://ganchos.exemplo.com/zerezi"}}}, {"habilitado", true}},
       {{"id", "ponte-mcp"}, {"eventos", {"checkpoint"}}, {"acao", "mcp"}, {"habilitado", false}}}));
  abrirPagina();
  EXPECT_EQ(w("hooks-vazio"), nullptr);
  EXPECT_EQ(textoEm("hook-avisar-falha", "hook-id"), "avisar-falha");
  EXPECT_EQ(textoEm("hook-avisar-falha", "hook-resumo"), "Comando · teste, falhaFerramenta");
  GtkWidget* comando = teste::achar(linha("hook-avisar-falha"), "hook-comando");
  ASSERT_NE(comando, nullptr);
  EXPECT_EQ(teste::textoDe(comando), kComandoLongo);
  EXPECT_EQ(gtk_label_get_ellipsize(GTK_LABEL(comando)), PANGO_ELLIPSIZE_NONE);
  EXPECT_TRUE(gtk_label_get_line_wrap(GTK_LABEL(comando)));
  EXPECT_EQ(textoEm("hook-postar", "hook-resumo"), "HTTP · tarefaConcluida");
  EXPECT_EQ(textoEm("hook-postar", "hook-url"), "https://ganchos.exemplo.com/zerezi");
  EXPECT_EQ(textoEm("hook-ponte-mcp", "hook-resumo"), "MCP · checkpoint");
  EXPECT_EQ(teste::achar(linha("hook-ponte-mcp"), "hook-comando"), nullptr);
  EXPECT_TRUE(gtk_switch_get_active(GTK_SWITCH(w("hook-ligado-postar"))));
  EXPECT_FALSE(gtk_switch_get_active(GTK_SWITCH(w("hook-ligado-ponte-mcp"))));
  EXPECT_EQ(teste::controlesMalNomeados(w("automacoes-zerezi-page")), std::vector<std::string>{});

  // A hook read from the file with an action that has no executor still
  // switches on; the rebuilt row keeps the keyboard where it was.
  gtk_widget_grab_focus(w("hook-ligado-ponte-mcp"));
  gtk_switch_set_active(GTK_SWITCH(w("hook-ligado-ponte-mcp")), TRUE);
  EXPECT_TRUE(teste::esperarAte([] {
    const auto noBarramento = EventosZerezi::instance().hooks();
    return std::any_of(noBarramento.begin(), noBarramento.end(), [](const auto& h) { return h.id == "ponte-mcp"; });
  }));
  EXPECT_TRUE(hooksDoArquivo()[2].value("habilitado", false));
  ASSERT_TRUE(teste::esperarAte([&] {
    GtkWidget* s = w("hook-ligado-ponte-mcp");
    return s && gtk_switch_get_active(GTK_SWITCH(s));
  })) << "the rebuilt row shows what the catalogue holds";
  EXPECT_TRUE(gtk_widget_is_focus(w("hook-ligado-ponte-mcp")));

  // Removing asks nothing.
  clicar("hook-remover-postar");
  ASSERT_TRUE(teste::esperarAte([&] { return w("hook-postar") == nullptr; }));
  EXPECT_EQ(hooksDoArquivo().size(), 2u);
  EXPECT_EQ(hooksDoArquivo()[0].value("id", ""), "avisar-falha");
}

// A hook's row says how its runs ended, the last one first, and follows new
// runs while it is shown: a run of the bus that could not go is one of them.
TEST_F(PaginaDeAutomacoes, AHooksRowShowsHowItsRunsEnded) {
  HistoricoDosHooks::instance().esquecer();
  gravarHooks(nlohmann::json::array(
      {{{"id", "rodar-build"},
        {"eventos", {"tarefaConcluida"}},
        {"acao", "shell"},
        {"configuracao", {{"comando", "make"}}},
        {"habilitado", true}},
       {{"id", "ponte-mcp"}, {"eventos", {"tarefaConcluida"}}, {"acao", "mcp"}, {"habilitado", true}}}));
  const std::string bloqueado = "«Terminal deste computador» está bloqueado nas permissões, então o hook não rodou.";
  HistoricoDosHooks::instance().registrar("rodar-build", {.quandoMs = 1000, .evento = "tarefaConcluida", .ok = true});
  HistoricoDosHooks::instance().registrar("rodar-build",
                                          {.quandoMs = 2000, .evento = "tarefaConcluida", .erro = bloqueado});
  abrirPagina();
  const std::string ultima = textoEm("hook-rodar-build", "hook-ultima");
  EXPECT_EQ(ultima.rfind("Última execução: ", 0), 0u) << ultima;
  EXPECT_NE(ultima.find(" · tarefaConcluida · falhou: " + bloqueado), std::string::npos) << ultima;
  GtkWidget* execucoes = teste::achar(linha("hook-rodar-build"), "hook-execucoes");
  ASSERT_NE(execucoes, nullptr);
  EXPECT_EQ(std::string(gtk_expander_get_label(GTK_EXPANDER(execucoes))), "Execuções (2)");
  const auto itens =
      teste::todos(execucoes, [](GtkWidget* x) { return std::string(gtk_widget_get_name(x)) == "hook-execucao"; });
  ASSERT_EQ(itens.size(), 2u);
  EXPECT_NE(teste::textoDe(itens[1]).find("tarefaConcluida · concluído"), std::string::npos);
  EXPECT_EQ(teste::achar(linha("hook-ponte-mcp"), "hook-ultima"), nullptr);
  gtk_expander_set_expanded(GTK_EXPANDER(execucoes), TRUE);

  base::rodar(EventosZerezi::instance().emitir(
      EventoZerezi(TipoEventoZerezi::tarefaConcluida, "c1", nlohmann::ordered_json::object(), "p1")));
  ASSERT_TRUE(teste::esperarAte([&] { return !textoEm("hook-ponte-mcp", "hook-ultima").empty(); }));
  EXPECT_NE(textoEm("hook-ponte-mcp", "hook-ultima").find("falhou: Executor não disponível para mcp."),
            std::string::npos);
  EXPECT_TRUE(gtk_expander_get_expanded(GTK_EXPANDER(teste::achar(linha("hook-rodar-build"), "hook-execucoes"))))
      << "a new run leaves the open list open";
  EXPECT_EQ(teste::controlesMalNomeados(w("automacoes-zerezi-page")), std::vector<std::string>{});
  HistoricoDosHooks::instance().esquecer();
}

// A hand-edited hook whose id the bus refuses never runs: its row shows it
// off, says why, and its switch cannot turn it on; the others still run.
TEST_F(PaginaDeAutomacoes, AHookWithAnInvalidIdShowsOffWithWhy) {
  gravarHooks(nlohmann::json::array(
      {{{"id", "Aviso Grande"}, {"eventos", {"checkpoint"}}, {"acao", "notificacao"}, {"habilitado", true}},
       {{"id", "ok"}, {"eventos", {"checkpoint"}}, {"acao", "notificacao"}, {"habilitado", true}},
       {{"id", "valido"}, {"eventos", {"checkpoint"}}, {"acao", "notificacao"}, {"habilitado", true}}}));
  abrirPagina();
  for (const char* id : {"Aviso Grande", "ok"}) {
    SCOPED_TRACE(id);
    GtkWidget* chave = w(std::string("hook-ligado-") + id);
    ASSERT_NE(chave, nullptr);
    EXPECT_FALSE(gtk_switch_get_active(GTK_SWITCH(chave)));
    EXPECT_FALSE(gtk_widget_get_sensitive(chave));
    EXPECT_EQ(textoEm(std::string("hook-") + id, "hook-invalido").rfind("ID de hook inválido. Este hook não roda", 0),
              0u);
  }
  EXPECT_TRUE(gtk_switch_get_active(GTK_SWITCH(w("hook-ligado-valido"))));
  EXPECT_TRUE(gtk_widget_get_sensitive(w("hook-ligado-valido")));
  EXPECT_EQ(teste::achar(linha("hook-valido"), "hook-invalido"), nullptr);
  const auto noBarramento = EventosZerezi::instance().hooks();
  ASSERT_EQ(noBarramento.size(), 1u);
  EXPECT_EQ(noBarramento[0].id, "valido");
}

// Before any run, a switched-on hook whose permission is blocked says so, and
// the line goes as soon as the permission allows it to be asked.
TEST_F(PaginaDeAutomacoes, AHookWhosePermissionIsBlockedSaysSoBeforeItRuns) {
  auto& permissoes = Permissoes::instance();
  const Permissao terminalAntes = permissoes.de(Capacidade::terminalLocal);
  base::rodar(permissoes.definir(Capacidade::terminalLocal, Permissao::negar));
  gravarHooks(nlohmann::json::array({{{"id", "ligado"},
                                      {"eventos", {"teste"}},
                                      {"acao", "shell"},
                                      {"configuracao", {{"comando", "make"}}},
                                      {"habilitado", true}},
                                     {{"id", "desligado"},
                                      {"eventos", {"teste"}},
                                      {"acao", "shell"},
                                      {"configuracao", {{"comando", "make"}}},
                                      {"habilitado", false}}}));
  abrirPagina();
  EXPECT_EQ(textoEm("hook-ligado", "hook-permissao"),
            "«Terminal deste computador» está bloqueado nas permissões: este hook não roda até você deixar essa "
            "permissão em «Perguntar sempre» ou «Liberado» em Ajustes › Permissões.");
  EXPECT_EQ(teste::achar(linha("hook-desligado"), "hook-permissao"), nullptr);
  base::rodar(permissoes.definir(Capacidade::terminalLocal, Permissao::perguntar));
  EXPECT_TRUE(
      teste::esperarAte([&] { return linha("hook-ligado") && !teste::achar(linha("hook-ligado"), "hook-permissao"); }));
  base::rodar(permissoes.definir(Capacidade::terminalLocal, terminalAntes));
}

TEST_F(PaginaDeAutomacoes, AnHttpHooksAddressShowsNoneOfItsSecrets) {
  struct Caso {
    const char* id;
    const char* url;
    const char* mostrado;
    std::vector<std::string> segredos;
  };
  const std::vector<Caso> casos = {
      {"consulta", "https://ganchos.exemplo.com/h?token=tk-9f3a7c21&canal=plantao",
       "https://ganchos.exemplo.com/h?token=***&canal=***", {"tk-9f3a7c21", "plantao"}},
      {"credenciais", "https://ana:s3nh4-forte@ganchos.exemplo.com/h", "https://***@ganchos.exemplo.com/h",
       {"ana:", "s3nh4-forte"}},
      {"fragmento", "https://ganchos.exemplo.com/h#chave-no-fragmento", "https://ganchos.exemplo.com/h#***",
       {"chave-no-fragmento"}},
  };
  nlohmann::json hooks = nlohmann::json::array();
  for (const auto& c : casos)
    hooks.push_back({{"id", c.id}, {"eventos", {"tarefaConcluida"}}, {"acao", "http"},
                     {"configuracao", {{"url", c.url}}}, {"habilitado", true}});
  gravarHooks(hooks);
  abrirPagina();
  const std::string lido = tudoQueSeLe(w("automacoes-zerezi-page"));
  for (const auto& c : casos) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(textoEm(std::string("hook-") + c.id, "hook-url"), c.mostrado);
    for (const auto& segredo : c.segredos) EXPECT_EQ(lido.find(segredo), std::string::npos) << segredo;
  }

  // One made here: once the dialog that held the address for editing is
  // gone, neither its row nor the notice says the key.
  GtkWidget* d = abrirDialogo();
  ASSERT_NE(d, nullptr);
  escrever(d, "hook-identificador", "novo-http");
  escolherAcao(d, "http");
  escrever(d, "hook-configuracao", "https://ganchos.exemplo.com/novo?key=kx-5521ab");
  marcar(d, "tarefaFalhou");
  criar(d);
  ASSERT_TRUE(teste::esperarAte([&] { return teste::mostraAviso(janela, "Hook criado (desligado): novo-http"); }));
  ASSERT_TRUE(teste::esperarAte([&] { return w("hook-novo-http") != nullptr; }));
  EXPECT_EQ(textoEm("hook-novo-http", "hook-url"), "https://ganchos.exemplo.com/novo?key=***");
  EXPECT_EQ(tudoQueSeLe(janela).find("kx-5521ab"), std::string::npos);
  EXPECT_EQ(hooksDoArquivo()[3]["configuracao"]["url"], "https://ganchos.exemplo.com/novo?key=kx-5521ab")
      << "the hook keeps its real address";
}

TEST_F(PaginaDeAutomacoes, EveryControlIsNamedInTheInterfacesLanguage) {
  gravarHooks(nlohmann::json::array(
      {{{"id", "avisar"}, {"eventos", {"teste"}}, {"acao", "shell"}, {"configuracao", {{"comando", "make"}}},
        {"habilitado", false}}}));
  CatalogoPluginsZerezi::instance().incluirParaTestes({.id = "kit", .nome = "Kit", .versao = "1.0.0"});
  teste::NomesNosIdiomas nomes;
  for (const char* idioma : {"pt", "en", "ja"}) {
    SCOPED_TRACE(idioma);
    teste::NoIdioma no(idioma);
    abrirPagina();
    EXPECT_EQ(nomes.malNomeados(w("automacoes-zerezi-page")), std::vector<std::string>{});
    GtkWidget* d = abrirDialogo();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(nomes.malNomeados(d), std::vector<std::string>{});
    gtk_button_clicked(GTK_BUTTON(teste::achar(d, "dialogo-botao-cancelar")));
    ASSERT_TRUE(teste::esperarAte([&] { return teste::janelaChamada("dialogo-de-hook") == nullptr; }));
    fechar();
  }
}

TEST_F(PaginaDeAutomacoes, ASwitchTheCatalogueCannotWriteShowsWhyAndGoesBack) {
  gravarHooks(nlohmann::json::array(
      {{{"id", "avisar"}, {"eventos", {"teste"}}, {"acao", "notificacao"}, {"habilitado", false}}}));
  abrirPagina();
  // The file's place taken by a folder: the write's rename cannot land.
  fs::remove(CatalogoHooksZerezi::arquivo());
  fs::create_directories(CatalogoHooksZerezi::arquivo() + "/x");
  gtk_switch_set_active(GTK_SWITCH(w("hook-ligado-avisar")), TRUE);
  ASSERT_TRUE(teste::esperarAte([&] {
    return !teste::todos(janela, [](GtkWidget* x) { return g_strcmp0(gtk_widget_get_name(x), "aviso_texto") == 0; })
                .empty();
  }));
  EXPECT_FALSE(CatalogoHooksZerezi::instance().itens()[0].habilitado);
  EXPECT_TRUE(teste::esperarAte([&] {
    GtkWidget* s = w("hook-ligado-avisar");
    return s && !gtk_switch_get_active(GTK_SWITCH(s));
  }));
  fs::remove_all(CatalogoHooksZerezi::arquivo());
}

TEST_F(PaginaDeAutomacoes, CreateWaitsForAnIdAndAnEventInEitherOrder) {
  abrirPagina();
  struct Caso {
    const char* nome;
    bool idPrimeiro;
  };
  for (const Caso& c : {Caso{"id first", true}, Caso{"event first", false}}) {
    SCOPED_TRACE(c.nome);
    GtkWidget* d = abrirDialogo();
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(criarLigado(d));
    if (c.idPrimeiro) {
      escrever(d, "hook-identificador", "   ");
      EXPECT_FALSE(criarLigado(d)) << "blanks are no id";
      escrever(d, "hook-identificador", "aviso-de-falha");
    } else {
      marcar(d, "teste");
    }
    EXPECT_FALSE(criarLigado(d));
    if (c.idPrimeiro)
      marcar(d, "teste");
    else
      escrever(d, "hook-identificador", "aviso-de-falha");
    EXPECT_TRUE(criarLigado(d));
    marcar(d, "teste");
    EXPECT_FALSE(criarLigado(d)) << "no event left";
    gtk_button_clicked(GTK_BUTTON(teste::achar(d, "dialogo-botao-cancelar")));
    ASSERT_TRUE(teste::esperarAte([&] { return teste::janelaChamada("dialogo-de-hook") == nullptr; }));
  }
  EXPECT_TRUE(CatalogoHooksZerezi::instance().itens().empty()) << "cancelling saves nothing";
}

TEST_F(PaginaDeAutomacoes, ANewHookIsSavedOffWithItsEventsInTheOrderChosen) {
  abrirPagina();
  GtkWidget* d = abrirDialogo();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(teste::controlesMalNomeados(d), std::vector<std::string>{});
  EXPECT_EQ(gtk_entry_get_placeholder_text(GTK_ENTRY(teste::achar(d, "hook-identificador"))),
            std::string("aviso-de-falha"));
  std::vector<std::string> chips;
  for (GtkWidget* x : teste::todos(teste::achar(d, "hook-eventos"), [](GtkWidget* x) { return GTK_IS_TOGGLE_BUTTON(x); }))
    chips.push_back(teste::textoDe(gtk_bin_get_child(GTK_BIN(x))));
  EXPECT_EQ(chips, (std::vector<std::string>{"promptEnviado", "antesFerramenta", "depoisFerramenta", "falhaFerramenta",
                                             "checkpoint", "teste", "compactacao", "tarefaConcluida", "tarefaFalhou",
                                             "cancelamento"}));

  // The setting's label follows the action, and what was typed stays.
  EXPECT_EQ(teste::textoDe(teste::achar(d, "hook-configuracao-rotulo")), "Texto do aviso");
  escrever(d, "hook-configuracao", "  ./rodar.sh --tudo  ");
  escolherAcao(d, "http");
  EXPECT_EQ(teste::textoDe(teste::achar(d, "hook-configuracao-rotulo")), "URL https de destino");
  escolherAcao(d, "shell");
  EXPECT_EQ(teste::textoDe(teste::achar(d, "hook-configuracao-rotulo")), "Comando a executar");
  EXPECT_EQ(lido(d, "hook-configuracao"), "  ./rodar.sh --tudo  ");
  EXPECT_EQ(gtk_text_view_get_wrap_mode(GTK_TEXT_VIEW(teste::achar(d, "hook-configuracao"))), GTK_WRAP_WORD_CHAR)
      << "a long command wraps, shown whole";

  escrever(d, "hook-identificador", "  rodar-testes ");
  marcar(d, "falhaFerramenta");
  marcar(d, "teste");
  criar(d);
  ASSERT_TRUE(teste::esperarAte([&] { return teste::mostraAviso(janela, "Hook criado (desligado): rodar-testes"); }));
  ASSERT_TRUE(teste::esperarAte([&] { return w("hook-rodar-testes") != nullptr; }));
  EXPECT_EQ(textoEm("hook-rodar-testes", "hook-resumo"), "Comando · falhaFerramenta, teste");
  EXPECT_EQ(textoEm("hook-rodar-testes", "hook-comando"), "./rodar.sh --tudo");
  EXPECT_FALSE(gtk_switch_get_active(GTK_SWITCH(w("hook-ligado-rodar-testes"))));
  const auto salvos = hooksDoArquivo();
  ASSERT_EQ(salvos.size(), 1u);
  EXPECT_EQ(salvos[0].dump(), nlohmann::json::parse(R"({"id":"rodar-testes","eventos":["falhaFerramenta","teste"],)"
                                                     R"("acao":"shell","configuracao":{"comando":"./rodar.sh --tudo"},)"
                                                     R"("habilitado":false})")
                                  .dump());
  EXPECT_TRUE(EventosZerezi::instance().hooks().empty()) << "an off hook is not on the bus";
}

TEST_F(PaginaDeAutomacoes, ACreationTheCatalogueRefusesShowsOnlyItsMessage) {
  abrirPagina();
  struct Caso {
    const char* id;
    const char* acao;
    const char* valor;
    const char* aviso;
  };
  for (const Caso& c : {Caso{"postar", "http", "http://ganchos.exemplo.com/", "Hook de HTTP exige uma URL https."},
                        Caso{"ab", "notificacao", "oi", "ID de hook inválido."}}) {
    SCOPED_TRACE(c.id);
    GtkWidget* d = abrirDialogo();
    ASSERT_NE(d, nullptr);
    escrever(d, "hook-identificador", c.id);
    escolherAcao(d, c.acao);
    escrever(d, "hook-configuracao", c.valor);
    marcar(d, "tarefaConcluida");
    criar(d);
    EXPECT_TRUE(teste::esperarAte([&] { return teste::mostraAviso(janela, c.aviso); }));
    EXPECT_EQ(teste::janelaChamada("dialogo-de-hook"), nullptr) << "the dialog's result is gone";
  }
  EXPECT_TRUE(CatalogoHooksZerezi::instance().itens().empty());
  EXPECT_FALSE(fs::exists(CatalogoHooksZerezi::arquivo()));
  EXPECT_TRUE(visivel("hooks-vazio"));
}

TEST_F(PaginaDeAutomacoes, PluginRowsSwitchAndGoAndThePageStopsListeningWhenClosed) {
  const auto ouvintesAntes = CatalogoPluginsZerezi::instance().quantidadeDeOuvintes();
  const auto ouvintesDosHooks = CatalogoHooksZerezi::instance().quantidadeDeOuvintes();
  abrirPagina();
  EXPECT_GT(CatalogoPluginsZerezi::instance().quantidadeDeOuvintes(), ouvintesAntes);
  CatalogoPluginsZerezi::instance().incluirParaTestes(
      {.id = "kit-docs",
       .nome = "Kit de documentos",
       .versao = "1.2.0",
       .componentes = {{TipoComponentePlugin::mcp, "docs"}, {TipoComponentePlugin::hook, "avisar"}}});
  ASSERT_TRUE(teste::esperarAte([&] { return w("plugin-kit-docs") != nullptr; }));
  EXPECT_EQ(w("plugins-vazio"), nullptr);
  EXPECT_EQ(textoEm("plugin-kit-docs", "plugin-nome"), "Kit de documentos 1.2.0");
  EXPECT_EQ(textoEm("plugin-kit-docs", "plugin-componentes"), "mcp:docs, hook:avisar");
  EXPECT_EQ(teste::controlesMalNomeados(w("automacoes-zerezi-page")), std::vector<std::string>{});

  // Switching on validates again: what it names is not here.
  gtk_switch_set_active(GTK_SWITCH(w("plugin-ligado-kit-docs")), TRUE);
  EXPECT_TRUE(teste::esperarAte([&] {
    return teste::mostraAviso(janela, "Componente não encontrado: mcp:docs. Componente não encontrado: hook:avisar.");
  }));
  EXPECT_FALSE(CatalogoPluginsZerezi::instance().itens()[0].habilitado);
  ASSERT_TRUE(teste::esperarAte([&] {
    GtkWidget* s = w("plugin-ligado-kit-docs");
    return s && !gtk_switch_get_active(GTK_SWITCH(s));
  })) << "the switch goes back";

  // Once its hook exists, a plug-in made of it switches on and the file says so.
  gravarHooks(nlohmann::json::array({{{"id", "avisar"}, {"eventos", {"teste"}}, {"acao", "notificacao"}}}));
  CatalogoPluginsZerezi::instance().incluirParaTestes(
      {.id = "kit-hook", .nome = "Kit do hook", .versao = "1.0.0", .componentes = {{TipoComponentePlugin::hook, "avisar"}}});
  ASSERT_TRUE(teste::esperarAte([&] { return w("plugin-ligado-kit-hook") != nullptr; }));
  gtk_switch_set_active(GTK_SWITCH(w("plugin-ligado-kit-hook")), TRUE);
  ASSERT_TRUE(teste::esperarAte([&] {
    const auto itens = CatalogoPluginsZerezi::instance().itens();
    return itens.size() == 2u && itens[1].habilitado;
  }));
  EXPECT_TRUE(nlohmann::json::parse(teste::lerArquivo(CatalogoPluginsZerezi::arquivo()))["plugins"][1]["habilitado"]);
  clicar("plugin-remover-kit-hook");
  ASSERT_TRUE(teste::esperarAte([&] { return w("plugin-kit-hook") == nullptr; }));
  clicar("plugin-remover-kit-docs");
  ASSERT_TRUE(teste::esperarAte([&] { return w("plugin-kit-docs") == nullptr && visivel("plugins-vazio"); }));
  EXPECT_TRUE(CatalogoPluginsZerezi::instance().itens().empty());

  // A switch flipped on a row whose plug-in has just gone says why.
  CatalogoPluginsZerezi::instance().incluirParaTestes({.id = "kit-b", .nome = "Kit B", .versao = "2.0.0"});
  ASSERT_TRUE(teste::esperarAte([&] { return w("plugin-ligado-kit-b") != nullptr; }));
  CatalogoPluginsZerezi::instance().esvaziarParaTestes();
  gtk_switch_set_active(GTK_SWITCH(w("plugin-ligado-kit-b")), TRUE);
  EXPECT_TRUE(teste::esperarAte([&] { return teste::mostraAviso(janela, "Plugin não encontrado: kit-b."); }));
  EXPECT_TRUE(teste::esperarAte([&] { return w("plugin-kit-b") == nullptr; }));

  fechar();
  EXPECT_EQ(CatalogoPluginsZerezi::instance().quantidadeDeOuvintes(), ouvintesAntes);
  EXPECT_EQ(CatalogoHooksZerezi::instance().quantidadeDeOuvintes(), ouvintesDosHooks);
  CatalogoPluginsZerezi::instance().incluirParaTestes({.id = "depois", .nome = "Depois", .versao = "1.0.0"});
  teste::girar(30ms); // a closed page is not rebuilt
}

// "Instalar de um arquivo": the person reads the sheet first; the plug-in
// comes in switched off, and a file that is no manifest installs nothing.
TEST_F(PaginaDeAutomacoes, APluginFromAFileIsReadFirstAndComesInOff) {
  gravarHooks(nlohmann::json::array({{{"id", "avisar"}, {"eventos", {"teste"}}, {"acao", "notificacao"}}}));
  const std::string manifesto = raiz_ + "/kit.json";
  teste::escreverArquivo(manifesto, nlohmann::json{{"schema", "zerezi.plugin.v1"},
                                                   {"id", "kit-arquivo"},
                                                   {"nome", "Kit do arquivo"},
                                                   {"versao", "1.0.0"},
                                                   {"origem", "externo"},
                                                   {"autor", "Ana"},
                                                   {"habilitado", true},
                                                   {"permissoes", {"terminal_local", "rede_externa"}},
                                                   {"componentes", {{{"tipo", "hook"}, {"id", "avisar"}}}}}
                                                   .dump());
  const std::string lista = raiz_ + "/lista.json";
  teste::escreverArquivo(lista, "[1, 2]");
  std::string escolhido = manifesto;
  instalarAcoesDePlugins();
  AcoesDePlugins::escolherArquivo() = [&escolhido](GtkWidget*) -> base::Tarefa<std::optional<std::string>> {
    co_return escolhido;
  };
  abrirPagina();
  ASSERT_TRUE(gtk_widget_get_sensitive(w("plugins-instalar-de-arquivo")));

  clicar("plugins-instalar-de-arquivo");
  GtkWidget* ficha = nullptr;
  ASSERT_TRUE(teste::esperarAte([&] { return (ficha = teste::janelaChamada("dialogo-ficha-plugin")) != nullptr; }));
  std::string textos;
  for (GtkWidget* l : teste::todos(ficha, [](GtkWidget* x) { return GTK_IS_LABEL(x); }))
    textos += std::string(gtk_label_get_text(GTK_LABEL(l))) + "\n";
  EXPECT_NE(textos.find("De: Ana · 1.0.0"), std::string::npos) << textos;
  EXPECT_NE(textos.find("Permissões que ele pede:\nterminal_local, rede_externa"), std::string::npos) << textos;
  EXPECT_NE(textos.find("Ele entra desligado. Nada roda até você ligar."), std::string::npos) << textos;
  EXPECT_TRUE(CatalogoPluginsZerezi::instance().itens().empty()) << "nothing before the person says so";
  gtk_button_clicked(GTK_BUTTON(teste::achar(ficha, "dialogo-botao-instalar")));
  ASSERT_TRUE(teste::esperarAte([&] { return teste::mostraAviso(janela, "Instalado (desligado): Kit do arquivo"); }));
  ASSERT_TRUE(teste::esperarAte([&] { return w("plugin-ligado-kit-arquivo") != nullptr; }));
  EXPECT_FALSE(gtk_switch_get_active(GTK_SWITCH(w("plugin-ligado-kit-arquivo"))));
  ASSERT_EQ(CatalogoPluginsZerezi::instance().itens().size(), 1u);
  EXPECT_FALSE(CatalogoPluginsZerezi::instance().itens()[0].habilitado);

  escolhido = lista;
  clicar("plugins-instalar-de-arquivo");
  EXPECT_TRUE(teste::esperarAte([&] { return teste::mostraAviso(janela, "O manifesto precisa ser um objeto JSON."); }));
  EXPECT_EQ(teste::janelaChamada("dialogo-ficha-plugin"), nullptr);
  EXPECT_EQ(CatalogoPluginsZerezi::instance().itens().size(), 1u);
  instalarPluginDeArquivo = nullptr;
}

TEST_F(PaginaDeAutomacoes, WhatAPluginMayNameIsWhatIsHere) {
  gravarHooks(nlohmann::json::array(
      {{{"id", "avisar"}, {"eventos", {"teste"}}, {"acao", "notificacao"}, {"habilitado", false}},
       {{"id", "postar"}, {"eventos", {"teste"}}, {"acao", "http"}, {"configuracao", {{"url", "https://a.b/"}}},
        {"habilitado", true}}}));
  auto& mcp = Mcp::instance();
  const auto antes = mcp.servidores;
  ServidorMcp docs;
  docs.nome = "Docs Internos";
  docs.url = "https://docs.exemplo.com/mcp";
  mcp.servidores.push_back(docs);
  const auto d = componentesDisponiveisParaPlugins();
  mcp.servidores = antes;
  EXPECT_TRUE(d.at(TipoComponentePlugin::mcp).count("docs_internos"));
  EXPECT_EQ(d.at(TipoComponentePlugin::hook), (std::set<std::string>{"avisar", "postar"})) << "on or off";
  EXPECT_TRUE(d.at(TipoComponentePlugin::habilidade).empty());
  EXPECT_TRUE(d.count(TipoComponentePlugin::agente));
  EXPECT_EQ(permissoesConhecidasParaPlugins(),
            (std::vector<std::string>{"terminal_local", "terminal_ssh", "rede_externa", "navegador", "aplicativos",
                                      "controle_aparelho", "arquivos", "controle_remoto", "mcp", "agentes", "obsidian",
                                      "mensagens"}));
}

} // namespace
