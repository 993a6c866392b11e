#include "data/registros/conversation.hpp"

#include <functional>

#include <gtest/gtest.h>

namespace zerezi {
namespace {

Conversation conversaCompleta() {
  Conversation c("c1", "conta-1", "prov", "modelo-x", "Título", 1000, 2000);
  c.remoteId = "r-9";
  c.systemPrompt = "seja breve";
  c.temperature = 0.7;
  c.revision = 42;
  c.pinned = true;
  c.syncState = "synced";
  c.tituladaPorIa = true;
  c.thinking = "medium";
  c.web = true;
  c.webMode = "on";
  c.vision = false;
  c.zu = true;
  c.codigo = true;
  c.projeto = "meu projeto";
  c.sincroniza = false;
  c.origem = "dazudir";
  c.origemRemota = "orig";
  c.segundoPlano = true;
  c.conversaPaiId = "c0";
  c.estadoSegundoPlano = "rodando";
  return c;
}

TEST(Conversation, RowRoundTripFullAndMinimal) {
  for (const Conversation& c : {conversaCompleta(), Conversation("c2", "", "", "", "", 0, 0)}) {
    Linha linha = c.toRow();
    EXPECT_EQ(linha.size(), Conversation::colunas().size());
    for (const auto& coluna : Conversation::colunas()) EXPECT_TRUE(linha.contains(coluna)) << coluna;
    EXPECT_EQ(Conversation::fromRow(linha), c);
  }
}

TEST(Conversation, RowWritesBooleansAsIntegersAndUnsetAsNull) {
  Conversation c("c2", "", "p", "m", "", 0, 0);
  Linha l = c.toRow();
  EXPECT_EQ(l.at("vision"), ValorDeLinha(std::int64_t{1}));
  EXPECT_EQ(l.at("pinned"), ValorDeLinha(std::int64_t{0}));
  EXPECT_EQ(l.at("remote_id"), ValorDeLinha(std::monostate{}));
  EXPECT_EQ(l.at("temperature"), ValorDeLinha(std::monostate{}));
}

TEST(Conversation, RowWithOnlyIdTakesDefaults) {
  auto c = Conversation::fromRow(Linha{{"id", std::string("só")}});
  EXPECT_EQ(c.id(), "só");
  EXPECT_EQ(c, Conversation("só", "", "", "", "", 0, 0));
  EXPECT_EQ(c.thinking, "auto");
  EXPECT_EQ(c.webMode, "auto");
  EXPECT_TRUE(c.vision);
  EXPECT_TRUE(c.sincroniza);
  EXPECT_EQ(c.syncState, "local");
  EXPECT_FALSE(c.pinned || c.web || c.zu || c.codigo || c.segundoPlano || c.tituladaPorIa);
  EXPECT_FALSE(c.remoteId || c.temperature);
}

TEST(Conversation, LenientColumns) {
  struct Caso {
    const char* nome;
    Linha extra;
    std::function<bool(const Conversation&)> confere;
  } casos[] = {
      {"nulls read as defaults",
       {{"vision", std::monostate{}}, {"title", std::monostate{}}, {"revision", std::monostate{}}},
       [](const Conversation& c) { return c.vision && c.title.empty() && c.revision == 0; }},
      {"zero turns default-true switches off",
       {{"vision", std::int64_t{0}}, {"sincroniza", std::int64_t{0}}},
       [](const Conversation& c) { return !c.vision && !c.sincroniza; }},
      {"2 is not true",
       {{"vision", std::int64_t{2}}, {"pinned", std::int64_t{2}}},
       [](const Conversation& c) { return !c.vision && !c.pinned; }},
      {"integer temperature is a real", {{"temperature", std::int64_t{1}}},
       [](const Conversation& c) { return c.temperature == 1.0; }},
      {"numeric web_mode is its text", {{"web_mode", std::int64_t{3}}},
       [](const Conversation& c) { return c.webMode == "3"; }},
      {"real web_mode is its text", {{"web_mode", 1.5}}, [](const Conversation& c) { return c.webMode == "1.5"; }},
      {"list preview and unknown columns are ignored",
       {{"preview", std::string("olá")}, {"coluna_nova", Bytes{1}}},
       [](const Conversation& c) { return c == Conversation("c", "", "", "", "", 0, 0); }},
  };
  for (auto& caso : casos) {
    Linha l = caso.extra;
    l["id"] = std::string("c");
    EXPECT_TRUE(caso.confere(Conversation::fromRow(l))) << caso.nome;
  }
}

TEST(Conversation, StrictFailures) {
  std::pair<const char*, Linha> casos[] = {
      {"no id", {{"title", std::string("x")}}},
      {"null id", {{"id", std::monostate{}}}},
      {"numeric id", {{"id", std::int64_t{5}}}},
      {"number as title", {{"id", std::string("c")}, {"title", std::int64_t{5}}}},
      {"text as revision", {{"id", std::string("c")}, {"revision", std::string("5")}}},
      {"real as created_at", {{"id", std::string("c")}, {"created_at", 5.5}}},
      {"text as boolean", {{"id", std::string("c")}, {"pinned", std::string("1")}}},
      {"text as temperature", {{"id", std::string("c")}, {"temperature", std::string("0.5")}}},
      {"preview not text", {{"id", std::string("c")}, {"preview", std::int64_t{1}}}},
  };
  for (const auto& [nome, linha] : casos) EXPECT_THROW(Conversation::fromRow(linha), ErroDeRegistro) << nome;
}

} // namespace
} // namespace zerezi
