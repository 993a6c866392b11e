// The website visitor's identity profile: what an event or a stored form
// must hold to be read, and which of two profiles is kept.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "mensagens/estado/perfil_visitante_site.hpp"

namespace perfil_visitante_teste {

using nlohmann::json;
using zerezi::PerfilVisitanteSite;

const std::string kFonte(64, 'a');
const std::string kOutraFonte = std::string(63, 'b') + "0";

json mapa(const std::string& kind = "site_login") {
  if (kind == "unverified")
    return json{{"nome", ""},      {"email", ""},          {"telefone", ""}, {"id_cliente", ""}, {"cadastro_url", ""},
                {"kind", kind},    {"asof", 1700000000},   {"source_ref", kFonte}};
  return json{{"nome", "Ana Lima"},
              {"email", "ana@loja.exemplo"},
              {"telefone", "+55 11 4000-1234"},
              {"id_cliente", "c-42"},
              {"cadastro_url", "https://loja.exemplo/clientes/42"},
              {"kind", kind},
              {"asof", 1700000000},
              {"source_ref", kFonte}};
}

json evento(const std::string& conta = "site:cw.2.3", const std::string& conversa = "41",
            const std::string& id = "perfil.cw.2.3.41.7") {
  return json{{"t", "perfil"}, {"conta", conta}, {"conversa", conversa}, {"id", id}, {"perfil_visitante", mapa()}};
}

std::string repetir(const std::string& s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

TEST(PerfilVisitanteSite, AnEventIsReadOnlyFromABridgedInboxWithAnIdNamingItsConversation) {
  const auto p = PerfilVisitanteSite::deEvento(evento());
  ASSERT_TRUE(p);
  EXPECT_EQ(p->nome, "Ana Lima");
  EXPECT_EQ(p->idCliente, "c-42");
  EXPECT_EQ(p->mensagem, 7);
  EXPECT_EQ(p->identificadoEm, 1700000000);

  struct Caso {
    const char* oque;
    json evento;
    std::optional<std::int64_t> mensagem; // none: rejected
  };
  auto com = [](const char* chave, json valor) {
    json e = evento();
    e[chave] = std::move(valor);
    return e;
  };
  const Caso casos[] = {
      {"inbox 6", evento("site:cw.2.6", "41", "perfil.cw.2.6.41.7"), 7},
      {"inbox 7", evento("site:cw.2.7", "41", "perfil.cw.2.7.41.2147483647"), 2147483647},
      {"inbox 4", evento("site:cw.2.4", "41", "perfil.cw.2.4.41.7"), std::nullopt},
      {"own site chat", evento("site:w0123456789abcdef", "41", "perfil.cw.2.3.41.7"), std::nullopt},
      {"suffix on the inbox", evento("site:cw.2.33", "41", "perfil.cw.2.33.41.7"), std::nullopt},
      {"another inbox in the id", evento("site:cw.2.3", "41", "perfil.cw.2.6.41.7"), std::nullopt},
      {"another conversation in the id", evento("site:cw.2.3", "41", "perfil.cw.2.3.42.7"), std::nullopt},
      {"message zero", evento("site:cw.2.3", "41", "perfil.cw.2.3.41.0"), std::nullopt},
      {"message with a leading zero", evento("site:cw.2.3", "41", "perfil.cw.2.3.41.07"), std::nullopt},
      {"message of eleven digits", evento("site:cw.2.3", "41", "perfil.cw.2.3.41.10000000000"), std::nullopt},
      {"message past the bound", evento("site:cw.2.3", "41", "perfil.cw.2.3.41.2147483648"), std::nullopt},
      {"message missing", evento("site:cw.2.3", "41", "perfil.cw.2.3.41."), std::nullopt},
      {"conversation with a leading zero", evento("site:cw.2.3", "041", "perfil.cw.2.3.041.7"), std::nullopt},
      {"conversation as a number", com("conversa", 41), std::nullopt},
      {"another type", com("t", "msg"), std::nullopt},
      {"profile not a map", com("perfil_visitante", "Ana"), std::nullopt},
  };
  for (const auto& c : casos) {
    const auto lido = PerfilVisitanteSite::deEvento(c.evento);
    EXPECT_EQ(lido.has_value(), c.mensagem.has_value()) << c.oque;
    if (lido && c.mensagem) {
      EXPECT_EQ(lido->mensagem, *c.mensagem) << c.oque;
    }
  }
  json semPerfil = evento();
  semPerfil.erase("perfil_visitante");
  EXPECT_FALSE(PerfilVisitanteSite::deEvento(semPerfil));
}

TEST(PerfilVisitanteSite, EveryFieldIsCheckedAndOneBadFieldRejectsTheWholeProfile) {
  using Mudanca = std::function<void(json&)>;
  struct Caso {
    const char* oque;
    Mudanca mudar;
    bool aceito;
  };
  const std::string emoji = "\xF0\x9F\x98\x80"; // outside the basic plane: one code point, two UTF-16 units
  const Caso casos[] = {
      {"512 code points outside the basic plane", [&](json& m) { m["nome"] = repetir(emoji, 512); }, true},
      {"513 code points", [&](json& m) { m["nome"] = repetir(emoji, 513); }, false},
      {"e-mail of 254", [](json& m) { m["email"] = std::string(244, 'a') + "@x.exemplo"; }, true},
      {"e-mail of 255", [](json& m) { m["email"] = std::string(245, 'a') + "@x.exemplo"; }, false},
      {"phone of 41", [](json& m) { m["telefone"] = std::string(41, '1'); }, false},
      {"customer id of 129", [](json& m) { m["id_cliente"] = std::string(129, 'c'); }, false},
      {"a tab", [](json& m) { m["telefone"] = "11\t4000"; }, false},
      {"a line break", [](json& m) { m["nome"] = "Ana\nLima"; }, false},
      {"a DEL", [](json& m) { m["id_cliente"] = "c\x7f"; }, false},
      {"a text field missing", [](json& m) { m.erase("email"); }, false},
      {"a text field as a number", [](json& m) { m["telefone"] = 11; }, false},
      {"empty record link", [](json& m) { m["cadastro_url"] = ""; }, true},
      {"http record link", [](json& m) { m["cadastro_url"] = "http://loja.exemplo/c/42"; }, false},
      {"record link with user information", [](json& m) { m["cadastro_url"] = "https://eu@loja.exemplo/c"; }, false},
      {"record link with a fragment", [](json& m) { m["cadastro_url"] = "https://loja.exemplo/c#x"; }, false},
      {"record link without a host", [](json& m) { m["cadastro_url"] = "https:///c/42"; }, false},
      {"record link that is no address", [](json& m) { m["cadastro_url"] = "loja.exemplo/c"; }, false},
      {"guest", [](json& m) { m["kind"] = "guest_informado"; }, true},
      {"unknown kind", [](json& m) { m["kind"] = "verified"; }, false},
      {"asof 0", [](json& m) { m["asof"] = 0; }, false},
      {"asof at the bound", [](json& m) { m["asof"] = 253402300799LL; }, true},
      {"asof past the bound", [](json& m) { m["asof"] = 253402300800LL; }, false},
      {"asof as a text", [](json& m) { m["asof"] = "1700000000"; }, false},
      {"asof as a fraction", [](json& m) { m["asof"] = 1700000000.5; }, false},
      {"upper-case source", [](json& m) { m["source_ref"] = std::string(64, 'A'); }, false},
      {"source of 63", [](json& m) { m["source_ref"] = std::string(63, 'a'); }, false},
  };
  for (const auto& c : casos) {
    json m = mapa();
    c.mudar(m);
    EXPECT_EQ(PerfilVisitanteSite::_ler(m, 3).has_value(), c.aceito) << c.oque;
  }

  const auto vazio = PerfilVisitanteSite::_ler(mapa("unverified"), 3);
  ASSERT_TRUE(vazio);
  EXPECT_EQ(vazio->identificadoEm, 0);
  for (const char* chave : {"nome", "email", "telefone", "id_cliente", "cadastro_url"}) {
    json m = mapa("unverified");
    m[chave] = chave == std::string("cadastro_url") ? "https://loja.exemplo/c" : "x";
    EXPECT_FALSE(PerfilVisitanteSite::_ler(m, 3)) << chave;
  }
}

TEST(PerfilVisitanteSite, TheStoredFormRoundTripsAndAStoredFormThatFailsAnyCheckIsDropped) {
  auto p = *PerfilVisitanteSite::_ler(mapa(), 9);
  const auto j = p.toJson();
  std::vector<std::string> chaves;
  for (const auto& [k, v] : j.items()) chaves.push_back(k);
  EXPECT_EQ(chaves, (std::vector<std::string>{"nome", "email", "telefone", "id_cliente", "cadastro_url", "kind", "asof",
                                              "source_ref", "mensagem", "identificado_em"}));
  for (const char* numero : {"asof", "mensagem", "identificado_em"}) EXPECT_TRUE(j[numero].is_number_integer());
  EXPECT_EQ(PerfilVisitanteSite::doCache(json::parse(j.dump())), p);

  // The stored identification time is kept as long as it is not after asof.
  json antes = json::parse(j.dump());
  antes["identificado_em"] = 5;
  const auto lido = PerfilVisitanteSite::doCache(antes);
  ASSERT_TRUE(lido);
  EXPECT_EQ(lido->identificadoEm, 5);

  using Mudanca = std::function<void(json&)>;
  const std::pair<const char*, Mudanca> estragos[] = {
      {"identified after asof", [](json& m) { m["identificado_em"] = 1700000001; }},
      {"identification missing", [](json& m) { m.erase("identificado_em"); }},
      {"identification negative", [](json& m) { m["identificado_em"] = -1; }},
      {"message zero", [](json& m) { m["mensagem"] = 0; }},
      {"message missing", [](json& m) { m.erase("mensagem"); }},
      {"message as a text", [](json& m) { m["mensagem"] = "9"; }},
      {"a field the record refuses", [](json& m) { m["cadastro_url"] = "http://loja.exemplo/c"; }},
  };
  for (const auto& [oque, mudar] : estragos) {
    json m = json::parse(j.dump());
    mudar(m);
    EXPECT_FALSE(PerfilVisitanteSite::doCache(m)) << oque;
  }
  EXPECT_FALSE(PerfilVisitanteSite::doCache(json("Ana")));
}

PerfilVisitanteSite perfil(const std::string& kind, std::int64_t asof, std::int64_t mensagem,
                           const std::string& fonte = kFonte) {
  json m = mapa(kind);
  m["asof"] = asof;
  m["source_ref"] = fonte;
  if (kind != "unverified") m["nome"] = "Ana " + std::to_string(asof) + "." + std::to_string(mensagem);
  return *PerfilVisitanteSite::_ler(m, mensagem);
}

TEST(PerfilVisitanteSite, MergingKeepsTheNewerAndAnUnverifiedNoticeOfTheSameSourceOnlyMovesTheClock) {
  const auto login = perfil("site_login", 100, 5);
  const auto semId = perfil("unverified", 200, 6);
  struct Caso {
    const char* oque;
    std::optional<PerfilVisitanteSite> guardado, chegou, fica;
  };
  const Caso casos[] = {
      {"nothing", std::nullopt, std::nullopt, std::nullopt},
      {"nothing stored", std::nullopt, login, login},
      {"nothing arrived", login, std::nullopt, login},
      {"newer replaces", login, perfil("guest_informado", 150, 1), perfil("guest_informado", 150, 1)},
      {"older is ignored", login, perfil("guest_informado", 99, 9), login},
      {"same asof, greater message", login, perfil("guest_informado", 100, 6), perfil("guest_informado", 100, 6)},
      {"full tie keeps the stored one", login, perfil("guest_informado", 100, 5), login},
      {"unverified of the same source", login, semId, login._com(200, std::nullopt, 6)},
      {"unverified of another source", login, perfil("unverified", 200, 6, kOutraFonte),
       perfil("unverified", 200, 6, kOutraFonte)},
      {"unverified over unverified", perfil("unverified", 100, 5), semId, semId},
  };
  for (const auto& c : casos) EXPECT_EQ(PerfilVisitanteSite::mesclar(c.guardado, c.chegou), c.fica) << c.oque;

  const auto mantido = PerfilVisitanteSite::mesclar(login, semId);
  EXPECT_EQ(mantido->nome, login.nome);
  EXPECT_EQ(mantido->kind, "site_login");
  EXPECT_EQ(mantido->identificadoEm, 100);
}

TEST(PerfilVisitanteSite, OnlyAnHttpsAddressWithAHostAndNoUserInformationMayBeOpened) {
  const std::pair<const char*, bool> casos[] = {
      {"https://loja.exemplo/clientes/42", true},
      {"https://loja.exemplo/c#ficha", true},
      {"http://loja.exemplo/c", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"loja:abrir/42", false},
      {"https://eu:senha@loja.exemplo/c", false},
      {"https:///c", false},
      {"", false},
  };
  for (const auto& [url, ok] : casos) EXPECT_EQ(zerezi::perfil_visitante_site::enderecoSeguro(url), ok) << url;
}

} // namespace perfil_visitante_teste
