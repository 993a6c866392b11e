// A tapped task notice names the conversation whose tasks it opens; the
// requested tab of the tasks panel is told only when it changes.
#include <gtest/gtest.h>

#include "app/janela/avisos_de_tarefas.hpp"
#include "app/janela/pedido_de_aba_das_tarefas.hpp"

namespace zerezi {
namespace {

TEST(AvisosDeTarefas, EachConversationKeepsItsNoticeAndOtherIdsNameNone) {
  const std::int64_t a = idDoAvisoDaTarefa("conversa-a");
  const std::int64_t b = idDoAvisoDaTarefa("conversa-b");
  const std::int64_t semConversa = idDoAvisoDaTarefa("");
  EXPECT_EQ(idDoAvisoDaTarefa("conversa-a"), a) << "a newer notice replaces the conversation's older one";
  EXPECT_NE(a, b);
  EXPECT_EQ(conversaDoAvisoDaTarefa(a), std::optional<std::string>("conversa-a"));
  EXPECT_EQ(conversaDoAvisoDaTarefa(b), std::optional<std::string>("conversa-b"));
  EXPECT_EQ(conversaDoAvisoDaTarefa(semConversa), std::optional<std::string>(""));
  for (std::int64_t outro : {std::int64_t{0}, std::int64_t{4400}, std::int64_t{5000}, std::int64_t{8999}})
    EXPECT_EQ(conversaDoAvisoDaTarefa(outro), std::nullopt) << outro << " is another kind of notice";
}

TEST(AvisosDeTarefas, TheTabRequestNotifiesOnlyOnAChange) {
  PedidoDeAbaDasTarefas pedido;
  int avisos = 0;
  pedido.adicionarOuvinte([&] { ++avisos; });
  pedido.definir("historico");
  pedido.definir("historico");
  EXPECT_EQ(avisos, 1);
  pedido.definir(std::nullopt);
  EXPECT_EQ(avisos, 2);
  EXPECT_EQ(pedido.valor(), std::nullopt);
}

} // namespace
} // namespace zerezi
