// Without a window to ask on, the governance dialogs answer at once.
#include <gtest/gtest.h>

#include "app/janela/navegador.hpp"
#include "base/tarefa.hpp"
#include "ui/governanca/dialogos.hpp"

TEST(DialogosSemTela, AnswerNoAndNothingAtOnce) {
  ASSERT_EQ(zerezi::Navegador::raiz(), nullptr);
  EXPECT_FALSE(base::rodar(zerezi::permissoes_page::pedirAutorizacao(nullptr, zerezi::Capacidade::arquivos, "x")));
  EXPECT_EQ(base::rodar(zerezi::pergunta_pessoa_dialogo::pedirRespostaDaPessoa(nullptr, {"x", {}, ""})),
            std::nullopt);
}
