// The certification as the provider screens show it: the verdict line of a
// test and the probe matrix, checked against the stored record.
#include "app/provedores/homologacao_code.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "data/registros/provider_profile.hpp"

using namespace zerezi;

namespace {

ProvasCode provas(int aprovadas) {
  ProvasCode r;
  int i = 0;
  for (ProvaCode p : kProvasCode) r.registrar(p, {i++ < aprovadas, i <= aprovadas ? "ok" : ""});
  return r;
}

ProviderProfile perfil() {
  ProviderProfile p("p1");
  p.baseUrl = "https://api.exemplo.com/v1";
  p.model = "m1";
  return p;
}

} // namespace

TEST(LinhaDoVeredito, NamesTheVerdictOfTheResult) {
  CertificacaoCode completa;
  completa.estado = EstadoCertificacaoCode::aprovado;
  completa.motivo = "tudo certo";
  completa.provas = provas(6);
  CertificacaoCode basica = completa;
  basica.provas = provas(5);
  CertificacaoCode reprovada = completa;
  reprovada.estado = EstadoCertificacaoCode::reprovado;
  EXPECT_EQ(linhaDoVeredito(completa), "\nCode: homologação completa — tudo certo");
  EXPECT_EQ(linhaDoVeredito(basica), "\nCode: aprovação básica — tudo certo");
  EXPECT_EQ(linhaDoVeredito(reprovada), "\nCode: não aprovado — tudo certo");
}

TEST(MatrizCode, NothingToShowWithoutAModelOrProbeResults) {
  ProviderProfile p = perfil();
  EXPECT_FALSE(matrizCode(p, "", ""));
  p.model = "";
  EXPECT_FALSE(matrizCode(p, "  ", ""));
  ProviderProfile declarado = perfil();
  declarado.modelInfo = nlohmann::ordered_json{{"m1", {{"tools", true}}}};
  EXPECT_FALSE(matrizCode(declarado, "", "")) << "a declared model has no probes";
}

TEST(MatrizCode, FollowsTheFieldAndCountsTheApprovedProbes) {
  ProviderProfile p = perfil();
  CertificacaoDeModelo::_gravar(p, "m2", EstadoCertificacaoCode::reprovado, "falhou",
                                CertificacaoDeModelo::assinaturaAmbiente("m2", p), provas(4));
  EXPECT_FALSE(matrizCode(p, "", "")) << "the profile's model m1 has no record";
  auto m = matrizCode(p, " m2 ", "");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->aprovadas, 4);
  EXPECT_FALSE(m->completa);
  ASSERT_EQ(m->celulas.size(), 6u);
  EXPECT_EQ(m->celulas[3].rotulo, "Contexto longo");
  EXPECT_TRUE(m->celulas[3].aprovado);
  EXPECT_EQ(m->celulas[3].acessivel, "Contexto longo: Aprovado");
  EXPECT_EQ(m->celulas[5].acessivel, "Retomada: Reprovado");
  EXPECT_EQ(m->celulas[5].dica, "Não verificado");
  EXPECT_TRUE(m->ultimaVerificacao);
}

TEST(MatrizCode, ASixOfSixRecordOfAnotherEnvironmentIsNotComplete) {
  ProviderProfile p = perfil();
  CertificacaoDeModelo::_gravar(p, "m1", EstadoCertificacaoCode::aprovado, "ok",
                                CertificacaoDeModelo::assinaturaAmbiente("m1", p), provas(6));
  auto aqui = matrizCode(p, "", "");
  ASSERT_TRUE(aqui);
  EXPECT_TRUE(aqui->completa);
  EXPECT_EQ(aqui->aprovadas, 6);

  p.baseUrl = "https://outro.exemplo.com/v1";
  auto outro = matrizCode(p, "", "");
  ASSERT_TRUE(outro);
  EXPECT_EQ(outro->aprovadas, 6) << "every cell still shows its stored check";
  EXPECT_FALSE(outro->completa) << "but the counter is not complete";
}

TEST(MatrizCode, TheTimeOfTheCheckIsShownInUtcAsStored) {
  ProviderProfile p = perfil();
  CertificacaoDeModelo::_gravar(p, "m1", EstadoCertificacaoCode::aprovado, "ok",
                                CertificacaoDeModelo::assinaturaAmbiente("m1", p), provas(6));
  nlohmann::ordered_json info = p.modelInfo.json();
  info["m1"]["certificacao_code"]["quando"] = "2026-03-04T05:06:07.000Z";
  p.modelInfo = info;
  auto m = matrizCode(p, "", "");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->ultimaVerificacao, std::optional<std::string>("Última verificação: 04/03/2026 · 05:06"));
}
