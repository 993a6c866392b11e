#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/chat/estado_vazio.hpp"
#include "app/chat/extras_do_chat.hpp"
#include "app/chat/vida_da_pagina.hpp"
#include "equipe/chat_compartilhado.hpp"
#include "equipe/equipe_estado.hpp"

using namespace zerezi;
using namespace zerezi::estado_vazio;
using namespace zerezi::vida_da_pagina;
using namespace zerezi::extras_do_chat;

TEST(EstadoVazio, TheForkTakesTwoColumnsFrom620Pixels) {
  struct Caso {
    std::optional<int> disponivel;
    int janela;
    DisposicaoDaBifurcacao esperada;
  };
  const Caso casos[] = {
      {619, 1280, DisposicaoDaBifurcacao::lista},  {620, 1280, DisposicaoDaBifurcacao::grade},
      {0, 1280, DisposicaoDaBifurcacao::lista},    {720, 300, DisposicaoDaBifurcacao::grade},
      {std::nullopt, 619, DisposicaoDaBifurcacao::lista}, {std::nullopt, 620, DisposicaoDaBifurcacao::grade},
  };
  for (const auto& c : casos)
    EXPECT_EQ(disposicaoDaBifurcacao(c.disponivel, c.janela), c.esperada)
        << c.disponivel.value_or(-1) << " in a window of " << c.janela;
}

TEST(EstadoVazio, ForkOptionsFollowTheAccountAndTheServers) {
  auto chaves = [](ModosAlemDoChat modos) {
    std::string r;
    for (const auto& o : opcoesDaBifurcacao(modos)) r += std::string(o.chave) + " ";
    return r;
  };
  EXPECT_EQ(chaves({}), "modo-so-conversar modo-codar ");
  EXPECT_EQ(chaves({.zu = true}), "modo-so-conversar modo-codar modo-zu ");
  EXPECT_EQ(chaves({.mcp = true}), "modo-so-conversar modo-codar modo-mcp ");
  EXPECT_EQ(chaves({.zu = true, .mcp = true}), "modo-so-conversar modo-codar modo-zu modo-mcp ");
  const auto todas = opcoesDaBifurcacao({.zu = true, .mcp = true});
  EXPECT_EQ(todas[0].cor, 0xFFF59E0Bu);
  EXPECT_EQ(todas[1].cor, 0xFF2563EBu);
  EXPECT_EQ(todas[2].cor, 0xFF16A34Au);
  EXPECT_EQ(todas[3].cor, 0xFF0F766Eu);
}

TEST(EstadoVazio, TheActionAreaAndTheContext) {
  // Without a provider only the key is offered, whatever else holds.
  EXPECT_EQ(acaoDoVazio({.temProvedor = false, .precisaEscolherModo = true, .aguardandoLugar = true}),
            AcaoDoVazio::adicionarChave);
  EXPECT_EQ(acaoDoVazio({.temProvedor = true, .precisaEscolherModo = true, .aguardandoLugar = true}),
            AcaoDoVazio::bifurcacao);
  EXPECT_EQ(acaoDoVazio({.temProvedor = true, .precisaEscolherModo = false, .aguardandoLugar = true}),
            AcaoDoVazio::escolherPasta);
  EXPECT_EQ(acaoDoVazio({.temProvedor = true, .precisaEscolherModo = false, .aguardandoLugar = false}),
            AcaoDoVazio::sugestoes);

  EXPECT_EQ(contextoVisual({.zu = true, .codigo = true}), ContextoVisual::zuSuporte);
  EXPECT_EQ(contextoVisual({.zu = false, .codigo = true}), ContextoVisual::vibeCoding);
  EXPECT_EQ(contextoVisual({.zu = false, .codigo = false}), ContextoVisual::chatAgent);

  for (auto c : {ContextoVisual::zuSuporte, ContextoVisual::chatAgent, ContextoVisual::vibeCoding}) {
    const auto s = sugestoes(c);
    ASSERT_EQ(s.size(), 4u);
    // The person goes on typing after the prompt.
    for (const auto& x : s) EXPECT_EQ(std::string(x.prompt).back(), ' ') << x.rotulo;
  }
  EXPECT_STREQ(sugestoes(ContextoVisual::vibeCoding)[1].prompt, "Encontre, corrija e teste este problema: ");

  EXPECT_EQ(convite({.temProvedor = false, .precisaEscolherModo = true}, ContextoVisual::vibeCoding),
            "Conecte um provedor para começar");
  EXPECT_EQ(convite({.temProvedor = true, .precisaEscolherModo = true}, ContextoVisual::vibeCoding),
            "Como você quer usar o Zerezi hoje?");
  EXPECT_EQ(convite({.temProvedor = true, .precisaEscolherModo = false}, ContextoVisual::vibeCoding),
            "Me conte o que você quer criar, corrigir ou testar.");
}

TEST(EstadoVazio, OnlyTheFirstWordOfTheName) {
  EXPECT_EQ(primeiroNome(std::string("  Ana Maria Souza ")), "Ana");
  EXPECT_EQ(primeiroNome(std::string("Zé\tda Silva")), "Zé");
  EXPECT_EQ(primeiroNome(std::string("   ")), "");
  EXPECT_EQ(primeiroNome(std::nullopt), "");
}

TEST(VidaDaPagina, TheWelcomeLineCollapsesBlanksAndNeedsAName) {
  EXPECT_EQ(mensagemBoasVindas(std::string("  Ana \t  Maria \n")), "Bem-vindo de volta, Ana Maria!");
  EXPECT_EQ(mensagemBoasVindas(std::string("Zoë")), "Bem-vindo de volta, Zoë!");
  EXPECT_EQ(mensagemBoasVindas(std::string(" \u00a0 ")), std::nullopt);
  EXPECT_EQ(mensagemBoasVindas(std::string("")), std::nullopt);
  EXPECT_EQ(mensagemBoasVindas(std::nullopt), std::nullopt);
}

TEST(VidaDaPagina, SharedTextJoinsTheTrimmedComposeBox) {
  EXPECT_EQ(textoComCompartilhado("  rascunho  \n", "colado"), "rascunho\n\ncolado");
  EXPECT_EQ(textoComCompartilhado(" \n ", "colado"), "colado");
}

TEST(VidaDaPagina, LiveDictationReplacesItsOwnPartialNeverTheTypedText) {
  BaseDoDitado d;
  d.mudou(true);
  // Each partial replaces the previous one over the text typed before.
  EXPECT_EQ(d.aoVivo("Olá mundo  \n", "um"), "Olá mundo um");
  EXPECT_EQ(d.aoVivo("Olá mundo um", "um dois"), "Olá mundo um dois");
  EXPECT_EQ(d.aoVivo("Olá mundo um dois", ""), std::nullopt);
  // The final text uses the base up.
  EXPECT_EQ(d.final("Olá mundo um dois", "um dois três"), "Olá mundo um dois três");
  EXPECT_EQ(d.base(), std::nullopt);
  EXPECT_EQ(d.final("x", "   "), std::nullopt);

  // A new listening period takes the compose box as it is then.
  d.mudou(false);
  d.mudou(true);
  EXPECT_EQ(d.aoVivo("outro texto", "novo"), "outro texto novo");
  // Still listening: the base stays.
  d.mudou(true);
  EXPECT_EQ(d.aoVivo("outro texto novo", "novo fim"), "outro texto novo fim");

  BaseDoDitado vazia;
  vazia.mudou(true);
  EXPECT_EQ(vazia.aoVivo("   ", "só fala"), "só fala");
}

TEST(VidaDaPagina, OneJumpPerFrameOnlyWhileFollowing) {
  AgendaDoFim a;
  // Many changes within one frame: one jump.
  EXPECT_TRUE(a.pedir({.acompanharResposta = true, .seguindo = true}));
  EXPECT_FALSE(a.pedir({.acompanharResposta = true, .seguindo = true}));
  EXPECT_FALSE(a.pedir({.acompanharResposta = true, .seguindo = true}));
  EXPECT_TRUE(a.noQuadro({.montada = true, .seguindo = true}));
  EXPECT_TRUE(a.pedir({.acompanharResposta = true, .seguindo = true}));
  // The person scrolled away before the frame, or the page went.
  EXPECT_FALSE(a.noQuadro({.montada = true, .seguindo = false}));
  EXPECT_TRUE(a.pedir({.acompanharResposta = true, .seguindo = true}));
  EXPECT_FALSE(a.noQuadro({.montada = false, .seguindo = true}));
  // Following off in the settings, or not at the end: nothing scheduled.
  EXPECT_FALSE(a.pedir({.acompanharResposta = false, .seguindo = true}));
  EXPECT_FALSE(a.pedir({.acompanharResposta = true, .seguindo = false}));
  EXPECT_FALSE(a.agendada());
}

TEST(VidaDaPagina, TypingReachesOnlySharedRoomsEveryTwoSeconds) {
  ChatCompartilhado chat;
  chat._vincular("c1", "sala1");
  std::vector<std::string> enviados;
  DigitacaoNoCompartilhado::envio() = [&](const std::string& sala) { enviados.push_back(sala); };
  DigitacaoNoCompartilhado::digitando(chat, "c1", 10000);
  DigitacaoNoCompartilhado::digitando(chat, "c1", 11999);
  DigitacaoNoCompartilhado::digitando(chat, "privada", 12000);
  DigitacaoNoCompartilhado::digitando(chat, "c1", 12000);
  DigitacaoNoCompartilhado::envio() = nullptr;
  EXPECT_EQ(enviados, (std::vector<std::string>{"sala1", "sala1"}));

  RitmoDaDigitacao r;
  EXPECT_TRUE(r.podeSinalizar("a", 0));
  EXPECT_TRUE(r.podeSinalizar("b", 1)) << "another conversation";
  EXPECT_FALSE(r.podeSinalizar("b", 1999));
  EXPECT_TRUE(r.podeSinalizar("b", 2001));
}

TEST(ExtrasDoChat, TheCreditLine) {
  struct Caso {
    std::int64_t saldo;
    bool cotaNoFim, isento;
    const char* dica;
    bool erro;
  };
  const Caso casos[] = {
      {-1234, false, false, "A última resposta passou do saldo. Toque para recarregar.", true},
      {-1, true, false, "A última resposta passou do saldo. Toque para recarregar.", true},
      {5, false, false, "Guardado para quando a cota do plano acabar.", false},
      {5, true, false, "É daqui que o próximo pedido vai sair.", false},
      {0, true, false, "Sua cota de hoje está acabando. Adicione créditos para continuar.", true},
      {0, false, false, "Sem saldo. Com crédito, você continua quando a cota acabar.", false},
      {-5, true, true, "Créditos não são consumidos no acesso administrativo.", false},
  };
  for (const auto& c : casos) {
    const auto d = dicaDoCredito(c.saldo, {.cotaNoFim = c.cotaNoFim, .isento = c.isento});
    EXPECT_EQ(d.texto, c.dica) << c.saldo;
    EXPECT_EQ(d.erro, c.erro) << c.saldo;
  }
}

TEST(ExtrasDoChat, TheUnavailableNoticeKeyAndTone) {
  EXPECT_EQ(avisoIndisponivel(false, "", "", std::nullopt, {.reconectando = true, .restaurando = true}), std::nullopt);
  struct Caso {
    std::optional<std::string> acao;
    bool reconectando, restaurando;
    const char* chave;
    TomDoAviso tom;
    bool girando;
  };
  const Caso casos[] = {
      {std::string("Configurar"), false, false, "chat-indisponivel-T-D", TomDoAviso::erro, false},
      {std::string("Reconectar"), false, false, "chat-indisponivel-T-D", TomDoAviso::atencao, false},
      {std::nullopt, true, false, "chat-reconectando", TomDoAviso::atencao, true},
      {std::nullopt, false, true, "chat-restaurando-conta", TomDoAviso::atencao, true},
      {std::nullopt, true, true, "chat-reconectando", TomDoAviso::atencao, true},
  };
  for (const auto& c : casos) {
    const auto a = avisoIndisponivel(true, "T", "D", c.acao,
                                     {.reconectando = c.reconectando, .restaurando = c.restaurando});
    ASSERT_TRUE(a);
    EXPECT_EQ(a->chave, c.chave);
    EXPECT_EQ(a->tom, c.tom) << c.chave;
    EXPECT_EQ(a->girando, c.girando) << c.chave;
    EXPECT_EQ(a->acao, c.acao);
  }
}
