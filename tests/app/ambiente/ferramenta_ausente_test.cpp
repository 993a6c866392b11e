#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "app/ambiente/ambiente.hpp"

namespace {

struct Caso {
  const char* comando;
  const char* saida;
  std::optional<std::string> esperado;
};

TEST(FerramentaAusente, ReconheceOComandoQueOShellNaoAchou) {
  const Caso casos[] = {
      {"git status", "bash: git: command not found", "git"},
      {"sudo FOO=1 env ./bin/minha-ferramenta --rapido", "sudo: ./bin/minha-ferramenta: command not found",
       "minha-ferramenta"},
      {"  time python3 x.py  ", "/bin/sh: 1: python3: Command Not Found", "python3"},
      {"yarn install", "zsh: command not found: yarn", "yarn"},
      {"C:\\ferramentas\\fd.exe -H", "C:\\ferramentas\\fd.exe is not recognized as an internal command", "fd.exe"},
      // A quoted name wins over the command's first word.
      {"npx tsc", "'tsc' is not recognized as an internal or external command,", "tsc"},
      {"rode", "O TERMO `g++` NÃO É RECONHECIDO como nome de cmdlet", "g++"},
      {"x", "Não foi encontrado o termo \u201Cnode.exe\u201D", "node.exe"},
      {"pnpm", "pnpm : O termo 'pnpm' nao e reconhecido", "pnpm"},
  };
  for (const auto& c : casos)
    EXPECT_EQ(zerezi::ferramentaAusenteEm(c.comando, c.saida), c.esperado) << c.comando << " / " << c.saida;
}

TEST(FerramentaAusente, SemSinalOuSemNomeNaoHaResposta) {
  const Caso casos[] = {
      {"git push", "fatal: could not read from remote repository", std::nullopt},
      {"make", "make: *** No rule to make target 'all'. Stop.", std::nullopt},
      {"cat 'notas'", "cat: notas: No such file or directory", std::nullopt},
      {"sudo FOO=1 env", "sudo: command not found", std::nullopt},
      {"./bin/", "sh: ./bin/: command not found", std::nullopt},
      {"", "command not found", std::nullopt},
  };
  for (const auto& c : casos)
    EXPECT_EQ(zerezi::ferramentaAusenteEm(c.comando, c.saida), c.esperado) << c.comando << " / " << c.saida;
}

} // namespace
