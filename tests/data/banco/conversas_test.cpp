// Conversation and message operations on a real file.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

#include "data/registros/content_part.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/memoria.hpp"
#include "data/registros/message.hpp"
#include "tests/data/banco/banco_teste.hpp"

namespace fs = std::filesystem;
using zerezi::Conversation;
using zerezi::FiltroDeConversas;
using zerezi::Message;

namespace {

Conversation conversa(const std::string& id, std::int64_t atualizada = 100, const std::string& conta = "") {
  return Conversation(id, conta, "p", "m", "título " + id, 1, atualizada);
}

Message mensagem(const std::string& id, const std::string& conversa, std::int64_t quando = 1,
                 const std::string& role = "user", const std::string& texto = "olá") {
  return Message(id, conversa, role, {zerezi::ContentPart::text(texto)}, quando, quando);
}

std::vector<std::string> ids(const std::vector<Conversation>& cs) {
  std::vector<std::string> r;
  for (const auto& c : cs) r.push_back(c.id());
  return r;
}

std::vector<std::string> ids(const std::vector<Message>& ms) {
  std::vector<std::string> r;
  for (const auto& m : ms) r.push_back(m.id());
  return r;
}

std::string erroDe(base::Tarefa<void> t) {
  try {
    base::rodar(std::move(t));
    return "";
  } catch (const std::exception& e) {
    return e.what();
  }
}

} // namespace

class ConversasTest : public teste::BancoTeste {
protected:
  void com(Conversation c, int mensagens = 1) {
    base::rodar(db_->upsertConversation(c));
    for (int i = 0; i < mensagens; ++i)
      base::rodar(db_->upsertMessage(mensagem(c.id() + "-m" + std::to_string(i), c.id(), i + 1)));
  }
  std::vector<std::string> lista(FiltroDeConversas f = {}) { return ids(base::rodar(db_->listConversations(f))); }
};

TEST_F(ConversasTest, SoConversasVisiveisEntramNaListaENasContagens) {
  com(conversa("normal", 100));
  com(conversa("vazia", 200), 0);
  auto fundo = conversa("fundo", 300);
  fundo.segundoPlano = true;
  fundo.projeto = "x";
  com(fundo);
  auto filha = conversa("filha", 400);
  filha.conversaPaiId = "normal";
  com(filha);
  auto companheira = conversa("companheira", 500);
  companheira.origem = "dazudir";
  com(companheira);
  auto vaziaComProjeto = conversa("vazia2", 50);
  vaziaComProjeto.projeto = "y";
  com(vaziaComProjeto, 0);

  EXPECT_EQ(lista(), std::vector<std::string>{"normal"});
  EXPECT_EQ(base::rodar(db_->contarPorProjeto("", {}, "")), (std::map<std::string, std::int64_t>{{"", 1}}));
  EXPECT_EQ(base::rodar(db_->contarSoltasPorModo("", {}, "")), 1);
  EXPECT_EQ(base::rodar(db_->projetosComConversas("")), (std::set<std::string>{"x", "y"}));
  EXPECT_EQ(base::rodar(db_->conversaVazia())->id(), "vazia");
  EXPECT_EQ(ids(base::rodar(db_->listConversasEmSegundoPlano())), std::vector<std::string>{"fundo"});
}

// Whether a conversation has messages is kept beside it: every way a
// message comes, moves or goes leaves the list and its counts right.
TEST_F(ConversasTest, ListaEContagensSeguemCadaEscritaDasMensagens) {
  auto minha = conversa("minha", 200, "eu");
  minha.projeto = "casa";
  auto semDono = conversa("semdono", 100);
  semDono.projeto = "casa";
  com(minha, 0);
  com(semDono, 0);
  auto k = abrir(*db_);
  using Contagem = std::map<std::string, std::int64_t>;
  struct Passo {
    const char* nome;
    std::function<void()> fazer;
    std::vector<std::string> lista;
    Contagem contagem;
  };
  const Passo passos[] = {
      {"sem mensagens", [] {}, {}, {}},
      {"a primeira", [&] { base::rodar(db_->upsertMessage(mensagem("m1", "minha"))); }, {"minha"}, {{"casa", 1}}},
      // The account's and the unowned conversations of one folder add up.
      {"outra na sem dono", [&] { base::rodar(db_->upsertMessage(mensagem("m2", "semdono"))); },
       {"minha", "semdono"}, {{"casa", 2}}},
      {"a conversa gravada de novo", [&] { base::rodar(db_->upsertConversation(minha)); }, {"minha", "semdono"},
       {{"casa", 2}}},
      {"gravada de novo noutra conversa", [&] { base::rodar(db_->upsertMessage(mensagem("m1", "semdono"))); },
       {"semdono"}, {{"casa", 1}}},
      {"mudada de conversa",
       [&] {
         base::rodar(k->executar([](zerezi::sqlite::Conexao& x) {
           x.executar("UPDATE messages SET conversation_id = 'minha' WHERE id = 'm1'");
         }));
       },
       {"minha", "semdono"}, {{"casa", 2}}},
      {"apagada", [&] { base::rodar(db_->deleteMessage("m1")); }, {"semdono"}, {{"casa", 1}}},
      {"trocadas", [&] { base::rodar(db_->replaceMessages("minha", {mensagem("m3", "minha")})); },
       {"minha", "semdono"}, {{"casa", 2}}},
      {"apagadas desde o início", [&] { base::rodar(db_->deleteFrom("semdono", 0)); }, {"minha"}, {{"casa", 1}}},
  };
  FiltroDeConversas daConta;
  daConta.conta = "eu";
  for (const auto& p : passos) {
    p.fazer();
    EXPECT_EQ(lista(daConta), p.lista) << p.nome;
    EXPECT_EQ(base::rodar(db_->contarPorProjeto("eu", {}, "")), p.contagem) << p.nome;
  }
}

TEST_F(ConversasTest, ListaOrdenaFixadasPrimeiroEFiltra) {
  auto a = conversa("a", 100, "eu");
  auto b = conversa("b", 300, "outro");
  auto c = conversa("c", 200);
  c.title = "custa 500 reais";
  c.projeto = "proj";
  auto d = conversa("d", 50, "eu");
  d.pinned = true;
  for (auto& x : {a, b, c, d}) com(x);

  struct Caso {
    const char* nome;
    FiltroDeConversas filtro;
    std::vector<std::string> esperado;
  };
  // Every filter but the first two looks from the account "eu": signed out
  // (no account) only the conversations nobody owns are listed.
  auto deEu = [] {
    FiltroDeConversas f;
    f.conta = "eu";
    return f;
  };
  FiltroDeConversas daConta = deEu();
  FiltroDeConversas daOutra;
  daOutra.conta = "outro";
  FiltroDeConversas busca = deEu();
  busca.query = "50%";
  FiltroDeConversas excluir = deEu();
  excluir.excluirIds = {"d", "b"};
  FiltroDeConversas somente = deEu();
  somente.somenteIds = std::set<std::string>{"a", "b"};
  FiltroDeConversas limite = deEu();
  limite.limit = 2;
  FiltroDeConversas projetosVazios = deEu();
  projetosVazios.projetos = std::vector<std::string>{};
  FiltroDeConversas soltas = projetosVazios;
  soltas.incluirChatSolto = true;
  FiltroDeConversas doProjeto = deEu();
  doProjeto.projetos = std::vector<std::string>{"proj"};
  const Caso casos[] = {
      {"sem conta: só as sem dono", {}, {"c"}},
      {"conta e sem dono", daConta, {"d", "c", "a"}},
      {"outra conta e sem dono", daOutra, {"b", "c"}},
      {"curingas da busca", busca, {"c"}},
      {"excluídas", excluir, {"c", "a"}},
      {"somente", somente, {"a"}},
      {"limite", limite, {"d", "c"}},
      {"nenhum projeto", projetosVazios, {}},
      {"chats soltos", soltas, {"d", "a"}},
      {"um projeto", doProjeto, {"c"}},
  };
  for (const auto& caso : casos) EXPECT_EQ(lista(caso.filtro), caso.esperado) << caso.nome;
}

TEST_F(ConversasTest, SomenteIdsVazioNemAbreOBanco) {
  FiltroDeConversas f;
  f.somenteIds = std::set<std::string>{};
  EXPECT_TRUE(lista(f).empty());
  EXPECT_FALSE(fs::exists(caminho()));
}

TEST_F(ConversasTest, UpsertMantemMensagensEApagarLevaFilhasDeFundo) {
  com(conversa("pai"), 2);
  auto atualizada = conversa("pai", 999);
  atualizada.title = "novo";
  base::rodar(db_->upsertConversation(atualizada));
  EXPECT_EQ(base::rodar(db_->getConversation("pai"))->title, "novo");
  EXPECT_EQ(base::rodar(db_->listMessages("pai")).size(), 2u);

  auto fundo = conversa("fundo");
  fundo.segundoPlano = true;
  fundo.conversaPaiId = "pai";
  com(fundo);
  auto citando = conversa("citando");
  citando.conversaPaiId = "pai";
  com(citando);
  base::rodar(db_->deleteConversation("pai"));
  EXPECT_FALSE(base::rodar(db_->conversationExists("pai")));
  EXPECT_FALSE(base::rodar(db_->conversationExists("fundo")));
  EXPECT_TRUE(base::rodar(db_->conversationExists("citando")));
  auto c = abrir(*db_);
  EXPECT_EQ(base::rodar(c->executar([](zerezi::sqlite::Conexao& k) {
              return k.primeiroInteiro("SELECT COUNT(*) FROM messages WHERE conversation_id IN ('pai', 'fundo')");
            })),
            0);
}

TEST_F(ConversasTest, IdDoServicoRepetidoEErroDoSqlite) {
  auto a = conversa("a");
  a.remoteId = "r1";
  auto b = conversa("b");
  b.remoteId = "r1";
  base::rodar(db_->upsertConversation(a));
  EXPECT_NE(erroDe(db_->upsertConversation(b)).find("UNIQUE"), std::string::npos);
  EXPECT_EQ(base::rodar(db_->byRemoteId("r1"))->id(), "a");
}

TEST_F(ConversasTest, MensagensEmOrdemDeCriacaoEApagarAPartirDeUmTempo) {
  com(conversa("c"), 0);
  for (int t : {30, 10, 20, 40}) base::rodar(db_->upsertMessage(mensagem("m" + std::to_string(t), "c", t)));
  EXPECT_EQ(ids(base::rodar(db_->listMessages("c"))), (std::vector<std::string>{"m10", "m20", "m30", "m40"}));
  base::rodar(db_->deleteFrom("c", 30));
  EXPECT_EQ(ids(base::rodar(db_->listMessages("c"))), (std::vector<std::string>{"m10", "m20"}));
  base::rodar(db_->replaceMessages("c", {mensagem("n1", "c", 5)}));
  EXPECT_EQ(ids(base::rodar(db_->listMessages("c"))), std::vector<std::string>{"n1"});
}

TEST_F(ConversasTest, LinhaComColunaDesconhecidaNaoChegaAoSql) {
  auto linha = mensagem("m", "c").toRow();
  linha["role) VALUES ('x'); DROP TABLE messages; --"] = std::string("x");
  com(conversa("c"), 0);
  EXPECT_NE(erroDe(db_->upsertMessageRow(linha)), "");
  EXPECT_TRUE(base::rodar(db_->conversationExists("c")));
  EXPECT_TRUE(base::rodar(db_->listMessages("c")).empty());
}

TEST_F(ConversasTest, JuncaoERetratoComMensagemAlheiaNaoEscrevemNada) {
  com(conversa("fica"), 1);
  com(conversa("sai"), 1);
  auto fundoDaQueSai = conversa("fundo");
  fundoDaQueSai.segundoPlano = true;
  fundoDaQueSai.conversaPaiId = "sai";
  com(fundoDaQueSai);

  EXPECT_EQ(erroDe(db_->juntarConversas(conversa("fica"), "fica", {})), "Uma conversa não se junta com ela mesma");
  EXPECT_EQ(erroDe(db_->juntarConversas(conversa("fica"), "sai", {mensagem("x", "fica"), mensagem("y", "terceira")})),
            "Mensagem de outra conversa na junção");
  EXPECT_TRUE(base::rodar(db_->conversationExists("sai")));
  EXPECT_TRUE(base::rodar(db_->conversationExists("fundo")));
  EXPECT_EQ(ids(base::rodar(db_->listMessages("fica"))), std::vector<std::string>{"fica-m0"});

  EXPECT_EQ(erroDe(db_->replaceConversationSnapshot(conversa("fica", 5), {mensagem("z", "sai")})),
            "Mensagem de outra conversa no retrato remoto");
  EXPECT_EQ(base::rodar(db_->getConversation("fica"))->updatedAt, 100);

  base::rodar(db_->juntarConversas(conversa("fica"), "sai", {mensagem("fica-m0", "fica"), mensagem("sai-m0", "fica", 2)}));
  EXPECT_FALSE(base::rodar(db_->conversationExists("sai")));
  EXPECT_FALSE(base::rodar(db_->conversationExists("fundo")));
  EXPECT_EQ(ids(base::rodar(db_->listMessages("fica"))), (std::vector<std::string>{"fica-m0", "sai-m0"}));
}

class CompactacaoTest : public ConversasTest {
protected:
  void SetUp() override {
    ConversasTest::SetUp();
    com(conversa("c", 100, "eu"), 0);
    base::rodar(db_->upsertMessage(mensagem("u1", "c", 1, "user")));
    base::rodar(db_->upsertMessage(mensagem("a1", "c", 2, "assistant")));
    base::rodar(db_->upsertMessage(mensagem("s0", "c", 3, "system")));
    auto ja = mensagem("velha", "c", 4, "user");
    ja.compacted = true;
    base::rodar(db_->upsertMessage(ja));
    com(conversa("outra", 100, "eu"), 0);
    base::rodar(db_->upsertMessage(mensagem("alheia", "outra", 1, "user")));
  }
  Message resumo() { return mensagem("resumo", "c", 5, "summary", "resumo"); }
  std::int64_t compactadas() {
    auto ms = base::rodar(db_->listMessages("c"));
    return std::count_if(ms.begin(), ms.end(), [](const Message& m) { return m.compacted; });
  }
};

TEST_F(CompactacaoTest, HistoricoQueMudouNaoSalvaNada) {
  struct Caso {
    const char* nome;
    std::vector<std::string> ids;
    std::map<std::string, std::int64_t> revisoes;
  };
  const Caso casos[] = {
      {"já compactada", {"u1", "velha"}, {}},
      {"apagada", {"u1", "sumiu"}, {}},
      {"de outra conversa", {"u1", "alheia"}, {}},
      {"papel de sistema", {"u1", "s0"}, {}},
      {"revisão diferente", {"u1", "a1"}, {{"a1", 999}}},
  };
  for (const auto& caso : casos) {
    EXPECT_EQ(erroDe(db_->salvarCompactacao("eu", caso.ids, resumo(), caso.revisoes)),
              "O histórico mudou durante a compactação.")
        << caso.nome;
    EXPECT_EQ(compactadas(), 1) << caso.nome;
    EXPECT_EQ(base::rodar(db_->listMessages("c")).size(), 4u) << caso.nome;
  }
}

TEST_F(CompactacaoTest, ArgumentosContaEIdentidade) {
  auto naoResumo = mensagem("resumo", "c", 5, "assistant");
  EXPECT_EQ(erroDe(db_->salvarCompactacao("eu", {"u1"}, naoResumo, {})), "Compactação inválida.");
  EXPECT_EQ(erroDe(db_->salvarCompactacao("eu", {}, resumo(), {})), "Compactação inválida.");
  EXPECT_EQ(erroDe(db_->salvarCompactacao("eu", {"u1", "u1"}, resumo(), {})), "Compactação inválida.");
  EXPECT_EQ(erroDe(db_->salvarCompactacao("eu", {"resumo"}, resumo(), {})), "Compactação inválida.");
  EXPECT_EQ(erroDe(db_->salvarCompactacao("outro", {"u1"}, resumo(), {})), "A conversa mudou durante a compactação.");
  // The identity changes after the first marks: everything goes back.
  int perguntas = 0;
  EXPECT_EQ(erroDe(db_->salvarCompactacao("eu", {"u1", "a1"}, resumo(), {}, [&] { return ++perguntas < 5; })),
            "A identidade mudou durante a compactação.");
  EXPECT_EQ(compactadas(), 1);
  EXPECT_EQ(base::rodar(db_->listMessages("c")).size(), 4u);

  base::rodar(db_->salvarCompactacao("eu", {"u1", "a1"}, resumo(), {{"a1", 2}}, [] { return true; }));
  EXPECT_EQ(compactadas(), 3);
  EXPECT_EQ(base::rodar(db_->listMessages("c")).back().id(), "resumo");
}

TEST_F(ConversasTest, AdotarSemDonoContaSoConversasMasLevaMemorias) {
  EXPECT_EQ(base::rodar(db_->adotarSemDono("")), 0);
  EXPECT_FALSE(fs::exists(caminho()));
  com(conversa("a"));
  com(conversa("b"));
  com(conversa("c", 1, "outro"));
  base::rodar(db_->upsertMemoria(zerezi::Memoria("mem", "gosta de chá")));
  EXPECT_EQ(base::rodar(db_->adotarSemDono("eu")), 2);
  EXPECT_EQ(base::rodar(db_->countMemorias("eu")), 1);
  EXPECT_EQ(base::rodar(db_->listConversationsDaConta("eu")).size(), 2u);
  auto st = base::rodar(db_->stats("eu"));
  EXPECT_EQ(st.conversas, 2);
  EXPECT_EQ(st.mensagens, 2);
  EXPECT_EQ(st.sincronizadas, 0);
  // Signed out, the counts leave out every account's conversations.
  EXPECT_EQ(base::rodar(db_->stats("")).conversas, 0);
  EXPECT_EQ(base::rodar(db_->stats("outro")).conversas, 1);
}

namespace {

class EscritorGravado : public zerezi::EscritorRemoto {
public:
  std::vector<std::pair<std::string, nlohmann::json>> enviados;
  nlohmann::json resposta;
  bool falhar = false;
  base::Tarefa<nlohmann::json> enviar(std::string acao, nlohmann::json dados) override {
    enviados.emplace_back(acao, dados);
    if (falhar) throw zerezi::ErroDoBanco("link caiu");
    co_return resposta;
  }
};

} // namespace

TEST_F(ConversasTest, LeitorMandaAsEscritasAoProcessoPrincipal) {
  com(conversa("c"), 0);
  base::rodar(db_->fechar());
  auto escritor = std::make_shared<EscritorGravado>();
  auto leitor = novoDb();
  leitor->usarEscritorRemoto(escritor);

  base::rodar(leitor->upsertMessage(mensagem("m", "c")));
  base::rodar(leitor->deleteAllConversations());
  escritor->resposta = 3;
  EXPECT_EQ(base::rodar(leitor->adotarSemDono("eu")), 3);
  EXPECT_EQ(base::rodar(leitor->adotarSemDono("")), 0);
  ASSERT_EQ(escritor->enviados.size(), 3u);
  EXPECT_EQ(escritor->enviados[0].first, "upsert_message");
  EXPECT_EQ(escritor->enviados[0].second["row"]["conversation_id"], "c");
  EXPECT_EQ(escritor->enviados[1].first, "delete_all_conversations");
  EXPECT_EQ(escritor->enviados[2].second, (nlohmann::json{{"conta", "eu"}}));

  escritor->falhar = true;
  EXPECT_EQ(erroDe(leitor->deleteMessage("m")), "link caiu");
  // Reads go to the file itself; nothing was written there.
  EXPECT_TRUE(base::rodar(leitor->conversationExists("c")));
  EXPECT_TRUE(base::rodar(leitor->listMessages("c")).empty());
  base::rodar(leitor->fechar());
}

TEST_F(ConversasTest, SalvamentosDisparadosJuntosChegamNaOrdemPedida) {
  com(conversa("c"), 0);
  base::EscopoDeTarefas escopo;
  // Saves of one streamed answer, none awaited: the last one asked must win.
  for (int i = 1; i <= 40; ++i) {
    auto m = mensagem("resposta", "c", 5, "assistant", std::string(std::size_t(i), 'a'));
    m.status = i < 40 ? "streaming" : "completed";
    escopo.disparar(db_->upsertMessage(m), "salvar");
  }
  auto esperar = [&]() -> base::Tarefa<void> {
    for (int i = 0; i < 1000 && escopo.emAndamento() > 0; ++i) co_await base::esperar(std::chrono::milliseconds(5));
  };
  base::rodar(esperar());
  ASSERT_EQ(escopo.emAndamento(), 0u);
  auto ms = base::rodar(db_->listMessages("c"));
  ASSERT_EQ(ms.size(), 1u);
  EXPECT_EQ(ms[0].text(), std::string(40, 'a'));
  EXPECT_EQ(ms[0].status, "completed");
  EXPECT_TRUE(base::rodar(db_->listMessagesEmAndamento()).empty());
}
