// The read-only recogniser on a table of command lines: what a failed query
// may be forgiven for depends on every one of them being judged right.
#include <gtest/gtest.h>

#include "core/governanca/conclusao/comando_de_consulta.hpp"

namespace zerezi {
namespace {

struct CasoDeConsulta {
  const char* comando;
  bool consulta;
};

TEST(ReconhecedorDeConsulta, TabelaDeLinhas) {
  const CasoDeConsulta casos[] = {
      // empty and bare
      {"   ", false},
      {"git", false},
      // pipes, sequences and redirections
      {"grep -rn foo src | wc -l", true},
      {"grep -rn foo src | wc -l > n.txt", false},
      {"cat a.txt < b.txt", false},
      {"ls && cat a || tail b; head c", true},
      {"ls & rm x", false},
      {"git status && rm -rf build", false},
      // expansion and substitution, also inside double quotes
      {"echo $HOME", false},
      {"echo \"$(rm -rf x)\"", false},
      {"echo \"${X}\"", false},
      {"cat `ls`", false},
      {"echo \"a`b`\"", false},
      {"grep \"fim$\" a.txt", true},
      {"grep 'a$(b)`c`' a.txt", true},
      {"echo %PATH%", false},
      {"echo !X!", false},
      {"echo 100%%", true},
      {"cmd /c echo %PATH%", false},
      {"cmd /c type 'a b'", true},
      {"cmd /c dir C:\\x\\", true},
      {"echo \\; ls", false},
      {"echo a\\ b", true},
      {"echo (x)", false},
      {"echo \"open", false},
      {"echo 'open", false},
      // program names
      {"/usr/bin/GREP x a.txt", true},
      {"C:\\Tools\\rg.EXE foo", true},
      {"Get-ChildItem -Recurse", true},
      {"npm install", false},
      {"rm -rf x", false},
      // git
      {"git -C /tmp/x status", true},
      {"git -c core.pager=sh status", false},
      {"git --no-pager log", false},
      {"git branch", true},
      {"git branch -a -v", true},
      {"git branch nova", false},
      {"git branch -D velha", false},
      {"git log -- --output", true},
      {"git log --output=/tmp/x", false},
      {"git diff --ext-diff", false},
      {"git show --textconv HEAD", false},
      {"git grep -Ovim foo", false},
      {"git grep --open-files-in-pager=vim foo", false},
      {"git commit -m x", false},
      {"git Status", false},
      // per-program refusals
      {"find . -name x", true},
      {"find . -delete", false},
      {"find . -- -exec", false},
      {"find . -fprint out", false},
      {"rg --pre=sh foo", false},
      {"rg --hostname-bin x foo", false},
      {"rg foo -- --pre", true},
      {"sort -o out in", false},
      {"sort -ro out in", false},
      {"sort --output=x in", false},
      {"sort --compress-program=gzip in", false},
      {"sort /O out in", false},
      {"sort -r in", true},
      {"sort -- -o", true},
      {"file -C -m magic", false},
      {"file --compile", false},
      {"file a.bin", true},
      {"uniq a.txt", true},
      {"uniq a.txt b.txt", false},
      {"uniq - b.txt", false},
      {"uniq -c -- a.txt", true},
      {"uniq -- a.txt b.txt", false},
      // wrappers
      {"powershell -NoProfile -Command \"Get-ChildItem -Force\"", true},
      {"pwsh.exe -c 'git status'", true},
      {"powershell -Command \"Select-String -Pattern \\\"x\\\" a.txt\"", true},
      {"powershell -ExecutionPolicy Bypass -Command \"ls\"", false},
      {"powershell -Command \"Remove-Item x\"", false},
      {"powershell -Command \"\"", false},
      {"cmd.exe /d /c git diff", true},
      {"cmd /c del x", false},
  };
  for (const auto& c : casos) EXPECT_EQ(ComandoDeConsulta::somenteLeitura(c.comando), c.consulta) << c.comando;
}

} // namespace
} // namespace zerezi
