#include "llm/entorno/geracao_de_imagem.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "rede/llm_exception.hpp"
#include "rede/transporte_http.hpp"
#include "tests/fakes/provedor_de_ia.hpp"

namespace zerezi {
namespace {

using fakes::ProvedorDeIa;
using fakes::RoteiroDaResposta;
using json = nlohmann::json;
using namespace std::chrono_literals;

constexpr const char* kCaminho = "/v1/images/generations";

class GeracaoDeImagem : public ::testing::Test {
protected:
  ProviderProfile perfil(std::string nome = "Fornecedor X") {
    ProviderProfile p("p");
    p.name = std::move(nome);
    p.baseUrl = provedor.endereco() + "/v1/";
    return p;
  }
  ImagemGerada gerar(std::string prompt = " um gato ", std::string size = "  ", AoProgressoDaImagem progresso = {},
                     LimitesDaImagem limites = {}, std::string nome = "Fornecedor X") {
    return base::rodar(_gerarImagem(transporte, "sk-1", "img-1", std::move(prompt), perfil(std::move(nome)),
                                    std::move(size), std::move(progresso), limites));
  }
  template <typename F> LlmException falha(F&& f) {
    try {
      f();
    } catch (const LlmException& e) {
      return e;
    }
    ADD_FAILURE() << "no LlmException";
    return LlmException("");
  }
  void responder(unsigned status, std::string corpo) {
    provedor.responder("POST", kCaminho, RoteiroDaResposta::inteira(status, std::move(corpo)));
  }

  OpenAiCompat transporte{"varnoque-zu", "9.9.9"};
  ProvedorDeIa provedor;
};

TEST_F(GeracaoDeImagem, SendsTheRequestAndReadsBase64) {
  EXPECT_EQ(falha([&] { gerar("  \n "); }).error(), "A descrição da imagem veio vazia.");
  EXPECT_TRUE(provedor.pedidos().empty());

  responder(200, R"({"data": [{"b64_json": null, "base64": " aGVsbG8= ", "revised_prompt": " um gato laranja ",
                               "sensitive": "true"}]})");
  // Progress is wanted, but this endpoint is not the maker's service.
  int progressos = 0;
  auto tarefa = gerarImagemComProgresso(
      transporte, [&](const ValorJson&) { ++progressos; }, "sk-1", "img-1", " um gato ", perfil(), "  ");
  ImagemGerada img = base::rodar(std::move(tarefa));
  EXPECT_EQ(img.bytes, "hello");
  EXPECT_EQ(img.promptRevisado, "um gato laranja");
  EXPECT_FALSE(img.sensivel); // only the boolean marks it
  EXPECT_EQ(progressos, 0);

  const auto& pedido = provedor.pedidos().back();
  EXPECT_EQ(pedido.caminho, kCaminho);
  EXPECT_EQ(json::parse(pedido.corpo), (json{{"model", "img-1"}, {"prompt", "um gato"}}));
  EXPECT_EQ(pedido.cabecalho("Authorization"), "Bearer sk-1");
  EXPECT_EQ(pedido.cabecalho("User-Agent"), "ChatZereziIA/9.9.9");
  EXPECT_NE(pedido.cabecalho("Accept").value_or(""), "text/event-stream");

  responder(200, R"({"sensitive": true, "data": [{"b64_json": "-_8"}]})");
  img = gerar("p", " 1024x1024 ");
  EXPECT_EQ(img.bytes, "\xfb\xff"); // URL-safe alphabet, no padding
  EXPECT_TRUE(img.sensivel);
  EXPECT_EQ(json::parse(provedor.pedidos().back().corpo)["size"], "1024x1024");
}

TEST_F(GeracaoDeImagem, BadAnswersFailWithTheirTexts) {
  struct Caso {
    unsigned status;
    const char* corpo;
    const char* texto;
  };
  const std::vector<Caso> casos{
      {200, R"({"data": [{"b64_json": "abc$"}]})", "A imagem em Base64 devolvida pelo provedor está inválida."},
      {200, R"({"data": [{"b64_json": "a"}]})", "A imagem em Base64 devolvida pelo provedor está inválida."},
      {200, R"({"data": [{"url": "http://cdn.example/i.png"}]})", "O provedor devolveu uma URL de imagem insegura."},
      {200, R"({"data": [{"url": "data:image/png;base64,AAAA"}]})", "O provedor devolveu uma URL de imagem insegura."},
      {200, R"({"data": [{"url": "https:///sem-host.png"}]})", "O provedor devolveu uma URL de imagem insegura."},
      {200, R"({"data": [{"url": "  "}]})", "O provedor não devolveu Base64 nem URL da imagem."},
      {200, R"({"data": []})", "O provedor não devolveu nenhuma imagem."},
      {200, R"({"data": ["x"]})", "O provedor não devolveu nenhuma imagem."},
      {200, R"({"imagens": []})", "O provedor não devolveu nenhuma imagem."},
      {200, "[1, 2]", "O provedor devolveu uma imagem em formato inválido."},
      {200, "<html>", "O provedor devolveu uma imagem em formato inválido."},
      {402, R"({"error": {"message": "no funds"}})", "Sem saldo disponível em Fornecedor X (HTTP 402): no funds"},
      {500, "", "Provedor com erro (HTTP 500)"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.corpo);
    responder(c.status, c.corpo);
    const LlmException e = falha([&] { gerar(); });
    EXPECT_EQ(e.error(), c.texto);
    if (c.status > 399) {
      EXPECT_EQ(e.status(), static_cast<int>(c.status));
    }
  }
}

TEST_F(GeracaoDeImagem, HttpsAddressIsDownloaded) {
  responder(200, R"({"data": [{"url": "https://127.0.0.1:1/i.png"}]})");
  const LlmException e = falha([&] { gerar(); });
  EXPECT_EQ(e.tipo(), "rede");
  EXPECT_EQ(e.error().rfind("Sem conexão com 127.0.0.1", 0), 0u) << e.error();
}

TEST_F(GeracaoDeImagem, GenerationThatOverrunsItsLimitIsStopped) {
  auto r = RoteiroDaResposta::inteira(200, R"({"data": [{"b64_json": "aGVsbG8="}]})");
  r.atrasoDaCabeca = 3000ms;
  provedor.responder("POST", kCaminho, r);
  const LlmException e = falha([&] { gerar("p", "", {}, LimitesDaImagem{.geracao = 200ms}); });
  EXPECT_EQ(e.error(), "A geração de imagem demorou mais de 3 minutos e foi interrompida.");
}

std::string evento(const std::string& nome, const json& dados) {
  return "event: " + nome + "\ndata: " + dados.dump() + "\n\n";
}

TEST_F(GeracaoDeImagem, ServiceStreamForwardsHouseProgressAndStopsAtTheResult) {
  const json fila{{"kind", "image"},    {"provenance", "house_gpu"}, {"state", "queued"},
                  {"queuePosition", 3}, {"estimatedSeconds", 40},    {"extra", 1}};
  const json rodando{{"kind", "image"}, {"provenance", "house_gpu"}, {"state", "running"}, {"queuePosition", 2}};
  const json externa{{"kind", "image"}, {"provenance", "external"}, {"state", "running"}};
  auto r = RoteiroDaResposta::emPedacos({
      evento("generation", {{"generation", fila}}),
      ": comentario\n" + evento("generation", {{"generation", externa}}),
      "event: generation\r\ndata: {\"generation\":\r\ndata: " + rodando.dump() + "}\r\n\r\n",
      "event: ping\ndata: nao e json, mas e ignorado? nao: decodificado\n\n",
  });
  provedor.responder("POST", kCaminho, r);
  std::vector<json> progresso;
  auto guardar = [&](const ValorJson& v) { progresso.push_back(json::parse(v.json().dump())); };
  // An event that is not JSON fails, whatever its name.
  EXPECT_EQ(falha([&] { gerar("p", "", guardar, {}, ""); }).error(), "Evento da imagem inválido.");
  EXPECT_EQ(provedor.pedidos().back().cabecalho("Accept"), "text/event-stream");

  progresso.clear();
  r.pedacos.pop_back();
  r.pedacos.push_back({evento("result", {{"status", 200}, {"result", {{"data", {{{"b64_json", "aGVsbG8="}}}}}}}), 0ms});
  r.pedacos.push_back({evento("result", {{"status", "x"}}), 0ms}); // never read
  r.parar = true; // the stream stays open: reading must end at the result
  provedor.responder("POST", kCaminho, r);
  EXPECT_EQ(gerar("p", "", guardar, {}, "").bytes, "hello");
  ASSERT_EQ(progresso.size(), 2u);
  EXPECT_EQ(progresso[0], (json{{"kind", "image"},
                                {"provenance", "house_gpu"},
                                {"state", "queued"},
                                {"queuePosition", 3},
                                {"estimatedSeconds", 40}}));
  EXPECT_EQ(progresso[1], (json{{"kind", "image"}, {"provenance", "house_gpu"}, {"state", "running"}}));
}

TEST_F(GeracaoDeImagem, ServiceStreamFailures) {
  struct Caso {
    std::vector<std::string> pedacos;
    const char* texto;
  };
  const json gerando{{"generation", {{"kind", "image"}, {"provenance", "house_gpu"}, {"state", "running"}}}};
  const std::vector<Caso> casos{
      {{evento("generation", gerando), evento("generation", gerando)},
       "A geração terminou sem um resultado confirmado."},
      {{evento("result", {{"status", 402}, {"result", {{"error", {{"message", "sem saldo"}}}}}})},
       "Sem saldo disponível em Fornecedor X (HTTP 402): sem saldo"},
      {{evento("result", {{"status", "200"}, {"result", json::object()}})}, "Resultado da imagem inválido."},
      {{evento("result", {{"status", 700}, {"result", json::object()}})}, "Resultado da imagem inválido."},
      {{evento("result", {{"status", 200}, {"result", json::array()}})}, "Resultado da imagem inválido."},
      {{"event: progress\ndata: \"" + std::string(65537, 'x') + "\"\n\n"}, "Evento da imagem inválido."},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.texto);
    provedor.responder("POST", kCaminho, RoteiroDaResposta::emPedacos(c.pedacos));
    const LlmException e = falha([&] { gerar("p", "", [](const ValorJson&) {}); });
    EXPECT_EQ(e.error(), c.texto);
  }
  // A provider without a name is named by its host.
  provedor.responder("POST", kCaminho, RoteiroDaResposta::inteira(402, ""));
  EXPECT_EQ(falha([&] { gerar("p", "", {}, {}, " "); }).error(), "Sem saldo disponível em 127.0.0.1 (HTTP 402)");
  // A failed status is read as one document, even when progress was wanted.
  provedor.responder("POST", kCaminho, RoteiroDaResposta::inteira(429, ""));
  EXPECT_EQ(falha([&] { gerar("p", "", [](const ValorJson&) {}); }).status(), 429);
}

class DownloadDaImagem : public GeracaoDeImagem {
protected:
  std::string baixar(std::chrono::milliseconds limite = 5000ms) {
    auto cliente = transporte::newClient();
    return base::rodar(_baixarImagem(*cliente, provedor.endereco() + "/i.png", "9.9.9", "Fornecedor X", limite));
  }
  void servir(RoteiroDaResposta r) { provedor.responder("GET", "/i.png", std::move(r)); }
};

TEST_F(DownloadDaImagem, ReadsTheImageWithinTwentyMegabytes) {
  servir(RoteiroDaResposta::inteira(200, "PNG"));
  EXPECT_EQ(baixar(), "PNG");
  EXPECT_EQ(provedor.pedidos().back().cabecalho("Accept"), "image/*");
  EXPECT_EQ(provedor.pedidos().back().cabecalho("User-Agent"), "ChatZereziIA/9.9.9");

  servir(RoteiroDaResposta::inteira(200, std::string(kMaximoDaImagem, 'x')));
  EXPECT_EQ(baixar().size(), kMaximoDaImagem);
  servir(RoteiroDaResposta::inteira(200, std::string(kMaximoDaImagem + 1, 'x')));
  EXPECT_EQ(falha([&] { baixar(); }).error(), "A imagem gerada ultrapassa 20 MB.");

  // No length given: the download stops as soon as it is too big.
  auto r = RoteiroDaResposta::emPedacos({std::string(kMaximoDaImagem, 'x'), "y"});
  r.parar = true;
  servir(r);
  EXPECT_EQ(falha([&] { baixar(); }).error(), "A imagem gerada ultrapassa 20 MB.");
}

TEST_F(DownloadDaImagem, FailuresOfTheDownload) {
  servir(RoteiroDaResposta::inteira(200, ""));
  EXPECT_EQ(falha([&] { baixar(); }).error(), "A imagem gerada veio vazia.");

  servir(RoteiroDaResposta::inteira(402, ""));
  auto e = falha([&] { baixar(); });
  EXPECT_EQ(e.error(), "Sem saldo disponível em Fornecedor X (HTTP 402)");
  EXPECT_EQ(e.status(), 402);
  servir(RoteiroDaResposta::inteira(404, "gone"));
  EXPECT_EQ(falha([&] { baixar(); }).error(), "Endpoint ou modelo não encontrado (HTTP 404): gone");

  auto parada = RoteiroDaResposta::emPedacos({"PN"});
  parada.parar = true;
  servir(parada);
  EXPECT_EQ(falha([&] { baixar(300ms); }).error(), "A imagem gerada não terminou de baixar.");
}

TEST(Base64DaImagem, BothAlphabetsAndPaddingRules) {
  EXPECT_EQ(decodificarBase64("+/8="), "\xfb\xff");
  EXPECT_EQ(decodificarBase64("-_8="), "\xfb\xff");
  EXPECT_EQ(decodificarBase64("aGk"), "hi");
  EXPECT_EQ(decodificarBase64(""), "");
  for (const char* ruim : {"a", "aG=k", "aGk==", "aGk=x", "aG k", "aGk*"}) {
    EXPECT_FALSE(decodificarBase64(ruim)) << ruim;
  }
}

} // namespace
} // namespace zerezi
