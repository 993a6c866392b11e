#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/trilho/selos.hpp"
#include "sync/zu_registros.hpp"

namespace {

using namespace zerezi;

ZuAccount conta(std::string nome, std::string papel = "") {
  ZuAccount c;
  c.id = "u1";
  c.nome = std::move(nome);
  c.papel = std::move(papel);
  return c;
}

TEST(PapelDaConta, LabelColourAndIconByRole) {
  const auto gerente = papelDaConta(conta("a", "gerente"), false);
  ASSERT_TRUE(gerente);
  EXPECT_EQ(gerente->rotulo, "gerente");
  EXPECT_EQ(gerente->cor, kAmbar);

  const auto admin = papelDaConta(conta("a", "admin"), true);
  ASSERT_TRUE(admin);
  EXPECT_EQ(admin->rotulo, "admin");
  EXPECT_EQ(admin->cor, kVermelho);
  EXPECT_NE(admin->icone, gerente->icone);

  // An administrator by the state, whatever the role text says.
  const auto outro = papelDaConta(conta("a", "suporte"), true);
  ASSERT_TRUE(outro);
  EXPECT_EQ(outro->rotulo, "admin");
  EXPECT_EQ(outro->icone, admin->icone);
  // A manager stays a manager even when the state calls them an administrator.
  EXPECT_EQ(papelDaConta(conta("a", "gerente"), true)->cor, kAmbar);

  EXPECT_FALSE(papelDaConta(conta("a"), false));
  EXPECT_FALSE(papelDaConta(std::nullopt, true));
}

TEST(EstadoDoModelo, ExactStatusTexts) {
  const std::vector<std::tuple<const char*, const char*, std::uint32_t>> casos = {
      {"APPROVED", "Aprovado pela Meta", kVerde}, {"REJECTED", "Rejeitado", kVermelho},
      {"PAUSED", "Pausado", kAmbar},              {"DISABLED", "Desativado", kCinza},
      {"approved", "Em análise", kAmbar},         {"", "Em análise", kAmbar},
  };
  for (const auto& [estado, texto, cor] : casos) {
    const auto e = estadoDoModelo(estado);
    EXPECT_EQ(e.texto, texto) << estado;
    EXPECT_EQ(e.cor, cor) << estado;
  }
}

TEST(RostoDoUsuario, PhotoThenInitialThenIcon) {
  using Tipo = RostoDoUsuario::Tipo;
  struct Caso {
    const char* nome;
    bool foto;
    std::optional<ZuAccount> conta;
    std::string local;
    Tipo tipo;
    std::string inicial;
  };
  const std::vector<Caso> casos = {
      {"photo first", true, conta("ana"), "", Tipo::foto, ""},
      {"leading spaces, lower case", false, conta("   ana"), "", Tipo::inicial, "A"},
      {"non-ASCII initial", false, conta("élio"), "", Tipo::inicial, "É"},
      // The account name is not empty, so the local name is not consulted.
      {"spaces only", false, conta("   "), "Bruno", Tipo::icone, ""},
      {"empty account name", false, conta(""), " bruno", Tipo::inicial, "B"},
      {"no account", false, std::nullopt, "carla", Tipo::inicial, "C"},
      {"nothing at all", false, std::nullopt, "", Tipo::icone, ""},
  };
  for (const auto& c : casos) {
    const auto r = rostoDoUsuario(c.foto, c.conta, c.local);
    EXPECT_EQ(r.tipo, c.tipo) << c.nome;
    EXPECT_EQ(r.inicial, c.inicial) << c.nome;
  }
}

TEST(CabecalhoDaConversa, HeightByTextScaleAndRulesLine) {
  const std::vector<std::tuple<double, bool, int>> casos = {
      {1.0, false, 44}, {1.0, true, 46}, {2.0, false, 44}, {2.0, true, 56}, {3.0, false, 44}, {3.0, true, 72},
  };
  for (const auto& [escala, regras, altura] : casos)
    EXPECT_EQ(alturaDoCabecalho(escala, regras), altura) << escala << " " << regras;
}

TEST(CabecalhoDaConversa, TintByMode) {
  EXPECT_EQ(tintaDoCabecalho({.zu = true, .codigo = true}), kVerde);
  EXPECT_EQ(tintaDoCabecalho({.zu = false, .codigo = true}), kAzulAcinzentado);
  EXPECT_EQ(tintaDoCabecalho({.zu = false, .codigo = false}), std::nullopt);
}

} // namespace

#include "ia_local/veredito.hpp"
#include "mensagens/estado/mensageiros.hpp"

namespace {

TEST(ConversaMsg, InitialsAndChannel) {
  const std::vector<std::pair<std::string, std::string>> casos = {
      {"ana souza", "AS"}, {"  bruno  ", "B"}, {"élio de castro", "ÉC"}, {"--- !!", "#"}, {"", "#"}, {"3M Brasil", "3B"},
  };
  for (const auto& [nome, iniciais] : casos) {
    zerezi::ConversaMsg c;
    c.nomeAgenda = nome;
    EXPECT_EQ(c.iniciais(), iniciais) << nome;
  }
  zerezi::ConversaMsg c;
  c.contaId = "whatsapp:5511";
  EXPECT_EQ(c.canal(), "whatsapp");
  c.contaId = "site";
  EXPECT_EQ(c.canal(), "site");
}

TEST(Mensageiros, KnownKindsAndTheGenericOne) {
  EXPECT_EQ(zerezi::Mensageiros::de("whatsapp")->nome(), "WhatsApp");
  EXPECT_NE(zerezi::Mensageiros::de("whatsapp")->cor(), zerezi::Mensageiros::de("telegram")->cor());
  const auto outro = zerezi::Mensageiros::de("pombo");
  EXPECT_EQ(outro->canal(), "pombo");
  EXPECT_EQ(outro->icone(), zerezi::Mensageiros::de("fax")->icone());
}

TEST(Veredito, Labels) {
  using S = zerezi::Veredito::Selo;
  EXPECT_EQ((zerezi::Veredito{.selo = S::liso}.rotulo()), "Roda liso");
  EXPECT_EQ((zerezi::Veredito{.selo = S::lento}.rotulo()), "Roda lento");
  EXPECT_EQ((zerezi::Veredito{.selo = S::naoCabe}.rotulo()), "Não cabe");
}

} // namespace
