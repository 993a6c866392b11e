// The coding turn's tools and its permission question as start-up wires
// them: nothing here is installed by hand, so a line lost from start-up
// shows.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/estado/app_state.hpp"
#include "app/estado/familias/lista_de_ferramentas.hpp"
#include "app/janela/navegador.hpp"
#include "base/tarefa.hpp"
#include "core/ferramentas/executor/catalogo_de_ferramentas.hpp"
#include "core/ferramentas/executor/ferramentas.hpp"
#include "core/permissoes/modo_plano.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/projetos/projetos.hpp"
#include "data/registros/provider_profile.hpp"
#include "inicio/arranque_privado.hpp"
#include "tests/comum/arquivos.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/comum/laco.hpp"
#include "tests/comum/navegador_de_teste.hpp"

namespace {

using namespace zerezi;

const std::vector<std::string> kFerramentasDeArquivo = {"ler_arquivo", "editar_arquivo", "buscar_arquivos",
                                                        "aplicar_patch", "escrever_arquivo"};

GtkWidget* arranqueAchar(GtkWidget* w, const char* nome) {
  if (g_strcmp0(gtk_widget_get_name(w), nome) == 0) return w;
  if (!GTK_IS_CONTAINER(w)) return nullptr;
  GList* filhos = gtk_container_get_children(GTK_CONTAINER(w));
  GtkWidget* achado = nullptr;
  for (GList* l = filhos; l && !achado; l = l->next) achado = arranqueAchar(GTK_WIDGET(l->data), nome);
  g_list_free(filhos);
  return achado;
}

GtkWidget* arranqueDialogoDeAutorizacao() {
  GtkWidget* achado = nullptr;
  GList* tops = gtk_window_list_toplevels();
  for (GList* l = tops; l; l = l->next)
    if (gtk_widget_get_visible(GTK_WIDGET(l->data)) &&
        g_strcmp0(gtk_widget_get_name(GTK_WIDGET(l->data)), "dialogo_autorizacao") == 0)
      achado = GTK_WIDGET(l->data);
  g_list_free(tops);
  return achado;
}

class FerramentasDoArranque : public teste::EstadoTeste {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override {
    EstadoTeste::SetUp();
    const std::string repo = raiz_ + "/repo";
    std::filesystem::create_directories(repo);
    teste::escreverArquivo(repo + "/README.md", "Olá\n");
    Projetos::instance().usar(*store);
    Projeto projeto;
    projeto.nome = "repo";
    projeto.caminho = repo;
    base::rodar(Projetos::instance().abrir(projeto));
    conversa = gravarConversa("Codar", 1000, "repo");
    conversa->codigo = true;
    perfil.baseUrl = "http://127.0.0.1:9/v1";
    perfil.model = "m";
    Navegador::definirRaiz(&nav);

    arranque::prepararPermissoes(*estado);
    arranque::prepararFerramentasDeArquivo();
  }
  void TearDown() override {
    auto& p = Permissoes::instance();
    p.aoPerguntar = {};
    p.aoAprovarEdicao = {};
    Ferramentas::instance().vizinhos = {};
    ZonaDoCatalogo::capacidadePermitida = nullptr;
    ZonaDoCatalogo::modoPlanoAtivo = nullptr;
    Navegador::definirRaiz(nullptr);
    EstadoTeste::TearDown();
  }

  std::vector<std::string> oferta() {
    std::vector<std::string> r;
    for (const auto& f : listaDeFerramentas(*estado).ferramentasPara(perfil, "m", *conversa)) r.push_back(f.nome);
    return r;
  }

  std::string repo() const { return raiz_ + "/repo"; }

  std::optional<Conversation> conversa;
  ProviderProfile perfil{"p"};
  teste::NavegadorDeTeste nav;
};

TEST_F(FerramentasDoArranque, ACodingConversationIsOfferedTheFileToolsItsProjectAllows) {
  auto temTodas = [&] {
    const auto nomes = oferta();
    std::vector<std::string> faltam;
    for (const auto& n : kFerramentasDeArquivo)
      if (std::find(nomes.begin(), nomes.end(), n) == nomes.end()) faltam.push_back(n);
    return faltam;
  };
  EXPECT_EQ(temTodas(), std::vector<std::string>{});
  // The catalogue reads the permissions start-up tied it to.
  base::rodar(Permissoes::instance().definir(Capacidade::arquivos, Permissao::negar));
  EXPECT_EQ(temTodas(), kFerramentasDeArquivo);
}

TEST_F(FerramentasDoArranque, APermissionQuestionReachesThePersonsDialog) {
  base::rodar(Permissoes::instance().definir(Capacidade::arquivos, Permissao::perguntar));
  struct Caso {
    const char* botao;
    bool esperado;
  };
  base::EscopoDeTarefas escopo;
  for (const Caso& caso : {Caso{"executar_autorizacao", true}, Caso{"recusar_autorizacao", false}}) {
    SCOPED_TRACE(caso.botao);
    std::optional<bool> resposta;
    auto perguntar = [&]() -> base::Tarefa<void> {
      auto t = Permissoes::instance().autorizar(Capacidade::arquivos, "gravar README.md");
      resposta = co_await std::move(t);
    };
    escopo.disparar(perguntar(), "pergunta");
    GtkWidget* d = nullptr;
    ASSERT_TRUE(teste::esperarAte([&] { return (d = arranqueDialogoDeAutorizacao()) != nullptr; }));
    EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(d)), nav.janela());
    EXPECT_FALSE(resposta);
    gtk_button_clicked(GTK_BUTTON(arranqueAchar(d, caso.botao)));
    ASSERT_TRUE(teste::esperarAte([&] { return resposta.has_value(); }));
    EXPECT_EQ(*resposta, caso.esperado);
  }
}

TEST_F(FerramentasDoArranque, APlanningTurnReadsThroughThePlanReadsAndWritesNothing) {
  base::rodar(Permissoes::instance().definir(Capacidade::arquivos, Permissao::permitir));
  auto executar = [&](std::string nome, nlohmann::ordered_json args) {
    ChamadaDeFerramenta c;
    c.conversaId = conversa->id();
    c.projeto = Projetos::instance().porNome("repo");
    c.nomeDoProjeto = "repo";
    auto corpo = [&, nome, args, c]() mutable {
      return Ferramentas::instance().executar(nome, ValorJson(std::move(args)), std::move(c));
    };
    return base::rodar(ModoPlano::somenteLeitura(corpo));
  };
  const Acao lida = executar("ler_arquivo", {{"caminho", "README.md"}});
  EXPECT_TRUE(lida.ok);
  EXPECT_EQ(lida.texto, "1\tOlá\n2\t");
  const Acao escrita = executar("escrever_arquivo", {{"caminho", "README.md"}, {"conteudo", "outro\n"}});
  EXPECT_FALSE(escrita.ok);
  EXPECT_EQ(escrita.texto, "Modo Plano: esta ferramenta não é de leitura. Nada foi executado.");
  EXPECT_EQ(teste::lerArquivo(repo() + "/README.md"), "Olá\n");
  // What a plan may not read says only that it was blocked.
  const Acao fora = executar("ler_arquivo", {{"caminho", "../fora.txt"}});
  EXPECT_FALSE(fora.ok);
  EXPECT_EQ(fora.texto, "Referência bloqueada.");
}

} // namespace
