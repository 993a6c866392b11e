#pragma once
// A loopback npm registry and a private PATH of fake tool scripts.
#include <map>
#include <string>
#include <vector>

typedef struct _SoupServer SoupServer;

namespace teste {

class RegistroNpmFalso {
public:
  RegistroNpmFalso();
  ~RegistroNpmFalso();
  RegistroNpmFalso(const RegistroNpmFalso&) = delete;
  RegistroNpmFalso& operator=(const RegistroNpmFalso&) = delete;

  std::string endereco() const { return endereco_; }
  // The answer to one raw request path; any other path is a 404.
  void responder(const std::string& caminho, int status, std::string corpo);
  const std::vector<std::string>& pedidos() const { return pedidos_; }

private:
  struct Resposta {
    int status;
    std::string corpo;
  };
  SoupServer* servidor_;
  std::string endereco_;
  std::map<std::string, Resposta> respostas_;
  std::vector<std::string> pedidos_;
};

// A temp folder whose "bin" is the only thing on PATH besides sh, chmod,
// cat, rm, mkdir and sleep; undone when it goes.
class PathFalso {
public:
  PathFalso();
  ~PathFalso();
  PathFalso(const PathFalso&) = delete;
  PathFalso& operator=(const PathFalso&) = delete;

  const std::string& pasta() const { return pasta_; }
  std::string bin() const { return pasta_ + "/bin"; }
  // A `#!/bin/sh` script under bin/ (or `subpasta` of the temp folder, also
  // put on PATH).
  std::string script(const std::string& nome, const std::string& corpo, const std::string& subpasta = "bin");
  // The arguments every run of a script wrote with `anotar`, one run a line.
  std::vector<std::string> anotados(const std::string& nome) const;
  // Shell line that appends "$@" to the record of `nome`.
  std::string anotar(const std::string& nome) const;

private:
  std::string pasta_;
  std::string pathAntes_;
};

} // namespace teste
