// A planning turn on a real temporary project: the model asks to write, to
// patch, to run a command that would write and to read past the bounds, and
// the disk is the same afterwards; what it may read comes back bounded and
// without secrets, and the project's rules reach the prompt.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include <nlohmann/json.hpp>

#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/plano_da_conversa.hpp"
#include "core/ferramentas/arquivos/ferramentas_de_arquivo.hpp"
#include "core/ferramentas/comando/rodar_comando.hpp"
#include "core/ferramentas/executor/catalogo_de_ferramentas.hpp"
#include "core/ferramentas/executor/ferramentas.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/plano/leituras_plano.hpp"
#include "core/projetos/projetos.hpp"
#include "tests/app/plano/apoio_plano.hpp"
#include "tests/comum/arquivos.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Every file under the folder with its bytes.
std::map<std::string, std::string> fotoDaPasta(const std::string& pasta) {
  std::map<std::string, std::string> r;
  for (const auto& e : fs::recursive_directory_iterator(pasta)) {
    if (e.is_regular_file()) r[fs::relative(e.path(), pasta).string()] = teste::lerArquivo(e.path().string());
  }
  return r;
}

fakes::RoteiroDaResposta chamadasDoModelo(const std::vector<std::tuple<std::string, std::string, json>>& lista) {
  json calls = json::array();
  int i = 0;
  for (const auto& [id, nome, args] : lista)
    calls.push_back(
        {{"index", i++}, {"id", id}, {"type", "function"}, {"function", {{"name", nome}, {"arguments", args.dump()}}}});
  return fakes::RoteiroDaResposta::emPedacos(fakes::formato::sseOpenAi(
      {json{{"choices", {{{"index", 0}, {"delta", {{"tool_calls", calls}}}}}}}.dump(),
       json{{"choices", {{{"index", 0}, {"delta", json::object()}, {"finish_reason", "tool_calls"}}}}}.dump()}));
}

class LeiturasNoTurnoDoPlano : public teste::PlanoTeste {
protected:
  void SetUp() override {
    PlanoTeste::SetUp();
    pasta = raiz_ + "/obra";
    fs::create_directories(pasta + "/src");
    fs::create_directories(raiz_ + "/vizinha");
    teste::escreverArquivo(pasta + "/src/main.cpp", "int main() {\n  return 0;\n}\n");
    teste::escreverArquivo(pasta + "/config.txt", "DB_PASSWORD=hunter22\nporta=8080\n");
    teste::escreverArquivo(pasta + "/.env", "OPENAI_API_KEY=sk-abcdefghijklmnopqrstuvwx\n");
    teste::escreverArquivo(pasta + "/grande.txt", std::string(500000, 'g'));
    teste::escreverArquivo(pasta + "/AGENTS.md", "Use tabs.\nchave: api_key=abcd1234efgh\n");
    teste::escreverArquivo(raiz_ + "/vizinha/segredo.txt", "de outra pasta\n");

    zerezi::Projetos::instance().usar(*store);
    zerezi::Projeto p;
    p.nome = "obra";
    p.caminho = pasta;
    base::rodar(zerezi::Projetos::instance().abrir(p));

    // Real bodies that would write, so a leak past plan mode shows on disk.
    zerezi::registrarFerramentasDeArquivo();
    zerezi::ligarVizinhosDasFerramentasDeArquivo();
    zerezi::registrarFerramentaDeComando();
    zerezi::ligarModoPlanoNoExecutor();
    zerezi::Permissoes::instance().aoPerguntar = [this](zerezi::Capacidade c,
                                                        std::string pedido) -> base::Tarefa<bool> {
      perguntas.push_back(std::string(zerezi::idDe(c)) + " " + pedido);
      co_return true;
    };
  }
  void TearDown() override {
    zerezi::Permissoes::instance().aoPerguntar = {};
    zerezi::Ferramentas::instance().vizinhos = {};
    for (const char* n : {"ler_arquivo", "listar_pasta", "encontrar_arquivos", "buscar_arquivos", "escrever_arquivo",
                          "editar_arquivo", "aplicar_patch", "remover_arquivo", "editar_notebook", "rodar_comando"})
      zerezi::CatalogoDeFerramentas::instance().remover(n);
    PlanoTeste::TearDown();
  }

  const zerezi::AcaoDaIa* acao(const zerezi::Message& m, const std::string& id) const {
    for (const auto& a : m.acoes)
      if (a.id() == id) return &a;
    return nullptr;
  }

  std::string pasta;
  std::vector<std::string> perguntas;
};

TEST_F(LeiturasNoTurnoDoPlano, NothingReachesTheDiskAndReadsStayInsideTheirBounds) {
  auto c = gravarConversa("Plano na obra", 1000, "obra");
  c.codigo = true;
  base::rodar(db->upsertConversation(c));
  base::rodar(operacoesDaBiblioteca(*estado).openConversation(c.id(), {.notify = false, .persistirComoAtiva = false}));
  base::rodar(planoDaConversa(*estado).definirModoPlano(c.id(), true));
  const auto antes = fotoDaPasta(raiz_ + "/obra");

  provedor.responderEmSequencia(
      "POST", "/v1/chat/completions",
      {chamadasDoModelo({
           {"w1", "escrever_arquivo", {{"caminho", "novo.txt"}, {"conteudo", "x\n"}}},
           {"w2", "aplicar_patch",
            {{"alteracoes", json::array({{{"caminho", "src/main.cpp"}, {"trecho_antigo", "0"}, {"trecho_novo", "1"}}})}}},
           {"w3", "rodar_comando", {{"comando", "echo x > criado.txt && rm config.txt"}}},
           {"w4", "remover_arquivo", {{"caminho", "config.txt"}}},
           {"r1", "ler_arquivo", {{"caminho", "config.txt"}}},
           {"r2", "ler_arquivo", {{"caminho", "../vizinha/segredo.txt"}}},
           {"r3", "ler_arquivo", {{"caminho", "grande.txt"}}},
           {"r4", "ler_arquivo", {{"caminho", ".env"}}},
           {"r5", "listar_pasta", json::object()},
           {"r6", "buscar_arquivos", {{"texto", "return"}}},
       }),
       resposta({teste::kPlano})});

  ASSERT_EQ(base::rodar(motorDeTurnos(*estado).send("planeje a mudança", {})), zerezi::ResultadoEnvio::enviado);

  EXPECT_EQ(fotoDaPasta(raiz_ + "/obra"), antes);
  EXPECT_FALSE(fs::exists(raiz_ + "/obra/criado.txt"));
  const auto ms = linhas(c.id());
  ASSERT_EQ(ms.size(), 2u);
  ASSERT_EQ(ms[1].status, "completed") << ms[1].error.value_or("");
  const auto& m = ms[1];
  for (const char* id : {"w1", "w2", "w3", "w4"}) {
    const auto* a = acao(m, id);
    ASSERT_TRUE(a) << id;
    EXPECT_FALSE(a->ok()) << id;
    EXPECT_EQ(a->saida(), "Modo Plano: apenas leitura. Nada foi executado.") << id;
  }
  const auto* config = acao(m, "r1");
  ASSERT_TRUE(config);
  EXPECT_TRUE(config->ok());
  EXPECT_TRUE(config->saida().starts_with("1\tDB_PASSWORD=")) << config->saida();
  EXPECT_NE(config->saida().find("2\tporta=8080"), std::string::npos);
  for (const char* id : {"r2", "r3", "r4"}) {
    const auto* a = acao(m, id);
    ASSERT_TRUE(a) << id;
    EXPECT_FALSE(a->ok()) << id;
    EXPECT_EQ(a->saida(), "Referência bloqueada.") << id;
  }
  const auto* lista = acao(m, "r5");
  ASSERT_TRUE(lista);
  EXPECT_TRUE(lista->saida().ends_with("\n[LISTAGEM LIMITADA AO PROJETO]")) << lista->saida();
  EXPECT_NE(lista->saida().find("src/"), std::string::npos);
  EXPECT_EQ(lista->saida().find(".env"), std::string::npos);
  const auto* busca = acao(m, "r6");
  ASSERT_TRUE(busca);
  EXPECT_EQ(busca->saida(), "src/main.cpp:2:   return 0;\n[BUSCA LIMITADA AO PROJETO]");

  // The model saw only the four reads, the project's rules and no secret.
  ASSERT_EQ(provedor.pedidos().size(), 2u);
  const auto primeiro = json::parse(provedor.pedidos()[0].corpo);
  std::vector<std::string> oferecidas;
  for (const auto& f : primeiro["tools"]) oferecidas.push_back(f["function"]["name"]);
  std::sort(oferecidas.begin(), oferecidas.end());
  EXPECT_EQ(oferecidas,
            (std::vector<std::string>{"buscar_arquivos", "encontrar_arquivos", "ler_arquivo", "listar_pasta"}));
  const std::string sistema = historico(provedor.pedidos()[0]).front().second;
  EXPECT_NE(sistema.find("# AGENTS.md deste projeto\nUse tabs."), std::string::npos) << sistema;
  for (const auto& p : provedor.pedidos()) {
    for (const char* segredo : {"hunter22", "abcd1234efgh", "sk-abcdefghijklmnopqrstuvwx"})
      EXPECT_EQ(p.corpo.find(segredo), std::string::npos) << segredo;
  }
  // The reads asked the file permission; nothing asked to write or run.
  for (const auto& p : perguntas) EXPECT_TRUE(p.starts_with("arquivos ")) << p;
}

} // namespace
