#include <gdk/gdkkeysyms.h>
#include <gdk/gdk.h>
#include <gtest/gtest.h>

#include <ctime>

#include "data/registros/acao_da_ia.hpp"
#include "data/registros/message.hpp"
#include "tests/comum/laco.hpp"
#include "ui/chat/layout_do_chat.hpp"
#include "ui/entrada_desktop/enter_envia.hpp"
#include "ui/entrada_desktop/entrada_com_mencoes.hpp"
#include "ui/mensagem/divisor_turno.hpp"
#include "ui/mensagem/mensagem_viva.hpp"
#include "ui/mensagem/resposta_visual.hpp"

using namespace zerezi;
using namespace std::chrono_literals;

namespace {

// Local noon of a day, in ms; `hora` moves it within the day.
std::int64_t dia(int ano, int mes, int d, int hora = 12, int minuto = 0) {
  std::tm tm{};
  tm.tm_year = ano - 1900, tm.tm_mon = mes - 1, tm.tm_mday = d, tm.tm_hour = hora, tm.tm_min = minuto;
  tm.tm_isdst = -1;
  return static_cast<std::int64_t>(std::mktime(&tm)) * 1000;
}

Message msg(const std::string& id, const std::string& role, const std::string& texto, std::int64_t quando,
            const std::string& modelo = "", const std::string& status = "completed") {
  Message m(id, "c1", role, {ContentPart::text(texto)}, quando, quando);
  m.model = modelo;
  m.status = status;
  return m;
}

} // namespace

TEST(RespostaVisual, NeighbouringAnswersJoinOnlyWhenNothingSeparatesThem) {
  const auto hoje = dia(2026, 3, 5);
  struct Caso {
    const char* oque;
    Message anterior;
    Message atual;
    bool continua;
  };
  const Caso casos[] = {
      {"same model, same day", msg("a", "assistant", "x", hoje, "m1"), msg("b", "assistant", "y", hoje + 1000, "m1"), true},
      {"one without a model joins either", msg("a", "assistant", "x", hoje, ""), msg("b", "assistant", "y", hoje, "m2"), true},
      {"different models never", msg("a", "assistant", "x", hoje, "m1"), msg("b", "assistant", "y", hoje, "m2"), false},
      {"a failed one splits", msg("a", "assistant", "x", hoje, "m1", "failed"), msg("b", "assistant", "y", hoje, "m1"), false},
      {"a cancelled one splits", msg("a", "assistant", "x", hoje), msg("b", "assistant", "y", hoje, "", "cancelled"), false},
      {"a blocked one splits", msg("a", "assistant", "x", hoje, "", "blocked"), msg("b", "assistant", "y", hoje), false},
      {"the person's message", msg("a", "user", "x", hoje), msg("b", "assistant", "y", hoje), false},
      {"across local midnight", msg("a", "assistant", "x", dia(2026, 3, 5, 23, 59)),
       msg("b", "assistant", "y", dia(2026, 3, 6, 0, 1)), false},
  };
  for (const auto& c : casos) EXPECT_EQ(chat_page::continuaRespostaVisual(&c.anterior, c.atual), c.continua) << c.oque;
  EXPECT_FALSE(chat_page::continuaRespostaVisual(nullptr, casos[0].atual));
}

TEST(RespostaVisual, TheLastMessageOfAnAnswerCarriesTheJoinedText) {
  const auto hoje = dia(2026, 3, 5);
  std::vector<Message> lista = {msg("u", "user", "pergunta", hoje),      msg("a1", "assistant", "um", hoje),
                                msg("a2", "assistant", "", hoje),        msg("a3", "assistant", "tres", hoje),
                                msg("f", "assistant", "falhou", hoje, "", "failed"), msg("a4", "assistant", "quatro", hoje)};
  EXPECT_EQ(chat_page::textoDaRespostaVisual(lista, 3), "um\n\ntres") << "empty texts are dropped";
  EXPECT_EQ(chat_page::textoDaRespostaVisual(lista, 4), "falhou") << "a failed message stands alone";
  EXPECT_EQ(chat_page::textoDaRespostaVisual(lista, 5), "quatro");
  EXPECT_EQ(chat_page::textoDaRespostaVisual(lista, 9), "");
}

TEST(RespostaVisual, DayLabelsAndDayChanges) {
  const auto agora = dia(2026, 3, 5, 9);
  struct Caso {
    std::int64_t em;
    const char* rotulo;
  };
  const Caso casos[] = {
      {dia(2026, 3, 5, 0, 1), "Hoje"},     {dia(2026, 3, 4, 23, 59), "Ontem"}, {dia(2026, 3, 3), "3 de mar"},
      {dia(2026, 1, 31), "31 de jan"},     {dia(2025, 12, 25), "25 de dez de 2025"},
  };
  for (const auto& c : casos) EXPECT_EQ(chat_page::rotuloDoDia(c.em, agora), c.rotulo);

  const auto a = msg("a", "user", "x", dia(2026, 3, 5, 23, 59)), b = msg("b", "user", "y", dia(2026, 3, 6, 0, 0));
  EXPECT_TRUE(chat_page::mudouDeDia(nullptr, a));
  EXPECT_TRUE(chat_page::mudouDeDia(&a, b));
  EXPECT_FALSE(chat_page::mudouDeDia(&b, msg("c", "user", "z", dia(2026, 3, 6, 22))));
}

TEST(RespostaVisual, FileEditsAndTurnDividers) {
  auto acao = [](std::string ferramenta, std::string diferenca) {
    AcaoDaIa::Campos c;
    c.ferramenta = std::move(ferramenta);
    c.diferenca = std::move(diferenca);
    return AcaoDaIa(c);
  };
  EXPECT_TRUE(chat_page::acaoEhEdicaoDeArquivo(acao("editar_arquivo", "+3 -1")));
  EXPECT_TRUE(chat_page::acaoEhEdicaoDeArquivo(acao("remover_arquivo", " +0 -9 ")));
  EXPECT_FALSE(chat_page::acaoEhEdicaoDeArquivo(acao("aplicar_patch", "   ")));
  EXPECT_FALSE(chat_page::acaoEhEdicaoDeArquivo(acao("ler_arquivo", "+1 -0")));

  const auto u = msg("u", "user", "x", 0), a = msg("a", "assistant", "y", 0);
  EXPECT_FALSE(divisor_turno::separarTurnos(nullptr, u));
  EXPECT_TRUE(divisor_turno::separarTurnos(&a, u));
  EXPECT_FALSE(divisor_turno::separarTurnos(&u, a));
  EXPECT_FALSE(divisor_turno::separarTurnos(&a, a));
}

TEST(RespostaVisual, TheSignatureFollowsWhatTheDrawingDependsOn) {
  const auto base = msg("a", "assistant", "texto", 1000);
  const chat_page::AparenciaDaConversa aparencia;
  const auto assinatura = [&](const Message& m, const chat_page::AparenciaDaConversa& ap) {
    return chat_page::assinaturaDaMensagem(m, nullptr, {.continua = false, .fecha = true}, std::string("texto"), ap);
  };
  const std::string antes = assinatura(base, aparencia);
  EXPECT_EQ(assinatura(base, aparencia), antes);
  auto avaliada = base;
  avaliada.parts.push_back(ContentPart::responseFeedback("up"));
  auto falhou = base;
  falhou.status = "failed";
  auto compacta = aparencia;
  compacta.densidade = "compact";
  EXPECT_NE(assinatura(avaliada, aparencia), antes) << "a rating";
  EXPECT_NE(assinatura(falhou, aparencia), antes) << "a status";
  EXPECT_NE(assinatura(base, compacta), antes) << "the density";
}

TEST(LayoutDoChat, SidePanelModeAndLayoutHostingByWidth) {
  struct Caso {
    bool flutuante;
    int largura;
    bool recolhida;
    ModoLateral modo;
    bool hospeda;
  };
  const Caso casos[] = {
      {false, 900, false, ModoLateral::fixa, true},       {false, 899, false, ModoLateral::oculta, false},
      {false, 1400, true, ModoLateral::recolhida, true},  {true, 1400, false, ModoLateral::oculta, false},
      {true, 600, true, ModoLateral::oculta, false},
  };
  for (const auto& c : casos) {
    const auto modo = chat_page::modoLateral({.flutuante = c.flutuante, .recolhida = c.recolhida}, c.largura);
    EXPECT_EQ(modo, c.modo) << c.largura;
    EXPECT_EQ(chat_page::hospedaTelas(c.flutuante, modo, c.largura), c.hospeda) << c.largura;
  }
  EXPECT_FALSE(chat_page::hospedaTelas(false, ModoLateral::fixa, 599));
  EXPECT_EQ(chat_page::tintaDoModo({.zu = true, .codigo = true}), 0xFF16A34Au);
  EXPECT_EQ(chat_page::tintaDoModo({.zu = false, .codigo = true}), 0xFF2563EBu);
  EXPECT_EQ(chat_page::tintaDoModo({.zu = false, .codigo = false}), std::nullopt);
}

TEST(LayoutDoChat, ComposerFooterSizes) {
  struct Caso {
    int largura;
    bool largo;
    int pastilhas;
    int parar, enviar;
  };
  const Caso casos[] = {
      {620, true, 278, 32, 38}, {619, false, 380, 30, 34}, {400, false, 161, 30, 34},
      {350, false, 155, 30, 34}, {200, false, 34, 30, 34},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(compositor::rodapeLargo(c.largura), c.largo) << c.largura;
    EXPECT_EQ(compositor::larguraMaximaDasPastilhas(c.largura), c.pastilhas) << c.largura;
    EXPECT_EQ(compositor::ladoDoBotaoParar(c.largura), c.parar) << c.largura;
    EXPECT_EQ(compositor::ladoDoBotaoEnviar(c.largura), c.enviar) << c.largura;
  }
  EXPECT_EQ(compositor::larguraDosControles(700, 2000), 700);
  EXPECT_EQ(compositor::larguraDosControles(1000, 2000), 720);
  EXPECT_EQ(compositor::larguraDosControles(200, 2000), 240);
  EXPECT_EQ(compositor::larguraDosControles(std::nullopt, 500), 468);
}

TEST(LayoutDoChat, ShortTitleCutsByCodePoints) {
  const std::string vinte4 = "abcdefghijklmnopqrstuvwx";
  EXPECT_EQ(chat_page::tituloCurtoMobile(vinte4), vinte4);
  EXPECT_EQ(chat_page::tituloCurtoMobile(vinte4 + "y"), "abcdefghijklmnopqrstuvw…");
  EXPECT_EQ(chat_page::tituloCurtoMobile("  Plano\n\nda   viagem\t"), "Plano da viagem");
  // 25 emoji (4 bytes each): never cut inside one.
  std::string emojis;
  for (int i = 0; i < 25; ++i) emojis += "😀";
  EXPECT_EQ(chat_page::tituloCurtoMobile(emojis), emojis.substr(0, 23 * 4) + "…");
}

TEST(TeclasDoCompositor, EnterSendsCtrlEnterQueuesTheRestIsALineBreak) {
  struct Caso {
    unsigned tecla;
    unsigned mods;
    bool enviaComEnter;
    AcaoDaTecla acao;
  };
  const Caso casos[] = {
      {GDK_KEY_Return, 0, true, AcaoDaTecla::enviar},
      {GDK_KEY_Return, 0, false, AcaoDaTecla::nenhuma},
      {GDK_KEY_Return, GDK_SHIFT_MASK, true, AcaoDaTecla::nenhuma},
      {GDK_KEY_Return, GDK_CONTROL_MASK, true, AcaoDaTecla::enfileirar},
      {GDK_KEY_Return, GDK_CONTROL_MASK, false, AcaoDaTecla::enfileirar},
      {GDK_KEY_Return, GDK_CONTROL_MASK | GDK_SHIFT_MASK, true, AcaoDaTecla::nenhuma},
      {GDK_KEY_Return, GDK_MOD1_MASK, true, AcaoDaTecla::nenhuma},
      {GDK_KEY_Return, GDK_MOD2_MASK, true, AcaoDaTecla::enviar}, // Num Lock is no modifier
      {GDK_KEY_KP_Enter, 0, true, AcaoDaTecla::enviar}, // both Enter keys are one key
      {GDK_KEY_KP_Enter, 0, false, AcaoDaTecla::nenhuma},
      {GDK_KEY_KP_Enter, GDK_CONTROL_MASK, false, AcaoDaTecla::enfileirar},
      {GDK_KEY_KP_Enter, GDK_SHIFT_MASK, true, AcaoDaTecla::nenhuma},
      {GDK_KEY_a, GDK_CONTROL_MASK, true, AcaoDaTecla::nenhuma},
  };
  for (const auto& c : casos)
    EXPECT_EQ(acaoDaTeclaNoCompositor(c.tecla, c.mods, c.enviaComEnter), c.acao) << c.tecla << " " << c.mods;

  EXPECT_TRUE(enterSemModificadores(GDK_KEY_KP_Enter, 0));
  EXPECT_TRUE(enterSemModificadores(GDK_KEY_Return, 0));
  for (unsigned m : {GDK_SHIFT_MASK, GDK_CONTROL_MASK, GDK_MOD1_MASK})
    EXPECT_FALSE(enterSemModificadores(GDK_KEY_Return, m)) << m;
}

TEST(EntradaComMencoes, KeepsAtMostEightDistinctMentions) {
  EntradaComMencoes e;
  int avisos = 0;
  e.adicionarOuvinte([&] { ++avisos; });
  e.definirTexto("olá");
  for (int i = 0; i < 10; ++i) e.adicionar({TipoMencao::arquivo, "a" + std::to_string(i), "A"});
  EXPECT_EQ(e.mencoes().size(), 8u);
  e.remover({TipoMencao::arquivo, "a3", ""});
  e.adicionar({TipoMencao::arquivo, "a0", "de novo"});
  e.adicionar({TipoMencao::url, "a0", "outro tipo, outra chave"});
  ASSERT_EQ(e.mencoes().size(), 8u);
  EXPECT_EQ(e.mencoes().back().chave(), "url:a0");
  EXPECT_EQ(e.texto(), "olá") << "removing a chip leaves the text";
  e.clear();
  EXPECT_TRUE(e.texto().empty());
  EXPECT_TRUE(e.mencoes().empty());
  EXPECT_EQ(avisos, 1 + 8 + 1 + 1 + 1);
}

TEST(EstadoVisualMonotonico, AMessageSeenFinalNeverStreamsAgain) {
  EstadoVisualMonotonicoDaConversa estado;
  auto viva = msg("a", "assistant", "parcial", 0, "", "streaming");
  EXPECT_TRUE(estado.estaTransmitindo(viva, true));
  EXPECT_FALSE(estado.estaTransmitindo(viva, false)) << "not the conversation's live message";
  viva.status = "completed";
  EXPECT_FALSE(estado.estaTransmitindo(viva, true));
  viva.status = "streaming"; // a late update
  EXPECT_FALSE(estado.estaTransmitindo(viva, true));

  auto bloqueada = msg("b", "assistant", "", 0, "", "blocked");
  auto dele = msg("c", "user", "", 0, "", "streaming");
  EXPECT_FALSE(estado.estaTransmitindo(bloqueada, true));
  EXPECT_FALSE(estado.estaTransmitindo(dele, true));
}

TEST(MemoriaDaConversa, KeepsTheFortyMostRecentlyBuilt) {
  auto& memoria = MemoriaDaConversa::instancia();
  std::vector<std::string> soltos;
  auto tocar = [&](const std::string& id) { memoria.tocar(id, [&soltos, id] { soltos.push_back(id); }); };
  for (int i = 0; i < 41; ++i) tocar("m" + std::to_string(i));
  EXPECT_TRUE(memoria.estaViva("m0")) << "released after the frame, not during it";
  teste::girar(20ms);
  EXPECT_EQ(soltos, std::vector<std::string>{"m0"});
  EXPECT_FALSE(memoria.estaViva("m0"));
  EXPECT_TRUE(memoria.estaViva("m40"));

  // Building again re-admits it; touching m1 made m2 the oldest.
  tocar("m1");
  tocar("m0");
  memoria.varrerAgora();
  EXPECT_TRUE(memoria.estaViva("m0"));
  EXPECT_EQ(soltos, (std::vector<std::string>{"m0", "m2"}));
  for (int i = 0; i <= 40; ++i) memoria.esquecer("m" + std::to_string(i));
  EXPECT_EQ(memoria.quantidade(), 0u);
}
