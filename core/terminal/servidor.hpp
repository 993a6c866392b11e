#pragma once
// SSH targets and the credentials found for them.
#include <optional>
#include <string>

namespace zerezi {

struct Servidor {
  std::string apelido;
  std::string host;
  int porta = 22;
  std::string usuario;
  std::optional<std::string> chave; // private-key file path
};

enum class OrigemDaCredencial { arquivoLocal, cofreDaConta, ausente };

struct CredencialSshNuvem {
  OrigemDaCredencial origem = OrigemDaCredencial::ausente;
  std::string pem;
  std::optional<std::string> senha; // the key's passphrase

  // The text (left-trimmed) begins with a PEM begin marker.
  bool pronta() const;
};

// Whether a text is a PEM key: its left-trimmed form begins with "-----BEGIN ".
bool pareceChavePem(const std::string& texto);

} // namespace zerezi
