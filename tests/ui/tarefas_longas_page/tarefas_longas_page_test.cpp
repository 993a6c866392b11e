// The long-missions page reached from the settings: its three tabs and two
// modes, a resource profile saved and applied to commands that really run,
// and the external executors card with its dialogs over the real secret
// store and catalogue file.
#include <glib.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/missoes/executores_externos.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/projetos/projetos.hpp"
#include "app/estado/nucleo/familia.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "core/tarefas/tarefas.hpp"
#include "data/registros/conversation.hpp"
#include "tests/fakes/executor_externo_falso.hpp"
#include "data/preferencias/store.hpp"
#include "tests/ui/ajustes/janela_dos_ajustes.hpp"
#include "ui/tarefas_longas_page/tarefas_longas_page.hpp"

using namespace zerezi;
using namespace std::chrono_literals;

namespace {

namespace fs = std::filesystem;

struct PaginaDeTarefasLongas : teste::JanelaDosAjustes {
  void SetUp() override {
    JanelaDosAjustes::SetUp();
    instalarPaginaDeTarefasLongas();
    base::rodar(Permissoes::instance().aplicar(Politica::acessoCompleto));
    Tarefas::instance().definirRaizParaTestes(raiz_ + "/tarefas");
    Tarefas::instance().intervaloDoMonitor = 100ms;
    CatalogoExecutoresExternos::definirPastaParaTestes(raiz_);
    esvaziarExecutores();
    // As the start-up does: tokens come from this window's secret store.
    ExecucoesExternas::instance().criarCliente = [this](const ConfiguracaoExecutorExterno& c) {
      c.validar();
      return ClienteExecutorExterno(c, transporteHttpExecutorExterno(cofreDoExecutorNaLoja(*store).ler));
    };
  }
  void esvaziarExecutores() {
    fs::remove_all(CatalogoExecutoresExternos::pastaDosExecutores());
    base::rodar(CatalogoExecutoresExternos::instance().carregar());
    base::rodar(ExecucoesExternas::instance().carregar());
  }
  void TearDown() override {
    for (const char* d : {"dialogo-executor", "dialogo-remover-executor", "dialogo-perfil-maximo", "dialogo-nova-execucao",
                          "dialogo-confirmar-execucao"})
      while (GtkWidget* w = teste::janelaChamada(d)) gtk_widget_destroy(w);
    auto& t = Tarefas::instance();
    for (const auto& x : std::vector<Tarefa>(t.lista))
      if (x.ativa() || x.estado == EstadoTarefa::pausada) base::rodar(t.parar(x.id));
    JanelaDosAjustes::TearDown();
    t.lista.clear();
    esvaziarExecutores();
    ExecucoesExternas::instance().criarCliente = nullptr;
    CatalogoExecutoresExternos::definirPastaParaTestes({});
  }
  void abrirPagina() {
    abrir("conta", 1200);
    clicar("ajustes-desktop-Tarefas longas");
    ASSERT_TRUE(teste::esperarAte([&] { return visivel("tarefas_longas_page"); }));
    teste::girar(60ms);
  }
  // The top page of the stack (a pushed follow-up page covers the first).
  GtkWidget* topo() {
    auto paginas = teste::todos(pilha->widget(), [](GtkWidget* x) {
      return std::string("tarefas_longas_page") == gtk_widget_get_name(x) && gtk_widget_is_drawable(x);
    });
    return paginas.empty() ? nullptr : paginas.back();
  }
  GtkWidget* em(const std::string& nome) {
    GtkWidget* p = topo();
    return p ? teste::achar(p, nome) : nullptr;
  }
  std::string rotuloDaAba(const char* aba) {
    GtkWidget* b = em(std::string("aba-tarefas-") + aba);
    return b ? teste::textoDe(GTK_WIDGET(g_object_get_data(G_OBJECT(b), "rotulo"))) : "";
  }
  bool abaMostrada(const char* aba) {
    GtkWidget* b = em(std::string("aba-tarefas-") + aba);
    return b && gtk_style_context_has_class(gtk_widget_get_style_context(b), "selecionado");
  }
  bool avisou(const std::string& texto) {
    for (GtkWidget* a : teste::todos(gtk_widget_get_toplevel(pilha->widget()), [](GtkWidget* x) {
           return std::string("aviso_texto") == gtk_widget_get_name(x);
         }))
      if (teste::textoDe(a).find(texto) != std::string::npos) return true;
    return false;
  }
  char estadoDoProcesso(const Tarefa& t) {
    std::ifstream stat("/proc/" + std::to_string(*t.pidOs) + "/stat");
    std::string linha;
    std::getline(stat, linha);
    const auto fim = linha.rfind(')');
    return fim == std::string::npos ? '?' : linha[fim + 2];
  }
  // Fills the open executor dialog and presses "Salvar".
  void salvarExecutor(const std::string& nome, const std::string& endpoint, const std::string& token) {
    ASSERT_TRUE(teste::esperarAte([] { return teste::janelaChamada("dialogo-executor") != nullptr; }));
    GtkWidget* d = teste::janelaChamada("dialogo-executor");
    gtk_entry_set_text(GTK_ENTRY(teste::achar(d, "executor-nome")), nome.c_str());
    gtk_entry_set_text(GTK_ENTRY(teste::achar(d, "executor-endpoint")), endpoint.c_str());
    gtk_entry_set_text(GTK_ENTRY(teste::achar(d, "executor-token")), token.c_str());
    gtk_button_clicked(GTK_BUTTON(teste::achar(d, "executor-salvar")));
    ASSERT_TRUE(teste::esperarAte([] { return teste::janelaChamada("dialogo-executor") == nullptr; }));
    teste::girar(100ms);
  }
  std::vector<std::string> segredosDeExecutor() {
    std::vector<std::string> r;
    for (const auto& [k, v] : cofre->segredos)
      if (k.find("executor_") != std::string::npos) r.push_back(k);
    return r;
  }
  static std::string textosDe(GtkWidget* raiz) {
    std::string r;
    for (GtkWidget* l : teste::todos(raiz, [](GtkWidget* x) { return GTK_IS_LABEL(x); })) r += teste::textoDe(l) + "\n";
    return r;
  }
  GtkWidget* itemDoMenu(const std::string& item) {
    GtkWidget* w = teste::acharNasJanelas(item);
    if (!w)
      for (GtkWidget* m : teste::todos(em("executores-externos"), [](GtkWidget* x) { return GTK_IS_MENU_BUTTON(x); }))
        if (GtkMenu* menu = gtk_menu_button_get_popup(GTK_MENU_BUTTON(m)))
          if (GtkWidget* achado = teste::achar(GTK_WIDGET(menu), item)) w = achado;
    return w;
  }
  // A row saved a moment ago may still be on its way to the screen.
  void escolherNoMenu(const std::string& item) {
    GtkWidget* w = nullptr;
    teste::esperarAte([&] { return (w = itemDoMenu(item)) != nullptr; });
    ASSERT_NE(w, nullptr) << item;
    gtk_menu_item_activate(GTK_MENU_ITEM(w));
    teste::girar(60ms);
  }
};

TEST_F(PaginaDeTarefasLongas, OsAjustesAbremAConfiguracaoEOBotaoOAcompanhamento) {
  abrirPagina();
  // No missions and a local context: the settings show, with their controls.
  EXPECT_TRUE(abaMostrada("ajustes"));
  EXPECT_EQ(rotuloDaAba("ajustes"), "Ajustes");
  EXPECT_EQ(rotuloDaAba("missoes"), "Missões · 0");
  EXPECT_EQ(rotuloDaAba("recursos"), "Recursos");
  EXPECT_NE(em("perfil-recomendado"), nullptr);
  EXPECT_NE(em("executores-externos"), nullptr);
  EXPECT_TRUE(teste::controlesMalNomeados(topo()).empty()) << ::testing::PrintToString(teste::controlesMalNomeados(topo()));

  // Each tab shows on its button; the settings keep their own scroll.
  gtk_button_clicked(GTK_BUTTON(em("aba-tarefas-recursos")));
  teste::girar(60ms);
  EXPECT_TRUE(abaMostrada("recursos"));
  EXPECT_FALSE(abaMostrada("ajustes"));
  EXPECT_TRUE(visivel("rolagem-tarefas-recursos"));
  gtk_button_clicked(GTK_BUTTON(em("aba-tarefas-missoes")));
  teste::girar(60ms);
  EXPECT_TRUE(abaMostrada("missoes"));
  EXPECT_FALSE(visivel("rolagem-tarefas-recursos"));
  gtk_button_clicked(GTK_BUTTON(em("aba-tarefas-ajustes")));
  teste::girar(60ms);

  // "Acompanhar tarefas" pushes the follow-up page: no controls, "Sobre".
  gtk_button_clicked(GTK_BUTTON(em("acompanhar-tarefas")));
  ASSERT_TRUE(teste::esperarAte([&] { return rotuloDaAba("ajustes") == "Sobre"; }));
  EXPECT_TRUE(abaMostrada("missoes")) << "follow-up without missions opens on the missions";
  gtk_button_clicked(GTK_BUTTON(em("aba-tarefas-ajustes")));
  teste::girar(60ms);
  EXPECT_EQ(em("perfil-recomendado"), nullptr);
  EXPECT_EQ(em("executores-externos"), nullptr);
  EXPECT_NE(em("exportar-diagnostico"), nullptr);
  EXPECT_NE(em("capacidade-executar"), nullptr);
}

// The three markers follow the open conversation and where its project
// lives, as the page finds them, not a situation handed in.
TEST_F(PaginaDeTarefasLongas, OQueSeFazDeLongeSegueAConversaAbertaEOndeMoraSeuProjeto) {
  auto& tarefas = Tarefas::instance();
  auto visivelAntes = tarefas.visivel;
  tarefas.visivel = [](const std::string& id) { return !id.empty(); };
  Projeto aqui{.nome = "aqui", .caminho = raiz_, .onde = OndeMora::local};
  aqui.dono = Projetos::esteAparelho();
  Projeto deOutro{.nome = "de-outro", .caminho = "/home/outra/app", .onde = OndeMora::local};
  deOutro.dono = "outro-aparelho";
  Projeto remoto{.nome = "remoto", .caminho = "/srv/app", .onde = OndeMora::ssh, .host = "servidor.exemplo",
                 .usuario = "ana"};
  for (const Projeto& p : {aqui, deOutro, remoto}) {
    base::rodar(Projetos::instance().registrarSemAbrir(p));
    ASSERT_TRUE(Projetos::instance().porNome(p.nome)) << p.nome;
  }
  abrirPagina();

  struct Caso {
    const char* nome;
    bool codigo;
    const char* projeto;
    bool executar;
  };
  const Caso casos[] = {
      {"a folder of this computer in code mode", true, "aqui", true},
      {"the same folder outside code mode", false, "aqui", false},
      {"another device's folder", true, "de-outro", false},
      {"an SSH host with no terminal connected", true, "remoto", false},
      {"no project", true, "", false},
  };
  int n = 0;
  for (const auto& c : casos) {
    Conversation conversa = gravarConversa(c.nome, 1000 + ++n);
    conversa.codigo = c.codigo;
    conversa.projeto = c.projeto;
    nucleo(*estado).current = conversa;
    nucleo(*estado).notifyListeners();
    teste::girar(60ms);
    auto lido = [&](const char* nome) {
      GtkWidget* w = em(nome);
      return w ? std::string(atk_object_get_name(gtk_widget_get_accessible(w))) : std::string("(ausente)");
    };
    // Nothing here follows or controls: no device, host or executor is online.
    EXPECT_EQ(lido("capacidade-acompanhar"), "Acompanhar") << c.nome;
    EXPECT_EQ(lido("capacidade-controlar"), "Controlar") << c.nome;
    EXPECT_EQ(lido("capacidade-executar"), c.executar ? "Executar ✓" : "Executar") << c.nome;
    EXPECT_EQ(textosDe(topo()).find("Nenhum executor compatível está online para esta conversa.") != std::string::npos,
              !c.executar)
        << c.nome;
  }
  nucleo(*estado).current.reset();
  tarefas.visivel = visivelAntes;
}

TEST_F(PaginaDeTarefasLongas, UmPerfilEscolhidoChegaAosComandosQueRodam) {
  const std::string pai = gravarConversa("Principal", 1000).id();
  base::rodar(store->setPerfilTarefaLonga(PerfilTarefaLonga::personalizado));
  base::rodar(store->setMaxProcessosLocaisTarefaLonga(4));
  auto& tarefas = Tarefas::instance();
  const Tarefa a = base::rodar(tarefas.iniciar("sleep 60", pai, "a", {.pasta = std::nullopt, .porIA = false}));
  const Tarefa b = base::rodar(tarefas.iniciar("sleep 60", pai, "b", {.pasta = std::nullopt, .porIA = false}));
  ASSERT_TRUE(a.pidOs && b.pidOs);
  abrirPagina();

  // "Máximo" asks first; cancelling keeps the profile.
  gtk_button_clicked(GTK_BUTTON(em("perfil-maximo")));
  ASSERT_TRUE(teste::esperarAte([] { return teste::janelaChamada("dialogo-perfil-maximo") != nullptr; }));
  gtk_button_clicked(GTK_BUTTON(teste::achar(teste::janelaChamada("dialogo-perfil-maximo"), "dialogo-botao-cancelar")));
  teste::girar(100ms);
  EXPECT_EQ(store->perfilTarefaLonga(), PerfilTarefaLonga::personalizado);

  // Focus allows one local process: one command keeps running, the other is
  // frozen on its real process.
  gtk_button_clicked(GTK_BUTTON(em("perfil-foco")));
  auto estados = [&] {
    std::vector<char> e{estadoDoProcesso(a), estadoDoProcesso(b)};
    std::sort(e.begin(), e.end());
    return std::string(e.begin(), e.end());
  };
  // One still runs (sleeping), the other stays stopped.
  EXPECT_TRUE(teste::esperarAte([&] { return estados() == "ST" && !tarefas.aplicandoPerfil; }, 10s)) << estados();
  EXPECT_EQ(store->perfilTarefaLonga(), PerfilTarefaLonga::foco);
  EXPECT_TRUE(teste::esperarAte([&] { return gtk_widget_get_sensitive(em("perfil-foco")); })) << "saved, chips back";
  int pausadas = 0;
  for (const auto& t : tarefas.tudo()) pausadas += t.estado == EstadoTarefa::pausada ? 1 : 0;
  EXPECT_EQ(pausadas, 1);
}

TEST_F(PaginaDeTarefasLongas, UmLimiteMudadoTornaOPerfilPersonalizado) {
  abrirPagina();
  const LimitesTarefaLonga antes = store->limitesPerfilTarefaLonga();
  EXPECT_EQ(em("campo-cpu"), nullptr) << "made when first opened";
  gtk_expander_set_expanded(GTK_EXPANDER(em("tarefas-longas-avancado")), TRUE);
  // A plain setting redraws the tab; the section stays open.
  gtk_combo_box_set_active_id(GTK_COMBO_BOX(em("campo-duracao")), "720");
  ASSERT_TRUE(teste::esperarAte([&] { return store->duracaoMaximaTarefaLongaMinutos() == 720; }));
  teste::girar(100ms);
  ASSERT_TRUE(gtk_expander_get_expanded(GTK_EXPANDER(em("tarefas-longas-avancado"))));
  GtkWidget* cpu = em("campo-cpu");
  ASSERT_NE(cpu, nullptr);
  gtk_combo_box_set_active_id(GTK_COMBO_BOX(cpu), "70");
  ASSERT_TRUE(teste::esperarAte([&] { return store->perfilTarefaLonga() == PerfilTarefaLonga::personalizado; }));
  ASSERT_TRUE(teste::esperarAte([&] { return store->cpuMaximaPorTarefaLongaPercentual() == 70; }));
  // The other limits keep what was shown.
  EXPECT_EQ(store->maxProcessosPorTarefaLonga(), antes.processosPorTarefa);
  EXPECT_EQ(store->memoriaMaximaPorTarefaLongaMb(), antes.memoriaMb);
  EXPECT_EQ(store->maxTarefasLongasSimultaneas(), antes.simultaneas);

  // Plain settings go straight to the store.
  gtk_combo_box_set_active_id(GTK_COMBO_BOX(em("campo-orcamento")), "2500");
  gtk_combo_box_set_active_id(GTK_COMBO_BOX(em("campo-rede")), "bloqueada");
  ASSERT_TRUE(teste::esperarAte([&] {
    return store->orcamentoTarefaLongaCentavos() == 2500 && store->politicaRedeTarefaLonga() == "bloqueada";
  }));
  gtk_switch_set_active(GTK_SWITCH(em("missoes-longas-ativas")), FALSE);
  ASSERT_TRUE(teste::esperarAte([&] { return !store->tarefasLongasAtivas(); }));
  ASSERT_TRUE(teste::esperarAte([&] {
    GtkWidget* c = em("continuar-apos-checkpoint");
    return c && !gtk_widget_get_sensitive(c);
  }));
  EXPECT_TRUE(store->continuarTarefaLongaAutomaticamente()) << "kept while disabled";
}

TEST_F(PaginaDeTarefasLongas, UmExecutorRecusadoNaoDeixaTokenNoCofre) {
  abrirPagina();
  EXPECT_NE(em("executores-vazio"), nullptr);
  ASSERT_NE(em("nuvem-conectar"), nullptr);
  EXPECT_EQ(std::string(gtk_button_get_label(GTK_BUTTON(em("nuvem-conectar")))), "Conectar") << "no home cloud yet";
  // The folder of the catalogue cannot be made: the save is refused after
  // the configuration passed its checks.
  { std::ofstream(raiz_ + "/executores") << "not a folder"; }
  gtk_button_clicked(GTK_BUTTON(em("executor-adicionar")));
  salvarExecutor("Meu Build!", "https://build.example/zerezi", "tok-123");
  EXPECT_TRUE(CatalogoExecutoresExternos::instance().itens().empty());
  EXPECT_TRUE(segredosDeExecutor().empty()) << ::testing::PrintToString(segredosDeExecutor());

  // A configuration that fails its checks stores nothing either.
  fs::remove(raiz_ + "/executores");
  gtk_button_clicked(GTK_BUTTON(em("executor-adicionar")));
  salvarExecutor("Sem endereço", "nada", "tok-456");
  EXPECT_TRUE(CatalogoExecutoresExternos::instance().itens().empty());
  EXPECT_TRUE(segredosDeExecutor().empty());

  // Saved: the token is in the secret store, never in the catalogue file.
  gtk_button_clicked(GTK_BUTTON(em("executor-adicionar")));
  salvarExecutor("Meu Build!", "https://build.example/zerezi", "tok-123");
  ASSERT_TRUE(teste::esperarAte([] { return CatalogoExecutoresExternos::instance().itens().size() == 1u; }))
      << "the save goes through the secret store and a worker thread";
  const ConfiguracaoExecutorExterno c = CatalogoExecutoresExternos::instance().itens()[0];
  EXPECT_EQ(c.id.rfind("external.meu-build.", 0), 0u) << c.id;
  EXPECT_EQ(cofre->segredos["apikey_executor_" + c.id], "tok-123");
  std::stringstream arquivo;
  arquivo << std::ifstream(raiz_ + "/executores/catalogo.json").rdbuf();
  EXPECT_NE(arquivo.str().find(c.id), std::string::npos);
  EXPECT_EQ(arquivo.str().find("tok-123"), std::string::npos);
  ASSERT_TRUE(teste::esperarAte([&] { return em("executor-" + c.id) != nullptr; }));
  EXPECT_EQ(em("executores-vazio"), nullptr);

  // Edited with the token left empty: the stored token stays.
  escolherNoMenu("executor-edit-" + c.id);
  salvarExecutor("Build da casa", "https://build.example/v2", "");
  EXPECT_TRUE(
      teste::esperarAte([] { return CatalogoExecutoresExternos::instance().itens()[0].name == "Build da casa"; }));
  EXPECT_EQ(cofre->segredos["apikey_executor_" + c.id], "tok-123");

  // A test marks the row; removing asks, then drops the entry and its token.
  escolherNoMenu("executor-test-" + c.id);
  ASSERT_TRUE(teste::esperarAte([&] { return em("executor-estado-" + c.id) != nullptr; }));
  escolherNoMenu("executor-remove-" + c.id);
  ASSERT_TRUE(teste::esperarAte([] { return teste::janelaChamada("dialogo-remover-executor") != nullptr; }));
  gtk_button_clicked(GTK_BUTTON(teste::achar(teste::janelaChamada("dialogo-remover-executor"), "dialogo-botao-remover")));
  ASSERT_TRUE(teste::esperarAte([] { return CatalogoExecutoresExternos::instance().itens().empty(); }));
  EXPECT_TRUE(segredosDeExecutor().empty());
}

TEST_F(PaginaDeTarefasLongas, NovaExecucaoPedeUmaConversaCodeComProjeto) {
  base::rodar(CatalogoExecutoresExternos::instance().salvar(
      {.id = "external.ci.1", .name = "CI", .endpoint = "https://ci.example", .vaultReference = ""}));
  abrirPagina();
  escolherNoMenu("executor-run-external.ci.1");
  EXPECT_TRUE(teste::esperarAte([&] { return avisou("Abra uma conversa Code vinculada a um projeto para executar."); }));
}

TEST_F(PaginaDeTarefasLongas, UmExecutorTestadoRodaUmBuildAteOFimNoHistorico) {
  fakes::ExecutorExternoFalso falso;
  ASSERT_TRUE(falso.pronto());
  falso.capacidades["executorVersion"] = "1.4";
  Conversation conversa("c-build", "", "p", "m", "Build", 1, 1);
  conversa.codigo = true;
  conversa.projeto = "proj";
  nucleo(*estado).current = conversa;
  abrirPagina();
  clicar("aba-tarefas-ajustes");
  ASSERT_TRUE(teste::esperarAte([&] { return em("executor-adicionar") != nullptr; }));
  EXPECT_EQ(em("historico-externo"), nullptr) << "no history yet";

  gtk_button_clicked(GTK_BUTTON(em("executor-adicionar")));
  salvarExecutor("CI local", falso.endpoint(), "tok-ci");
  ASSERT_TRUE(teste::esperarAte([] { return CatalogoExecutoresExternos::instance().itens().size() == 1u; }));
  const ConfiguracaoExecutorExterno c = CatalogoExecutoresExternos::instance().itens()[0];

  // The real connection test: the row is marked and tells what the executor is.
  escolherNoMenu("executor-test-" + c.id);
  ASSERT_TRUE(teste::esperarAte([&] { return em("executor-estado-" + c.id) != nullptr; }));
  EXPECT_EQ(teste::textoDe(em("executor-estado-" + c.id)), "Disponível");
  EXPECT_TRUE(teste::esperarAte([&] { return avisou("Conectado · linux, macos · Concorrência: 2"); }));
  ASSERT_FALSE(falso.pedidos.empty());
  EXPECT_EQ(falso.pedidos.back().cabecalho("Authorization"), std::optional<std::string>("Bearer tok-ci"))
      << "the token from the secret store";

  escolherNoMenu("executor-run-" + c.id);
  ASSERT_TRUE(teste::esperarAte([] { return teste::janelaChamada("dialogo-nova-execucao") != nullptr; }));
  GtkWidget* d = teste::janelaChamada("dialogo-nova-execucao");
  EXPECT_FALSE(gtk_widget_get_sensitive(teste::achar(d, "execucao-rede"))) << "the executor allows no network";
  gtk_entry_set_text(GTK_ENTRY(teste::achar(d, "execucao-repositorio")), "https://git.example/proj.git");
  gtk_combo_box_set_active(GTK_COMBO_BOX(teste::achar(d, "execucao-plataforma")), 1);
  gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(teste::achar(d, "execucao-comando"))), "make test",
                           -1);
  gtk_entry_set_text(GTK_ENTRY(teste::achar(d, "execucao-minutos")), "vinte");
  gtk_entry_set_text(GTK_ENTRY(teste::achar(d, "execucao-orcamento")), "12,5");
  gtk_button_clicked(GTK_BUTTON(teste::achar(d, "execucao-revisar")));

  // The estimate is shown before anything is sent.
  ASSERT_TRUE(teste::esperarAte([] { return teste::janelaChamada("dialogo-confirmar-execucao") != nullptr; }));
  GtkWidget* confirmar = teste::janelaChamada("dialogo-confirmar-execucao");
  EXPECT_NE(textosDe(confirmar).find("Estimativa: R$ 5.00"), std::string::npos) << textosDe(confirmar);
  EXPECT_TRUE(falso.corposDe("execution.submit").empty());
  gtk_button_clicked(GTK_BUTTON(teste::achar(confirmar, "dialogo-botao-executar")));

  ASSERT_TRUE(teste::esperarAte([] {
    const auto r = ExecucoesExternas::instance().registros();
    return r.size() == 1u && !r[0].remoteId.empty();
  }));
  const RegistroExecucaoExterna r = ExecucoesExternas::instance().registros()[0];
  const auto enviado = falso.corposDe("execution.submit").at(0)["execution"];
  EXPECT_EQ(enviado["platform"], "macos");
  EXPECT_EQ(enviado["command"], "make test");
  EXPECT_EQ(enviado["timeoutMinutes"], 45) << "not a whole number";
  EXPECT_EQ(enviado["budgetCents"], 1250);
  EXPECT_EQ(enviado["conversationId"], "c-build");
  const std::string linha = "execucao-linha-" + r.localId;
  ASSERT_TRUE(teste::esperarAte([&] { return em(linha) != nullptr; }));
  EXPECT_EQ(teste::textoDe(em(linha)).rfind("CI local · Aguardando", 0), 0u) << teste::textoDe(em(linha));
  EXPECT_NE(em("execucao-cancelar-" + r.localId), nullptr);

  // The executor finishes it; a refresh brings the end into the row.
  falso.estados[falso.remotos.at(r.request.id)] = "concluida";
  falso.custoNoEstado = 1250;
  falso.artefatos = {{{"name", "log.txt"}, {"url", "https://a.example/log"}},
                     {{"name", "app.tar"}, {"url", "https://a.example/app"}}};
  gtk_button_clicked(GTK_BUTTON(em("execucao-atualizar-" + r.localId)));
  // The state and the artefacts come in two reads: wait for the second.
  ASSERT_TRUE(teste::esperarAte([&] {
    return em(linha) && teste::textoDe(em(linha)).find("artefatos") != std::string::npos;
  }))
      << (em(linha) ? teste::textoDe(em(linha)) : "");
  EXPECT_EQ(teste::textoDe(em(linha)), "CI local · Concluída · R$ 12.50 · 2 artefatos");
  EXPECT_EQ(em("execucao-cancelar-" + r.localId), nullptr) << "a finished run cannot be stopped";
  EXPECT_NE(em("execucao-atualizar-" + r.localId), nullptr);
}

} // namespace
