// The notification service: the picture notice first, the plain notice when
// the host cannot show it, and which notice is still current when a newer
// one, a clear or an account change came first.
#include <gtest/gtest.h>

#include <glib/gstdio.h>

#include <filesystem>

#include "app/desktop/avatar_do_aviso.hpp"
#include "app/desktop/notificacoes.hpp"
#include "base/sinal.hpp"
#include "base/tarefa.hpp"
#include "tests/app/notificacoes/plataforma_falsa.hpp"
#include "tests/comum/laco.hpp"

namespace {

using teste_avisos::PlataformaFalsa;
using zerezi::Notificacoes;
using zerezi::RemetenteDoAviso;

RemetenteDoAviso ana() {
  RemetenteDoAviso r;
  r.nome = "Ana Silva";
  r.chave = "u2:/ana";
  return r;
}

// A photo that arrives only when `liberada` fires.
RemetenteDoAviso lentoAte(std::shared_ptr<base::Sinal> liberada, std::string chave) {
  RemetenteDoAviso r = ana();
  r.chave = std::move(chave);
  r.carregarFoto = [liberada]() -> base::Tarefa<std::optional<std::string>> {
    auto espera = liberada;
    co_await espera->esperar();
    co_return std::nullopt;
  };
  return r;
}

// Raises a notice and counts it done; everything it needs in its own frame.
base::Tarefa<void> avisarContando(std::string texto, std::int64_t id, std::optional<RemetenteDoAviso> remetente,
                                  int& terminados) {
  auto t = Notificacoes::instance().avisar(std::move(texto), "t", {.id = id, .remetente = std::move(remetente)});
  co_await std::move(t);
  ++terminados;
}

class ServicoDeAvisos : public ::testing::Test {
protected:
  void TearDown() override {
    base::rodar(n.limparDaConta());
    n.usarPreferencias({});
    n.aoTocar = nullptr;
  }
  void iniciar() { ASSERT_TRUE(base::rodar(n.iniciar("Chat Zerezi IA"))); }
  Notificacoes& n = Notificacoes::instance();
};

TEST_F(ServicoDeAvisos, ANoticeGoesWithItsSendersPictureAndItsClickRunsItsAction) {
  PlataformaFalsa p(PlataformaFalsa::Host::aceita);
  iniciar();
  int tocou = 0;
  base::rodar(n.avisar("oi", "Design", {.aoTocar = [&] { ++tocou; }, .id = 5400, .remetente = ana()}));
  const auto mostrar = p.doHost("mostrar");
  ASSERT_EQ(mostrar.size(), 1u);
  EXPECT_EQ(mostrar[0].texto("titulo"), "Design");
  EXPECT_EQ(mostrar[0].texto("texto"), "oi");
  const std::string imagem = mostrar[0].texto("imagem");
  EXPECT_TRUE(g_file_test(imagem.c_str(), G_FILE_TEST_IS_REGULAR)) << imagem;
  EXPECT_TRUE(std::filesystem::path(imagem).parent_path().filename().string().starts_with("zerezi-avatars-"));
  EXPECT_TRUE(p.simplesDe("avisar").empty());
  p.clicarComFoto(5400, mostrar[0].texto("marca"));
  EXPECT_TRUE(teste::esperarAte([&] { return tocou == 1; }));

  // Without an action of its own, the click is the default one, with the id.
  std::vector<std::int64_t> padrao;
  n.aoTocar = [&](std::int64_t id) { padrao.push_back(id); };
  base::rodar(n.avisar("Um hook terminou", "Hooks"));
  ASSERT_EQ(p.doHost("mostrar").size(), 2u);
  EXPECT_EQ(p.doHost("mostrar")[1].inteiro("id"), Notificacoes::kIdSemId);
  p.clicarComFoto(Notificacoes::kIdSemId, p.doHost("mostrar")[1].texto("marca"));
  EXPECT_TRUE(teste::esperarAte([&] { return padrao.size() == 1; }));
  EXPECT_EQ(padrao[0], Notificacoes::kIdSemId);
}

TEST_F(ServicoDeAvisos, TheBodyIsCutAfter240Characters) {
  PlataformaFalsa p(PlataformaFalsa::Host::aceita);
  const std::string c240 = std::string(239, 'a') + "é";
  const std::pair<std::string, std::string> casos[] = {
      {c240, c240}, {c240 + "b", c240 + "..."}, {std::string(300, 'x'), std::string(240, 'x') + "..."}};
  for (const auto& [corpo, esperado] : casos) {
    p.comFoto.clear();
    base::rodar(n.avisar(corpo, "t", {.id = 5401}));
    ASSERT_EQ(p.doHost("mostrar").size(), 1u);
    EXPECT_EQ(p.doHost("mostrar")[0].texto("texto"), esperado);
  }
}

TEST_F(ServicoDeAvisos, WhenThePictureCannotGoThePlainNoticeShowsAndOnlyItsCurrentClickCounts) {
  for (auto host : {PlataformaFalsa::Host::recusa, PlataformaFalsa::Host::ausente}) {
    PlataformaFalsa p(host);
    iniciar();
    int tocou = 0;
    base::rodar(n.avisar("oi", "Design", {.aoTocar = [&] { ++tocou; }, .id = 5500, .remetente = ana()}));
    const auto avisar = p.simplesDe("avisar");
    ASSERT_EQ(avisar.size(), 1u);
    EXPECT_EQ(avisar[0].texto("titulo"), "Design");
    EXPECT_EQ(avisar[0].texto("corpo"), "oi");
    EXPECT_EQ(avisar[0].inteiro("id"), 5500);
    p.clicarSimples(5500);
    EXPECT_TRUE(teste::esperarAte([&] { return tocou == 1; }));

    // A newer notice of the id first closes the plain one it replaces.
    base::rodar(n.avisar("de novo", "Design", {.aoTocar = [&] { tocou += 10; }, .id = 5500}));
    EXPECT_EQ(p.simplesDe("fechar").size(), 1u);
    base::rodar(n.limparDaConta());
    EXPECT_EQ(p.simplesDe("fechar").size(), 2u);
    p.clicarSimples(5500);
    teste::esvaziar();
    EXPECT_EQ(tocou, 1) << "a click after the account changed does nothing";
  }
}

TEST_F(ServicoDeAvisos, BlankTextsAndSwitchedOffNoticesShowNothing) {
  PlataformaFalsa p(PlataformaFalsa::Host::aceita);
  iniciar();
  // A photo being fetched keeps the first notice in preparation.
  auto liberada = std::make_shared<base::Sinal>();
  int terminados = 0;
  base::disparar(avisarContando("primeiro", 5600, lentoAte(liberada, "lento"), terminados), "primeiro");
  // Blank: not even the sequence moves, so the first would still show...
  base::rodar(n.avisar(" \n\t ", "t", {.id = 5600}));
  bool ativas = false;
  n.usarPreferencias({.ativas = [&] { return ativas; }});
  // ...but one raised with notices off supersedes it.
  base::rodar(n.avisar("segundo", "t", {.id = 5600}));
  liberada->disparar();
  ASSERT_TRUE(teste::esperarAte([&] { return terminados == 1; }));
  teste::esvaziar();
  EXPECT_TRUE(p.comFoto.empty());
  EXPECT_TRUE(p.simplesDe("avisar").empty());
}

TEST_F(ServicoDeAvisos, ABlankTextLeavesANoticeInPreparationCurrent) {
  PlataformaFalsa p(PlataformaFalsa::Host::aceita);
  auto liberada = std::make_shared<base::Sinal>();
  int terminados = 0;
  base::disparar(avisarContando("primeiro", 5601, lentoAte(liberada, "lento-2"), terminados), "primeiro");
  base::rodar(n.avisar("   ", "t", {.id = 5601}));
  liberada->disparar();
  ASSERT_TRUE(teste::esperarAte([&] { return terminados == 1; }));
  ASSERT_EQ(p.doHost("mostrar").size(), 1u);
  EXPECT_EQ(p.doHost("mostrar")[0].texto("texto"), "primeiro");
}

TEST_F(ServicoDeAvisos, HiddenContentShowsTheProductAndNothingOfTheSender) {
  PlataformaFalsa p(PlataformaFalsa::Host::aceita);
  n.usarPreferencias({.ocultarConteudo = [] { return true; }});
  RemetenteDoAviso r = ana();
  r.selo = "W";
  base::rodar(n.avisar("Ana: segredo", "Design", {.id = 5700, .remetente = r}));
  const auto mostrar = p.doHost("mostrar");
  ASSERT_EQ(mostrar.size(), 1u);
  EXPECT_EQ(mostrar[0].texto("titulo"), "Zerezi");
  EXPECT_EQ(mostrar[0].texto("texto"), "Mensagem nova");
  const std::string oculta = base::rodar(zerezi::AvataresDosAvisos::instance().preparar(Notificacoes::remetenteOculto()));
  EXPECT_EQ(mostrar[0].texto("imagem"), oculta);
}

TEST_F(ServicoDeAvisos, OfTwoQuickNoticesForOneIdOnlyTheSecondShows) {
  PlataformaFalsa p(PlataformaFalsa::Host::aceita);
  // The first one's picture is still being drawn when the second comes.
  auto liberada = std::make_shared<base::Sinal>();
  int terminados = 0;
  base::disparar(avisarContando("primeiro", 5800, lentoAte(liberada, "lento-3"), terminados), "primeiro");
  base::disparar(avisarContando("segundo", 5800, ana(), terminados), "segundo");
  ASSERT_TRUE(teste::esperarAte([&] { return terminados == 1; }));
  liberada->disparar();
  ASSERT_TRUE(teste::esperarAte([&] { return terminados == 2; }));
  const auto mostrar = p.doHost("mostrar");
  ASSERT_EQ(mostrar.size(), 1u);
  EXPECT_EQ(mostrar[0].texto("texto"), "segundo");
}

TEST_F(ServicoDeAvisos, TheAccountChangeClosesEveryNoticeAndDeletesThePictures) {
  PlataformaFalsa p(PlataformaFalsa::Host::aceita);
  base::rodar(n.avisar("a", "t", {.id = 5900, .remetente = ana()}));
  base::rodar(n.avisar("b", "t", {.id = 5901}));
  const std::string pasta = zerezi::AvataresDosAvisos::instance().pasta();
  ASSERT_TRUE(g_file_test(pasta.c_str(), G_FILE_TEST_IS_DIR));
  int tocou = 0;
  n.aoTocar = [&](std::int64_t) { ++tocou; };
  const std::string marca = p.doHost("mostrar")[1].texto("marca");
  base::rodar(n.limparDaConta());
  std::vector<std::string> metodos;
  for (const auto& c : p.comFoto)
    if (c.metodo != "mostrar") metodos.push_back(c.metodo + (c.argumento.eInteiro() ? std::to_string(c.argumento.inteiro()) : ""));
  EXPECT_EQ(metodos, (std::vector<std::string>{"limparConta", "limpar5900", "limpar5901"}));
  EXPECT_FALSE(g_file_test(pasta.c_str(), G_FILE_TEST_EXISTS));
  p.clicarComFoto(5901, marca);
  teste::esvaziar();
  EXPECT_EQ(tocou, 0);
  // The next notice draws its picture again, in a new folder.
  base::rodar(n.avisar("c", "t", {.id = 5900, .remetente = ana()}));
  EXPECT_TRUE(g_file_test(p.doHost("mostrar").back().texto("imagem").c_str(), G_FILE_TEST_IS_REGULAR));
}

TEST_F(ServicoDeAvisos, TheBackgroundServiceNeverStaysOnWithoutAHandler) {
  PlataformaFalsa p(PlataformaFalsa::Host::aceita);
  base::rodar(n.iniciarServico("GPT — \"Conversa\""));
  EXPECT_FALSE(n.servicoIniciado());
  base::rodar(n.pararServico());
  base::rodar(n.vibrar());
  base::rodar(n.tocarSom());
  EXPECT_FALSE(n.servicoIniciado());
}

} // namespace
