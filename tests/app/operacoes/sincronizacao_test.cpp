// The account pieces the library needs: device id, account snapshot and
// load, tombstones, copies missing on the server and the service records.
#include <gtest/gtest.h>

#include <set>

#include <nlohmann/json.hpp>

#include "app/estado/familias/aparelho_da_conta.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/linha.hpp"
#include "rede/llm_exception.hpp"
#include "sync/zu_registros.hpp"
#include "tests/app/operacoes/apoio.hpp"
#include "tests/comum/laco.hpp"

namespace {

using nlohmann::json;
using zerezi::AusentesNoServidor;
using zerezi::ZuAccount;
using zerezi::ZuConversation;

class SincronizacaoDaContaTest : public teste::ComServico {};

TEST_F(SincronizacaoDaContaTest, TheDeviceIdIsCreatedOnceEvenByConcurrentCalls) {
  std::vector<std::string> ids;
  auto pedir = [&]() -> base::Tarefa<void> {
    auto t = aparelhoDaConta(*estado).garantirIdAparelho();
    ids.push_back(co_await std::move(t));
  };
  base::disparar(pedir(), "id 1");
  base::disparar(pedir(), "id 2");
  base::rodar(store->persistido());
  ASSERT_TRUE(teste::esperarAte([&] { return ids.size() == 2; }));
  EXPECT_EQ(ids[0], ids[1]);
  EXPECT_EQ(ids[0].size(), 64u);
  EXPECT_EQ(ids[0].find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(store->idAparelho(), ids[0]);
  EXPECT_EQ(base::rodar(aparelhoDaConta(*estado).garantirIdAparelho()), ids[0]);
}

TEST(ContaDoRetrato, StandsForTheAccountOnlyForItsOwnOwner) {
  const std::string retrato = R"({"id":"u1","email":"Ana@Exemplo.com"})";
  struct Caso {
    std::string dono;
    std::optional<std::string> retrato;
    bool temSync;
    bool conta;
  };
  const Caso casos[] = {
      {"", retrato, true, true},
      {"  ana@exemplo.COM ", retrato, true, true},
      {"bia@exemplo.com", retrato, true, false},
      {"abc123@aparelho.local", retrato, true, false},
      {"", retrato, false, false},
      {"", std::nullopt, true, false},
      {"", R"({"id":" ","email":"ana@exemplo.com"})", true, false},
      {"", R"({"id":"u1"})", true, false},
      {"", "não é json", true, false},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(zerezi::contaDoRetratoLocal(c.dono, c.retrato, c.temSync).has_value(), c.conta)
        << c.dono << " " << c.retrato.value_or("-");
  }
}

TEST(LerAvatar, DecodesOnlyInlineBase64Images) {
  EXPECT_EQ(zerezi::SincronizacaoDaConta::_lerAvatar("data:image/png;base64,AAEC/w=="),
            (std::vector<std::uint8_t>{0, 1, 2, 255}));
  EXPECT_FALSE(zerezi::SincronizacaoDaConta::_lerAvatar("https://x/a.png"));
  EXPECT_FALSE(zerezi::SincronizacaoDaConta::_lerAvatar("data:image/png,AAEC"));
  EXPECT_FALSE(zerezi::SincronizacaoDaConta::_lerAvatar("data:image/png;base64,@@@@"));
  EXPECT_FALSE(zerezi::SincronizacaoDaConta::_lerAvatar("data:text/plain;base64,AAEC"));
}

TEST_F(SincronizacaoDaContaTest, LoadingTheAccountAppliesItAndARefusalSignsOut) {
  EXPECT_FALSE(base::rodar(sincronizacaoDaConta(*estado).carregarConta()));
  entrarNaConta();
  servico.responder("GET", "/zu/me",
                    responde(200, {{"id", "u1"},
                               {"email", "Ana@Exemplo.com"},
                               {"role", "Admin"},
                               {"avatar_url", "data:image/png;base64,AAEC"},
                               {"features", {{"zu_mode", true}}}}));
  auto conta = base::rodar(sincronizacaoDaConta(*estado).carregarConta());
  ASSERT_TRUE(conta);
  EXPECT_EQ(conta->id, "u1");
  EXPECT_TRUE(conta->zuMode);
  EXPECT_TRUE(sincronizacaoDaConta(*estado).souAdmin());
  EXPECT_FALSE(sincronizacaoDaConta(*estado).restaurandoConta);
  EXPECT_EQ(sincronizacaoDaConta(*estado).avatar, (std::vector<std::uint8_t>{0, 1, 2}));
  EXPECT_EQ(sincronizacaoDaConta(*estado).contaDasConversas(), "ana@exemplo.com");
  ASSERT_TRUE(store->retratoConta());
  EXPECT_EQ((*store->retratoConta())["id"], "u1");

  // Held: no request without forcing.
  servico.esquecerPedidos();
  base::rodar(sincronizacaoDaConta(*estado).carregarConta());
  EXPECT_TRUE(servico.pedidos().empty());

  // A server failure keeps the account; a refusal drops it and its snapshot.
  servico.responder("GET", "/zu/me", responde(500, {{"error", {{"message", "caiu"}}}}));
  EXPECT_TRUE(base::rodar(sincronizacaoDaConta(*estado).carregarConta(true)));
  EXPECT_TRUE(store->retratoConta());
  servico.responder("GET", "/zu/me", responde(404, {{"error", {{"message", "quem?"}}}}));
  EXPECT_FALSE(base::rodar(sincronizacaoDaConta(*estado).carregarConta(true)));
  EXPECT_FALSE(sincronizacaoDaConta(*estado).conta);
  EXPECT_FALSE(sincronizacaoDaConta(*estado).avatar);
  EXPECT_FALSE(store->retratoConta());
}

// ---- tombstones and missing copies ----

TEST_F(SincronizacaoDaContaTest, TombstonesAreWrittenPrunedAndRead) {
  const std::int64_t agora = zerezi::NucleoDoEstado::_agoraSeg();
  base::rodar(store->setConversasApagadas({{"c:velha", agora - 31536001}, {"c:recente", agora - 100}}));
  base::rodar(sincronizacaoDaConta(*estado)._guardarLapides("local-1", "srv-1", agora - 50));
  base::rodar(sincronizacaoDaConta(*estado)._guardarLapides("", "srv-2"));
  auto l = store->conversasApagadas();
  EXPECT_FALSE(l.contains("c:velha"));
  EXPECT_TRUE(l.contains("c:recente"));
  EXPECT_EQ(l["c:local-1"], agora - 50);
  EXPECT_EQ(l["r:srv-1"], agora - 50);
  EXPECT_GE(l["r:srv-2"], agora);
  EXPECT_FALSE(l.contains("c:"));

  EXPECT_TRUE(sincronizacaoDaConta(*estado)._idRemotoFoiApagado("srv-2"));
  EXPECT_FALSE(sincronizacaoDaConta(*estado)._idRemotoFoiApagado("srv-3"));
  ZuConversation porCliente;
  porCliente.id = "srv-9";
  porCliente.clientId = "local-1";
  EXPECT_TRUE(sincronizacaoDaConta(*estado)._conversaRemotaFoiApagada(porCliente));
  porCliente.clientId = "";
  EXPECT_FALSE(sincronizacaoDaConta(*estado)._conversaRemotaFoiApagada(porCliente));
}

TEST_F(SincronizacaoDaContaTest, TheNewestTenThousandTombstonesStay) {
  std::map<std::string, std::int64_t> muitas;
  const std::int64_t agora = zerezi::NucleoDoEstado::_agoraSeg();
  for (int i = 0; i < 10000; ++i) muitas["c:" + std::to_string(i)] = agora - 20000 + i;
  base::rodar(store->setConversasApagadas(muitas));
  base::rodar(sincronizacaoDaConta(*estado)._guardarLapides("nova", ""));
  auto l = store->conversasApagadas();
  EXPECT_EQ(l.size(), 10000u);
  EXPECT_TRUE(l.contains("c:nova"));
  EXPECT_FALSE(l.contains("c:0"));
  EXPECT_TRUE(l.contains("c:1"));
}

TEST(Ausentes, MarksLastThirtyDaysAndTheNewestTwoThousand) {
  const std::int64_t agora = 10000000;
  auto r = AusentesNoServidor::marcar({{"velha", agora - 2592001}, {"ok", agora - 2592000}}, "nova", agora);
  EXPECT_FALSE(r.contains("velha"));
  EXPECT_TRUE(AusentesNoServidor::contem(r, "ok", agora));
  EXPECT_TRUE(AusentesNoServidor::contem(r, "nova", agora));
  EXPECT_FALSE(AusentesNoServidor::contem({{"x", agora - 31 * 86400}}, "x", agora));

  std::map<std::string, std::int64_t> cheio;
  for (int i = 0; i < 2000; ++i) cheio[std::to_string(i)] = agora - 5000 + i;
  auto c = AusentesNoServidor::marcar(cheio, "nova", agora);
  EXPECT_EQ(c.size(), 2000u);
  EXPECT_FALSE(c.contains("0"));
}

TEST(RevisaoDoConflito, ReadsTheRevisionTheRefusalNames) {
  auto com = [](int status, const std::string& mensagem) {
    return zerezi::LlmException::http(status, json({{"error", {{"message", mensagem}}}}).dump());
  };
  struct Caso {
    int status;
    std::string mensagem;
    std::optional<std::int64_t> revisao;
  };
  const Caso casos[] = {
      {409, "revisão 12", 12},        {409, "revisao(12)", 12},  {409, "a revisão ( 7) mudou", 7},
      {409, "Revisão 12", std::nullopt}, {409, "sem número", std::nullopt}, {500, "revisão 12", std::nullopt},
  };
  for (const auto& c : casos) EXPECT_EQ(zerezi::revisaoDoConflito(com(c.status, c.mensagem)), c.revisao) << c.mensagem;
}

// ---- service records ----

TEST(RegistrosDoServico, ConversationsAndAccountsReadLenientlyButTypeStrictly) {
  auto c = ZuConversation::fromJson(json{{"id", 42}, {"revision", 3.9}, {"pinned", true}});
  EXPECT_EQ(c.id, "42");
  EXPECT_EQ(c.title, "Sem título");
  EXPECT_EQ(c.revision, 3);
  EXPECT_TRUE(c.pinned);
  EXPECT_THROW(ZuConversation::fromJson(json{{"pinned", "true"}}), zerezi::ErroDeRegistro);
  EXPECT_THROW(ZuConversation::fromJson(json{{"messages", {1}}}), zerezi::ErroDeRegistro);
  EXPECT_THROW(ZuConversation::fromJson(json{{"revision", "3"}}), zerezi::ErroDeRegistro);

  auto a = ZuAccount::fromJson(json{{"id", "u"}});
  EXPECT_TRUE(a.ilimitado);
  EXPECT_EQ(a.role, "user");
  EXPECT_EQ(a.mensagens, 0);
  EXPECT_THROW(ZuAccount::fromJson(json{{"features", {{"zu_mode", 1}}}}), zerezi::ErroDeRegistro);

  const std::string grande = "data:image/png;base64," + std::string(98304 - 22, 'A');
  a.avatarUrl = grande;
  EXPECT_EQ(a.toLocalSnapshot()["avatar_url"], grande);
  a.avatarUrl = grande + "A";
  EXPECT_FALSE(a.toLocalSnapshot().contains("avatar_url"));
  a.avatarUrl = "https://x/a.png";
  EXPECT_FALSE(a.toLocalSnapshot().contains("avatar_url"));
  // The snapshot reads back as the same account.
  a.rotulos.push_back(zerezi::ZuRotuloConta::fromJson(json{{"id", "beta"}, {"nome", "Beta"}}));
  auto b = ZuAccount::fromJson(a.toLocalSnapshot());
  EXPECT_EQ(b.rotulos.at(0).nome("en"), "Beta");
  EXPECT_EQ(zerezi::ZuRotuloConta::fromJson(json{{"id", "x"}}).nome("pt"), "x");
}

} // namespace
