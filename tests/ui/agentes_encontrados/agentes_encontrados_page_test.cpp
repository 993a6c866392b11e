// The found-agents page on real folders: which projects it offers, when the
// scan may start, a folder picked in the system's chooser scanned and its
// agent put to use in a new conversation, and what it says when a scan or an
// adoption goes wrong or the account changes under it.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "agentes_encontrados/descoberta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/janela/navegador.hpp"
#include "base/tarefa.hpp"
#include "core/governanca/equipes/perfis_agente.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/projetos/projetos.hpp"
#include "data/banco/db.hpp"
#include "data/preferencias/store.hpp"
#include "inicio/arranque_privado.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/comum/laco.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/agentes_encontrados/agentes_encontrados.hpp"
#include "ui/agentes_encontrados/projetos_oferecidos.hpp"
#include "ui/navegador/pilha_de_paginas.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using teste::achar;
using zerezi::OndeMora;
using zerezi::Projeto;
using zerezi::Projetos;

void escrever(const fs::path& arquivo, const std::string& texto) {
  fs::create_directories(arquivo.parent_path());
  std::ofstream(arquivo) << texto;
}

Projeto projeto(const std::string& nome, const std::string& caminho, OndeMora onde = OndeMora::local,
                const std::string& dono = "") {
  Projeto p;
  p.nome = nome;
  p.caminho = caminho;
  p.onde = onde;
  p.dono = dono;
  if (onde != OndeMora::local) {
    p.host = "vps.exemplo";
    p.usuario = "ana";
  }
  return p;
}

std::vector<std::string> nomes(const std::vector<Projeto>& lista) {
  std::vector<std::string> r;
  for (const auto& p : lista) r.push_back(p.nome);
  return r;
}

TEST(ProjetosOferecidos, OnePerPlaceWithoutLanFoldersOrOtherDevicesFolders) {
  const std::string aqui = "este-pc";
  const Projeto loja = projeto("loja", "/srv/loja", OndeMora::local, aqui);
  Projeto lojaRenomeada = loja;
  lojaRenomeada.nome = "loja nova";
  const Projeto vps = projeto("api", "/home/ana/api", OndeMora::ssh);
  const Projeto lan = projeto("nas", "/compartilhada", OndeMora::rede);
  const Projeto alheia = projeto("alheia", "/srv/alheia", OndeMora::local, "outro-pc");
  const Projeto semDono = projeto("velha", "/srv/velha");
  const Projeto windows = projeto("win", "C:\\obra");
  const Projeto avulsa = projeto("avulsa", "/tmp/avulsa", OndeMora::local, aqui);

  const auto lista = zerezi::agentes_ui::projetosOferecidos(
      loja, {vps, loja, lan, alheia}, {{"velha", semDono}, {"win", windows}, {"loja", lojaRenomeada}}, {avulsa}, aqui);
  EXPECT_EQ(nomes(lista), (std::vector<std::string>{"loja nova", "api", "velha", "avulsa"}))
      << "the last record of a place wins, in the place it first showed";

  EXPECT_EQ(zerezi::agentes_ui::ondeMoraOProjeto(vps), "VPS · Este aparelho · /home/ana/api");
  EXPECT_EQ(zerezi::agentes_ui::ondeMoraOProjeto(loja), "PC · /srv/loja");
  Projeto nuvem = vps;
  nuvem.dono = "zerezi";
  EXPECT_EQ(zerezi::agentes_ui::ondeMoraOProjeto(nuvem), "VPS · Nuvem · /home/ana/api");

  const Projeto escolhida = zerezi::agentes_ui::pastaAvulsa("/tmp/obra/", aqui);
  EXPECT_EQ(escolhida.nome, "obra · " + zerezi::idDeAgente("local", "/tmp/obra/").substr(0, 6));
  EXPECT_EQ(escolhida.dono, aqui);
  EXPECT_EQ(escolhida.onde, OndeMora::local);
}

class PaginaDosEncontrados : public teste::EstadoTeste {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override {
    EstadoTeste::SetUp();
    base::rodar(store->setContaLocal("Ana"));
    base::rodar(zerezi::PerfisAgente::instance().carregar(*store));
    zerezi::arranque::darGanchosAosAgentesEncontrados(*estado);
    Projetos::instance().recentes.clear();
    Projetos::instance().conhecidos.clear();
    Projetos::instance().atual.reset();
    pasta = fs::path(raiz_) / "obra";
    escrever(pasta / "AGENTS.md", "# Revisora\nRevise cada mudança com cuidado.\napi_key = sk-abc1234567890\n");
    escrever(pasta / "app" / "CLAUDE.md", "Teste tudo no app.\n");
  }
  void TearDown() override {
    if (janela) gtk_widget_destroy(janela);
    teste::girar(20ms);
    zerezi::Navegador::definirRaiz(nullptr);
    navegador.reset();
    Projetos::instance().recentes.clear();
    Projetos::instance().conhecidos.clear();
    Projetos::instance().atual.reset();
    zerezi::PerfisAgente::instance().soltar();
    EstadoTeste::TearDown();
  }
  void abrir() {
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), 1000, 900);
    navegador = std::make_unique<zerezi::PilhaDePaginas>();
    gtk_container_add(GTK_CONTAINER(janela), navegador->widget());
    zerezi::Navegador::definirRaiz(navegador.get());
    navegador->empilhar(gtk_label_new("primeira"));
    navegador->empilhar(zerezi::AgentesEncontradosPage(*estado));
    gtk_widget_show_all(janela);
    teste::girar(30ms);
  }
  GtkWidget* w(const std::string& nome) { return achar(janela, nome); }
  bool visivel(const std::string& nome) {
    GtkWidget* x = w(nome);
    return x && gtk_widget_get_visible(x);
  }
  void marcar(const std::string& nome, bool ativo) {
    GtkWidget* c = w(nome);
    ASSERT_NE(c, nullptr) << nome;
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(c), ativo);
  }
  void clicar(const std::string& nome) {
    GtkWidget* b = w(nome);
    ASSERT_NE(b, nullptr) << nome;
    gtk_button_clicked(GTK_BUTTON(b));
  }
  bool podeEscanear() { return gtk_widget_get_sensitive(w("agentes-escanear")); }
  std::string textoDoEscanear() {
    for (GtkWidget* l : teste::todos(w("agentes-escanear"), [](GtkWidget* x) { return GTK_IS_LABEL(x); }))
      return teste::textoDe(l);
    return "";
  }
  void escanearEEsperar() {
    clicar("agentes-escanear");
    ASSERT_TRUE(teste::esperarAte([&] { return podeEscanear() && textoDoEscanear() == "Reescanear"; }, 20000ms));
  }
  // The system chooser, answered with `caminho`.
  void escolherNoSistema(const fs::path& caminho) {
    clicar("agentes-escolher-pasta");
    GtkWidget* dialogo = nullptr;
    ASSERT_TRUE(teste::esperarAte([&] {
      GList* todas = gtk_window_list_toplevels();
      for (GList* l = todas; l; l = l->next)
        if (GTK_IS_FILE_CHOOSER_DIALOG(l->data) && gtk_widget_get_visible(GTK_WIDGET(l->data)))
          dialogo = GTK_WIDGET(l->data);
      g_list_free(todas);
      return dialogo != nullptr;
    }));
    EXPECT_EQ(gtk_file_chooser_get_action(GTK_FILE_CHOOSER(dialogo)), GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER);
    ASSERT_TRUE(gtk_file_chooser_set_filename(GTK_FILE_CHOOSER(dialogo), caminho.c_str()));
    ASSERT_TRUE(teste::esperarAte([&] {
      char* f = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialogo));
      const bool certo = f && fs::path(f) == caminho;
      g_free(f);
      return certo;
    }));
    gtk_dialog_response(GTK_DIALOG(dialogo), GTK_RESPONSE_ACCEPT);
  }
  GtkWidget* cartaoDe(const std::string& nome) {
    for (GtkWidget* c : teste::todos(w("agentes-cartoes"), [](GtkWidget* x) { return GTK_IS_FRAME(x); }))
      if (teste::textoDe(achar(c, "agente-nome")) == nome) return c;
    return nullptr;
  }
  std::string idDoCartao(GtkWidget* cartao) {
    return std::string(gtk_widget_get_name(cartao)).substr(std::string("agente-cartao-").size());
  }

  fs::path pasta;
  GtkWidget* janela = nullptr;
  std::unique_ptr<zerezi::PilhaDePaginas> navegador;
};

TEST_F(PaginaDosEncontrados, TheScanButtonNeedsAFolderThePersonalSettingsOrTheExternalTools) {
  Projetos::instance().recentes = {projeto("api", "/home/ana/api", OndeMora::ssh),
                                   projeto("nas", "/compartilhada", OndeMora::rede)};
  abrir();
  EXPECT_EQ(teste::controlesMalNomeados(janela), std::vector<std::string>{});
  {
    teste::NoIdioma ingles("en");
    GtkWidget* emIngles = zerezi::AgentesEncontradosPage(*estado);
    g_object_ref_sink(emIngles);
    EXPECT_EQ(teste::controlesMalNomeados(emIngles), std::vector<std::string>{});
    gtk_widget_destroy(emIngles);
    g_object_unref(emIngles);
  }
  EXPECT_EQ(textoDoEscanear(), "Procurar agentes");
  EXPECT_TRUE(podeEscanear()) << "external tools are on at first";
  const std::string idApi = projeto("api", "/home/ana/api", OndeMora::ssh).identidadeEstavel();
  ASSERT_NE(w("agentes-projeto-" + idApi), nullptr) << "an SSH project is offered without its terminal";
  EXPECT_EQ(teste::todos(w("agentes-projetos"), [](GtkWidget* x) { return GTK_IS_CHECK_BUTTON(x); }).size(), 1u)
      << "a LAN folder is not";
  EXPECT_FALSE(gtk_expander_get_expanded(GTK_EXPANDER(w("agentes-previa-fontes"))));

  struct Caso {
    bool projeto, pessoais, mcp, servicos, pode;
  } casos[] = {
      {false, false, false, false, false}, {false, false, false, true, false}, {false, true, false, false, true},
      {false, false, true, false, true},   {true, false, false, false, true},
  };
  for (const auto& c : casos) {
    marcar("agentes-projeto-" + idApi, c.projeto);
    marcar("agentes-pessoais", c.pessoais);
    marcar("agentes-mcp", c.mcp);
    marcar("agentes-servicos", c.servicos);
    EXPECT_EQ(podeEscanear(), c.pode) << c.projeto << c.pessoais << c.mcp << c.servicos;
  }

  // The SSH project has no terminal: one error, so partial, and nothing found.
  marcar("agentes-projeto-" + idApi, true);
  marcar("agentes-mcp", false);
  escanearEEsperar();
  EXPECT_TRUE(visivel("agentes-parcial"));
  EXPECT_TRUE(visivel("agentes-encontrados-vazio"));
  EXPECT_FALSE(visivel("agentes-erro"));
  teste::fotografar(janela, "ZEREZI_FOTOS", "agentes-encontrados-parcial.png");
}

TEST_F(PaginaDosEncontrados, AFolderFromTheChooserIsScannedAndItsAgentOpensInANewConversation) {
  abrir();
  escolherNoSistema(pasta);
  const Projeto escolhida = zerezi::agentes_ui::pastaAvulsa(pasta.string(), Projetos::esteAparelho());
  GtkWidget* linha = nullptr;
  ASSERT_TRUE(teste::esperarAte([&] { return (linha = w("agentes-projeto-" + escolhida.identidadeEstavel())); }));
  EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(linha))) << "an added folder comes ticked";
  EXPECT_EQ(std::string(atk_object_get_name(gtk_widget_get_accessible(linha))), escolhida.nome);

  marcar("agentes-mcp", false);
  // While it runs, the ring turns and nothing else can start.
  clicar("agentes-escanear");
  EXPECT_TRUE(visivel("agentes-escanear-giro"));
  for (const char* controle : {"agentes-escanear", "agentes-escolher-pasta", "agentes-pessoais", "agentes-mcp"})
    EXPECT_FALSE(gtk_widget_is_sensitive(w(controle))) << controle;
  ASSERT_TRUE(teste::esperarAte([&] { return podeEscanear() && textoDoEscanear() == "Reescanear"; }, 20000ms));
  EXPECT_FALSE(visivel("agentes-escanear-giro"));
  EXPECT_FALSE(visivel("agentes-parcial"));
  EXPECT_FALSE(visivel("agentes-encontrados-vazio"));
  GtkWidget* raiz = cartaoDe(escolhida.nome);
  GtkWidget* app = cartaoDe(escolhida.nome + "/app");
  ASSERT_NE(raiz, nullptr);
  ASSERT_NE(app, nullptr);
  EXPECT_EQ(teste::textoDe(achar(raiz, "agente-origem")), "PC · " + pasta.string());
  std::vector<std::string> fontes;
  for (GtkWidget* f :
       teste::todos(app, [](GtkWidget* x) { return g_strcmp0(gtk_widget_get_name(x), "agente-fonte") == 0; }))
    fontes.push_back(teste::textoDe(f));
  EXPECT_EQ(fontes, (std::vector<std::string>{"AGENTS.md", "app/CLAUDE.md"})) << "the sub-folder inherits the root";
  EXPECT_EQ(teste::textoDe(achar(app, "agente-usar-" + idDoCartao(app))), "Usar este agente");
  teste::fotografar(janela, "ZEREZI_FOTOS", "agentes-encontrados.png");

  // Cancelling the review changes nothing.
  const std::string id = idDoCartao(app);
  clicar("agente-usar-" + id);
  GtkWidget* revisao = nullptr;
  ASSERT_TRUE(teste::esperarAte([&] { return (revisao = teste::janelaChamada("perfil-encontrado")) != nullptr; }));
  const std::string regras = teste::textoDe(achar(revisao, "perfil-encontrado-regras"));
  teste::fotografar(revisao, "ZEREZI_FOTOS", "agentes-encontrados-revisao.png");
  EXPECT_NE(regras.find("## AGENTS.md\n"), std::string::npos) << regras;
  EXPECT_NE(regras.find("## app/CLAUDE.md\nTeste tudo no app."), std::string::npos) << regras;
  EXPECT_EQ(regras.find("sk-abc1234567890"), std::string::npos) << "secrets are removed before review";
  gtk_button_clicked(GTK_BUTTON(achar(revisao, "dialogo-botao-cancelar")));
  teste::girar(30ms);
  EXPECT_TRUE(zerezi::PerfisAgente::instance().todos().empty());
  EXPECT_FALSE(zerezi::nucleo(*estado).current);

  clicar("agente-usar-" + id);
  ASSERT_TRUE(teste::esperarAte([&] {
    revisao = teste::janelaChamada("perfil-encontrado");
    return revisao && gtk_widget_get_visible(revisao);
  }));
  gtk_button_clicked(GTK_BUTTON(achar(revisao, "dialogo-botao-usar")));
  ASSERT_TRUE(teste::esperarAte(
      [&] {
        const auto& c = zerezi::nucleo(*estado).current;
        return c && c->origem == "Agentes encontrados" && navegador->quantidade() == 1;
      },
      20000ms));
  const auto aberta = *zerezi::nucleo(*estado).current;
  EXPECT_EQ(aberta.title, escolhida.nome + "/app");
  EXPECT_EQ(aberta.systemPrompt, regras);
  EXPECT_EQ(aberta.projeto, escolhida.nome + "/app");
  const auto gravada = base::rodar(db->getConversation(aberta.id()));
  ASSERT_TRUE(gravada);
  EXPECT_EQ(gravada->systemPrompt, regras);
  const auto perfis = zerezi::PerfisAgente::instance().todos();
  ASSERT_EQ(perfis.size(), 1u);
  EXPECT_EQ(perfis[0].id, "descoberto-" + id);
  EXPECT_EQ(perfis[0].conta, "ana");
}

TEST_F(PaginaDosEncontrados, AFolderGoneBeforeUseShowsTheNoticeAndAnotherAccountEmptiesThePage) {
  Projeto obra = projeto("obra", pasta.string(), OndeMora::local, Projetos::esteAparelho());
  Projetos::instance().recentes = {obra};
  abrir();
  marcar("agentes-projeto-" + obra.identidadeEstavel(), true);
  marcar("agentes-mcp", false);
  escanearEEsperar();
  GtkWidget* cartao = cartaoDe("obra");
  ASSERT_NE(cartao, nullptr);
  const std::string id = idDoCartao(cartao);

  fs::remove_all(pasta);
  clicar("agente-usar-" + id);
  GtkWidget* revisao = nullptr;
  ASSERT_TRUE(teste::esperarAte([&] { return (revisao = teste::janelaChamada("perfil-encontrado")) != nullptr; }));
  gtk_button_clicked(GTK_BUTTON(achar(revisao, "dialogo-botao-usar")));
  ASSERT_TRUE(teste::esperarAte([&] { return visivel("agentes-erro") && podeEscanear(); }, 20000ms));
  EXPECT_EQ(teste::textoDe(w("agentes-erro")),
            "O destino não está disponível. Confira a conexão e as permissões e tente de novo.");
  EXPECT_NE(cartaoDe("obra"), nullptr) << "the page stays as it was";
  EXPECT_EQ(navegador->quantidade(), 2u);
  EXPECT_TRUE(gtk_widget_get_sensitive(w("agente-usar-" + id)));

  entrarComo("u-2", "Bia", "bia@exemplo.com");
  zerezi::nucleo(*estado).notifyListeners();
  ASSERT_TRUE(teste::esperarAte([&] { return cartaoDe("obra") == nullptr; }));
  EXPECT_EQ(textoDoEscanear(), "Procurar agentes");
  EXPECT_FALSE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(w("agentes-projeto-" + obra.identidadeEstavel()))))
      << "the selection goes with the account";
  EXPECT_FALSE(visivel("agentes-parcial"));
}

TEST_F(PaginaDosEncontrados, AScanThatCannotRunSaysSoAndAnExternalToolIsOnlyAReference) {
  escrever(pasta / ".mcp.json", R"({"mcpServers": {"busca": {"command": "busca", "env": {"TOKEN": "x"}}}})");
  Projeto obra = projeto("obra", pasta.string(), OndeMora::local, Projetos::esteAparelho());
  Projetos::instance().recentes = {obra};
  abrir();
  marcar("agentes-projeto-" + obra.identidadeEstavel(), true);

  // Inside the companion's fence the scan refuses to start.
  GtkWidget* escanear = w("agentes-escanear");
  base::rodar(zerezi::Permissoes::rodarNaCercaDaDazudir({pasta.string()}, [escanear]() -> base::Tarefa<void> {
    gtk_button_clicked(GTK_BUTTON(escanear));
    co_return;
  }));
  ASSERT_TRUE(teste::esperarAte([&] { return visivel("agentes-erro") && podeEscanear(); }, 20000ms));
  EXPECT_EQ(teste::textoDe(w("agentes-erro")),
            "Não foi possível concluir a busca. Confira as permissões e a conexão SSH.");
  EXPECT_EQ(textoDoEscanear(), "Procurar agentes");
  EXPECT_FALSE(visivel("agentes-encontrados-vazio"));

  escanearEEsperar();
  EXPECT_FALSE(visivel("agentes-erro")) << "a new scan clears the old failure";
  GtkWidget* busca = cartaoDe("busca");
  ASSERT_NE(busca, nullptr);
  EXPECT_EQ(teste::textoDe(achar(busca, "agente-origem")), "MCP");
  EXPECT_EQ(teste::textoDe(achar(busca, "agente-config")), pasta.string() + "/.mcp.json");
  const std::string id = idDoCartao(busca);
  EXPECT_EQ(teste::textoDe(achar(busca, "agente-usar-" + id)), "Ver referência");
  clicar("agente-usar-" + id);
  GtkWidget* revisao = nullptr;
  ASSERT_TRUE(teste::esperarAte([&] { return (revisao = teste::janelaChamada("perfil-encontrado")) != nullptr; }));
  EXPECT_EQ(achar(revisao, "dialogo-botao-usar"), nullptr) << "a reference is only looked at";
  EXPECT_EQ(teste::textoDe(achar(revisao, "perfil-encontrado-regras")), "Sem regras de texto nesta fonte.");
  gtk_button_clicked(GTK_BUTTON(achar(revisao, "dialogo-botao-cancelar")));
  teste::girar(30ms);
  EXPECT_TRUE(zerezi::PerfisAgente::instance().todos().empty());
}

} // namespace
