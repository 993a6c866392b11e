// A coding turn whose model runs a shell command on a project: the command
// runs in the conversation's real terminal, the project is saved on a
// private ref before it, what it changed is captured after it, and the
// conversation's list undoes it. A folder outside git is told to the model.
#include <glib.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/checkpoints/checkpoints.hpp"
#include "core/checkpoints/comandos/lista_checkpoints_comandos.hpp"
#include "core/ferramentas/comando/rodar_comando.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/projetos/projetos.hpp"
#include "core/terminal/terminal.hpp"
#include "tests/app/ferramentas_do_turno/apoio_ferramentas.hpp"
#include "tests/comum/arquivos.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

fakes::RoteiroDaResposta comandoNoTurnoFinal() {
  return fakes::RoteiroDaResposta::emPedacos(fakes::formato::sseOpenAi(
      {fakes::formato::deltaOpenAi("Pronto."),
       json{{"choices", {{{"index", 0}, {"delta", json::object()}, {"finish_reason", "stop"}}}}}.dump()}));
}

class ComandosNoTurno : public teste::FerramentasTeste {
protected:
  void SetUp() override {
    FerramentasTeste::SetUp();
    zerezi::Projetos::instance().usar(*store);
    zerezi::registrarFerramentaDeComando();
    registradas.push_back("rodar_comando");
    zerezi::Permissoes::instance().aoPerguntar = [](zerezi::Capacidade, std::string) -> base::Tarefa<bool> {
      co_return true;
    };
  }
  void TearDown() override {
    base::rodar(zerezi::Terminais::instance().fecharTodos());
    zerezi::Permissoes::instance().aoPerguntar = {};
    FerramentasTeste::TearDown();
  }

  // A project at `pasta` for the conversation, as the registry holds it.
  zerezi::Projeto usarProjeto(const std::string& pasta) {
    zerezi::Projeto p;
    p.nome = fs::path(pasta).filename().string();
    p.caminho = pasta;
    base::rodar(zerezi::Projetos::instance().abrir(p));
    conversa.projeto = p.nome;
    conversa.codigo = true;
    base::rodar(db->upsertConversation(conversa));
    // The policy is the open project's.
    base::rodar(zerezi::Permissoes::instance().aplicar(zerezi::Politica::solicitar));
    return zerezi::Projetos::instance().porNome(p.nome).value_or(p);
  }

  // The model runs `comando` once; answers the tool result it was sent.
  std::string rodarNoTurno(const json& args) {
    provedor.responderEmSequencia("POST", "/v1/chat/completions",
                                  {chamadas({{"c1", "rodar_comando", args}}), comandoNoTurnoFinal()});
    zerezi::ProviderProfile p("p-comando");
    p.kind = zerezi::ProviderKind::openai;
    p.baseUrl = provedor.endereco() + "/v1";
    p.model = "gpt-x";
    auto& s = preparar();
    auto e = entrada();
    e.perfil = p;
    e.modelo = "gpt-x";
    EXPECT_EQ(escutar(s, std::move(e)), "");
    motorDeTurnos(*estado)._sessaoDe(conversa.id()).gerando = false;
    std::string texto;
    for (const auto& pedido : provedor.pedidos()) {
      const json corpo = json::parse(pedido.corpo);
      for (const auto& m : corpo["messages"])
        if (m.value("role", "") == "tool") texto = m.value("content", "");
    }
    return texto;
  }
};

TEST_F(ComandosNoTurno, OComandoDoModeloNumProjetoGitViraUmCheckpointQueAListaDaConversaDesfaz) {
  struct Caso {
    const char* nome;
    json extra;
  };
  // In the conversation's terminal. A command long enough to become a task the
  // call waits for is confirmed through the turn's own checkpoint instead
  // (TurnoDeCodigo.OQueUmComandoMudaEntraNoCheckpointDoTurnoEODesfazerDevolveCadaByte).
  const std::vector<Caso> casos{{"terminal", json::object()}};
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    const std::string repo = raiz_ + "/repo_" + caso.nome;
    fs::create_directories(repo);
    teste::saidaDoGit(repo, "init -q -b principal");
    teste::saidaDoGit(repo, "config user.email pessoa@exemplo.com");
    teste::saidaDoGit(repo, "config user.name Pessoa");
    teste::escreverArquivo(repo + "/a.txt", "alfa\n");
    teste::escreverArquivo(repo + "/e.txt", "apagar\n");
    teste::escreverArquivo(repo + "/pessoa.txt", "original\n");
    teste::saidaDoGit(repo, "add -A");
    teste::saidaDoGit(repo, "commit -q -m inicial");
    teste::escreverArquivo(repo + "/pessoa.txt", "mudança da pessoa\n");
    const std::string head = teste::saidaDoGit(repo, "rev-parse HEAD");
    const std::string ramo = teste::saidaDoGit(repo, "symbolic-ref HEAD");
    const std::string indice = teste::lerArquivo(repo + "/.git/index");
    const auto projeto = usarProjeto(repo);

    json args = caso.extra;
    args["comando"] = "printf 'IA\\n' > a.txt; rm e.txt; echo novo > novo.txt";
    const std::string resultado = rodarNoTurno(args);
    EXPECT_EQ(resultado.find("não está sob Git"), std::string::npos) << resultado;
    EXPECT_NE(teste::saidaDoGit(repo, "for-each-ref refs/zerezi/checkpoints"), "") << "the snapshot's private ref";

    const auto lista = base::rodar(zerezi::listarCheckpointsDeComandos(*store, projeto, conversa.id()));
    ASSERT_EQ(lista.size(), 1u);
    std::vector<std::string> caminhos = lista[0].caminhos;
    std::sort(caminhos.begin(), caminhos.end());
    EXPECT_EQ(caminhos, (std::vector<std::string>{repo + "/a.txt", repo + "/e.txt", repo + "/novo.txt"}));
    EXPECT_TRUE(lista[0].podeDesfazer);

    const auto desfeito =
        base::rodar(zerezi::desfazerCheckpointDeComando(*store, projeto, conversa.id(), lista[0].id));
    EXPECT_TRUE(desfeito.concluiu());
    EXPECT_EQ(teste::lerArquivo(repo + "/a.txt"), "alfa\n");
    EXPECT_EQ(teste::lerArquivo(repo + "/e.txt"), "apagar\n");
    EXPECT_FALSE(fs::exists(repo + "/novo.txt"));
    EXPECT_EQ(teste::lerArquivo(repo + "/pessoa.txt"), "mudança da pessoa\n");
    EXPECT_EQ(teste::saidaDoGit(repo, "rev-parse HEAD"), head);
    EXPECT_EQ(teste::saidaDoGit(repo, "symbolic-ref HEAD"), ramo);
    EXPECT_EQ(teste::lerArquivo(repo + "/.git/index"), indice);
    EXPECT_FALSE(base::rodar(zerezi::listarCheckpointsDeComandos(*store, projeto, conversa.id()))[0].podeDesfazer);
  }
}

TEST_F(ComandosNoTurno, NumaPastaForaDoGitOModeloESabeQueOComandoNaoTeraDesfazer) {
  const std::string solta = raiz_ + "/solta";
  fs::create_directories(solta);
  teste::escreverArquivo(solta + "/a.txt", "alfa\n");
  const auto projeto = usarProjeto(solta);
  const std::string resultado = rodarNoTurno(json{{"comando", "printf 'IA\\n' > a.txt"}});
  EXPECT_NE(resultado.find("[este projeto não está sob Git: o que ESTE comando mudar por fora das ferramentas não "
                           "terá desfazer]"),
            std::string::npos)
      << resultado;
  EXPECT_EQ(teste::lerArquivo(solta + "/a.txt"), "IA\n");
  EXPECT_TRUE(base::rodar(zerezi::listarCheckpointsDeComandos(*store, projeto, conversa.id())).empty());
}

} // namespace
