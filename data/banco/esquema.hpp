#pragma once
// The chat database's schema: creation at version 16, the upgrades from
// older files and the repair of missing columns.
#include <span>
#include <string>

#include "data/banco/sqlite.hpp"

namespace zerezi::banco {

inline constexpr int kVersaoDoEsquema = 16;

struct Coluna {
  const char* nome;
  const char* definicao;
};

std::span<const Coluna> colunasDeConversas();
std::span<const Coluna> colunasDeMensagens();
std::span<const Coluna> colunasDeMemorias();

// busy timeout, WAL, foreign keys.
void configurar(sqlite::Conexao& c);
// Creates or upgrades to version 16 in one exclusive transaction, then
// repairs missing columns.
void prepararEsquema(sqlite::Conexao& c);

void criarEsquema(sqlite::Conexao& c);
void atualizarEsquema(sqlite::Conexao& c, int versao);
void garantirEsquema(sqlite::Conexao& c);
void addColuna(sqlite::Conexao& c, const std::string& tabela, const std::string& coluna, const std::string& definicao);

// The first value of "PRAGMA quick_check(1)"; sound when it reads "ok".
std::string verificarIntegridade(sqlite::Conexao& c);
bool integridadeOk(const std::string& resultado);

} // namespace zerezi::banco
