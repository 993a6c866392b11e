// The full HTTP run against a scripted model: all six probes, each probe
// failed in turn, the tool cycle's checks and the probes' own edges.
#include <memory>

#include <gtest/gtest.h>

#include "base/regex.hpp"
#include "llm/certificacao/certificacao_de_modelo.hpp"
#include "tests/llm/certificacao/modelo_de_teste.hpp"

namespace zerezi {
namespace {

using teste::Falha;
using teste::Json;
using teste::ModeloDeTeste;

Json infoPadrao() {
  Json m = Json::object();
  m["tools"] = true;
  m["context_window"] = 65536;
  m["apelido"] = "mantido";
  return m;
}

CertificacaoCode sondarModelo(ProviderProfile& perfil, std::shared_ptr<LlmTransport> transporte) {
  return base::rodar(
      CertificacaoDeModelo::sondarCompleta("chave", "m", perfil, std::move(transporte), teste::limitesCurtos()));
}

std::vector<std::string> nomes(const ProvasCode& provas) {
  std::vector<std::string> r;
  for (const auto& [p, _] : provas.itens()) r.emplace_back(nomeDoValor(p));
  return r;
}

const std::vector<std::string> kOrdemGravada = {"ferramentas",   "streaming", "timeout",
                                                "contextoLongo", "retomada",  "cancelamento"};

TEST(SondagemCompleta, ASoundModelPassesTheSixProbesAndTheRecordKeepsTheEntry) {
  auto perfil = teste::perfilDeTeste(infoPadrao());
  auto modelo = std::make_shared<ModeloDeTeste>();
  const auto r = sondarModelo(perfil, modelo);

  EXPECT_EQ(r.estado, EstadoCertificacaoCode::aprovado);
  EXPECT_EQ(r.motivo, "Matriz Code completa aprovada.");
  EXPECT_TRUE(r.completa());
  ASSERT_TRUE(r.quando.has_value());
  EXPECT_EQ(nomes(r.provas), kOrdemGravada);
  for (const auto& [p, resultado] : r.provas.itens())
    EXPECT_TRUE(resultado.aprovado) << nomeDoValor(p) << ": " << resultado.detalhe;
  EXPECT_EQ(r.provas.de(ProvaCode::contextoLongo)->detalhe,
            "Janela mínima declarada de 65536 tokens preservou o marcador com 57344 caracteres ASCII conservadores.");
  EXPECT_EQ(r.provas.de(ProvaCode::ferramentas)->detalhe,
            "Duas rodadas foram executadas, devolvidas ao modelo e finalizadas com comprovante.");
  EXPECT_TRUE(base::Regex(R"(^Stream cancelado em \d+ ms\.$)").testar(r.provas.de(ProvaCode::cancelamento)->detalhe));
  EXPECT_TRUE(base::Regex(R"(^Deadline de 30 ms disparou e cancelou o stream em \d+ ms\.$)")
                  .testar(r.provas.de(ProvaCode::timeout)->detalhe));

  // Every answer was stopped or ran to its end; none is left streaming.
  EXPECT_EQ(modelo->vivos, 0);

  const Json& info = perfil.modelInfo.json();
  EXPECT_EQ(info["outro"], (Json{{"tools", true}}));
  const Json& entrada = info["m"];
  std::vector<std::string> chavesDaEntrada;
  for (const auto& [k, _] : entrada.items()) chavesDaEntrada.push_back(k);
  EXPECT_EQ(chavesDaEntrada, (std::vector<std::string>{"tools", "context_window", "apelido", "certificacao_code"}));
  const Json& reg = entrada["certificacao_code"];
  std::vector<std::string> chaves;
  for (const auto& [k, _] : reg.items()) chaves.push_back(k);
  EXPECT_EQ(chaves,
            (std::vector<std::string>{"estado", "motivo", "quando", "assinatura_ambiente", "ambiente", "provas"}));
  EXPECT_EQ(reg["estado"], "aprovado");
  EXPECT_TRUE(base::Regex(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$)").testar(reg["quando"].get<std::string>()));
  EXPECT_EQ(reg["assinatura_ambiente"], CertificacaoDeModelo::assinaturaAmbiente("m", perfil));
  EXPECT_EQ(reg["ambiente"].dump(), R"({"contrato":1,"sistema":"linux","runtime":"openai"})");
  std::vector<std::string> provas;
  for (const auto& [k, v] : reg["provas"].items()) {
    provas.push_back(k);
    EXPECT_EQ(v["aprovado"], true);
    EXPECT_TRUE(v["detalhe"].is_string());
  }
  EXPECT_EQ(provas, kOrdemGravada);

  // The stored approval reads back as approved here.
  const auto lida = CertificacaoDeModelo::avaliar(perfil, "m", CertificacaoDeModelo::assinaturaAmbiente("m", perfil));
  EXPECT_EQ(lida.estado, EstadoCertificacaoCode::aprovado);
  EXPECT_EQ(lida.quando, r.quando);
}

TEST(SondagemCompleta, TheRequestsCarryTheProtocol) {
  auto perfil = teste::perfilDeTeste(infoPadrao());
  auto modelo = std::make_shared<ModeloDeTeste>();
  sondarModelo(perfil, modelo);

  const auto r1 = modelo->chamadasCom("-ferramenta-1");
  ASSERT_EQ(r1.size(), 1u);
  const std::string marcador = r1[0]->options.conversationId.substr(0, r1[0]->options.conversationId.size() - 13);
  EXPECT_TRUE(base::Regex("^zerezi-[0-9a-z]+$").testar(marcador));
  EXPECT_EQ(r1[0]->apiKey, "chave");
  EXPECT_EQ(r1[0]->pedido.system,
            "Homologação descartável. Use apenas a ferramenta oferecida e respeite o protocolo de duas rodadas.");
  ASSERT_EQ(r1[0]->pedido.ferramentas.size(), 1u);
  EXPECT_EQ(r1[0]->pedido.ferramentas[0].nome, "zerezi_sonda_code");
  EXPECT_EQ(r1[0]->pedido.ferramentas[0].esquema.json()["required"], (Json{"rodada", "valor"}));
  EXPECT_TRUE(r1[0]->options.interno);
  EXPECT_FALSE(r1[0]->options.modoCodigo);

  // The second round sees the first call, its blocks and the executed result.
  const auto r2 = modelo->chamadasCom("-ferramenta-2");
  ASSERT_EQ(r2.size(), 1u);
  const auto& h = r2[0]->mensagens;
  ASSERT_EQ(h.size(), 3u);
  EXPECT_EQ(h[1].role, "assistant");
  ASSERT_EQ(h[1].pedidos.size(), 1u);
  EXPECT_EQ(h[1].pedidos[0].id, "c1");
  ASSERT_EQ(h[1].blocos.size(), 1u);
  EXPECT_EQ(h[2].role, "tool");
  ASSERT_EQ(h[2].respostas.size(), 1u);
  EXPECT_EQ(h[2].respostas[0].id, "c1");
  EXPECT_TRUE(h[2].respostas[0].ok);
  const std::string desafio = teste::sha256(marcador + ":primeira-execucao").substr(0, 24);
  EXPECT_EQ(h[2].respostas[0].texto, R"({"rodada_executada":1,"proximo_desafio":")" + desafio + "\"}");

  const auto fim = modelo->chamadasCom("-ferramenta-final");
  ASSERT_EQ(fim.size(), 1u);
  EXPECT_TRUE(fim[0]->pedido.ferramentas.empty());
  EXPECT_FALSE(fim[0]->pedido.system.has_value());
  EXPECT_EQ(fim[0]->mensagens.back().respostas[0].texto,
            R"({"rodada_executada":2,"comprovante_final":")" +
                teste::sha256(marcador + ":" + desafio + ":segunda-execucao").substr(0, 24) + "\"}");

  const auto ctx = modelo->chamadasCom("-contexto-65536");
  ASSERT_EQ(ctx.size(), 1u);
  const std::string esperado = "\nResponda somente " + marcador + ".";
  EXPECT_EQ(ctx[0]->ultimoTexto().size(), 57344u + esperado.size());
  EXPECT_EQ(ctx[0]->ultimoTexto().substr(57344), esperado);

  // The resumed request carries only the history read back from disk.
  const auto nova = modelo->chamadasCom("-nova-instancia");
  ASSERT_EQ(nova.size(), 1u);
  ASSERT_EQ(nova[0]->mensagens.size(), 3u);
  EXPECT_EQ(nova[0]->mensagens[1].role, "assistant");
  EXPECT_EQ(nova[0]->mensagens[1].content, "CONFIRMADO");

  // The probes that stop a stream cancel the request's own token.
  for (const char* inicio : {"Conte lentamente", "Inicie uma resposta longa"}) {
    const auto c = modelo->chamadasCom(inicio);
    ASSERT_EQ(c.size(), 1u) << inicio;
    ASSERT_TRUE(c[0]->options.cancelamento.has_value());
    EXPECT_TRUE(c[0]->options.cancelamento->cancelado()) << inicio;
    EXPECT_EQ(c[0]->options.conversationId, "");
  }
}

struct CasoDeFalha {
  Falha falha;
  ProvaCode prova;
  std::string detalhe;

  friend void PrintTo(const CasoDeFalha& c, std::ostream* os) { *os << c.detalhe; }
};

class UmaProvaFalha : public testing::TestWithParam<CasoDeFalha> {};

TEST_P(UmaProvaFalha, TheRunIsRejectedAndTheOthersStillPass) {
  const auto& caso = GetParam();
  auto perfil = teste::perfilDeTeste(infoPadrao());
  auto modelo = std::make_shared<ModeloDeTeste>(caso.falha);
  const auto r = sondarModelo(perfil, modelo);

  EXPECT_EQ(r.estado, EstadoCertificacaoCode::reprovado);
  EXPECT_FALSE(r.completa());
  ASSERT_NE(r.provas.de(caso.prova), nullptr);
  EXPECT_FALSE(r.provas.de(caso.prova)->aprovado);
  EXPECT_EQ(r.provas.de(caso.prova)->detalhe, caso.detalhe);
  EXPECT_EQ(perfil.modelInfo.json()["m"]["certificacao_code"]["estado"], "reprovado");
  EXPECT_EQ(modelo->vivos, 0);

  if (caso.prova == ProvaCode::ferramentas) {
    // A failed tool cycle ends the run at once.
    EXPECT_EQ(r.motivo, caso.detalhe);
    EXPECT_EQ(r.provas.tamanho(), 1u);
    EXPECT_EQ(modelo->chamadasCom("Responda somente com").size(), 0u);
    return;
  }
  EXPECT_EQ(r.motivo, "Uma ou mais provas da matriz Code falharam.");
  EXPECT_EQ(nomes(r.provas), kOrdemGravada);
  for (const auto& [p, resultado] : r.provas.itens()) {
    if (p != caso.prova) {
      EXPECT_TRUE(resultado.aprovado) << nomeDoValor(p) << ": " << resultado.detalhe;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    CadaProva, UmaProvaFalha,
    testing::Values(
        CasoDeFalha{Falha::semFerramenta, ProvaCode::ferramentas,
                    "A primeira rodada não pediu a ferramenta com os argumentos esperados."},
        CasoDeFalha{Falha::semFim, ProvaCode::streaming, "Streaming não entregou delta e término de forma íntegra."},
        CasoDeFalha{Falha::deadlineIgnorado, ProvaCode::timeout, "O stream terminou antes do deadline controlado."},
        CasoDeFalha{Falha::timeoutFalha, ProvaCode::timeout,
                    "O stream falhou antes do deadline: Provedor com erro (HTTP 500)"},
        CasoDeFalha{Falha::marcadorErrado, ProvaCode::contextoLongo,
                    "O limite configurado de 65536 tokens não foi comprovado."},
        CasoDeFalha{Falha::retomadaDiferente, ProvaCode::retomada,
                    "A nova requisição não recuperou o estado persistido."},
        CasoDeFalha{Falha::confirmadoComPonto, ProvaCode::retomada,
                    "A instância original não confirmou o estado a persistir."},
        CasoDeFalha{Falha::cancelamentoIgnorado, ProvaCode::cancelamento,
                    "Cancelamento falhou: O stream terminou antes de receber o cancelamento."},
        CasoDeFalha{Falha::soDoneNoCancelamento, ProvaCode::cancelamento,
                    "Cancelamento falhou: O stream terminou sem atividade cancelável."}));

TEST(SondagemCompleta, BlanksAroundTheConfirmationStillPass) {
  auto perfil = teste::perfilDeTeste(infoPadrao());
  const auto r = sondarModelo(perfil, std::make_shared<ModeloDeTeste>(Falha::confirmadoComBrancos));
  EXPECT_EQ(r.estado, EstadoCertificacaoCode::aprovado);
}

struct CasoDoCiclo {
  Falha falha;
  bool aprovado;
  std::string detalhe;

  friend void PrintTo(const CasoDoCiclo& c, std::ostream* os) { *os << c.detalhe; }
};

class CicloDeFerramentas : public testing::TestWithParam<CasoDoCiclo> {};

TEST_P(CicloDeFerramentas, JudgesEachRound) {
  const auto& caso = GetParam();
  auto perfil = teste::perfilDeTeste(infoPadrao());
  const auto r = sondarModelo(perfil, std::make_shared<ModeloDeTeste>(caso.falha));
  ASSERT_NE(r.provas.de(ProvaCode::ferramentas), nullptr);
  EXPECT_EQ(r.provas.de(ProvaCode::ferramentas)->aprovado, caso.aprovado);
  EXPECT_EQ(r.provas.de(ProvaCode::ferramentas)->detalhe, caso.detalhe);
}

const std::string kPrimeiraRodada = "A primeira rodada não pediu a ferramenta com os argumentos esperados.";

INSTANTIATE_TEST_SUITE_P(
    Rodadas, CicloDeFerramentas,
    testing::Values(
        CasoDoCiclo{Falha::duasChamadas, false, kPrimeiraRodada}, CasoDoCiclo{Falha::outroNome, false, kPrimeiraRodada},
        CasoDoCiclo{Falha::valorComBrancos, false, kPrimeiraRodada},
        CasoDoCiclo{Falha::rodadaEmTexto, true,
                    "Duas rodadas foram executadas, devolvidas ao modelo e finalizadas com comprovante."},
        CasoDoCiclo{Falha::idRepetido, false, "A segunda rodada não consumiu o retorno executado da primeira."},
        CasoDoCiclo{Falha::erroNaRodada, false, "Modelo sobrecarregado no momento."},
        CasoDoCiclo{Falha::rodadaTrava, false, "O ciclo de ferramentas falhou: O stream ficou sem eventos por 300 ms."},
        CasoDoCiclo{Falha::rodadaFalha, false,
                    "O ciclo de ferramentas falhou: Sem conexão com exemplo.test: recusada"}));

TEST(SondagemCompleta, WithoutToolSupportTheRunStopsBeforeAnyRequest) {
  for (int i = 0; i < 2; ++i) {
    auto perfil = teste::perfilDeTeste(infoPadrao());
    std::shared_ptr<LlmTransport> transporte;
    auto semFerramentas = std::make_shared<ModeloDeTeste>();
    semFerramentas->ferramentas = false;
    auto simples = std::make_shared<teste::TransporteSimples>();
    if (i == 0)
      transporte = semFerramentas;
    else
      transporte = simples;

    const auto r = sondarModelo(perfil, transporte);
    EXPECT_EQ(r.estado, EstadoCertificacaoCode::reprovado);
    EXPECT_EQ(r.motivo, "O transporte não implementa tool calling.");
    EXPECT_EQ(r.provas.tamanho(), 1u);
    EXPECT_TRUE(semFerramentas->chamadas.empty());
    EXPECT_EQ(simples->chamadas, 0);
    EXPECT_EQ(perfil.modelInfo.json()["m"]["certificacao_code"]["motivo"], "O transporte não implementa tool calling.");
  }
}

TEST(SondagemCompleta, AContextBelowTheMinimumFailsWithoutARequest) {
  auto info = infoPadrao();
  info["context_window"] = 65535;
  auto perfil = teste::perfilDeTeste(info);
  auto modelo = std::make_shared<ModeloDeTeste>();
  const auto r = sondarModelo(perfil, modelo);
  EXPECT_EQ(r.provas.de(ProvaCode::contextoLongo)->detalhe,
            "Configure context_window/context_length antes da homologação.");
  for (const auto& c : modelo->chamadas) EXPECT_EQ(c.options.conversationId.find("-contexto-"), std::string::npos);
}

TEST(ProvaDeCancelamento, FollowsTheCallersTokenWithoutCancellingIt) {
  auto modelo = std::make_shared<ModeloDeTeste>();
  ChatOptions opcoes;
  opcoes.cancelamento = CancelamentoDaResposta();
  const auto pai = *opcoes.cancelamento;
  const auto r = base::rodar(CertificacaoDeModelo::_provarCancelamento("k", "m", teste::perfilDeTeste(), modelo, opcoes,
                                                                       teste::limitesCurtos()));
  EXPECT_TRUE(r.aprovado) << r.detalhe;
  ASSERT_EQ(modelo->chamadas.size(), 1u);
  EXPECT_TRUE(modelo->chamadas[0].options.cancelamento->cancelado());
  EXPECT_FALSE(pai.cancelado());
  EXPECT_EQ(modelo->vivos, 0);
}

TEST(ProvaDeTimeout, AStreamThatNeverEndsIsStoppedByTheDeadline) {
  auto modelo = std::make_shared<ModeloDeTeste>();
  const auto inicio = std::chrono::steady_clock::now();
  const auto r = base::rodar(CertificacaoDeModelo::_provarTimeoutReal("k", "m", teste::perfilDeTeste(), modelo,
                                                                      ChatOptions(), teste::limitesCurtos()));
  EXPECT_TRUE(r.aprovado) << r.detalhe;
  EXPECT_GE(std::chrono::steady_clock::now() - inicio, std::chrono::milliseconds(30));
  EXPECT_EQ(modelo->vivos, 0);
}

} // namespace
} // namespace zerezi
