// The stand-in team service over HTTP: each account sees its own teams, the
// rights of owner, admin and member hold, settings change one key at a time,
// invitations by link and e-mail let people in, and rooms are kept.
#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/equipe/fake/pedidos_ao_servico.hpp"
#include "tests/fakes/equipes_na_conta.hpp"

namespace equipes_na_conta_teste {

using nlohmann::json;
using namespace std::chrono_literals;

// A 1×1 PNG, as the app sends a cropped logo.
const char* const kPng =
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==";

using pedidos_ao_servico::Resposta;

class EquipesNaConta : public ::testing::Test {
protected:
  fakes::ServicoDeConta servico;
  fakes::EquipesNaConta equipes{servico};
  std::string loja;

  void SetUp() override {
    equipes.relogio(1767225600);
    equipes.conta("chave-ana", "u1", "Ana", "ana@x.com");
    equipes.conta("chave-bia", "u2", "Bia", "bia@x.com");
    equipes.conta("chave-caio", "u3", "Caio", "caio@x.com");
    equipes.conta("chave-davi", "u4", "Davi", "davi@x.com");
    loja = equipes.criarEquipe("u1", "Loja Centro", {{"descricao", "Vendas"}});
    equipes.membro(loja, "u2", "admin", {{"online", true}});
    equipes.membro(loja, "u3", "membro");
  }

  // One request to the team service, `caminho` as the app hands it over.
  Resposta pedir(const std::string& chave, const std::string& metodo, const std::string& caminho,
                 const std::optional<json>& corpo = std::nullopt) {
    return pedidos_ao_servico::pedir(servico.endereco(), chave, metodo, caminho, corpo);
  }

  std::string daLoja(const std::string& resto = {}) const { return "/" + loja + resto; }
  std::vector<std::string> acoesDoRegistro() {
    std::vector<std::string> r;
    for (const auto& x : equipes.registro(loja)) r.push_back(x.value("acao", ""));
    return r;
  }
};

TEST_F(EquipesNaConta, EachKeySeesItsOwnTeamsAndAnUnknownKeyIsRefused) {
  EXPECT_EQ(pedir("", "GET", "/acesso").status, 401u);
  EXPECT_EQ(pedir("chave-de-ninguem", "GET", "/acesso").status, 401u);

  const auto ana = pedir("chave-ana", "GET", "/acesso");
  ASSERT_EQ(ana.status, 200u);
  EXPECT_EQ(ana.corpo["visivel"], true);
  ASSERT_EQ(ana.corpo["equipes"].size(), 1u);
  const json& resumo = ana.corpo["equipes"][0];
  EXPECT_EQ(resumo["id"], loja);
  EXPECT_TRUE(std::regex_match(loja, std::regex("^[0-9a-f]{32}$")));
  EXPECT_EQ(resumo["nome"], "Loja Centro");
  EXPECT_EQ(resumo["papel"], "dono");
  EXPECT_EQ(resumo["membros"], 3);
  EXPECT_EQ(resumo["online"], 1);
  EXPECT_EQ(resumo["descricao"], "Vendas");
  EXPECT_TRUE(resumo["permissoes"].is_object());
  EXPECT_EQ(pedir("chave-caio", "GET", "/acesso").corpo["equipes"][0]["papel"], "membro");

  // Outside the team there is nothing to see, not even that it exists.
  EXPECT_TRUE(pedir("chave-davi", "GET", "/acesso").corpo["equipes"].empty());
  EXPECT_EQ(pedir("chave-davi", "GET", daLoja()).status, 404u);
  EXPECT_EQ(pedir("chave-davi", "GET", daLoja("/registro")).status, 404u);

  const auto detalhe = pedir("chave-caio", "GET", daLoja());
  ASSERT_EQ(detalhe.status, 200u);
  EXPECT_EQ(detalhe.corpo["papel"], "membro");
  ASSERT_EQ(detalhe.corpo["membros"].size(), 3u);
  EXPECT_EQ(detalhe.corpo["membros"][1]["nome"], "Bia");
  EXPECT_EQ(detalhe.corpo["membros"][1]["email"], "bia@x.com");
  EXPECT_EQ(detalhe.corpo["membros"][1]["online"], true);
  EXPECT_EQ(detalhe.corpo["silenciada"], false);
}

TEST_F(EquipesNaConta, RightsOfOwnerAdminAndMemberHold) {
  const char* soAdmin = "Só o dono ou um admin pode fazer isso.";
  const char* soDono = "Só o dono da equipe pode fazer isso.";
  struct Caso {
    const char* quem;
    const char* metodo;
    std::string caminho;
    std::optional<json> corpo;
    unsigned status;
    const char* mensagem; // of the refusal
  };
  const std::vector<Caso> casos = {
      {"chave-caio", "PATCH", "", json{{"nome", "Outra"}}, 403, soAdmin},
      {"chave-bia", "PATCH", "", json{{"nome", "Outra"}}, 200, ""},
      {"chave-caio", "PATCH", "", json{{"permissoes", {{"cria_canal", "todos"}}}}, 403, soAdmin},
      {"chave-bia", "PATCH", "", json{{"equipe_paga", true}}, 403, soDono},
      {"chave-bia", "PATCH", "", json{{"teto_membro_tokens", 1000}}, 403, soDono},
      {"chave-bia", "PATCH", "", json{{"ponte_user_id", "u3"}}, 403, soDono},
      {"chave-ana", "PATCH", "", json{{"equipe_paga", true}}, 200, ""},
      {"chave-caio", "PATCH", "", json{{"silenciar_horas", 8}}, 200, ""},
      {"chave-caio", "GET", "/convites", std::nullopt, 403, soAdmin},
      {"chave-caio", "POST", "/convites", json{{"email", "eva@x.com"}}, 403, soAdmin},
      {"chave-bia", "GET", "/convites", std::nullopt, 200, ""},
      {"chave-bia", "POST", "/convites", json{{"link", true}, {"horas", 24}, {"max_usos", 0}, {"papel", "admin"}}, 403,
       soDono},
      {"chave-caio", "PATCH", "/membros/u2", json{{"papel", "membro"}}, 403, soDono},
      {"chave-bia", "PATCH", "/membros/u3", json{{"papel", "admin"}}, 403, soDono},
      {"chave-ana", "PATCH", "/membros/u3", json{{"papel", "admin"}}, 200, ""},
      {"chave-caio", "DELETE", "/membros/u2", std::nullopt, 403, soAdmin},
      {"chave-bia", "DELETE", "/membros/u3", std::nullopt, 200, ""},
      {"chave-bia", "POST", "/transferir", json{{"user_id", "u3"}}, 403, soDono},
      {"chave-bia", "DELETE", "", std::nullopt, 403, soDono},
      {"chave-caio", "POST", "/salas", json{{"tipo", "canal"}, {"nome", "geral"}}, 403, soAdmin},
      {"chave-caio", "POST", "/salas", json{{"tipo", "grupo"}, {"nome", "g"}, {"membros", {"u2"}}}, 200, ""},
      // What the state forbids, whoever asks.
      {"chave-ana", "POST", "/sair", std::nullopt, 409, "Passe a posse para outra pessoa antes de sair."},
      {"chave-ana", "POST", "/convites", json{{"email", " Caio@X.com "}}, 409, "Essa pessoa já está na equipe."},
      {"chave-ana", "PATCH", "/membros/u1", json{{"papel", "membro"}}, 409,
       "O dono não muda de papel. Passe a posse antes."},
      {"chave-bia", "DELETE", "/membros/u1", std::nullopt, 409, "Ninguém remove o dono da equipe."},
  };
  for (const auto& c : casos) {
    // Each case on a fresh team, so one change never decides the next.
    loja = equipes.criarEquipe("u1", "Loja Centro");
    equipes.membro(loja, "u2", "admin");
    equipes.membro(loja, "u3", "membro");
    const json antes = equipes.equipe(loja);
    const auto r = pedir(c.quem, c.metodo, daLoja(c.caminho), c.corpo);
    SCOPED_TRACE(std::string(c.quem) + " " + c.metodo + " " + c.caminho + " " + r.bruto);
    EXPECT_EQ(r.status, c.status);
    if (c.status == 403) {
      EXPECT_EQ(r.tipoDoErro(), "sem_permissao");
    }
    if (c.status >= 400) {
      EXPECT_EQ(r.mensagem(), c.mensagem);
      EXPECT_EQ(equipes.equipe(loja), antes);
    }
  }
  // A second admin may not be removed by the first; the owner may.
  equipes.membro(loja, "u4", "admin");
  EXPECT_EQ(pedir("chave-bia", "DELETE", daLoja("/membros/u4")).status, 403u);
  EXPECT_EQ(pedir("chave-ana", "DELETE", daLoja("/membros/u4")).status, 200u);
  EXPECT_EQ(equipes.membroDa(loja, "u4"), nullptr);
}

TEST_F(EquipesNaConta, SettingsChangeOneKeyAtATimeAndAnswerTheDetail) {
  const auto duas = pedir("chave-ana", "PATCH", daLoja(), json{{"nome", "Nova"}, {"cor", "#2563EB"}});
  EXPECT_EQ(duas.status, 400u);
  EXPECT_EQ(equipes.equipe(loja)["nome"], "Loja Centro");
  EXPECT_EQ(pedir("chave-ana", "PATCH", daLoja(), json::object()).status, 400u);

  struct Caso {
    json corpo;
    const char* campo; // of the stored record
    json esperado;
    const char* acao; // logged
  };
  const std::vector<Caso> aceitos = {
      {{{"nome", "  Time de vendas "}}, "nome", "Time de vendas", "renomeou"},
      {{{"descricao", " Atende a loja "}}, "descricao", "Atende a loja", "mudou_descricao"},
      {{{"cor", "#16A34A"}}, "cor", "#16A34A", "mudou_cor"},
      {{{"cor", ""}}, "cor", "", "mudou_cor"},
      {{{"equipe_paga", true}}, "equipe_paga", true, "equipe_paga"},
      {{{"teto_membro_tokens", 50000}}, "teto_membro_tokens", 50000, "mudou_teto"},
      {{{"ponte_user_id", "u2"}}, "ponte_user_id", "u2", "mudou_ponte"},
      {{{"permissoes", {{"cria_canal", "todos"}}}}, "permissoes", {{"cria_canal", "todos"}}, "mudou_permissoes"},
      {{{"permissoes", {{"compartilha", "admins"}}}},
       "permissoes",
       {{"cria_canal", "todos"}, {"compartilha", "admins"}},
       "mudou_permissoes"},
  };
  for (const auto& c : aceitos) {
    const auto r = pedir("chave-ana", "PATCH", daLoja(), c.corpo);
    SCOPED_TRACE(c.corpo.dump() + " " + r.bruto);
    ASSERT_EQ(r.status, 200u);
    EXPECT_EQ(equipes.equipe(loja)[c.campo], c.esperado);
    EXPECT_EQ(r.corpo[c.campo], c.esperado);
    EXPECT_EQ(r.corpo["membros"].size(), 3u);
    EXPECT_EQ(equipes.registro(loja)[0]["acao"], c.acao);
    EXPECT_EQ(equipes.registro(loja)[0]["ator"], "Ana");
  }
  EXPECT_EQ(equipes.registro(loja)[0].value("quando", 0), 1767225600);

  const std::vector<json> recusados = {
      {{"nome", " A "}},
      {{"nome", 12}},
      {{"cor", "2563EB"}},
      {{"cor", "#2563E"}},
      {{"equipe_paga", "sim"}},
      {{"teto_membro_tokens", -1}},
      {{"teto_membro_tokens", 1.5}},
      {{"ponte_user_id", "u4"}},
      {{"permissoes", {{"cria_canal", "alguns"}}}},
      {{"permissoes", {{"apaga_tudo", "todos"}}}},
      {{"silenciar_horas", 5}},
      {{"foto", {{"base64", "/9j/4AAQSkZJRgABAQ"}, {"tipo", "image/jpeg"}}}},
      {{"foto", {{"base64", "bm8gcG5n"}, {"tipo", "image/png"}}}},
      {{"apelido", "x"}},
  };
  const json antes = equipes.equipe(loja);
  for (const auto& corpo : recusados) {
    SCOPED_TRACE(corpo.dump());
    EXPECT_EQ(pedir("chave-ana", "PATCH", daLoja(), corpo).status, 400u);
  }
  EXPECT_EQ(equipes.equipe(loja), antes);
}

TEST_F(EquipesNaConta, TheLogoIsKeptServedWithTheKeyAndTakenOff) {
  const auto r = pedir("chave-bia", "PATCH", daLoja(), json{{"foto", {{"base64", kPng}, {"tipo", "image/png"}}}});
  ASSERT_EQ(r.status, 200u) << r.bruto;
  const std::string foto = r.corpo["foto"];
  EXPECT_TRUE(foto.starts_with("/zu/equipe/" + loja + "/logo")) << foto;
  const auto lida = equipes.lerLogo(loja);
  ASSERT_TRUE(lida.has_value());
  EXPECT_EQ(lida->formato, "PNG");
  EXPECT_EQ(lida->largura, 1);
  EXPECT_EQ(equipes.registro(loja)[0]["acao"], "mudou_logo");

  // The picture is fetched from the base followed by its path, with the key.
  const std::string caminho = foto.substr(std::string("/zu/equipe").size());
  const auto servida = pedir("chave-caio", "GET", caminho);
  EXPECT_EQ(servida.status, 200u);
  EXPECT_EQ(servida.bruto, *equipes.logo(loja));
  EXPECT_EQ(pedir("", "GET", caminho).status, 401u);
  EXPECT_EQ(pedir("chave-davi", "GET", caminho).status, 404u);

  // Another picture gets another address, so no cache shows the old one.
  const auto outra = pedir("chave-bia", "PATCH", daLoja(), json{{"foto", {{"base64", kPng}, {"tipo", "image/png"}}}});
  EXPECT_NE(outra.corpo["foto"], foto);

  const auto tirada = pedir("chave-bia", "PATCH", daLoja(), json{{"foto", nullptr}});
  ASSERT_EQ(tirada.status, 200u);
  EXPECT_EQ(tirada.corpo["foto"], "");
  EXPECT_FALSE(equipes.logo(loja).has_value());
  EXPECT_EQ(equipes.registro(loja)[0]["acao"], "tirou_logo");

  // A team made with a logo keeps it from the start.
  const auto criada =
      pedir("chave-davi", "POST", "",
            json{{"nome", " Estúdio "}, {"cor", "#7C3AED"}, {"foto", {{"base64", kPng}, {"tipo", "image/png"}}}});
  ASSERT_EQ(criada.status, 200u) << criada.bruto;
  const std::string nova = criada.corpo["id"];
  EXPECT_EQ(equipes.equipe(nova)["nome"], "Estúdio");
  EXPECT_EQ(equipes.equipe(nova)["cor"], "#7C3AED");
  EXPECT_EQ(equipes.detalhe(nova, "u4")["papel"], "dono");
  EXPECT_TRUE(equipes.lerLogo(nova).has_value());
  EXPECT_EQ(equipes.registro(nova)[0]["acao"], "criou");
  EXPECT_EQ(pedir("chave-davi", "POST", "", json{{"nome", " E "}}).status, 400u);
}

TEST_F(EquipesNaConta, SilenceIsEachPersonsOwn) {
  const std::int64_t agora = equipes.agora();
  struct Caso {
    int horas;
    bool silenciada;
    std::int64_t ate;
  };
  for (const Caso c :
       {Caso{8, true, agora + 8 * 3600}, Caso{168, true, agora + 168 * 3600}, Caso{-1, true, -1}, Caso{0, false, 0}}) {
    const auto r = pedir("chave-caio", "PATCH", daLoja(), json{{"silenciar_horas", c.horas}});
    ASSERT_EQ(r.status, 200u);
    EXPECT_EQ(r.corpo["silenciada"], c.silenciada) << c.horas;
    EXPECT_EQ(r.corpo["silenciada_ate"], c.ate) << c.horas;
    EXPECT_EQ(pedir("chave-ana", "GET", daLoja()).corpo["silenciada"], false);
  }
  pedir("chave-caio", "PATCH", daLoja(), json{{"silenciar_horas", 8}});
  equipes.relogio(agora + 8 * 3600 + 1);
  EXPECT_EQ(equipes.silenciadaAte(loja, "u3"), 0);
}

TEST_F(EquipesNaConta, ALinkInvitationLetsPeopleInUpToItsUses) {
  const auto r = pedir("chave-ana", "POST", daLoja("/convites"),
                       json{{"link", true}, {"horas", 24}, {"max_usos", 1}, {"papel", "admin"}});
  ASSERT_EQ(r.status, 200u) << r.bruto;
  const std::string link = r.corpo["link"];
  const std::string token = r.corpo["token"];
  EXPECT_TRUE(std::regex_match(token, std::regex("^[A-Za-z0-9_-]{16,64}$"))) << token;
  EXPECT_EQ(link, "https://convite.invalid/" + token);
  EXPECT_EQ(r.corpo["expira_em"], equipes.agora() + 24 * 3600);
  EXPECT_EQ(equipes.registro(loja)[0]["acao"], "criou_link");
  const auto lista = pedir("chave-bia", "GET", daLoja("/convites"));
  ASSERT_EQ(lista.corpo["data"].size(), 1u);
  EXPECT_EQ(lista.corpo["data"][0]["tipo"], "link");
  EXPECT_EQ(lista.corpo["data"][0]["convidado_por"], "Ana");

  const auto aberto = pedir("chave-davi", "GET", "/convite?token=" + token);
  ASSERT_EQ(aberto.status, 200u);
  EXPECT_EQ(aberto.corpo["equipe_nome"], "Loja Centro");
  EXPECT_EQ(aberto.corpo["convidado_por"], "Ana");
  EXPECT_EQ(pedir("chave-davi", "GET", "/convite?token=outro").status, 404u);

  const auto aceito = pedir("chave-davi", "POST", "/convite/aceitar", json{{"token", token}});
  ASSERT_EQ(aceito.status, 200u);
  EXPECT_EQ(aceito.corpo["equipe_id"], loja);
  ASSERT_NE(equipes.membroDa(loja, "u4"), nullptr);
  EXPECT_EQ((*equipes.membroDa(loja, "u4"))["papel"], "admin");
  EXPECT_EQ(equipes.convites(loja)[0]["usos"], 1);
  EXPECT_EQ(equipes.registro(loja)[0]["acao"], "entrou");
  EXPECT_EQ(equipes.registro(loja)[0]["detalhe"], "link");
  EXPECT_EQ(pedir("chave-davi", "GET", "/acesso").corpo["equipes"][0]["id"], loja);

  // Used up: nobody else gets in through it.
  equipes.conta("chave-eva", "u5", "Eva", "eva@x.com");
  const auto esgotado = pedir("chave-eva", "POST", "/convite/aceitar", json{{"token", token}});
  EXPECT_EQ(esgotado.status, 409u);
  EXPECT_EQ(equipes.membroDa(loja, "u5"), nullptr);

  // Expired: unknown from then on.
  const std::string outro = equipes.criarLink(loja, "u1", 1)["token"];
  equipes.relogio(equipes.agora() + 3601);
  EXPECT_EQ(pedir("chave-eva", "GET", "/convite?token=" + outro).status, 404u);
  EXPECT_EQ(pedir("chave-eva", "POST", "/convite/aceitar", json{{"token", outro}}).status, 404u);
}

TEST_F(EquipesNaConta, AnEmailInvitationReachesThatPersonOnly) {
  const auto r = pedir("chave-bia", "POST", daLoja("/convites"), json{{"email", " Davi@X.com "}, {"papel", "membro"}});
  ASSERT_EQ(r.status, 200u) << r.bruto;
  EXPECT_EQ(r.corpo["membros"].size(), 3u);
  EXPECT_EQ(r.corpo["convite"]["email"], "davi@x.com");
  EXPECT_EQ(pedir("chave-bia", "POST", daLoja("/convites"), json{{"email", "davi@x.com"}}).status, 409u);
  EXPECT_EQ(pedir("chave-bia", "POST", daLoja("/convites"), json{{"email", "davi@x"}}).status, 400u);
  EXPECT_EQ(equipes.registro(loja)[0]["acao"], "convidou");
  EXPECT_EQ(equipes.registro(loja)[0]["alvo"], "davi@x.com");

  const auto acesso = pedir("chave-davi", "GET", "/acesso");
  ASSERT_EQ(acesso.corpo["convites"].size(), 1u);
  const json convite = acesso.corpo["convites"][0];
  EXPECT_EQ(convite["equipe_nome"], "Loja Centro");
  EXPECT_EQ(convite["convidado_por"], "Bia");
  EXPECT_TRUE(pedir("chave-caio", "GET", "/acesso").corpo["convites"].empty());

  // Resending keeps it; another person may not take it.
  equipes.relogio(equipes.agora() + 60);
  const std::string id = convite["id"];
  EXPECT_EQ(pedir("chave-bia", "POST", daLoja("/convites/" + id + "/reenviar")).status, 200u);
  EXPECT_EQ(equipes.convites(loja)[0]["enviado_em"], equipes.agora());
  equipes.conta("chave-eva", "u5", "Eva", "eva@x.com");
  EXPECT_EQ(pedir("chave-eva", "POST", "/convite/aceitar", json{{"token", convite["token"]}}).status, 403u);

  const auto aceito = pedir("chave-davi", "POST", "/convite/aceitar", json{{"token", convite["token"]}});
  ASSERT_EQ(aceito.status, 200u);
  EXPECT_EQ(aceito.corpo["equipe_id"], loja);
  const auto depois = pedir("chave-davi", "GET", "/acesso");
  EXPECT_TRUE(depois.corpo["convites"].empty());
  ASSERT_EQ(depois.corpo["equipes"].size(), 1u);
  EXPECT_EQ(depois.corpo["equipes"][0]["papel"], "membro");
  EXPECT_EQ(depois.corpo["equipes"][0]["membros"], 4);
  EXPECT_TRUE(equipes.convites(loja).empty());
  EXPECT_EQ(equipes.registro(loja)[0]["detalhe"], "email");

  // A refusal ends the invitation; a cancelled one is gone for good.
  const std::string token = equipes.convidar(loja, "u1", "eva@x.com")["token"];
  EXPECT_EQ(pedir("chave-eva", "POST", "/convite/recusar", json{{"token", token}}).status, 200u);
  EXPECT_TRUE(equipes.convites(loja).empty());
  EXPECT_EQ(equipes.registro(loja)[0]["acao"], "recusou");
  const std::string cancelado = equipes.convidar(loja, "u1", "eva@x.com")["id"];
  const auto cancelar = pedir("chave-ana", "DELETE", daLoja("/convites/" + cancelado));
  EXPECT_EQ(cancelar.status, 200u);
  EXPECT_TRUE(cancelar.corpo["membros"].is_array());
  EXPECT_EQ(equipes.registro(loja)[0]["acao"], "cancelou_convite");
  EXPECT_EQ(pedir("chave-ana", "DELETE", daLoja("/convites/" + cancelado)).status, 404u);
}

TEST_F(EquipesNaConta, MembersAreRenamedInRoleHandedOverBlockedAndLeave) {
  const auto promovido = pedir("chave-ana", "PATCH", daLoja("/membros/u3"), json{{"papel", "admin"}});
  ASSERT_EQ(promovido.status, 200u);
  EXPECT_EQ(promovido.corpo["membros"][2]["papel"], "admin");
  EXPECT_EQ(equipes.registro(loja)[0]["acao"], "promoveu");
  EXPECT_EQ(equipes.registro(loja)[0]["alvo"], "Caio");
  EXPECT_EQ(pedir("chave-ana", "PATCH", daLoja("/membros/u3"), json{{"papel", "dono"}}).status, 400u);

  equipes.equipe(loja)["equipe_paga"] = true;
  const auto passada = pedir("chave-ana", "POST", daLoja("/transferir"), json{{"user_id", "u3"}});
  ASSERT_EQ(passada.status, 200u);
  EXPECT_EQ(passada.corpo["papel"], "admin");
  EXPECT_EQ(passada.corpo["equipe_paga"], false);
  EXPECT_EQ((*equipes.membroDa(loja, "u3"))["papel"], "dono");
  EXPECT_EQ(equipes.registro(loja)[0]["acao"], "transferiu");

  const auto bloqueio = pedir("chave-bia", "POST", "/bloqueio", json{{"user_id", "u3"}, {"bloquear", true}});
  ASSERT_EQ(bloqueio.status, 200u);
  EXPECT_EQ(equipes.bloqueados("u2"), std::vector<std::string>{"u3"});
  EXPECT_EQ(pedir("chave-bia", "GET", daLoja()).corpo["bloqueados"], json::array({"u3"}));
  EXPECT_EQ(pedir("chave-ana", "GET", daLoja()).corpo["bloqueados"], json::array());
  EXPECT_EQ(pedir("chave-bia", "POST", "/bloqueio", json{{"user_id", "u2"}, {"bloquear", true}}).status, 400u);
  pedir("chave-bia", "POST", "/bloqueio", json{{"user_id", "u3"}, {"bloquear", false}});
  EXPECT_TRUE(equipes.bloqueados("u2").empty());

  // The former owner, now an admin, leaves; the new owner alone ends the team.
  EXPECT_EQ(pedir("chave-ana", "POST", daLoja("/sair")).status, 200u);
  EXPECT_EQ(equipes.registro(loja)[0]["acao"], "saiu");
  EXPECT_EQ(pedir("chave-bia", "POST", daLoja("/sair")).status, 200u);
  EXPECT_EQ(pedir("chave-caio", "POST", daLoja("/sair")).status, 200u);
  EXPECT_FALSE(equipes.existe(loja));
  EXPECT_TRUE(pedir("chave-caio", "GET", "/acesso").corpo["equipes"].empty());
}

TEST_F(EquipesNaConta, RoomsAreMadeKeptAndSeenByTheirPeople) {
  const auto direta = pedir("chave-caio", "POST", daLoja("/salas"), json{{"tipo", "direta"}, {"com", "u2"}});
  ASSERT_EQ(direta.status, 200u) << direta.bruto;
  const std::string id = direta.corpo["id"];
  EXPECT_TRUE(std::regex_match(id, std::regex("^[0-9a-f]{32}$")));
  // Asked again, from either side, it is the same conversation.
  EXPECT_EQ(pedir("chave-caio", "POST", daLoja("/salas"), json{{"tipo", "direta"}, {"com", "u2"}}).corpo["id"], id);
  EXPECT_EQ(pedir("chave-bia", "POST", daLoja("/salas"), json{{"tipo", "direta"}, {"com", "u3"}}).corpo["id"], id);

  const auto vista = pedir("chave-bia", "GET", "/sala/" + id + "?desde=0&espera=0");
  ASSERT_EQ(vista.status, 200u);
  EXPECT_EQ(vista.corpo["sala"]["tipo"], "direta");
  EXPECT_EQ(vista.corpo["sala"]["equipe_id"], loja);
  EXPECT_TRUE(vista.corpo["mensagens"].is_array());
  EXPECT_EQ(pedir("chave-ana", "GET", "/sala/" + id).status, 404u);

  struct Caso {
    json corpo;
    unsigned status;
    const char* tipo;
    const char* nome;
  };
  const std::vector<Caso> casos = {
      {{{"tipo", "canal"}, {"nome", "  geral "}}, 200, "canal", "geral"},
      {{{"tipo", "canal"}, {"nome", "   "}}, 400, "", ""},
      {{{"tipo", "ia"}, {"titulo", " Preços de março "}}, 200, "ia", "Preços de março"},
      {{{"tipo", "direta"}, {"com", "ia"}}, 200, "direta", "IA da equipe"},
      {{{"tipo", "direta"}, {"com", "u4"}}, 400, "", ""},
      {{{"tipo", "grupo"}, {"nome", "Caixa"}, {"membros", json::array()}}, 400, "", ""},
      {{{"tipo", "grupo"}, {"nome", "Caixa"}, {"membros", {"u3"}}}, 200, "grupo", "Caixa"},
      {{{"tipo", "mural"}, {"nome", "x"}}, 400, "", ""},
  };
  for (const auto& c : casos) {
    const auto r = pedir("chave-ana", "POST", daLoja("/salas"), c.corpo);
    SCOPED_TRACE(c.corpo.dump() + " " + r.bruto);
    ASSERT_EQ(r.status, c.status);
    if (c.status != 200) continue;
    const auto* sala = equipes.sala(r.corpo["id"]);
    ASSERT_NE(sala, nullptr);
    EXPECT_EQ((*sala)["tipo"], c.tipo);
    EXPECT_EQ((*sala)["nome"], c.nome);
  }
  EXPECT_EQ(acoesDoRegistro()[0], "criou_grupo");
  // A member may make a channel once the team lets everybody.
  equipes.equipe(loja)["permissoes"] = {{"cria_canal", "todos"}};
  EXPECT_EQ(pedir("chave-caio", "POST", daLoja("/salas"), json{{"tipo", "canal"}, {"nome", "avisos"}}).status, 200u);
  // The group is its people's alone.
  const json todas = pedir("chave-bia", "GET", daLoja("/salas")).corpo["data"];
  for (const auto& s : todas) EXPECT_NE(s["tipo"], "grupo");
}

TEST_F(EquipesNaConta, TasksAndMemoryAreTheTeamsAndMemoryTakesTheRight) {
  const auto t =
      pedir("chave-caio", "POST", daLoja("/tarefas"), json{{"titulo", " Fechar caixa "}, {"responsavel_id", "u2"}});
  ASSERT_EQ(t.status, 200u);
  EXPECT_EQ(t.corpo["responsavel_nome"], "Bia");
  EXPECT_EQ(pedir("chave-caio", "POST", daLoja("/tarefas"), json{{"titulo", "x"}, {"responsavel_id", "u4"}}).status,
            400u);
  EXPECT_EQ(pedir("chave-caio", "POST", daLoja("/tarefas"), json{{"titulo", "  "}}).status, 400u);
  const std::string tarefa = t.corpo["id"];
  EXPECT_EQ(pedir("chave-caio", "PATCH", "/tarefa/" + tarefa, json{{"estado", "feita"}}).status, 200u);
  EXPECT_EQ(pedir("chave-caio", "PATCH", "/tarefa/" + tarefa, json{{"estado", "pronta"}}).status, 400u);
  EXPECT_EQ(pedir("chave-davi", "PATCH", "/tarefa/" + tarefa, json{{"estado", "aberta"}}).status, 404u);
  const auto lista = pedir("chave-ana", "GET", daLoja("/tarefas")).corpo["data"];
  ASSERT_EQ(lista.size(), 1u);
  EXPECT_EQ(lista[0]["estado"], "feita");
  EXPECT_EQ(lista[0]["titulo"], "Fechar caixa");

  EXPECT_EQ(pedir("chave-caio", "GET", daLoja("/memoria")).corpo["pode_editar"], false);
  EXPECT_EQ(pedir("chave-caio", "POST", daLoja("/memoria"), json{{"pergunta", "p"}, {"resposta", "r"}}).status, 403u);
  const auto item =
      pedir("chave-bia", "POST", daLoja("/memoria"), json{{"pergunta", "Abre sábado?"}, {"resposta", "Sim"}});
  ASSERT_EQ(item.status, 200u);
  EXPECT_EQ(item.corpo["criado_por"], "Bia");
  const std::string id = item.corpo["id"];
  pedir("chave-bia", "POST", daLoja("/memoria"),
        json{{"id", id}, {"pergunta", "Abre sábado?"}, {"resposta", "Até 14h"}});
  ASSERT_EQ(equipes.memoria(loja).size(), 1u);
  EXPECT_EQ(equipes.memoria(loja)[0]["resposta"], "Até 14h");
  equipes.podeEditarMemoria(loja, "u3", true);
  EXPECT_EQ(pedir("chave-caio", "GET", daLoja("/memoria")).corpo["pode_editar"], true);
  EXPECT_EQ(pedir("chave-caio", "DELETE", "/memoria/" + id).status, 200u);
  EXPECT_TRUE(equipes.memoria(loja).empty());
}

TEST_F(EquipesNaConta, ScriptedFailuresAnswerOnceAndChangeNothing) {
  equipes.falhar("PATCH", daLoja(), 503, R"({"error":{"message":"fora do ar"}})");
  const auto falha = pedir("chave-ana", "PATCH", daLoja(), json{{"nome", "Nova"}});
  EXPECT_EQ(falha.status, 503u);
  EXPECT_EQ(falha.mensagem(), "fora do ar");
  EXPECT_EQ(equipes.equipe(loja)["nome"], "Loja Centro");
  EXPECT_EQ(pedir("chave-ana", "PATCH", daLoja(), json{{"nome", "Nova"}}).status, 200u);

  equipes.falhar("GET", "", 500, "{}", 2);
  EXPECT_EQ(pedir("chave-ana", "GET", "/acesso").status, 500u);
  EXPECT_EQ(pedir("chave-ana", "GET", daLoja("/uso")).status, 500u);
  equipes.uso(loja, {{"por_pessoa", {{{"nome", "Ana"}, {"tokens", 10}}}}});
  EXPECT_EQ(pedir("chave-ana", "GET", daLoja("/uso")).corpo["por_pessoa"][0]["tokens"], 10);

  // Every request stays on the service's record, bodies included.
  const auto& pedidos = servico.pedidos();
  ASSERT_FALSE(pedidos.empty());
  EXPECT_EQ(pedidos[0].caminho, "/zu/equipe/" + loja);
  EXPECT_EQ(json::parse(pedidos[0].corpo)["nome"], "Nova");
}

} // namespace equipes_na_conta_teste
