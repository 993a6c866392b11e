#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/estado/familias/operacoes_da_biblioteca.hpp"
#include "base/fluxo.hpp"
#include "data/registros/conversation.hpp"
#include "tests/app/operacoes/apoio.hpp"
#include "tests/comum/laco.hpp"

namespace {

using nlohmann::json;
using zerezi::FimDoCompartilhamento;

class PararDeCompartilhar : public teste::ComServico {
protected:
  std::size_t apagamentos() const {
    std::size_t n = 0;
    for (const auto& p : servico.pedidos())
      if (p.metodo == "DELETE") ++n;
    return n;
  }
};

// Only a link the service really took down reads as taken down.
TEST_F(PararDeCompartilhar, SaysWhatItDidAndAsksTheServiceOnlyWhenThereIsALink) {
  EXPECT_EQ(base::rodar(operacoesDaBiblioteca(*estado).descompartilharConversa()), FimDoCompartilhamento::semConversa);

  auto local = gravarConversa("Local", 1000);
  base::rodar(operacoesDaBiblioteca(*estado).openConversation(local.id()));
  EXPECT_EQ(base::rodar(operacoesDaBiblioteca(*estado).descompartilharConversa()), FimDoCompartilhamento::semConta);

  entrarNaConta();
  servico.responder("GET", "/zu/link", responde(404, {{"error", {{"message", "sem vínculo"}}}}));
  EXPECT_EQ(base::rodar(operacoesDaBiblioteca(*estado).descompartilharConversa()),
            FimDoCompartilhamento::semCopiaNoServidor);
  EXPECT_EQ(apagamentos(), 0u);

  auto remota = gravarRemota("Remota", "srv-5", 2);
  base::rodar(operacoesDaBiblioteca(*estado).openConversation(remota.id()));
  servico.responder("DELETE", "/zu/conversations/srv-5/share", responde(200, json::object()));
  EXPECT_EQ(base::rodar(operacoesDaBiblioteca(*estado).descompartilharConversa()), FimDoCompartilhamento::derrubado);
  ASSERT_EQ(apagamentos(), 1u);
  EXPECT_EQ(servico.pedidos().back().caminho, "/zu/conversations/srv-5/share");
}

// Sharing finds the server copy through the link lookup; stopping does too,
// so the link it made can be taken down.
TEST_F(PararDeCompartilhar, ALinkFoundThroughTheLookupIsTakenDown) {
  entrarNaConta();
  auto c = gravarConversa("Sem vínculo local", 1000);
  base::rodar(operacoesDaBiblioteca(*estado).openConversation(c.id()));
  servico.responder("GET", "/zu/link", responde(200, {{"conversation_id", "srv-9"}}));
  servico.responder("DELETE", "/zu/conversations/srv-9/share", responde(200, json::object()));
  EXPECT_EQ(base::rodar(operacoesDaBiblioteca(*estado).descompartilharConversa()), FimDoCompartilhamento::derrubado);
  ASSERT_EQ(apagamentos(), 1u);
  EXPECT_EQ(servico.pedidos().back().caminho, "/zu/conversations/srv-9/share");
}

TEST_F(PararDeCompartilhar, AFailureOfTheServiceIsRaisedNotReportedAsDone) {
  entrarNaConta();
  auto remota = gravarRemota("Remota", "srv-7", 1);
  base::rodar(operacoesDaBiblioteca(*estado).openConversation(remota.id()));
  servico.responder("DELETE", "/zu/conversations/srv-7/share", responde(500, {{"error", {{"message", "caiu"}}}}));
  EXPECT_ANY_THROW(base::rodar(operacoesDaBiblioteca(*estado).descompartilharConversa()));
}

} // namespace
