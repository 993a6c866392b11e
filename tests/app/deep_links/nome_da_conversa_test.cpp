#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/deep_links/deep_links.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "data/banco/db.hpp"
#include "data/registros/conversation.hpp"
#include "tests/comum/estado_teste.hpp"

using namespace zerezi;

namespace {

struct NomeNoPedido : teste::EstadoTeste {
  // The name the person is asked about for a pairing of `conversa`.
  std::string perguntar(const std::string& conversa) {
    DeepLinks links;
    links.estado = estado.get();
    std::string nome;
    links.confirmarPareamento = [&nome](PareamentoExecutorDoLink, std::string n) -> base::Tarefa<bool> {
      nome = n;
      co_return false;
    };
    // Never reached (the answer is no), but without one nothing is asked.
    DeepLinks::Parear parear = [](PareamentoExecutorDoLink) -> base::Tarefa<bool> { co_return false; };
    base::rodar(links.iniciar(nullptr, parear, {}, nullptr, nullptr));
    base::rodar(links.receber("zerezi://executor/pair-0123456789abcdef0123456789abcdef?secret=" +
                              std::string(40, 'k') + "&conversation=" + conversa));
    return nome;
  }
};

} // namespace

TEST_F(NomeNoPedido, IsTheTitleWhenThisComputerHasTheConversationElseTheId) {
  auto c = gravarConversa("  Relatório de vendas ", 1000);
  EXPECT_EQ(perguntar(c.id()), "Relatório de vendas");

  const std::string desconhecida = "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d";
  EXPECT_EQ(perguntar(desconhecida), desconhecida);

  // Found by its id on the account service too.
  Conversation remota(NucleoDoEstado::newId(), sincronizacaoDaConta(*estado).contaDasConversas(), "", "",
                      "Plano da viagem", 1, 1);
  remota.remoteId = "7d9c1b2a-3e4f-4a5b-9c6d-7e8f9a0b1c2d";
  base::rodar(db->upsertConversation(remota));
  EXPECT_EQ(perguntar(*remota.remoteId), "Plano da viagem");
}

TEST_F(NomeNoPedido, IsTheIdForAnotherAccountsOrAnUntitledConversation) {
  Conversation alheia(NucleoDoEstado::newId(), "outra-conta", "", "", "Segredo de outra pessoa", 1, 1);
  base::rodar(db->upsertConversation(alheia));
  EXPECT_EQ(perguntar(alheia.id()), alheia.id());

  auto semTitulo = gravarConversa("   ", 1000);
  EXPECT_EQ(perguntar(semTitulo.id()), semTitulo.id());
}
