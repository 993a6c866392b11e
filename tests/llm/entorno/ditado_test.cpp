#include "llm/entorno/ditado.hpp"

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/tarefa.hpp"
#include "data/registros/provider_profile.hpp"
#include "rede/llm_exception.hpp"
#include "tests/fakes/provedor_de_ia.hpp"

namespace zerezi {
namespace {

using fakes::ProvedorDeIa;
using fakes::RoteiroDaResposta;

TEST(Ditado, AKeyTravelsOnlyToItsOwnProviderAndNeverInTheClearToARemoteHost) {
  struct Caso {
    const char* base;
    const char* destino;
    bool pode;
  };
  const std::vector<Caso> casos{
      {"https://api.exemplo.com/v1", "https://api.exemplo.com/health", true},
      {"https://API.exemplo.com/v1", "https://api.exemplo.com:443/health", true},
      {"https://api.exemplo.com/v1", "https://outro.com/health", false},
      {"https://api.exemplo.com/v1", "https://api.exemplo.com.outro.com/health", false},
      {"https://api.exemplo.com:8443/v1", "https://api.exemplo.com/health", false},
      {"https://api.exemplo.com/v1", "http://api.exemplo.com/health", false},
      {"http://api.exemplo.com/v1", "http://api.exemplo.com/health", false},
      {"http://127.0.0.1:11434/v1", "http://127.0.0.1:11434/health", true},
      {"http://192.168.0.5:8080", "http://192.168.0.5:8080/health", true},
      {"http://localhost.exemplo.com/v1", "http://localhost.exemplo.com/health", false},
      {"ftp://127.0.0.1/v1", "ftp://127.0.0.1/health", false},
      {"", "", false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.base) + " -> " + c.destino);
    EXPECT_EQ(Ditado::chavePodeIrPara(c.base, c.destino), c.pode);
  }
  EXPECT_EQ(Ditado::enderecoDaSaude(" https://api.exemplo.com:8443/v1/zu?x=1 "), "https://api.exemplo.com:8443/health");
}

TEST(Ditado, HealthOfTheProviderHostDecidesTheServer) {
  ProvedorDeIa provedor;
  auto& d = Ditado::instance();
  d.servidorDisponivel.reset();
  int avisos = 0;
  const auto id = d.adicionarOuvinte([&] { ++avisos; });
  ProviderProfile p("p");
  p.baseUrl = provedor.endereco() + "/v1/zu";

  provedor.responder("GET", "/health", RoteiroDaResposta::inteira(200, R"({"audio_stt": {"status": "ok"}})"));
  base::rodar(d.conferirServidor(p, "sk-local"));
  EXPECT_EQ(d.servidorDisponivel, true);
  EXPECT_EQ(provedor.pedidos().back().cabecalho("authorization"), "Bearer sk-local");

  provedor.responder("GET", "/health", RoteiroDaResposta::inteira(200, R"({"audio_stt": {"status": 1}})"));
  base::rodar(d.conferirServidor(p, "sk-local"));
  EXPECT_EQ(d.servidorDisponivel, false);
  EXPECT_EQ(avisos, 2);

  d.servidorDisponivel = true;
  for (const char* corpo : {R"({"outro": 1})", R"({"audio_stt": "ok"})", "[]"}) {
    provedor.responder("GET", "/health", RoteiroDaResposta::inteira(200, corpo));
    base::rodar(d.conferirServidor(p, "sk-local"));
  }
  provedor.responder("GET", "/health", RoteiroDaResposta::inteira(401, R"({"audio_stt": {"status": "down"}})"));
  base::rodar(d.conferirServidor(p, "sk-local"));
  EXPECT_EQ(d.servidorDisponivel, true);
  EXPECT_EQ(avisos, 2);
  d.removerOuvinte(id);
}

// The recording goes as the file of a multipart form to the provider's
// transcription route, byte for byte, and only its text comes back.
TEST(Ditado, TheRecordingGoesWholeToTheProvidersTranscriptionAndItsTextComesBack) {
  ProvedorDeIa provedor;
  ProviderProfile p("p");
  p.name = "Local";
  p.baseUrl = provedor.endereco() + "/v1/";
  // Bytes a text would break: a NUL, a CR LF and what looks like a boundary.
  const std::string audio = std::string("\0\x01\xff\r\n--zerezi-x\r\nfim", 21);
  provedor.responder("POST", "/v1/audio/transcriptions", RoteiroDaResposta::inteira(200, R"({"text": "  Olá, mundo. "})"));
  EXPECT_EQ(base::rodar(Ditado::transcrever(p, "sk-local", audio, "dita\"do.m4a", "audio/mp4")), "Olá, mundo.");
  const auto& pedido = provedor.pedidos().back();
  EXPECT_EQ(pedido.cabecalho("authorization"), "Bearer sk-local");
  const std::string tipo = pedido.cabecalho("content-type").value_or("");
  ASSERT_EQ(tipo.rfind("multipart/form-data; boundary=", 0), 0u) << tipo;
  const std::string fronteira = tipo.substr(tipo.find('=') + 1);
  EXPECT_EQ(pedido.corpo, Ditado::corpoDaTranscricao(fronteira, audio, "dita\"do.m4a", "audio/mp4"));
  EXPECT_NE(pedido.corpo.find("filename=\"dita_do.m4a\"\r\nContent-Type: audio/mp4\r\n\r\n" + audio + "\r\n--" + fronteira + "--"),
            std::string::npos)
      << "a quote in the name would end its header";
  EXPECT_NE(pedido.corpo.find("name=\"model\"\r\n\r\nwhisper-1\r\n"), std::string::npos);

  struct Caso {
    const char* oque;
    RoteiroDaResposta resposta;
    const char* trecho; // of the failure
  };
  const std::vector<Caso> casos{
      {"refused", RoteiroDaResposta::inteira(401, R"({"error": {"message": "chave recusada"}})"), "chave recusada"},
      {"no text", RoteiroDaResposta::inteira(200, R"({"texto": "x"})"), "não devolveu texto"},
      {"not JSON", RoteiroDaResposta::inteira(200, "ok"), "não devolveu texto"},
  };
  for (const auto& c : casos) {
    provedor.responder("POST", "/v1/audio/transcriptions", c.resposta);
    try {
      base::rodar(Ditado::transcrever(p, "sk-local", audio, "a.m4a", "audio/mp4"));
      ADD_FAILURE() << c.oque << ": no failure";
    } catch (const LlmException& e) {
      EXPECT_NE(std::string(e.what()).find(c.trecho), std::string::npos) << c.oque << ": " << e.what();
    }
  }
}

} // namespace
} // namespace zerezi
