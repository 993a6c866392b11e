#include <glib.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/deep_links/deep_links.hpp"
#include "app/links/destino_do_aviso.hpp"

using namespace zerezi;

namespace {

const std::string kUuid = "3f2b8c1e-5d4a-4b7e-9c2d-1a2b3c4d5e6f";
const std::string kPar = "pair-0123456789abcdef0123456789abcdef";

std::string segredo(std::size_t n) { return std::string(n, 's'); }

std::string linkDePareamento(const std::string& par, const std::string& secret, const std::string& conversa) {
  return "zerezi://executor/" + par + "?secret=" + secret + "&conversation=" + conversa;
}

} // namespace

TEST(ConversaIdDoLink, ReadsTheAppAndSiteFormsAndRefusesTheRest) {
  struct Caso {
    std::string link;
    std::optional<std::string> id;
  };
  std::string maiusculo = "3F2B8C1E-5D4A-4B7E-9C2D-1A2B3C4D5E6F";
  const Caso casos[] = {
      {"zerezi://conversa/" + kUuid, kUuid},
      {"  zerezi://conversa/" + kUuid + "\n", kUuid},
      {"ZEREZI://Conversa/" + maiusculo, maiusculo},
      {"zerezi://conversa/" + kUuid + "/mensagem/7", kUuid},
      {"zerezi://conversa/" + kUuid + "?aba=longa", kUuid},
      {"zerezi://conversa/%33f2b8c1e-5d4a-4b7e-9c2d-1a2b3c4d5e6f", kUuid},
      {"https://zerezi.ai/c/" + kUuid, kUuid},
      {"https://www.zerezi.ai/c/" + kUuid, kUuid},
      {"HTTPS://Zerezi.AI/c/" + kUuid, kUuid},
      // wrong segment counts
      {"zerezi://conversa", std::nullopt},
      {"zerezi://conversa/", std::nullopt},
      {"https://zerezi.ai/c/" + kUuid + "/x", std::nullopt},
      {"https://zerezi.ai/" + kUuid, std::nullopt},
      {"https://zerezi.ai/x/" + kUuid, std::nullopt},
      // not a UUID of versions 1 to 8 with variant 8, 9, a or b
      {"zerezi://conversa/nao-e-uuid", std::nullopt},
      {"zerezi://conversa/3f2b8c1e-5d4a-0b7e-9c2d-1a2b3c4d5e6f", std::nullopt},
      {"zerezi://conversa/3f2b8c1e-5d4a-9b7e-9c2d-1a2b3c4d5e6f", std::nullopt},
      {"zerezi://conversa/3f2b8c1e-5d4a-4b7e-cc2d-1a2b3c4d5e6f", std::nullopt},
      {"zerezi://conversa/3f2b8c1e-5d4a-4b7e-9c2d-1a2b3c4d5e6", std::nullopt},
      {"zerezi://conversa/" + kUuid + "0", std::nullopt},
      // other schemes and hosts
      {"http://zerezi.ai/c/" + kUuid, std::nullopt},
      {"https://outro.ai/c/" + kUuid, std::nullopt},
      {"https://zerezi.ai.exemplo.com/c/" + kUuid, std::nullopt},
      {"zerezi://conversas/" + kUuid, std::nullopt},
      {"outro://conversa/" + kUuid, std::nullopt},
      {"zerezi:conversa/" + kUuid, std::nullopt},
      // a broken escape is no link at all
      {"zerezi://conversa/" + kUuid + "%", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : casos) EXPECT_EQ(conversaIdDoLink(c.link), c.id) << c.link;
}

TEST(PareamentoExecutorDoLink, TakesAValidRequestApart) {
  auto p = pareamentoExecutorDoLink(linkDePareamento(kPar, segredo(40), kUuid));
  ASSERT_TRUE(p);
  EXPECT_EQ(p->pareamento, kPar);
  EXPECT_EQ(p->secret, segredo(40));
  EXPECT_EQ(p->conversation, kUuid);

  // Order of the query does not matter; escapes are decoded.
  auto q = pareamentoExecutorDoLink("ZEREZI://Executor/" + kPar + "?conversation=" + kUuid + "&secret=%41" +
                                    segredo(31));
  ASSERT_TRUE(q);
  EXPECT_EQ(q->secret, "A" + segredo(31));
}

TEST(PareamentoExecutorDoLink, RefusesEveryMalformedRequest) {
  struct Caso {
    std::string link;
    bool aceito;
  };
  const Caso casos[] = {
      {linkDePareamento(kPar, segredo(32), kUuid), true},
      {linkDePareamento(kPar, segredo(96), kUuid), true},
      {"  " + linkDePareamento(kPar, segredo(50), kUuid) + "  ", true},
      // secret length
      {linkDePareamento(kPar, segredo(31), kUuid), false},
      {linkDePareamento(kPar, segredo(97), kUuid), false},
      {"zerezi://executor/" + kPar + "?conversation=" + kUuid, false},
      {"zerezi://executor/" + kPar + "?secret=&conversation=" + kUuid, false},
      // conversation
      {"zerezi://executor/" + kPar + "?secret=" + segredo(40), false},
      {linkDePareamento(kPar, segredo(40), "conversa-1"), false},
      {linkDePareamento(kPar, segredo(40), "3f2b8c1e-5d4a-0b7e-9c2d-1a2b3c4d5e6f"), false},
      // pairing id: "pair-" and 32 lowercase hex digits
      {linkDePareamento("pair-0123456789ABCDEF0123456789abcdef", segredo(40), kUuid), false},
      {linkDePareamento("pair-0123456789abcdef0123456789abcde", segredo(40), kUuid), false},
      {linkDePareamento("pair-0123456789abcdef0123456789abcdef0", segredo(40), kUuid), false},
      {linkDePareamento("pair-0123456789abcdef0123456789abcdeg", segredo(40), kUuid), false},
      {linkDePareamento("PAIR-0123456789abcdef0123456789abcdef", segredo(40), kUuid), false},
      {linkDePareamento("0123456789abcdef0123456789abcdef", segredo(40), kUuid), false},
      // exactly one path segment
      {"zerezi://executor/" + kPar + "/x?secret=" + segredo(40) + "&conversation=" + kUuid, false},
      {"zerezi://executor/" + kPar + "/?secret=" + segredo(40) + "&conversation=" + kUuid, false},
      {"zerezi://executor?secret=" + segredo(40) + "&conversation=" + kUuid, false},
      // other hosts and schemes
      {"zerezi://executores/" + kPar + "?secret=" + segredo(40) + "&conversation=" + kUuid, false},
      {"https://executor/" + kPar + "?secret=" + segredo(40) + "&conversation=" + kUuid, false},
      {"https://zerezi.ai/executor/" + kPar + "?secret=" + segredo(40) + "&conversation=" + kUuid, false},
  };
  for (const auto& c : casos) EXPECT_EQ(pareamentoExecutorDoLink(c.link).has_value(), c.aceito) << c.link;
}

TEST(EhLinkDeAtualizacao, IsTheAppSchemeWithTheUpdateHost) {
  EXPECT_TRUE(ehLinkDeAtualizacao("zerezi://atualizar"));
  EXPECT_TRUE(ehLinkDeAtualizacao(" ZEREZI://Atualizar/versao?v=3 "));
  EXPECT_FALSE(ehLinkDeAtualizacao("zerezi://atualizarx"));
  EXPECT_FALSE(ehLinkDeAtualizacao("https://atualizar"));
  EXPECT_FALSE(ehLinkDeAtualizacao("zerezi:atualizar"));
  EXPECT_FALSE(ehLinkDeAtualizacao("zerezi://conversa/atualizar"));
}

TEST(DestinoDoLink, ChecksEveryPartOfANoticeLink) {
  struct Caso {
    std::string link;
    std::optional<TipoDeDestino> tipo;
    std::optional<std::string> aba = std::nullopt;
  };
  const Caso casos[] = {
      {"ZEREZI://Avisos", TipoDeDestino::avisos},
      {"zerezi://avisos/x/y", TipoDeDestino::avisos},
      {"zerezi://tarefas?aba=Longa", TipoDeDestino::tarefas, std::nullopt},
      {"zerezi://tarefas?aba=longa", TipoDeDestino::tarefas, "longa"},
      {"zerezi://conversa/" + kUuid + "?aba=longa", TipoDeDestino::conversa, "longa"},
      {"zerezi://conversa/" + kUuid, TipoDeDestino::conversa, std::nullopt},
      {"zerezi://conversa/nao-e-uuid?aba=longa", std::nullopt},
      {"zerezi://atualizar", TipoDeDestino::atualizar},
      {"zerezi://equipe/convite/abcdefghijklmno", std::nullopt},
      {"zerezi://equipe/convite/abcdefghijklmnop", TipoDeDestino::equipe},
      {"zerezi://whatsapp/12345", std::nullopt},
      {"zerezi://whatsapp/123456", TipoDeDestino::mensagens},
      {"zerezi://conexao?provedor=whatsapp", std::nullopt},
      {"zerezi://conexao?provedor=whatsapp&status=success", TipoDeDestino::mensagens},
      {"zerezi://dazudir/a/b", std::nullopt},
      {"zerezi://dazudir/luma_1", TipoDeDestino::dazudir},
      {linkDePareamento(kPar, segredo(40), kUuid), std::nullopt},
      {"https://avisos", std::nullopt},
  };
  for (const auto& c : casos) {
    auto d = push::destinoDoLink(c.link);
    ASSERT_EQ(d.has_value(), c.tipo.has_value()) << c.link;
    if (!d) continue;
    EXPECT_EQ(d->tipo, *c.tipo) << c.link;
    EXPECT_EQ(d->aba, c.aba) << c.link;
  }
}

TEST(DestinoDoLink, ReadsTeamAndMessageIds) {
  std::string equipe(32, 'a');
  std::string sala(32, 'b');
  auto d = push::destinoDoLink("zerezi://equipe/" + equipe + "/sala/" + sala);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->equipeId, equipe);
  EXPECT_EQ(d->salaId, sala);
  // A third segment after something other than "sala" opens the team alone.
  d = push::destinoDoLink("zerezi://equipe/" + equipe + "/quarto/" + sala);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->salaId, std::nullopt);

  d = push::destinoDoLink("zerezi://mensagens/whatsapp:123/5511999?acao=apagar");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->contaDaMensagem, "whatsapp:123");
  EXPECT_EQ(d->conversaDaMensagem, "5511999");
  EXPECT_EQ(d->acao, std::nullopt);
  d = push::destinoDoLink("zerezi://mensagens/whatsapp:123/5511999?acao=assumir");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->acao, "assumir");
}

TEST(DestinoDoLink, RefusesNearMisses) {
  const std::string equipe(32, 'a');
  const std::string links[] = {
      // other schemes, or no host
      "zerezis://avisos", "http://avisos", "zerezi:avisos", "zerezi:///avisos", "",
      // unknown hosts and look-alikes
      "zerezi://aviso", "zerezi://avisos.example.com", "zerezi://conversas/" + kUuid,
      // a bad id, or one with something slipped in
      "zerezi://conversa/" + kUuid.substr(1), "zerezi://conversa/" + kUuid + "x",
      "zerezi://conversa/%27%3B" + kUuid, "zerezi://conversa", "zerezi://dazudir/luma%2F..%2Fx",
      "zerezi://dazudir/" + std::string(101, 'a'), "zerezi://dazudir/a%20b",
      "zerezi://equipe/" + std::string(32, 'A'), "zerezi://equipe/" + equipe.substr(1),
      "zerezi://equipe/convite/abcdefghijklmnop/extra", "zerezi://equipe/convite/abcdefgh%3Cijklmnop",
      "zerezi://whatsapp/1234567890123456", "zerezi://whatsapp/123456/x", "zerezi://whatsapp/+5511999",
      "zerezi://mensagens/whatsapp:123", "zerezi://mensagens/WhatsApp:123/5511999",
      "zerezi://mensagens/whatsapp:123/55%2011", "zerezi://mensagens/whatsapp:123/5511/x",
      "zerezi://conexao?provedor=whatsapp&status=failed", "zerezi://conexao?provedor=instagram&status=success",
  };
  for (const auto& link : links) EXPECT_FALSE(push::destinoDoLink(link)) << link;

  // A tab that is not plain lower-case letters is dropped, the link kept.
  for (const char* aba : {"longa%3Cscript%3E", "LONGA", "a1", "abcdefghijklmnopqrstu"}) {
    auto d = push::destinoDoLink(std::string("zerezi://tarefas?aba=") + aba);
    ASSERT_TRUE(d) << aba;
    EXPECT_EQ(d->aba, std::nullopt) << aba;
  }
  auto d = push::destinoDoLink("zerezi://conversa/" + kUuid + "/extra?aba=longa");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->conversaId, kUuid);
  // A conversation id in upper case still travels.
  std::string maiusculo = kUuid;
  for (auto& ch : maiusculo) ch = static_cast<char>(g_ascii_toupper(ch));
  EXPECT_TRUE(push::destinoDoLink("zerezi://conversa/" + maiusculo));
}
