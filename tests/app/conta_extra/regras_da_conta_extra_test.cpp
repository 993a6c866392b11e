// What the recovery page, the connectors block and the deletion dialog read
// from the service's answers and failures.
#include <gtest/gtest.h>

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "app/conta_extra/regras_da_conta_extra.hpp"
#include "textos/idioma.hpp"

using namespace zerezi;
using nlohmann::json;

namespace {

TEST(EstadoDaRecuperacao, OnlyTheValueTrueConfirmsAndAnUnconfirmedAddressWaitsForItsCode) {
  struct Caso {
    const char* resposta;
    const char* endereco;
    bool confirmado;
    bool pendente;
  } casos[] = {
      {R"({})", "", false, false},
      {R"({"email":"","confirmado":false})", "", false, false},
      {R"({"email":"b@exemplo.com","confirmado":true})", "b@exemplo.com", true, false},
      {R"({"email":"b@exemplo.com"})", "b@exemplo.com", false, true},
      {R"({"email":"b@exemplo.com","confirmado":"true"})", "b@exemplo.com", false, true},
      {R"({"email":"b@exemplo.com","confirmado":1})", "b@exemplo.com", false, true},
      {R"({"email":null,"confirmado":null})", "", false, false},
      {R"(["não é objeto"])", "", false, false},
  };
  for (const auto& c : casos) {
    const EstadoDaRecuperacao e = estadoDaRecuperacao(json::parse(c.resposta));
    EXPECT_EQ(e.endereco, c.endereco) << c.resposta;
    EXPECT_EQ(e.confirmado, c.confirmado) << c.resposta;
    EXPECT_EQ(e.codigoPendente, c.pendente) << c.resposta;
  }
}

TEST(FalhaDaRecuperacao, ShowsOnlyTheWordsBetweenMessageAndTheNextComma) {
  const std::string fixo = t("Não consegui agora. Tente de novo.");
  struct Caso {
    const char* erro;
    std::string texto;
  } casos[] = {
      {"LlmException(status: 400, message: Código vencido, type: invalid)", "Código vencido"},
      {"message:   endereço recusado   ", "endereço recusado"},
      {"a message: primeiro, message: segundo", "primeiro"},
      {"message:, depois", ""},
      {"Mensagem: sem a marca", fixo},
      {"Message: maiúscula não conta", fixo},
      {"", fixo},
  };
  for (const auto& c : casos) EXPECT_EQ(textoDaFalhaDaRecuperacao(c.erro), c.texto) << c.erro;
}

TEST(ListaDeConectores, KeepsTheObjectsInTheServiceOrderAndRefusesAListThatIsNone) {
  const auto lista = conectoresDaResposta(json::parse(
      R"({"conectores":[{"slug":"github","nome":"GitHub"},"lixo",3,null,{"slug":"google","nome":"Google"}]})"));
  ASSERT_EQ(lista.size(), 2u);
  EXPECT_EQ(textoDoConector(lista[0], "slug"), "github");
  EXPECT_EQ(textoDoConector(lista[1], "slug"), "google");

  EXPECT_TRUE(conectoresDaResposta(json::parse(R"({})")).empty());
  EXPECT_TRUE(conectoresDaResposta(json::parse(R"({"conectores":null})")).empty());
  EXPECT_TRUE(conectoresDaResposta(json::parse(R"({"conectores":[]})")).empty());
  EXPECT_THROW(conectoresDaResposta(json::parse(R"({"conectores":{"slug":"github"}})")), std::runtime_error);
  EXPECT_THROW(conectoresDaResposta(json::parse(R"({"conectores":"github"})")), std::runtime_error);
}

TEST(ListaDeConectores, OnlyTrueIsConnectedAndTheWorkingOneWaitsForTheBrowser) {
  struct Caso {
    const char* conector;
    bool ligado;
  } casos[] = {
      {R"({"conectado":true})", true},  {R"({"conectado":false})", false}, {R"({"conectado":"true"})", false},
      {R"({"conectado":1})", false},    {R"({})", false},                  {R"({"conectado":null})", false},
  };
  for (const auto& c : casos) EXPECT_EQ(conectorLigado(json::parse(c.conector)), c.ligado) << c.conector;

  const json livre = json::parse(R"({"slug":"github","conectado":false})");
  const json ligado = json::parse(R"({"slug":"github","conectado":true})");
  EXPECT_EQ(situacaoDoConector(livre, false), t("Disponível"));
  EXPECT_EQ(situacaoDoConector(livre, true), t("Aguardando a autorização no navegador…"));
  EXPECT_EQ(situacaoDoConector(ligado, false), t("Conectado"));
  EXPECT_EQ(situacaoDoConector(ligado, true), t("Conectado"));
}

TEST(FalhaDaExclusao, TakesOutOnlyTheFirstExceptionWhereverItStands) {
  EXPECT_EQ(semPrimeiraExcecao("Exception: Senha errada."), "Senha errada.");
  EXPECT_EQ(semPrimeiraExcecao("Falhou: Exception: tempo esgotado"), "Falhou: tempo esgotado");
  EXPECT_EQ(semPrimeiraExcecao("Exception: Exception: dupla"), "Exception: dupla");
  EXPECT_EQ(semPrimeiraExcecao("sem prefixo"), "sem prefixo");
}

TEST(DocumentosDoSite, ThePathFollowsTheBaseAddressWithOneSlash) {
  const std::string termos = enderecoDoDocumento("/termos/");
  ASSERT_TRUE(termos.ends_with("/termos/")) << termos;
  EXPECT_TRUE(termos.starts_with("https://")) << termos;
  EXPECT_EQ(termos.find("//termos"), std::string::npos) << termos;
}

} // namespace
