// What the bot form lets through and sends, and which authorisation
// addresses may reach the browser.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "mensagens/canais/autorizacao_no_navegador.hpp"
#include "mensagens/canais/formulario_canal_bot.hpp"

using nlohmann::json;
using zerezi::CanalBot;
using zerezi::DadosDoCanalBot;

namespace {

constexpr const char* kPreencha = "Preencha todos os campos.";
constexpr const char* kFormato = "Confira o formato dos dados da conta.";

TEST(FormularioCanalBot, RefusesIncompleteOrMalformedDataBeforeSending) {
  const std::string trinta(30, '7');
  struct Caso {
    const char* nome;
    CanalBot canal;
    DadosDoCanalBot dados;
    const char* problema; // none: may be sent
  } casos[] = {
      {"telegram, 20 allowed characters after the colon", CanalBot::telegram, {"", "", "", "123:abcdefghij_-KLMNOP12"}, nullptr},
      {"telegram, trimmed", CanalBot::telegram, {"", "", "", "  9:aaaaaaaaaaaaaaaaaaaa \n"}, nullptr},
      {"telegram, 19 after the colon", CanalBot::telegram, {"", "", "", "123:abcdefghij_-KLMNOP1"}, kFormato},
      {"telegram, a dot after the colon", CanalBot::telegram, {"", "", "", "123:abcdefghij.-KLMNOP12"}, kFormato},
      {"telegram, no digits before the colon", CanalBot::telegram, {"", "", "", ":abcdefghijklmnopqrstuv"}, kFormato},
      {"telegram, a letter before the colon", CanalBot::telegram, {"", "", "", "12a:abcdefghijklmnopqrstuv"}, kFormato},
      {"telegram, no token", CanalBot::telegram, {"Loja", "", "", "   "}, kPreencha},
      {"line, complete", CanalBot::line, {"", trinta, "s", "t"}, nullptr},
      {"line, 31 digits", CanalBot::line, {"", trinta + "7", "s", "t"}, kFormato},
      {"line, a letter in the id", CanalBot::line, {"", "12a4", "s", "t"}, kFormato},
      {"line, a blank secret", CanalBot::line, {"", "1234", " \t ", "t"}, kPreencha},
      {"line, no id", CanalBot::line, {"", "", "s", "t"}, kPreencha},
      {"line, no token", CanalBot::line, {"", "1234", "s", ""}, kPreencha},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    const auto problema = zerezi::problemaDoCanalBot(c.canal, c.dados);
    EXPECT_EQ(problema, c.problema ? std::optional<std::string>(c.problema) : std::nullopt);
  }
}

TEST(FormularioCanalBot, SendsTrimmedValuesAndTheLineKeysOnlyForLine) {
  const DadosDoCanalBot dados{" Loja ", " 1234 ", " segredo ", " 1:aaaaaaaaaaaaaaaaaaaa "};
  EXPECT_EQ(zerezi::pedidoDoCanalBot(CanalBot::line, dados),
            json({{"apelido", "Loja"}, {"token", "1:aaaaaaaaaaaaaaaaaaaa"}, {"channel_id", "1234"},
                  {"channel_secret", "segredo"}}));
  EXPECT_EQ(zerezi::pedidoDoCanalBot(CanalBot::telegram, dados),
            json({{"apelido", "Loja"}, {"token", "1:aaaaaaaaaaaaaaaaaaaa"}}));
}

TEST(AutorizacaoNoNavegador, OnlyHttpsWithAHostAndNoUserInformationIsSafe) {
  struct Caso {
    const char* url;
    bool segura;
  } casos[] = {
      {"https://www.facebook.com/dialog/oauth?state=x&redirect=a@b", true},
      {"HTTPS://autorizar.example/meta", true},
      {"http://autorizar.example/meta", false},
      {"file:///etc/passwd", false},
      {"zerezi://meta/conectar", false},
      {"javascript:alert(1)", false},
      {"https:///sem-host", false},
      {"https://www.facebook.com@ataque.example/", false},
      {"https://usuario:senha@autorizar.example/", false},
      {"https://@autorizar.example/", false},
      {"https://autorizar.example/ meta", false},
      {"", false},
  };
  for (const auto& c : casos) EXPECT_EQ(zerezi::canais::autorizacaoSegura(c.url), c.segura) << c.url;
}

} // namespace
