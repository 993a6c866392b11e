// The receipt state of an own message, the short time, the photo grid's
// shape, the background's grid and the typing dots' beat.
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "data/registros/content_part.hpp"
#include "data/registros/message.hpp"
#include "equipe/chat_compartilhado.hpp"
#include "ui/conversa_entre_pessoas/conversa_entre_pessoas.hpp"
#include "ui/conversa_entre_pessoas/grade_de_fotos_da_conversa.hpp"
#include "ui/conversa_entre_pessoas/tique.hpp"
#include "ui/mensagem/cartoes/atividade_da_conversa.hpp"

namespace regras_das_pecas_teste {
namespace {

using nlohmann::json;
using zerezi::EstadoDoTique;

TEST(Tique, ReadRecordsGiveSentDeliveredOrRead) {
  const json leituras = {
      {"ana", {{"vista", 5}, {"entregue", 5}}},
      {"bia", {{"entregue", 5.9}}},           // truncated: delivered up to 5
      {"caio", {{"vista", 7}, {"entregue", 2}}}, // seen counts as received
      {"davi", {{"vista", nullptr}, {"entregue", "7"}}},
      {"eva", 3},
  };
  struct Caso {
    std::int64_t ordem;
    std::vector<std::string> outros;
    EstadoDoTique esperado;
  } casos[] = {
      {5, {}, EstadoDoTique::enviado}, // alone in the room: never more than sent
      {5, {"ana"}, EstadoDoTique::lida},
      {5, {"ana", "bia"}, EstadoDoTique::entregue},
      {6, {"ana", "bia"}, EstadoDoTique::enviado},
      {7, {"caio"}, EstadoDoTique::lida},
      {5, {"ana", "caio"}, EstadoDoTique::lida},
      {5, {"bia", "caio"}, EstadoDoTique::entregue},
      {1, {"davi"}, EstadoDoTique::enviado},    // null and text marks count as 0
      {1, {"eva"}, EstadoDoTique::enviado},     // a record that is no map
      {1, {"ninguem"}, EstadoDoTique::enviado}, // no record at all
  };
  for (const auto& c : casos) {
    std::string quem;
    for (const auto& o : c.outros) quem += o + " ";
    EXPECT_EQ(zerezi::tiqueDaMensagem(leituras, c.ordem, c.outros), c.esperado) << c.ordem << " " << quem;
  }
  EXPECT_EQ(zerezi::tiqueDaMensagem(json(), 1, {"ana"}), EstadoDoTique::enviado) << "a room without a read map";
}

TEST(Tique, ReadingCatchesUpWhenTheLastPersonSeesIt) {
  json leituras = {{"ana", {{"vista", 4}}}, {"bia", {{"entregue", 4}}}};
  EXPECT_EQ(zerezi::tiqueDaMensagem(leituras, 4, {"ana", "bia"}), EstadoDoTique::entregue);
  leituras["bia"]["vista"] = 4;
  EXPECT_EQ(zerezi::tiqueDaMensagem(leituras, 4, {"ana", "bia"}), EstadoDoTique::lida);
}

zerezi::Message mensagem(const json& autor, const std::string& status = "completed") {
  zerezi::Message m("m1", "sala_s1", "user", {zerezi::ContentPart::text("oi")}, 1, 1);
  m.status = status;
  if (!autor.is_null()) m.definirAutor(nlohmann::ordered_json::parse(autor.dump()));
  return m;
}

TEST(Tique, ASharedChatMessageFromFailureToRead) {
  zerezi::EstadoDaConversaDeTodos sala;
  // Numeric ids count as text; the signed-in person and the AI are left out.
  sala.sala = {{"pessoas", json::array({{{"id", "eu"}}, {{"id", 42}}, {{"id", "ia"}}, "solto"})}};
  sala.leituras = {{"42", {{"vista", 3}}}, {"eu", {{"vista", 0}}}, {"ia", {{"vista", 0}}}};
  const json aceita = {{"id", "eu"}, {"sid", "srv-1"}, {"ordem", 3}};
  struct Caso {
    const char* nome;
    zerezi::Message m;
    const zerezi::EstadoDaConversaDeTodos* estado;
    EstadoDoTique esperado;
  } casos[] = {
      {"failed even with a server id", mensagem(aceita, "failed"), &sala, EstadoDoTique::falhou},
      {"no author record", mensagem(json()), &sala, EstadoDoTique::enviando},
      {"no server id, whatever was read", mensagem({{"id", "eu"}, {"sid", ""}, {"ordem", 3}}), &sala,
       EstadoDoTique::enviando},
      {"no room state", mensagem(aceita), nullptr, EstadoDoTique::enviado},
      {"no order yet", mensagem({{"id", "eu"}, {"sid", "srv-1"}}), &sala, EstadoDoTique::enviado},
      {"seen by the only other person", mensagem(aceita), &sala, EstadoDoTique::lida},
      {"a later message", mensagem({{"id", "eu"}, {"sid", "srv-2"}, {"ordem", 4}}), &sala, EstadoDoTique::enviado},
  };
  for (const auto& c : casos) EXPECT_EQ(zerezi::tiqueDoCompartilhado(c.estado, "eu", c.m), c.esperado) << c.nome;
  // Someone else signed in reads the first person as one of the others.
  EXPECT_EQ(zerezi::tiqueDoCompartilhado(&sala, "42", mensagem(aceita)), EstadoDoTique::enviado);
}

TEST(Tique, ShortTimeIsLocalHoursAndMinutes) {
  std::tm d{};
  d.tm_year = 2026 - 1900;
  d.tm_mon = 2;
  d.tm_mday = 14;
  d.tm_hour = 9;
  d.tm_min = 5;
  d.tm_isdst = -1;
  const std::int64_t nove = std::int64_t(std::mktime(&d));
  EXPECT_EQ(zerezi::horaCurta(nove), "09:05");
  EXPECT_EQ(zerezi::horaCurta(nove + 15 * 3600), "00:05");
  EXPECT_EQ(zerezi::horaCurta(0), "");
  EXPECT_EQ(zerezi::horaCurta(-5), "");
}

TEST(GradeDeFotos, OnePhotoStandsAloneMoreFillTwoColumns) {
  struct Caso {
    int n, colunas, linhas;
  } casos[] = {{0, 0, 0}, {1, 0, 0}, {2, 2, 1}, {3, 2, 2}, {5, 2, 3}};
  for (const auto& c : casos) {
    const auto f = zerezi::formaDaGrade(c.n);
    EXPECT_EQ(f.colunas, c.colunas) << c.n;
    EXPECT_EQ(f.linhas, c.linhas) << c.n;
  }
  // Two square cells and the 3 px between them fill the 300 px.
  const auto f = zerezi::formaDaGrade(4);
  EXPECT_EQ(2 * f.lado + 3, 299);
}

TEST(FundoDaConversa, TheGridStartsAt12AndRepeatsEvery44) {
  const auto pontos = zerezi::pontosDoFundo(100, 57);
  std::vector<std::pair<int, int>> xy;
  for (const auto& p : pontos) xy.emplace_back(p.x, p.y);
  EXPECT_EQ(xy, (std::vector<std::pair<int, int>>{{12, 12}, {56, 12}, {12, 56}, {56, 56}}));
  EXPECT_TRUE(zerezi::pontosDoFundo(12, 300).empty()) << "a point on the edge is outside";
}

TEST(PontosDaConversa, EachDotTrailsTheOneBefore) {
  // At the start the first dot is halfway, the later ones further down.
  EXPECT_NEAR(zerezi::opacidadeDoPonto(0, 0), 0.35 + 0.65 * 0.5, 1e-9);
  EXPECT_GT(zerezi::opacidadeDoPonto(0, 0), zerezi::opacidadeDoPonto(1, 0));
  // Brightest a quarter into the cycle, and the cycle closes on itself.
  EXPECT_NEAR(zerezi::opacidadeDoPonto(0, 0.25), 1.0, 1e-9);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(zerezi::opacidadeDoPonto(i, 0), zerezi::opacidadeDoPonto(i, 1), 1e-9);
    for (double t = 0; t <= 1; t += 0.05) {
      EXPECT_GE(zerezi::opacidadeDoPonto(i, t), 0.35 - 1e-9);
      EXPECT_LE(zerezi::opacidadeDoPonto(i, t), 1.0 + 1e-9);
    }
  }
}

} // namespace
} // namespace regras_das_pecas_teste
