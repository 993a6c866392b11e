// The connections page on a real application state and registry, signed in
// to the fake account service: one place of each kind, the actions on them,
// and handing an SSH connection to the cloud and back.
#include "ui/conexoes_page/conexoes_page.hpp"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "core/lugares_trabalho/lugares_trabalho.hpp"
#include "core/missoes/missoes_longas.hpp"
#include "core/projetos/projetos.hpp"
#include "core/terminal/terminal.hpp"
#include "equipe/equipe_api.hpp"
#include "sync/zu_registros.hpp"
#include "tests/comum/arquivos.hpp"
#include "tests/comum/laco.hpp"
#include "tests/fakes/equipes_na_conta.hpp"
#include "tests/ui/acoes_lateral/apoio_acoes.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/ajustes/paginas_dos_ajustes.hpp"
#include "ui/navegador/pilha_de_paginas.hpp"
#include "ui/sessao_ssh_da_conta/sessao_ssh_da_conta.hpp"

namespace zerezi {
namespace {

using fakes::PedidoAoServico;
using fakes::RespostaDoServico;
using nlohmann::json;
using namespace std::chrono_literals;
using teste::achar;
using teste::textoDe;

const std::string kPemDaPagina = "-----BEGIN OPENSSH PRIVATE KEY-----\nb3BlbnNzaC1rZXktdjE\n-----END OPENSSH PRIVATE KEY-----";

class PaginaDeConexoes : public teste::AcoesTeste {
protected:
  void SetUp() override {
    AcoesTeste::SetUp();
    // Wide enough for the detail beside the list.
    gtk_window_resize(GTK_WINDOW(janela), 1400, 900);
    Projetos::instance().usar(*store);
    original = conexoes_page::escolhas();
    conexoes_page::escolhas().pasta = [this](GtkWidget*) -> base::Tarefa<std::optional<std::string>> {
      return [](std::optional<std::string> r) -> base::Tarefa<std::optional<std::string>> { co_return r; }(pastaEscolhida);
    };
    conexoes_page::escolhas().formularioSsh = [this](GtkWidget*, const Projeto* pre) -> base::Tarefa<bool> {
      formularios.push_back(pre ? pre->nome : "");
      return []() -> base::Tarefa<bool> { co_return false; }();
    };
    servico.responder("GET", "/ssh-nuvem/sessoes", RespostaDoServico{200, R"({"data":[]})"});
    servico.responder("GET", "/ssh-nuvem/chave", RespostaDoServico{200, "{}"});
    pasta = std::filesystem::temp_directory_path() / ("conexoes-" + std::to_string(::getpid()));
    std::filesystem::create_directories(pasta);

    local = registrar([&] {
      Projeto p;
      p.nome = "site";
      p.caminho = pasta.string();
      p.dono = Projetos::esteAparelho();
      return p;
    }());
    ssh = registrar([] {
      Projeto p;
      p.nome = "api";
      p.onde = OndeMora::ssh;
      p.host = "srv.example";
      p.usuario = "ana";
      p.porta = 2222;
      p.caminho = "/home/ana/api";
      p.dono = Projetos::esteAparelho();
      return p;
    }());
    rede = registrar([] {
      Projeto p;
      p.nome = "fotos";
      p.onde = OndeMora::rede;
      p.host = "192.168.0.9";
      p.porta = 8731;
      p.caminho = "/Fotos";
      p.dono = "notebook-da-bia";
      return p;
    }());
    base::rodar(store->setPastas({"Ideias"}));
  }
  void TearDown() override {
    if (pagina) gtk_widget_destroy(pagina);
    pagina = nullptr;
    teste::girar(30ms);
    conexoes_page::escolhas() = original;
    Navegador::definirRaiz(nullptr);
    if (janelaDaPilha) gtk_widget_destroy(janelaDaPilha);
    pilha.reset();
    std::filesystem::remove_all(pasta);
    Projetos::instance().usar(*store);
    AcoesTeste::TearDown();
  }

  Projeto registrar(Projeto p) {
    base::rodar(Projetos::instance().registrarSemAbrir(p));
    return *Projetos::instance().porNome(p.nome);
  }
  void entrar() {
    entrarNaConta();
    ZuAccount conta;
    conta.id = "conta-1";
    sincronizacaoDaConta(*estado).conta = conta;
  }
  void abrirPagina(bool embutida = false) {
    pagina = ConexoesPage(*estado, embutida);
    gtk_box_pack_start(GTK_BOX(lateral), pagina, TRUE, TRUE, 0);
    gtk_widget_show_all(janela);
    teste::girar(30ms);
  }
  static std::string idDe(const Projeto& p) { return idDeLugarDoProjeto(p.identidadeNoCatalogo()); }
  GtkWidget* linhaDe(const std::string& id) { return achar(pagina, "lugar-" + id); }
  // Opens the place's detail and answers it.
  GtkWidget* abrirLugar(const std::string& id) {
    aberto = id;
    // The list may be drawn again between finding a row and choosing it.
    EXPECT_TRUE(teste::esperarAte([&] {
      GtkWidget* l = linhaDe(id);
      if (l && gtk_widget_get_parent(l)) g_signal_emit_by_name(gtk_widget_get_parent(l), "row-activated", l);
      return detalhe() != nullptr;
    })) << id;
    return detalhe();
  }
  GtkWidget* detalhe() { return achar(pagina, aberto); }
  std::string informacao(const std::string& rotulo) {
    GtkWidget* linha = achar(detalhe(), "informacao-" + rotulo);
    if (!linha) return "";
    auto rotulos = rotulosDe(linha);
    return rotulos.size() == 2 ? rotulos[1] : "";
  }
  static std::vector<std::string> rotulosDe(GtkWidget* raiz) {
    std::vector<std::string> r;
    for (GtkWidget* w : teste::todos(raiz, [](GtkWidget* x) { return GTK_IS_LABEL(x); })) r.push_back(textoDe(w));
    return r;
  }
  std::string rotuloDoBotao(const char* nome) {
    GtkWidget* b = achar(detalhe(), nome);
    return b ? gtk_button_get_label(GTK_BUTTON(b)) : "";
  }
  void clicar(const char* nome) {
    GtkWidget* b = achar(detalhe(), nome);
    ASSERT_NE(b, nullptr) << nome;
    gtk_button_clicked(GTK_BUTTON(b));
  }
  // Picks `valor` from the place's row menu.
  void doMenu(const std::string& id, const std::string& valor) {
    // The list is filled after the page is shown.
    GtkWidget* l = nullptr;
    ASSERT_TRUE(teste::esperarAte([&] { return (l = linhaDe(id)) != nullptr; })) << id;
    gtk_button_clicked(GTK_BUTTON(achar(l, "lugar-mais")));
    escolher("menu-com-secoes", "acao-" + valor);
  }
  std::vector<PedidoAoServico> pedidosEm(const std::string& caminho) const {
    std::vector<PedidoAoServico> r;
    for (const auto& p : servico.pedidos())
      if (p.caminho == caminho) r.push_back(p);
    return r;
  }
  std::string donoDe(const std::string& nome) { return Projetos::instance().porNome(nome)->dono; }
  static GtkWidget* painelDaNuvem() { return teste::janelaChamada("host-nuvem-painel"); }

  conexoes_page::Escolhas original;
  std::string aberto;
  std::optional<std::string> pastaEscolhida;
  std::vector<std::string> formularios;
  std::filesystem::path pasta;
  Projeto local, ssh, rede;
  GtkWidget* pagina = nullptr;
  GtkWidget* janelaDaPilha = nullptr;
  std::unique_ptr<PilhaDePaginas> pilha;
};

TEST_F(PaginaDeConexoes, OnePlaceOfEachKindWithItsStateOwnerAndDetail) {
  abrirPagina();
  struct Caso {
    std::string id;
    std::string segundaLinha;
    std::string estado;
    std::string tipo;
    std::string dono;
    bool comConexao;
    const char* nota;
  };
  const std::vector<Caso> casos = {
      {idDe(local), pasta.string(), "Não verificado", "Projeto", "Este computador", false,
       "Sem cerca local adicional. As permissões do sistema continuam valendo."},
      {idDe(ssh), "ana@srv.example:2222", "Desconectado", "Servidor SSH", "Este computador", true,
       "O acesso remoto segue as permissões do host. A cerca local não autoriza pastas no servidor."},
      {idDe(rede), "/Fotos", "Não verificado", "Compartilhada", "notebook-da-bia", false,
       "O acesso remoto segue as permissões do host. A cerca local não autoriza pastas no servidor."},
      {idDeLugarDaPasta("Ideias"), "Pasta de conversas", "Não verificado", "Pasta", "", false,
       "Sem cerca local adicional. As permissões do sistema continuam valendo."},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.id);
    ASSERT_NE(abrirLugar(c.id), nullptr);
    EXPECT_EQ(textoDe(achar(linhaDe(c.id), "lugar-detalhe")), c.segundaLinha);
    EXPECT_EQ(textoDe(achar(detalhe(), "detalhe-estado")), c.estado);
    EXPECT_EQ(informacao("Tipo"), c.tipo);
    EXPECT_EQ(textoDe(achar(detalhe(), "detalhe-dono")), c.dono);
    EXPECT_EQ(textoDe(achar(detalhe(), "detalhe-nota-das-pastas")), c.nota);
    EXPECT_EQ(achar(detalhe(), "detalhe-conectar") != nullptr, c.comConexao);
    EXPECT_EQ(achar(detalhe(), "detalhe-nuvem") != nullptr, c.comConexao);
    EXPECT_EQ(rotuloDoBotao("detalhe-conversa"), "Nova conversa");
    // Nothing connected here: no terminal to open.
    EXPECT_EQ(achar(detalhe(), "detalhe-terminal"), nullptr);
  }
  ASSERT_NE(abrirLugar(idDe(ssh)), nullptr);
  EXPECT_EQ(rotuloDoBotao("detalhe-conectar"), "Conectar");
  EXPECT_EQ(rotuloDoBotao("detalhe-nuvem"), "Zerezi segura na nuvem");
  EXPECT_EQ(informacao("Autenticação"), "Senha ou chave protegida");
  EXPECT_EQ(informacao("Último handshake"), "Não disponível");
}

// The long-tasks tab lists the missions of the place's conversations, with
// the state in words, follows the missions file while the detail stays open,
// and a tap opens the mission's conversation.
TEST_F(PaginaDeConexoes, LongTasksOfAPlaceFollowTheMissionsWhileTheDetailIsOpen) {
  const std::string pastaDasMissoes = (pasta / "missoes").string();
  std::filesystem::create_directories(pastaDasMissoes);
  auto& missoes = MissoesLongas::instance();
  missoes.definirPastaParaTestes(pastaDasMissoes);
  struct Soltar {
    ~Soltar() {
      base::rodar(MissoesLongas::instance().salvamentoPendente());
      MissoesLongas::instance().definirPastaParaTestes({});
    }
  } soltar;
  const auto deploy = gravarConversaComMensagem("Deploy", 3000, "site");
  const auto testes = gravarConversaComMensagem("Testes", 2000, "site");
  const auto alheia = gravarConversaComMensagem("Alheia", 2500, "site");
  const auto daApi = gravarConversaComMensagem("Da API", 1000, "api");
  recarregar();
  auto missao = [](const zerezi::Conversation& c, const char* pedido, const char* estado, const std::string& projeto,
                   std::int64_t quando) {
    return json{{"id", "ml-" + c.id()}, {"conversa_id", c.id()}, {"pedido", pedido}, {"estado", estado},
                {"projeto_id", projeto}, {"iniciada_em", quando}, {"atualizada_em", quando}};
  };
  auto gravar = [&](json lista) {
    teste::escreverArquivo(missoes.caminhoDoArquivo(),
                           json{{"versao", 2}, {"missoes", lista}, {"regressoes", json::array()}}.dump());
    base::rodar(missoes.carregar());
  };
  gravar(json::array({missao(deploy, "Suba o servidor", "ativa", local.identidadeEstavel(), 30),
                      missao(testes, "Rode os testes", "aguardandoRede", "legado:site", 20),
                      // Its conversation is the place's, its project another one.
                      missao(alheia, "De outro projeto", "ativa", "outro-projeto", 25),
                      missao(daApi, "Da outra pasta", "concluida", "", 10)}));
  abrirPagina();
  ASSERT_NE(abrirLugar(idDe(local)), nullptr);
  gtk_button_clicked(GTK_BUTTON(achar(detalhe(), "detalhe-aba-2")));
  auto linhas = [&] {
    std::vector<std::string> r;
    for (int i = 0;; ++i) {
      GtkWidget* a = achar(detalhe(), "atividade-" + std::to_string(i));
      if (!a) return r;
      const auto rotulos = rotulosDe(a);
      r.push_back(rotulos.size() == 2 ? rotulos[0] + " | " + rotulos[1] : "?");
    }
  };
  EXPECT_EQ(linhas(),
            (std::vector<std::string>{"Suba o servidor | Em andamento", "Rode os testes | Tarefa aguardando"}));
  EXPECT_EQ(textoDe(achar(linhaDe(idDe(local)), "lugar-contas")), "3/2") << "the row counts them too";

  struct Caso {
    const char* estado;
    const char* subtitulo;
  };
  for (const Caso& c : {Caso{"concluida", "Concluída"}, Caso{"pausada", "Pausada"}, Caso{"parada", "Parada"},
                        Caso{"limiteAtingido", "Limite atingido"}}) {
    SCOPED_TRACE(c.estado);
    gravar(json::array({missao(deploy, "Suba o servidor", c.estado, "", 40)}));
    const std::vector<std::string> esperado{std::string("Suba o servidor | ") + c.subtitulo};
    EXPECT_TRUE(teste::esperarAte([&] { return linhas() == esperado; })) << (linhas().empty() ? "" : linhas()[0]);
  }
  EXPECT_NE(achar(detalhe(), "conteudo-detalhe-2"), nullptr) << "the tab stays while the data changes";

  gtk_button_clicked(GTK_BUTTON(achar(detalhe(), "atividade-0")));
  EXPECT_TRUE(teste::esperarAte([&] {
    const auto& aberta = nucleo(*estado).current;
    return aberta && aberta->id() == deploy.id();
  }));

  gravar(json::array());
  EXPECT_TRUE(teste::esperarAte([&] { return achar(detalhe(), "detalhe-vazio") != nullptr; }));
}

TEST_F(PaginaDeConexoes, TheRailPageHasABarAndTheSettingsOneItsOwnHeading) {
  instalarPaginaDeConexoes();
  for (bool embutida : {false, true}) {
    SCOPED_TRACE(embutida);
    GtkWidget* p = PaginasDosAjustes::criar("ssh", *estado, embutida);
    ASSERT_NE(p, nullptr);
    g_object_ref_sink(p);
    EXPECT_EQ(textoDe(achar(p, "conexoes-titulo")), "Conexões");
    EXPECT_EQ(achar(p, "conexoes-barra") != nullptr, !embutida);
    EXPECT_NE(achar(p, "central-de-lugares"), nullptr);
    gtk_widget_destroy(p);
    g_object_unref(p);
  }
}

TEST_F(PaginaDeConexoes, HandingOverWarnsFirstSendsNothingOnCancelAndTakingBackReleasesIt) {
  entrar();
  abrirPagina();
  ASSERT_NE(abrirLugar(idDe(ssh)), nullptr);
  clicar("detalhe-nuvem");
  ASSERT_TRUE(teste::esperarAte([&] { return painelDaNuvem() != nullptr; }));
  EXPECT_NE(textoDe(achar(painelDaNuvem(), "host-nuvem-privacidade")).find("Todos os aparelhos"), std::string::npos);
  EXPECT_EQ(textoDe(achar(painelDaNuvem(), "host-nuvem-conexao")), "ana@srv.example:2222");
  // Shown, not yet confirmed: nothing has gone out.
  EXPECT_TRUE(pedidosEm("/ssh-nuvem/ligar").empty());
  gtk_button_clicked(GTK_BUTTON(achar(painelDaNuvem(), "host-nuvem-cancelar")));
  ASSERT_TRUE(teste::esperarAte([&] { return painelDaNuvem() == nullptr; }));
  teste::girar(50ms);
  EXPECT_TRUE(pedidosEm("/ssh-nuvem/ligar").empty());
  EXPECT_EQ(donoDe("api"), Projetos::esteAparelho());

  servico.responder("POST", "/ssh-nuvem/ligar", RespostaDoServico{200, "{}"});
  clicar("detalhe-nuvem");
  ASSERT_TRUE(teste::esperarAte([&] { return painelDaNuvem() != nullptr; }));
  gtk_entry_set_text(GTK_ENTRY(achar(painelDaNuvem(), "host-nuvem-chave")), kPemDaPagina.c_str());
  // The service now reports the session it holds.
  json sessao = {{"conexao_id", ssh.referenciaCofreSsh()}, {"host", "srv.example"}, {"usuario", "ana"},
                 {"porta", 2222}, {"estado", "ligada"}};
  servico.responder("GET", "/ssh-nuvem/sessoes", RespostaDoServico{200, json{{"data", json::array({sessao})}}.dump()});
  gtk_button_clicked(GTK_BUTTON(achar(painelDaNuvem(), "host-nuvem-ativar")));
  ASSERT_TRUE(teste::esperarAte([&] { return pedidosEm("/ssh-nuvem/ligar").size() == 1; }));
  EXPECT_EQ(json::parse(pedidosEm("/ssh-nuvem/ligar")[0].corpo)["chave_pem"], kPemDaPagina);
  ASSERT_TRUE(teste::esperarAte([&] { return rotuloDoBotao("detalhe-nuvem") == "Tirar da nuvem"; }));
  EXPECT_EQ(donoDe("api"), "zerezi");
  EXPECT_TRUE(teste::esperarAte([&] { return avisou("Pronto: a nuvem segura esta conexão."); }));
  EXPECT_EQ(textoDe(achar(detalhe(), "detalhe-dono")), "Nuvem do Zerezi");
  EXPECT_TRUE(teste::esperarAte([&] { return textoDe(achar(detalhe(), "detalhe-estado")) == "Conectado"; }));

  servico.responder("POST", "/ssh-nuvem/desligar", RespostaDoServico{200, "{}"});
  servico.responder("GET", "/ssh-nuvem/sessoes", RespostaDoServico{200, R"({"data":[]})"});
  clicar("detalhe-nuvem");
  ASSERT_TRUE(teste::esperarAte([&] { return rotuloDoBotao("detalhe-nuvem") == "Zerezi segura na nuvem"; }));
  ASSERT_EQ(pedidosEm("/ssh-nuvem/desligar").size(), 1u);
  EXPECT_EQ(json::parse(pedidosEm("/ssh-nuvem/desligar")[0].corpo)["conexao_id"], ssh.referenciaCofreSsh());
  EXPECT_EQ(donoDe("api"), Projetos::esteAparelho());
  EXPECT_TRUE(teste::esperarAte([&] { return avisou("A conexão voltou a ser deste aparelho, e a chave saiu do servidor."); }));
}

TEST_F(PaginaDeConexoes, AHeldPlaceOpensTheCloudTerminalAndDisconnectingTakesItOutOfTheCloud) {
  entrar();
  servico.abrirTerminalDaNuvem();
  janelaDaPilha = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  pilha = std::make_unique<PilhaDePaginas>();
  gtk_container_add(GTK_CONTAINER(janelaDaPilha), pilha->widget());
  pilha->empilhar(gtk_label_new("inicio"));
  gtk_widget_show_all(janelaDaPilha);
  Navegador::definirRaiz(pilha.get());
  Projeto p = ssh;
  p.dono = "zerezi";
  ssh = registrar(p);
  json sessao = {{"conexao_id", "sessao-7"}, {"host", "srv.example"}, {"usuario", "ana"}, {"porta", 2222},
                 {"estado", "ligada"}};
  // Both ids point at the project, so the reference is not ambiguous.
  json porReferencia = sessao;
  porReferencia["conexao_id"] = ssh.referenciaCofreSsh();
  servico.responder("GET", "/ssh-nuvem/sessoes", RespostaDoServico{200, json{{"data", json::array({porReferencia})}}.dump()});
  abrirPagina();
  ASSERT_NE(abrirLugar(idDe(ssh)), nullptr);
  ASSERT_TRUE(teste::esperarAte([&] { return textoDe(achar(detalhe(), "detalhe-estado")) == "Conectado"; }));
  // Held by the cloud, its terminal is the cloud's.
  EXPECT_EQ(rotuloDoBotao("detalhe-conectar"), "Desconectar");
  clicar("detalhe-terminal");
  ASSERT_TRUE(teste::esperarAte([&] { return pilha->quantidade() == 2u; }));
  EXPECT_NE(achar(pilha->widget(), "sessao-ssh-da-conta"), nullptr);
  ASSERT_TRUE(teste::esperarAte([&] { return !servico.quadrosDoTerminalDaNuvem().empty(); }));
  EXPECT_EQ(json::parse(servico.quadrosDoTerminalDaNuvem().front().texto)["conexao_id"], ssh.referenciaCofreSsh());
  // No local SSH connection was asked for.
  EXPECT_TRUE(formularios.empty());
  pilha->desempilhar();

  servico.responder("POST", "/ssh-nuvem/desligar", RespostaDoServico{200, "{}"});
  clicar("detalhe-conectar");
  ASSERT_TRUE(teste::esperarAte([&] { return pedidosEm("/ssh-nuvem/desligar").size() == 1; }));
  EXPECT_TRUE(teste::esperarAte([&] { return donoDe("api") == Projetos::esteAparelho(); }));
  EXPECT_TRUE(formularios.empty());
}

TEST_F(PaginaDeConexoes, PlaceActionsChangeTheRegistryOrRefuseInThePersonsWords) {
  abrirPagina();
  // Rename: the nickname shows as the title; an empty one clears it.
  doMenu(idDe(ssh), "renomear");
  responder("renomear-conexao", "confirmar", "Produção");
  ASSERT_TRUE(teste::esperarAte([&] { return Projetos::instance().porNome("api")->apelido == "Produção"; }));
  doMenu(idDe(ssh), "renomear");
  responder("renomear-conexao", "confirmar", "  ");
  ASSERT_TRUE(teste::esperarAte([&] { return Projetos::instance().porNome("api")->apelido.empty(); }));

  // Edit and duplicate open the SSH form filled from the place.
  doMenu(idDe(ssh), "editar");
  doMenu(idDe(ssh), "duplicar");
  EXPECT_EQ(formularios, (std::vector<std::string>{"api", "api"}));

  // A folder of another device takes no new conversation from here.
  Projeto alheio = local;
  alheio.dono = "outro-pc";
  const Projeto outro = registrar(alheio);
  ASSERT_NE(abrirLugar(idDe(outro)), nullptr);
  clicar("detalhe-conversa");
  EXPECT_TRUE(teste::esperarAte([&] { return avisou("Esta pasta pertence a outro aparelho."); }));

  // Removing asks first; "Cancelar" keeps it and its stored password.
  base::rodar(store->writeSshPassword("srv.example", 2222, "ana", "s3nha"));
  doMenu(idDe(ssh), "remover");
  responder("excluir-conexao", "cancelar");
  EXPECT_TRUE(Projetos::instance().porNome("api"));
  EXPECT_EQ(base::rodar(store->readSshPassword("srv.example", 2222, "ana")), "s3nha");
  doMenu(idDe(ssh), "remover");
  responder("excluir-conexao", "excluir");
  ASSERT_TRUE(teste::esperarAte([&] { return !Projetos::instance().porNome("api"); }));
  ASSERT_TRUE(teste::esperarAte([&] { return linhaDe(idDe(ssh)) == nullptr; }));
  EXPECT_EQ(base::rodar(store->readSshPassword("srv.example", 2222, "ana")), std::nullopt);
}

TEST_F(PaginaDeConexoes, RemovingAHeldConnectionWhoseReleaseFailsKeepsItAndItsPassword) {
  entrar();
  Projeto p = ssh;
  p.dono = "zerezi";
  ssh = registrar(p);
  base::rodar(store->writeSshPassword("srv.example", 2222, "ana", "s3nha"));
  json sessao = {{"conexao_id", ssh.referenciaCofreSsh()}, {"host", "srv.example"}, {"usuario", "ana"},
                 {"porta", 2222}, {"estado", "ligada"}};
  servico.responder("GET", "/ssh-nuvem/sessoes", RespostaDoServico{200, json{{"data", json::array({sessao})}}.dump()});
  servico.responder("POST", "/ssh-nuvem/desligar", RespostaDoServico{500, R"({"error":"quebrou"})"});
  abrirPagina();
  ASSERT_NE(abrirLugar(idDe(ssh)), nullptr);
  ASSERT_TRUE(teste::esperarAte([&] { return textoDe(achar(detalhe(), "detalhe-estado")) == "Conectado"; }));
  doMenu(idDe(ssh), "remover");
  responder("excluir-conexao", "excluir");
  ASSERT_TRUE(teste::esperarAte([&] { return pedidosEm("/ssh-nuvem/desligar").size() == 1; }));
  EXPECT_TRUE(teste::esperarAte([&] { return avisou("Não foi possível concluir a ação. Tente novamente."); }));
  // Quiet: the take-out's own notice is not shown.
  EXPECT_FALSE(avisou("Não foi possível conectar. Revise a configuração."));
  EXPECT_EQ(donoDe("api"), "zerezi");
  EXPECT_EQ(base::rodar(store->readSshPassword("srv.example", 2222, "ana")), "s3nha");
}

TEST_F(PaginaDeConexoes, OpeningAFolderRegistersItAndCancellingChangesNothing) {
  abrirPagina();
  struct Caso {
    std::optional<std::string> escolhida;
    std::optional<std::string> nome;
  };
  const std::vector<Caso> casos = {
      {std::nullopt, std::nullopt},
      {"/srv/dados/relatorios", "relatorios"},
      {"semBarra", "semBarra"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.escolhida.value_or("cancelou"));
    const std::size_t antes = Projetos::instance().conhecidos.size();
    pastaEscolhida = c.escolhida;
    gtk_button_clicked(GTK_BUTTON(achar(pagina, "central-adicionar")));
    escolher("menu-com-secoes", "adicionar-pasta");
    teste::girar(50ms);
    if (!c.nome) {
      EXPECT_EQ(Projetos::instance().conhecidos.size(), antes);
      continue;
    }
    ASSERT_TRUE(teste::esperarAte([&] { return Projetos::instance().porNome(*c.nome).has_value(); }));
    const Projeto p = *Projetos::instance().porNome(*c.nome);
    EXPECT_EQ(p.caminho, *c.escolhida);
    EXPECT_EQ(p.onde, OndeMora::local);
    EXPECT_EQ(p.dono, Projetos::esteAparelho());
    EXPECT_TRUE(teste::esperarAte([&] { return linhaDe(idDe(p)) != nullptr; }));
  }

  // A folder another device shares comes back paired from its panel.
  conexoes_page::escolhas().pastaDeOutroAparelho = [](GtkWidget*) -> base::Tarefa<std::optional<Projeto>> {
    Projeto p;
    p.nome = "musicas";
    p.onde = OndeMora::rede;
    p.host = "192.168.0.12";
    p.porta = 8731;
    p.caminho = "/Musicas";
    p.dono = "pc-da-sala";
    co_return p;
  };
  gtk_button_clicked(GTK_BUTTON(achar(pagina, "central-adicionar")));
  escolher("menu-com-secoes", "adicionar-compartilhada");
  ASSERT_TRUE(teste::esperarAte([&] { return Projetos::instance().porNome("musicas").has_value(); }));
  const Projeto lan = *Projetos::instance().porNome("musicas");
  EXPECT_EQ(lan.onde, OndeMora::rede);
  ASSERT_NE(abrirLugar(idDe(lan)), nullptr);
  EXPECT_EQ(informacao("Tipo"), "Compartilhada");
}

// A team member's computer lent to the team's AI rooms is one place per team
// and computer, asked for its availability through its first room when it
// is opened and again at each refresh; an account change takes it away.
TEST_F(PaginaDeConexoes, ATeamComputerIsListedWithItsRoomsAndAvailability) {
  fakes::EquipesNaConta equipes(servico);
  equipes.conta("chave-ana", "conta-1", "Ana", "ana@x.com");
  equipes.conta("chave-caio", "u-caio", "Caio", "caio@x.com");
  const std::string time = equipes.criarEquipe("conta-1", "Time");
  equipes.membro(time, "u-caio");
  const json noPc = {{"onde", "pc"}, {"host_id", "pc-caio"}, {"host_nome", "Caio"}, {"pc_disponivel", true}};
  const std::string primeira = equipes.criarSala(time, "ia", "Planilhas", "u-caio", {}, noPc);
  const std::string segunda = equipes.criarSala(time, "ia", "Relatórios", "u-caio", {}, noPc);
  // Neither a room in the cloud nor a chat room is a computer.
  equipes.criarSala(time, "ia", "Na nuvem", "u-caio");
  equipes.criarSala(time, "grupo", "Geral", "u-caio", {}, noPc);
  lerContaDoEstado();
  EquipeApi::usarChave([](std::string) -> base::Tarefa<std::string> { co_return "chave-ana"; });
  EquipeApi::esquecer();
  entrar();
  abrirPagina();

  const std::string pc = idDeLugarDoPcDaEquipe(time, "pc-caio");
  ASSERT_TRUE(teste::esperarAte([&] { return linhaDe(pc) != nullptr; }));
  EXPECT_EQ(textoDe(achar(linhaDe(pc), "lugar-titulo")), "PC de Caio");
  EXPECT_EQ(textoDe(achar(linhaDe(pc), "lugar-detalhe")), "IA compartilhada pela equipe");
  EXPECT_EQ(teste::todos(pagina, [](GtkWidget* x) {
              return std::string_view(gtk_widget_get_name(x)).starts_with("lugar-equipe-pc:");
            }).size(),
            1u)
      << "one place per team and computer";
  // Nothing is asked of a computer before it is opened.
  EXPECT_TRUE(pedidosEm("/zu/equipe/sala/" + primeira).empty() && pedidosEm("/zu/equipe/sala/" + segunda).empty());

  // Opening the place asks its computer (once here: each opening asks).
  aberto = pc;
  g_signal_emit_by_name(gtk_widget_get_parent(linhaDe(pc)), "row-activated", linhaDe(pc));
  ASSERT_TRUE(teste::esperarAte([&] { return detalhe() != nullptr; }));
  ASSERT_TRUE(teste::esperarAte([&] { return textoDe(achar(detalhe(), "detalhe-estado")) == "Conectado"; }));
  auto pedidosDaSala = pedidosEm("/zu/equipe/sala/" + primeira);
  for (const auto& p : pedidosEm("/zu/equipe/sala/" + segunda)) pedidosDaSala.push_back(p);
  ASSERT_EQ(pedidosDaSala.size(), 1u) << "asked through one of its rooms only";
  EXPECT_NE(pedidosDaSala[0].consulta.find("limite=1"), std::string::npos);
  EXPECT_EQ(informacao("Tipo"), "Compartilhada");
  EXPECT_EQ(rotuloDoBotao("detalhe-conversa"), "Abrir conversa compartilhada");
  gtk_button_clicked(GTK_BUTTON(achar(detalhe(), "detalhe-aba-1")));
  std::vector<std::string> textos = rotulosDe(achar(detalhe(), "conteudo-detalhe-1"));
  EXPECT_NE(std::find(textos.begin(), textos.end(), "Planilhas"), textos.end());
  EXPECT_NE(std::find(textos.begin(), textos.end(), "Relatórios"), textos.end());

  // The computer went away: the next refresh asks the open one again.
  for (const auto& sala : {primeira, segunda}) equipes.dadosDaSala(sala)["pc_disponivel"] = false;
  gtk_button_clicked(GTK_BUTTON(achar(pagina, "central-atualizar")));
  EXPECT_TRUE(teste::esperarAte([&] { return textoDe(achar(detalhe(), "detalhe-estado")) == "Desconectado"; }));

  // Signed out of the account: the team's computers go with it.
  sincronizacaoDaConta(*estado).conta.reset();
  nucleo(*estado).notifyListeners();
  EXPECT_TRUE(teste::esperarAte([&] { return linhaDe(pc) == nullptr; }));
  EquipeApi::usarChave({});
  EquipeApi::esquecer();
}

} // namespace
} // namespace zerezi
