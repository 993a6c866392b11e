// The agent-profiles pages as the settings open them: the account's list,
// the editor that creates and edits a profile and what it refuses, deletion
// after the question, and a found profile put to use in its conversation.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "app/estado/familias/provedores.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/janela/navegador.hpp"
#include "base/tarefa.hpp"
#include "core/governanca/equipes/perfis_agente.hpp"
#include "core/projetos/projetos.hpp"
#include "data/banco/db.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/provider_profile.hpp"
#include "inicio/arranque_privado.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/comum/laco.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/ajustes/paginas_dos_ajustes.hpp"
#include "ui/governanca/perfil_agente_editor_estado.hpp"
#include "ui/governanca/perfis_agentes_page.hpp"
#include "ui/navegador/pilha_de_paginas.hpp"

namespace {

using namespace std::chrono_literals;
using teste::achar;
using zerezi::PerfilAgente;
using zerezi::PerfisAgente;

class PaginaDosPerfis : public teste::EstadoTeste {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override {
    EstadoTeste::SetUp();
    base::rodar(store->setContaLocal("Ana"));
    base::rodar(PerfisAgente::instance().carregar(*store));
    zerezi::Projeto loja;
    loja.nome = "loja";
    loja.caminho = raiz_ + "/loja";
    zerezi::Projetos::instance().recentes = {loja};
    zerezi::ProviderProfile local("p1");
    local.name = "Local";
    local.model = "m1";
    local.baseUrl = "http://127.0.0.1:9/v1";
    zerezi::provedoresEMotores(*estado).providers.push_back(local);
    zerezi::instalarPaginaDosPerfisDeAgentes();
    zerezi::arranque::darGanchosAosAgentesEncontrados(*estado);
  }
  void TearDown() override {
    if (janela) gtk_widget_destroy(janela);
    teste::girar(20ms);
    zerezi::Navegador::definirRaiz(nullptr);
    navegador.reset();
    zerezi::Projetos::instance().recentes.clear();
    PerfisAgente::instance().soltar();
    EstadoTeste::TearDown();
  }
  void abrir() {
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), 1000, 800);
    navegador = std::make_unique<zerezi::PilhaDePaginas>();
    gtk_container_add(GTK_CONTAINER(janela), navegador->widget());
    zerezi::Navegador::definirRaiz(navegador.get());
    GtkWidget* pagina = zerezi::PaginasDosAjustes::criar("agentes", *estado, false);
    ASSERT_NE(pagina, nullptr) << "the settings entry opens it";
    navegador->empilhar(pagina);
    gtk_widget_show_all(janela);
    teste::girar(30ms);
  }
  GtkWidget* topo() { return navegador->paginaAtual(); }
  bool noEditor() { return g_strcmp0(gtk_widget_get_name(topo()), "pagina-perfil-agente-editor") == 0; }
  void escrever(const char* campo, const std::string& texto) {
    gtk_entry_set_text(GTK_ENTRY(achar(topo(), campo)), texto.c_str());
  }
  void clicar(GtkWidget* raiz, const char* nome) {
    GtkWidget* b = achar(raiz, nome);
    ASSERT_NE(b, nullptr) << nome;
    gtk_button_clicked(GTK_BUTTON(b));
  }
  void salvar() { clicar(topo(), "salvar-perfil-agente"); }
  std::string erroDe(const char* nome) {
    GtkWidget* e = achar(topo(), nome);
    return e && gtk_widget_get_visible(e) ? teste::textoDe(e) : "";
  }
  bool mostra(const std::string& aviso) { return teste::mostraAviso(janela, aviso); }
  // The card's menu entry, from the popover the card's menu button holds.
  void escolherNoMenu(const std::string& id, const char* entrada) {
    GtkWidget* cartao = achar(janela, "perfil-agente-" + id);
    ASSERT_NE(cartao, nullptr);
    GtkWidget* popover = GTK_WIDGET(gtk_menu_button_get_popover(GTK_MENU_BUTTON(achar(cartao, "perfil-agente-menu"))));
    clicar(popover, entrada);
  }
  PerfilAgente doStore(const std::string& id) {
    for (const auto& p : PerfisAgente::instance().todos())
      if (p.id == id) return p;
    ADD_FAILURE() << "no profile " << id;
    return {};
  }

  GtkWidget* janela = nullptr;
  std::unique_ptr<zerezi::PilhaDePaginas> navegador;
};

TEST_F(PaginaDosPerfis, AProfileIsCreatedEditedAndDeletedThroughThePages) {
  PerfilAgente alheio;
  alheio.id = "alheio";
  alheio.nome = "De outra conta";
  alheio.conta = "bia";
  base::rodar(PerfisAgente::instance().salvar(alheio));
  abrir();
  EXPECT_NE(achar(janela, "perfis-agentes-vazio"), nullptr) << "another account's profile does not show";
  EXPECT_EQ(achar(janela, "perfil-agente-alheio"), nullptr);
  EXPECT_FALSE(gtk_widget_get_visible(achar(janela, "novo-perfil-flutuante"))) << "no floating button when empty";
  EXPECT_EQ(teste::controlesMalNomeados(janela), std::vector<std::string>{});

  clicar(janela, "criar-perfil-agente");
  ASSERT_TRUE(noEditor());
  EXPECT_EQ(teste::textoDe(achar(topo(), "pagina-titulo")), "Novo perfil de agente");
  EXPECT_EQ(teste::controlesMalNomeados(topo()), std::vector<std::string>{});
  salvar();
  EXPECT_EQ(erroDe("perfil-agente-nome-erro"), "Informe um nome.");
  escrever("perfil-agente-nome", " QA ");
  escrever("perfil-agente-descricao", " roda a suíte ");
  gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(achar(topo(), "perfil-agente-system-prompt"))),
                           "  Rode os testes.  ", -1);
  gtk_button_clicked(GTK_BUTTON(achar(topo(), "perfil-cor-" + std::to_string(zerezi::kPaletaDosPerfis[3]))));
  // A project scope with no project chosen stores nothing.
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(achar(topo(), "perfil-escopo-projeto")), TRUE);
  salvar();
  ASSERT_TRUE(teste::esperarAte([&] { return mostra("Escolha um projeto para este perfil."); }));
  EXPECT_EQ(PerfisAgente::instance().todos().size(), 1u);
  gtk_combo_box_set_active_id(GTK_COMBO_BOX(achar(topo(), "perfil-agente-projeto")), "loja");
  // A fixed model needs a provider and a model; going back to inheriting saves neither.
  gtk_combo_box_set_active_id(GTK_COMBO_BOX(achar(topo(), "perfil-agente-modelo")), "fixo");
  gtk_combo_box_set_active(GTK_COMBO_BOX(achar(topo(), "perfil-agente-modelo-fixo")), -1);
  salvar();
  EXPECT_EQ(erroDe("perfil-agente-modelo-erro"), "Escolha um modelo.");
  gtk_combo_box_set_active_id(GTK_COMBO_BOX(achar(topo(), "perfil-agente-modelo")), "herdar");
  gtk_switch_set_active(GTK_SWITCH(achar(topo(), "perfil-agente-injetar-agents")), FALSE);
  salvar();
  salvar(); // a second press while saving stores once
  ASSERT_TRUE(teste::esperarAte([&] { return PerfisAgente::instance().todos().size() == 2 && !noEditor(); }));
  const PerfilAgente criado = PerfisAgente::instance().todos()[1];
  EXPECT_EQ(criado.id.rfind("perfil-", 0), 0u);
  EXPECT_EQ(criado.nome, "QA");
  EXPECT_EQ(criado.descricao, "roda a suíte");
  EXPECT_EQ(criado.systemPrompt, "Rode os testes.");
  EXPECT_EQ(criado.cor, zerezi::kPaletaDosPerfis[3]);
  EXPECT_EQ(criado.conta, "ana");
  EXPECT_EQ(criado.projeto, "loja");
  EXPECT_EQ(criado.projetoId, zerezi::identidadeEstavelPerfilProjeto(zerezi::Projetos::instance().recentes[0]));
  EXPECT_EQ(criado.modoModelo, zerezi::ModeloPerfilAgente::herdar);
  EXPECT_EQ(criado.provedorId, "");
  EXPECT_EQ(criado.modelo, "");
  EXPECT_FALSE(criado.ferramentasPermitidas.has_value());
  EXPECT_FALSE(criado.injetarAgentsMd);
  ASSERT_TRUE(teste::esperarAte([&] { return achar(janela, "perfil-agente-" + criado.id) != nullptr; }));
  EXPECT_EQ(teste::textoDe(achar(achar(janela, "perfil-agente-" + criado.id), "perfil-agente-resumo")),
            "Projeto: loja · Modelo herdado · Todas as ferramentas herdadas");
  EXPECT_TRUE(gtk_widget_get_visible(achar(janela, "novo-perfil-flutuante")));

  // Editing: the card opens its profile; tools restricted with none chosen
  // is an empty allow-list; the id, creation and account stay.
  teste::girar(5ms);
  clicar(achar(janela, "perfil-agente-" + criado.id), "perfil-agente-abrir");
  ASSERT_TRUE(noEditor());
  EXPECT_EQ(teste::textoDe(achar(topo(), "pagina-titulo")), "Editar perfil de agente");
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(achar(topo(), "perfil-agente-nome"))), "QA");
  escrever("perfil-agente-nome", "Revisor");
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(achar(topo(), "perfil-escopo-usuario")), TRUE);
  gtk_switch_set_active(GTK_SWITCH(achar(topo(), "perfil-agente-restringir")), TRUE);
  salvar();
  ASSERT_TRUE(teste::esperarAte([&] { return !noEditor(); }));
  const PerfilAgente editado = doStore(criado.id);
  EXPECT_EQ(editado.nome, "Revisor");
  EXPECT_EQ(editado.criadoEm, criado.criadoEm);
  EXPECT_GE(editado.atualizadoEm, criado.atualizadoEm);
  EXPECT_EQ(editado.conta, "ana");
  EXPECT_EQ(editado.escopo, zerezi::EscopoPerfilAgente::usuario);
  EXPECT_EQ(editado.projeto, "") << "the project goes with the project scope";
  ASSERT_TRUE(editado.ferramentasPermitidas.has_value());
  EXPECT_TRUE(editado.ferramentasPermitidas->empty());
  EXPECT_EQ(PerfisAgente::instance().todos().size(), 2u);
  ASSERT_TRUE(teste::esperarAte([&] {
    GtkWidget* c = achar(janela, "perfil-agente-" + criado.id);
    return c && teste::textoDe(achar(c, "perfil-agente-resumo")) ==
                    "Usuário · Modelo herdado · 0 ferramenta(s) permitida(s)";
  }));

  // A second profile of the same name, but for case and blanks, is refused
  // and the editor stays.
  clicar(janela, "novo-perfil-agente");
  ASSERT_TRUE(noEditor());
  escrever("perfil-agente-nome", "  revisor ");
  salvar();
  ASSERT_TRUE(teste::esperarAte([&] { return mostra("Já existe um perfil com este nome neste escopo."); }));
  EXPECT_TRUE(noEditor());
  EXPECT_TRUE(gtk_widget_get_sensitive(achar(topo(), "salvar-perfil-agente")));
  clicar(topo(), "cancelar-perfil-agente");
  ASSERT_TRUE(teste::esperarAte([&] { return !noEditor(); }));
  EXPECT_EQ(PerfisAgente::instance().todos().size(), 2u);

  // Deleting asks first: "Cancelar" keeps it, "Excluir" removes it.
  escolherNoMenu(criado.id, "perfil-agente-excluir");
  GtkWidget* pergunta = nullptr;
  ASSERT_TRUE(
      teste::esperarAte([&] { return (pergunta = teste::janelaChamada("dialogo-excluir-perfil")) != nullptr; }));
  EXPECT_EQ(teste::controlesMalNomeados(pergunta), std::vector<std::string>{});
  // The found agents open over the question, which stays.
  clicar(pergunta, "descobrir-agentes");
  GtkWidget* encontrados = teste::janelaChamada("janela-agentes-encontrados");
  ASSERT_NE(encontrados, nullptr);
  EXPECT_NE(achar(encontrados, "agentes-encontrados-vazio"), nullptr);
  EXPECT_EQ(achar(encontrados, "pagina-voltar"), nullptr) << "its window has no navigator to go back in";
  gtk_widget_destroy(encontrados);
  gtk_button_clicked(GTK_BUTTON(achar(pergunta, "dialogo-botao-cancelar")));
  teste::girar(30ms);
  EXPECT_EQ(PerfisAgente::instance().todos().size(), 2u);
  escolherNoMenu(criado.id, "perfil-agente-excluir");
  ASSERT_TRUE(teste::esperarAte([&] {
    pergunta = teste::janelaChamada("dialogo-excluir-perfil");
    return pergunta && gtk_widget_get_visible(pergunta);
  }));
  gtk_button_clicked(GTK_BUTTON(achar(pergunta, "dialogo-botao-excluir")));
  ASSERT_TRUE(teste::esperarAte([&] { return achar(janela, "perfil-agente-" + criado.id) == nullptr; }));
  EXPECT_EQ(PerfisAgente::instance().todos().size(), 1u);
  EXPECT_NE(achar(janela, "perfis-agentes-vazio"), nullptr);
}

TEST_F(PaginaDosPerfis, UsingAFoundProfileOpensItsConversation) {
  PerfilAgente encontrado;
  encontrado.id = "encontrado";
  encontrado.nome = "Pesquisadora";
  encontrado.systemPrompt = "Pesquise antes de responder.";
  encontrado.conta = "ana";
  // A found profile opens only on a folder that is still there.
  const zerezi::Projeto loja = zerezi::Projetos::instance().recentes.front();
  std::filesystem::create_directories(loja.caminho);
  encontrado.escopo = zerezi::EscopoPerfilAgente::projeto;
  encontrado.projeto = loja.nome;
  encontrado.projetoId = zerezi::identidadeEstavelPerfilProjeto(loja);
  encontrado.destinoDescoberto = {{"origem", "PC"}, {"projeto_id", loja.identidadeEstavel()}, {"mcp_slug", ""}};
  PerfilAgente proprio;
  proprio.id = "proprio";
  proprio.nome = "Meu";
  proprio.conta = "ana";
  base::rodar(PerfisAgente::instance().salvar(encontrado));
  base::rodar(PerfisAgente::instance().salvar(proprio));
  abrir();
  GtkWidget* menuProprio = GTK_WIDGET(gtk_menu_button_get_popover(
      GTK_MENU_BUTTON(achar(achar(janela, "perfil-agente-proprio"), "perfil-agente-menu"))));
  EXPECT_EQ(achar(menuProprio, "perfil-agente-usar"), nullptr) << "only a found profile is used from here";

  escolherNoMenu("encontrado", "perfil-agente-usar");
  GtkWidget* revisao = nullptr;
  ASSERT_TRUE(teste::esperarAte([&] { return (revisao = teste::janelaChamada("perfil-encontrado")) != nullptr; }));
  clicar(revisao, "dialogo-botao-usar");
  ASSERT_TRUE(teste::esperarAte([&] {
    const auto& c = zerezi::nucleo(*estado).current;
    return c && c->origem == "Agentes encontrados";
  }));
  const auto aberta = *zerezi::nucleo(*estado).current;
  EXPECT_EQ(aberta.title, "Pesquisadora");
  EXPECT_EQ(aberta.systemPrompt, "Pesquise antes de responder.");
  const auto gravada = base::rodar(db->getConversation(aberta.id()));
  ASSERT_TRUE(gravada);
  EXPECT_EQ(gravada->origem, "Agentes encontrados");
}

TEST(EditorDoPerfil, ModelsOfferedPutTheChosenOneFirstWithoutRepeats) {
  zerezi::ProviderProfile p("p");
  p.model = "padrao";
  zerezi::ProviderProfile listados("l");
  listados.model = "padrao";
  listados.models = {"a", "padrao", "b"};
  struct Caso {
    const zerezi::ProviderProfile* provedor;
    std::string modelo;
    std::vector<std::string> esperado;
  } casos[] = {
      {nullptr, "", {}},          {nullptr, "x", {"x"}},      {&p, "", {"padrao"}},
      {&p, "padrao", {"padrao"}}, {&p, "x", {"x", "padrao"}}, {&listados, "b", {"b", "padrao", "a"}},
  };
  for (const auto& c : casos) EXPECT_EQ(zerezi::modelosDoEditorDePerfil(c.provedor, c.modelo), c.esperado) << c.modelo;
}

} // namespace
