#pragma once
// Pieces shared by the files of Db.
#include <chrono>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "data/banco/db.hpp"
#include "data/banco/espera_compartilhada.hpp"

namespace zerezi {

struct Db::Abertura {
  banco::Sinal pronto;
  std::shared_ptr<banco::ConexaoDoBanco> conexao;
  std::exception_ptr erro;
};

struct Db::Backup {
  banco::Sinal fim;
};

namespace banco {

// Integrity results of backup files, by path, size and modification time, so
// that a file already checked is not read again.
struct CacheDeVerificacao {
  struct Entrada {
    std::int64_t mtime;
    std::uintmax_t tamanho;
    bool sao;
  };
  std::mutex m;
  std::map<std::string, Entrada> entradas;
};

// The integrity check of a file failed: the file itself is damaged.
class FalhaDeIntegridade : public ErroDoBanco {
public:
  using ErroDoBanco::ErroDoBanco;
};

std::string textoDoErro(std::exception_ptr erro);

// Opens `caminho` read-only, runs the integrity check and closes it;
// raises FalhaDeIntegridade(prefixo + result) when it is not ok.
void verificarArquivo(const std::string& caminho, const std::string& prefixo);

inline constexpr auto kIntervaloDeBackup = std::chrono::hours(6);

} // namespace banco

} // namespace zerezi

#include <set>
#include <span>
#include <vector>

#include "data/banco/sqlite.hpp"

namespace zerezi::banco {

// The current row of a statement, by column name.
Linha lerLinha(const sqlite::Comando& cmd);
std::vector<Linha> lerLinhas(sqlite::Comando& cmd);

// Hands every row to fn(const Linha&) in one Linha written over row after
// row: its nodes and text buffers are made once per statement, not per row.
template <typename F>
void porLinha(sqlite::Comando& cmd, F&& fn) {
  Linha linha;
  std::vector<ValorDeLinha*> lugares;
  while (cmd.passo()) {
    if (lugares.empty()) {
      for (int i = 0; i < cmd.colunas(); ++i) lugares.push_back(&linha[cmd.nomeDaColuna(i)]);
    }
    for (int i = 0; i < static_cast<int>(lugares.size()); ++i) cmd.lerValor(i, *lugares[i]);
    fn(static_cast<const Linha&>(linha));
  }
}

// Hands every row to fn(std::span<const VistaDeValor>): the values in the
// order of `colunas`, NULL for one the statement lacks, seen where the
// statement holds them (valid until fn returns). Positions are matched to
// names once per statement.
template <typename F>
void porPosicao(sqlite::Comando& cmd, const std::vector<std::string>& colunas, F&& fn) {
  std::vector<int> posicoes;
  std::vector<VistaDeValor> vistas(colunas.size());
  while (cmd.passo()) {
    if (posicoes.empty()) {
      posicoes.assign(colunas.size(), -1);
      for (int i = 0; i < cmd.colunas(); ++i) {
        const std::string nome = cmd.nomeDaColuna(i);
        for (std::size_t k = 0; k < colunas.size(); ++k)
          if (colunas[k] == nome) posicoes[k] = i;
      }
    }
    for (std::size_t k = 0; k < colunas.size(); ++k)
      vistas[k] = posicoes[k] < 0 ? VistaDeValor() : cmd.vista(posicoes[k]);
    fn(std::span<const VistaDeValor>(vistas));
  }
}

// Rows may come from a child window over the link: only the table's own
// columns may name a column of the statement.
void exigirColunas(const Linha& linha, const std::set<std::string>& permitidas, const char* tabela);
const std::set<std::string>& colunasPermitidas(const char* tabela);

// "INSERT [OR REPLACE] INTO tabela (a, b) VALUES (?, ?)" with the row's values.
void inserir(sqlite::Conexao& c, const char* tabela, const Linha& linha, bool substituir);

} // namespace zerezi::banco
