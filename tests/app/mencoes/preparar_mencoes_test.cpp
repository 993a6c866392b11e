#include "app/chat/compositor/mencoes.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>

#include "app/estado/familias/lista_de_conversas.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "core/mencoes/contexto_mencionado.hpp"
#include "core/mencoes/mencoes_do_projeto.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/projetos/cache_sftp_da_conversa.hpp"
#include "core/projetos/projetos.hpp"
#include "core/terminal/terminal.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "tests/comum/arquivos.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/fakes/sftp_falso.hpp"

namespace zerezi {
namespace {

namespace fs = std::filesystem;

class PrepararMencoesSsh : public ClienteSsh {
public:
  bool aberto() const override { return true; }
  base::Tarefa<std::string> executar(std::string) override { co_return ""; }
  void fechar() override {}
};

class PrepararMencoes : public teste::EstadoTeste {
protected:
  void SetUp() override {
    EstadoTeste::SetUp();
    raiz = raiz_ + "/projeto";
    fs::create_directories(raiz + "/src");
    teste::escreverArquivo(raiz + "/src/app.cpp", "int somar(int a, int b) { return a + b; }\n");
    fs::create_symlink("/etc/hostname", raiz + "/src/fora.txt");
    Projeto p;
    p.nome = "proj";
    p.caminho = raiz;
    p.dono = Projetos::esteAparelho();
    Projetos::instance().atual = p;
    Permissoes::instance().aoPerguntar = [](Capacidade, std::string) -> base::Tarefa<bool> { co_return true; };
    conversa = gravarConversa("Aberta", 1, "proj");
  }
  void TearDown() override {
    Projetos::instance().atual.reset();
    Permissoes::instance().aoPerguntar = {};
    CacheSftpDaConversa::instance().abrirCanal = {};
    Terminal::definirAbridor(nullptr);
    base::rodar(Terminais::instance().fecharTodos());
    MencoesDoProjeto::_esquecerMapas();
    EstadoTeste::TearDown();
  }

  MencaoPrompt doProjeto(TipoMencao tipo, const std::string& caminho) {
    return {.tipo = tipo, .valor = caminho, .rotulo = caminho, .caminho = caminho, .simbolo = "", .raiz = raiz + "/"};
  }
  std::string falha(std::optional<Conversation> c, std::vector<MencaoPrompt> ms, std::vector<ContentPart> partes = {}) {
    try {
      base::rodar(prepararMencoes(*estado, std::move(c), std::move(partes), std::move(ms), "pergunta"));
      return "ok";
    } catch (const FalhaDasMencoes& e) {
      return e.what();
    }
  }

  std::string raiz;
  Conversation conversa{"", "", "", "", "", 0, 0};
};

TEST_F(PrepararMencoes, AFileOfTheProjectTravelsAsAMentionPartTheTurnReadsBack) {
  const auto partes =
      base::rodar(prepararMencoes(*estado, conversa, {}, {doProjeto(TipoMencao::arquivo, "src/app.cpp")}, "somar"));
  ASSERT_EQ(partes.size(), 1u);
  EXPECT_EQ(partes[0].type(), "mencao");
  EXPECT_EQ(partes[0].storage(), "local");
  EXPECT_FALSE(partes[0].sensitive());
  const auto j = nlohmann::json::parse(*partes[0].text());
  EXPECT_EQ(j["tipo"], "arquivo");
  EXPECT_EQ(j["rotulo"], "src/app.cpp");
  EXPECT_EQ(j["contexto"], "[arquivo: src/app.cpp]\n1: int somar(int a, int b) { return a + b; }\n2: \n");
  const std::string contexto = ContextoMencionado::lerContexto({partes[0].text()});
  EXPECT_NE(contexto.find("1: int somar"), std::string::npos);
}

TEST_F(PrepararMencoes, AFolderListsItsFiles) {
  for (int i = 0; i < 90; ++i) teste::escreverArquivo(raiz + "/src/f" + std::to_string(i) + ".txt", "x");
  const auto partes = base::rodar(prepararMencoes(*estado, conversa, {}, {doProjeto(TipoMencao::pasta, "src")}, ""));
  ASSERT_EQ(partes.size(), 1u);
  const std::string bloco = nlohmann::json::parse(*partes[0].text())["contexto"];
  EXPECT_EQ(std::count(bloco.begin(), bloco.end(), '\n'), 1 + 80);
  EXPECT_EQ(bloco.find("fora.txt"), std::string::npos);
}

TEST_F(PrepararMencoes, AnSshProjectsFileAndFolderComeThroughTheConversationsTerminal) {
  Projeto ssh = *Projetos::instance().atual;
  ssh.onde = OndeMora::ssh;
  ssh.host = "h";
  ssh.usuario = "u";
  ssh.porta = 22;
  Projetos::instance().atual = ssh;
  Terminal::definirAbridor([](PedidoDeConexaoSsh) -> base::Tarefa<std::unique_ptr<ClienteSsh>> {
    co_return std::make_unique<PrepararMencoesSsh>();
  });
  // The fake channel serves this computer's paths as the server's.
  CacheSftpDaConversa::instance().abrirCanal = [](ClienteSsh&) -> base::Tarefa<std::unique_ptr<ClienteSftp>> {
    co_return std::make_unique<fakes::SftpFalso>();
  };
  EXPECT_EQ(falha(conversa, {doProjeto(TipoMencao::arquivo, "src/app.cpp")}), "Não foi possível ler a referência.")
      << "no terminal connected for the conversation";

  base::rodar(Terminais::instance().de(conversa.id()).conectar(Servidor{"dev", "h", 22, "u", std::nullopt}));
  const auto partes = base::rodar(prepararMencoes(
      *estado, conversa, {}, {doProjeto(TipoMencao::arquivo, "src/app.cpp"), doProjeto(TipoMencao::pasta, "src")},
      "somar"));
  ASSERT_EQ(partes.size(), 2u);
  EXPECT_EQ(nlohmann::json::parse(*partes[0].text())["contexto"],
            "[arquivo: src/app.cpp]\n1: int somar(int a, int b) { return a + b; }\n2: \n");
  const std::string pasta = nlohmann::json::parse(*partes[1].text())["contexto"];
  EXPECT_NE(pasta.find("src/app.cpp"), std::string::npos) << pasta;
  EXPECT_EQ(pasta.find("fora.txt"), std::string::npos) << "a link is never followed: " << pasta;
  EXPECT_EQ(falha(conversa, {doProjeto(TipoMencao::arquivo, "src/fora.txt")}), "Não foi possível ler a referência.");
}

TEST_F(PrepararMencoes, Refusals) {
  EXPECT_EQ(falha(std::nullopt, {doProjeto(TipoMencao::arquivo, "src/app.cpp")}), "Selecione uma conversa.");
  Conversation deOutro = conversa;
  deOutro.conta = "outra@conta";
  EXPECT_EQ(falha(deOutro, {doProjeto(TipoMencao::arquivo, "src/app.cpp")}), "Referência bloqueada.");

  auto foraDaRaiz = doProjeto(TipoMencao::arquivo, "src/app.cpp");
  foraDaRaiz.raiz = "/outro";
  EXPECT_EQ(falha(conversa, {foraDaRaiz}), "Referência fora do projeto.");
  EXPECT_EQ(falha(conversa, {doProjeto(TipoMencao::arquivo, "../x")}), "Referência bloqueada.");
  EXPECT_EQ(falha(conversa, {doProjeto(TipoMencao::arquivo, "src/fora.txt")}), "Não foi possível ler a referência.");

  Conversation semProjeto = conversa;
  semProjeto.projeto = "";
  EXPECT_EQ(falha(semProjeto, {doProjeto(TipoMencao::arquivo, "src/app.cpp")}),
            "As menções de arquivos exigem um projeto neste aparelho.");

  // One unreadable mention fails the whole set.
  EXPECT_EQ(falha(conversa, {doProjeto(TipoMencao::arquivo, "src/app.cpp"), doProjeto(TipoMencao::arquivo, "nao.txt")}),
            "Não foi possível ler a referência.");

  EXPECT_EQ(falha(conversa, {{.tipo = TipoMencao::documento, .valor = "/x/doc.md", .rotulo = "doc.md"}}),
            "Referência bloqueada.");
  EXPECT_EQ(falha(conversa, {{.tipo = TipoMencao::url, .valor = "https://x.org/?q=1", .rotulo = "x"}}),
            "Referência bloqueada.");
}

TEST_F(PrepararMencoes, OtherConversationsOfTheSameAccountOnly) {
  const auto outra = gravarConversa("Outra", 2);
  for (int i = 0; i < 14; ++i)
    base::rodar(db->upsertMessage(Message("m" + std::to_string(i), outra.id(), i % 2 ? "assistant" : "user",
                                          {ContentPart::text("fala " + std::to_string(i))}, i + 10, i + 10)));
  base::rodar(db->upsertMessage(Message("s", outra.id(), "system", {ContentPart::text("sistema")}, 100, 100)));
  const auto partes = base::rodar(prepararMencoes(
      *estado, conversa, {}, {{.tipo = TipoMencao::conversa, .valor = outra.id(), .rotulo = "Outra"}}, ""));
  ASSERT_EQ(partes.size(), 1u);
  const std::string bloco = nlohmann::json::parse(*partes[0].text())["contexto"];
  EXPECT_EQ(bloco.find("fala 1\n"), std::string::npos);
  EXPECT_NE(bloco.find("1: user: fala 2\n"), std::string::npos);
  EXPECT_NE(bloco.find("12: assistant: fala 13\n"), std::string::npos);
  EXPECT_EQ(bloco.find("sistema"), std::string::npos);

  Conversation alheia(NucleoDoEstado::newId(), "alguem@else", "", "", "Alheia", 3, 3);
  base::rodar(db->upsertConversation(alheia));
  EXPECT_EQ(falha(conversa, {{.tipo = TipoMencao::conversa, .valor = alheia.id(), .rotulo = "Alheia"}}),
            "Referência bloqueada.");
}

TEST_F(PrepararMencoes, AnAttachedDocumentIsReadFromTheKnownParts) {
  teste::escreverArquivo(raiz_ + "/nota.md", "conteúdo da nota");
  ContentPart doc(ContentPart::Campos{.text = std::nullopt, .type = "doc", .path = raiz_ + "/nota.md"});
  const auto partes = base::rodar(prepararMencoes(
      *estado, conversa, {doc}, {{.tipo = TipoMencao::documento, .valor = raiz_ + "/nota.md", .rotulo = "nota.md"}}, ""));
  ASSERT_EQ(partes.size(), 1u);
  EXPECT_NE(nlohmann::json::parse(*partes[0].text())["contexto"].get<std::string>().find("conteúdo da nota"),
            std::string::npos);
}

} // namespace
} // namespace zerezi

namespace zerezi {
namespace {

TEST_F(PrepararMencoes, TheComposeBoxsOwnSources) {
  auto outra = gravarConversa("Outra", 2);
  auto fundo = gravarConversa("De fundo", 3);
  fundo.segundoPlano = true;
  Conversation alheia(NucleoDoEstado::newId(), "alguem@else", "", "", "Alheia", 4, 4);
  listaDeConversas(*estado).conversations = {conversa, outra, fundo, alheia};
  ContentPart doc(ContentPart::Campos{.text = std::nullopt, .type = "doc", .path = "/lib/relatorio.pdf"});
  ContentPart anexo(ContentPart::Campos{.text = std::nullopt, .type = "doc", .path = "/lib/x.md", .nome = "Notas.md"});
  std::vector<Message> mensagens{
      Message("a", conversa.id(), "user",
              {ContentPart::text("veja https://exemplo.org/guia, e https://x.org/?q=1 e http://a.b/c."), doc}, 1, 1)};
  std::vector<std::string> chaves;
  std::vector<std::string> rotulos;
  for (const auto& m : fontesDeMencoes(*estado, &conversa, mensagens, {anexo})) {
    chaves.push_back(m.chave());
    rotulos.push_back(m.rotulo);
  }
  EXPECT_EQ(chaves, (std::vector<std::string>{"conversa:" + outra.id(), "documento:/lib/relatorio.pdf",
                                              "documento:/lib/x.md", "url:https://exemplo.org/guia", "url:http://a.b/c"}));
  EXPECT_EQ(rotulos[1], "relatorio.pdf");
  EXPECT_EQ(rotulos[2], "Notas.md");
  EXPECT_TRUE(fontesDeMencoes(*estado, nullptr, mensagens, {anexo}).empty());
}

} // namespace
} // namespace zerezi
