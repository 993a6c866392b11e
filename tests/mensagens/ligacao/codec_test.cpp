// Inbox values written by the main process and read back by the window.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/preferencias/store.hpp"
#include "mensagens/ligacao/codec_janela_conversa.hpp"

namespace zerezi {
namespace {

using J = JsonJanela;
using Cd = CodecJanelaConversa;

const AlvoConversaMensagens kAlvo{"conta-1", "whatsapp:123", "5511999"};

MensagemMsg mensagemDe(std::string id, std::string caixa = kAlvo.caixaId, std::string conversa = kAlvo.conversaId) {
  MensagemMsg m;
  m.contaId = std::move(caixa);
  m.conversaId = std::move(conversa);
  m.id = std::move(id);
  m.ts = 1'700'000'000'123;
  m.minha = true;
  m.texto = "olá";
  m.status = "entregue";
  m.respondeA = "antes";
  return m;
}

std::string falhaDe(const std::function<void()>& f) {
  try {
    f();
  } catch (const ErroDeFormato& e) {
    return e.what();
  }
  return "aceito";
}

TEST(CodecJanela, ValuesSurviveTheLink) {
  LeituraConversaMensagens l;
  l.revisao = 42;
  ConversaMsg c;
  c.contaId = kAlvo.caixaId;
  c.id = kAlvo.conversaId;
  c.ultimoEm = 10;
  c.naoLidas = 2;
  c.nomePerfil = "Ana";
  c.etiquetas = {"vip"};
  c.spam = true;
  l.conversa = c;
  l.mensagens = {mensagemDe("m1"), mensagemDe("m2")};
  l.fixada = mensagemDe("m1");
  // Through the text, as on the wire.
  const auto texto = jsonCanonicoJanelaMensagens(Cd::leitura(l));
  const auto lida = Cd::lerLeitura(J::parse(texto), kAlvo);
  EXPECT_EQ(lida.revisao, 42u);
  ASSERT_EQ(lida.mensagens.size(), 2u);
  EXPECT_EQ(lida.mensagens[0], l.mensagens[0]);
  EXPECT_EQ(lida.fixada, l.fixada);
  ASSERT_TRUE(lida.conversa);
  EXPECT_EQ(lida.conversa->nomePerfil, "Ana");
  EXPECT_EQ(lida.conversa->etiquetas, std::vector<std::string>{"vip"});
  EXPECT_TRUE(lida.conversa->spam);

  EnvioDaConversa e;
  e.mensagem = mensagemDe("m3");
  e.falhaPersistenciaLocal = true;
  const auto envio = Cd::lerEnvio(Cd::envio(e), kAlvo);
  EXPECT_EQ(envio.mensagem, e.mensagem);
  EXPECT_TRUE(envio.falhaPersistenciaLocal);
  EXPECT_FALSE(envio.intencaoJaGuardada);
}

TEST(CodecJanela, AccountCarriesOnlyWhatTheWindowUses) {
  const ContaMensageiro bruta(nlohmann::json{{"id", kAlvo.caixaId}, {"canal", "whatsapp"}, {"papel", "responder"},
                                             {"cor", 7}, {"segredo", "não atravessa"},
                                             {"recursos_mensagens", {"reagir", "apagar"}},
                                             {"bridge_chatwoot", "true"}});
  const auto j = Cd::conta(bruta);
  EXPECT_FALSE(j.contains("segredo"));
  EXPECT_EQ(j["cor"], "");
  EXPECT_EQ(j["recursos_mensagens"], J::array({"reagir"}));
  EXPECT_EQ(j["bridge_chatwoot"], false);
  const auto lida = Cd::lerConta(j, kAlvo);
  EXPECT_EQ(lida.papel(), "responder");
  EXPECT_EQ(lida.id(), kAlvo.caixaId);

  J outroCanal = j;
  outroCanal["canal"] = "instagram";
  J outroPapel = j;
  outroPapel["papel"] = "deus";
  EXPECT_EQ(falhaDe([&] { Cd::lerConta(outroCanal, kAlvo); }), "conta_janela_invalida");
  EXPECT_EQ(falhaDe([&] { Cd::lerConta(outroPapel, kAlvo); }), "conta_janela_invalida");
}

TEST(CodecJanela, RefusesValuesThatDoNotBelong) {
  const J boa = Cd::mensagem(mensagemDe("m1"));
  J outraConversa = boa;
  outraConversa["conversaId"] = "outra";
  J semTs = boa;
  semTs.erase("ts");
  J tsNegativo = boa;
  tsNegativo["ts"] = -1;
  J semDados = boa;
  semDados.erase("dados");
  J minhaTexto = boa;
  minhaTexto["minha"] = "true";
  J pagina201 = {{"revisao", 1}, {"mensagens", J::array()}};
  for (int i = 0; i < 201; ++i) pagina201["mensagens"].push_back(Cd::mensagem(mensagemDe("m" + std::to_string(i))));
  J pagina200 = pagina201;
  pagina200["mensagens"].erase(pagina200["mensagens"].begin());
  J duplicada = {{"mensagens", {boa, boa}}};
  J fixadaAlheia = {{"mensagens", J::array()}, {"fixada", outraConversa}};
  J envioAlheio = {{"mensagem", outraConversa}};

  EXPECT_EQ(Cd::lerMensagem(semTs, &kAlvo).ts, 0);
  EXPECT_EQ(Cd::lerLeitura(pagina200, kAlvo).mensagens.size(), 200u);
  struct Caso {
    std::function<void()> ler;
    const char* falha;
  };
  const std::vector<Caso> casos = {
      {[&] { Cd::lerMensagem(outraConversa, &kAlvo); }, "alvo_janela_invalido"},
      {[&] { Cd::lerMensagem(tsNegativo, &kAlvo); }, "inteiro_janela_invalido"},
      {[&] { Cd::lerMensagem(semDados, &kAlvo); }, "objeto_janela_invalido"},
      {[&] { Cd::lerMensagem(minhaTexto, &kAlvo); }, "mensagem_janela_invalida"},
      {[&] { Cd::lerMensagem(J::array(), &kAlvo); }, "objeto_janela_invalido"},
      {[&] { Cd::lerLeitura(pagina201, kAlvo); }, "pagina_janela_invalida"},
      {[&] { Cd::lerLeitura(duplicada, kAlvo); }, "pagina_janela_duplicada"},
      {[&] { Cd::lerLeitura(fixadaAlheia, kAlvo); }, "alvo_janela_invalido"},
      {[&] { Cd::lerEnvio(envioAlheio, kAlvo); }, "alvo_janela_invalido"},
      {[&] { Cd::lerOperacional(J::object()); }, "objeto_janela_invalido"},
      {[&] { Cd::lerOperacional({{"modoEfetivo", J::object()}, {"etiquetas", {1}}}); }, "lista_janela_invalida"},
      {[&] { Cd::texto({{"k", 1}}, "k"); }, "texto_janela_invalido"},
  };
  for (std::size_t i = 0; i < casos.size(); ++i) EXPECT_EQ(falhaDe(casos[i].ler), casos[i].falha) << i;
}

TEST(CodecJanela, ConversationAndOperationalDefaults) {
  const J conversa = {{"caixaId", kAlvo.caixaId}, {"conversaId", kAlvo.conversaId},
                      {"meta", {{"spam", "true"}, {"nome_perfil", "Bia"}}}};
  const auto c = Cd::lerConversa(conversa, kAlvo);
  EXPECT_EQ(c.estado, "aberta");
  EXPECT_FALSE(c.spam);
  EXPECT_EQ(c.nomePerfil, "Bia");

  const auto o = Cd::lerOperacional({{"modoEfetivo", J::object()}});
  EXPECT_EQ(o.modoEfetivo.modo, "desligado");
  EXPECT_FALSE(o.modoEfetivo.comRegras);
  EXPECT_EQ(o.modoEscolhido, "padrao");

  EstadoOperacionalConversa op;
  op.quemResponde = ValorJson(nlohmann::ordered_json{{"nome", "IA"}, {"estado", "ativa"}, {"token", "x"}});
  const auto j = Cd::operacional(op);
  EXPECT_EQ(j["quemResponde"], (J{{"nome", "IA"}, {"estado", "ativa"}}));
  EXPECT_TRUE(j["atribuida"].is_null());
}

} // namespace
} // namespace zerezi
