#include <set>
#include <string>

#include "data/banco/db_privado.hpp"
#include "data/banco/esquema.hpp"

namespace zerezi::banco {

Linha lerLinha(const sqlite::Comando& cmd) {
  Linha l;
  for (int i = 0; i < cmd.colunas(); ++i) l[cmd.nomeDaColuna(i)] = cmd.valor(i);
  return l;
}

std::vector<Linha> lerLinhas(sqlite::Comando& cmd) {
  std::vector<Linha> linhas;
  while (cmd.passo()) linhas.push_back(lerLinha(cmd));
  return linhas;
}

const std::set<std::string>& colunasPermitidas(const char* tabela) {
  auto montar = [](std::span<const Coluna> colunas) {
    std::set<std::string> s;
    for (const auto& c : colunas) s.insert(c.nome);
    return s;
  };
  static const std::set<std::string> conversas = montar(colunasDeConversas());
  static const std::set<std::string> mensagens = montar(colunasDeMensagens());
  static const std::set<std::string> memorias = montar(colunasDeMemorias());
  std::string_view t = tabela;
  return t == "conversations" ? conversas : t == "messages" ? mensagens : memorias;
}

void exigirColunas(const Linha& linha, const std::set<std::string>& permitidas, const char* tabela) {
  for (const auto& [nome, valor] : linha)
    if (!permitidas.count(nome)) throw ErroDoBanco("Coluna desconhecida em " + std::string(tabela) + ": " + nome);
}

void inserir(sqlite::Conexao& c, const char* tabela, const Linha& linha, bool substituir) {
  exigirColunas(linha, colunasPermitidas(tabela), tabela);
  std::string nomes, marcas;
  for (const auto& [nome, valor] : linha) {
    if (!nomes.empty()) {
      nomes += ", ";
      marcas += ", ";
    }
    nomes += nome;
    marcas += "?";
  }
  auto cmd = c.preparar(std::string(substituir ? "INSERT OR REPLACE INTO " : "INSERT INTO ") + tabela + " (" + nomes +
                        ") VALUES (" + marcas + ")");
  int i = 1;
  for (const auto& [nome, valor] : linha) cmd.ligar(i++, valor);
  cmd.executar();
}

} // namespace zerezi::banco
