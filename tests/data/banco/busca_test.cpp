// The history search on a real file: the index answers what the LIKE scan
// over every message answered, and stays in step with every write.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <tuple>

#include "data/banco/esquema.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "tests/data/banco/banco_teste.hpp"

using zerezi::Conversation;
using zerezi::FiltroDeConversas;
using zerezi::Message;
using zerezi::sqlite::Conexao;
using zerezi::sqlite::Modo;

namespace {

Message mensagemDaBusca(const std::string& id, const std::string& conversa, const std::string& texto,
                        std::int64_t quando = 1) {
  return Message(id, conversa, "user", {zerezi::ContentPart::text(texto)}, quando, quando);
}

// The conversations the scan of every message found, for the same filters
// as the list: the answer before the index.
std::vector<std::string> pelaVarredura(const std::string& caminho, const std::string& conta, const std::string& q) {
  Conexao c(caminho, Modo::somenteLeitura);
  std::string sql = "SELECT c.id FROM conversations c WHERE EXISTS (SELECT 1 FROM messages m2 WHERE "
                    "m2.conversation_id = c.id) AND c.segundo_plano = 0 AND COALESCE(c.conversa_pai_id, '') = '' AND "
                    "c.origem <> 'dazudir' AND ";
  sql += conta.empty() ? "c.conta = '' AND ?1 = ?1" : "(c.conta = ?1 OR c.conta = '')";
  sql += " AND (c.id IN (SELECT conversation_id FROM messages WHERE content_json LIKE ?2) OR c.title LIKE ?2) "
         "ORDER BY c.pinned DESC, c.updated_at DESC";
  auto cmd = c.preparar(sql);
  cmd.ligar(1, conta).ligar(2, "%" + q + "%");
  std::vector<std::string> r;
  while (cmd.passo()) r.push_back(cmd.texto(0));
  return r;
}

} // namespace

class BuscaTest : public teste::BancoTeste {
protected:
  void conversaCom(const std::string& id, const std::string& titulo, const std::vector<std::string>& textos,
                   const std::string& conta = "", const std::string& projeto = "") {
    Conversation c(id, conta, "p", "m", titulo, 1, 100 + static_cast<std::int64_t>(contador_++));
    c.projeto = projeto;
    base::rodar(db_->upsertConversation(c));
    int i = 0;
    for (const auto& t : textos) base::rodar(db_->upsertMessage(mensagemDaBusca(id + "-" + std::to_string(i++), id, t)));
  }
  std::vector<std::string> achadas(const std::string& q, const std::string& conta = "") {
    FiltroDeConversas f;
    f.conta = conta;
    f.query = q;
    std::vector<std::string> r;
    for (const auto& c : base::rodar(db_->listConversations(f))) r.push_back(c.id());
    return r;
  }
  // Every settled message is indexed with its own text, and nothing else is.
  void indiceEmDia() {
    auto conexao = abrir(*db_);
    auto [mensagens, indexadas, orfas] = base::rodar(conexao->executar([](Conexao& k) {
      k.executar("INSERT INTO busca_mensagens (busca_mensagens) VALUES ('integrity-check')");
      return std::tuple{k.primeiroInteiro("SELECT COUNT(*) FROM messages WHERE status <> 'streaming'"),
                        k.primeiroInteiro("SELECT COUNT(*) FROM busca_mensagens"),
                        k.primeiroInteiro("SELECT COUNT(*) FROM busca_mensagens b LEFT JOIN messages m ON m.rowid = "
                                          "b.rowid WHERE m.rowid IS NULL OR m.content_json <> b.texto OR "
                                          "m.conversation_id <> b.conversa OR m.status = 'streaming'")};
    }));
    EXPECT_EQ(indexadas, mensagens);
    EXPECT_EQ(orfas, 0);
    // And every conversation with its own title.
    auto [conversas, titulos, soltos] = base::rodar(conexao->executar([](Conexao& k) {
      k.executar("INSERT INTO busca_titulos (busca_titulos) VALUES ('integrity-check')");
      return std::tuple{k.primeiroInteiro("SELECT COUNT(*) FROM conversations"),
                        k.primeiroInteiro("SELECT COUNT(*) FROM busca_titulos"),
                        k.primeiroInteiro("SELECT COUNT(*) FROM busca_titulos b LEFT JOIN conversations c ON c.rowid = "
                                          "b.rowid WHERE c.rowid IS NULL OR c.title <> b.titulo OR c.id <> b.conversa")};
    }));
    EXPECT_EQ(titulos, conversas);
    EXPECT_EQ(soltos, 0);
  }
  // The index's stored blocks, which any write to it changes.
  std::string blocosDoIndice() {
    return base::rodar(abrir(*db_)->executar([](Conexao& k) {
      return k.primeiroTexto("SELECT COUNT(*) || ':' || COALESCE(SUM(length(block)), 0) || ':' || "
                             "COALESCE(MAX(id), 0) FROM busca_mensagens_data");
    }));
  }
  int contador_ = 0;
};

TEST_F(BuscaTest, AchaAsMesmasConversasQueAVarreduraDasMensagens) {
  conversaCom("receita", "Jantar de domingo", {"Como fazer um bolo de cenoura?", "Use três ovos e açúcar."});
  conversaCom("preco", "Orçamento", {"Custa 50% a mais", "o total é R$ 1_000"});
  conversaCom("acento", "Ação judicial", {"A CONCLUSÃO do parecer", "café com pão"});
  conversaCom("titulo", "Bolo de fubá", {"nada a ver"});
  conversaCom("json", "Citações", {"ele disse \"olá\"\nem outra linha", "barra \\ invertida"});
  conversaCom("curto", "ab", {"xy"});
  conversaCom("alheia", "Outro dono", {"bolo de chocolate"}, "outra");
  conversaCom("minha", "Da conta", {"bolo de laranja"}, "eu", "casa");
  base::rodar(db_->upsertConversation(Conversation("vazia", "", "p", "m", "bolo sem mensagens", 1, 1)));

  struct Caso {
    const char* q;
    std::vector<std::string> esperado; // sem conta
  };
  const Caso casos[] = {
      {"bolo", {"titulo", "receita"}},
      {"BOLO", {"titulo", "receita"}},
      {"cenoura?", {"receita"}},
      {"ção", {"acento"}}, // non-ASCII letters match only in their own case, as LIKE does
      {"ÇÃO", {}},
      {"conclusão", {}},
      {"CONCLUSÃO", {"acento"}},
      {"cafe", {}}, // nor without their accents
      {"50%", {"preco"}},
      {"1_000", {"preco"}},
      {"b_lo", {"titulo", "receita"}}, // the query's own wildcards stay wildcards
      {"%", {"curto", "json", "titulo", "acento", "preco", "receita"}},
      {"ab", {"curto"}}, // shorter than a trigram
      {"xy", {"curto"}},
      {"\\\"olá\\\"", {"json"}}, // the content is stored as JSON
      {"linha", {"json"}},
      {"text", {"curto", "json", "titulo", "acento", "preco", "receita"}},
      {"nada disso", {}},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.q);
    EXPECT_EQ(achadas(caso.q), caso.esperado);
    EXPECT_EQ(achadas(caso.q), pelaVarredura(caminho(), "", caso.q));
    EXPECT_EQ(achadas(caso.q, "eu"), pelaVarredura(caminho(), "eu", caso.q));
    // Read together, the list and its counts are those read apart.
    for (const char* conta : {"", "eu"}) {
      FiltroDeConversas f;
      f.conta = conta;
      f.query = caso.q;
      f.excluirIds = {"receita"};
      const auto junto = base::rodar(db_->listarEContar(f));
      std::vector<std::string> ids;
      for (const auto& c : junto.conversas) ids.push_back(c.id());
      std::vector<std::string> apartadas;
      for (const auto& c : base::rodar(db_->listConversations(f))) apartadas.push_back(c.id());
      EXPECT_EQ(ids, apartadas) << conta;
      EXPECT_EQ(junto.contagem, base::rodar(db_->contarPorProjeto(conta, f.excluirIds, caso.q))) << conta;
    }
  }
  EXPECT_EQ(achadas("bolo", "eu"), (std::vector<std::string>{"minha", "titulo", "receita"}));
  // The counts take the same search.
  EXPECT_EQ(base::rodar(db_->contarPorProjeto("eu", {}, "bolo")),
            (std::map<std::string, std::int64_t>{{"", 2}, {"casa", 1}}));
  EXPECT_EQ(base::rodar(db_->contarSoltasPorModo("eu", {"titulo"}, "bolo")), 1);
}

TEST_F(BuscaTest, OIndiceAcompanhaCadaEscrita) {
  conversaCom("a", "primeira", {"girassol amarelo", "segunda mensagem"});
  conversaCom("b", "segunda", {"orquídea branca"});
  conversaCom("c", "terceira", {"tulipa vermelha", "cacto"});
  indiceEmDia();

  struct Passo {
    const char* nome;
    std::function<void()> fazer;
    std::vector<std::pair<std::string, std::vector<std::string>>> buscas;
  };
  auto conexao = abrir(*db_);
  const Passo passos[] = {
      {"editada pelo mesmo id",
       [&] { base::rodar(db_->upsertMessage(mensagemDaBusca("a-0", "a", "margarida"))); },
       {{"girassol", {}}, {"margarida", {"a"}}}},
      {"editada por UPDATE",
       [&] {
         base::rodar(conexao->executar([](Conexao& k) {
           k.executar("UPDATE messages SET content_json = '[{\"type\":\"text\",\"text\":\"lírio\"}]' WHERE id = 'b-0'");
         }));
       },
       {{"orquídea", {}}, {"lírio", {"b"}}}},
      {"levada a outra conversa",
       [&] {
         base::rodar(conexao->executar(
             [](Conexao& k) { k.executar("UPDATE messages SET conversation_id = 'c' WHERE id = 'a-1'"); }));
       },
       {{"segunda mensagem", {"c"}}}},
      {"escrita por outra conexão",
       [&] {
         Conexao outra(caminho(), Modo::leituraEEscrita);
         outra.executar("INSERT INTO messages (id, conversation_id, role, content_json, created_at, updated_at) "
                        "VALUES ('c-5', 'c', 'user', '[{\"type\":\"text\",\"text\":\"begônia\"}]', 1, 1)");
       },
       {{"begônia", {"c"}}, {"cacto", {"c"}}}},
      {"apagada", [&] { base::rodar(db_->deleteMessage("c-1")); }, {{"cacto", {}}}},
      {"apagadas a partir de um tempo", [&] { base::rodar(db_->deleteFrom("c", 1)); }, {{"tulipa", {}}}},
      {"substituídas",
       [&] { base::rodar(db_->replaceMessages("b", {mensagemDaBusca("b-9", "b", "violeta")})); },
       {{"lírio", {}}, {"violeta", {"b"}}}},
      {"em streaming, salva de novo e de novo",
       [&] {
         for (const char* t : {"jas", "jasmim", "jasmim e hortelã"}) {
           auto m = mensagemDaBusca("a-9", "a", t, 5);
           m.status = "streaming";
           base::rodar(db_->upsertMessage(m));
         }
       },
       {{"hortelã", {"a"}}, {"jasmim", {"a"}}}},
      {"assentada",
       [&] {
         base::rodar(conexao->executar(
             [](Conexao& k) { k.executar("UPDATE messages SET status = 'completed' WHERE id = 'a-9'"); }));
       },
       {{"hortelã", {"a"}}}},
      {"renomeada",
       [&] {
         Conversation a("a", "", "p", "m", "hibisco", 1, 200);
         base::rodar(db_->upsertConversation(a));
       },
       {{"primeira", {}}, {"hibisco", {"a"}}}},
      {"renomeada por UPDATE",
       [&] {
         base::rodar(conexao->executar([](Conexao& k) { k.executar("UPDATE conversations SET title = 'azaleia' WHERE id = 'a'"); }));
       },
       {{"hibisco", {}}, {"azaleia", {"a"}}}},
      {"substituída por outra conexão",
       [&] {
         Conexao outra(caminho(), Modo::leituraEEscrita);
         outra.executar("INSERT OR REPLACE INTO conversations (id, title, created_at, updated_at) "
                        "VALUES ('c', 'camélia', 1, 300)");
       },
       {{"azaleia", {"a"}}}},
      {"conversa apagada", [&] { base::rodar(db_->deleteConversation("b")); }, {{"violeta", {}}}},
  };
  for (const auto& p : passos) {
    SCOPED_TRACE(p.nome);
    p.fazer();
    for (const auto& [q, esperado] : p.buscas) EXPECT_EQ(achadas(q), esperado) << q;
    indiceEmDia();
  }
  base::rodar(db_->deleteAllConversations());
  indiceEmDia();
  EXPECT_EQ(achadas("margarida"), std::vector<std::string>{});
}

// A streamed answer is saved four times a second: none of those saves may
// rewrite its trigrams, yet the search finds it all along, and once it
// settles it is indexed once, with its last text.
TEST_F(BuscaTest, SalvasDeUmaRespostaEmStreamingNaoReescrevemOIndice) {
  conversaCom("a", "jardim", {"pergunta sobre flores"});
  const std::string antes = blocosDoIndice();
  std::string texto = "resposta";
  for (int i = 0; i < 200; ++i) {
    texto += i == 150 ? " girassol" : " palavra";
    auto m = mensagemDaBusca("a-9", "a", texto, 5);
    m.status = "streaming";
    base::rodar(db_->upsertMessage(m));
    if (i == 150 || i == 199) {
      EXPECT_EQ(achadas("girassol"), std::vector<std::string>{"a"}) << i;
    }
  }
  EXPECT_EQ(blocosDoIndice(), antes);
  auto assentada = mensagemDaBusca("a-9", "a", texto + " fim", 5);
  assentada.status = "completed";
  base::rodar(db_->upsertMessage(assentada));
  EXPECT_EQ(achadas("girassol palavra"), std::vector<std::string>{"a"});
  indiceEmDia();
}

TEST_F(BuscaTest, ArquivoDeAntesDoIndiceGanhaOIndiceAoAbrir) {
  struct Caso {
    const char* nome;
    const char* preparo; // run on a file of the current version with two messages
  };
  const Caso casos[] = {
      {"versão 15, sem índice",
       "DROP TRIGGER busca_mensagens_antes_de_inserir; DROP TRIGGER busca_mensagens_inserida; "
       "DROP TRIGGER busca_mensagens_mudada; DROP TRIGGER busca_mensagens_apagada; DROP TABLE busca_mensagens; "
       "PRAGMA user_version = 15"},
      // An older version opening the file writes its own version back.
      {"índice presente, versão voltada a 15", "PRAGMA user_version = 15"},
      {"versão futura sem índice", "DROP TABLE busca_mensagens; PRAGMA user_version = 30"},
      {"sem o índice dos títulos",
       "DROP TRIGGER busca_titulos_antes_de_inserir; DROP TRIGGER busca_titulos_inserida; "
       "DROP TRIGGER busca_titulos_mudada; DROP TRIGGER busca_titulos_apagada; DROP TABLE busca_titulos; "
       "PRAGMA user_version = 16"},
      // Built by a version that left fts5's write settings at their defaults.
      {"índice sem os ajustes de escrita",
       "DELETE FROM busca_mensagens_config WHERE k <> 'version'; PRAGMA user_version = 16"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    base::rodar(db_->fechar());
    std::filesystem::remove(caminho());
    {
      Conexao c(caminho(), Modo::criar);
      zerezi::banco::criarEsquema(c);
      c.executar("INSERT INTO conversations (id, title, created_at, updated_at) VALUES ('v', 'antiga', 1, 1);"
                 "INSERT INTO messages (id, conversation_id, role, content_json, created_at, updated_at) VALUES "
                 "('v1', 'v', 'user', '[{\"type\":\"text\",\"text\":\"pergunta guardada\"}]', 1, 1), "
                 "('v2', 'v', 'assistant', '[{\"type\":\"text\",\"text\":\"resposta guardada\"}]', 2, 2);");
      c.executar(caso.preparo);
    }
    db_ = novoDb();
    EXPECT_EQ(achadas("resposta"), std::vector<std::string>{"v"});
    EXPECT_EQ(achadas("antiga"), std::vector<std::string>{"v"});
    indiceEmDia();
    base::rodar(db_->upsertMessage(mensagemDaBusca("v3", "v", "nova")));
    EXPECT_EQ(achadas("nova"), std::vector<std::string>{"v"});
    indiceEmDia();
    // Every index, rebuilt or kept, writes with the settings a big import needs.
    EXPECT_EQ(base::rodar(abrir(*db_)->executar([](Conexao& k) {
                return k.primeiroInteiro("SELECT COUNT(*) FROM busca_mensagens_config WHERE "
                                         "(k, v) IN (VALUES ('hashsize', 8388608), ('automerge', 8), ('crisismerge', 64))");
              })),
              3);
  }
}

// A sync snapshot is mostly the messages already stored: replacing them
// rewrites only the trigrams of what changed, with the same result as
// deleting them all and inserting the snapshot.
TEST_F(BuscaTest, UmRetratoSoReescreveNoIndiceOQueMudou) {
  Conversation a("a", "", "p", "m", "jardim", 1, 100);
  std::vector<Message> retrato;
  for (const char* t : {"girassol amarelo", "orquídea branca", "tulipa vermelha", "cacto"})
    retrato.push_back(mensagemDaBusca("a-" + std::to_string(retrato.size()), "a", t, std::int64_t(retrato.size())));
  base::rodar(db_->replaceConversationSnapshot(a, retrato));
  indiceEmDia();
  const std::string antes = blocosDoIndice();
  // Counts the writes to the messages made through the app's own connection.
  auto conexao = abrir(*db_);
  auto escritas = [&] {
    return base::rodar(conexao->executar([](Conexao& k) { return k.primeiroInteiro("SELECT n FROM temp.escritas"); }));
  };
  base::rodar(conexao->executar([](Conexao& k) {
    k.executar("CREATE TEMP TABLE escritas (n INTEGER); INSERT INTO escritas VALUES (0);"
               "CREATE TEMP TRIGGER escrita_mudada AFTER UPDATE ON main.messages BEGIN "
               "UPDATE escritas SET n = n + 1; END;"
               "CREATE TEMP TRIGGER escrita_inserida AFTER INSERT ON main.messages BEGIN "
               "UPDATE escritas SET n = n + 1; END;"
               "CREATE TEMP TRIGGER escrita_apagada AFTER DELETE ON main.messages BEGIN "
               "UPDATE escritas SET n = n + 1; END;");
  }));
  base::rodar(db_->replaceConversationSnapshot(a, retrato));
  EXPECT_EQ(blocosDoIndice(), antes) << "o mesmo retrato";
  EXPECT_EQ(escritas(), 0) << "o mesmo retrato";
  // Columns the index leaves out change without touching it.
  for (auto& m : retrato) m.updatedAt += 10;
  retrato[3].syncState = "synced";
  base::rodar(db_->replaceConversationSnapshot(a, retrato));
  EXPECT_EQ(blocosDoIndice(), antes) << "só colunas fora do índice";
  EXPECT_EQ(escritas(), 4) << "só colunas fora do índice";
  EXPECT_EQ(base::rodar(db_->listMessages("a")), retrato);

  retrato[0].parts = {zerezi::ContentPart::text("margarida amarela")};
  retrato.erase(retrato.begin() + 1);
  retrato.push_back(mensagemDaBusca("a-9", "a", "begônia", 9));
  base::rodar(db_->replaceConversationSnapshot(a, retrato));
  EXPECT_EQ(base::rodar(db_->listMessages("a")), retrato);
  const std::pair<const char*, std::vector<std::string>> buscas[] = {
      {"margarida", {"a"}}, {"girassol", {}}, {"orquídea", {}}, {"begônia", {"a"}}, {"tulipa", {"a"}}};
  for (const auto& [q, esperado] : buscas) EXPECT_EQ(achadas(q), esperado) << q;
  indiceEmDia();

  // Refused whole: nothing of it is written.
  auto alheia = retrato;
  alheia[0].parts = {zerezi::ContentPart::text("hortelã")};
  alheia.push_back(mensagemDaBusca("b-0", "b", "hortelã"));
  EXPECT_THROW(base::rodar(db_->replaceConversationSnapshot(a, alheia)), zerezi::ErroDoBanco);
  EXPECT_EQ(base::rodar(db_->listMessages("a")), retrato);
  // Emptied, it leaves the list.
  base::rodar(db_->replaceConversationSnapshot(a, {}));
  EXPECT_EQ(achadas("jardim"), std::vector<std::string>{});
  indiceEmDia();
}
