#pragma once
// A real nginx of the test's own: /usr/sbin/nginx in the foreground, one
// process, on a free loopback port, serving HTTPS from a temporary folder
// with a certificate for 127.0.0.1 made by openssl for it (its own CA).
// Nothing of the system's service is used or touched.
#include <optional>
#include <string>

typedef struct _GTlsDatabase GTlsDatabase;

namespace teste {

class ServidorNginxDeTeste {
public:
  // Why no server can run here (no nginx, no openssl); none when it can.
  static std::optional<std::string> indisponivel();

  // `locais`: extra nginx directives inside the server block (locations,
  // returns). Starts the server; a failure raises with its log.
  explicit ServidorNginxDeTeste(const std::string& locais = "");
  ~ServidorNginxDeTeste();
  ServidorNginxDeTeste(const ServidorNginxDeTeste&) = delete;
  ServidorNginxDeTeste& operator=(const ServidorNginxDeTeste&) = delete;

  int porta() const { return porta_; }
  // The server's temporary folder; its files are served from "www".
  const std::string& pasta() const { return pasta_; }
  // "https://127.0.0.1:<port>" + caminho.
  std::string endereco(const std::string& caminho = "/") const;
  // Writes `bytes` as the file served at `caminho` ("/a/b.json").
  void servir(const std::string& caminho, const std::string& bytes) const;
  // A new reference to a TLS database that trusts only this server's CA.
  GTlsDatabase* confianca() const;

private:
  std::string pasta_;
  int porta_ = 0;
  int pid_ = 0;
};

} // namespace teste
