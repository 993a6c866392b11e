// What the bottom of a conversation offers by role, channel and reply
// windows; the attachment limit; the recording clock; which mentions a note
// keeps; and how a template's text reads with its values.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "mensagens/estado/mensageiros.hpp"
#include "mensagens/telas/compositor_da_conversa.hpp"
#include "mensagens/telas/folha_de_modelos.hpp"

namespace regras_do_compositor_teste {
namespace {

using nlohmann::json;
using zerezi::FormaDoCompositor;

constexpr std::int64_t kAgora = 1'800'000'000;

zerezi::ContaMensageiro conta(const std::string& canal, const std::string& papel, bool compartilhada = false,
                              bool ponte = false) {
  json j = {{"id", canal + ":1"}, {"canal", canal}, {"papel", papel}, {"compartilhada", compartilhada}};
  if (ponte) j["bridge_chatwoot_v1"] = true;
  return zerezi::ContaMensageiro(j);
}

// A conversation whose customer last wrote `ha` seconds ago.
zerezi::ConversaMsg conversa(const std::string& canal, std::int64_t ha) {
  zerezi::ConversaMsg c;
  c.contaId = canal + ":1";
  c.id = "c1";
  c.ultimaEntradaEm = kAgora - ha;
  c.ultimoEm = kAgora - ha;
  return c;
}

TEST(RegrasDoCompositor, RoleChannelAndWindowsDecideWhatTheBottomOffers) {
  constexpr std::int64_t hora = 3600, dia = 24 * hora;
  struct Caso {
    const char* nome;
    const char* canal;
    const char* papel;
    bool compartilhada;
    std::optional<std::int64_t> ha; // none: the conversation is not loaded yet
    bool modoNota;
    FormaDoCompositor forma;
    bool notaInterna;
  };
  const Caso casos[] = {
      {"read-only role inside the window", "whatsapp", "ver", true, hora, false, FormaDoCompositor::soVer, false},
      {"read-only role even in note mode", "whatsapp", "ver", true, hora, true, FormaDoCompositor::soVer, false},
      {"whatsapp inside 24 h", "whatsapp", "responder", false, dia - 1, false, FormaDoCompositor::compositor, false},
      {"whatsapp after 24 h", "whatsapp", "dono", false, dia, false, FormaDoCompositor::foraDaJanela, false},
      {"whatsapp after 24 h, shared", "whatsapp", "responder", true, dia + 5, false, FormaDoCompositor::foraDaJanela,
       true},
      {"whatsapp after 24 h in note mode", "whatsapp", "dono", true, 3 * dia, true, FormaDoCompositor::compositor,
       false},
      {"messenger, human agent window open", "messenger", "dono", false, dia + hora, false,
       FormaDoCompositor::compositor, false},
      {"instagram after 7 days", "instagram", "administrar", true, 7 * dia, false, FormaDoCompositor::seteDias, true},
      {"messenger after 7 days, not shared", "messenger", "dono", false, 8 * dia, false, FormaDoCompositor::seteDias,
       false},
      {"telegram never closes", "telegram", "dono", false, 30 * dia, false, FormaDoCompositor::compositor, false},
      {"line never closes", "line", "dono", false, 30 * dia, false, FormaDoCompositor::compositor, false},
      {"site never closes", "site", "dono", false, 30 * dia, false, FormaDoCompositor::compositor, false},
      {"whatsapp still loading", "whatsapp", "dono", false, std::nullopt, false, FormaDoCompositor::compositor, false},
  };
  for (const Caso& c : casos) {
    const auto tipo = zerezi::Mensageiros::de(c.canal);
    std::optional<zerezi::ConversaMsg> cv;
    if (c.ha) cv = conversa(c.canal, *c.ha);
    const auto r = zerezi::regrasDoCompositor(conta(c.canal, c.papel, c.compartilhada), *tipo, cv, c.modoNota, false,
                                              kAgora);
    EXPECT_EQ(r.forma, c.forma) << c.nome;
    EXPECT_EQ(r.notaInterna, c.notaInterna) << c.nome;
  }
  // A controller that is not current yet: the composer, whose sends refuse.
  const auto sem = zerezi::regrasDoCompositor(std::nullopt, *zerezi::Mensageiros::de("whatsapp"),
                                              conversa("whatsapp", hora), false, false, kAgora);
  EXPECT_EQ(sem.forma, FormaDoCompositor::compositor);
}

TEST(RegrasDoCompositor, ButtonsFollowTheChannelNoteModeAndTheBridge) {
  struct Caso {
    const char* nome;
    const char* canal;
    bool modoNota;
    bool ponte;
    bool anexar, audio, sugerir, atendimento;
  };
  const Caso casos[] = {
      {"whatsapp", "whatsapp", false, false, true, true, true, true},
      {"whatsapp note", "whatsapp", true, false, false, false, false, true},
      {"line takes neither files nor audio", "line", false, false, false, false, true, true},
      {"telegram", "telegram", false, false, true, true, true, true},
      {"bridged site chat", "site", false, true, false, false, false, false},
      {"site served directly", "site", false, false, true, true, true, true},
  };
  for (const Caso& c : casos) {
    const auto r = zerezi::regrasDoCompositor(conta(c.canal, "dono", false, c.ponte), *zerezi::Mensageiros::de(c.canal),
                                              conversa(c.canal, 60), c.modoNota, c.ponte, kAgora);
    EXPECT_EQ(r.forma, FormaDoCompositor::compositor) << c.nome;
    EXPECT_EQ(r.anexar, c.anexar) << c.nome;
    EXPECT_EQ(r.audio, c.audio) << c.nome;
    EXPECT_EQ(r.sugerir, c.sugerir) << c.nome;
    EXPECT_EQ(r.atendimento, c.atendimento) << c.nome;
  }
}

TEST(RegrasDoCompositor, AttachmentLimitIsSixteenMebibytesInclusive) {
  const std::pair<std::uint64_t, bool> casos[] = {
      {0, true}, {1, true}, {16'777'215, true}, {16'777'216, true}, {16'777'217, false}, {100'000'000, false}};
  for (const auto& [bytes, cabe] : casos) EXPECT_EQ(zerezi::anexoDentroDoLimite(bytes), cabe) << bytes;
}

TEST(RegrasDoCompositor, RecordingClockReadsMinutesAndTwoDigitSeconds) {
  const std::pair<std::int64_t, const char*> casos[] = {
      {0, "0:00"}, {9, "0:09"}, {59, "0:59"}, {60, "1:00"}, {65, "1:05"}, {600, "10:00"}, {-3, "0:00"}};
  for (const auto& [s, texto] : casos) EXPECT_EQ(zerezi::tempoDaGravacao(s), texto) << s;
}

TEST(RegrasDoCompositor, ANoteMentionsOnlyThosePeopleWhoseMentionStaysInIt) {
  const std::vector<std::pair<std::string, std::string>> mencoes = {
      {"p1", "@Ana Souza"}, {"p2", "@Bia"}, {"p3", "@Caio"}};
  EXPECT_EQ(zerezi::mencoesDaNota(mencoes, "@Bia e @Ana Souza, vejam"), (std::vector<std::string>{"p1", "p2"}))
      << "in the order they were chosen";
  EXPECT_TRUE(zerezi::mencoesDaNota(mencoes, "@Ana, apaguei o resto").empty());
  EXPECT_EQ(zerezi::mencoesDaNota(mencoes, "fale com @Caio"), (std::vector<std::string>{"p3"}));
  EXPECT_TRUE(zerezi::mencoesDaNota({{"p4", ""}}, "qualquer texto").empty()) << "an empty mention matches nothing";
}

TEST(PreviaDoModelo, EachVariableTakesItsTrimmedValueOrStaysWrittenPlain) {
  struct Caso {
    const char* texto;
    std::vector<std::string> valores;
    const char* esperado;
  };
  const Caso casos[] = {
      {"Olá {{1}}, seu pedido {{2}} saiu.", {"  Ana ", "42"}, "Olá Ana, seu pedido 42 saiu."},
      {"Olá {{ 1 }}!", {"Ana"}, "Olá Ana!"},
      {"Olá {{ 1 }}!", {"   "}, "Olá {{1}}!"},
      {"{{1}} e {{1}} de novo", {"x"}, "x e x de novo"},
      {"Sem campo {{3}} aqui", {"a", "b"}, "Sem campo {{3}} aqui"},
      {"Zero {{0}} fica", {"a"}, "Zero {{0}} fica"},
      {"Chaves {{ abertas", {"a"}, "Chaves {{ abertas"},
      {"Sem variáveis", {}, "Sem variáveis"},
      {"{{1}}{{2}}", {"a", ""}, "a{{2}}"},
      {"Valor com chaves {{1}}", {"{{2}}"}, "Valor com chaves {{2}}"},
  };
  for (const Caso& c : casos) EXPECT_EQ(zerezi::previaDoModelo(c.texto, c.valores), c.esperado) << c.texto;
}

} // namespace
} // namespace regras_do_compositor_teste
