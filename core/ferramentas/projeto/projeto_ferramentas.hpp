#pragma once
// The catalogue bodies that fetch a file into the project, change its
// structure, keep its memory file and query its database: baixar_arquivo,
// criar_pasta, copiar_arquivo, mover_arquivo, memoria_do_projeto and
// consultar_banco.
#include <cstddef>
#include <optional>
#include <string>

#include "base/cancelamento.hpp"
#include "base/tarefa.hpp"

namespace zerezi {

void registrarFerramentasDoProjeto();

namespace ferramentas {

// The text before the last slash or backslash; the path itself when there is
// none or it is the first character.
std::string _pai(const std::string& caminho);

// ---- downloads ----
inline constexpr std::size_t kMaximoDoDownload = 26214400;

// One download through the page fence: every hop (redirects included) is
// resolved once, its addresses tested, and the connection goes to the tested
// address.
struct Baixado {
  std::string bytes;
  int status = 0;
  std::string tipo;          // the response's media type, without parameters
  std::string erro;          // a failure of connection, time or transfer
  bool grandeDemais = false; // more than kMaximoDoDownload arrived
  std::string recusa;        // the fence refused the address or a redirect
};
base::Tarefa<Baixado> _baixar(std::string url, std::optional<base::Cancelamento> fora = std::nullopt);

// ---- database queries ----
// One statement that only reads, by the words it uses (comments blanked).
bool consultaSomenteLeitura(const std::string& sql);
// What is checked is what runs: the query with its comments blanked, its one
// final semicolon dropped and its lines joined.
std::string _consultaParaRodar(const std::string& sql);
// The command of each door, running the query read-only where its engine can.
std::string _comandoWordPress(const std::string& consulta);
// A WordPress kept on SQLite by its database drop-in: the file, relative to the project root.
inline constexpr const char* kBancoSqliteDoWordPress = "wp-content/database/.ht.sqlite";
std::string _comandoWordPressSqlite(const std::string& consulta);
std::string _comandoLaravel(const std::string& consulta);
std::string _comandoDjango(const std::string& consulta);

} // namespace ferramentas
} // namespace zerezi
