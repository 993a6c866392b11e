#include "sync/zu_registros.hpp"

#include <functional>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "data/registros/linha.hpp"

namespace zerezi {
namespace {

using nlohmann::json;

TEST(ZuRegistros, ReadingFailsOnlyOnWronglyTypedMembers) {
  struct Caso {
    const char* nome;
    std::function<void()> ler;
  } casos[] = {
      {"pinned as text", [] { ZuConversation::fromJson(json{{"pinned", "true"}}); }},
      {"revision as text", [] { ZuConversation::fromJson(json{{"revision", "3"}}); }},
      {"message not an object", [] { ZuConversation::fromJson(json{{"messages", {1}}}); }},
      {"message created_at as text", [] { ZuConversation::fromJson(json{{"messages", {{{"created_at", "x"}}}}}); }},
      {"deleted_media with a text", [] { ZuMessage::fromJson(json{{"deleted_media", {1, "a"}}}); }},
      {"image index as text",
       [] { ZuMessage::fromJson(json{{"images", {{{"url", "data:image/png;base64,AA"}, {"index", "1"}}}}}); }},
      {"memory ativa as number", [] { ZuMemory::fromJson(json{{"ativa", 1}}); }},
      {"account usage not an object", [] { ZuAccount::fromJson(json{{"usage", 3}}); }},
      {"account ilimitado as text", [] { ZuAccount::fromJson(json{{"usage", {{"ilimitado", "sim"}}}}); }},
      {"sign-in user not an object", [] { ZuSessao::fromJson(json{{"user", "a@b"}}); }},
      {"page element not an object", [] { ZuPage::fromJson(json{{"data", {1}}}); }},
      {"page cursor as number", [] { ZuPage::fromJson(json{{"next_cursor", 5}}); }},
      {"video duracao as text",
       [] { infoDoVideoSincronizado(json{{"id", "v"}, {"duracao", "3"}}, ZuCloudFile{}); }},
  };
  for (const auto& c : casos) EXPECT_THROW(c.ler(), ErroDeRegistro) << c.nome;
}

TEST(ZuRegistros, ConversationDefaultsAndMessages) {
  auto c = ZuConversation::fromJson(json{{"id", 42},
                                         {"revision", 3.9},
                                         {"messages",
                                          {{{"id", 7}, {"content", "oi"}, {"created_at", 10}},
                                           {{"role", "assistant"}, {"deleted_media", {2, nullptr, 4.5}}}}}});
  EXPECT_EQ(c.id, "42");
  EXPECT_EQ(c.title, "Sem título");
  EXPECT_EQ(c.revision, 3);
  ASSERT_EQ(c.messages.size(), 2u);
  EXPECT_EQ(c.messages[0].id, "7");
  EXPECT_EQ(c.messages[0].role, "user");
  EXPECT_EQ(c.messages[0].content, "oi");
  EXPECT_EQ(c.messages[0].createdAt, 10);
  EXPECT_EQ(c.messages[1].role, "assistant");
  EXPECT_EQ(c.messages[1].deletedMedia, (std::vector<std::int64_t>{2, 0, 4}));
  EXPECT_EQ(json::parse(c.messagesJson).size(), 2u);
}

TEST(ZuRegistros, MessageParentIdTakesOnlyShortTexts) {
  struct Caso {
    json valor;
    std::string esperado;
  } casos[] = {
      {std::string(180, 'p'), std::string(180, 'p')},
      {std::string(181, 'p'), ""},
      {12, ""},
      // Counted in UTF-16 units: 180 "é" fit, 90 emoji are 180 units.
      {[] { std::string s; for (int i = 0; i < 90; ++i) s += "😀"; return s; }(),
       [] { std::string s; for (int i = 0; i < 90; ++i) s += "😀"; return s; }()},
      {[] { std::string s; for (int i = 0; i < 91; ++i) s += "😀"; return s; }(), ""},
  };
  for (const auto& c : casos) EXPECT_EQ(ZuMessage::fromJson(json{{"parent_id", c.valor}}).parentId, c.esperado);
}

TEST(ZuRegistros, MessageKeepsOnlyInlineImagesInParallelLists) {
  auto m = ZuMessage::fromJson(json{{"images",
                                     {{{"url", "https://exemplo.com/a.png"}, {"index", 9}, {"sensitive", true}},
                                      {{"url", "data:image/png;base64,AA"}, {"index", 2}, {"sensitive", true}},
                                      "data:image/png;base64,BB",
                                      {{"url", "data:image/jpeg;base64,CC"}, {"sensitive", "true"}}}}});
  EXPECT_EQ(m.images, (std::vector<std::string>{"data:image/png;base64,AA", "data:image/jpeg;base64,CC"}));
  EXPECT_EQ(m.imageIndexes, (std::vector<std::int64_t>{2, 0}));
  EXPECT_EQ(m.imageSensitive, (std::vector<bool>{true, false}));
}

TEST(ZuRegistros, MetadataPartsAreLimitedInKindSizeAndCount) {
  json partes = json::array();
  partes.push_back({{"type", "plano"}, {"text", std::string(200001, 'x')}});
  partes.push_back({{"type", "mencao"}, {"text", std::string(40000, 'm')}});
  partes.push_back({{"type", "plano_aprovado"}, {"text", std::string(40001, 'a')}});
  partes.push_back({{"type", "text"}, {"text", "não é metadado"}});
  partes.push_back({{"type", "plano"}, {"text", 5}});
  partes.push_back("plano");
  for (int i = 0; i < 10; ++i) partes.push_back({{"type", "plano"}, {"text", "p" + std::to_string(i)}});
  auto m = ZuMessage::fromJson(json{{"metadata_parts", partes}});
  ASSERT_EQ(m.metadataParts.size(), 10u);
  EXPECT_EQ(m.metadataParts[0].type(), "mencao");
  EXPECT_EQ(m.metadataParts[0].text()->size(), 40000u);
  EXPECT_EQ(m.metadataParts[0].storage(), "local");
  EXPECT_FALSE(m.metadataParts[0].sensitive());
  EXPECT_EQ(*m.metadataParts[9].text(), "p8"); // the eleventh is dropped
}

TEST(ZuRegistros, FilesSourcesAndVideos) {
  const std::string video(32, 'a');
  auto m = ZuMessage::fromJson(json{
      {"files",
       {{{"name", "sem id"}},
        {{"id", "f1"}, {"type", "image"}, {"size", 10}, {"index", 1}, {"sensitive", true},
         {"video", {{"id", video}, {"duracao", 2.5}, {"formato", "mp4"}, {"tipo", nullptr}}}},
        {{"id", "f2"}, {"video", {{"id", std::string(32, 'A')}}}, {"sha256", std::string(64, 'C')}},
        {{"id", "f3"}, {"video", {{"id", std::string(31, 'a')}}}, {"sha256", std::string(63, 'c')}},
        7}},
      {"sources", {{{"title", "sem link"}}, {{"url", "https://a"}, {"publisher", "A"}}}}});
  ASSERT_EQ(m.files.size(), 3u);
  const auto& f = m.files[0];
  EXPECT_EQ(f.id, "f1");
  EXPECT_EQ(f.name, "arquivo");
  EXPECT_EQ(f.mime, "application/octet-stream");
  EXPECT_TRUE(f.isImage);
  EXPECT_TRUE(f.sensitive);
  ASSERT_TRUE(f.video);
  EXPECT_FALSE(m.files[1].video);
  EXPECT_FALSE(m.files[2].video);
  EXPECT_FALSE(m.files[1].isImage);
  // The content hash, in one case; a malformed one is none.
  EXPECT_EQ(f.sha256, "");
  EXPECT_EQ(m.files[1].sha256, std::string(64, 'c'));
  EXPECT_EQ(m.files[2].sha256, "");
  ASSERT_EQ(m.sources.size(), 1u);
  EXPECT_EQ(m.sources[0].link(), "https://a");
  EXPECT_EQ(m.sources[0].siteName(), "A");

  auto info = infoDoVideoSincronizado(json::parse(*f.video), f);
  EXPECT_EQ(info.dump(), R"({"id":")" + video +
                             R"(","estado":"pronto","fase":"pronto","progresso":100,"duracao":2.5,)"
                             R"("formato":"mp4","sensivel":true,"cloud_id":"f1","bytes":10})");
}

TEST(ZuRegistros, MemoryTimesAndDefaults) {
  struct Caso {
    json valor;
    std::int64_t esperado;
  } casos[] = {
      {1700000000, 1700000000000}, {1700000000000LL, 1700000000000}, {99999999999LL, 99999999999000},
      {100000000000LL, 100000000000}, {0, 0}, {-5, -5}, {nullptr, 0}, {1.9, 1000},
  };
  for (const auto& c : casos) {
    auto m = ZuMemory::fromJson(json{{"created_at", c.valor}, {"updated_at", c.valor}});
    EXPECT_EQ(m.createdAt, c.esperado) << c.valor;
    EXPECT_EQ(m.updatedAt, c.esperado) << c.valor;
  }
  auto m = ZuMemory::fromJson(json{{"id", 3}, {"texto", "gosta de chá"}});
  EXPECT_EQ(m.id, "3");
  EXPECT_TRUE(m.ativa);
  EXPECT_FALSE(m.automatica);
  EXPECT_EQ(m.origem, "da sua conta");
  EXPECT_EQ(m.revisao, 0);
}

TEST(ZuRegistros, AccountLabelsAndSignIn) {
  auto a = ZuAccount::fromJson(json{{"id", "u"}, {"rotulos", "não é lista"}});
  EXPECT_TRUE(a.ilimitado);
  EXPECT_EQ(a.mensagens + a.limiteMensagens + a.semana + a.limiteSemana + a.chamadasExternas + a.limiteExterno, 0);
  EXPECT_EQ(a.role, "user");
  EXPECT_TRUE(a.rotulos.empty());

  auto beta = ZuRotuloConta::fromJson(json{{"id", "b"}, {"nome", "Beta"}});
  EXPECT_EQ(beta.nomes, (std::map<std::string, std::string>{{"pt", "Beta"}}));
  auto multi = ZuRotuloConta::fromJson(json{{"id", "m"}, {"nome", {{"en", "Team"}, {"ja", 1}}}, {"cor", "#fff"}});
  EXPECT_EQ(multi.nome("ja"), "1");
  EXPECT_EQ(multi.nome("es"), "Team"); // no "pt": the first entry
  EXPECT_EQ(multi.toJson(), json::parse(R"({"id":"m","nome":{"en":"Team","ja":"1"},"cor":"#fff"})"));
  EXPECT_EQ(ZuRotuloConta::fromJson(json{{"id", "x"}}).nome("en"), "x");

  auto s = ZuSessao::fromJson(json{{"api_key", "k"}, {"user", {{"email", "a@b"}, {"id", 1}}}});
  EXPECT_EQ(s.apiKey, "k");
  EXPECT_EQ(s.email, "a@b");
  EXPECT_EQ(ZuSessao::fromJson(json::object()).apiKey, "");
}

TEST(ZuRegistros, PageKeepsDeletionsWithAnIdAndEventReadsItsData) {
  auto p = ZuPage::fromJson(json{{"data", {{{"id", "c1"}}}},
                                 {"next_cursor", "abc"},
                                 {"has_more", true},
                                 {"deleted", {{{"client_id", "sem id"}}, {{"id", 9}, {"deleted_at", 5}}, "x"}}});
  ASSERT_EQ(p.conversations.size(), 1u);
  EXPECT_EQ(p.nextCursor, "abc");
  EXPECT_TRUE(p.hasMore);
  ASSERT_EQ(p.deleted.size(), 1u);
  EXPECT_EQ(p.deleted[0].id, "9");
  EXPECT_EQ(p.deleted[0].deletedAt, 5);

  auto vazia = ZuPage::fromJson(json{{"next_cursor", nullptr}});
  EXPECT_FALSE(vazia.nextCursor);
  EXPECT_FALSE(vazia.hasMore);

  ZuEvent e("conversation.updated", json{{"id", 12}, {"revision", 4}});
  EXPECT_EQ(e.nome(), "conversation.updated");
  EXPECT_EQ(e.id(), "12");
  EXPECT_EQ(e.revision(), 4);
  ZuEvent vazio("", json::object());
  EXPECT_EQ(vazio.id(), "");
  EXPECT_EQ(vazio.revision(), 0);
}

} // namespace
} // namespace zerezi
