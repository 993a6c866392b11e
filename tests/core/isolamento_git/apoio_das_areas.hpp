#pragma once
// A private folder holding a person's project (a real git repository or a
// plain folder) and the root of the work areas, with the file gate open as
// a turn that was allowed to write finds it.
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/isolamento_git/isolamento_git.hpp"
#include "tests/comum/estado_teste.hpp"

namespace teste_areas {

namespace fs = std::filesystem;

std::string ler(const fs::path& p);
void escrever(const fs::path& p, const std::string& conteudo);
int modoDe(const fs::path& p);
// git -C <pasta> with the arguments, through a shell; standard output.
std::string git(const fs::path& pasta, const std::string& args);

class AreasTeste : public teste::EstadoTeste {
public:
  void SetUp() override;
  void TearDown() override;

  // A repository at `projeto` with a.txt, b.txt, sub/c.txt committed on
  // branch "principal", node_modules ignored.
  void criarRepositorio();
  // The same files in a folder without git.
  void criarPasta();
  // What of the person's checkout a turn must leave alone.
  std::string estadoDaPessoa();

  std::shared_ptr<zerezi::AreaIsoladaDeTarefa> preparar(const std::string& idDaTarefa = "msg-1");

  fs::path base, projeto, areas;
  zerezi::Projeto registro;
};

} // namespace teste_areas
