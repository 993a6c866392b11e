#include <gtest/gtest.h>

#include "data/preferencias/store.hpp"
#include "mensagens/janela/janela_mensagens_protocolo.hpp"

using zerezi::analisarArgumentosJanelaMensagens;
using zerezi::ConfiguracaoJanelaMensagens;

namespace {

const std::string kToken(64, 'a');
const std::string kTokenMisto = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

std::vector<std::string> args(const std::string& janela, const std::string& porta, const std::string& token) {
  return {"--zerezi-mensagens-window=" + janela, "--zerezi-mensagens-port=" + porta,
          "--zerezi-mensagens-token=" + token};
}

} // namespace

TEST(ArgumentosDaJanelaMensagens, OtherProcessKindsAreNotMessagesWindows) {
  EXPECT_EQ(analisarArgumentosJanelaMensagens({}), std::nullopt);
  EXPECT_EQ(analisarArgumentosJanelaMensagens({"--segundo-plano", "--zerezi-floating-chat=x"}), std::nullopt);
}

TEST(ArgumentosDaJanelaMensagens, ValidInAnyOrder) {
  auto c = analisarArgumentosJanelaMensagens(args("1", "65535", kTokenMisto));
  ASSERT_TRUE(c);
  EXPECT_EQ(*c, (ConfiguracaoJanelaMensagens{65535, kTokenMisto}));

  std::vector<std::string> invertidos = {"--zerezi-mensagens-token=" + kToken, "--zerezi-mensagens-port=1",
                                         "--zerezi-mensagens-window=1"};
  EXPECT_EQ(analisarArgumentosJanelaMensagens(invertidos), (ConfiguracaoJanelaMensagens{1, kToken}));
}

TEST(ArgumentosDaJanelaMensagens, AnythingElseIsAFormatError) {
  const std::vector<std::pair<const char*, std::vector<std::string>>> casos = {
      {"two arguments", {"--zerezi-mensagens-window=1", "--zerezi-mensagens-port=5000"}},
      {"four arguments", [] {
         auto a = args("1", "5000", kToken);
         a.push_back("--outro");
         return a;
       }()},
      {"repeated key", {"--zerezi-mensagens-window=1", "--zerezi-mensagens-window=1", "--zerezi-mensagens-token=" + kToken}},
      {"unknown key", {"--zerezi-mensagens-window=1", "--zerezi-mensagens-porta=5000", "--zerezi-mensagens-token=" + kToken}},
      {"key in upper case", {"--zerezi-mensagens-WINDOW=1", "--zerezi-mensagens-port=5000", "--zerezi-mensagens-token=" + kToken}},
      {"no value", args("1", "", kToken)},
      {"window not 1", args("2", "5000", kToken)},
      {"port 0", args("1", "0", kToken)},
      {"port 65536", args("1", "65536", kToken)},
      {"port with a leading zero", args("1", "05000", kToken)},
      {"port of six digits", args("1", "100000", kToken)},
      {"port with a sign", args("1", "+5000", kToken)},
      {"port with a space", args("1", "50 00", kToken)},
      {"value with '='", args("1", "5000=", kToken)},
      {"token of 63 digits", args("1", "5000", kToken.substr(1))},
      {"token of 65 digits", args("1", "5000", kToken + "a")},
      {"token in upper case", args("1", "5000", std::string(64, 'A'))},
      {"token not hexadecimal", args("1", "5000", std::string(63, 'a') + "g")},
  };
  for (const auto& [nome, a] : casos) {
    try {
      analisarArgumentosJanelaMensagens(a);
      ADD_FAILURE() << nome << ": accepted";
    } catch (const zerezi::ErroDeFormato& e) {
      EXPECT_STREQ(e.what(), "janela_mensagens_argumentos") << nome;
    }
  }
}
