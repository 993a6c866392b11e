#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "core/eventos_zerezi/eventos_zerezi.hpp"
#include "core/permissoes/modo_plano.hpp"

using zerezi::EventosZerezi;
using zerezi::EventoZerezi;
using zerezi::TipoEventoZerezi;

namespace {

// What an event keeps of its data: nothing that names file contents, paths,
// output or credentials, and no lists or maps.
TEST(EventoZerezi, KeepsOnlyHarmlessScalarDataUnderCleanKeys) {
  const nlohmann::ordered_json dados{{" path ", "/etc"},
                             {"Nome", "ler_arquivo"},
                             {"tool_output", "x"},
                             {"itens", {1, 2}},
                             {"codigos", 3},
                             {"prompt_id", "p"},
                             {"tokens", 4},
                             {"mapa", {{"a", 1}}},
                             {"ok", false},
                             {"", "vazia"}};
  const EventoZerezi e(TipoEventoZerezi::depoisFerramenta, "c1", dados, "");
  EXPECT_EQ(e.dados(), nlohmann::ordered_json::parse(R"({"nome":"ler_arquivo","codigos":3,"tokens":4,"ok":false})"));
}

TEST(EventoZerezi, CutsTextsAfter160Characters) {
  struct Caso {
    std::string texto;
    std::string esperado;
  } casos[] = {
      {std::string(160, 'a'), std::string(160, 'a')},
      {std::string(161, 'a'), std::string(160, 'a') + "…"},
      // Characters, not bytes.
      {std::string(80, 'a') + [] { std::string s; for (int i = 0; i < 81; ++i) s += "é"; return s; }(),
       std::string(80, 'a') + [] { std::string s; for (int i = 0; i < 80; ++i) s += "é"; return s; }() + "…"},
  };
  for (const auto& c : casos) {
    const EventoZerezi e(TipoEventoZerezi::teste, "c1", {{"nome", c.texto}}, "");
    EXPECT_EQ(e.dados().at("nome"), c.esperado);
  }
}

TEST(EventoZerezi, ItsJsonLeavesEmptyIdsAndDataOut) {
  const auto vazio = EventoZerezi(TipoEventoZerezi::checkpoint, "", nlohmann::ordered_json::object(), "").toJson();
  std::vector<std::string> chaves;
  for (const auto& [k, v] : vazio.items()) chaves.push_back(k);
  EXPECT_EQ(chaves, (std::vector<std::string>{"tipo", "conversa_id", "quando"}));
  EXPECT_EQ(vazio.at("tipo"), "checkpoint");
  EXPECT_EQ(vazio.at("conversa_id"), "");
  EXPECT_TRUE(std::regex_match(vazio.at("quando").get<std::string>(),
                               std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}(\d{3})?Z)")));

  const auto cheio =
      EventoZerezi(TipoEventoZerezi::antesFerramenta, "c1", {{"ferramenta", "ler_arquivo"}}, "proj", "t9").toJson();
  chaves.clear();
  for (const auto& [k, v] : cheio.items()) chaves.push_back(k);
  EXPECT_EQ(chaves, (std::vector<std::string>{"tipo", "conversa_id", "tarefa_id", "projeto_id", "quando", "dados"}));
  EXPECT_EQ(cheio.at("dados").at("ferramenta"), "ler_arquivo");
}

TEST(EventosZerezi, ListenersHearAnEmissionUnlessItRunsInPlanMode) {
  EventosZerezi bus;
  std::vector<std::string> ouvidos;
  const auto id = bus.ouvir([&](const EventoZerezi& e) { ouvidos.push_back(zerezi::nomeDoTipo(e.tipo())); });
  EXPECT_TRUE(base::rodar(bus.emitir(EventoZerezi(TipoEventoZerezi::antesFerramenta, "c1", {}, ""))).empty());
  auto noPlano = [&] { return bus.emitir(EventoZerezi(TipoEventoZerezi::depoisFerramenta, "c1", {}, "")); };
  EXPECT_TRUE(base::rodar(zerezi::ModoPlano::comModo(true, noPlano)).empty());
  bus.pararDeOuvir(id);
  base::rodar(bus.emitir(EventoZerezi(TipoEventoZerezi::teste, "c1", {}, "")));
  EXPECT_EQ(ouvidos, std::vector<std::string>{"antesFerramenta"});
}

} // namespace
