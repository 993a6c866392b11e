// Replacing the content of one prose block of an answer.
#include <gtest/gtest.h>

#include "core/markdown/substituicao_de_texto_editavel.hpp"

namespace {

using zerezi::substituirBlocoDeTextoEditavel;

TEST(SubstituicaoDeTextoEditavel, TheBlockAtTheIndexAmongTheMatchingOnesGetsTheNewContent) {
  struct Caso {
    const char* nome;
    std::string antigo, texto, novo;
    int indice;
    std::optional<std::string> esperado;
  };
  const std::vector<Caso> casos = {
      {"the first of two equal blocks", "Oi", "```email\nOi\n```\n\n```email\nOi\n```", "Olá", 0,
       "```email\nOlá\n```\n\n```email\nOi\n```"},
      {"the second of two equal blocks", "Oi", "```email\nOi\n```\n\n```email\nOi\n```", "Olá", 1,
       "```email\nOi\n```\n\n```email\nOlá\n```"},
      {"code blocks and other contents are not counted", "Oi",
       "```python\nOi\n```\n```text\nOutro\n```\n```txt\nOi\n```", "Olá", 0,
       "```python\nOi\n```\n```text\nOutro\n```\n```txt\nOlá\n```"},
      {"tildes, a longer fence and an info string with words", "a\nb", "~~~~ Mensagem para o time\na\nb\n~~~~\nfim",
       "c", 0, "~~~~ Mensagem para o time\nc\n~~~~\nfim"},
      {"CR LF kept for a block that used it", "linha 1\nlinha 2", "Texto:\r\n```prose\r\nlinha 1\r\nlinha 2\r\n```\r\n",
       "nova 1\nnova 2", 0, "Texto:\r\n```prose\r\nnova 1\r\nnova 2\r\n```\r\n"},
      {"an old text given with CR LF still matches", "x\r\ny", "```plaintext\nx\ny\n```", "z", 0,
       "```plaintext\nz\n```"},
      {"a block left open runs to the end", "rascunho", "Veja:\n```email\nrascunho", "final", 0,
       "Veja:\n```email\nfinal"},
      {"an empty replacement empties the block", "Oi", "```email\nOi\n```", "", 0, "```email\n```"},
      {"a fence indented by two spaces", "Oi\nTchau", "  ```email\n  Oi\n  Tchau\n  ```", "Olá", 0,
       "  ```email\n  Olá\n  ```"},
      {"no block with that content", "Tchau", "```email\nOi\n```", "Olá", 0, std::nullopt},
      {"an index past the matching blocks", "Oi", "```email\nOi\n```", "Olá", 1, std::nullopt},
      {"a negative index", "Oi", "```email\nOi\n```", "Olá", -1, std::nullopt},
      {"four spaces make no fence", "Oi", "    ```email\n    Oi\n    ```", "Olá", 0, std::nullopt},
  };
  for (const auto& c : casos) EXPECT_EQ(substituirBlocoDeTextoEditavel(c.antigo, c.texto, c.novo, c.indice), c.esperado) << c.nome;
}

} // namespace
