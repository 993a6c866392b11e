// A companion's conversation runs its tools inside the folders given to the
// companion on this computer; any other conversation runs them without that fence.
#include <gtest/gtest.h>

#include <string>

#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/operacoes_da_biblioteca.hpp"
#include "core/projetos/projetos.hpp"
#include "dazudirs/dazudirs_estado.hpp"
#include "tests/app/ferramentas_do_turno/apoio_ferramentas.hpp"

namespace teste {
namespace {

using zerezi::ChamadaDeFerramenta;
using zerezi::PedidoFerramenta;
using zerezi::RespostaFerramenta;

class CercaDaDazudirNoTurno : public FerramentasTeste {
protected:
  // A coding conversation in a project: the turn offers the file tools.
  void SetUp() override {
    FerramentasTeste::SetUp();
    zerezi::Projetos::instance().usar(*store);
    zerezi::Projeto p;
    p.nome = "proj";
    p.caminho = raiz_ + "/a";
    base::rodar(zerezi::Projetos::instance().abrir(p));
    conversa.projeto = "proj";
    conversa.codigo = true;
    base::rodar(db->upsertConversation(conversa));
  }
  void TearDown() override {
    auto& motor = zerezi::DazudirsEstado::instance();
    motor.dazudirs = {};
    motor.conversas.clear();
    motor.pastas.clear();
    zerezi::Projetos::instance().usar(*store);
    FerramentasTeste::TearDown();
  }

  // How often one turn's read of the project's file reached the tool.
  int leiturasDoProjeto() {
    int vezes = 0;
    registrar("ler_arquivo", [&](PedidoFerramenta, ChamadaDeFerramenta) -> base::Tarefa<RespostaFerramenta> {
      ++vezes;
      co_return ok("lido");
    });
    base::rodar(
        operacoesDaBiblioteca(*estado).openConversation(conversa.id(), {.notify = false, .persistirComoAtiva = false}));
    roteiro({chamadas({{"l1", "ler_arquivo", {{"caminho", "x.txt"}}}}), resposta({"Feito."})});
    EXPECT_EQ(base::rodar(motorDeTurnos(*estado).send("Leia x.txt", {})), zerezi::ResultadoEnvio::enviado);
    esperarAte([&] { return !algoAndando(); }, std::chrono::milliseconds(3000));
    return vezes;
  }
};

TEST_F(CercaDaDazudirNoTurno, AConversationOfNoCompanionReadsItsProject) { EXPECT_EQ(leiturasDoProjeto(), 1); }

TEST_F(CercaDaDazudirNoTurno, TheCompanionsConversationCannotReachOutsideItsFolders) {
  auto& motor = zerezi::DazudirsEstado::instance();
  zerezi::Dazudir ana;
  ana.id = "d1";
  ana.nome = "Ana";
  motor.dazudirs = {ana};
  motor.conversas["d1"] = conversa.id();
  motor.pastas["d1"] = {raiz_ + "/docs"};
  EXPECT_EQ(leiturasDoProjeto(), 0);
  ASSERT_EQ(provedor.pedidos().size(), 2u);
  EXPECT_NE(provedor.pedidos()[1].corpo.find("files_permission_denied"), std::string::npos);
}

} // namespace
} // namespace teste
