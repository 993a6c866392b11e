// Session records, portable summaries and the turn's context in a project
// of this computer and in one reached over SFTP, through the same guarded
// steps.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "tests/core/memoria_projeto/apoio_memoria_projeto.hpp"

namespace zerezi::teste_memoria {
namespace {

class RegistrosNoLugar : public MemoriaNoProjeto {
protected:
  void SetUp() override {
    MemoriaNoProjeto::SetUp();
    definirRelogioDaMemoria([] { return kAgora; });
  }
  void TearDown() override {
    definirRelogioDaMemoria({});
    MemoriaNoProjeto::TearDown();
  }

  std::string registrar(MemoriaProjeto& m, std::string sessao) {
    std::function<base::Tarefa<void>()> corpo = [&m, sessao] {
      return m.registrarSessao(sessao, "Corrigir o login", {"Parser ajustado"}, {"src/login.cpp"}, {}, {});
    };
    return desfecho(escrevendo(std::move(corpo)));
  }
  std::string resumir(MemoriaProjeto& m, std::string sessao, std::string texto) {
    std::function<base::Tarefa<void>()> corpo = [&m, sessao, texto] { return m.salvarResumoPortavel(sessao, texto); };
    return desfecho(escrevendo(std::move(corpo)));
  }
};

TEST_P(RegistrosNoLugar, DiarioDoDiaComUmaEntradaPorSessaoEOResumoNoContexto) {
  auto m = memoria();
  const std::string data = dataLocalDaMemoria(kAgora);
  const std::string diario = ".zerezi/historico/" + data + ".md";
  ASSERT_EQ(registrar(*m, "s1"), "ok");
  ASSERT_EQ(registrar(*m, "s1"), "ok");
  const auto texto = conteudo(diario);
  ASSERT_TRUE(texto);
  EXPECT_TRUE(texto->starts_with("# " + data + "\n\n<!-- zerezi:sessao:")) << *texto;
  EXPECT_EQ(texto->find("<!-- /zerezi:sessao -->"), texto->rfind("<!-- /zerezi:sessao -->")) << *texto;

  const std::string resumo = "<!-- zerezi:continuidade:v1 -->\n\n## Objective\n- Fix the login\n\n"
                             "## Completed work\n\n## Decisions\n\n## Pending work\n\n## Key files\n- src/login.cpp";
  ASSERT_EQ(resumir(*m, "s1", resumo), "ok");
  const std::string contexto = base::rodar(m->contexto(true));
  EXPECT_NE(contexto.find("--- RESUMO_PORTAVEL ---\n<!-- zerezi:resumo:"), std::string::npos) << contexto;
  EXPECT_NE(contexto.find("--- " + diario + " ---\n# " + data + "\n"), std::string::npos) << contexto;
  EXPECT_NE(contexto.find("**Feito:** Parser ajustado"), std::string::npos) << contexto;
}

TEST_P(RegistrosNoLugar, HistoricoComoLinkRecusaORegistro) {
  escrever("fora/.keep", "");
  std::filesystem::create_directory_symlink(caminho("fora"), caminho(".zerezi"));
  auto m = memoria();
  EXPECT_EQ(registrar(*m, "s1"), "Memória não pode atravessar links simbólicos.");
  EXPECT_FALSE(conteudo("fora/historico/" + dataLocalDaMemoria(kAgora) + ".md"));
}

INSTANTIATE_TEST_SUITE_P(Lugares, RegistrosNoLugar, ::testing::Values(Lugar::local, Lugar::ssh), nomeDoLugar);

} // namespace
} // namespace zerezi::teste_memoria
