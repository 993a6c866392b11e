// consultar_banco: one read-only query through the project's own framework
// tooling, in the conversation's terminal. The word check alone lets
// through what only the engine knows writes (SELECT ... INTO a new table, a
// function with side effects), so each door also opens the engine's
// read-only mode where there is one: SQLite's query_only, a READ ONLY
// transaction on PostgreSQL, MySQL and MariaDB. Any other engine is refused
// rather than queried unguarded.
#include <algorithm>
#include <regex>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "core/ferramentas/executor/acao.hpp"
#include "core/ferramentas/executor/catalogo_de_ferramentas.hpp"
#include "core/ferramentas/executor/ferramentas.hpp"
#include "core/ferramentas/executor/rotulos_de_ferramenta.hpp"
#include "core/ferramentas/projeto/projeto_ferramentas.hpp"
#include "core/projetos/projetos.hpp"
#include "core/terminal/comando_no_terminal.hpp"
#include "core/terminal/terminal.hpp"

namespace zerezi {
namespace {

constexpr std::size_t kMaximoDoResultado = 20000;

std::string bancoSemComentarios(const std::string& sql) {
  static const std::regex linha("--[^\\n]*");
  static const std::regex bloco("/\\*[\\s\\S]*?\\*/");
  std::string s = std::regex_replace(sql, bloco, " ");
  s = std::regex_replace(s, linha, " ");
  return base::aparar(s);
}

// A backslash outside quotes is no SQL a read needs, but the command-line
// clients read it as one of their own commands (a shell escape among them).
bool bancoBarraForaDeAspas(const std::string& s) {
  char aspa = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (aspa) {
      if (c == '\\' && aspa != '`') {
        ++i;
      } else if (c == aspa) {
        aspa = 0;
      }
    } else if (c == '\'' || c == '"' || c == '`') {
      aspa = c;
    } else if (c == '\\') {
      return true;
    }
  }
  return false;
}

std::string bancoCortado(const std::string& texto, std::size_t maximo) {
  if (base::comprimentoUtf16(texto) <= maximo) return texto;
  return base::cortarUtf16(texto, maximo) + "…";
}

// The query as a literal every door's language reads: a JSON text is also a
// Python string literal.
std::string bancoLiteral(const std::string& texto) {
  return nlohmann::json(texto).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// A PHP single-quoted literal: only the backslash and the quote are special there.
std::string bancoLiteralPhp(const std::string& texto) {
  std::string q = "'";
  for (char c : texto) {
    if (c == '\\') q += "\\\\";
    else if (c == '\'') q += "\\'";
    else q += c;
  }
  return q + "'";
}

// What the command printed between its own first line and the end marker.
std::string bancoResposta(const SaidaDoComando& saida, const std::string& marca) {
  const std::string& t = saida.texto;
  const std::size_t achada = t.find(marca);
  const std::size_t corpo = achada == std::string::npos ? achada : t.find('\n', achada);
  if (corpo == std::string::npos) return base::aparar(saida.textoLimpo());
  const std::size_t fim = std::min(t.find("[zerezi id=", corpo), t.size());
  std::string limpo;
  for (std::size_t i = corpo + 1; i < fim; ++i)
    if (t[i] != '\r') limpo += t[i];
  return base::aparar(limpo);
}

base::Tarefa<bool> bancoExiste(const std::string& nome, const Projeto& projeto) {
  bool existe = false;
  try {
    auto pergunta = Projetos::instance().existe(projeto.caminho + "/" + nome, projeto);
    existe = co_await std::move(pergunta);
  } catch (...) {
    existe = false;
  }
  co_return existe;
}

base::Tarefa<RespostaFerramenta> consultarBanco(PedidoFerramenta pedido, ChamadaDeFerramenta chamada) {
  const std::string sql = base::aparar(ferramentas::textoDoArgumento(pedido.argumentos.json(), "sql"));
  const std::optional<Projeto> projeto = chamada.projeto ? chamada.projeto : Projetos::instance().atual;
  if (!projeto) throw std::invalid_argument("Abra um projeto antes.");
  if (projeto->naRede())
    throw std::invalid_argument("Pasta em rede não tem terminal do outro lado; não dá para consultar o banco por ela.");
  if (!ferramentas::consultaSomenteLeitura(sql))
    co_return Acao::falha(pedido.nome, "Consulta recusada",
                          "Só leitura por aqui: SELECT, SHOW, DESCRIBE ou EXPLAIN, uma consulta por vez. Para mudar "
                          "dado, peça à pessoa — escrita em banco de produção não é coisa que se faça de passagem.",
                          bancoCortado(sql, 60))
        .paraOModelo(pedido.id);

  std::string comando;
  std::string tipo;
  if (co_await bancoExiste("wp-config.php", *projeto)) {
    // The drop-in alone is no sign of SQLite (caching and debugging plug-ins install one too); the file beside it is.
    if (co_await bancoExiste("wp-content/db.php", *projeto) &&
        co_await bancoExiste(ferramentas::kBancoSqliteDoWordPress, *projeto)) {
      comando = ferramentas::_comandoWordPressSqlite(sql);
      tipo = "WordPress (SQLite)";
    } else {
      comando = ferramentas::_comandoWordPress(sql);
      tipo = "WordPress (wp-cli)";
    }
  } else if (co_await bancoExiste("artisan", *projeto)) {
    comando = ferramentas::_comandoLaravel(sql);
    tipo = "Laravel (artisan tinker)";
  } else if (co_await bancoExiste("manage.py", *projeto)) {
    comando = ferramentas::_comandoDjango(sql);
    tipo = "Django (manage.py shell)";
  } else {
    co_return Acao::falha(pedido.nome, "Não achei como falar com o banco",
                          "Este projeto não tem wp-config.php, artisan nem manage.py — são as três portas que sei usar "
                          "sem pedir senha a ninguém. Diga qual comando o projeto usa para consultar o banco e eu rodo "
                          "por rodar_comando.",
                          projeto->caminho)
        .paraOModelo(pedido.id);
  }
  if (chamada.conferir) chamada.conferir();

  // The answer starts after a line no echo of the typed command holds (its
  // two halves meet only in the output), so the model reads rows, not the
  // script that fetched them.
  const std::string marca = novoIdDaExecucao();
  comando = "printf '[consulta %s]\\n' " + marca + " && " + comando;
  // The terminal puts the command through the command permission.
  auto rodar = Terminais::instance()
                   .de(Ferramentas::_conversaDeExecucao(chamada.conversaId))
                   .rodar(comando, projeto->caminho, chamada.mensagemId);
  const std::optional<SaidaDoComando> saida = co_await std::move(rodar);
  if (chamada.validarFimDoComando) chamada.validarFimDoComando(saida);
  if (chamada.conferir) chamada.conferir();
  if (!saida) co_return Acao::falha(pedido.nome, "Não consultei", "O terminal não abriu.", tipo).paraOModelo(pedido.id);
  std::string texto = bancoResposta(*saida, "[consulta " + marca + "]");
  if (texto.empty()) texto = "A consulta não devolveu linha nenhuma.";
  if (base::comprimentoUtf16(texto) > kMaximoDoResultado)
    texto = base::cortarUtf16(texto, kMaximoDoResultado) + "\n[... cortado ...]";
  co_return Acao::com(pedido.nome, saida->deuCerto(), "Consultou o banco (" + tipo + ")", std::move(texto),
                      bancoCortado(sql, 80))
      .paraOModelo(pedido.id);
}

} // namespace

namespace ferramentas {

bool consultaSomenteLeitura(const std::string& sql) {
  std::string s = bancoSemComentarios(sql);
  if (s.empty()) return false;
  if (s.back() == ';') s.pop_back();
  if (s.find(';') != std::string::npos) return false;
  static const std::regex inicio("^\\s*(select|show|describe|desc|explain|with)\\b", std::regex::icase);
  if (!std::regex_search(s, inicio)) return false;
  static const std::regex proibidas(
      "\\b(insert|update|delete|drop|alter|truncate|create|replace|grant|revoke|rename|call|do|handler|load|lock|set|"
      "commit|rollback)\\b",
      std::regex::icase);
  static const std::regex paraArquivo("\\binto\\s+(outfile|dumpfile)\\b", std::regex::icase);
  if (std::regex_search(s, proibidas) || std::regex_search(s, paraArquivo)) return false;
  return !bancoBarraForaDeAspas(s);
}

std::string _consultaParaRodar(const std::string& sql) {
  std::string s = bancoSemComentarios(sql);
  if (!s.empty() && s.back() == ';') s.pop_back();
  for (char& c : s)
    if (c == '\n' || c == '\r') c = ' ';
  return base::aparar(s);
}

std::string _comandoWordPress(const std::string& consulta) {
  const std::string q = _consultaParaRodar(consulta);
  return "wp db query " + aspasDeShell("START TRANSACTION READ ONLY; " + q + "; ROLLBACK;") + " --skip-column-names";
}

std::string _comandoWordPressSqlite(const std::string& consulta) {
  // The site's PHP has PDO SQLite (the drop-in needs it), where a sqlite3 client may be missing. The file opens
  // read-only and query_only refuses what the word check let through; rows come tab-separated and without a
  // header, as wp db query prints them.
  const std::string php =
      "try { $p = new PDO(" + bancoLiteralPhp(std::string("sqlite:") + kBancoSqliteDoWordPress) +
      ", null, null, [PDO::SQLITE_ATTR_OPEN_FLAGS => PDO::SQLITE_OPEN_READONLY, "
      "PDO::ATTR_ERRMODE => PDO::ERRMODE_EXCEPTION]); "
      "$p->exec('PRAGMA query_only = ON'); "
      "foreach ($p->query(" +
      bancoLiteralPhp(_consultaParaRodar(consulta)) +
      ", PDO::FETCH_NUM) as $l) { echo implode(\"\\t\", array_map(fn($v) => $v === null ? 'NULL' : $v, $l)), "
      "\"\\n\"; } } catch (PDOException $e) { fwrite(STDERR, 'ERRO: ' . $e->getMessage() . \"\\n\"); exit(1); }";
  return "php -r " + aspasDeShell(php);
}

std::string _comandoLaravel(const std::string& consulta) {
  const std::string q = bancoLiteralPhp(_consultaParaRodar(consulta));
  // The mode switches go unprepared: MySQL does not prepare START TRANSACTION.
  const std::string php =
      "$c = DB::connection(); $d = $c->getDriverName(); "
      "if ($d === 'sqlite') { $c->unprepared('PRAGMA query_only = ON'); } "
      "elseif (in_array($d, ['mysql', 'mariadb', 'pgsql'])) { $c->unprepared('START TRANSACTION READ ONLY'); } "
      "else { throw new RuntimeException('O banco ' . $d . ' não tem modo só leitura aqui; não consultei.'); } "
      "try { echo json_encode($c->select(" +
      q + ")); } finally { if ($d !== 'sqlite') { $c->unprepared('ROLLBACK'); } }";
  return "php artisan tinker --execute=" + aspasDeShell(php);
}

std::string _comandoDjango(const std::string& consulta) {
  const std::string script =
      "import sys\n"
      "from django.db import connection as c\n"
      "q = " +
      bancoLiteral(_consultaParaRodar(consulta)) +
      "\n"
      "inicio = {'sqlite': 'PRAGMA query_only = ON', 'postgresql': 'START TRANSACTION READ ONLY', "
      "'mysql': 'START TRANSACTION READ ONLY'}.get(c.vendor)\n"
      "if not inicio:\n"
      "    sys.exit('O banco ' + c.vendor + ' não tem modo só leitura aqui; não consultei.')\n"
      "k = c.cursor()\n"
      "try:\n"
      "    k.execute(inicio)\n"
      "    k.execute(q)\n"
      "    for linha in (k.fetchall() if k.description else []):\n"
      "        print('\\t'.join('NULL' if v is None else str(v) for v in linha))\n"
      "except Exception as e:\n"
      "    sys.exit('ERRO: ' + str(e))\n"
      "finally:\n"
      "    if c.vendor != 'sqlite':\n"
      "        c.cursor().execute('ROLLBACK')\n";
  return "\"$(command -v python3 || command -v python)\" manage.py shell -c " +
         aspasDeShell("exec(" + bancoLiteral(script) + ")");
}

} // namespace ferramentas

void registrarConsultaAoBanco() { registrarCorpoDoCatalogo("consultar_banco", consultarBanco); }

} // namespace zerezi
