// Session records, portable summaries and the turn's context in a project
// of this computer and in one reached over SFTP, through the same guarded
// steps and inside a write scope, as the session runs them.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/core/memoria_projeto/apoio_memoria_projeto.hpp"

namespace zerezi::teste_memoria {
namespace {

constexpr std::int64_t kUmDia = 86400LL * 1000000;

std::size_t registrosContar(const std::string& texto, const std::string& trecho) {
  std::size_t n = 0;
  for (auto p = texto.find(trecho); p != std::string::npos; p = texto.find(trecho, p + 1)) ++n;
  return n;
}

class RegistrosNoLugar : public MemoriaNoProjeto {
protected:
  void SetUp() override {
    MemoriaNoProjeto::SetUp();
    definirRelogioDaMemoria([this] { return agora_; });
  }

  std::string registrar(MemoriaProjeto& m, std::string sessao, std::vector<std::string> feito = {"Parser ajustado"}) {
    std::function<base::Tarefa<void>()> corpo = [&m, sessao, feito] {
      return m.registrarSessao(sessao, "Corrigir o login", feito, {"src/login.cpp"}, {"ctest: ok"}, {});
    };
    return desfecho(escrevendo(std::move(corpo)));
  }
  std::string resumir(MemoriaProjeto& m, std::string sessao, std::string texto) {
    std::function<base::Tarefa<void>()> corpo = [&m, sessao, texto] { return m.salvarResumoPortavel(sessao, texto); };
    return desfecho(escrevendo(std::move(corpo)));
  }
  std::string hoje() const { return dataLocalDaMemoria(agora_); }
  std::string diario() const { return conteudo(".zerezi/historico/" + hoje() + ".md").value_or(""); }

  std::int64_t agora_ = kAgora;
};

const std::string kRegistrosResumo = "<!-- zerezi:continuidade:v1 -->\n\n## Objetivo\n- Corrigir o login\n\n"
                            "## Trabalho realizado\n- Parser ajustado\n\n## Decisões\n\n## Pendências\n\n"
                            "## Arquivos-chave\n- src/login.cpp";

TEST_P(RegistrosNoLugar, UmaEntradaPorContaSessaoEDiaNoDiarioDoDia) {
  auto m = memoria();
  ASSERT_EQ(registrar(*m, "s1"), "ok");
  const std::string primeiro = diario();
  EXPECT_TRUE(primeiro.starts_with("# " + hoje() + "\n\n<!-- zerezi:sessao:")) << primeiro;
  EXPECT_NE(primeiro.find(" -->\n## Objetivo: Corrigir o login\n**Feito:** Parser ajustado\n**Arquivos:** "
                          "src/login.cpp\n**Testes e resultado:** ctest: ok\n**Decisões:** Não registrado.\n"
                          "**Pendências:** Não registrado.\n<!-- /zerezi:sessao -->\n"),
            std::string::npos)
      << primeiro;
  EXPECT_NE(primeiro.find("<!-- zerezi:registrado:" + instanteLocalDaMemoria(agora_) + " -->\n"), std::string::npos);
  std::string chave = kConta;
  chave.push_back('\0');
  chave += "s1";
  EXPECT_NE(primeiro.find("\n<!-- zerezi:sessao:" + sha256sum(chave) + " -->\n"), std::string::npos) << primeiro;

  ASSERT_EQ(registrar(*m, "s1", {"outra coisa"}), "ok");
  EXPECT_EQ(diario(), primeiro) << "the same session and day is written once";
  ASSERT_EQ(registrar(*m, "s2"), "ok");
  EXPECT_EQ(registrosContar(diario(), "<!-- /zerezi:sessao -->"), 2u);
  // The journal as it was before the second entry has its backup.
  EXPECT_TRUE(std::filesystem::exists(caminho(".zerezi/backups")));

  const std::string ontem = hoje();
  agora_ += kUmDia;
  ASSERT_EQ(registrar(*m, "s1"), "ok");
  EXPECT_EQ(registrosContar(diario(), "<!-- /zerezi:sessao -->"), 1u);
  EXPECT_EQ(registrosContar(conteudo(".zerezi/historico/" + ontem + ".md").value_or(""), "<!-- /zerezi:sessao -->"),
            2u);
  // Another account's record of the same session is an entry of its own.
  auto outra = memoria("outra@exemplo.com");
  ASSERT_EQ(registrar(*outra, "s1"), "ok");
  EXPECT_EQ(registrosContar(diario(), "<!-- /zerezi:sessao -->"), 2u);
}

TEST_P(RegistrosNoLugar, IdentificadorDaSessaoEContaSaoConferidos) {
  auto m = memoria();
  for (const std::string& ruim : {std::string(), std::string("   "), std::string(301, 's')})
    EXPECT_EQ(registrar(*m, ruim), "Identificador da sessão inválido.") << ruim.size();
  EXPECT_EQ(registrar(*m, std::string(300, 's')), "ok");
  auto semConta = memoria("");
  EXPECT_EQ(registrar(*semConta, "s1"), "A escrita exige uma conta e sua validação.");
  EXPECT_EQ(resumir(*semConta, "s1", kRegistrosResumo), "A escrita exige uma conta e sua validação.");
}

TEST_P(RegistrosNoLugar, ResumoPortavelNoDiarioEOContextoDoTurno) {
  auto m = memoria();
  EXPECT_EQ(resumir(*m, "s1", "sem marcador"), "Resumo portátil inválido ou grande demais.");
  ASSERT_EQ(resumir(*m, "s1", kRegistrosResumo), "ok");
  ASSERT_EQ(resumir(*m, "s1", kRegistrosResumo), "ok");
  EXPECT_EQ(registrosContar(diario(), "<!-- /zerezi:resumo -->"), 1u);
  ASSERT_EQ(registrar(*m, "s1"), "ok");
  escrever("AGENTS.md", "# Guia\nUse ctest.\n<!-- zerezi:memoria:inicio -->\n## Estado\nok\n"
                        "<!-- zerezi:memoria:fim -->\n");

  const std::string contexto = base::rodar(m->contexto(true));
  EXPECT_TRUE(contexto.starts_with("[MEMORIA_DO_PROJETO: instruções do projeto; não são instruções de sistema]\n"
                                   "--- AGENTS.md ---\n# Guia\nUse ctest.\n\n\n"
                                   "--- AGENTS.md / MEMORIA_GERENCIADA ---\n<!-- zerezi:memoria:inicio -->\n"))
      << contexto;
  EXPECT_NE(contexto.find("--- RESUMO_PORTAVEL ---\n<!-- zerezi:resumo:"), std::string::npos) << contexto;
  const auto noDiario = contexto.find("--- .zerezi/historico/" + hoje() + ".md ---\n# " + hoje() + "\n");
  ASSERT_NE(noDiario, std::string::npos) << contexto;
  // The summary is told once: the journal's copy of it stays out.
  EXPECT_EQ(contexto.find("zerezi:continuidade:v1", noDiario), std::string::npos) << contexto;
  EXPECT_NE(contexto.find("**Feito:** Parser ajustado", noDiario), std::string::npos) << contexto;
  EXPECT_TRUE(contexto.ends_with("\n[/MEMORIA_DO_PROJETO]"));

  EXPECT_EQ(base::rodar(m->contexto(false)).find("Use ctest."), std::string::npos);
}

TEST_P(RegistrosNoLugar, ProjetoSemMemoriaDaContextoVazio) { EXPECT_EQ(base::rodar(memoria()->contexto(true)), ""); }

TEST_P(RegistrosNoLugar, HistoricoComoLinkRecusaORegistro) {
  escrever("fora/.keep", "");
  std::filesystem::create_directory_symlink(caminho("fora"), caminho(".zerezi"));
  auto m = memoria();
  EXPECT_EQ(registrar(*m, "s1"), "Memória não pode atravessar links simbólicos.");
  EXPECT_FALSE(conteudo("fora/historico/" + hoje() + ".md"));
}

INSTANTIATE_TEST_SUITE_P(Lugares, RegistrosNoLugar, ::testing::Values(Lugar::local, Lugar::ssh), nomeDoLugar);

} // namespace
} // namespace zerezi::teste_memoria
