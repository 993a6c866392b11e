// A routine's run is a worker of the companion's conversation: its tools
// stay inside the companion's folders, as a prompt typed in that
// conversation does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ciclo_de_vida/boot_privado.hpp"
#include "core/projetos/projetos.hpp"
#include "core/tarefas/tarefas.hpp"
#include "dazudirs/dazudirs_estado.hpp"
#include "tests/app/ferramentas_do_turno/apoio_ferramentas.hpp"

namespace {

using namespace zerezi;

class CercaDoTrabalhador : public teste::FerramentasTeste {
protected:
  // A coding conversation in a project: its turns, and its workers', offer the file tools.
  void SetUp() override {
    FerramentasTeste::SetUp();
    boot::darGanchosDeTrabalhadores(*estado);
    Projetos::instance().usar(*store);
    Projeto p;
    p.nome = "proj";
    p.caminho = raiz_ + "/a";
    base::rodar(Projetos::instance().abrir(p));
    conversa.projeto = "proj";
    conversa.codigo = true;
    base::rodar(db->upsertConversation(conversa));
  }
  void TearDown() override {
    auto& t = Tarefas::instance();
    for (const auto& x : std::vector<Tarefa>(t.lista))
      if (x.ativa()) base::rodar(t.parar(x.id));
    auto& motor = DazudirsEstado::instance();
    motor.dazudirs = {};
    motor.conversas.clear();
    motor.pastas.clear();
    Projetos::instance().usar(*store);
    FerramentasTeste::TearDown();
    t.lista.clear();
    t.executarTrabalhador = nullptr;
    t.orientarTrabalhador = nullptr;
    t.retomarTrabalhador = nullptr;
    t.pausarTrabalhador = nullptr;
    t.cancelarTrabalhador = nullptr;
    t.fotografarDelegacao = nullptr;
  }

  // How often the worker's read of the project's file reached the tool.
  int leiturasDoTrabalhador() {
    int vezes = 0;
    registrar("ler_arquivo", [&](PedidoFerramenta, ChamadaDeFerramenta) -> base::Tarefa<RespostaFerramenta> {
      ++vezes;
      co_return ok("lido");
    });
    roteiro({chamadas({{"l1", "ler_arquivo", {{"caminho", "x.txt"}}}}), resposta({"Feito."})});
    const Tarefa w = base::rodar(
        Tarefas::instance().iniciarTrabalhador(conversa.id(), "Leia x.txt", "Resumo do dia", "", 0, {}, ""));
    EXPECT_TRUE(
        teste::esperarAte([&] { return Tarefas::instance().porId(w.id) && !Tarefas::instance().porId(w.id)->ativa(); },
                          std::chrono::milliseconds(10000)));
    return vezes;
  }
};

TEST_F(CercaDoTrabalhador, AWorkerOfACompanionsConversationStaysInsideItsFolders) {
  EXPECT_EQ(leiturasDoTrabalhador(), 1) << "another conversation's worker reads its project";

  auto& motor = DazudirsEstado::instance();
  Dazudir lia;
  lia.id = "d1";
  lia.nome = "Lia";
  motor.dazudirs = {lia};
  motor.conversas["d1"] = conversa.id();
  motor.pastas["d1"] = {raiz_ + "/docs"};
  provedor.esquecerPedidos();
  EXPECT_EQ(leiturasDoTrabalhador(), 0);
  ASSERT_EQ(provedor.pedidos().size(), 2u);
  EXPECT_NE(provedor.pedidos()[1].corpo.find("files_permission_denied"), std::string::npos);
}

} // namespace
