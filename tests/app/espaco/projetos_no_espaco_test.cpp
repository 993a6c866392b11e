// Projects in the workspace's form: owner stamps, paths of this platform and
// the signature that tells two lists apart.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/estado/familias/espaco_da_conta.hpp"
#include "core/projetos/projetos.hpp"

namespace {

using nlohmann::json;
using zerezi::EstadoDaPasta;
using zerezi::OndeMora;
using zerezi::Projeto;

TEST(ProjetosNoEspacoTest, OnlyALegacyLocalProjectPresentHereWithAUsablePathIsStamped) {
  struct Caso {
    const char* nome;
    OndeMora onde;
    std::string dono;
    std::string caminho;
    bool presente;
    std::string host;
    std::string donoDepois;
  };
  const std::vector<Caso> casos = {
      {"legacy, present", OndeMora::local, "", "/home/a", true, " pc1 ", "pc1"},
      {"already owned", OndeMora::local, "pc2", "/home/a", true, "pc1", "pc2"},
      {"folder not known present", OndeMora::local, "", "/home/a", false, "pc1", ""},
      {"windows path", OndeMora::local, "", "C:\\obra", true, "pc1", ""},
      {"unc path", OndeMora::local, "", "\\\\srv\\obra", true, "pc1", ""},
      {"no host name", OndeMora::local, "", "/home/a", true, "  ", ""},
      {"ssh", OndeMora::ssh, "", "/srv", true, "pc1", ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    Projeto p;
    p.nome = "p";
    p.onde = c.onde;
    p.dono = c.dono;
    p.caminho = c.caminho;
    EXPECT_EQ(zerezi::carimbarDonoDeProjetoLocalLegado(c.host, c.presente, p).dono, c.donoDepois);
  }
  EXPECT_TRUE(zerezi::caminhoCompativelComPlataforma(""));
  EXPECT_TRUE(zerezi::caminhoCompativelComPlataforma("/c:/x"));
}

TEST(ProjetosNoEspacoTest, TheSyncFormRoundTripsAndADamagedPortDoesNotThrow) {
  Projeto p;
  p.nome = "obra";
  p.caminho = "/srv/obra";
  p.onde = OndeMora::ssh;
  p.host = "h";
  p.usuario = "ana";
  p.porta = 2222;
  p.chave = "/home/ana/.ssh/id";
  auto j = p.toSyncJson();
  EXPECT_FALSE(j.contains("chave")) << "a key file path stays on this device";
  EXPECT_EQ(j["credencial_ref"], p.referenciaCofreSsh());
  auto volta = Projeto::fromSyncJson(j);
  EXPECT_EQ(volta.identidadeNoCatalogo(), p.identidadeNoCatalogo());
  EXPECT_EQ(volta.porta, 2222);

  EXPECT_EQ(Projeto::fromSyncJson(json{{"nome", "x"}, {"porta", "vinte"}}).porta, 22);
  EXPECT_EQ(Projeto::fromSyncJson(json{{"nome", "x"}, {"onde", "marte"}}).onde, OndeMora::local);

  Projeto semDono;
  semDono.nome = "s";
  semDono.pastaEstado = EstadoDaPasta{10, std::nullopt};
  EXPECT_FALSE(semDono.toSyncJson().contains("pasta_estado"));
}

TEST(ProjetosNoEspacoTest, TheSignatureSeesPlaceAndOwnerButNotWhatItLeavesOut) {
  const json base = {{"nome", "p"}, {"caminho", "/a"}, {"onde", "local"}, {"host", ""}, {"usuario", ""},
                     {"porta", 22}, {"dono", "pc1"}, {"pasta_estado", {{"verificada_em", 5}}}};
  auto com = [&](const char* chave, const json& valor) {
    auto j = base;
    j[chave] = valor;
    return j;
  };
  auto sem = [&](const char* chave) {
    auto j = base;
    j.erase(chave);
    return j;
  };
  struct Caso {
    const char* nome;
    json outro;
    bool difere;
  };
  const std::vector<Caso> casos = {
      {"same", base, false},
      {"name padded", com("nome", " p "), false},
      {"port missing counts as 22", sem("porta"), false},
      {"unknown place is local", com("onde", "marte"), false},
      {"another path", com("caminho", "/b"), true},
      {"another owner", com("dono", "pc2"), true},
      {"folder checked later", com("pasta_estado", {{"verificada_em", 6}}), true},
      {"apelido is not compared", com("apelido", "x"), false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    EXPECT_EQ(zerezi::projetosDoEspacoDiferem(json::array({base}), json::array({c.outro})), c.difere);
  }
  // An ownerless folder's check time is not part of it.
  auto semDono = sem("dono");
  auto verificadoDepois = semDono;
  verificadoDepois["pasta_estado"] = {{"verificada_em", 9}};
  EXPECT_FALSE(zerezi::projetosDoEspacoDiferem(json::array({semDono}), json::array({verificadoDepois})));
  EXPECT_TRUE(zerezi::projetosDoEspacoDiferem(json::array({base}), json::array({base, com("nome", "q")})));
  EXPECT_FALSE(zerezi::projetosDoEspacoDiferem(json::array({base, com("nome", "  ")}), json::array({base})));
}

} // namespace
