#pragma once
// One running language server for one operation, driven synchronously on a
// worker thread: its pipes are polled without blocking, so a server that
// floods its output while the client writes never stalls either side.
#include <chrono>
#include <map>
#include <optional>
#include <set>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "core/inteligencia/lsp.hpp"

typedef struct _GSubprocess GSubprocess;

namespace zerezi::lsp {

using Relogio = std::chrono::steady_clock;

// What a session reads from its server's output, apart from the pipes: the
// messages framed by "Content-Length", the answers to the requests awaited
// and the diagnostics published. A stream that broke (a header not ASCII,
// an unreadable length, a body not UTF-8 or not JSON) is read no further.
class LeituraLsp {
public:
  struct Resposta {
    ValorJson resultado;
    std::optional<std::string> erro;
  };

  void ler(const char* dados, std::size_t n);
  bool quebrada() const { return quebrada_; }

  // The ids awaited: an answer to any other is dropped.
  std::set<int> pendentes;
  std::map<int, Resposta> respostas;
  // By document URI, the last list published.
  std::map<std::string, ValorJson> diagnosticos;

private:
  void receber(const nlohmann::ordered_json& mensagem);

  std::string buffer_;
  bool quebrada_ = false;
};

class SessaoLsp {
public:
  // Starts the server in `pasta` and runs the initialize exchange; every
  // wait ends by `limite` or by `prazo`, whichever comes first.
  SessaoLsp(const ServidorLsp& servidor, const std::string& pasta, std::chrono::milliseconds limite,
            Relogio::time_point prazo);
  ~SessaoLsp();
  SessaoLsp(const SessaoLsp&) = delete;
  SessaoLsp& operator=(const SessaoLsp&) = delete;

  nlohmann::ordered_json pedir(const std::string& metodo, nlohmann::ordered_json parametros);
  void notificar(const std::string& metodo, nlohmann::ordered_json parametros);
  void abrirDocumento(const std::string& caminho);
  // The first list published for the file, or an empty one after 3 s.
  nlohmann::ordered_json esperarDiagnosticos(const std::string& caminho);
  // shutdown, exit, then the termination signal; never fails.
  void fechar();

  ValorJson capacidades;

private:
  void enviar(const nlohmann::ordered_json& mensagem);
  // Moves bytes between the pipes until `pronto` holds, the output ends or
  // the moment passes; whether `pronto` held.
  template <typename F>
  bool bombear(Relogio::time_point ate, F pronto);
  void escreverPendente();
  Relogio::time_point limiteDe(std::chrono::milliseconds espera) const;
  // The failure of a server whose output ended: its last words, if any.
  ServidorEncerradoLsp encerrado() const;

  GSubprocess* processo_ = nullptr;
  int entrada_ = -1, saida_ = -1, erros_ = -1;
  std::chrono::milliseconds limite_;
  Relogio::time_point prazo_;
  std::string aEscrever_;
  LeituraLsp leitura_;
  bool saidaEncerrada_ = false;
  bool entradaFechada_ = false;
  bool fechada_ = false;
  int proximoId_ = 1;
  std::string ultimoErro_;
};

// The error object of an answer as text: {code: 1, message: m}.
std::string textoDoErro(const nlohmann::ordered_json& erro);
// file:// form of an absolute path (a folder with its final slash when asked).
std::string uriDeArquivo(const std::string& caminho, bool pasta = false);
// The local path of a file URI, or none for another scheme or a bad URI.
std::optional<std::string> caminhoDaUri(const std::string& uri);
// Absolute, "." and ".." resolved, links kept.
std::string canonico(const std::string& caminho);
bool dentroOuIgual(const std::string& caminho, const std::string& raiz);
std::string lerArquivoInteiro(const std::string& caminho);
// The language identifier sent with a document.
std::string linguagemDe(const std::string& caminho);
// The lower-cased extension with its dot; empty when none.
std::string extensaoDe(const std::string& caminho);

} // namespace zerezi::lsp
