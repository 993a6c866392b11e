// A server record's stored form, the form sent to the account and its copies.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/mcp/mcp.hpp"

namespace {

using nlohmann::json;
using zerezi::ServidorMcp;

TEST(RegistroServidorMcp, ReadsEachFieldByItsRule) {
  struct Caso {
    const char* nome;
    json registro;
    std::function<void(const ServidorMcp&)> confere;
  };
  const Caso casos[] = {
      {"slug from the name", {{"nome", "Meu Servidor (Teste)"}},
       [](const ServidorMcp& s) { EXPECT_EQ(s.slug(), "meu_servidor_teste"); }},
      {"a stored slug wins, trimmed", {{"nome", "Outro"}, {"slug", " fixo "}},
       [](const ServidorMcp& s) { EXPECT_EQ(s.slug(), "fixo"); }},
      {"punctuation only gives no slug", {{"nome", "(!!)"}},
       [](const ServidorMcp& s) { EXPECT_EQ(s.slug(), ""); }},
      {"defaults", json::object(),
       [](const ServidorMcp& s) {
         EXPECT_TRUE(s.ligado);
         EXPECT_FALSE(s.exclusivo || s.permiteProjetoLocal || s.permiteProjetoRemoto || s.tokenNoCofre ||
                      s.referenciaLocal);
         EXPECT_EQ(s.timeoutFerramentaSegundos, 300);
       }},
      {"only false switches off", {{"ligado", nullptr}, {"exclusivo", "true"}},
       [](const ServidorMcp& s) {
         EXPECT_TRUE(s.ligado);
         EXPECT_FALSE(s.exclusivo) << "only exactly true";
       }},
      {"false", {{"ligado", false}}, [](const ServidorMcp& s) { EXPECT_FALSE(s.ligado); }},
      {"a plain token flags it", {{"token", "t1"}},
       [](const ServidorMcp& s) {
         EXPECT_EQ(s.token, "t1");
         EXPECT_TRUE(s.tokenNoCofre);
       }},
      {"a process without its command is a reference", {{"tipo_execucao", "processo_local"}},
       [](const ServidorMcp& s) {
         EXPECT_TRUE(s.referenciaLocal);
         EXPECT_TRUE(s.processoLocal());
         EXPECT_FALSE(s.local());
       }},
      {"older lists' process flag", {{"processo_local", true}},
       [](const ServidorMcp& s) { EXPECT_TRUE(s.referenciaLocal); }},
      {"a process with its command runs here", {{"tipo_execucao", "processo_local"}, {"comando", "npx x"}},
       [](const ServidorMcp& s) {
         EXPECT_FALSE(s.referenciaLocal);
         EXPECT_TRUE(s.local());
       }},
      {"texts in their text form", {{"nome", 42}, {"versao_catalogo", 2}},
       [](const ServidorMcp& s) {
         EXPECT_EQ(s.nome, "42");
         EXPECT_EQ(s.versaoCatalogo, "2");
       }},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    c.confere(ServidorMcp::fromJson(c.registro));
  }
}

TEST(RegistroServidorMcp, TheToolLimitIsAWholeNumberElse300) {
  const std::pair<json, int> casos[] = {{45, 45},       {"45", 45},     {" 45 ", 45}, {45.5, 300}, {"45.5", 300},
                                        {"x", 300},     {nullptr, 300}, {true, 300},  {-5, -5},    {"", 300},
                                        {1e12, 300},    {"9999999999999", 300}};
  for (const auto& [valor, esperado] : casos)
    EXPECT_EQ(ServidorMcp::fromJson({{"timeout_ferramenta_segundos", valor}}).timeoutFerramentaSegundos, esperado)
        << valor.dump();
  EXPECT_EQ(ServidorMcp::fromJson(json::object()).timeoutFerramentaSegundos, 300);
}

TEST(RegistroServidorMcp, TheStoredRecordNeverHoldsTheTokenAndLeavesEmptyFieldsOut) {
  ServidorMcp s;
  s.nome = "Docs";
  s.url = "https://mcp.exemplo.com/mcp";
  s.token = "segredo";
  s.timeoutFerramentaSegundos = 45;
  const json esperado = {{"nome", "Docs"},
                         {"slug", "docs"},
                         {"url", "https://mcp.exemplo.com/mcp"},
                         {"token_no_cofre", true},
                         {"ligado", true},
                         {"exclusivo", false},
                         {"permite_projeto_local", false},
                         {"permite_projeto_remoto", false},
                         {"timeout_ferramenta_segundos", 45}};
  EXPECT_EQ(s.toJson(), esperado);
  EXPECT_EQ(s.paraSincronia("aparelho-1"), esperado) << "a remote server goes to the account as stored";

  const auto lido = ServidorMcp::fromJson(s.toJson());
  EXPECT_TRUE(lido.tokenNoCofre);
  EXPECT_EQ(lido.token, "") << "the token comes back only from the vault";
  EXPECT_EQ(lido.toJson(), esperado);

  ServidorMcp local;
  local.nome = "Arquivos";
  local.comando = "npx -y servidor /home";
  local.versaoCatalogo = "1.2.0";
  EXPECT_EQ(local.toJson(), (json{{"nome", "Arquivos"},
                                  {"slug", "arquivos"},
                                  {"comando", "npx -y servidor /home"},
                                  {"versao_catalogo", "1.2.0"},
                                  {"tipo_execucao", "processo_local"},
                                  {"ligado", true},
                                  {"exclusivo", false},
                                  {"permite_projeto_local", false},
                                  {"permite_projeto_remoto", false},
                                  {"timeout_ferramenta_segundos", 300}}));
}

TEST(RegistroServidorMcp, ALocalProcessGoesToTheAccountOnlyAsAReference) {
  ServidorMcp local;
  local.nome = "Arquivos";
  local.comando = "npx -y servidor /home/ana";
  local.url = "http://127.0.0.1:9/nao-vai";
  local.token = "segredo";
  local.exclusivo = true;
  const json referencia = {{"nome", "Arquivos"},
                           {"slug", "arquivos"},
                           {"tipo_execucao", "processo_local"},
                           {"referencia_local", true},
                           {"aparelho_origem", "aparelho-1"},
                           {"ligado", true},
                           {"exclusivo", true},
                           {"permite_projeto_local", false},
                           {"permite_projeto_remoto", false},
                           {"timeout_ferramenta_segundos", 300}};
  EXPECT_EQ(local.paraSincronia("aparelho-1"), referencia);

  // A reference keeps the device it came from; back from the account it reads as one.
  auto lida = ServidorMcp::fromJson(referencia);
  EXPECT_TRUE(lida.referenciaLocal);
  EXPECT_EQ(lida.paraSincronia("outro"), referencia);
  EXPECT_EQ(local.paraSincronia("")["aparelho_origem"], "");
}

TEST(RegistroServidorMcp, CopiesFixTheSlugSoARenameKeepsTheIdentity) {
  ServidorMcp s;
  s.nome = "Meu Servidor";
  s.token = "t1";
  const auto renomeado = s.comNome("Outro Nome");
  EXPECT_EQ(renomeado.nome, "Outro Nome");
  EXPECT_EQ(renomeado.slug(), "meu_servidor");
  EXPECT_EQ(renomeado.token, "t1");

  const auto comToken = s.comToken("t2");
  EXPECT_EQ(comToken.slugFixo, "meu_servidor");
  EXPECT_EQ(comToken.token, "t2");
  EXPECT_TRUE(comToken.tokenNoCofre);
  ServidorMcp guardado = s;
  guardado.token.clear();
  guardado.tokenNoCofre = true;
  EXPECT_TRUE(guardado.comToken("").tokenNoCofre) << "an empty token keeps the vault flag";
  EXPECT_FALSE(ServidorMcp{}.comToken("").tokenNoCofre);
}

} // namespace
