#pragma once
// The client of the project's language servers: a fixed table of servers
// per file extension found on PATH, one server process per operation,
// spoken to over its standard input and output (JSON-RPC with
// Content-Length framing) on a worker thread, and stopped again.
// A server that dies during an operation is started again once.
// Lines and columns are counted from 1 here and from 0 on the wire.
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/tarefa.hpp"
#include "data/registros/valor_json.hpp"

namespace zerezi {

// The three kinds of failure the client raises; their texts go to the model.
class ErroDeEstadoLsp : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};
// The server's output ended (it crashed or quit) before it answered.
class ServidorEncerradoLsp : public ErroDeEstadoLsp {
public:
  using ErroDeEstadoLsp::ErroDeEstadoLsp;
};
class ErroDeFormatoLsp : public std::invalid_argument {
public:
  using std::invalid_argument::invalid_argument;
};
class TempoEsgotadoLsp : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

struct ServidorLsp {
  std::string nome;
  std::string executavel; // the full path found
  std::vector<std::string> argumentos;
};

// A language of the table with none of its servers installed.
struct ServidorAusente {
  std::string linguagem;                // "Python", "C/C++", …
  std::vector<std::string> executaveis; // the candidates, in order
  std::string aviso;                    // translated, for the person
};

struct ResultadoLsp {
  std::string servidor;
  std::string operacao;
  ValorJson dados;
  // {servidor, operacao, dados}, in that order.
  ValorJson toJson() const;
};

// One file to rewrite: its canonical path and its complete new text.
struct EdicaoLsp {
  std::string caminho;
  std::string texto;
};

class Lsp {
public:
  static Lsp& instance();

  // Maps an executable name to its full path, or none; by default PATH.
  static std::function<std::optional<std::string>(const std::string& nome)> acharExecutavel;

  // `arquivo` is absolute or relative to `raiz`, the project's working folder.
  base::Tarefa<ResultadoLsp> hover(std::string arquivo, int linha, int coluna, std::string raiz);
  base::Tarefa<ResultadoLsp> definicao(std::string arquivo, int linha, int coluna, std::string raiz);
  base::Tarefa<ResultadoLsp> referencias(std::string arquivo, int linha, int coluna, std::string raiz);
  base::Tarefa<ResultadoLsp> simbolos(std::string arquivo, std::string raiz);
  base::Tarefa<ResultadoLsp> diagnosticar(std::string arquivo, std::string raiz);
  base::Tarefa<ResultadoLsp> chamadas(std::string arquivo, int linha, int coluna, std::string raiz, bool entrada,
                                      bool saida);
  // The complete new text of every file a rename touches; nothing is written.
  base::Tarefa<std::vector<EdicaoLsp>> prepararRenomeacao(std::string arquivo, int linha, int coluna,
                                                          std::string novoNome, std::string raiz);

  std::optional<ServidorLsp> descobrir(const std::string& arquivo) const;
  // {nome, executavel, extensoes} of each installed server, in table order.
  std::vector<ValorJson> capacidadesInstaladas() const;
  // Each language of the table whose servers are all missing, in table order.
  std::vector<ServidorAusente> servidoresAusentes() const;

  static std::vector<std::string> executaveisPara(const std::string& arquivo);
  static std::string mensagemIndisponivel(const std::string& arquivo);
  static std::vector<std::string> marcadoresDeRaizPara(const std::string& arquivo);
  // The folder the server runs in: the nearest one with a root marker
  // between the file and the root, else the root.
  static std::string raizDaSessao(const std::string& raiz, const std::string& arquivo);

  // Rename edits turned into new file texts (lsp_edicoes.cpp).
  static std::vector<EdicaoLsp> materializarEdicoes(const std::string& raiz, const nlohmann::ordered_json& resultado);
  static std::string aplicarEdicoes(const std::string& texto, const nlohmann::ordered_json& edicoes);
  // A byte offset of the text for a protocol position (UTF-16 columns).
  static std::size_t _offset(const std::string& texto, const nlohmann::ordered_json& posicao);

  // The canonical target inside the root; fails when outside or missing.
  static std::string _alvoLocal(const std::string& raiz, const std::string& arquivo);
};

} // namespace zerezi
