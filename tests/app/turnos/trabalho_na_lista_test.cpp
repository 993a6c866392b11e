#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "app/estado/familias/trabalho_em_segundo_plano.hpp"
#include "core/missoes/missoes_longas.hpp"
#include "core/tarefas/status_das_conversas.hpp"
#include "core/tarefas/tarefas.hpp"
#include "tests/app/turnos/apoio_turnos.hpp"
#include "tests/comum/arquivos.hpp"

using nlohmann::ordered_json;
using zerezi::EstadoTarefa;
using zerezi::MissoesLongas;
using zerezi::Tarefa;
using zerezi::Tarefas;
using zerezi::TrabalhoNaLista;

namespace {

struct TrabalhoNaListaDoEstado : teste::TurnosTeste {
  void SetUp() override {
    TurnosTeste::SetUp();
    for (const char* titulo : {"A", "B", "C", "D"}) ids.push_back(gravarConversa(titulo, 1000).id());
    // The signed-in account sees its own conversations only.
    Tarefas::instance().visivel = [this](const std::string& id) {
      return std::find(ids.begin(), ids.end(), id) != ids.end();
    };
  }
  void TearDown() override {
    Tarefas::instance().visivel = nullptr;
    std::erase_if(Tarefas::instance().lista, [&](const Tarefa& t) { return t.id.rfind("lista-", 0) == 0; });
    std::filesystem::remove(MissoesLongas::instance().caminhoDoArquivo());
    base::rodar(MissoesLongas::instance().carregar());
    TurnosTeste::TearDown();
  }
  void tarefa(const std::string& id, const std::string& conversa, EstadoTarefa estadoDaTarefa, std::int64_t criada,
              std::optional<int> codigo = std::nullopt) {
    Tarefa t;
    t.id = "lista-" + id;
    t.conversaId = conversa;
    t.estado = estadoDaTarefa;
    t.criadaEm = criada;
    t.codigoSaida = codigo;
    Tarefas::instance().lista.push_back(t);
  }
  void missao(const std::string& conversa, const std::string& estadoDaMissao) {
    missoes.push_back({{"id", "ml-" + conversa}, {"conversa_id", conversa}, {"estado", estadoDaMissao}});
    const ordered_json arquivo = {{"versao", 2}, {"missoes", missoes}, {"regressoes", ordered_json::array()}};
    teste::escreverArquivo(MissoesLongas::instance().caminhoDoArquivo(), arquivo.dump());
    base::rodar(MissoesLongas::instance().carregar());
  }
  std::vector<std::string> ids;
  ordered_json missoes = ordered_json::array();
};

} // namespace

TEST_F(TrabalhoNaListaDoEstado, RunningWinsAndOtherwiseTheNewestEndedTaskDecides) {
  // A: running beside an older failure. B: newest ended with code 2 over an
  // older failure. C: newest failed over an older success.
  tarefa("a-velha", ids[0], EstadoTarefa::falhou, 10);
  tarefa("a-nova", ids[0], EstadoTarefa::rodando, 20);
  tarefa("b-velha", ids[1], EstadoTarefa::falhou, 10);
  tarefa("b-nova", ids[1], EstadoTarefa::terminou, 20, 2);
  tarefa("c-velha", ids[2], EstadoTarefa::terminou, 10, 0);
  tarefa("c-nova", ids[2], EstadoTarefa::falhou, 20);
  tarefa("alheia", "conversa-de-outra-conta", EstadoTarefa::rodando, 20);
  // D: a mission waiting for a new instruction runs nothing but needs the person.
  missao(ids[3], "aguardandoContinuacao");
  // Tasks other tests left in the process's registry belong to other conversations.
  auto desta = [&] {
    auto r = trabalhoEmSegundoPlano(*estado).trabalhoDeTarefasNaLista();
    std::erase_if(r, [&](const auto& par) { return std::find(ids.begin(), ids.end(), par.first) == ids.end(); });
    return r;
  };
  EXPECT_EQ(desta(), (std::map<std::string, TrabalhoNaLista>{{ids[0], TrabalhoNaLista::rodando},
                                                                                 {ids[1], TrabalhoNaLista::parado},
                                                                                 {ids[2], TrabalhoNaLista::falhou}}));
  EXPECT_FALSE(trabalhoEmSegundoPlano(*estado).trabalhoDeTarefasNaLista().count("conversa-de-outra-conta"));
  auto precisam = [&] {
    auto r = zerezi::conversasQuePrecisamDeVoce();
    std::erase_if(r, [&](const std::string& id) { return std::find(ids.begin(), ids.end(), id) == ids.end(); });
    return r;
  };
  EXPECT_EQ(precisam(), std::set<std::string>{ids[3]});

  // A mission in progress makes its conversation run.
  missao(ids[1], "aguardandoTarefa");
  EXPECT_EQ(desta().at(ids[1]), TrabalhoNaLista::rodando);
  missao(ids[2], "pausada");
  EXPECT_EQ(precisam(), (std::set<std::string>{ids[2], ids[3]}));
}
