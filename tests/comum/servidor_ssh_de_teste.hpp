#pragma once
// A real OpenSSH server of the test's own: /usr/sbin/sshd in the foreground
// on a free loopback port, as the current user, with a temporary host key,
// its own authorized keys and its own home for the sessions. Nothing of the
// system's service is used or touched.
#include <optional>
#include <string>
#include <vector>

namespace teste {

class ServidorSshDeTeste {
public:
  // Why no server can run here (no sshd, no ssh-keygen); none when it can.
  static std::optional<std::string> indisponivel();

  // Starts the server; a failure raises with its log.
  ServidorSshDeTeste();
  ~ServidorSshDeTeste();
  ServidorSshDeTeste(const ServidorSshDeTeste&) = delete;
  ServidorSshDeTeste& operator=(const ServidorSshDeTeste&) = delete;

  int porta() const { return porta_; }
  std::string usuario() const;
  // A temporary folder of the test, also the sessions' HOME.
  const std::string& pasta() const { return pasta_; }
  std::string casa() const { return pasta_ + "/casa"; }
  // The host key's fingerprint, "SHA256:…".
  std::string impressao() const;

  // A client key authorized on the server; answers the private key's path.
  // tipo: "ed25519" or "rsa"; `pem` writes the old PEM form.
  std::string novaChave(const std::string& tipo, const std::string& frase = "", bool pem = false);

  // Stops the server and every session it serves.
  void parar();
  void iniciar();
  // Stops, optionally makes a new host key, and starts on the same port.
  void reiniciar(bool novaChaveDoServidor = false);
  // Variables ("NOME=valor") every session gets besides HOME (or in its
  // place); restarts.
  void definirAmbiente(std::vector<std::string> pares);

private:
  void gerarChaveDoServidor();
  void escreverConfiguracao();

  std::string pasta_;
  std::vector<std::string> ambiente_;
  int porta_ = 0;
  int pid_ = -1;
  int chaves_ = 0;
};

} // namespace teste
