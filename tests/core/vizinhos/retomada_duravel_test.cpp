#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/memoria_projeto/retomada_duravel.hpp"
#include "data/registros/message.hpp"

using nlohmann::ordered_json;
using zerezi::ExecucaoDaTarefa;
using zerezi::Message;
namespace rd = zerezi::retomada_duravel;

namespace {

Message mensagem(std::string role, std::string status, std::optional<std::string> execucao = std::nullopt) {
  Message m("m1", "c1", std::move(role), {}, 10, 20);
  m.status = std::move(status);
  if (execucao) m.execucao = ExecucaoDaTarefa::fromJson(*execucao);
  return m;
}

} // namespace

TEST(PrepararInterrupcao, OnlyAStreamingAssistantMessageChanges) {
  using Par = std::pair<const char*, const char*>;
  for (auto [role, status] : {Par{"assistant", "completed"}, Par{"user", "streaming"}, Par{"assistant", "queued"}}) {
    Message m = mensagem(role, status);
    Message antes = m;
    EXPECT_FALSE(rd::prepararInterrupcao(m, 99));
    EXPECT_EQ(m, antes) << role << " " << status;
  }
  Message m = mensagem("assistant", "streaming");
  EXPECT_TRUE(rd::prepararInterrupcao(m, 99));
  EXPECT_EQ(m.status, "blocked");
  EXPECT_EQ(m.error, "execucao_interrompida: o aplicativo fechou antes da confirmação final");
  EXPECT_EQ(m.updatedAt, 99);
  EXPECT_FALSE(m.execucao);
}

TEST(PrepararInterrupcao, RunningJournalEntriesBecomeUncertainAndNameTheSafePoint) {
  ordered_json exec = {
      {"etapa", "executando"},
      {"pedido", "arrumar o teste"},
      {"diario",
       {{{"id", "a"}, {"rotulo", "Lendo main.cpp"}, {"estado", "concluida"}, {"ok", true}},
        {{"id", "b"}, {"rotulo", "Editando main.cpp"}, {"estado", "iniciada"}},
        {{"id", "c"}, {"rotulo", "Rodando testes"}, {"estado", "concluida"}, {"ok", true}}}},
  };
  Message m = mensagem("assistant", "streaming", exec.dump());
  ASSERT_TRUE(m.execucao);
  ASSERT_TRUE(rd::prepararInterrupcao(m, 1234));
  ASSERT_TRUE(m.execucao);
  ordered_json j = m.execucao->toJson();
  EXPECT_EQ(j["etapa"], "interrompida");
  EXPECT_EQ(j["retomada_disponivel"], true);
  EXPECT_EQ(j["atualizada_em"], 1234);
  EXPECT_EQ(j["pedido"], "arrumar o teste");
  EXPECT_EQ(j["diario"][1]["estado"], "incerta");
  EXPECT_EQ(j["diario"][1]["concluiu_em"], 1234);
  EXPECT_EQ(j["diario"][0]["estado"], "concluida");
  const std::string ponto =
      "A última ação (Editando main.cpp) não confirmou o resultado. A retomada vai primeiro conferir o estado atual "
      "e não repetirá essa mesma chamada.";
  EXPECT_EQ(j["ponto_seguro"], ponto);
  EXPECT_EQ(j["pendencias"], ordered_json::array({ponto}));
}

TEST(PontoSeguro, LastConfirmedEntryElseNone) {
  ordered_json confirmado = {{"diario",
                              {{{"rotulo", "Lendo"}, {"estado", "concluida"}, {"ok", true}},
                               {{"rotulo", "Falhou"}, {"estado", "falhou"}, {"ok", false}}}}};
  EXPECT_EQ(rd::descreverPontoSeguro(confirmado), "Último ponto confirmado: Lendo. A retomada continua depois dele.");
  EXPECT_EQ(rd::descreverPontoSeguro(ordered_json::object()),
            "Nenhuma ferramenta confirmou resultado. A retomada reavalia a tarefa desde o estado atual do projeto.");
  // An entry without `estado` counts as uncertain; without `rotulo` it shows the tool.
  ordered_json semEstado = {{"diario", {{{"ferramenta", "editar_arquivo"}}}}};
  EXPECT_EQ(rd::descreverPontoSeguro(semEstado),
            "A última ação (editar_arquivo) não confirmou o resultado. A retomada vai primeiro conferir o estado atual "
            "e não repetirá essa mesma chamada.");
}
