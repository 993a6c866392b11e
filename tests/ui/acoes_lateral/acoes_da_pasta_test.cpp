#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <filesystem>
#include <optional>

#include "app/estado/nucleo/familia.hpp"
#include "base/fluxo.hpp"
#include "core/projetos/projetos.hpp"
#include "core/terminal/terminal.hpp"
#include "data/banco/db.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/conversation.hpp"
#include "tests/comum/laco.hpp"
#include "tests/ui/acoes_lateral/apoio_acoes.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/moldura/acoes_da_lateral/acoes_da_lateral.hpp"
#include "ui/moldura/acoes_da_lateral/menu_da_pasta.hpp"
#include "ui/moldura/lateral/ganchos_da_lateral.hpp"

using namespace zerezi;
using namespace std::chrono_literals;
using teste::achar;

namespace {

class AcoesDaPasta : public teste::AcoesTeste {
protected:
  void SetUp() override {
    AcoesTeste::SetUp();
    Projetos::instance().usar(*store);
  }
  void pastas(const std::vector<std::string>& nomes) {
    base::rodar(store->setPastas(nomes));
    base::rodar(store->setOrdemPastas(nomes));
  }
  void abrirMenu(const std::string& pasta, bool noPonteiro = true) {
    int x = 0, y = 0;
    gdk_window_get_origin(gtk_widget_get_window(janela), &x, &y);
    GanchosDaLateral::instance().menuDaPasta(cabecalho, pasta, {noPonteiro, x + 20.0, y + 20.0});
  }
  void acao(const std::string& valor, const std::string& pasta) {
    base::disparar(acoes::acaoDaPasta(*estado, lateral, valor, pasta), "acao da pasta");
  }
  static Projeto servidorSsh() {
    Projeto p;
    p.nome = "servidor";
    p.onde = OndeMora::ssh;
    p.host = "h.exemplo";
    p.usuario = "eu";
    return p;
  }
  Projeto registrar(Projeto p) {
    base::rodar(Projetos::instance().registrarSemAbrir(p));
    return p;
  }
  std::optional<Conversation> lida(const std::string& id) { return base::rodar(db->getConversation(id)); }
};

TEST_F(AcoesDaPasta, APastaSimplesOfereceSoOQueLheCabeERenomeiaComSuasConversas) {
  pastas({"Notas"});
  auto c = gravarConversaComMensagem("Uma", 1000, "Notas");
  recarregar();
  int fichas = 0;
  GanchosDasAcoes::instance().fichaDaPasta = [&](GtkWidget*, const std::string& nome, const Projeto* p, int) {
    EXPECT_EQ(nome, "Notas");
    EXPECT_EQ(p, nullptr);
    ++fichas;
  };
  abrirMenu("Notas");
  GtkWidget* menu = esperarAberto("menu-com-secoes");
  ASSERT_NE(menu, nullptr);
  for (const char* v : {"detalhes", "renomear", "sincronizar", "excluir"})
    EXPECT_NE(achar(menu, std::string("menu-pasta-item-") + v), nullptr) << v;
  for (const char* v : {"abrir-pasta", "arquivos", "reconectar", "compartilhar", "remover-lista", "localizar"})
    EXPECT_EQ(achar(menu, std::string("menu-pasta-item-") + v), nullptr) << v;
  escolher("menu-com-secoes", "menu-pasta-item-detalhes");
  EXPECT_TRUE(teste::esperarAte([&] { return fichas == 1; }));

  abrirMenu("Notas");
  escolher("menu-com-secoes", "menu-pasta-item-renomear");
  GtkWidget* d = esperarAberto("dialogo-renomear-pasta");
  ASSERT_NE(d, nullptr);
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(achar(d, "dialogo-campo"))), "Notas");
  responder("dialogo-renomear-pasta", "confirmar", "  Ideias ");
  EXPECT_TRUE(teste::esperarAte([&] { return store->pastas() == std::vector<std::string>{"Ideias"}; }));
  EXPECT_EQ(lida(c.id())->projeto, "Ideias");
}

TEST_F(AcoesDaPasta, ODropdownDoCabecalhoTemTituloESubtitulos) {
  pastas({"Notas"});
  abrirMenu("Notas", false);
  GtkWidget* caixa = esperarAberto("menu-da-pasta");
  ASSERT_NE(caixa, nullptr);
  const auto textos = rotulos(caixa);
  for (const char* t : {"Notas", "Renomear pasta", "Ressincronizar", "Puxa pastas e projetos da sua conta de novo",
                        "Excluir pasta", "Só quando estiver vazia"})
    EXPECT_NE(std::find(textos.begin(), textos.end(), t), textos.end()) << t;
  gtk_button_clicked(GTK_BUTTON(achar(caixa, "menu-pasta-item-sincronizar")));
  EXPECT_TRUE(teste::esperarAte([&] { return avisou("Sincronizado."); }));
}

TEST_F(AcoesDaPasta, RenomearParaOMesmoNomeOuEmBrancoNaoMudaNada) {
  for (const char* resposta : {"Notas", "   ", ""}) {
    pastas({"Notas"});
    auto c = gravarConversaComMensagem("Uma", 1000, "Notas");
    recarregar();
    const auto antes = lida(c.id())->updatedAt;
    acao("renomear", "Notas");
    responder("dialogo-renomear-pasta", "confirmar", resposta);
    teste::girar(100ms);
    EXPECT_EQ(store->pastas(), std::vector<std::string>{"Notas"}) << resposta;
    EXPECT_EQ(lida(c.id())->updatedAt, antes) << resposta;
  }
}

TEST_F(AcoesDaPasta, ExcluirPerguntaConformeAsConversasDentro) {
  struct Caso {
    int conversas;
    const char* dialogo;
    const char* texto;
    const char* resposta;
    bool pastaFica;
    bool conversasFicam;
    const char* projetoDelas;
  };
  const std::vector<Caso> casos = {
      {0, "dialogo-excluir-pasta", "A pasta \"Notas\" está vazia e será removida.", "excluir", false, true, ""},
      {0, "dialogo-excluir-pasta", "A pasta \"Notas\" está vazia e será removida.", "cancelar", true, true, ""},
      {1, "dialogo-pasta-com-conversas", "\"Notas\" guarda 1 conversa. O que faço com elas?", "tirar", false, true,
       ""},
      {2, "dialogo-pasta-com-conversas", "\"Notas\" guarda 2 conversas. O que faço com elas?", "levar", false, false,
       ""},
      {2, "dialogo-pasta-com-conversas", "\"Notas\" guarda 2 conversas. O que faço com elas?", "cancelar", true, true,
       "Notas"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(std::string(caso.resposta) + " com " + std::to_string(caso.conversas));
    pastas({"Outra", "Notas"});
    base::rodar(store->setPastasApagadas({}));
    std::vector<std::string> ids;
    for (int i = 0; i < caso.conversas; ++i) ids.push_back(gravarConversaComMensagem("C", 1000 + i, "Notas").id());
    recarregar();
    acao("excluir", "Notas");
    EXPECT_EQ(textoDoDialogo(caso.dialogo), caso.texto);
    responder(caso.dialogo, caso.resposta);
    teste::girar(150ms);
    const auto lista = store->pastas();
    EXPECT_EQ(std::find(lista.begin(), lista.end(), "Notas") != lista.end(), caso.pastaFica);
    const auto ordem = store->ordemPastas();
    EXPECT_EQ(std::find(ordem.begin(), ordem.end(), "Notas") != ordem.end(), caso.pastaFica);
    EXPECT_EQ(store->pastasApagadas().contains("Notas"), !caso.pastaFica);
    for (const auto& id : ids) {
      auto c = lida(id);
      EXPECT_EQ(c.has_value(), caso.conversasFicam);
      if (c) {
        EXPECT_EQ(c->projeto, caso.projetoDelas);
      }
    }
    for (const auto& id : ids) base::rodar(db->deleteConversation(id));
  }
}

TEST_F(AcoesDaPasta, UmaConexaoSshNaoSeExcluiEExplicaPorque) {
  const Projeto p = registrar(servidorSsh());
  pastas({"servidor"});
  acao("excluir", "servidor");
  EXPECT_EQ(textoDoDialogo("dialogo-nao-da-para-excluir"),
            "Esta pasta é uma conexão. Para tirá-la daqui, exclua a conexão em Conexões remotas.");
  EXPECT_EQ(aberto("dialogo-nao-da-para-excluir") ? achar(aberto("dialogo-nao-da-para-excluir"),
                                                          "dialogo-botao-cancelar")
                                                    : nullptr,
            nullptr);
  responder("dialogo-nao-da-para-excluir", "entendi");
  teste::girar(50ms);
  EXPECT_EQ(store->pastas(), std::vector<std::string>{"servidor"});
}

TEST_F(AcoesDaPasta, AbrirAPastaNoGerenciadorDeArquivos) {
  const std::string existente = raiz_ + "/projeto";
  std::filesystem::create_directories(existente);
  struct Caso {
    std::string caminho;
    bool comeca;
    const char* aviso;
  };
  const std::vector<Caso> casos = {
      {existente, true, nullptr},
      {existente, false, "Não consegui abrir a pasta"},
      {raiz_ + "/sumiu", true, "Pasta não encontrada"},
  };
  for (const auto& caso : casos) {
    std::vector<std::vector<std::string>> chamadas;
    GanchosDasAcoes::instance().lancar = [&](const std::vector<std::string>& args) {
      chamadas.push_back(args);
      return caso.comeca;
    };
    Projeto p;
    p.nome = "app";
    p.caminho = caso.caminho;
    esconderTodos();
    acoes::abrirPastaNoSistema(lateral, p);
    teste::girar(30ms);
    if (caso.aviso) {
      EXPECT_TRUE(avisou(caso.aviso)) << caso.aviso;
    } else {
      ASSERT_EQ(chamadas.size(), 1u);
      EXPECT_EQ(chamadas[0], (std::vector<std::string>{"xdg-open", existente}));
    }
  }
}

TEST_F(AcoesDaPasta, RessincronizarAvisaQuandoTermina) {
  entrarNaConta();
  pastas({"Notas"});
  acao("sincronizar", "Notas");
  EXPECT_TRUE(teste::esperarAte([&] { return avisou("Sincronizado."); }));
}

TEST_F(AcoesDaPasta, UmaReconexaoQueFalhaDizOMotivoEOfereceSaida) {
  const Projeto p = registrar(servidorSsh());
  struct Caso {
    std::optional<TipoDaFalhaSsh> tipo;
    const char* motivo;
    const char* saida;
  };
  const std::vector<Caso> casos = {
      {TipoDaFalhaSsh::credencial, "Senha recusada", "Corrigir credencial"},
      {TipoDaFalhaSsh::passageira, "Tempo esgotado", "Tentar de novo"},
      {std::nullopt, "", "Tentar de novo"},
  };
  for (const auto& caso : casos) {
    std::optional<Servidor> pedido;
    GanchosDasAcoes::instance().conectarSsh = [&](GtkWidget*, Terminal& t, Servidor s) -> base::Tarefa<bool> {
      pedido = s;
      t.limparFalha();
      if (caso.tipo) t.registrarFalha(caso.motivo, *caso.tipo);
      EXPECT_TRUE(acoes::reconectando().contains("servidor"));
      co_return false;
    };
    esconderTodos();
    base::rodar(acoes::reconectarPasta(*estado, lateral, p));
    ASSERT_TRUE(pedido.has_value());
    EXPECT_EQ(pedido->host, "h.exemplo");
    EXPECT_EQ(pedido->apelido, "servidor");
    EXPECT_FALSE(pedido->chave.has_value());
    const std::string motivo = *caso.motivo ? caso.motivo : "Não consegui conectar e o servidor não disse por quê.";
    EXPECT_TRUE(avisou("Não consegui reconectar: " + motivo)) << motivo;
    EXPECT_TRUE(avisou(caso.saida)) << caso.saida;
    EXPECT_FALSE(acoes::reconectando().contains("servidor"));
  }
}

TEST_F(AcoesDaPasta, RenomearAConexaoGuardaOApelidoOuDizPorQueNao) {
  const Projeto p = registrar(servidorSsh());
  base::disparar(acoes::renomearConexao(lateral, p), "renomear conexao");
  GtkWidget* d = esperarAberto("dialogo-renomear-conexao");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(gtk_entry_get_max_length(GTK_ENTRY(achar(d, "dialogo-campo"))), 60);
  const auto textos = rotulos(d);
  EXPECT_NE(std::find(textos.begin(), textos.end(), "Em branco, volta a ser \"servidor\"."), textos.end());
  responder("dialogo-renomear-conexao", "confirmar", "  Casa ");
  EXPECT_TRUE(teste::esperarAte([&] { return Projetos::instance().porNome("servidor")->apelido == "Casa"; }));

  Projeto outro = p;
  outro.host = "sumiu.exemplo";
  base::disparar(acoes::renomearConexao(lateral, outro), "renomear conexao");
  responder("dialogo-renomear-conexao", "confirmar", "Nada");
  EXPECT_TRUE(teste::esperarAte([&] { return avisou("Não achei essa conexão para renomear."); }));
}

} // namespace
