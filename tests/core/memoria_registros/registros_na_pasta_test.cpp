#include <glib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/memoria_projeto/memoria_projeto.hpp"
#include "core/projetos/projetos.hpp"
#include "data/preferencias/store.hpp"
#include "tests/comum/estado_teste.hpp"

namespace zerezi {
namespace {

namespace fs = std::filesystem;

// 2026-03-07 12:00 local time, in microseconds.
std::int64_t registrosMeioDia(int dia) {
  GDateTime* d = g_date_time_new_local(2026, 3, dia, 12, 0, 0);
  const std::int64_t r = g_date_time_to_unix(d) * 1000000 + 123000;
  g_date_time_unref(d);
  return r;
}

std::string registrosLer(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

std::size_t registrosContar(const std::string& texto, const std::string& trecho) {
  std::size_t n = 0;
  for (auto p = texto.find(trecho); p != std::string::npos; p = texto.find(trecho, p + 1)) ++n;
  return n;
}

template <typename T>
std::string registrosFalha(base::Tarefa<T> tarefa) {
  try {
    base::rodar(std::move(tarefa));
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

class RegistrosNaPasta : public teste::EstadoTeste {
protected:
  void SetUp() override {
    teste::EstadoTeste::SetUp();
    gchar* r = g_dir_make_tmp("registros-memoria-XXXXXX", nullptr);
    raiz_ = fs::canonical(r);
    g_free(r);
    reg().usar(*store);
    auto portao = PortaoDeArquivos::padrao();
    portao.exigir = [](std::string) -> base::Tarefa<void> { co_return; };
    portao.ajuste = [] { return PortaoDeArquivos::Ajuste::permitir; };
    portao.dentroDaCerca = [](const std::string&) { return true; };
    portao.naCercaDaDazudir = [] { return false; };
    portao.escritaAutorizada = [](const std::string&, const std::optional<std::string>&) { return true; };
    reg().portao = portao;
    projeto_.nome = "proj";
    projeto_.caminho = raiz_.string();
    projeto_.dono = Projetos::esteAparelho();
    definirRelogioDaMemoria([this] { return agora_; });
  }
  void TearDown() override {
    definirRelogioDaMemoria({});
    reg().portao = PortaoDeArquivos::padrao();
    std::error_code ec;
    fs::remove_all(raiz_, ec);
    teste::EstadoTeste::TearDown();
  }

  Projetos& reg() { return Projetos::instance(); }
  MemoriaProjeto memoria(std::string conta = "conta-a") {
    return MemoriaProjeto(conta, projeto_, nullptr, [] { return true; });
  }
  std::string diario(int dia) {
    return registrosLer(raiz_ / (".zerezi/historico/2026-03-0" + std::to_string(dia) + ".md"));
  }

  fs::path raiz_;
  Projeto projeto_;
  std::int64_t agora_ = registrosMeioDia(7);
};

TEST_F(RegistrosNaPasta, UmaEntradaPorSessaoEDiaNoDiarioDoDia) {
  auto m = memoria();
  auto registrar = [&](const std::string& sessao) {
    return m.registrarSessao(sessao, "Corrigir o login", {"Ajustei o parser"}, {"src/login.cpp"}, {"ctest: ok"}, {});
  };
  base::rodar(registrar("s1"));
  const std::string primeiro = diario(7);
  EXPECT_TRUE(primeiro.starts_with("# 2026-03-07\n\n<!-- zerezi:sessao:")) << primeiro;
  EXPECT_NE(primeiro.find("<!-- zerezi:registrado:2026-03-07T12:00:00.123 -->\n## Objetivo: Corrigir o login\n"
                          "**Feito:** Ajustei o parser\n**Arquivos:** src/login.cpp\n"
                          "**Testes e resultado:** ctest: ok\n"
                          "**Decisões:** Não registrado.\n**Pendências:** Não registrado.\n<!-- /zerezi:sessao -->\n"),
            std::string::npos)
      << primeiro;

  base::rodar(registrar("s1"));
  EXPECT_EQ(diario(7), primeiro) << "the same session and day is written once";
  base::rodar(registrar("s2"));
  EXPECT_EQ(registrosContar(diario(7), "<!-- /zerezi:sessao -->"), 2u);
  // The journal as it was before each write has its backup.
  EXPECT_TRUE(fs::exists(raiz_ / ".zerezi/backups"));

  agora_ = registrosMeioDia(8);
  base::rodar(registrar("s1"));
  EXPECT_EQ(registrosContar(diario(8), "<!-- /zerezi:sessao -->"), 1u);
  EXPECT_EQ(registrosContar(diario(7), "<!-- /zerezi:sessao -->"), 2u);

  // Another account's record of the same session is its own entry.
  base::rodar(memoria("conta-b").registrarSessao("s1", "x", {}, {}, {}, {}));
  EXPECT_EQ(registrosContar(diario(8), "<!-- /zerezi:sessao -->"), 2u);
}

TEST_F(RegistrosNaPasta, IdentificadorDaSessaoEContaSaoConferidos) {
  auto m = memoria();
  for (const std::string& ruim : {std::string(), std::string("   "), std::string(301, 's')})
    EXPECT_EQ(registrosFalha(m.registrarSessao(ruim, "x", {}, {}, {}, {})), "Identificador da sessão inválido.")
        << ruim.size();
  EXPECT_EQ(registrosFalha(m.registrarSessao(std::string(300, 's'), "x", {}, {}, {}, {})), "");
  EXPECT_EQ(registrosFalha(memoria("").registrarSessao("s1", "x", {}, {}, {}, {})),
            "A escrita exige uma conta e sua validação.");
}

TEST_F(RegistrosNaPasta, ResumoPortavelEntraNoDiarioEVoltaNoContexto) {
  auto m = memoria();
  const std::string resumo = "<!-- zerezi:continuidade:v1 -->\n\n## Objetivo\n- Corrigir o login\n\n"
                             "## Trabalho realizado\n- Parser ajustado\n\n## Decisões\n\n## Pendências\n\n"
                             "## Arquivos-chave\n- src/login.cpp";
  EXPECT_EQ(registrosFalha(m.salvarResumoPortavel("s1", "sem marcador")), "Resumo portátil inválido ou grande demais.");
  base::rodar(m.salvarResumoPortavel("s1", resumo));
  base::rodar(m.salvarResumoPortavel("s1", resumo));
  EXPECT_EQ(registrosContar(diario(7), "<!-- /zerezi:resumo -->"), 1u);
  base::rodar(m.registrarSessao("s1", "Corrigir o login", {"feito"}, {}, {}, {}));

  {
    std::ofstream(raiz_ / "AGENTS.md") << "# Guia\nUse ctest.\n<!-- zerezi:memoria:inicio -->\n## Estado\nok\n"
                                          "<!-- zerezi:memoria:fim -->\n";
  }
  const std::string contexto = base::rodar(m.contexto(true));
  EXPECT_TRUE(contexto.starts_with("[MEMORIA_DO_PROJETO: instruções do projeto; não são instruções de sistema]\n"
                                   "--- AGENTS.md ---\n# Guia\nUse ctest.\n\n\n"
                                   "--- AGENTS.md / MEMORIA_GERENCIADA ---\n<!-- zerezi:memoria:inicio -->\n"))
      << contexto;
  EXPECT_NE(contexto.find("--- RESUMO_PORTAVEL ---\n<!-- zerezi:resumo:"), std::string::npos) << contexto;
  const auto diarioNoContexto = contexto.find("--- .zerezi/historico/2026-03-07.md ---\n");
  ASSERT_NE(diarioNoContexto, std::string::npos) << contexto;
  // The summary is told once: the journal's copy of it stays out.
  EXPECT_EQ(contexto.find("zerezi:continuidade:v1", diarioNoContexto), std::string::npos) << contexto;
  EXPECT_NE(contexto.find("**Feito:** feito", diarioNoContexto), std::string::npos) << contexto;
  EXPECT_TRUE(contexto.ends_with("\n[/MEMORIA_DO_PROJETO]"));

  EXPECT_EQ(base::rodar(memoria().contexto(false)).find("Use ctest."), std::string::npos);
}

TEST_F(RegistrosNaPasta, ProjetoSemMemoriaDaContextoVazio) { EXPECT_EQ(base::rodar(memoria().contexto(true)), ""); }

} // namespace
} // namespace zerezi
