// Notices with a picture as the host's channel sees them: one current notice
// per id, its click only while it is current, at most 128 kept.
#include <gtest/gtest.h>

#include <glib/gstdio.h>

#include "app/desktop/avisos_desktop.hpp"

#include <functional>
#include <optional>
#include "base/tarefa.hpp"
#include "tests/app/notificacoes/plataforma_falsa.hpp"
#include "tests/comum/laco.hpp"

namespace {

using teste_avisos::PlataformaFalsa;
using zerezi::AvisosDesktop;

// Keeps what it shows in its own frame: a lambda's captures would not outlive the call.
base::Tarefa<void> mostrarGuardando(std::function<void()> tocar, std::int64_t id, std::string texto,
                                    std::optional<bool>& resultado) {
  auto t = AvisosDesktop::instance().mostrar(std::move(tocar), id, "/tmp/a.png", std::move(texto), "t");
  resultado = co_await std::move(t);
}

class AvisosComFotoDoApp : public ::testing::Test {
protected:
  void TearDown() override { base::rodar(AvisosDesktop::instance().limparTudo()); }
  AvisosDesktop& a = AvisosDesktop::instance();
};

TEST_F(AvisosComFotoDoApp, AShownNoticeCarriesAFreshMarkAndItsClickRunsOnlyWithThatMark) {
  PlataformaFalsa p(PlataformaFalsa::Host::aceita);
  int tocou = 0;
  ASSERT_TRUE(base::rodar(a.mostrar([&] { ++tocou; }, 5100, "/tmp/a.png", "oi", "Ana")));
  ASSERT_TRUE(base::rodar(a.mostrar([&] { tocou += 10; }, 5101, "/tmp/a.png", "oi", "Ana")));
  const auto mostrar = p.doHost("mostrar");
  ASSERT_EQ(mostrar.size(), 2u);
  const std::string marca = mostrar[0].texto("marca");
  EXPECT_TRUE(g_regex_match_simple("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$",
                                   marca.c_str(), GRegexCompileFlags(0), GRegexMatchFlags(0)))
      << marca;
  EXPECT_NE(marca, mostrar[1].texto("marca"));
  EXPECT_EQ(mostrar[0].inteiro("id"), 5100);
  EXPECT_EQ(mostrar[0].texto("imagem"), "/tmp/a.png");
  EXPECT_NE(mostrar[0].texto("xml").find("src=\"file:///tmp/a.png\""), std::string::npos);

  p.clicarComFoto(5100, mostrar[1].texto("marca")); // another id's mark
  p.clicarComFoto(5100, marca);
  EXPECT_TRUE(teste::esperarAte([&] { return tocou == 1; }));
  teste::esvaziar();
  EXPECT_EQ(tocou, 1);
  // Cleared, the old notice's click is only forgotten.
  base::rodar(a.limpar(5100));
  p.clicarComFoto(5100, marca);
  teste::esvaziar();
  EXPECT_EQ(tocou, 1);
  EXPECT_EQ(p.doHost("limpar").back().argumento, motor::Valor(std::int64_t{5100}));
}

TEST_F(AvisosComFotoDoApp, ARequestSupersededBeforeTheHostAnsweredCountsAsShown) {
  PlataformaFalsa p(PlataformaFalsa::Host::aceita);
  p.reter = true;
  int primeiro = 0, segundo = 0;
  std::optional<bool> r1, r2;
  base::disparar(mostrarGuardando([&] { ++primeiro; }, 5200, "1", r1), "primeiro");
  ASSERT_TRUE(teste::esperarAte([&] { return p.retidas.size() == 1; }));
  base::disparar(mostrarGuardando([&] { ++segundo; }, 5200, "2", r2), "segundo");
  p.reter = false;
  p.liberar(false); // even a refusal of the first: the second replaced it
  ASSERT_TRUE(teste::esperarAte([&] { return r1 && r2; }));
  EXPECT_TRUE(*r1);
  EXPECT_TRUE(*r2);
  const auto mostrar = p.doHost("mostrar");
  ASSERT_EQ(mostrar.size(), 2u);
  p.clicarComFoto(5200, mostrar[0].texto("marca"));
  p.clicarComFoto(5200, mostrar[1].texto("marca"));
  EXPECT_TRUE(teste::esperarAte([&] { return segundo == 1; }));
  EXPECT_EQ(primeiro, 0);
}

TEST_F(AvisosComFotoDoApp, TheHostsRefusalOrAbsenceAnswersFalseAndForgetsTheNotice) {
  for (auto host : {PlataformaFalsa::Host::recusa, PlataformaFalsa::Host::ausente}) {
    PlataformaFalsa p(host);
    int tocou = 0;
    EXPECT_FALSE(base::rodar(a.mostrar([&] { ++tocou; }, 5300, "/tmp/a.png", "oi", "t")));
    EXPECT_EQ(a.atuais(), 0u);
  }
}

TEST_F(AvisosComFotoDoApp, The129thIdClosesTheOldest) {
  PlataformaFalsa p(PlataformaFalsa::Host::aceita);
  for (std::int64_t id = 6000; id < 6129; ++id) ASSERT_TRUE(base::rodar(a.mostrar([] {}, id, "/tmp/a.png", "oi", "t")));
  EXPECT_EQ(a.atuais(), 128u);
  const auto limpar = p.doHost("limpar");
  ASSERT_EQ(limpar.size(), 1u);
  EXPECT_EQ(limpar[0].argumento, motor::Valor(std::int64_t{6000}));
  // Clearing everything clears the account, then each id in turn.
  const std::size_t antes = p.comFoto.size();
  base::rodar(a.limparTudo());
  EXPECT_EQ(p.doHost("limpar").size(), 129u);
  EXPECT_EQ(p.comFoto.at(antes).metodo, "limparConta");
  EXPECT_EQ(a.atuais(), 0u);
}

} // namespace
