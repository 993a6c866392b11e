// Local sealing and queue envelopes, checked against an independent
// implementation (python3-cryptography) in both directions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "mensagens/estado/cripto_mensagens.hpp"
#include "sync/primitivas_cripto.hpp"
#include "tests/mensagens/banco/apoio_banco.hpp"

namespace cripto_mensagens_teste {

using zerezi::CriptoMensagens;
using zerezi::EnvelopeInvalido;
namespace p = zerezi::primitivas;
using teste_banco::deHex;
using teste_banco::hex;

std::string chaveDeTeste(char semente) { return std::string(32, semente); }

teste_banco::Saida python(const std::string& script, const std::vector<std::string>& args) {
  std::vector<std::string> argv = {"python3", "-c", script};
  argv.insert(argv.end(), args.begin(), args.end());
  return teste_banco::rodar(argv);
}

bool temCryptography() { return python("import cryptography", {}).ok(); }

constexpr const char* kPySelar = R"(
import sys, os, base64
from cryptography.hazmat.primitives.ciphers.aead import AESGCM
k = bytes.fromhex(sys.argv[1]); t = sys.argv[2].encode()
n = os.urandom(12)
print(base64.urlsafe_b64encode(n + AESGCM(k).encrypt(n, t, None)).decode().rstrip('='))
)";

constexpr const char* kPyAbrir = R"(
import sys, base64
from cryptography.hazmat.primitives.ciphers.aead import AESGCM
k = bytes.fromhex(sys.argv[1]); s = sys.argv[2]
b = base64.urlsafe_b64decode(s + '=' * (-len(s) % 4))
sys.stdout.write(AESGCM(k).decrypt(b[:12], b[12:], None).decode())
)";

// The service's side: an ephemeral X25519 key, HKDF-SHA-256, AES-GCM with
// the device id as associated data.
constexpr const char* kPyEnvelope = R"(
import sys, os, base64
from cryptography.hazmat.primitives.asymmetric.x25519 import X25519PrivateKey, X25519PublicKey
from cryptography.hazmat.primitives.kdf.hkdf import HKDF
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.ciphers.aead import AESGCM
aparelho, publica, rotulo, texto = sys.argv[1], bytes.fromhex(sys.argv[2]), sys.argv[3], sys.argv[4].encode()
e = X25519PrivateKey.generate()
seg = e.exchange(X25519PublicKey.from_public_bytes(publica))
k = HKDF(algorithm=hashes.SHA256(), length=32, salt=b'tulmar-bexoquidi/v1', info=(rotulo + aparelho).encode()).derive(seg)
n = os.urandom(12)
pe = e.public_key().public_bytes(serialization.Encoding.Raw, serialization.PublicFormat.Raw)
print(base64.urlsafe_b64encode(pe + n + AESGCM(k).encrypt(n, texto, aparelho.encode())).decode().rstrip('='))
)";

constexpr const char* kPyPublica = R"(
import sys
from cryptography.hazmat.primitives.asymmetric.x25519 import X25519PrivateKey
from cryptography.hazmat.primitives import serialization
k = X25519PrivateKey.from_private_bytes(bytes.fromhex(sys.argv[1]))
print(k.public_key().public_bytes(serialization.Encoding.Raw, serialization.PublicFormat.Raw).hex())
)";

TEST(CriptoMensagensLocal, SelaEAbreComNonceNovoENuncaFalha) {
  const auto k = chaveDeTeste('k');
  EXPECT_EQ(CriptoMensagens::selar(k, ""), "");
  EXPECT_EQ(CriptoMensagens::abrir(k, ""), "");

  const std::string texto = "Olá, quero saber o preço 🙂";
  const auto a = CriptoMensagens::selar(k, texto);
  const auto b = CriptoMensagens::selar(k, texto);
  EXPECT_NE(a, b);
  EXPECT_EQ(a.find('='), std::string::npos);
  EXPECT_EQ(CriptoMensagens::abrir(k, a), texto);
  EXPECT_EQ(CriptoMensagens::abrir(k, b), texto);

  std::string bytes;
  ASSERT_TRUE(CriptoMensagens::deTexto(a, bytes));
  EXPECT_EQ(bytes.size(), 12 + texto.size() + 16);

  std::string adulterado = bytes;
  adulterado.back() = static_cast<char>(adulterado.back() ^ 1);
  const std::string nonce = p::aleatorios(12);
  const std::string vazioSelado = nonce + p::selarGcm(k, nonce, {}, "");
  struct Caso {
    const char* nome;
    std::string chave;
    std::string valor;
  };
  const std::vector<Caso> casos = {
      {"outra chave", chaveDeTeste('x'), a},
      {"último byte trocado", k, p::b64(adulterado)},
      {"27 bytes", k, p::b64(bytes.substr(0, 27))},
      {"28 bytes com selo certo", k, p::b64(vazioSelado)},
      {"não é base64", k, "@@@@!!!!"},
      {"chave curta", std::string(5, 'k'), a},
  };
  for (const auto& c : casos) EXPECT_EQ(CriptoMensagens::abrir(c.chave, c.valor), "") << c.nome;

  // The asynchronous forms are the same operation.
  auto selado = base::rodar(CriptoMensagens::selarLocal(k, "oi"));
  EXPECT_EQ(base::rodar(CriptoMensagens::abrirLocal(k, selado)), "oi");
}

TEST(CriptoMensagensLocal, TextoDeBytesAceitaFaltaDePreenchimento) {
  const std::string segredo = p::aleatorios(32);
  const auto texto = CriptoMensagens::emTexto(segredo);
  EXPECT_EQ(texto.size(), 43u);
  std::string volta;
  ASSERT_TRUE(CriptoMensagens::deTexto(texto, volta));
  EXPECT_EQ(volta, segredo);
  ASSERT_TRUE(CriptoMensagens::deTexto(texto + "=", volta));
  EXPECT_EQ(volta, segredo);
  EXPECT_FALSE(CriptoMensagens::deTexto(texto + "+", volta));
}

TEST(CriptoMensagensLocal, ConfereComOutraImplementacao) {
  if (!temCryptography()) GTEST_SKIP() << "python3-cryptography ausente";
  const auto k = p::aleatorios(32);
  const std::string texto = "{\"texto\":\"pedido 42 — entregue?\"}";
  const auto nosso = CriptoMensagens::selar(k, texto);
  auto aberto = python(kPyAbrir, {hex(k), nosso});
  ASSERT_TRUE(aberto.ok()) << aberto.err;
  EXPECT_EQ(aberto.out, texto);

  auto deles = python(kPySelar, {hex(k), texto});
  ASSERT_TRUE(deles.ok()) << deles.err;
  EXPECT_EQ(CriptoMensagens::abrir(k, teste_banco::aparar(deles.out)), texto);
}

TEST(CriptoMensagensEnvelope, AbreOQueOServicoSela) {
  if (!temCryptography()) GTEST_SKIP() << "python3-cryptography ausente";
  const auto semente = p::aleatorios(32);
  const auto publica = base::rodar(CriptoMensagens::publicaDe(semente));
  ASSERT_EQ(publica.size(), 32u);
  auto deles = python(kPyPublica, {hex(semente)});
  ASSERT_TRUE(deles.ok()) << deles.err;
  EXPECT_EQ(teste_banco::aparar(deles.out), hex(publica));

  const std::string evento = R"({"t":"mensagem","conta":"whatsapp:1","conversa":"5511","texto":"oi"})";
  auto envelope = python(kPyEnvelope, {"aparelho-1", hex(publica), std::string(CriptoMensagens::kRotuloDaFila), evento});
  ASSERT_TRUE(envelope.ok()) << envelope.err;
  auto j = base::rodar(CriptoMensagens::abrirEnvelope("aparelho-1", teste_banco::aparar(envelope.out), semente));
  EXPECT_EQ(j, nlohmann::json::parse(evento));

  // Our own sealing side (the fake service's) agrees with the opening.
  auto nosso = CriptoMensagens::selarEnvelope("aparelho-1", publica, evento);
  EXPECT_EQ(CriptoMensagens::abrirEnvelopeAgora("aparelho-1", nosso, semente), nlohmann::json::parse(evento));
}

TEST(CriptoMensagensEnvelope, TodaFalhaEhEnvelopeInvalido) {
  const auto semente = p::aleatorios(32);
  const auto publica = p::publicaX25519(semente);
  const auto bom = CriptoMensagens::selarEnvelope("ap", publica, R"({"t":"x"})");
  std::string bytes;
  ASSERT_TRUE(CriptoMensagens::deTexto(bom, bytes));
  std::string tagTrocada = bytes;
  tagTrocada.back() = static_cast<char>(tagTrocada.back() ^ 0x80);
  std::string chaveZero = bytes;
  chaveZero.replace(0, 32, std::string(32, '\0'));

  struct Caso {
    const char* nome;
    std::string aparelho;
    std::string envelope;
  };
  const std::vector<Caso> casos = {
      {"59 bytes", "ap", p::b64(std::string(59, 'a'))},
      {"60 bytes", "ap", CriptoMensagens::selarEnvelope("ap", publica, "")},
      {"lista", "ap", CriptoMensagens::selarEnvelope("ap", publica, "[1,2]")},
      {"texto JSON", "ap", CriptoMensagens::selarEnvelope("ap", publica, "\"oi\"")},
      {"JSON quebrado", "ap", CriptoMensagens::selarEnvelope("ap", publica, "{\"t\":")},
      {"UTF-8 inválido", "ap", CriptoMensagens::selarEnvelope("ap", publica, "{\"t\":\"\xff\"}")},
      {"outro aparelho", "outro", bom},
      {"selo trocado", "ap", p::b64(tagTrocada)},
      {"chave efêmera nula", "ap", p::b64(chaveZero)},
      {"não é base64", "ap", "***"},
  };
  for (const auto& c : casos) {
    try {
      CriptoMensagens::abrirEnvelopeAgora(c.aparelho, c.envelope, semente);
      ADD_FAILURE() << c.nome << ": abriu";
    } catch (const EnvelopeInvalido& e) {
      EXPECT_STREQ(e.what(), "envelope cifrado inválido") << c.nome;
    } catch (const std::exception& e) {
      ADD_FAILURE() << c.nome << ": outro erro " << e.what();
    }
  }
  EXPECT_THROW(base::rodar(CriptoMensagens::abrirEnvelope("ap", p::b64(std::string(59, 'a')), semente)),
               EnvelopeInvalido);
}

} // namespace cripto_mensagens_teste
