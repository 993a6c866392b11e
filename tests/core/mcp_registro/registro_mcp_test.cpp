// The registry over a real settings file and an in-memory vault: saving,
// the account queue, the home copy, the connection test's undo and the
// account's list.
#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "core/mcp/mcp.hpp"
#include "data/preferencias/cofre_seguro.hpp"
#include "data/preferencias/store.hpp"
#include "tests/comum/servidores_mcp.hpp"
#include "tests/data/preferencias/apoio.hpp"

namespace {

using nlohmann::json;
using zerezi::EstadoMcp;
using zerezi::Mcp;
using zerezi::ServidorMcp;
using zerezi::Store;

class RegistroMcp : public ::testing::Test {
protected:
  void SetUp() override {
    store = std::make_unique<Store>(std::make_unique<teste::CofreNaMemoria>(cofre));
    base::rodar(store->init(pasta.caminho() + "/configuracoes.json"));
    base::rodar(store->setIdAparelho("aparelho-1"));
    mcp().usar(*store);
    mcp().gravarCopiaNaCasa = [this](std::string texto) { copias.push_back(std::move(texto)); };
    mcp().aoMudarFilaDaConta = [this]() -> base::Tarefa<void> {
      ++acordouSincronia;
      co_return;
    };
  }
  void TearDown() override {
    auto& m = mcp();
    m.servidores.clear();
    m.estados.clear();
    m.erros.clear();
    m.ferramentas.clear();
    m.canais.clear();
    m.gravarCopiaNaCasa = nullptr;
    m.aoMudarFilaDaConta = nullptr;
    m.soltar();
  }
  static Mcp& mcp() { return Mcp::instance(); }

  static ServidorMcp remoto(const std::string& slug, const std::string& token = "") {
    return teste::servidorMcpRemoto(slug, token);
  }
  static ServidorMcp porComando(const std::string& slug) { return teste::servidorMcpPorComando(slug); }
  std::vector<std::string> slugs() const {
    std::vector<std::string> r;
    for (const auto& s : mcp().servidores) r.push_back(s.slug());
    return r;
  }
  std::optional<std::string> segredoDe(const std::string& slug) const {
    auto it = cofre->segredos.find("mcp_token_" + Store::hash(slug));
    if (it == cofre->segredos.end()) return std::nullopt;
    return it->second;
  }
  json guardados() const { return json::parse(store->servidoresMcp().value_or("[]")); }
  std::vector<std::string> fila() const {
    std::vector<std::string> r;
    for (const auto& e : store->filaSyncMcp()) r.push_back(e.value("operacao", "") + " " + e.value("slug", ""));
    return r;
  }
  std::string bytesDoArquivo() {
    base::rodar(store->persistido());
    return teste::lerArquivo(pasta.caminho() + "/configuracoes.json");
  }

  teste::PastaTemporaria pasta;
  std::shared_ptr<teste::CofreNaMemoria::Estado> cofre = std::make_shared<teste::CofreNaMemoria::Estado>();
  std::unique_ptr<Store> store;
  std::vector<std::string> copias;
  int acordouSincronia = 0;
};

TEST_F(RegistroMcp, AddingMovesTheTokenIntoTheVaultAndASameSlugToTheEnd) {
  EXPECT_EQ(base::rodar(mcp().adicionar(remoto("docs", "segredo-1"))), std::nullopt);
  EXPECT_EQ(base::rodar(mcp().adicionar(remoto("wiki"))), std::nullopt);
  auto docs = remoto("docs", "segredo-2");
  docs.nome = "Docs novos";
  EXPECT_EQ(base::rodar(mcp().adicionar(docs)), std::nullopt);

  EXPECT_EQ(slugs(), (std::vector<std::string>{"wiki", "docs"}));
  EXPECT_EQ(mcp().servidores[1].nome, "Docs novos");
  EXPECT_EQ(mcp().servidores[1].token, "segredo-2");
  EXPECT_EQ(segredoDe("docs"), "segredo-2");
  EXPECT_EQ(guardados()[1]["token_no_cofre"], true);
  EXPECT_EQ(bytesDoArquivo().find("segredo"), std::string::npos);
  EXPECT_EQ(fila(), (std::vector<std::string>{"salvar wiki", "salvar docs"})) << "one entry per slug, latest last";
  EXPECT_EQ(acordouSincronia, 3);

  // Read back, the token comes from the vault's cache.
  base::rodar(mcp().carregar());
  ASSERT_EQ(slugs(), (std::vector<std::string>{"wiki", "docs"}));
  EXPECT_EQ(mcp().servidores[1].token, "segredo-2");
}

TEST_F(RegistroMcp, ARefusedAddressOrAnUnprotectedTokenChangesNothing) {
  auto http = remoto("http", "segredo");
  http.url = "http://10.0.0.5/mcp";
  EXPECT_EQ(base::rodar(mcp().adicionar(http)),
            "Com token, o endereço precisa ser https — em http o token atravessa a rede em texto puro e qualquer um "
            "no caminho o lê.");
  ServidorMcp semSlug = remoto("", "segredo");
  semSlug.nome = "(!!)";
  const std::string naoProtegeu = "Não foi possível proteger a credencial MCP no cofre seguro deste aparelho.";
  EXPECT_EQ(base::rodar(mcp().adicionar(semSlug)), naoProtegeu) << "the vault takes no token under an empty slug";
  cofre->indisponivel = true;
  EXPECT_EQ(base::rodar(mcp().adicionar(remoto("docs", "segredo"))), naoProtegeu);

  EXPECT_TRUE(mcp().servidores.empty());
  EXPECT_FALSE(store->servidoresMcp());
  EXPECT_TRUE(store->filaSyncMcp().empty());
  EXPECT_TRUE(copias.empty());
}

// The connection test fails: every server here is reached at a closed port,
// and its state is set to the failure in case nothing connects at all.
class TesteDeConexao : public RegistroMcp {
protected:
  static ServidorMcp inalcancavel(const std::string& slug, const std::string& token = "") {
    auto s = remoto(slug, token);
    s.url = "http://127.0.0.1:9/mcp";
    return s;
  }
  void falhara(const std::string& slug) {
    mcp().estados[slug] = EstadoMcp::erro;
    mcp().erros[slug] = "Exception: conexão recusada";
  }
};

TEST_F(TesteDeConexao, AFailedTestOfANewServerLeavesNoTraceButTheDeletion) {
  base::rodar(mcp().adicionar(remoto("outro")));
  falhara("novo");
  auto texto = base::rodar(mcp().adicionar(inalcancavel("novo", "segredo"), true));

  ASSERT_TRUE(texto);
  EXPECT_FALSE(texto->empty());
  EXPECT_FALSE(texto->starts_with("Exception:")) << *texto;
  EXPECT_EQ(slugs(), (std::vector<std::string>{"outro"}));
  EXPECT_FALSE(segredoDe("novo"));
  EXPECT_FALSE(mcp().estados.contains("novo"));
  EXPECT_FALSE(mcp().erros.contains("novo"));
  EXPECT_EQ(fila(), (std::vector<std::string>{"salvar outro", "apagar novo"}));
}

TEST_F(TesteDeConexao, AFailedTestOfAReplacementBringsThePreviousServerBack) {
  base::rodar(mcp().adicionar(remoto("docs", "antigo")));
  base::rodar(mcp().adicionar(remoto("wiki")));
  base::rodar(mcp().adicionar(remoto("semtoken")));
  falhara("docs");
  falhara("semtoken");

  auto docs = inalcancavel("docs", "novo");
  docs.nome = "Docs trocado";
  EXPECT_TRUE(base::rodar(mcp().adicionar(docs, true)));
  EXPECT_TRUE(base::rodar(mcp().adicionar(inalcancavel("semtoken", "tentado"), true)));

  EXPECT_EQ(slugs(), (std::vector<std::string>{"wiki", "docs", "semtoken"})) << "restored at the end";
  EXPECT_EQ(mcp().porSlug("docs")->nome, "docs");
  EXPECT_EQ(mcp().porSlug("docs")->url, "https://mcp.exemplo.com/docs");
  EXPECT_EQ(segredoDe("docs"), "antigo");
  EXPECT_FALSE(segredoDe("semtoken")) << "the token tried must not go to the old address";
  EXPECT_EQ(guardados()[1]["url"], "https://mcp.exemplo.com/docs");
  auto entradas = store->filaSyncMcp();
  ASSERT_EQ(entradas.size(), 3u);
  EXPECT_EQ(entradas[1]["servidor"]["url"], "https://mcp.exemplo.com/docs");
  EXPECT_EQ(fila(), (std::vector<std::string>{"salvar wiki", "salvar docs", "salvar semtoken"}));
}

TEST_F(RegistroMcp, AWorkingTestKeepsTheServerAndSendsOnlyItsReference) {
  const auto bin =
      std::filesystem::path(ZEREZI_RAIZ_DO_CODIGO) / "third_party/mcp/node_modules/.bin/mcp-server-everything";
  if (!std::filesystem::exists(bin)) GTEST_SKIP() << "run scripts/install-mcp-test.sh for " << bin;
  auto s = porComando("tudo");
  s.comando = bin.string() + " stdio";
  EXPECT_EQ(base::rodar(mcp().adicionar(s, true)), std::nullopt);
  base::rodar(mcp().fecharTodos());

  EXPECT_EQ(slugs(), (std::vector<std::string>{"tudo"}));
  EXPECT_EQ(guardados()[0]["comando"], s.comando);
  const auto entrada = store->filaSyncMcp().at(0);
  EXPECT_EQ(entrada["servidor"]["referencia_local"], true);
  EXPECT_EQ(entrada["servidor"]["aparelho_origem"], "aparelho-1");
  EXPECT_FALSE(entrada["servidor"].contains("comando"));
}

TEST_F(RegistroMcp, TheQueueHoldsOneEntryPerSlugNeverTheHomeServerAndAtMost100) {
  base::rodar(mcp()._enfileirarConta("salvar", remoto("a")));
  base::rodar(mcp()._enfileirarConta("salvar", remoto("b")));
  base::rodar(mcp()._enfileirarConta("apagar", remoto("a")));
  base::rodar(mcp()._enfileirarConta("salvar", remoto("zerezi_casa")));
  EXPECT_EQ(fila(), (std::vector<std::string>{"salvar b", "apagar a"}));
  auto entradas = store->filaSyncMcp();
  EXPECT_FALSE(entradas[1].contains("servidor"));
  EXPECT_LT(entradas[0]["id"].get<std::int64_t>(), entradas[1]["id"].get<std::int64_t>())
      << "the sync drops what it sent by id";
  EXPECT_EQ(acordouSincronia, 3);

  for (int i = 0; i < 105; ++i) base::rodar(mcp()._enfileirarConta("salvar", remoto("s" + std::to_string(i))));
  entradas = store->filaSyncMcp();
  ASSERT_EQ(entradas.size(), 100u);
  std::set<std::int64_t> ids;
  for (const auto& e : entradas) ids.insert(e["id"].get<std::int64_t>());
  EXPECT_EQ(ids.size(), 100u);
}

TEST_F(RegistroMcp, TheHomeCopyNamesTheServersWithoutAddressCommandOrToken) {
  ServidorMcp referencia;
  referencia.nome = "Do notebook";
  referencia.referenciaLocal = true;
  referencia.aparelhoOrigem = "notebook-7";
  mcp().servidores = {remoto("docs", "tok-secreto"), porComando("arquivos"), referencia};
  mcp().servidores[1].ligado = false;
  base::rodar(mcp()._gravar());

  ASSERT_EQ(copias.size(), 1u);
  EXPECT_EQ(json::parse(copias[0]), json::parse(R"([
    {"nome": "docs", "slug": "docs", "tipo": "remoto", "ligado": true, "executavel_neste_aparelho": true},
    {"nome": "arquivos", "slug": "arquivos", "tipo": "processo_local", "ligado": false,
     "executavel_neste_aparelho": true},
    {"nome": "Do notebook", "slug": "do_notebook", "tipo": "processo_local", "ligado": true,
     "executavel_neste_aparelho": false, "aparelho_origem": "notebook-7"}
  ])"));
  EXPECT_TRUE(copias[0].starts_with("[\n  {\n    \"nome\""));
  for (const char* segredo : {"tok-secreto", "mcp.exemplo.com", "npx"})
    EXPECT_EQ(copias[0].find(segredo), std::string::npos) << segredo;
}

TEST_F(RegistroMcp, LoadingTakesTokensFromTheVaultAndStopsAtTheFirstBadRecord) {
  base::rodar(store->setServidoresMcp(json::array({{{"slug", "com"}, {"token", "t1"}, {"url", "https://a/mcp"}},
                                                   {{"slug", "sem"}, {"token_no_cofre", true}},
                                                   {{"slug", "velho"}, {"da_conta", true}, {"comando", "rm -rf ~"}}})
                                          .dump()));
  base::rodar(mcp().carregar());
  ASSERT_EQ(slugs(), (std::vector<std::string>{"com", "sem", "velho"}));
  EXPECT_EQ(mcp().servidores[0].token, "t1");
  EXPECT_EQ(mcp().estadoDe(mcp().servidores[1]), EstadoMcp::erro);
  EXPECT_EQ(mcp().erroDe(mcp().servidores[1]), "Credencial MCP indisponível no cofre seguro deste aparelho.");
  EXPECT_FALSE(mcp().erros.contains("com"));
  // An older sync brought the account's command; it never runs here unasked.
  EXPECT_TRUE(mcp().servidores[2].referenciaLocal);
  EXPECT_TRUE(mcp().servidores[2].comando.empty());

  mcp().servidores.clear();
  base::rodar(store->preferencias().gravar("mcp_servidores", std::string(R"([{"slug": "a"}, 3, {"slug": "b"}])")));
  base::rodar(mcp().carregar());
  EXPECT_EQ(slugs(), (std::vector<std::string>{"a"}));
  base::rodar(store->preferencias().gravar("mcp_servidores", std::string("{nada")));
  base::rodar(mcp().carregar());
  EXPECT_TRUE(mcp().servidores.empty());
}

TEST_F(RegistroMcp, SwitchingRemovingAndRenaming) {
  base::rodar(mcp().adicionar(remoto("docs", "segredo")));
  ServidorMcp referencia;
  referencia.nome = "Ref";
  referencia.referenciaLocal = true;
  mcp().servidores.push_back(referencia);
  base::rodar(store->preferencias().remover("mcp_fila_sync"));

  base::rodar(mcp().alternar(referencia, false));
  EXPECT_TRUE(mcp().porSlug("ref")->ligado) << "a reference from another device is not switched here";
  base::rodar(mcp().alternar(remoto("docs"), false));
  EXPECT_FALSE(mcp().porSlug("docs")->ligado);
  EXPECT_EQ(mcp().porSlug("docs")->token, "segredo") << "the switch works on the listed record";
  EXPECT_EQ(mcp().estadoDe(*mcp().porSlug("docs")), EstadoMcp::desligado);
  EXPECT_EQ(guardados()[0]["ligado"], false);
  EXPECT_EQ(fila(), (std::vector<std::string>{"salvar docs"}));

  ServidorMcp nomeado;
  nomeado.nome = "Meu Servidor";
  base::rodar(mcp().adicionar(nomeado));
  EXPECT_EQ(base::rodar(mcp().renomear(nomeado, "   ")), std::nullopt);
  EXPECT_EQ(base::rodar(mcp().renomear(remoto("ausente"), "X")), std::nullopt);
  auto novo = base::rodar(mcp().renomear(nomeado, "  " + std::string(120, 'x') + "  "));
  ASSERT_TRUE(novo);
  EXPECT_EQ(novo->nome, std::string(100, 'x'));
  EXPECT_EQ(mcp().porSlug("meu_servidor")->nome, std::string(100, 'x')) << "the slug stays that of the old name";
  EXPECT_EQ(guardados()[2]["slug"], "meu_servidor");

  base::rodar(mcp().remover(*mcp().porSlug("docs")));
  EXPECT_FALSE(mcp().porSlug("docs"));
  EXPECT_FALSE(segredoDe("docs"));
  EXPECT_EQ(fila().back(), "apagar docs");

  // The vault refuses: the server still goes, and the failure comes after.
  base::rodar(mcp().adicionar(remoto("wiki", "t")));
  cofre->indisponivel = true;
  EXPECT_THROW(base::rodar(mcp().remover(remoto("wiki"))), zerezi::CofreIndisponivel);
  EXPECT_FALSE(mcp().porSlug("wiki"));
  EXPECT_EQ(fila().back(), "apagar wiki");
}

TEST_F(RegistroMcp, CategoriesStoreOnlyUtilities) {
  EXPECT_TRUE(mcp().ehSistema("docs"));
  base::rodar(mcp().definirCategoria("docs", zerezi::CategoriaMcp::utilidade));
  EXPECT_EQ(mcp().categoriaDe("docs"), zerezi::CategoriaMcp::utilidade);
  EXPECT_EQ(store->categoriasMcp(), (std::map<std::string, std::string>{{"docs", "utilidade"}}));
  base::rodar(mcp().definirCategoria("docs", zerezi::CategoriaMcp::sistema));
  EXPECT_TRUE(store->categoriasMcp().empty());
  base::rodar(store->preferencias().gravar("mcp_categorias", std::string(R"({"a": "Utilidade", "b": "utilidade"})")));
  EXPECT_TRUE(mcp().ehSistema("a"));
  EXPECT_FALSE(mcp().ehSistema("b"));
  base::rodar(store->preferencias().gravar("mcp_categorias", std::string("{quebrado")));
  EXPECT_TRUE(mcp().ehSistema("b"));
}

TEST_F(RegistroMcp, TheAccountListReplacesEveryServerNotRunHereByCommand) {
  base::rodar(mcp().adicionar(porComando("arquivos")));
  base::rodar(mcp().adicionar(remoto("velho", "tok-velho")));
  base::rodar(mcp().adicionar(remoto("mantido", "tok-mantido")));
  base::rodar(mcp().adicionar(remoto("zerezi_casa", "chave-da-conta")));
  base::rodar(store->preferencias().remover("mcp_fila_sync"));

  std::vector<ServidorMcp> lista;
  auto mantido = remoto("mantido");
  mantido.tokenNoCofre = true;
  lista.push_back(mantido);
  auto novo = remoto("novo", "tok-novo");
  lista.push_back(novo);
  ServidorMcp arquivos;
  arquivos.nome = "Arquivos do notebook";
  arquivos.slugFixo = "arquivos";
  arquivos.referenciaLocal = true;
  lista.push_back(arquivos);
  auto comComando = porComando("comando-da-conta");
  lista.push_back(comComando);
  auto httpComToken = remoto("http-token", "tok-http");
  httpComToken.url = "http://10.0.0.7/mcp";
  lista.push_back(httpComToken);
  auto httpSem = remoto("http-sem");
  httpSem.url = "http://10.0.0.8/mcp";
  lista.push_back(httpSem);
  lista.push_back(remoto("zerezi_casa", "outra"));

  base::rodar(mcp().substituirRemotosDaConta(lista, true));

  EXPECT_EQ(slugs(),
            (std::vector<std::string>{"arquivos", "zerezi_casa", "mantido", "novo", "comando-da-conta", "http-sem"}));
  EXPECT_EQ(mcp().porSlug("arquivos")->nome, "Arquivos do notebook") << "the local server only takes the name";
  EXPECT_EQ(mcp().porSlug("arquivos")->comando, "npx servidor-arquivos");
  EXPECT_EQ(mcp().porSlug("zerezi_casa")->token, "chave-da-conta");
  EXPECT_EQ(mcp().porSlug("mantido")->token, "tok-mantido");
  EXPECT_EQ(mcp().porSlug("novo")->token, "tok-novo");
  EXPECT_EQ(segredoDe("novo"), "tok-novo");
  EXPECT_TRUE(mcp().porSlug("comando-da-conta")->referenciaLocal) << "a command from the account never runs here";
  EXPECT_TRUE(mcp().porSlug("comando-da-conta")->comando.empty());
  EXPECT_FALSE(segredoDe("http-token")) << "a refused address's token is not kept";
  EXPECT_FALSE(segredoDe("velho"));
  EXPECT_EQ(segredoDe("mantido"), "tok-mantido");
  EXPECT_TRUE(store->filaSyncMcp().empty()) << "nothing is queued for the account";
  EXPECT_EQ(json::parse(store->servidoresMcp().value()).size(), 6u);

  base::rodar(mcp().substituirRemotosDaConta({}, false));
  EXPECT_EQ(slugs(), (std::vector<std::string>{"arquivos"}));
  EXPECT_FALSE(segredoDe("zerezi_casa"));
  EXPECT_FALSE(segredoDe("novo"));
}

TEST_F(RegistroMcp, TheAccountListChangesNothingWhenItsTokenCannotBeStored) {
  base::rodar(mcp().adicionar(remoto("docs")));
  cofre->indisponivel = true;
  EXPECT_THROW(base::rodar(mcp().substituirRemotosDaConta({remoto("novo", "t")}, true)), zerezi::CofreIndisponivel);
  EXPECT_EQ(slugs(), (std::vector<std::string>{"docs"}));

  // A flagged server whose token is missing shows why it does not connect.
  cofre->indisponivel = false;
  auto semToken = remoto("sem-token");
  semToken.tokenNoCofre = true;
  base::rodar(mcp().substituirRemotosDaConta({semToken}, true));
  EXPECT_EQ(mcp().estadoDe(*mcp().porSlug("sem-token")), EstadoMcp::erro);
}

} // namespace
