// Evaluation of a stored record, the environment signature, the recorder
// and the long-context filler.
#include <gtest/gtest.h>

#include "llm/certificacao/certificacao_de_modelo.hpp"
#include "tests/llm/certificacao/modelo_de_teste.hpp"

namespace zerezi {
namespace {

using teste::Json;

Json provasSeis(bool todas = true) {
  Json p = Json::object();
  for (const char* nome : {"ferramentas", "streaming", "timeout", "contextoLongo", "retomada", "cancelamento"}) {
    p[nome] = Json{{"aprovado", true}, {"detalhe", std::string("ok ") + nome}};
  }
  if (!todas) p.erase("retomada");
  return p;
}

Json registro(std::string estado, Json provas, std::string assinatura = "assinatura-daqui") {
  Json r = Json::object();
  r["estado"] = std::move(estado);
  r["motivo"] = "motivo guardado";
  r["quando"] = "2026-03-04T05:06:07.089Z";
  if (!assinatura.empty()) r["assinatura_ambiente"] = assinatura;
  if (!provas.is_null()) r["provas"] = std::move(provas);
  return r;
}

struct CasoDeAvaliacao {
  const char* nome;
  Json entrada; // the model's entry of model_info
  std::string assinatura;
  EstadoCertificacaoCode estado;
  std::string motivo;
  std::size_t provas;
  bool comData;

  friend void PrintTo(const CasoDeAvaliacao& c, std::ostream* os) { *os << c.nome; }
};

class Avaliacao : public testing::TestWithParam<CasoDeAvaliacao> {};

TEST_P(Avaliacao, ReadsTheStoredRecord) {
  const auto& caso = GetParam();
  const auto perfil = teste::perfilDeTeste(caso.entrada);
  const auto r = CertificacaoDeModelo::avaliar(perfil, "m", caso.assinatura);
  EXPECT_EQ(r.estado, caso.estado) << nomeDoValor(r.estado);
  EXPECT_EQ(r.motivo, caso.motivo);
  EXPECT_EQ(r.provas.tamanho(), caso.provas);
  EXPECT_EQ(r.quando.has_value(), caso.comData);
  EXPECT_EQ(r.completa(), caso.estado == EstadoCertificacaoCode::aprovado);
}

Json comRegistro(Json reg, Json extras = Json::object()) {
  extras["certificacao_code"] = std::move(reg);
  return extras;
}

Json provaAprovadaComoTexto() {
  auto p = provasSeis();
  p["timeout"]["aprovado"] = "true";
  return p;
}

Json registroSemData() {
  auto r = registro("aprovado", provasSeis());
  r["quando"] = "ontem";
  return r;
}

Json reprovadoSemMotivo() {
  auto r = registro("reprovado", Json());
  r.erase("motivo");
  return r;
}

INSTANTIATE_TEST_SUITE_P(
    Casos, Avaliacao,
    testing::Values(
        CasoDeAvaliacao{"aprovadoAqui", comRegistro(registro("aprovado", provasSeis())), "assinatura-daqui",
                        EstadoCertificacaoCode::aprovado, "Matriz Code completa comprovada neste ambiente.", 6, true},
        CasoDeAvaliacao{"semAssinaturaNaoCompara", comRegistro(registro("aprovado", provasSeis())), "",
                        EstadoCertificacaoCode::aprovado, "Matriz Code completa comprovada neste ambiente.", 6, true},
        CasoDeAvaliacao{"outroAmbiente", comRegistro(registro("aprovado", provasSeis())), "assinatura-de-la",
                        EstadoCertificacaoCode::declarado,
                        "A homologação pertence a outro ambiente ou versão do cliente.", 6, true},
        CasoDeAvaliacao{"registroSemAssinatura", comRegistro(registro("aprovado", provasSeis(), "")), "qualquer",
                        EstadoCertificacaoCode::declarado,
                        "A homologação pertence a outro ambiente ou versão do cliente.", 6, true},
        CasoDeAvaliacao{"cincoProvas", comRegistro(registro("aprovado", provasSeis(false))), "",
                        EstadoCertificacaoCode::declarado, "A aprovação antiga não contém as seis provas exigidas.", 5,
                        true},
        CasoDeAvaliacao{"aprovadoEmTexto", comRegistro(registro("aprovado", provaAprovadaComoTexto())),
                        "assinatura-daqui", EstadoCertificacaoCode::declarado,
                        "A aprovação antiga não contém as seis provas exigidas.", 6, true},
        CasoDeAvaliacao{"dataIlegivel", comRegistro(registroSemData()), "assinatura-daqui",
                        EstadoCertificacaoCode::aprovado, "Matriz Code completa comprovada neste ambiente.", 6, false},
        CasoDeAvaliacao{"reprovado", comRegistro(registro("reprovado", provasSeis(false)), Json{{"tools", true}}),
                        "assinatura-daqui", EstadoCertificacaoCode::reprovado, "motivo guardado", 5, true},
        CasoDeAvaliacao{"reprovadoSemMotivo", comRegistro(reprovadoSemMotivo()), "", EstadoCertificacaoCode::reprovado,
                        "A sonda não recebeu tool calling.", 0, true},
        CasoDeAvaliacao{"estadoDesconhecidoCaiNasFerramentas",
                        comRegistro(registro("pendente", provasSeis()), Json{{"tools", true}}), "",
                        EstadoCertificacaoCode::declarado,
                        "O servidor declarou ferramentas, mas a sonda ainda não rodou.", 0, false},
        CasoDeAvaliacao{"ferramentasDeclaradas", Json{{"tools", true}}, "", EstadoCertificacaoCode::declarado,
                        "O servidor declarou ferramentas, mas a sonda ainda não rodou.", 0, false},
        CasoDeAvaliacao{"semFerramentas", Json{{"tools", false}}, "", EstadoCertificacaoCode::reprovado,
                        "O provedor declarou que este modelo não usa ferramentas.", 0, false},
        CasoDeAvaliacao{"ferramentasEmTexto", Json{{"tools", "true"}}, "", EstadoCertificacaoCode::desconhecido,
                        "Ainda não foi comprovado que este modelo chama ferramentas.", 0, false},
        CasoDeAvaliacao{"nada", Json::object(), "", EstadoCertificacaoCode::desconhecido,
                        "Ainda não foi comprovado que este modelo chama ferramentas.", 0, false},
        CasoDeAvaliacao{"entradaQueNaoEhMapa", Json("texto"), "", EstadoCertificacaoCode::desconhecido,
                        "Ainda não foi comprovado que este modelo chama ferramentas.", 0, false}),
    [](const testing::TestParamInfo<CasoDeAvaliacao>& i) { return std::string(i.param.nome); });

TEST(Avaliacao, RebuildsProbesInTheirOwnOrderWithTheirTexts) {
  Json provas = Json::object();
  provas["retomada"] = Json{{"aprovado", false}, {"detalhe", 7}};
  provas["ferramentas"] = Json{{"aprovado", true}};
  provas["desconhecida"] = Json{{"aprovado", true}};
  provas["streaming"] = "não é mapa";
  const auto perfil = teste::perfilDeTeste(comRegistro(registro("reprovado", provas)));
  const auto r = CertificacaoDeModelo::avaliar(perfil, "m", "");
  ASSERT_EQ(r.provas.tamanho(), 2u);
  EXPECT_EQ(r.provas.itens()[0].first, ProvaCode::ferramentas);
  EXPECT_EQ(r.provas.itens()[0].second, (ResultadoProvaCode{true, ""}));
  EXPECT_EQ(r.provas.itens()[1].first, ProvaCode::retomada);
  EXPECT_EQ(r.provas.itens()[1].second, (ResultadoProvaCode{false, "7"}));
  ASSERT_TRUE(r.quando.has_value());
  EXPECT_EQ(std::chrono::duration_cast<std::chrono::milliseconds>(r.quando->time_since_epoch()).count(), 1772600767089);
}

TEST(AssinaturaAmbiente, HashesTheCompactDescriptionOfTheEnvironment) {
  auto perfil = teste::perfilDeTeste();
  perfil.baseUrl = "  HTTPS://API.Exemplo.test/V1 ";
  const std::string esperado =
      R"({"contrato":1,"provedor":"prov-1","preset":"exemplo","tipo":"openai","modelo":"m","runtime":"http",)"
      R"("versao_runtime":"","sistema":"linux","endpoint":"https://api.exemplo.test/v1"})";
  const auto a = CertificacaoDeModelo::assinaturaAmbiente(" m ", perfil);
  EXPECT_EQ(a, teste::sha256(esperado));

  auto mesmo = teste::perfilDeTeste();
  EXPECT_EQ(CertificacaoDeModelo::assinaturaAmbiente("m", mesmo), a);
  EXPECT_NE(CertificacaoDeModelo::assinaturaAmbiente("m", mesmo, "1.2.3"), a);
  EXPECT_NE(CertificacaoDeModelo::assinaturaAmbiente("m2", mesmo), a);
  auto outroTipo = mesmo;
  outroTipo.kind = ProviderKind::anthropic;
  EXPECT_NE(CertificacaoDeModelo::assinaturaAmbiente("m", outroTipo), a);

  // An official runtime names its tool, and its version matters.
  auto oficial = teste::perfilDeTeste();
  oficial.access = ProviderAccess::contaOficial;
  oficial.runtimeId = "agente-x";
  oficial.presetId.reset();
  const std::string doOficial =
      R"({"contrato":1,"provedor":"prov-1","preset":"","tipo":"openai","modelo":"m","runtime":"agente-x",)"
      R"("versao_runtime":"2.0","sistema":"linux","endpoint":"https://api.exemplo.test/v1"})";
  EXPECT_EQ(CertificacaoDeModelo::assinaturaAmbiente("m", oficial, " 2.0 "), teste::sha256(doOficial));
}

TEST(Gravacao, ReplacesOnlyTheModelsRecord) {
  Json entrada = Json::object();
  entrada["context_length"] = "200000";
  entrada["certificacao_code"] = Json{{"estado", "aprovado"}, {"velho", true}};
  entrada["tools"] = true;
  auto perfil = teste::perfilDeTeste(entrada);
  perfil.kind = ProviderKind::anthropic;
  ProvasCode provas;
  provas.registrar(ProvaCode::timeout, {false, "placeholder"});
  provas.registrar(ProvaCode::ferramentas, {true, "ok"});
  provas.registrar(ProvaCode::timeout, {true, "real"});

  const auto r =
      CertificacaoDeModelo::_gravar(perfil, "m", EstadoCertificacaoCode::reprovado, "por quê", "abc", provas, "  ");
  EXPECT_EQ(r.estado, EstadoCertificacaoCode::reprovado);
  EXPECT_EQ(r.motivo, "por quê");
  const Json& info = perfil.modelInfo.json();
  EXPECT_EQ(info["outro"], (Json{{"tools", true}}));
  // The entry keeps its keys and their places.
  std::vector<std::string> chaves;
  for (const auto& [k, _] : info["m"].items()) chaves.push_back(k);
  EXPECT_EQ(chaves, (std::vector<std::string>{"context_length", "certificacao_code", "tools"}));
  const Json& reg = info["m"]["certificacao_code"];
  EXPECT_FALSE(reg.contains("velho"));
  EXPECT_EQ(reg["ambiente"].dump(), R"({"contrato":1,"sistema":"linux","runtime":"anthropic"})");
  EXPECT_EQ(reg["provas"].dump(),
            R"({"timeout":{"aprovado":true,"detalhe":"real"},"ferramentas":{"aprovado":true,"detalhe":"ok"}})");

  // No signature: neither the signature nor the environment; no probes: no map.
  auto semNada = teste::perfilDeTeste();
  semNada.modelInfo = ValorJson(Json());
  CertificacaoDeModelo::_gravar(semNada, "novo", EstadoCertificacaoCode::aprovado, "x", "", ProvasCode(), "1.0");
  std::vector<std::string> chavesDoNovo;
  for (const auto& [k, _] : semNada.modelInfo.json()["novo"]["certificacao_code"].items()) chavesDoNovo.push_back(k);
  EXPECT_EQ(chavesDoNovo, (std::vector<std::string>{"estado", "motivo", "quando"}));

  auto comVersao = teste::perfilDeTeste();
  comVersao.access = ProviderAccess::contaOficial;
  comVersao.runtimeId = "agente-x";
  CertificacaoDeModelo::_gravar(comVersao, "m", EstadoCertificacaoCode::aprovado, "x", "abc", ProvasCode(), " 3.1 ");
  EXPECT_EQ(comVersao.modelInfo.json()["m"]["certificacao_code"]["ambiente"].dump(),
            R"({"contrato":1,"sistema":"linux","runtime":"agente-x","versao_runtime":"3.1"})");
}

TEST(LimiteDeContexto, ReadsWholeNumbersAboveZero) {
  struct Caso {
    Json entrada;
    std::optional<std::int64_t> limite;
  };
  const std::vector<Caso> casos = {
      {Json{{"context_window", 131072}}, 131072},
      {Json{{"context_window", 0}, {"context_length", "200000"}}, 200000},
      {Json{{"context_window", "65536"}, {"context_length", 1}}, 65536},
      {Json{{"context_window", 131072.0}}, std::nullopt},
      {Json{{"context_window", -5}}, std::nullopt},
      {Json{{"context_window", "muitos"}}, std::nullopt},
      {Json{{"context_length", nullptr}}, std::nullopt},
      {Json::object(), std::nullopt},
      {Json::array(), std::nullopt},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(CertificacaoDeModelo::_limiteContextoConfigurado(teste::perfilDeTeste(c.entrada), "m"), c.limite)
        << c.entrada.dump();
  }
  EXPECT_EQ(CertificacaoDeModelo::_limiteContextoConfigurado(teste::perfilDeTeste(casos[0].entrada), "outro"),
            std::nullopt);
}

TEST(ContextoParaLimite, IsExactlyTheBudgetAndTheSameEveryTime) {
  for (const auto& [limite, orcamento] :
       std::vector<std::pair<std::int64_t, std::size_t>>{{65536, 57344}, {1000000, 875000}, {100000, 87500}}) {
    const auto t = CertificacaoDeModelo::_contextoParaLimite(limite, "zerezi-abc");
    ASSERT_EQ(t.size(), orcamento);
    EXPECT_EQ(CertificacaoDeModelo::_orcamentoDoContexto(limite), static_cast<std::int64_t>(orcamento));
    const std::string cabecalho = "JANELA_MINIMA_COMPROVADA=65536; LIMITE_CERTIFICADO=" + std::to_string(limite) +
                                  "; ORCAMENTO_ASCII_CONSERVADOR=" + std::to_string(orcamento) + "\n";
    EXPECT_EQ(t.substr(0, cabecalho.size()), cabecalho);
    EXPECT_EQ(t.substr(t.size() - 26), "\nMARCADOR_FINAL=zerezi-abc");
    const std::string corpo = t.substr(cabecalho.size(), t.size() - 26 - cabecalho.size());
    EXPECT_EQ(corpo.find_first_not_of("0123456789abcdefghijklmnopqrstuvwxyz"), std::string::npos);
    EXPECT_EQ(CertificacaoDeModelo::_contextoParaLimite(limite, "zerezi-abc"), t);
  }
  // The chunks do not depend on the marker, only the tail does.
  const auto a = CertificacaoDeModelo::_contextoParaLimite(65536, "zerezi-aaa");
  const auto b = CertificacaoDeModelo::_contextoParaLimite(65536, "zerezi-bbb");
  EXPECT_EQ(a.substr(0, a.size() - 3), b.substr(0, b.size() - 3));
}

TEST(Marcador, IsZereziAndBase36Microseconds) {
  const auto m = CertificacaoDeModelo::_novoMarcador();
  ASSERT_EQ(m.rfind("zerezi-", 0), 0u);
  const auto us = std::stoll(m.substr(7), nullptr, 36);
  const auto agora =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  EXPECT_LE(us, agora);
  EXPECT_GT(us, agora - 10'000'000);
}

} // namespace
} // namespace zerezi
