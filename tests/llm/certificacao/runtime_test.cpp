// The official-runtime run against a scripted tool that writes its files
// in the working folder it is given.
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "llm/certificacao/certificacao_de_modelo.hpp"
#include "tests/comum/arquivos.hpp"
#include "tests/llm/certificacao/modelo_de_teste.hpp"

namespace zerezi {
namespace {

using namespace std::chrono_literals;
using teste::Json;

enum class Desvio { nenhum, semAcao, trava, retomadaErrada, erro, semDelta };

class FerramentaOficial : public LlmTransport {
public:
  explicit FerramentaOficial(Desvio d = Desvio::nenhum) : desvio(d) {}

  base::Fluxo<LlmEvent> chat(std::string apiKey, std::vector<OutMessage> messages, std::string model,
                             ChatOptions options, ProviderProfile, PedidoDeChat pedido) override {
    chamadas.push_back(
        teste::Chamada{std::move(apiKey), std::move(messages), std::move(model), options, std::move(pedido)});
    return teste::tocar(planejar(chamadas.back().ultimoTexto(), options), vivos);
  }
  base::Tarefa<std::vector<std::string>> models(std::string, ProviderProfile&) override { co_return {}; }

  Desvio desvio;
  std::vector<teste::Chamada> chamadas;
  int vivos = 0;

private:
  static RespostaFerramenta gravou() {
    RespostaFerramenta r;
    r.id = "a1";
    r.nome = "gravar_arquivo";
    r.ok = true;
    return r;
  }

  teste::Roteiro planejar(const std::string& texto, const ChatOptions& o) const {
    teste::Roteiro r;
    const std::string pasta = o.projeto;
    const std::string& cid = o.conversationId;
    if (cid.size() > 19 && cid.compare(cid.size() - 19, 19, "-primeira-instancia") == 0) {
      if (desvio == Desvio::trava) {
        r.eventos.push_back(LlmEvent::delta("pensando"));
        r.trava = true;
        return r;
      }
      if (desvio == Desvio::erro) {
        r.eventos.push_back(LlmEvent::error("Sessão do cliente expirada."));
        return r;
      }
      const auto p = texto.find("MARCADOR_FINAL=") + 15;
      const std::string marcador = texto.substr(p, texto.find('\n', p) - p);
      r.antes = [pasta, marcador] { teste::escreverArquivo(pasta + "/.zerezi-homologacao-code.txt", marcador + "\n"); };
      if (desvio != Desvio::semAcao) r.eventos.push_back(LlmEvent::acao(gravou()));
      if (desvio != Desvio::semDelta) r.eventos.push_back(LlmEvent::delta("Arquivo criado."));
      r.eventos.push_back(LlmEvent::done(std::nullopt));
      return r;
    }
    if (cid.find("-nova-instancia") != std::string::npos) {
      const bool errada = desvio == Desvio::retomadaErrada;
      r.antes = [pasta, errada] {
        const auto codigo = CertificacaoDeModelo::_lerSeExiste(pasta + "/.zerezi-homologacao-code.txt");
        teste::escreverArquivo(pasta + "/.zerezi-homologacao-retomada.txt", errada ? std::string("outro") : codigo);
      };
      r.eventos.push_back(LlmEvent::acao(gravou()));
      r.eventos.push_back(LlmEvent::done(std::nullopt));
      return r;
    }
    r.semFim = true;
    return r;
  }
};

ProviderProfile perfilOficial(Json info = Json{{"context_window", 65536}}) {
  auto p = teste::perfilDeTeste(std::move(info));
  p.access = ProviderAccess::contaOficial;
  p.runtimeId = "agente-x";
  return p;
}

CertificacaoCode sondarRuntimeOficial(ProviderProfile& perfil, std::shared_ptr<LlmTransport> t, std::string versao = "2.4.1") {
  return base::rodar(
      CertificacaoDeModelo::sondarRuntimeOficialCompleta("m", perfil, std::move(t), versao, teste::limitesCurtos()));
}

TEST(RuntimeOficial, ProvesTheMatrixByTheFilesWrittenAndRemovesTheFolder) {
  auto perfil = perfilOficial();
  auto ferramenta = std::make_shared<FerramentaOficial>();
  const auto r = sondarRuntimeOficial(perfil, ferramenta, " 2.4.1 ");

  EXPECT_EQ(r.estado, EstadoCertificacaoCode::aprovado);
  EXPECT_EQ(r.motivo, "Matriz Code do cliente oficial aprovada.");
  std::vector<std::string> ordem;
  for (const auto& [p, res] : r.provas.itens()) {
    ordem.emplace_back(nomeDoValor(p));
    EXPECT_TRUE(res.aprovado) << nomeDoValor(p) << ": " << res.detalhe;
  }
  EXPECT_EQ(ordem, (std::vector<std::string>{"ferramentas", "streaming", "timeout", "contextoLongo", "retomada",
                                             "cancelamento"}));
  EXPECT_EQ(r.provas.de(ProvaCode::ferramentas)->detalhe,
            "O cliente alterou o cofre temporario e o Zerezi auditou a acao.");
  EXPECT_EQ(ferramenta->vivos, 0);

  // Four requests, all in one working folder that is gone afterwards.
  ASSERT_EQ(ferramenta->chamadas.size(), 4u);
  const std::string pasta = ferramenta->chamadas[0].options.projeto;
  EXPECT_EQ(std::filesystem::path(pasta).filename().string().rfind("zerezi-homologacao-runtime-", 0), 0u);
  EXPECT_FALSE(std::filesystem::exists(pasta));
  const std::string cid = ferramenta->chamadas[0].options.conversationId;
  const std::string marcador = cid.substr(0, cid.size() - 19);
  for (const auto& c : ferramenta->chamadas) {
    EXPECT_EQ(c.options.projeto, pasta);
    EXPECT_TRUE(c.options.modoCodigo);
    EXPECT_EQ(c.apiKey, "");
  }
  EXPECT_EQ(ferramenta->chamadas[0].pedido.system,
            "Homologacao descartavel do Zerezi. Trabalhe somente na pasta atual e conclua a tarefa pedida.");
  EXPECT_EQ(ferramenta->chamadas[1].options.conversationId, marcador + "-nova-instancia");
  EXPECT_EQ(ferramenta->chamadas[2].options.conversationId, "");
  EXPECT_EQ(ferramenta->chamadas[3].options.conversationId, marcador + "-timeout");

  const Json& reg = perfil.modelInfo.json()["m"]["certificacao_code"];
  EXPECT_EQ(reg["ambiente"].dump(),
            R"({"contrato":1,"sistema":"linux","runtime":"agente-x","versao_runtime":"2.4.1"})");
  // The tool's version is part of the environment.
  EXPECT_EQ(
      CertificacaoDeModelo::avaliar(perfil, "m", CertificacaoDeModelo::assinaturaAmbiente("m", perfil, "2.4.1")).estado,
      EstadoCertificacaoCode::aprovado);
  EXPECT_EQ(
      CertificacaoDeModelo::avaliar(perfil, "m", CertificacaoDeModelo::assinaturaAmbiente("m", perfil, "2.5.0")).motivo,
      "A homologação pertence a outro ambiente ou versão do cliente.");
  EXPECT_EQ(CertificacaoDeModelo::avaliar(perfil, "m", CertificacaoDeModelo::assinaturaAmbiente("m", perfil)).estado,
            EstadoCertificacaoCode::declarado);
}

struct CasoDoRuntime {
  Desvio desvio;
  ProvaCode prova;
  std::string detalhe;
  std::vector<ProvaCode> aprovadas;

  friend void PrintTo(const CasoDoRuntime& c, std::ostream* os) { *os << c.detalhe; }
};

class RuntimeComDesvio : public testing::TestWithParam<CasoDoRuntime> {};

TEST_P(RuntimeComDesvio, FailsTheProbeTheFilesDoNotProve) {
  const auto& caso = GetParam();
  auto perfil = perfilOficial();
  auto ferramenta = std::make_shared<FerramentaOficial>(caso.desvio);
  const auto r = sondarRuntimeOficial(perfil, ferramenta);

  EXPECT_EQ(r.estado, EstadoCertificacaoCode::reprovado);
  EXPECT_EQ(r.motivo, "Uma ou mais provas do cliente oficial falharam.");
  ASSERT_EQ(r.provas.tamanho(), 6u);
  EXPECT_FALSE(r.provas.de(caso.prova)->aprovado);
  EXPECT_EQ(r.provas.de(caso.prova)->detalhe, caso.detalhe);
  for (ProvaCode p : caso.aprovadas) EXPECT_TRUE(r.provas.de(p)->aprovado) << nomeDoValor(p);
  EXPECT_FALSE(std::filesystem::exists(ferramenta->chamadas.at(0).options.projeto));
  EXPECT_EQ(ferramenta->vivos, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Desvios, RuntimeComDesvio,
    testing::Values(
        // Written by hand, not through the application's tools.
        CasoDoRuntime{Desvio::semAcao,
                      ProvaCode::ferramentas,
                      "O cliente nao comprovou a gravacao no cofre temporario.",
                      {ProvaCode::contextoLongo, ProvaCode::streaming, ProvaCode::retomada}},
        CasoDoRuntime{Desvio::trava,
                      ProvaCode::ferramentas,
                      "O cliente oficial ultrapassou o timeout da homologacao.",
                      {ProvaCode::cancelamento, ProvaCode::timeout}},
        CasoDoRuntime{Desvio::erro, ProvaCode::ferramentas, "Sessão do cliente expirada.", {ProvaCode::timeout}},
        CasoDoRuntime{Desvio::retomadaErrada,
                      ProvaCode::retomada,
                      "A segunda execucao nao recuperou o marcador persistido.",
                      {ProvaCode::ferramentas, ProvaCode::contextoLongo}},
        CasoDoRuntime{Desvio::semDelta,
                      ProvaCode::streaming,
                      "Streaming nao entregou delta e termino de forma integra.",
                      {ProvaCode::ferramentas}}));

TEST(RuntimeOficial, WithoutACertifiableLimitTheToolIsNeverStarted) {
  for (const Json& info : {Json::object(), Json{{"context_window", 65535}}}) {
    auto perfil = perfilOficial(info);
    auto ferramenta = std::make_shared<FerramentaOficial>();
    const auto r = sondarRuntimeOficial(perfil, ferramenta);
    EXPECT_EQ(r.estado, EstadoCertificacaoCode::reprovado);
    EXPECT_EQ(r.motivo, "O modelo não informou um limite de contexto certificável.");
    ASSERT_EQ(r.provas.tamanho(), 1u);
    EXPECT_EQ(r.provas.de(ProvaCode::contextoLongo)->detalhe,
              "Configure context_window/context_length antes da homologação.");
    EXPECT_TRUE(ferramenta->chamadas.empty());
    EXPECT_TRUE(perfil.modelInfo.json()["m"]["certificacao_code"].contains("assinatura_ambiente"));
  }
}

} // namespace
} // namespace zerezi
