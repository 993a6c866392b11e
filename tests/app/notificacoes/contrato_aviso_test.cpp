// The toast description, the initials and the conversation ids of notices.
#include <gtest/gtest.h>

#include <stdexcept>

#include "app/desktop/contrato_aviso.hpp"
#include "app/desktop/notificacoes.hpp"

namespace {

using zerezi::contrato_aviso::iniciaisDoAviso;
using zerezi::contrato_aviso::xmlDoToast;

TEST(ContratoDoAviso, TheToastEscapesEveryFieldAndEncodesThePicture) {
  const std::string xml = xmlDoToast("/tmp/zerezi avatars/a&b.png", "corpo 'x' > y", "<Ana> & \"Bia\"\x07!");
  EXPECT_EQ(xml,
            "<toast><visual><binding template=\"ToastGeneric\">"
            "<image placement=\"appLogoOverride\" hint-crop=\"circle\" src=\"file:///tmp/zerezi%20avatars/a%26b.png\"/>"
            "<text>&lt;Ana&gt; &amp; &quot;Bia&quot;!</text><text>corpo &apos;x&apos; &gt; y</text>"
            "</binding></visual></toast>");
  // A backslash separates segments as a slash does.
  EXPECT_NE(xmlDoToast("\\tmp\\a.png", "t", "t").find("src=\"file:///tmp/a.png\""), std::string::npos);
}

TEST(ContratoDoAviso, APictureThatIsNoLocalAbsoluteFileIsRefused) {
  for (const char* imagem : {"", "a.png", "relativo/a.png", "https://x/a.png"}) {
    try {
      xmlDoToast(imagem, "t", "t");
      ADD_FAILURE() << imagem;
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), "Avatar precisa ser um arquivo local") << imagem;
    }
  }
}

TEST(ContratoDoAviso, InitialsAreTheFirstAndLastWords) {
  const std::pair<const char*, const char*> casos[] = {
      {"  ana   maria  silva ", "AS"}, {"ana", "A"}, {"", "O"}, {" \t\n ", "O"}, {"élio ñandu", "ÉÑ"}, {"Zerezi", "Z"}};
  for (const auto& [nome, esperado] : casos) EXPECT_EQ(iniciaisDoAviso(nome), esperado) << "'" << nome << "'";
}

TEST(ContratoDoAviso, ConversationIdsStayInTheirRangeAndAreStable) {
  // Worked by hand from the hash's arithmetic over UTF-16 code units.
  EXPECT_EQ(zerezi::Notificacoes::idDaConversa("abc"), 8931);
  EXPECT_EQ(zerezi::Notificacoes::idDaConversa("conversa-1"), 7210);
  for (const char* id : {"", "a", "conversa-1", "canal:site:1/c9", "ção 😀", "zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz"}) {
    const std::int64_t n = zerezi::Notificacoes::idDaConversa(id);
    EXPECT_GE(n, 5000) << id;
    EXPECT_LE(n, 8999) << id;
  }
  EXPECT_NE(zerezi::Notificacoes::idDaConversa("conversa-1"), zerezi::Notificacoes::idDaConversa("conversa-2"));
}

} // namespace
