// After a restart: a routine's task that ended while the app was closed is
// finalised, an interrupted one is resumed, and a refused resume puts
// everything back.
#include <map>

#include "core/registro_da_tarefa/tarefa.hpp"
#include "core/tarefas/tarefas.hpp"
#include "tests/dazudirs/rotinas/apoio_rotinas.hpp"

namespace {

using namespace teste_rotinas;

class RecuperacaoDasRotinas : public RotinasTeste {
protected:
  void SetUp() override {
    RotinasTeste::SetUp();
    auto& t = Tarefas::instance();
    t.definirRaizParaTestes(pasta_.string());
    t.visivel = [](const std::string&) { return true; };
    t.retomarTrabalhador = [this](Tarefa) -> base::Tarefa<bool> {
      ++pedidosDeRetomada_;
      if (falhaDaRetomada_) throw std::runtime_error("o trabalhador não respondeu");
      co_return retomar_;
    };
    auto& g = RotinasNoPc::ganchos();
    g.estadoSegundoPlano = [this](std::string id) -> base::Tarefa<std::optional<std::string>> {
      auto it = filhas_.find(id);
      if (it == filhas_.end()) co_return std::nullopt;
      co_return it->second;
    };
    g.definirEstadoSegundoPlano = [this](std::string id, std::string estado) -> base::Tarefa<void> {
      filhas_[id] = std::move(estado);
      co_return;
    };
    d_ = companheira("Resuma o dia", 0);
    DazudirsEstado::instance().dazudirs = {d_};
  }
  void TearDown() override {
    teste::esvaziar();
    auto& t = Tarefas::instance();
    t.lista.clear();
    t.visivel = nullptr;
    t.retomarTrabalhador = nullptr;
    t.definirRaizParaTestes("");
    RotinasTeste::TearDown();
  }
  void guardar(std::string id, EstadoTarefa estado) {
    Tarefa x;
    x.id = id;
    x.agente = true;
    x.estado = estado;
    x.conversaId = "conversa-dz1";
    x.conversaFilhaId = id;
    Tarefas::instance().lista.push_back(x);
    Automacao a = automacaoDoResumo("dazudir:dz1:resumo", id);
    a.ultimoEstado = "interrompida"; // as the store reads a run under way at start
    Automacoes::instance().incluirParaTestes(a);
  }
  EstadoTarefa estadoDe(const std::string& id) { return Tarefas::instance().porId(id)->estado; }

  Dazudir d_;
  std::map<std::string, std::string> filhas_;
  bool retomar_ = true;
  bool falhaDaRetomada_ = false;
  int pedidosDeRetomada_ = 0;
};

TEST_F(RecuperacaoDasRotinas, ATaskThatEndedWhileClosedIsFinalisedOnce) {
  guardar("t1", EstadoTarefa::terminou);
  base::rodar(RotinasNoPc::recuperar(d_));
  EXPECT_EQ(Automacoes::instance().porId("dazudir:dz1:resumo")->ultimoEstado, "terminou");
  ASSERT_EQ(atividades_.size(), 1u);
  base::rodar(RotinasNoPc::recuperar(d_));
  EXPECT_EQ(atividades_.size(), 1u) << "its end is recorded: nothing more to do";
  EXPECT_EQ(pedidosDeRetomada_, 0);
}

TEST_F(RecuperacaoDasRotinas, AnInterruptedTaskResumesAndARefusedResumePutsItBack) {
  struct Caso {
    const char* oque;
    bool retomar;
    bool falhar;
    const char* erro; // none when it resumes
  };
  const Caso casos[] = {
      {"resumed", true, false, nullptr},
      {"refused", false, false, "dazudir_recovery_pending"},
      {"failed", false, true, "o trabalhador não respondeu"},
  };
  for (const auto& c : casos) {
    Automacoes::instance().esvaziarParaTestes();
    Tarefas::instance().lista.clear();
    guardar("t1", EstadoTarefa::parada);
    filhas_ = {{"t1", "interrompida"}};
    retomar_ = c.retomar;
    falhaDaRetomada_ = c.falhar;
    std::string erro;
    try {
      base::rodar(RotinasNoPc::recuperar(d_));
    } catch (const std::exception& e) {
      erro = e.what();
    }
    const auto a = Automacoes::instance().porId("dazudir:dz1:resumo");
    if (!c.erro) {
      EXPECT_EQ(erro, "") << c.oque;
      EXPECT_EQ(estadoDe("t1"), EstadoTarefa::rodando) << c.oque;
      EXPECT_EQ(filhas_["t1"], "pausada") << c.oque;
      EXPECT_TRUE(a->executando) << c.oque;
      EXPECT_EQ(a->ultimoEstado, "rodando") << c.oque;
    } else {
      EXPECT_EQ(erro, c.erro) << c.oque;
      EXPECT_EQ(estadoDe("t1"), EstadoTarefa::parada) << c.oque;
      EXPECT_EQ(filhas_["t1"], "interrompida") << c.oque;
      EXPECT_FALSE(a->executando) << c.oque;
    }
  }
}

TEST_F(RecuperacaoDasRotinas, NothingIsTouchedForAPausedCompanionAnotherConversationOrAStoppedChild) {
  struct Caso {
    const char* oque;
    std::function<void()> preparar;
  };
  const Caso casos[] = {
      {"paused companion", [&] { d_.estado = "pausada"; }},
      {"switched-off routine", [&] { d_.rotinas[0].ativa = false; }},
      {"task of another conversation", [&] { Tarefas::instance().lista[0].conversaId = "outra"; }},
      {"child not interrupted", [&] { filhas_["t1"] = "cancelada"; }},
      {"child gone", [&] { filhas_.clear(); }},
  };
  for (const auto& c : casos) {
    Automacoes::instance().esvaziarParaTestes();
    Tarefas::instance().lista.clear();
    d_ = companheira("Resuma o dia", 0);
    guardar("t1", EstadoTarefa::parada);
    filhas_ = {{"t1", "interrompida"}};
    c.preparar();
    base::rodar(RotinasNoPc::recuperar(d_));
    EXPECT_EQ(pedidosDeRetomada_, 0) << c.oque;
    EXPECT_EQ(estadoDe("t1"), EstadoTarefa::parada) << c.oque;
  }
}

} // namespace
