#include "data/banco/esquema.hpp"

#include <cstdio>
#include <set>

#include "base/texto.hpp"

namespace zerezi::banco {

namespace {

constexpr Coluna kConversas[] = {
    {"id", "TEXT PRIMARY KEY"},
    {"remote_id", "TEXT"},
    {"title", "TEXT NOT NULL DEFAULT ''"},
    {"provider_id", "TEXT NOT NULL DEFAULT ''"},
    {"model", "TEXT NOT NULL DEFAULT ''"},
    {"system_prompt", "TEXT NOT NULL DEFAULT ''"},
    {"temperature", "REAL"},
    {"revision", "INTEGER NOT NULL DEFAULT 0"},
    {"pinned", "INTEGER NOT NULL DEFAULT 0"},
    {"sync_state", "TEXT NOT NULL DEFAULT 'local'"},
    {"thinking", "TEXT NOT NULL DEFAULT 'auto'"},
    {"web", "INTEGER NOT NULL DEFAULT 0"},
    {"web_mode", "TEXT NOT NULL DEFAULT 'auto'"},
    {"vision", "INTEGER NOT NULL DEFAULT 1"},
    {"zu", "INTEGER NOT NULL DEFAULT 0"},
    {"codigo", "INTEGER NOT NULL DEFAULT 0"},
    {"titulada_ia", "INTEGER NOT NULL DEFAULT 0"},
    {"projeto", "TEXT NOT NULL DEFAULT ''"},
    {"conta", "TEXT NOT NULL DEFAULT ''"},
    {"sincroniza", "INTEGER NOT NULL DEFAULT 1"},
    {"segundo_plano", "INTEGER NOT NULL DEFAULT 0"},
    {"origem", "TEXT NOT NULL DEFAULT ''"},
    {"origem_remota", "TEXT NOT NULL DEFAULT ''"},
    {"conversa_pai_id", "TEXT NOT NULL DEFAULT ''"},
    {"estado_segundo_plano", "TEXT NOT NULL DEFAULT ''"},
    {"created_at", "INTEGER NOT NULL"},
    {"updated_at", "INTEGER NOT NULL"},
};

constexpr Coluna kMensagens[] = {
    {"id", "TEXT PRIMARY KEY"},
    {"conversation_id", "TEXT NOT NULL"},
    {"parent_id", "TEXT"},
    {"role", "TEXT NOT NULL"},
    {"content_json", "TEXT NOT NULL DEFAULT '[]'"},
    {"reasoning", "TEXT NOT NULL DEFAULT ''"},
    {"status", "TEXT NOT NULL DEFAULT 'completed'"},
    {"model", "TEXT NOT NULL DEFAULT ''"},
    {"error", "TEXT"},
    {"tokens_in", "INTEGER"},
    {"tokens_out", "INTEGER"},
    {"sources_json", "TEXT"},
    {"acoes_json", "TEXT"},
    {"execucao_json", "TEXT"},
    {"compacted", "INTEGER NOT NULL DEFAULT 0"},
    {"duracao_ms", "INTEGER"},
    {"created_at", "INTEGER NOT NULL"},
    {"updated_at", "INTEGER NOT NULL"},
    {"sync_state", "TEXT NOT NULL DEFAULT 'local'"},
};

constexpr Coluna kMemorias[] = {
    {"id", "TEXT PRIMARY KEY"},
    {"texto", "TEXT NOT NULL"},
    {"remote_id", "TEXT"},
    {"origem", "TEXT NOT NULL DEFAULT ''"},
    {"ativa", "INTEGER NOT NULL DEFAULT 1"},
    {"automatica", "INTEGER NOT NULL DEFAULT 1"},
    {"remote_revision", "INTEGER NOT NULL DEFAULT 0"},
    {"sync_state", "TEXT NOT NULL DEFAULT 'local'"},
    {"conta", "TEXT NOT NULL DEFAULT ''"},
    {"created_at", "INTEGER NOT NULL"},
    {"updated_at", "INTEGER NOT NULL"},
};

std::string corpo(std::span<const Coluna> colunas) {
  std::string s;
  for (const auto& c : colunas) {
    if (!s.empty()) s += ", ";
    s += std::string(c.nome) + " " + c.definicao;
  }
  return s;
}

const char* definicaoDe(std::span<const Coluna> colunas, std::string_view nome) {
  for (const auto& c : colunas)
    if (nome == c.nome) return c.definicao;
  return "";
}

// A big import or sync writes thousands of messages in one transaction, and
// the trigram index cost most of that write: with the default 1 MB of
// pending terms and merges every 4 segments it rewrote its segments again
// and again. 8 MB of pending terms and merges of 8 segments (64 before a
// forced one) take about a quarter off the index's share of a big fill, and
// a search reads no slower. The settings live in the index, so every writer
// of the file (the link, the sync, an older version) takes them.
constexpr const char* kAjustesDaBusca[][2] = {{"hashsize", "8388608"}, {"automerge", "8"}, {"crisismerge", "64"}};

void ajustarBuscaDeMensagens(sqlite::Conexao& c) {
  for (const auto& [nome, valor] : kAjustesDaBusca)
    c.executar(std::string("INSERT INTO busca_mensagens (busca_mensagens, rank) VALUES ('") + nome + "', " + valor + ")");
}

bool buscaDeMensagensAjustada(sqlite::Conexao& c) {
  return c.primeiroInteiro("SELECT COUNT(*) FROM busca_mensagens_config WHERE k = 'hashsize'") > 0;
}

void criarMemorias(sqlite::Conexao& c) {
  c.executar("CREATE TABLE IF NOT EXISTS memories (" + corpo(kMemorias) + ")");
}

// The history search reads a trigram index of each message's content instead
// of scanning every message. Triggers keep it in step, so every writer (the
// link, the sync, an older version of the app) updates it. An INSERT OR
// REPLACE removes the old row without its delete trigger, hence the one
// before the insert. A message still streaming is saved again and again:
// it joins the index once it settles, and the search reads it through a
// small partial index meanwhile. Built again from the messages, so running
// it twice (after an older version reset the version) leaves no duplicates.
void criarBuscaDeMensagens(sqlite::Conexao& c) {
  c.executar("DROP TRIGGER IF EXISTS busca_mensagens_antes_de_inserir;"
             "DROP TRIGGER IF EXISTS busca_mensagens_inserida;"
             "DROP TRIGGER IF EXISTS busca_mensagens_mudada;"
             "DROP TRIGGER IF EXISTS busca_mensagens_apagada;"
             "DROP TABLE IF EXISTS busca_mensagens;");
  // No positions (detail=none): about half the index, and LIKE checks every
  // candidate against the text anyway.
  c.executar("CREATE VIRTUAL TABLE busca_mensagens USING fts5(texto, conversa UNINDEXED, detail = none, "
             "tokenize = 'trigram case_sensitive 0')");
  ajustarBuscaDeMensagens(c);
  c.executar("CREATE INDEX IF NOT EXISTS idx_msg_transmitindo ON messages(conversation_id) WHERE status = 'streaming'");
  c.executar("CREATE TRIGGER busca_mensagens_antes_de_inserir BEFORE INSERT ON messages BEGIN "
             "DELETE FROM busca_mensagens WHERE rowid IN (SELECT rowid FROM messages WHERE id = new.id); END;"
             "CREATE TRIGGER busca_mensagens_inserida AFTER INSERT ON messages WHEN new.status <> 'streaming' BEGIN "
             "INSERT INTO busca_mensagens (rowid, texto, conversa) VALUES (new.rowid, new.content_json, "
             "new.conversation_id); END;"
             "CREATE TRIGGER busca_mensagens_mudada AFTER UPDATE OF content_json, conversation_id, status ON messages "
             "BEGIN DELETE FROM busca_mensagens WHERE rowid = old.rowid; "
             "INSERT INTO busca_mensagens (rowid, texto, conversa) SELECT new.rowid, new.content_json, "
             "new.conversation_id WHERE new.status <> 'streaming'; END;"
             "CREATE TRIGGER busca_mensagens_apagada AFTER DELETE ON messages BEGIN "
             "DELETE FROM busca_mensagens WHERE rowid = old.rowid; END;");
  c.executar("INSERT INTO busca_mensagens (rowid, texto, conversa) "
             "SELECT rowid, content_json, conversation_id FROM messages WHERE status <> 'streaming'");
}

// The titles get a trigram index of their own, kept the same way: a search
// then reads the candidates of both indexes instead of testing the title of
// every conversation, twice per search (the list and its folder counts).
void criarBuscaDeTitulos(sqlite::Conexao& c) {
  c.executar("DROP TRIGGER IF EXISTS busca_titulos_antes_de_inserir;"
             "DROP TRIGGER IF EXISTS busca_titulos_inserida;"
             "DROP TRIGGER IF EXISTS busca_titulos_mudada;"
             "DROP TRIGGER IF EXISTS busca_titulos_apagada;"
             "DROP TABLE IF EXISTS busca_titulos;");
  c.executar("CREATE VIRTUAL TABLE busca_titulos USING fts5(titulo, conversa UNINDEXED, detail = none, "
             "tokenize = 'trigram case_sensitive 0')");
  c.executar("CREATE TRIGGER busca_titulos_antes_de_inserir BEFORE INSERT ON conversations BEGIN "
             "DELETE FROM busca_titulos WHERE rowid IN (SELECT rowid FROM conversations WHERE id = new.id); END;"
             "CREATE TRIGGER busca_titulos_inserida AFTER INSERT ON conversations BEGIN "
             "INSERT INTO busca_titulos (rowid, titulo, conversa) VALUES (new.rowid, new.title, new.id); END;"
             "CREATE TRIGGER busca_titulos_mudada AFTER UPDATE OF title, id ON conversations BEGIN "
             "DELETE FROM busca_titulos WHERE rowid = old.rowid; "
             "INSERT INTO busca_titulos (rowid, titulo, conversa) VALUES (new.rowid, new.title, new.id); END;"
             "CREATE TRIGGER busca_titulos_apagada AFTER DELETE ON conversations BEGIN "
             "DELETE FROM busca_titulos WHERE rowid = old.rowid; END;");
  c.executar("INSERT INTO busca_titulos (rowid, titulo, conversa) SELECT rowid, title, id FROM conversations");
}

// The sidebar's list and its folder counts leave out the conversations
// without a message; probing the messages of each of thousands of
// conversations was most of the first page's read. A column kept by
// triggers answers it instead, so every writer (the link, the sync, an older
// version of the app) keeps it in step. It is no record field: rows carrying
// it are refused like any foreign column.
void criarMarcaDeMensagens(sqlite::Conexao& c) {
  addColuna(c, "conversations", "tem_mensagens", "INTEGER NOT NULL DEFAULT 0");
  const char* recontar = "UPDATE conversations SET tem_mensagens = EXISTS (SELECT 1 FROM messages m "
                         "WHERE m.conversation_id = conversations.id) ";
  c.executar("DROP TRIGGER IF EXISTS marca_mensagens_antes_de_inserir;"
             "DROP TRIGGER IF EXISTS marca_mensagens_inserida;"
             "DROP TRIGGER IF EXISTS marca_mensagens_mudada;"
             "DROP TRIGGER IF EXISTS marca_mensagens_apagada;"
             "DROP TRIGGER IF EXISTS marca_conversa_inserida;");
  // An INSERT OR REPLACE that moves a message to another conversation drops
  // the old row without its delete trigger: the old conversation is counted
  // here without it.
  c.executar(std::string("CREATE TRIGGER marca_mensagens_antes_de_inserir BEFORE INSERT ON messages BEGIN "
                         "UPDATE conversations SET tem_mensagens = EXISTS (SELECT 1 FROM messages m "
                         "WHERE m.conversation_id = conversations.id AND m.id <> new.id) WHERE id IN "
                         "(SELECT conversation_id FROM messages WHERE id = new.id AND conversation_id <> "
                         "new.conversation_id); END;"
                         "CREATE TRIGGER marca_mensagens_inserida AFTER INSERT ON messages BEGIN "
                         "UPDATE conversations SET tem_mensagens = 1 WHERE id = new.conversation_id AND "
                         "tem_mensagens = 0; END;"
                         "CREATE TRIGGER marca_mensagens_mudada AFTER UPDATE OF conversation_id ON messages BEGIN ") +
             recontar +
             "WHERE id IN (old.conversation_id, new.conversation_id); END;"
             "CREATE TRIGGER marca_mensagens_apagada AFTER DELETE ON messages BEGIN " +
             recontar +
             "WHERE id = old.conversation_id AND tem_mensagens = 1; END;"
             // Messages can outlive their conversation where foreign keys are off.
             "CREATE TRIGGER marca_conversa_inserida AFTER INSERT ON conversations BEGIN " +
             recontar + "WHERE rowid = new.rowid; END;");
  c.executar(recontar);
}

std::set<std::string> colunasDe(sqlite::Conexao& c, const std::string& tabela) {
  std::set<std::string> nomes;
  auto cmd = c.preparar("PRAGMA table_info(" + tabela + ")");
  while (cmd.passo()) {
    for (int i = 0; i < cmd.colunas(); ++i)
      if (cmd.nomeDaColuna(i) == "name") nomes.insert(cmd.texto(i));
  }
  return nomes;
}

void add(sqlite::Conexao& c, const std::string& tabela, const char* coluna) {
  auto colunas = tabela == "conversations" ? std::span<const Coluna>(kConversas)
                 : tabela == "messages"    ? std::span<const Coluna>(kMensagens)
                                           : std::span<const Coluna>(kMemorias);
  addColuna(c, tabela, coluna, definicaoDe(colunas, coluna));
}

} // namespace

std::span<const Coluna> colunasDeConversas() { return kConversas; }
std::span<const Coluna> colunasDeMensagens() { return kMensagens; }
std::span<const Coluna> colunasDeMemorias() { return kMemorias; }

void configurar(sqlite::Conexao& c) {
  c.executar("PRAGMA busy_timeout = 5000");
  std::string modo;
  {
    auto cmd = c.preparar("PRAGMA journal_mode");
    if (cmd.passo()) {
      for (int i = 0; i < cmd.colunas(); ++i)
        if (cmd.nomeDaColuna(i) == "journal_mode") modo = base::minusculasAscii(cmd.texto(i));
    }
  }
  if (modo != "wal") c.executar("PRAGMA journal_mode = WAL");
  c.executar("PRAGMA foreign_keys = ON");
}

void criarEsquema(sqlite::Conexao& c) {
  c.executar("CREATE TABLE conversations (" + corpo(kConversas) + ")");
  c.executar("CREATE TABLE messages (" + corpo(kMensagens) +
             ", FOREIGN KEY (conversation_id) REFERENCES conversations(id) ON DELETE CASCADE)");
  c.executar("CREATE INDEX idx_msg_conv ON messages(conversation_id, created_at)");
  c.executar("CREATE UNIQUE INDEX idx_conv_remote ON conversations(remote_id) WHERE remote_id IS NOT NULL");
  criarMemorias(c);
  criarBuscaDeMensagens(c);
  criarBuscaDeTitulos(c);
}

void atualizarEsquema(sqlite::Conexao& c, int v) {
  if (v < 15) add(c, "conversations", "origem_remota");
  if (v < 14) {
    add(c, "conversations", "web_mode");
    if (colunasDe(c, "conversations").count("web")) c.executar("UPDATE conversations SET web_mode = 'on' WHERE web = 1");
  }
  if (v < 13) {
    add(c, "conversations", "segundo_plano");
    add(c, "conversations", "conversa_pai_id");
    add(c, "conversations", "estado_segundo_plano");
  }
  if (v < 12) {
    criarMemorias(c);
    add(c, "memories", "remote_revision");
    add(c, "memories", "sync_state");
  }
  if (v < 11) add(c, "messages", "execucao_json");
  if (v < 9) add(c, "messages", "duracao_ms");
  if (v < 8) add(c, "conversations", "projeto");
  if (v < 10) {
    add(c, "conversations", "conta");
    add(c, "conversations", "sincroniza");
  }
  if (v < 7) add(c, "messages", "acoes_json");
  if (v < 6) add(c, "conversations", "titulada_ia");
  if (v < 5) {
    criarMemorias(c);
    add(c, "memories", "remote_id");
  }
  if (v < 4) {
    add(c, "conversations", "zu");
    add(c, "conversations", "codigo");
  }
  if (v < 3) {
    if (v == 2) add(c, "messages", "compacted");
    criarMemorias(c);
  }
  if (v < 2) {
    add(c, "conversations", "thinking");
    add(c, "conversations", "web");
    add(c, "conversations", "vision");
    add(c, "messages", "sources_json");
    add(c, "messages", "compacted");
  }
  // Last: it reads the messages the steps above completed.
  if (v < 16) criarBuscaDeMensagens(c);
}

void addColuna(sqlite::Conexao& c, const std::string& tabela, const std::string& coluna, const std::string& definicao) {
  if (colunasDe(c, tabela).count(coluna)) return;
  try {
    c.executar("ALTER TABLE " + tabela + " ADD COLUMN " + coluna + " " + definicao);
  } catch (const sqlite::Erro& e) {
    if (std::string(e.what()).find("duplicate column name: " + coluna) == std::string::npos) throw;
  }
}

void garantirEsquema(sqlite::Conexao& c) {
  struct Esperada {
    const char* tabela;
    std::vector<std::pair<std::string, std::string>> colunas;
  };
  std::vector<Esperada> lista(3);
  lista[0].tabela = "conversations";
  for (const auto& col : kConversas) {
    std::string_view n = col.nome;
    if (n != "id" && n != "created_at" && n != "updated_at") lista[0].colunas.emplace_back(col.nome, col.definicao);
  }
  lista[1].tabela = "messages";
  for (const char* n : {"parent_id", "reasoning", "status", "model", "error", "tokens_in", "tokens_out", "sources_json",
                        "acoes_json", "execucao_json", "compacted", "duracao_ms", "sync_state"})
    lista[1].colunas.emplace_back(n, definicaoDe(kMensagens, n));
  lista[2].tabela = "memories";
  for (const char* n : {"remote_id", "origem", "ativa", "automatica", "remote_revision", "sync_state", "conta"})
    lista[2].colunas.emplace_back(n, definicaoDe(kMemorias, n));
  // A column added to a filled table needs a default.
  lista[2].colunas.emplace_back("created_at", "INTEGER NOT NULL DEFAULT 0");
  lista[2].colunas.emplace_back("updated_at", "INTEGER NOT NULL DEFAULT 0");

  for (const auto& e : lista) {
    auto existentes = colunasDe(c, e.tabela);
    if (existentes.empty()) continue;
    for (const auto& [nome, def] : e.colunas) {
      if (existentes.count(nome)) continue;
      std::fprintf(stderr, "[banco] coluna %s.%s faltava; adicionando\n", e.tabela, nome.c_str());
      addColuna(c, e.tabela, nome, def);
    }
  }
}

void prepararEsquema(sqlite::Conexao& c) {
  if (c.primeiroInteiro("PRAGMA user_version") != kVersaoDoEsquema) {
    sqlite::Transacao t(c, sqlite::TipoDeTransacao::exclusiva);
    // Read again under the lock: another opener may have upgraded meanwhile.
    auto v = c.primeiroInteiro("PRAGMA user_version");
    if (v == 0) {
      criarEsquema(c);
    } else if (v < kVersaoDoEsquema) {
      atualizarEsquema(c, int(v));
    }
    c.executar("PRAGMA user_version = " + std::to_string(kVersaoDoEsquema));
    t.confirmar();
  }
  garantirEsquema(c);
  // A file of a newer version without the search index would fail every search.
  if (!colunasDe(c, "messages").empty() && colunasDe(c, "busca_mensagens").empty()) {
    sqlite::Transacao t(c, sqlite::TipoDeTransacao::exclusiva);
    if (colunasDe(c, "busca_mensagens").empty()) criarBuscaDeMensagens(c);
    t.confirmar();
  }
  // An index built before its settings gets them; its segments stay as they are.
  if (!colunasDe(c, "busca_mensagens").empty() && !buscaDeMensagensAjustada(c)) {
    sqlite::Transacao t(c, sqlite::TipoDeTransacao::exclusiva);
    if (!buscaDeMensagensAjustada(c)) ajustarBuscaDeMensagens(c);
    t.confirmar();
  }
  // No version step: a file of any version without it gets it here.
  if (!colunasDe(c, "conversations").empty() && colunasDe(c, "busca_titulos").empty()) {
    sqlite::Transacao t(c, sqlite::TipoDeTransacao::exclusiva);
    if (colunasDe(c, "busca_titulos").empty()) criarBuscaDeTitulos(c);
    t.confirmar();
  }
  // No version step either: an older version leaves the triggers in place.
  auto semMarca = [&c] {
    return c.primeiroInteiro("SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger' AND "
                             "name = 'marca_mensagens_inserida'") == 0;
  };
  if (!colunasDe(c, "conversations").empty() && !colunasDe(c, "messages").empty() && semMarca()) {
    sqlite::Transacao t(c, sqlite::TipoDeTransacao::exclusiva);
    if (semMarca()) criarMarcaDeMensagens(c);
    t.confirmar();
  }
  // The sidebar's first page walks the list in its order and stops early;
  // its folder names read the folder column alone, its folder counts one
  // index that holds every column they test.
  if (const auto colunas = colunasDe(c, "conversations"); !colunas.empty()) {
    c.executar("CREATE INDEX IF NOT EXISTS idx_conv_ordem ON conversations(pinned, updated_at)");
    c.executar("CREATE INDEX IF NOT EXISTS idx_conv_projeto ON conversations(projeto, conta)");
    if (colunas.count("tem_mensagens"))
      c.executar("CREATE INDEX IF NOT EXISTS idx_conv_contagem ON conversations(conta, projeto, tem_mensagens, "
                 "segundo_plano, conversa_pai_id, origem)");
  }
}

std::string verificarIntegridade(sqlite::Conexao& c) { return c.primeiroTexto("PRAGMA quick_check(1)"); }

bool integridadeOk(const std::string& resultado) { return base::minusculasAscii(resultado) == "ok"; }

} // namespace zerezi::banco
