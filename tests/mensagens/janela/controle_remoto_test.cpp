#include <gtest/gtest.h>

#include "data/preferencias/store.hpp"
#include "mensagens/janela/controle_conversa_remoto.hpp"
#include "tests/comum/laco.hpp"
#include "tests/mensagens/janela/pai_de_teste.hpp"

using namespace zerezi;
using namespace std::chrono_literals;
using teste_janela::PaiDeTeste;

namespace {

std::vector<JsonJanela> leituras(const PaiDeTeste& pai) {
  std::vector<JsonJanela> r;
  for (const auto& [c, a] : pai.recebidos) {
    if (c == ComandoJanelaMensagens::ler) r.push_back(a);
  }
  return r;
}

std::unique_ptr<ControleConversaRemoto> conectar(PaiDeTeste& pai, std::chrono::milliseconds pulso = 1h) {
  return base::rodar(ControleConversaRemoto::conectar(pai.config(), pulso));
}

} // namespace

TEST(ControleRemoto, TheFirstReadingPagesBackAndTakesTargetAndLook) {
  PaiDeTeste pai;
  for (int i = 1; i <= 30; ++i) pai.adicionar("m" + std::to_string(i), 1000 + i);
  auto c = conectar(pai);
  EXPECT_TRUE(c->atual());
  EXPECT_EQ(c->revisao(), 1u);
  EXPECT_EQ(c->alvo(), pai.alvo);
  EXPECT_EQ(c->aparencia().tema, ModoDoTema::dark);
  EXPECT_DOUBLE_EQ(c->aparencia().escalaFonte, 1.5);

  auto l = leituras(pai);
  ASSERT_EQ(l.size(), 2u) << "80 from the newest, then 50 before the oldest received";
  EXPECT_EQ(l[0]["limite"], 80);
  EXPECT_EQ(l[0]["antes"], 0);
  EXPECT_EQ(l[1]["limite"], 50);
  EXPECT_EQ(l[1]["antes"], 1001);

  // A long reading is split into pages of at most 200, older pages first.
  pai.mensagens.clear();
  for (int i = 1; i <= 260; ++i) pai.adicionar("n" + std::to_string(i), 5000 + i);
  pai.recebidos.clear();
  auto lida = base::rodar(c->ler(250));
  ASSERT_TRUE(lida);
  ASSERT_EQ(lida->mensagens.size(), 250u);
  EXPECT_EQ(lida->mensagens.front().id, "n11");
  EXPECT_EQ(lida->mensagens.back().id, "n260");
  l = leituras(pai);
  ASSERT_EQ(l.size(), 2u);
  EXPECT_EQ(l[0]["limite"], 200);
  EXPECT_EQ(l[1]["limite"], 50);
  EXPECT_EQ(l[1]["antes"], 5061);

  EXPECT_THROW(base::rodar(c->ler(0)), ErroDeArgumentoConversa);
  EXPECT_THROW(base::rodar(c->ler(10, -1)), ErroDeArgumentoConversa);
}

TEST(ControleRemoto, ThePulseTellsListenersOnlyWhenTheContentChanged) {
  PaiDeTeste pai;
  pai.adicionar("m1", 100);
  auto c = conectar(pai, 20ms);
  int avisos = 0;
  c->adicionarOuvinte([&] { ++avisos; });
  const auto lerAntes = pai.quantos(ComandoJanelaMensagens::ler);
  ASSERT_TRUE(teste::esperarAte([&] { return pai.quantos(ComandoJanelaMensagens::ler) >= lerAntes + 3; }));
  EXPECT_EQ(avisos, 0) << "the same content is no change";
  EXPECT_EQ(c->revisao(), 1u);

  pai.adicionar("m2", 101);
  ASSERT_TRUE(teste::esperarAte([&] { return avisos == 1; }));
  EXPECT_EQ(c->revisao(), 2u);
  auto l = base::rodar(c->ler(80));
  ASSERT_TRUE(l);
  EXPECT_EQ(l->mensagens.size(), 2u);
}

TEST(ControleRemoto, ARevokedLinkInvalidatesOnceAndRefusesEverything) {
  PaiDeTeste pai;
  pai.adicionar("m1", 100);
  auto c = conectar(pai, 20ms);
  int avisos = 0;
  c->adicionarOuvinte([&] { ++avisos; });
  pai.servidor->revogar();
  ASSERT_TRUE(teste::esperarAte([&] { return !c->atual(); }));
  teste::girar(60ms);
  EXPECT_EQ(avisos, 1);
  EXPECT_FALSE(c->conta());
  EXPECT_FALSE(c->atendimento().atual());
  EXPECT_THROW(base::rodar(c->enviarTexto("oi", "", "")), ErroDeEstadoConversa);
  c->dispose();
  c->dispose();
}

TEST(ControleRemoto, SendsTravelAsCommandsAndAnUnreadableResultIsUncertain) {
  PaiDeTeste pai;
  pai.adicionar("m1", 100);
  auto c = conectar(pai);
  MensagemMsg enviada;
  enviada.contaId = pai.alvo.caixaId;
  enviada.conversaId = pai.alvo.conversaId;
  enviada.id = "wamid.novo";
  enviada.ts = 200;
  enviada.minha = true;
  enviada.texto = "olá";
  EnvioDaConversa envio;
  envio.mensagem = enviada;
  pai.respostas[ComandoJanelaMensagens::enviarTexto] = CodecJanelaConversa::envio(envio);

  auto r = base::rodar(c->enviarTexto("olá", "m1", ""));
  ASSERT_TRUE(r.mensagem);
  EXPECT_EQ(r.mensagem->id, "wamid.novo");
  ASSERT_EQ(pai.quantos(ComandoJanelaMensagens::enviarTexto), 1);
  for (const auto& [cmd, a] : pai.recebidos) {
    if (cmd != ComandoJanelaMensagens::enviarTexto) continue;
    EXPECT_EQ(a["texto"], "olá");
    EXPECT_EQ(a["respondeA"], "m1");
  }

  // A message of another conversation cannot be shown as this send's result.
  MensagemMsg alheia = enviada;
  alheia.conversaId = "outra";
  EnvioDaConversa ruim;
  ruim.mensagem = alheia;
  pai.respostas[ComandoJanelaMensagens::enviarNota] = CodecJanelaConversa::envio(ruim);
  EXPECT_THROW(base::rodar(c->enviarNota("nota", {})), IntencaoConversaIncerta);

  pai.respostas[ComandoJanelaMensagens::guardarRascunho] = true;
  EXPECT_TRUE(base::rodar(c->guardarRascunho("a", "")));
  pai.respostas[ComandoJanelaMensagens::resumir] = 5;
  EXPECT_THROW(base::rodar(c->resumir()), ErroDeFormato);
}

TEST(ControleRemoto, APageOfAnotherConversationInvalidates) {
  PaiDeTeste pai;
  pai.adicionar("m1", 100);
  auto c = conectar(pai);
  pai.alvo.conversaId = "c2";
  pai.mensagens.clear();
  try {
    base::rodar(c->ler(80));
    ADD_FAILURE() << "accepted";
  } catch (const ErroDeFormato& e) {
    EXPECT_STREQ(e.what(), "alvo_janela_invalido");
  }
  EXPECT_FALSE(c->atual());
}
