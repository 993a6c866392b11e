// The photographs of a turn on a copy of the shared repository of a real
// project's size: its edits are undone byte for byte.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "base/tarefa.hpp"
#include "core/checkpoints/checkpoints.hpp"
#include "core/checkpoints/foto_arquivos_runtime.hpp"
#include "core/projetos/projetos.hpp"
#include "tests/comum/repositorio_grande.hpp"
#include "tests/core/checkpoints/apoio_do_cofre.hpp"
#include "tests/core/checkpoints/turno_de_comandos.hpp"

namespace zerezi {
namespace {

using namespace teste_cofre;

// A coding turn on a copy of a repository at a real project's size.
TEST(FotoNoRepositorioGrande, ATurnsEditIsUndoneByteForByteAndThePersonsWorkAndBranchStay) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "its 200 MB photographs take over ten minutes in the -O0 sanitizer build; the small ones run there";
#endif
  const auto& grande = teste::repositorioGrande();
  const std::string base = pastaTemporaria("foto_grande_");
  const std::string repo = base + "/repo";
  teste::copiarRepositorioGrande(repo);
  auto& limites = FotoArquivosRuntime::limites();
  limites.arquivos = 40000;
  limites.bytesNoTotal = 512u * 1024 * 1024;
  Checkpoints cofre(base + "/suporte/checkpoints");
  Projeto projeto;
  projeto.nome = "repo";
  projeto.caminho = repo;
  auto r = [&](const std::string& nome) { return repo + "/" + nome; };
  const std::string head = git(repo, "rev-parse HEAD"), ramo = git(repo, "symbolic-ref HEAD");
  const std::string texto = ler(r(grande.texto)), binario = ler(r(grande.binario));

  TurnoDeComandos turno{cofre, repo};
  turno.comando([&] {
    escrever(r(grande.texto), texto + "// da IA\n");
    fs::remove(r(grande.binario));
    escrever(r("novo.txt"), "criado\n");
  });
  const auto depoisDoPrimeiro = arquivosDoCofre(cofre.raiz());
  turno.comando([&] { escrever(r(grande.texto), texto + "// da IA\n// de novo\n"); });
  EXPECT_LE(bytesNovos(depoisDoPrimeiro, arquivosDoCofre(cofre.raiz())), 2 * (texto.size() + 32));

  escrever(r(grande.nomeEstranho), "a mudança da pessoa\n");
  ASSERT_TRUE(turno.guardado);
  EXPECT_EQ(turno.guardado->arquivos.size(), 3u);
  const auto resultado = base::rodar(cofre.restaurar(*turno.guardado, &projeto));
  EXPECT_TRUE(resultado.concluiu());
  EXPECT_EQ(ler(r(grande.texto)), texto);
  EXPECT_EQ(ler(r(grande.binario)), binario);
  EXPECT_FALSE(fs::exists(r("novo.txt")));
  EXPECT_EQ(ler(r(grande.nomeEstranho)), "a mudança da pessoa\n");
  EXPECT_EQ(git(repo, "rev-parse HEAD"), head);
  EXPECT_EQ(git(repo, "symbolic-ref HEAD"), ramo);
  // Porcelain quotes a name with spaces.
  EXPECT_EQ(git(repo, "-c core.quotePath=false status --porcelain"), " M \"" + grande.nomeEstranho + "\"");
  limites = {};
  fs::remove_all(base);
}

} // namespace
} // namespace zerezi
