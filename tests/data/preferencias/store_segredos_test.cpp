#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "store_fixture.hpp"

namespace {

using teste::StoreTest;
using zerezi::CofreIndisponivel;
using zerezi::Store;

const std::string kSegredo32 = "s3gr3d0-muito-secreto-0123456789";  // 32 characters
const std::string kCanal = "pair-0123456789abcdef0123456789abcdef";

TEST_F(StoreTest, SegredosNuncaChegamAoArquivoDeConfiguracoes) {
  const std::vector<std::string> segredos = {"sk-chave-do-provedor", "chave-de-busca", "senha-ssh-123",
                                             "token-mcp-abc", "token-mcp-da-lista", kSegredo32, "tok-navegador"};
  base::rodar(store->writeKey("openai", segredos[0]));
  base::rodar(store->writeSearchKey("brave", segredos[1]));
  base::rodar(store->writeSshPassword("srv", 22, "root", segredos[2]));
  base::rodar(store->salvarTokenMcp("srv", segredos[3]));
  base::rodar(store->setServidoresMcp(nlohmann::json::array({{{"nome", "Meu Servidor!"}, {"token", segredos[4]}}}).dump()));
  base::rodar(store->salvarCanalExecutor(kCanal, segredos[5], 4000000000));
  base::rodar(store->salvarTokensNavegador({{"ext", segredos[6]}}));

  const auto bytes = bytesDoArquivo();
  ASSERT_FALSE(bytes.empty());
  for (const auto& s : segredos) EXPECT_EQ(bytes.find(s), std::string::npos) << s;
  for (const auto& s : segredos) {
    bool noCofre = false;
    for (const auto& [_, v] : cofre->segredos) noCofre = noCofre || v.find(s) != std::string::npos;
    EXPECT_TRUE(noCofre) << s;
  }
}

TEST_F(StoreTest, CofreIndisponivelLeituraDaNadaEscritaFalha) {
  base::rodar(store->writeKey("openai", "sk-1"));
  cofre->indisponivel = true;

  // A provider's key that cannot be read is a failure, not a missing key.
  EXPECT_THROW(base::rodar(store->readKey("openai")), zerezi::ErroDoCofre);
  EXPECT_THROW(base::rodar(store->readKey("nunca-escrita")), zerezi::ErroDoCofre);
  EXPECT_EQ(base::rodar(store->readSearchKey("x")), std::nullopt);
  EXPECT_EQ(base::rodar(store->readSshPassword("h", 22, "u")), std::nullopt);
  EXPECT_TRUE(base::rodar(store->tokensNavegador()).empty());
  EXPECT_NO_THROW(base::rodar(store->deleteKey("openai")));
  EXPECT_NO_THROW(base::rodar(store->deleteSshPassword("h", 22, "u")));
  EXPECT_THROW(base::rodar(store->lerSegredo("qualquer")), zerezi::ErroDoCofre);

  try {
    base::rodar(store->writeKey("openai", "sk-2"));
    ADD_FAILURE() << "a escrita deveria falhar";
  } catch (const CofreIndisponivel& e) {
    EXPECT_EQ(e.motivo(), "serviço de segredos ausente");
    EXPECT_STREQ(e.what(), "cofre indisponível: serviço de segredos ausente");
  }
  EXPECT_THROW(base::rodar(store->writeKey("openai", "")), CofreIndisponivel);
  EXPECT_THROW(base::rodar(store->gravarSegredo("k", "v")), CofreIndisponivel);
  EXPECT_THROW(base::rodar(store->writeSshPassword("h", 22, "u", "p")), CofreIndisponivel);
  EXPECT_THROW(base::rodar(store->salvarTokensNavegador({{"a", "b"}})), CofreIndisponivel);

  // The MCP list is not written when its token cannot be protected.
  const auto antes = store->servidoresMcp();
  try {
    base::rodar(store->setServidoresMcp(R"([{"slug": "s", "token": "tok-que-nao-pode-vazar"}])"));
    ADD_FAILURE() << "a lista deveria ser recusada";
  } catch (const CofreIndisponivel& e) {
    EXPECT_EQ(e.motivo(), "não foi possível proteger a credencial MCP neste aparelho");
  }
  EXPECT_EQ(store->servidoresMcp(), antes);
  EXPECT_TRUE(store->tokensMcpIndisponiveis().count("s"));
  EXPECT_EQ(bytesDoArquivo().find("tok-que-nao-pode-vazar"), std::string::npos);

  cofre->indisponivel = false;
  EXPECT_EQ(base::rodar(store->readKey("openai")), "sk-1");
}

TEST_F(StoreTest, ChaveVaziaApagaAChaveDoProvedor) {
  base::rodar(store->writeKey("p1", "sk"));
  base::rodar(store->writeKey("p2", "outra"));
  base::rodar(store->writeKey("p1", ""));
  EXPECT_EQ(base::rodar(store->readKey("p1")), std::nullopt);
  EXPECT_EQ(base::rodar(store->readKey("p2")), "outra");
  EXPECT_EQ(cofre->segredos.count("apikey_p2"), 1u);
}

TEST_F(StoreTest, SenhaSshGuardaOUsuarioComoDigitado) {
  base::rodar(store->setContaLocal("ana@ex.com "));
  base::rodar(store->writeSshPassword("Srv1", 22, "root", "pw"));
  base::rodar(store->writeSshKeyPath("Srv1", 22, "root", "  /home/ana/.ssh/id  "));
  base::rodar(store->writeSshLastConnection("Srv1", 22, "root", 1700000000000));

  EXPECT_EQ(base::rodar(store->readSshPassword(" srv1 ", 22, "root")), "pw");
  EXPECT_EQ(base::rodar(store->readSshPassword("srv1", 22, "Root")), std::nullopt);
  EXPECT_EQ(base::rodar(store->readSshPassword("srv1", 2222, "root")), std::nullopt);
  EXPECT_EQ(store->readSshKeyPath("srv1", 22, "Root"), "/home/ana/.ssh/id");
  EXPECT_EQ(store->readSshLastConnection("SRV1", 22, "ROOT"), 1700000000000);

  // Another account does not see them.
  base::rodar(store->setContaLocal("bia@ex.com"));
  EXPECT_EQ(base::rodar(store->readSshPassword("srv1", 22, "root")), std::nullopt);
  EXPECT_EQ(store->readSshKeyPath("srv1", 22, "root"), std::nullopt);
}

TEST_F(StoreTest, CredenciaisSemDonoSaoAdotadasAoEntrar) {
  base::rodar(store->setContaLocal("visita@aparelho.local"));
  base::rodar(store->writeSshPassword("h", 22, "u", "pw"));
  base::rodar(store->writeSshKeyPath("h", 22, "u", "/chave"));
  const auto semDonoSenha = "ssh_password_" + Store::hash("u@h:22");
  const auto semDonoChave = "ssh_key_path_" + Store::hash("u@h:22");
  EXPECT_EQ(cofre->segredos.count(semDonoSenha), 1u);
  EXPECT_TRUE(prefs().contem(semDonoChave));
  // A guest has no owner: nothing to adopt.
  base::rodar(store->adotarCredenciaisSshSemDono("h", 22, "u"));
  EXPECT_EQ(cofre->segredos.count(semDonoSenha), 1u);

  base::rodar(store->setContaLocal("Ana@Ex.com"));
  base::rodar(store->adotarCredenciaisSshSemDono("h", 22, "u"));
  const std::string dono = "ana@ex.com" + std::string(1, '\0') + "u@h:22";
  EXPECT_EQ(cofre->segredos.count(semDonoSenha), 0u);
  EXPECT_EQ(cofre->segredos.at("ssh_password_" + Store::hash(dono)), "pw");
  EXPECT_FALSE(prefs().contem(semDonoChave));
  EXPECT_EQ(prefs().texto("ssh_key_path_" + Store::hash(dono)), "/chave");
  EXPECT_EQ(base::rodar(store->readSshPassword("h", 22, "u")), "pw");
}

TEST_F(StoreTest, ApagarDadosDaContaLevaCanaisEConfiguracoesDaConta) {
  const std::string outro = "pair-ffffffffffffffffffffffffffffffff";
  base::rodar(store->salvarCanalExecutor(kCanal, kSegredo32, 4000000000));
  base::rodar(store->salvarCanalExecutor(outro, kSegredo32, 4000000000));
  base::rodar(store->writeKey("openai", "sk"));
  base::rodar(store->setPastas({"a"}));
  base::rodar(store->setLastSync(77));
  base::rodar(store->setActiveConversation(std::string("c")));
  base::rodar(store->setRetratoConta(nlohmann::json{{"id", "1"}}));
  base::rodar(store->setSendOnEnter(false));

  base::rodar(store->apagarDadosDaConta());
  EXPECT_EQ(cofre->segredos.count("executor_channel_" + kCanal), 0u);
  EXPECT_EQ(cofre->segredos.count("executor_channel_" + outro), 0u);
  EXPECT_EQ(cofre->segredos.count("apikey_openai"), 1u);
  for (const char* chave : {"executor_channels", "pastas_chat", "last_sync", "active_conversation", "retrato_conta"})
    EXPECT_FALSE(prefs().contem(chave)) << chave;
  EXPECT_FALSE(store->sendOnEnter());
  // And on disk too.
  store.reset();
  store = abrirStore();
  EXPECT_FALSE(prefs().contem("pastas_chat"));
  EXPECT_FALSE(store->sendOnEnter());
}

TEST_F(StoreTest, ServidorMcpSaiSemTokenEComMarca) {
  base::rodar(store->setServidoresMcp(R"([{"nome": "Meu Servidor!", "token": "t1", "url": "http://x", "token_indisponivel": true}])"));
  auto salvo = nlohmann::json::parse(*store->servidoresMcp());
  ASSERT_EQ(salvo.size(), 1u);
  EXPECT_FALSE(salvo[0].contains("token"));
  EXPECT_FALSE(salvo[0].contains("token_indisponivel"));
  EXPECT_EQ(salvo[0]["token_no_cofre"], true);
  EXPECT_EQ(salvo[0]["url"], "http://x");
  EXPECT_EQ(store->tokensMcp().at("meu_servidor"), "t1");
  EXPECT_EQ(cofre->segredos.at("mcp_token_" + Store::hash("meu_servidor")), "t1");

  base::rodar(store->apagarTokenMcp("meu_servidor"));
  EXPECT_EQ(store->tokensMcp().count("meu_servidor"), 0u);
  EXPECT_EQ(cofre->segredos.count("mcp_token_" + Store::hash("meu_servidor")), 0u);

  // A name without letters or digits has no slug to keep the token under.
  EXPECT_THROW(base::rodar(store->setServidoresMcp(R"j([{"nome": "(!!)", "token": "sem-lugar"}])j")),
               CofreIndisponivel);
  EXPECT_EQ(bytesDoArquivo().find("sem-lugar"), std::string::npos);
  EXPECT_EQ(nlohmann::json::parse(*store->servidoresMcp()).size(), 1u) << "the list is not written";
}

TEST_F(StoreTest, TokensMcpDeVersoesAntigasMudamParaOCofreAoAbrir) {
  comPreferencias({
      {"mcp_servidores", std::string(R"([{"slug": " srv ", "token": "antigo"}, {"slug": "sem", "token_no_cofre": true}])")},
      {"mcp_fila_sync", std::string(R"([{"id": "1", "token": "x", "servidor": {"slug": "fila", "token": "da-fila"}}])")},
  });
  EXPECT_EQ(store->tokensMcp().at("srv"), "antigo");
  EXPECT_EQ(store->tokensMcp().at("fila"), "da-fila");
  EXPECT_TRUE(store->tokensMcpIndisponiveis().count("sem"));
  const auto bytes = bytesDoArquivo();
  EXPECT_EQ(bytes.find("antigo"), std::string::npos);
  EXPECT_EQ(bytes.find("da-fila"), std::string::npos);
  auto fila = store->filaSyncMcp();
  ASSERT_EQ(fila.size(), 1u);
  EXPECT_FALSE(fila[0].contains("token"));
  EXPECT_EQ(fila[0]["servidor"]["token_no_cofre"], true);
}

TEST_F(StoreTest, FilaMcpGuardaAsPrimeirasCem) {
  std::vector<nlohmann::json> fila;
  for (int i = 0; i < 120; ++i) fila.push_back({{"id", std::to_string(i)}, {"operacao", "salvar"}});
  base::rodar(store->setFilaSyncMcp(fila));
  auto lida = store->filaSyncMcp();
  ASSERT_EQ(lida.size(), 100u);
  EXPECT_EQ(lida.back()["id"], "99");
}

TEST_F(StoreTest, CanaisExecutorVencidosSaemComOSegredo) {
  std::int64_t agora = 1000000;
  store->definirRelogio([&] { return agora; });
  const std::string vivo = "pair-11111111111111111111111111111111";
  base::rodar(store->salvarCanalExecutor(" " + kCanal + " ", kSegredo32, agora));
  base::rodar(store->salvarCanalExecutor(vivo, kSegredo32, agora + 1));
  EXPECT_FALSE(store->canalExecutorAtivo(kCanal));
  EXPECT_TRUE(store->canalExecutorAtivo(vivo));

  auto canais = base::rodar(store->canaisExecutor());
  ASSERT_EQ(canais.size(), 1u);
  EXPECT_EQ(canais[0], (zerezi::Canal{agora + 1, vivo, kSegredo32}));
  EXPECT_EQ(cofre->segredos.count("executor_channel_" + kCanal), 0u);
  auto lista = nlohmann::json::parse(*prefs().texto("executor_channels"));
  EXPECT_FALSE(lista.contains(kCanal));
}

TEST_F(StoreTest, CanaisComIdOuSegredoInvalidosSaoRecusados) {
  const std::string maiusculo = "pair-0123456789ABCDEF0123456789abcdef";
  const std::string curto = kSegredo32.substr(0, 31);
  EXPECT_THROW(base::rodar(store->salvarCanalExecutor(maiusculo, kSegredo32, 1)), zerezi::ErroDeFormato);
  EXPECT_THROW(base::rodar(store->salvarCanalExecutor(kCanal, curto, 1)), zerezi::ErroDeFormato);
  EXPECT_THROW(base::rodar(store->salvarCanalDaFila(maiusculo, kSegredo32, 1)), zerezi::ErroDeFormato);
  EXPECT_THROW(base::rodar(store->salvarCanalDaFila(kCanal, curto, 1)), zerezi::ErroDeFormato);
  EXPECT_TRUE(cofre->segredos.empty());
  EXPECT_NO_THROW(base::rodar(store->salvarCanalDaFila(kCanal, kSegredo32, 1)));
}

TEST_F(StoreTest, CanaisDaFilaValemSeteDiasDepoisDeVencer) {
  std::int64_t agora = 10000000;
  store->definirRelogio([&] { return agora; });
  const std::string recente = "pair-22222222222222222222222222222222";
  const std::string antigo = "pair-33333333333333333333333333333333";
  base::rodar(store->salvarCanalDaFila(recente, kSegredo32, agora - 6 * 86400));
  base::rodar(store->salvarCanalDaFila(antigo, kSegredo32, agora - 8 * 86400));
  base::rodar(store->salvarCanalDaFila(kCanal, kSegredo32, agora + 50));
  // The same id as an executor channel is offered once, as the queue's.
  base::rodar(store->salvarCanalExecutor(kCanal, "e" + kSegredo32, agora + 100));

  auto canais = base::rodar(store->canaisFilaPrompts());
  ASSERT_EQ(canais.size(), 2u);
  EXPECT_EQ(canais[0].id, kCanal);
  EXPECT_EQ(canais[0].segredo, kSegredo32);
  EXPECT_EQ(canais[1].id, recente);
  const auto dono = store->chaveDoDonoDasTarefas();
  EXPECT_EQ(cofre->segredos.count("prompt_queue_auth_" + Store::hash(dono + "|" + antigo)), 1u);
}

TEST_F(StoreTest, TrocaDeContaDuranteALeituraFalhaComAccountChanged) {
  base::rodar(store->setContaLocal("ana@ex.com"));
  base::rodar(store->salvarCanalDaFila(kCanal, kSegredo32, 4000000000));
  cofre->aoLer = [&] { (void)store->setContaLocal("bia@ex.com"); };
  try {
    (void)base::rodar(store->canaisFilaPrompts());
    ADD_FAILURE() << "a troca de conta deveria interromper a leitura";
  } catch (const CofreIndisponivel& e) {
    EXPECT_EQ(e.motivo(), "account_changed");
  }
  cofre->aoLer = nullptr;
  // The new account has no channels; the first one's stay stored.
  EXPECT_TRUE(base::rodar(store->canaisFilaPrompts()).empty());
  base::rodar(store->setContaLocal("ana@ex.com"));
  EXPECT_EQ(base::rodar(store->canaisFilaPrompts()).size(), 1u);
}

TEST_F(StoreTest, ChavePrivadaDaFilaGeradaUmaVezEValidada) {
  int geradas = 0;
  auto gerar = [&]() -> base::Tarefa<std::vector<std::uint8_t>> {
    ++geradas;
    co_return std::vector<std::uint8_t>(32, 0xfb);
  };
  auto primeira = base::rodar(store->privadaFilaPrompts("conta", "aparelho", gerar));
  auto segunda = base::rodar(store->privadaFilaPrompts("conta", "aparelho", gerar));
  EXPECT_EQ(primeira, segunda);
  EXPECT_EQ(geradas, 1);
  const auto guardada = cofre->segredos.at("prompt_queue_private_" + Store::hash("conta|aparelho"));
  EXPECT_EQ(guardada.size(), 44u);
  EXPECT_EQ(guardada.find_first_of("+/"), std::string::npos);

  // 31 bytes stored: refused, and not replaced.
  const auto chave31 = "prompt_queue_private_" + Store::hash("conta|outro");
  cofre->segredos[chave31] = "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA==";
  try {
    (void)base::rodar(store->privadaFilaPrompts("conta", "outro", gerar));
    ADD_FAILURE();
  } catch (const CofreIndisponivel& e) {
    EXPECT_EQ(e.motivo(), "invalid_queue_key");
  }
  EXPECT_EQ(cofre->segredos.at(chave31), "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA==");
  // Text that is not base64url is the same damaged entry, kept as it is.
  cofre->segredos[chave31] = "não é base64!";
  try {
    (void)base::rodar(store->privadaFilaPrompts("conta", "outro", gerar));
    ADD_FAILURE();
  } catch (const CofreIndisponivel& e) {
    EXPECT_EQ(e.motivo(), "invalid_queue_key");
  }
  EXPECT_EQ(cofre->segredos.at(chave31), "não é base64!");
  EXPECT_EQ(geradas, 1);

  // A generator that answers another length writes nothing.
  auto curta = []() -> base::Tarefa<std::vector<std::uint8_t>> { co_return std::vector<std::uint8_t>(31, 1); };
  try {
    (void)base::rodar(store->privadaFilaPrompts("conta", "terceiro", curta));
    ADD_FAILURE();
  } catch (const CofreIndisponivel& e) {
    EXPECT_EQ(e.motivo(), "account_changed");
  }
  EXPECT_EQ(cofre->segredos.count("prompt_queue_private_" + Store::hash("conta|terceiro")), 0u);
}

TEST_F(StoreTest, ChaveDeConteudoDaFilaFicaSobONomeDoDonoEDoPareamento) {
  base::rodar(store->setContaLocal("ana@ex.com"));
  const auto dono = store->chaveDoDonoDasTarefas();
  const auto nome = store->_nomeConteudoDaFila(kCanal);
  EXPECT_EQ(nome, "prompt_queue_content_" + Store::hash(dono + "|" + kCanal));
  base::rodar(store->salvarConteudoDaFila(kCanal, "conteudo-43"));
  EXPECT_EQ(cofre->segredos.at(nome), "conteudo-43");
  EXPECT_EQ(base::rodar(store->lerConteudoDaFila(kCanal)), "conteudo-43");
  // Another owner reads under another name.
  base::rodar(store->setContaLocal("bia@ex.com"));
  EXPECT_NE(store->_nomeConteudoDaFila(kCanal), nome);
  EXPECT_EQ(base::rodar(store->lerConteudoDaFila(kCanal)), std::nullopt);

  // The secret store's failure reaches the caller with its own text.
  cofre->indisponivel = true;
  for (auto* escrever : {+[](Store& s) { base::rodar(s.gravarSegredo("x", "y")); },
                         +[](Store& s) { base::rodar(s.salvarConteudoDaFila(kCanal, "conteudo")); }}) {
    try {
      escrever(*store);
      ADD_FAILURE();
    } catch (const CofreIndisponivel& e) {
      EXPECT_EQ(e.motivo(), "serviço de segredos ausente");
      EXPECT_EQ(std::string(e.what()), "cofre indisponível: serviço de segredos ausente");
    }
  }
}

} // namespace
