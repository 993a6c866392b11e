// consultar_banco: the read-only check, the commands each door builds (their
// quoting read back by a real shell), and whole queries through the
// executor and a real terminal: into a real Django project on a SQLite file
// and on throw-away PostgreSQL and MariaDB servers where they are
// installed, and through the Laravel and WordPress doors' PHP on SQLite.
#include <glib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "core/ferramentas/executor/catalogo_de_ferramentas.hpp"
#include "core/ferramentas/executor/ferramentas.hpp"
#include "core/ferramentas/projeto/projeto_ferramentas.hpp"
#include "core/projetos/projetos.hpp"
#include "tests/core/terminal/shell_de_teste.hpp"

namespace zerezi {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

void cbEscrever(const fs::path& p, const std::string& conteudo) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << conteudo;
}

// Runs argv without a shell; the exit status, its output in `saida`.
int cbRodar(const std::vector<std::string>& argv, std::string* saida = nullptr, const char* const* ambiente = nullptr) {
  std::vector<char*> a;
  for (const auto& s : argv) a.push_back(const_cast<char*>(s.c_str()));
  a.push_back(nullptr);
  gchar* out = nullptr;
  gchar* err = nullptr;
  gint status = -1;
  GError* erro = nullptr;
  const bool ok = g_spawn_sync(nullptr, a.data(), const_cast<char**>(ambiente), G_SPAWN_SEARCH_PATH, nullptr, nullptr,
                               &out, &err, &status, &erro);
  if (saida) *saida = std::string(out ? out : "") + std::string(err ? err : "");
  g_free(out);
  g_free(err);
  if (!ok) {
    g_clear_error(&erro);
    return -1;
  }
  return g_spawn_check_wait_status(status, nullptr) ? 0 : 1;
}

TEST(ConsultaSomenteLeitura, OnlyOneStatementThatReads) {
  const std::pair<const char*, bool> casos[] = {
      {"select * from wp_posts;", true},
      {"SELECT * FROM wp_posts", true},
      {"select 1; drop table wp_posts", false},
      {"select id from t where updated_at > now()", true},
      {"with x as (delete from t returning *) select * from x", false},
      {"explain analyze select * from t", true},
      {"  show tables", true},
      {"DESCRIBE wp_users", true},
      {"desc wp_users", true},
      {"", false},
      {"-- só comentário", false},
      {"/* nada */", false},
      {"update t set a = 1", false},
      {"select * from t into outfile '/tmp/x'", false},
      {"select * from t into   DUMPFILE '/tmp/x'", false},
      {"select 'a;b'", false},
      {"select 1 -- fim\n", true},
      {"select /* ; */ 1", true},
      {"select * from t where nome = 'a\\'b'", true},
      {"select `do`", false}, // a whole word, even between backticks
      {"select 1 for update", false},
      {"insertar", false},
      {"select sleep(1) \\! touch /tmp/x", false}, // a client's shell escape
      {"select 1 \\g", false},
      {"select '\\\\' as barra", true},
  };
  for (const auto& [sql, leitura] : casos) EXPECT_EQ(ferramentas::consultaSomenteLeitura(sql), leitura) << sql;
}

// Comments are blanked before the check, so they are blanked in what runs
// too: a client that reads a comment differently (MySQL runs "/*! ... */"
// and needs a blank after "--") never sees what the check did not.
TEST(ConsultaSomenteLeitura, WhatRunsIsWhatWasChecked) {
  const std::pair<const char*, const char*> casos[] = {
      {"SELECT 1 /*! INTO OUTFILE '/tmp/x' */", "SELECT 1"},
      {"SELECT 1 --;DROP TABLE t", "SELECT 1"},
      {"select a\nfrom t\r\nwhere b = 1;", "select a from t  where b = 1"},
      {"select 1 /* -- */ , 2", "select 1   , 2"},
  };
  for (const auto& [sql, roda] : casos) {
    EXPECT_TRUE(ferramentas::consultaSomenteLeitura(sql)) << sql;
    EXPECT_EQ(ferramentas::_consultaParaRodar(sql), roda) << sql;
  }
}

// The commands read back by a real shell: each program is a stand-in that
// prints the arguments it got, one per line.
TEST(ConsultaSomenteLeitura, EveryDoorKeepsAQuoteInsideItsOwnQuoting) {
  gchar* d = g_dir_make_tmp("portas-XXXXXX", nullptr);
  const fs::path bin = fs::path(d) / "bin";
  g_free(d);
  for (const char* programa : {"wp", "php"}) {
    cbEscrever(bin / programa, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done\n");
    ::chmod((bin / programa).c_str(), 0755);
  }
  const std::string caminho = "PATH=" + bin.string() + ":/usr/bin:/bin";
  const char* const ambiente[] = {caminho.c_str(), nullptr};
  const std::string sql = "select * from t where nome = 'D''Ávila' and c = 'a\\b'";
  std::string saida;

  ASSERT_EQ(cbRodar({"/bin/sh", "-c", ferramentas::_comandoWordPress(sql)}, &saida, ambiente), 0) << saida;
  EXPECT_EQ(saida, "db\nquery\nSTART TRANSACTION READ ONLY; " + sql + "; ROLLBACK;\n--skip-column-names\n");

  ASSERT_EQ(cbRodar({"/bin/sh", "-c", ferramentas::_comandoLaravel(sql)}, &saida, ambiente), 0) << saida;
  ASSERT_TRUE(saida.starts_with("artisan\ntinker\n--execute=")) << saida;
  const std::string php = saida.substr(std::string("artisan\ntinker\n--execute=").size());
  EXPECT_NE(php.find("$c->select('select * from t where nome = \\'D\\'\\'Ávila\\' and c = \\'a\\\\b\\''));"),
            std::string::npos)
      << php;
  EXPECT_NE(php.find("PRAGMA query_only = ON"), std::string::npos);
  EXPECT_NE(php.find("START TRANSACTION READ ONLY"), std::string::npos);
  fs::remove_all(bin.parent_path());
}

// Queries through the real terminal into a project of this folder, with the
// system's programs first on the path.
class ConsultaNoTerminal : public teste_terminal::ComShell {
protected:
  void SetUp() override {
    ComShell::SetUp();
    const char* antes = g_getenv("PATH");
    pathAntes_ = antes ? antes : "";
    g_setenv("PATH", "/usr/bin:/bin:/usr/sbin:/sbin", true);
    registrarFerramentasDoProjeto();
    raiz_ = fs::canonical(pasta);
  }
  void TearDown() override {
    if (!pathAntes_.empty()) g_setenv("PATH", pathAntes_.c_str(), true);
    CatalogoDeFerramentas::instance().remover("consultar_banco");
    ComShell::TearDown();
    std::error_code ec;
    fs::remove_all(raiz_, ec);
  }

  // A Django project over `banco`, run by the Debian Python that has Django.
  void projetoDjango(const std::string& banco) {
    cbEscrever(raiz_ / "manage.py",
               "import os, sys\n"
               "os.environ.setdefault('DJANGO_SETTINGS_MODULE', 'config')\n"
               "from django.core.management import execute_from_command_line\n"
               "execute_from_command_line(sys.argv)\n");
    cbEscrever(raiz_ / "config.py",
               "SECRET_KEY = 'teste'\nINSTALLED_APPS = []\nUSE_TZ = True\nDATABASES = {'default': " + banco + "}\n");
  }

  Acao consultar(const std::string& sql) {
    ChamadaDeFerramenta c;
    c.conversaId = "conversa-banco";
    c.projeto = Projeto{.nome = "proj", .caminho = raiz_.string()};
    return base::rodar(
        Ferramentas::instance().executar("consultar_banco", ValorJson(nlohmann::ordered_json{{"sql", sql}}), c));
  }

  // What a door over SQLite answers besides rows: the session is read-only,
  // no rows say so, and a missing table fails with the engine's words.
  void conferirSqliteSoLeitura(const std::string& semLinhas, const std::string& tabelaQueFalta) {
    EXPECT_EQ(consultar("select * from pragma_query_only").texto, "1");
    EXPECT_EQ(consultar(semLinhas).texto, "A consulta não devolveu linha nenhuma.");
    const auto falhou = consultar("select * from " + tabelaQueFalta);
    EXPECT_FALSE(falhou.ok);
    EXPECT_TRUE(falhou.texto.starts_with("ERRO: ")) << falhou.texto;
    EXPECT_NE(falhou.texto.find("no such table: " + tabelaQueFalta), std::string::npos) << falhou.texto;
  }

  fs::path raiz_;
  std::string pathAntes_;
};

class ConsultaNoDjango : public ConsultaNoTerminal {
protected:
  void SetUp() override {
    ConsultaNoTerminal::SetUp();
    if (cbRodar({"/usr/bin/python3", "-c", "import django"}) != 0) GTEST_SKIP() << "Django não instalado";
  }
};

TEST_F(ConsultaNoDjango, SqliteAnswersRowsInAReadOnlySession) {
  const std::string arquivo = (raiz_ / "db.sqlite3").string();
  std::string saida;
  ASSERT_EQ(cbRodar({"sqlite3", arquivo,
                     "create table pessoas (nome text, idade int); insert into pessoas values ('Ana', 30), "
                     "('Beto', 41), ('D''Ávila', null);"},
                    &saida),
            0)
      << saida;
  projetoDjango("{'ENGINE': 'django.db.backends.sqlite3', 'NAME': '" + arquivo + "'}");

  const auto linhas = consultar("SELECT nome, idade FROM pessoas ORDER BY nome;");
  ASSERT_TRUE(linhas.ok) << linhas.texto;
  EXPECT_EQ(linhas.rotulo, "Consultou o banco (Django (manage.py shell))");
  EXPECT_EQ(linhas.texto, "Ana\t30\nBeto\t41\nD'Ávila\tNULL");
  EXPECT_EQ(linhas.detalhe, "SELECT nome, idade FROM pessoas ORDER BY nome;");

  EXPECT_EQ(consultar("select nome from pessoas where nome = 'D''Ávila'").texto, "D'Ávila");
  conferirSqliteSoLeitura("select nome from pessoas where idade > 99", "ninguem");

  const auto recusada = consultar("delete from pessoas where nome = 'Ana' and idade = 30 or 1 = 1");
  EXPECT_FALSE(recusada.ok);
  EXPECT_EQ(recusada.rotulo, "Consulta recusada");
  EXPECT_EQ(recusada.detalhe, "delete from pessoas where nome = 'Ana' and idade = 30 or 1 =…");
  ASSERT_EQ(cbRodar({"sqlite3", arquivo, "select count(*) from pessoas"}, &saida), 0);
  EXPECT_EQ(saida, "3\n");
}

TEST_F(ConsultaNoTerminal, WithoutADoorOrPastARefusedTerminalNothingRuns) {
  const auto a = consultar("select 1");
  EXPECT_FALSE(a.ok);
  EXPECT_EQ(a.rotulo, "Não achei como falar com o banco");
  EXPECT_EQ(a.detalhe, raiz_.string());

  cbEscrever(raiz_ / "manage.py", "open('rodou.txt', 'w').write('sim')\n");
  permitir(Capacidade::terminalLocal, Permissao::negar);
  const auto recusada = consultar("select 1");
  EXPECT_FALSE(recusada.ok);
  EXPECT_TRUE(recusada.rotulo.starts_with("Recusado")) << recusada.rotulo;
  EXPECT_FALSE(fs::exists(raiz_ / "rodou.txt"));
  permitir(Capacidade::terminalLocal, Permissao::permitir);
  EXPECT_TRUE(consultar("select 1").ok);
  EXPECT_TRUE(fs::exists(raiz_ / "rodou.txt"));
}

// Laravel itself is not packaged here: `artisan` stands in for its tinker,
// giving the PHP the door writes a DB facade over PDO on a SQLite file, as
// Laravel's connection does. What is tested is that PHP: it parses, its
// quoting holds, and it switches the engine to read-only before the query.
TEST_F(ConsultaNoTerminal, TheLaravelDoorQueriesSqliteReadOnly) {
  if (cbRodar({"php", "-r", "exit(extension_loaded('pdo_sqlite') ? 0 : 1);"}) != 0)
    GTEST_SKIP() << "PHP com PDO SQLite não instalado";
  const std::string arquivo = (raiz_ / "banco.sqlite").string();
  std::string saida;
  ASSERT_EQ(cbRodar({"sqlite3", arquivo,
                     "create table pessoas (nome text, idade int); insert into pessoas values ('D''Ávila', 30);"},
                    &saida),
            0)
      << saida;
  cbEscrever(raiz_ / "artisan",
             "<?php\n"
             "class Conexao {\n"
             "  public function __construct(private PDO $pdo) {}\n"
             "  public function getDriverName() { return $this->pdo->getAttribute(PDO::ATTR_DRIVER_NAME); }\n"
             "  public function unprepared($sql) { return $this->pdo->exec($sql) !== false; }\n"
             "  public function select($sql) { $s = $this->pdo->prepare($sql); $s->execute();\n"
             "    return $s->fetchAll(PDO::FETCH_OBJ); }\n"
             "}\n"
             "class DB {\n"
             "  private static $c;\n"
             "  public static function connection() {\n"
             "    if (!self::$c) self::$c = new Conexao(new PDO('sqlite:" + arquivo + "'));\n"
             "    return self::$c;\n"
             "  }\n"
             "}\n"
             "foreach ($argv as $a) if (str_starts_with($a, '--execute=')) eval(substr($a, 10) . ';');\n");
  const auto linhas = consultar("select nome, idade from pessoas where nome = 'D''Ávila'");
  ASSERT_TRUE(linhas.ok) << linhas.texto;
  EXPECT_EQ(linhas.rotulo, "Consultou o banco (Laravel (artisan tinker))");
  EXPECT_EQ(linhas.texto, "[{\"nome\":\"D'\\u00c1vila\",\"idade\":30}]");
  EXPECT_EQ(consultar("select * from pragma_query_only").texto, "[{\"query_only\":1}]");
}

// A WordPress on SQLite keeps its database in one file beside its drop-in; MySQL's transaction words would be a
// syntax error there, so the door speaks to the file itself through the site's PHP.
TEST_F(ConsultaNoTerminal, TheWordPressDoorOnSqliteQueriesTheFileReadOnly) {
  if (cbRodar({"php", "-r", "exit(extension_loaded('pdo_sqlite') ? 0 : 1);"}) != 0)
    GTEST_SKIP() << "PHP com PDO SQLite não instalado";
  cbEscrever(raiz_ / "wp-config.php", "<?php\ndefine('DB_NAME', 'wordpress');\n");
  cbEscrever(raiz_ / "wp-content/db.php", "<?php\n");
  // Another drop-in without the file is the MySQL site it was, through wp-cli (missing here).
  const auto mysql = consultar("select 1");
  EXPECT_EQ(mysql.rotulo, "Consultou o banco (WordPress (wp-cli))");
  EXPECT_FALSE(mysql.ok);

  const std::string arquivo = (raiz_ / ferramentas::kBancoSqliteDoWordPress).string();
  fs::create_directories(fs::path(arquivo).parent_path());
  std::string saida;
  ASSERT_EQ(cbRodar({"sqlite3", arquivo,
                     "create table wp_posts (ID integer primary key, post_title text, post_parent int); "
                     "insert into wp_posts values (1, 'Olá', 0), (2, 'D''Ávila \\ barra', null);"},
                    &saida),
            0)
      << saida;
  const auto linhas = consultar("SELECT ID, post_title, post_parent FROM wp_posts ORDER BY ID;");
  ASSERT_TRUE(linhas.ok) << linhas.texto;
  EXPECT_EQ(linhas.rotulo, "Consultou o banco (WordPress (SQLite))");
  EXPECT_EQ(linhas.texto, "1\tOlá\t0\n2\tD'Ávila \\ barra\tNULL");
  EXPECT_EQ(consultar("select ID from wp_posts where post_title = 'D''Ávila \\ barra'").texto, "2");
  conferirSqliteSoLeitura("select ID from wp_posts where ID > 9", "wp_ninguem");
  ASSERT_EQ(cbRodar({"sqlite3", arquivo, "select count(*) from wp_posts"}, &saida), 0);
  EXPECT_EQ(saida, "2\n");
}

// A throw-away PostgreSQL server on a socket in a folder of its own.
class ConsultaNoPostgres : public ConsultaNoDjango {
protected:
  void SetUp() override {
    ConsultaNoDjango::SetUp();
    if (IsSkipped()) return;
    for (const auto& versao : {"17", "16", "15", "14", "13"}) {
      const fs::path b = fs::path("/usr/lib/postgresql") / versao / "bin";
      if (fs::exists(b / "initdb")) {
        bin_ = b;
        break;
      }
    }
    if (bin_.empty()) GTEST_SKIP() << "PostgreSQL não instalado";
    if (cbRodar({"/usr/bin/python3", "-c", "import psycopg2"}) != 0) GTEST_SKIP() << "psycopg2 não instalado";
    soquete_ = raiz_ / "pg";
    fs::create_directories(soquete_);
    // The server refuses to run as root: it runs as postgres when we are root.
    const bool raiz = ::geteuid() == 0;
    if (raiz) {
      if (cbRodar({"chown", "postgres", soquete_.string()}) != 0) GTEST_SKIP() << "sem usuário postgres";
      ::chmod(raiz_.c_str(), 0755);
    }
    comoServidor_ = raiz ? std::vector<std::string>{"runuser", "-u", "postgres", "--"} : std::vector<std::string>{};
    // In the C locale: the postgres user cannot read a locale the run compiled
    // into its own folder, and initdb refuses one it cannot load.
    comoServidor_.insert(comoServidor_.end(), {"/usr/bin/env", "LC_ALL=C"});
    std::string saida;
    auto servidor = [&](std::vector<std::string> argv) {
      argv.insert(argv.begin(), comoServidor_.begin(), comoServidor_.end());
      return cbRodar(argv, &saida);
    };
    ASSERT_EQ(servidor({(bin_ / "initdb").string(), "-D", (soquete_ / "dados").string(), "-A", "trust", "-U",
                        "postgres"}),
              0)
        << saida;
    ASSERT_EQ(servidor({(bin_ / "pg_ctl").string(), "-D", (soquete_ / "dados").string(), "-w", "-l",
                        (soquete_ / "log").string(), "-o", "-k " + soquete_.string() + " -c listen_addresses=", "start"}),
              0)
        << saida;
    ligado_ = true;
    ASSERT_EQ(cbRodar({(bin_ / "psql").string(), "-h", soquete_.string(), "-U", "postgres", "-v", "ON_ERROR_STOP=1",
                       "-c",
                       "create table pessoas (nome text, idade int); insert into pessoas values ('Ana', 30); "
                       "create sequence contador;"},
                      &saida),
              0)
        << saida;
    projetoDjango("{'ENGINE': 'django.db.backends.postgresql', 'NAME': 'postgres', 'USER': 'postgres', 'HOST': '" +
                  soquete_.string() + "'}");
  }
  void TearDown() override {
    if (ligado_) {
      std::vector<std::string> argv = comoServidor_;
      for (const auto& s : {(bin_ / "pg_ctl").string(), std::string("-D"), (soquete_ / "dados").string(),
                            std::string("-m"), std::string("immediate"), std::string("stop")})
        argv.push_back(s);
      cbRodar(argv);
    }
    ConsultaNoDjango::TearDown();
  }
  std::string psql(const std::string& sql) {
    std::string saida;
    cbRodar({(bin_ / "psql").string(), "-h", soquete_.string(), "-U", "postgres", "-At", "-c", sql}, &saida);
    return saida;
  }

  fs::path bin_, soquete_;
  std::vector<std::string> comoServidor_;
  bool ligado_ = false;
};

// What the word check lets through but writes: the READ ONLY transaction
// refuses it in the engine.
TEST_F(ConsultaNoPostgres, WritesTheWordsMissAreRefusedByTheEngine) {
  const auto linhas = consultar("select nome, idade from pessoas");
  ASSERT_TRUE(linhas.ok) << linhas.texto;
  EXPECT_EQ(linhas.texto, "Ana\t30");
  EXPECT_EQ(consultar("show transaction_read_only").texto, "on");

  const auto into = consultar("select * into copia from pessoas");
  EXPECT_FALSE(into.ok);
  EXPECT_NE(into.texto.find("read-only transaction"), std::string::npos) << into.texto;
  const auto funcao = consultar("select nextval('contador')");
  EXPECT_FALSE(funcao.ok);
  EXPECT_NE(funcao.texto.find("read-only transaction"), std::string::npos) << funcao.texto;
  EXPECT_EQ(psql("select count(*) from pg_tables where tablename = 'copia'"), "0\n");
  EXPECT_EQ(psql("select last_value, is_called from contador"), "1|f\n");
}


// A throw-away MariaDB server on a socket, without networking.
class ConsultaNoMariadb : public ConsultaNoDjango {
protected:
  void SetUp() override {
    ConsultaNoDjango::SetUp();
    if (IsSkipped()) return;
    if (!fs::exists("/usr/sbin/mariadbd") || !fs::exists("/usr/bin/mariadb-install-db"))
      GTEST_SKIP() << "MariaDB não instalado";
    if (cbRodar({"/usr/bin/python3", "-c", "import MySQLdb"}) != 0) GTEST_SKIP() << "MySQLdb não instalado";
    pasta_ = raiz_ / "mdb";
    fs::create_directories(pasta_);
    std::string saida;
    const std::string usuario = ::geteuid() == 0 ? "--user=root" : "--user=" + std::string(g_get_user_name());
    ASSERT_EQ(cbRodar({"/usr/bin/mariadb-install-db", "--no-defaults", "--datadir=" + (pasta_ / "dados").string(),
                       usuario, "--auth-root-authentication-method=normal", "--skip-test-db"},
                      &saida),
              0)
        << saida;
    const std::vector<std::string> argv = {"/usr/sbin/mariadbd", "--no-defaults",
                                           "--datadir=" + (pasta_ / "dados").string(),
                                           "--socket=" + (pasta_ / "sock").string(), "--skip-networking", usuario,
                                           "--log-error=" + (pasta_ / "erro.log").string()};
    std::vector<char*> a;
    for (const auto& x : argv) a.push_back(const_cast<char*>(x.c_str()));
    a.push_back(nullptr);
    GError* erro = nullptr;
    ASSERT_TRUE(g_spawn_async(nullptr, a.data(), nullptr, static_cast<GSpawnFlags>(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL), nullptr, nullptr, &pid_, &erro));
    for (int i = 0; i < 100 && !fs::exists(pasta_ / "sock"); ++i) g_usleep(100000);
    ASSERT_TRUE(fs::exists(pasta_ / "sock")) << "o servidor não subiu";
    ASSERT_EQ(sql("create database loja; create table loja.pessoas (nome text, idade int); "
                  "insert into loja.pessoas values ('Ana', 30); create sequence loja.contador;"),
              "");
    projetoDjango("{'ENGINE': 'django.db.backends.mysql', 'NAME': 'loja', 'USER': 'root', 'HOST': '" +
                  (pasta_ / "sock").string() + "'}");
  }
  void TearDown() override {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status = 0;
      ::waitpid(pid_, &status, 0);
      g_spawn_close_pid(pid_);
    }
    ConsultaNoDjango::TearDown();
  }
  std::string sql(const std::string& texto) {
    std::string saida;
    cbRodar({"mariadb", "--no-defaults", "-S", (pasta_ / "sock").string(), "-uroot", "-N", "-e", texto}, &saida);
    return saida;
  }

  fs::path pasta_;
  GPid pid_ = 0;
};

TEST_F(ConsultaNoMariadb, WritesTheWordsMissAreRefusedByTheEngine) {
  const auto linhas = consultar("select nome, idade from pessoas");
  ASSERT_TRUE(linhas.ok) << linhas.texto;
  EXPECT_EQ(linhas.texto, "Ana\t30");
  const auto funcao = consultar("select nextval(contador)");
  EXPECT_FALSE(funcao.ok);
  EXPECT_NE(funcao.texto.find("READ ONLY transaction"), std::string::npos) << funcao.texto;
  EXPECT_EQ(sql("select next_not_cached_value from loja.contador"), "1\n");
}

} // namespace
} // namespace zerezi
