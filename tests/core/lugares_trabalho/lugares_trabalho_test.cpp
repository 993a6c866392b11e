#include "core/lugares_trabalho/lugares_trabalho.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/projetos/diario_de_conexoes.hpp"

namespace zerezi {
namespace {

using nlohmann::json;

json sala(std::string id, json extra = json::object()) {
  json e = {{"tipo", "ia"}, {"onde", "pc"}, {"id", std::move(id)}, {"host_id", "h1"}, {"equipe_id", "e1"}};
  e.update(extra);
  return e;
}

const std::string kId1(32, 'a');
const std::string kId2 = std::string(31, 'b') + "9";

TEST(SalasNoPcAutorizadas, KeepsOnlyAuthorisedAiRoomsOnceInReplyOrder) {
  const json resposta = {{"conversas", json::array({
                                           sala(kId1, {{"nome", "Sala A"}, {"host_nome", "Ana"}, {"atividade", 70.9}}),
                                           sala(std::string(31, 'a') + "A"),          // upper case id
                                           sala(std::string(31, 'c')),                // too short
                                           sala(kId2, {{"arquivada_sala", true}}),
                                           sala(kId2, {{"arquivada", true}}),
                                           sala(kId2, {{"tipo", "humana"}}),
                                           sala(kId2, {{"onde", "nuvem"}}),
                                           sala(kId2, {{"host_id", ""}}),
                                           sala(kId2, {{"equipe_id", 7}}),
                                           "não é objeto",
                                           sala(kId1, {{"nome", "repetida"}}),
                                           sala(kId2, {{"nome", 42}, {"criada_em", 33}, {"arquivada", false}}),
                                       })}};
  const auto salas = salasNoPcAutorizadas(resposta);
  ASSERT_EQ(salas.size(), 2u);
  EXPECT_EQ(salas[0].id, kId1);
  EXPECT_EQ(salas[0].nome, "Sala A");
  EXPECT_EQ(salas[0].hostNome, "Ana");
  EXPECT_EQ(salas[0].atividade, 70);
  EXPECT_EQ(salas[0].lugarId(), "equipe-pc:e1:h1");
  EXPECT_EQ(salas[1].id, kId2);
  EXPECT_EQ(salas[1].nome, "42");
  EXPECT_EQ(salas[1].hostNome, "");
  EXPECT_EQ(salas[1].atividade, 33); // created time stands in for activity
}

TEST(SalasNoPcAutorizadas, ARoomWithoutTimesIsAtZeroAndABadTimeFailsTheListing) {
  EXPECT_EQ(salasNoPcAutorizadas({{"conversas", {sala(kId1)}}}).at(0).atividade, 0);
  EXPECT_TRUE(salasNoPcAutorizadas({{"conversas", "x"}}).empty());
  EXPECT_TRUE(salasNoPcAutorizadas(json::array()).empty());
  EXPECT_THROW(salasNoPcAutorizadas({{"conversas", {sala(kId1, {{"atividade", "ontem"}})}}}), std::invalid_argument);
  EXPECT_THROW(salasNoPcAutorizadas({{"conversas", {sala(kId1, {{"criada_em", "ontem"}})}}}), std::invalid_argument);
  // A good activity means the creation time is never read.
  EXPECT_EQ(salasNoPcAutorizadas({{"conversas", {sala(kId1, {{"atividade", 5}, {"criada_em", "x"}})}}}).at(0).atividade,
            5);
}

TEST(SessaoSshDoDestino, MatchesHostLooselyAndUserAndPortExactly) {
  const json base = {{"conexao_id", "c1"}, {"host", "  Servidor.Example.ORG "}, {"usuario", "bob"}, {"porta", 22}};
  auto com = [&](const char* chave, json valor) {
    json s = base;
    s[chave] = std::move(valor);
    return s;
  };
  struct Caso {
    const char* nome;
    json sessao;
    bool casa;
  } casos[] = {
      {"as is", base, true},
      {"port as a whole float", com("porta", 22.0), true},
      {"port as text", com("porta", "22"), false},
      {"other port", com("porta", 2222), false},
      {"user in other case", com("usuario", "Bob"), false},
      {"blank connection id", com("conexao_id", "   "), false},
      {"numeric connection id", com("conexao_id", 5), false},
      {"other host", com("host", "outro.example.org"), false},
      {"host not text", com("host", 1), false},
  };
  for (const auto& c : casos)
    EXPECT_EQ(sessaoSshDoDestino(c.sessao, "servidor.example.org", 22, "bob"), c.casa) << c.nome;
  EXPECT_FALSE(sessaoSshDoDestino(json::array(), "servidor.example.org", 22, "bob"));
}

LugarDeTrabalho lugar(std::string id, std::string titulo, TipoDeLugar tipo, EstadoDoLugar estado = EstadoDoLugar::desconhecido,
                      std::optional<std::int64_t> atividade = std::nullopt, std::string dono = {}) {
  LugarDeTrabalho l;
  l.id = std::move(id);
  l.titulo = std::move(titulo);
  l.tipo = tipo;
  l.estado = estado;
  l.ultimaAtividade = atividade;
  l.dono = std::move(dono);
  return l;
}

std::vector<std::string> ids(const std::vector<LugarDeTrabalho>& lugares) {
  std::vector<std::string> r;
  for (const auto& l : lugares) r.push_back(l.id);
  return r;
}

class FiltrarLugares : public ::testing::Test {
protected:
  std::vector<LugarDeTrabalho> lugares = {
      lugar("projeto:b", "beta", TipoDeLugar::projeto, EstadoDoLugar::desconhecido, 300),
      lugar("pasta:Notas", "Notas", TipoDeLugar::pasta, EstadoDoLugar::desconhecido, 100),
      lugar("projeto:s", "Alfa", TipoDeLugar::ssh, EstadoDoLugar::conectado, 200, "Nuvem"),
      lugar("equipe-pc:e:h", "PC da Ana", TipoDeLugar::compartilhada, EstadoDoLugar::erro, std::nullopt, "Notebook-Ana"),
      lugar("projeto:a2", "alfa", TipoDeLugar::projeto),
      lugar("projeto:a1", "ALFA", TipoDeLugar::projeto),
  };
};

TEST_F(FiltrarLugares, TabsKindsAndStatesSelectTheirPlaces) {
  using E = EstadoDoLugar;
  using T = TipoDeLugar;
  struct Caso {
    AbaDeLugares aba;
    std::optional<E> estado;
    std::optional<T> tipo;
    std::vector<std::string> esperado;
  } casos[] = {
      {AbaDeLugares::todas, {}, {}, {"projeto:a1", "projeto:a2", "projeto:s", "projeto:b", "pasta:Notas", "equipe-pc:e:h"}},
      {AbaDeLugares::projetos, {}, {}, {"projeto:a1", "projeto:a2", "projeto:b"}},
      {AbaDeLugares::pastas, {}, {}, {"projeto:a1", "projeto:a2", "projeto:b", "pasta:Notas"}},
      {AbaDeLugares::pastas, {}, T::projeto, {"projeto:a1", "projeto:a2", "projeto:b"}},
      {AbaDeLugares::ssh, {}, {}, {"projeto:s"}},
      {AbaDeLugares::ssh, {}, T::pasta, {}},
      {AbaDeLugares::compartilhadas, {}, {}, {"equipe-pc:e:h"}},
      {AbaDeLugares::todas, E::conectado, {}, {"projeto:s"}},
      {AbaDeLugares::todas, E::erro, T::ssh, {}},
  };
  for (const auto& c : casos) {
    const auto r = filtrarLugares(lugares, {.aba = c.aba, .estado = c.estado, .tipo = c.tipo});
    EXPECT_EQ(ids(r), c.esperado) << static_cast<int>(c.aba);
  }
  EXPECT_EQ(lugares.front().id, "projeto:b"); // the input keeps its order
}

TEST_F(FiltrarLugares, SearchLooksAtTitleDetailAndOwnerInAnyCase) {
  lugares[1].detalhe = "Conversas sem projeto";
  struct Caso {
    const char* busca;
    std::vector<std::string> esperado;
  } casos[] = {
      {"  NOTEBOOK-ana ", {"equipe-pc:e:h"}},
      {"sem PROJETO", {"pasta:Notas"}},
      {"nuvem", {"projeto:s"}},
      {"alfa", {"projeto:a1", "projeto:a2", "projeto:s"}},
      {"   ", {"projeto:a1", "projeto:a2", "projeto:s", "projeto:b", "pasta:Notas", "equipe-pc:e:h"}},
      {"nada disso", {}},
  };
  for (const auto& c : casos) EXPECT_EQ(ids(filtrarLugares(lugares, {.busca = c.busca})), c.esperado) << c.busca;
}

TEST_F(FiltrarLugares, RecentFirstPutsNewestActivityAheadAndTiesByTitleThenId) {
  const auto r = filtrarLugares(lugares, {.recentes = true});
  EXPECT_EQ(ids(r), (std::vector<std::string>{"projeto:b", "projeto:s", "pasta:Notas", "projeto:a1", "projeto:a2",
                                               "equipe-pc:e:h"}));
}

TEST(DiagnosticoDoLugar, CarriesKindsCountsAndAtMostFiftyEventsButNoNames) {
  LugarDeTrabalho l;
  l.id = "projeto:segredo";
  l.titulo = "Servidor secreto";
  l.detalhe = "bob@segredo.example:22";
  l.dono = "Notebook-da-Ana";
  l.tipo = TipoDeLugar::ssh;
  l.estado = EstadoDoLugar::erro;
  l.conversas = 3;
  l.tarefas = 1;
  std::vector<RegistroDeConexao> registros;
  const std::string destino = destinoSsh("bob", "segredo.example", 22);
  registros.push_back({destino, EventoDeConexao::erro, 1766154600123, FalhaDeConexao::autenticacao, {}, {}});
  registros.push_back({destino, EventoDeConexao::comando, 5, {}, 1500, 2});
  for (int i = 0; i < 78; ++i) registros.push_back({destino, EventoDeConexao::conectou, 0, {}, {}, {}});

  const auto texto = diagnosticoDoLugar(l, registros);
  const auto j = nlohmann::ordered_json::parse(texto);
  EXPECT_EQ(texto.substr(0, texto.find("\"eventos\"")),
            R"({"formato":"zerezi-conexoes-v1","tipo":"ssh","estado":"erro","conversas":3,"tarefas":1,)");
  ASSERT_EQ(j["eventos"].size(), 50u);
  EXPECT_EQ(j["eventos"][0].dump(), R"({"evento":"erro","em":"2025-12-19T14:30:00.123Z","falha":"autenticacao"})");
  EXPECT_EQ(j["eventos"][1].dump(), R"({"evento":"comando","em":"1970-01-01T00:00:00.005Z","duracao_ms":1500,"codigo":2})");
  for (const char* segredo : {"segredo", "bob", "Ana", "Servidor"})
    EXPECT_EQ(texto.find(segredo), std::string::npos) << segredo;
}

} // namespace
} // namespace zerezi
