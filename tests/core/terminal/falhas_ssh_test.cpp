#include <gtest/gtest.h>

#include <stdexcept>

#include "core/terminal/terminal.hpp"

namespace zerezi {
namespace {

TEST(FalhasSshTest, EachFailureGetsItsExplanationAndKind) {
  struct Caso {
    const char* texto;
    bool chave;
    bool senha;
    const char* motivo;
    TipoDaFalhaSsh tipo;
  };
  const auto passageira = TipoDaFalhaSsh::passageira;
  const auto credencial = TipoDaFalhaSsh::credencial;
  const Caso casos[] = {
      {"Failed host lookup: 'x.invalid'", false, false, "Não achei esse servidor. Confira o endereço.", passageira},
      {"nodename nor servname provided", false, false, "Não achei esse servidor. Confira o endereço.", passageira},
      {"Failed to connect: Connection refused", true, false,
       "O servidor respondeu, mas recusou a porta. O SSH está ligado nela?", passageira},
      {"Timeout connecting to h", false, false, "O servidor não respondeu. Pode ser a rede, o firewall ou a porta.",
       passageira},
      {"Network is unreachable", false, false, "O servidor não respondeu. Pode ser a rede, o firewall ou a porta.",
       passageira},
      {"passphrase: could not decrypt the private key", true, false, "A senha da chave não abriu o arquivo.",
       credencial},
      {"keydecode: unsupported key format", true, false, "Não consegui ler esse arquivo de chave.", credencial},
      {"Unsupported key type", true, true, "Não consegui ler esse arquivo de chave.", credencial},
      {"authentication refused", true, true, "O servidor recusou a chave SSH e a senha configuradas.", credencial},
      {"Access denied. Authentication that can continue: publickey", true, false,
       "O servidor recusou a chave SSH configurada.", credencial},
      {"auth: denied", false, true, "O servidor recusou a senha SSH configurada.", credencial},
      {"AUTH failed", false, false,
       "O servidor recusou a autenticação SSH; nenhuma senha ou chave válida chegou à tentativa.", credencial},
      // The first row that matches wins: the refusal before the word "auth".
      {"auth agent: connection refused", false, false,
       "O servidor respondeu, mas recusou a porta. O SSH está ligado nela?", credencial},
      {"Socket error: disconnected", false, false, "Não consegui conectar.", passageira},
  };
  for (const auto& c : casos) {
    const std::runtime_error e(c.texto);
    EXPECT_EQ(motivoDaFalha(e, c.chave, c.senha), c.motivo) << c.texto;
    EXPECT_EQ(tipoDaFalhaSsh(e), c.tipo) << c.texto;
  }
}

TEST(FalhasSshTest, IdentityFailuresNameTheHostAndStopTheRetries) {
  const IdentidadeDoServidorMudou mudou("srv.example", 2222, "ssh-ed25519", "SHA256:a", "SHA256:b");
  EXPECT_EQ(std::string(mudou.what()), "a identidade de srv.example:2222 mudou (ssh-ed25519: SHA256:a -> SHA256:b)");
  EXPECT_EQ(motivoDaFalha(mudou, true, true),
            "A identidade de srv.example mudou desde a última vez. Ou o servidor foi reinstalado, ou tem alguém no "
            "meio do caminho. Não conecte até ter certeza.");
  EXPECT_EQ(tipoDaFalhaSsh(mudou), TipoDaFalhaSsh::identidade);
  const IdentidadeNaoConfirmada nova("srv.example", 22);
  EXPECT_EQ(tipoDaFalhaSsh(nova), TipoDaFalhaSsh::identidade);
  EXPECT_NE(motivoDaFalha(nova).find("srv.example"), std::string::npos);
  // A failure that knows its kind keeps it.
  EXPECT_EQ(tipoDaFalhaSsh(ErroSsh(TipoDaFalhaSsh::credencial, "chave recusada")), TipoDaFalhaSsh::credencial);
}

} // namespace
} // namespace zerezi
