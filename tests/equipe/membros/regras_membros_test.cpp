// What the members tab reads from a team detail: relative times at every
// edge, role labels, the actions each role is offered, who the search keeps,
// status lines, invitation details and the new link's body.
#include <glib.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "equipe/telas/membros_da_equipe.hpp"
#include "equipe/telas/pecas_da_equipe.hpp"
#include "textos/idioma.hpp"

namespace regras_membros_teste {

using nlohmann::json;

class RegrasDosMembros : public ::testing::Test {
protected:
  void SetUp() override { zerezi::Idioma::aplicar("pt"); }
};

// Local noon of a fixed day, so "yesterday" and "today" never cross midnight.
std::int64_t meioDia() {
  GDateTime* d = g_date_time_new_local(2026, 3, 18, 12, 0, 0);
  const auto r = g_date_time_to_unix(d);
  g_date_time_unref(d);
  return r;
}

std::string local(std::int64_t quando, const char* formato) {
  GDateTime* d = g_date_time_new_from_unix_local(quando);
  gchar* t = g_date_time_format(d, formato);
  std::string r = t;
  g_free(t);
  g_date_time_unref(d);
  return r;
}

TEST_F(RegrasDosMembros, TextoDeHaQuantoEmCadaBorda) {
  const std::int64_t agora = meioDia();
  const std::int64_t min = 60, h = 3600, dia = 86400;
  struct Caso {
    std::int64_t atras;
    std::string esperado;
  } casos[] = {
      {59, "agora"},
      {min, "há 1 min"},
      {59 * min + 59, "há 59 min"},
      {h, "há 1 h"},
      {23 * h + 59 * min, "há 23 h"},
      {dia, "ontem"},
      {47 * h + 59 * min, "ontem"},
      {2 * dia, "há 2 dias"},
      {6 * dia + 23 * h, "há 6 dias"},
      {7 * dia, local(agora - 7 * dia, "%d/%m")},
      {-3 * h, "agora"},
  };
  for (const auto& c : casos)
    EXPECT_EQ(zerezi::textoDeHaQuanto(agora - c.atras, agora), c.esperado) << c.atras << " s ago";
  EXPECT_EQ(zerezi::textoDeHaQuanto(0, agora), "");
  EXPECT_EQ(zerezi::textoDeHaQuanto(-10, agora), "");
}

TEST_F(RegrasDosMembros, SoAsPalavrasSeTraduzemNoTextoDeHaQuanto) {
  zerezi::Idioma::aplicar("en");
  const std::int64_t agora = meioDia();
  EXPECT_EQ(zerezi::textoDeHaQuanto(agora - 300, agora), std::string(zerezi::t("há")) + " 5 min");
  EXPECT_EQ(zerezi::textoDeHaQuanto(agora - 7200, agora), std::string(zerezi::t("há")) + " 2 h");
  EXPECT_EQ(zerezi::textoDeHaQuanto(agora - 3 * 86400, agora),
            std::string(zerezi::t("há")) + " 3 " + zerezi::t("dias"));
  EXPECT_NE(zerezi::textoDeHaQuanto(agora - 86400, agora), "ontem");
}

TEST_F(RegrasDosMembros, DataCurtaEmHoraLocal) {
  EXPECT_EQ(zerezi::dataCurta(1), local(1, "%d/%m %H:%M"));
  EXPECT_EQ(zerezi::dataCurta(meioDia() + 7 * 60), "18/03 12:07");
  EXPECT_EQ(zerezi::dataCurta(0), "");
  EXPECT_EQ(zerezi::dataCurta(-1), "");
}

TEST_F(RegrasDosMembros, VistoPorUltimoPorDiaDoCalendario) {
  // 10:00 today; 26 h before falls on yesterday's date at 08:00.
  const std::int64_t agora = meioDia() - 2 * 3600;
  EXPECT_EQ(zerezi::textoDoVistoPorUltimo(agora - 3600, agora), "visto por último hoje às 09:00");
  EXPECT_EQ(zerezi::textoDoVistoPorUltimo(agora - 26 * 3600, agora), "visto por último ontem às 08:00");
  EXPECT_EQ(zerezi::textoDoVistoPorUltimo(agora - 3 * 86400, agora), "visto por último em 15/03 às 10:00");
  EXPECT_EQ(zerezi::textoDoVistoPorUltimo(agora + 3600, agora), "visto por último hoje às 11:00");
}

TEST_F(RegrasDosMembros, RotuloDoPapel) {
  EXPECT_EQ(zerezi::rotuloDoPapelDaEquipe("dono"), "Dono");
  EXPECT_EQ(zerezi::rotuloDoPapelDaEquipe("admin"), "Admin");
  for (const char* outro : {"membro", "", "convidado", "DONO"})
    EXPECT_EQ(zerezi::rotuloDoPapelDaEquipe(outro), "Membro") << outro;
}

std::vector<std::string> valores(const std::vector<zerezi::AcaoDoMembro>& acoes) {
  std::vector<std::string> r;
  for (const auto& a : acoes) r.push_back(a.valor);
  return r;
}

TEST_F(RegrasDosMembros, AcoesQueCadaPapelRecebe) {
  using V = std::vector<std::string>;
  struct Caso {
    const char* quem;
    json detalhe;
    json membro;
    bool proprio;
    V esperado;
  } casos[] = {
      {"a plain member on a member",
       {{"papel", "membro"}},
       {{"user_id", "u2"}, {"papel", "membro"}, {"email", "b@x"}},
       false,
       {"copiar-nome", "copiar-email", "direta", "bloquear"}},
      {"an admin on a member",
       {{"papel", "admin"}},
       {{"user_id", "u2"}, {"papel", "membro"}},
       false,
       {"copiar-nome", "direta", "bloquear", "remover"}},
      {"an admin on an admin",
       {{"papel", "admin"}},
       {{"user_id", "u2"}, {"papel", "admin"}},
       false,
       {"copiar-nome", "direta", "bloquear"}},
      {"an admin on the owner",
       {{"papel", "admin"}},
       {{"user_id", "u1"}, {"papel", "dono"}},
       false,
       {"copiar-nome", "direta", "bloquear"}},
      {"the owner on an admin",
       {{"papel", "dono"}},
       {{"user_id", "u2"}, {"papel", "admin"}},
       false,
       {"copiar-nome", "direta", "membro", "transferir", "bloquear", "remover"}},
      {"the owner on a member",
       {{"papel", "dono"}},
       {{"user_id", "u2"}, {"papel", "membro"}},
       false,
       {"copiar-nome", "direta", "admin", "transferir", "bloquear", "remover"}},
      {"one's own row",
       {{"papel", "dono"}},
       {{"user_id", "u1"}, {"papel", "dono"}, {"email", "a@x"}},
       true,
       {"copiar-nome", "copiar-email"}},
      {"a blank e-mail",
       {{"papel", "membro"}},
       {{"user_id", "u2"}, {"papel", "membro"}, {"email", "  "}},
       true,
       {"copiar-nome"}},
      {"a blocked member",
       {{"papel", "membro"}, {"bloqueados", {"u2"}}},
       {{"user_id", "u2"}, {"papel", "membro"}},
       false,
       {"copiar-nome", "direta", "desbloquear"}},
      {"a detail without a role",
       json::object(),
       {{"user_id", "u2"}, {"papel", "membro"}},
       false,
       {"copiar-nome", "direta", "bloquear"}},
      {"a numeric blocked id",
       {{"papel", "membro"}, {"bloqueados", {7}}},
       {{"user_id", 7}, {"papel", "membro"}},
       false,
       {"copiar-nome", "direta", "desbloquear"}},
  };
  for (const auto& c : casos)
    EXPECT_EQ(valores(zerezi::acoesDoMembro(c.detalhe, c.membro, c.proprio)), c.esperado) << c.quem;
}

TEST_F(RegrasDosMembros, AsEntradasDoMenuTemSuasChavesEPerigo) {
  const auto acoes = zerezi::acoesDoMembro({{"papel", "dono"}}, {{"user_id", "u2"}, {"papel", "membro"}}, false);
  std::vector<std::string> chaves, perigosas;
  for (const auto& a : acoes) {
    if (a.chave) chaves.push_back(*a.chave);
    if (a.perigo) perigosas.push_back(a.valor);
  }
  EXPECT_EQ(chaves, (std::vector<std::string>{"membro-menu-direta", "membro-menu-admin", "membro-menu-transferir",
                                              "membro-menu-remover"}));
  EXPECT_EQ(perigosas, (std::vector<std::string>{"bloquear", "remover"}));
}

TEST_F(RegrasDosMembros, BuscaPorNomeOuEmail) {
  const json bia = {{"nome", "Bia Souza"}, {"email", "bia@loja.org"}};
  const json sem = {{"nome", "Caio"}};
  EXPECT_TRUE(zerezi::membroNaBusca(bia, "loja.org"));
  EXPECT_TRUE(zerezi::membroNaBusca(bia, "  SOUZA "));
  EXPECT_TRUE(zerezi::membroNaBusca(bia, "   "));
  EXPECT_FALSE(zerezi::membroNaBusca(bia, "caio"));
  EXPECT_TRUE(zerezi::membroNaBusca(sem, "cai"));
  EXPECT_FALSE(zerezi::membroNaBusca(sem, "@"));
}

TEST_F(RegrasDosMembros, LinhaDeStatus) {
  const std::int64_t agora = meioDia();
  struct Caso {
    json membro;
    std::string texto;
    bool online;
  } casos[] = {
      {json::object(), "ainda não abriu a equipe", false},
      {{{"visto_em", 0}, {"ultimo_uso", 0}, {"entrou_em", 0}}, "ainda não abriu a equipe", false},
      {{{"online", true}, {"ultimo_uso", agora - 300}}, "online agora · última mensagem há 5 min", true},
      {{{"visto_em", agora - 3600}, {"entrou_em", agora - 20 * 86400}},
       "visto por último hoje às 11:00 · entrou em " + local(agora - 20 * 86400, "%d/%m"),
       false},
  };
  for (const auto& c : casos) {
    const auto s = zerezi::statusDoMembro(c.membro, agora);
    EXPECT_EQ(s.texto, c.texto) << c.membro.dump();
    EXPECT_EQ(s.online, c.online) << c.membro.dump();
  }
  EXPECT_EQ(zerezi::statusDoMembro({{"online", true}}, agora).inicio, std::string("online agora").size());
}

TEST_F(RegrasDosMembros, DetalhesDoConvite) {
  const std::int64_t agora = meioDia();
  const std::string vale = "vale até " + zerezi::dataCurta(agora + 86400);
  struct Caso {
    json convite;
    std::string esperado;
  } casos[] = {
      {{{"tipo", "link"}, {"papel", "membro"}, {"max_usos", 0}, {"usos", 1}, {"expira_em", agora + 86400}},
       "Membro · " + vale + " · usado 1 vez"},
      {{{"tipo", "link"}, {"papel", "membro"}, {"max_usos", 0}, {"usos", 0}, {"expira_em", agora + 86400}},
       "Membro · " + vale + " · usado 0 vezes"},
      {{{"tipo", "link"}, {"papel", "admin"}, {"max_usos", 5}, {"usos", 2}, {"expira_em", agora + 86400}},
       "Admin · " + vale + " · usado 2 de 5"},
      {{{"tipo", "link"}, {"papel", "membro"}}, "Membro · vale até  · usado 0 vezes"},
      {{{"tipo", "email"},
        {"papel", "admin"},
        {"expira_em", agora + 86400},
        {"enviado_em", agora - 7200},
        {"usos", 3},
        {"convidado_por", "Ana"}},
       "Admin · " + vale + " · enviado há 2 h · por Ana"},
      {{{"email", "x@y"}, {"papel", "membro"}, {"expira_em", agora + 86400}, {"enviado_em", 0}}, "Membro · " + vale},
  };
  for (const auto& c : casos) EXPECT_EQ(zerezi::detalhesDoConvite(c.convite, agora), c.esperado) << c.convite.dump();
}

TEST_F(RegrasDosMembros, OLinkDeUmAdminQueNaoEDonoEntraComoMembro) {
  zerezi::EscolhaDoLink e{.horas = 168, .maxUsos = 5, .papel = "admin"};
  EXPECT_EQ(zerezi::corpoDoLink(e, false),
            (json{{"link", true}, {"horas", 168}, {"max_usos", 5}, {"papel", "membro"}}));
  EXPECT_EQ(zerezi::corpoDoLink(e, true)["papel"], "admin");
  EXPECT_EQ(zerezi::corpoDoLink({}, true), (json{{"link", true}, {"horas", 72}, {"max_usos", 0}, {"papel", "membro"}}));
}

} // namespace regras_membros_teste
