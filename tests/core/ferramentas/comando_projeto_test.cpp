// The project command runner on real repositories in temporary folders and
// the real permission gate: caps, the environment git sees, quoting for the
// SSH host, masking and the bounded read that refuses links.
#include <glib.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "core/terminal/comando_projeto.hpp"
#include "tests/comum/arquivos.hpp"
#include "tests/core/governanca/fixture.hpp"

namespace zerezi {
namespace {

namespace fs = std::filesystem;

std::string codigoDa(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

class ComandoProjetoReal : public teste_governanca::ComPermissoes {
protected:
  void SetUp() override {
    ComPermissoes::SetUp();
    char* p = g_dir_make_tmp("comando-projeto-XXXXXX", nullptr);
    raiz = p;
    g_free(p);
    repo = raiz + "/repo";
    fs::create_directories(repo);
    teste::saidaDoGit(repo, "init -q -b main");
    teste::saidaDoGit(repo, "config user.email p@exemplo.com");
    teste::saidaDoGit(repo, "config user.name P");
    teste::escreverArquivo(repo + "/cem.txt", std::string(100, 'x'));
    teste::saidaDoGit(repo, "add -A");
    teste::saidaDoGit(repo, "commit -q -m inicial");
    projeto.nome = "repo";
    projeto.caminho = repo;
    definir(Capacidade::arquivos, Permissao::permitir);
  }
  void TearDown() override {
    g_unsetenv("git_dir");
    g_unsetenv("GIT_DIR");
    fs::remove_all(raiz);
    ComPermissoes::TearDown();
  }
  std::string raiz, repo;
  Projeto projeto;
};

TEST_F(ComandoProjetoReal, CitarELinhaDoServidor) {
  EXPECT_EQ(ComandoProjeto::citar(""), "''");
  EXPECT_EQ(ComandoProjeto::citar("it's"), "'it'\"'\"'s'");
  EXPECT_EQ(ComandoProjeto::citar("$(rm -rf /)"), "'$(rm -rf /)'");
  EXPECT_EQ(ComandoProjeto::linhaRemota("/srv/app",
                                        {{"GIT_TERMINAL_PROMPT", "0"}, {"GIT_NO_REPLACE_OBJECTS", "1"}, {"GIT_PAGER", "cat"}},
                                        {"status", "--short"}),
            "cd '/srv/app' && exec env -i \"PATH=$PATH\" 'GIT_TERMINAL_PROMPT=0' 'GIT_NO_REPLACE_OBJECTS=1' "
            "'GIT_PAGER=cat' git '--no-optional-locks' '-c' 'core.fsmonitor=false' '-c' 'core.hooksPath=/dev/null' "
            "'-c' 'core.pager=cat' 'status' '--short'");
}

TEST_F(ComandoProjetoReal, SegredosMascarados) {
  struct Caso {
    const char* entrada;
    const char* segredo; // what must be gone; none: the text stays whole
    const char* fica;    // what stays
  };
  const Caso casos[] = {
      {R"({"Client-Secret": "abc", "x": 1})", "abc", R"({"Client-Secret": ")"},
      {R"({'api_key':'a\'b'})", "a\\'b", "{'api_key':"},
      {R"({"senha" : 12345})", "12345", R"({"senha" : ")"},
      {R"({"tokens": "fica"})", nullptr, R"({"tokens": "fica"})"},
      {"eyJhbGci.eyJzdWIi.c2lnbmF0dXJl no meio", "eyJ", "[credencial omitida] no meio"},
  };
  for (const auto& c : casos) {
    const std::string r = ComandoProjeto::redigirSegredos(c.entrada);
    if (c.segredo) EXPECT_EQ(r.find(c.segredo), std::string::npos) << c.entrada << " -> " << r;
    else EXPECT_EQ(r, c.entrada);
    EXPECT_NE(r.find(c.fica), std::string::npos) << c.entrada << " -> " << r;
  }
}

TEST_F(ComandoProjetoReal, TetoAmbienteEFalhas) {
  ComandoProjeto cmd(projeto, nullptr, {});
  // Exactly the cap passes; one byte more fails, also with exit code 0.
  OpcoesDoComandoProjeto o;
  o.teto = 100;
  EXPECT_EQ(base::rodar(cmd.git({"show", "HEAD:cem.txt"}, o)).saida, std::string(100, 'x'));
  o.teto = 99;
  EXPECT_EQ(codigoDa([&] { base::rodar(cmd.git({"show", "HEAD:cem.txt"}, o)); }), "project_output_limit");
  o.teto = 0;
  EXPECT_EQ(codigoDa([&] { base::rodar(cmd.git({"status"}, o)); }), "executor_unavailable");

  // The application's git variables, in any case, never reach git.
  g_setenv("git_dir", "/nenhum", TRUE);
  g_setenv("GIT_DIR", "/nenhum", TRUE);
  EXPECT_EQ(base::rodar(cmd.estado()), "## main");
  EXPECT_EQ(base::rodar(cmd.texto({"config", "--get", "user.name"})), "P");
  EXPECT_EQ(base::rodar(cmd.texto({"var", "GIT_PAGER"})), "cat");
  EXPECT_EQ(base::rodar(cmd.texto({"var", "GIT_PAGER"}, {{"GIT_PAGER", "less"}})), "less");
  teste::escreverArquivo(raiz + "/oi.txt", "oi\n");
  std::string esperado = teste::saidaDoGit(repo, "hash-object '" + raiz + "/oi.txt'");
  while (!esperado.empty() && esperado.back() == '\n') esperado.pop_back();
  EXPECT_EQ(base::rodar(cmd.texto({"hash-object", "--stdin"}, {}, std::string("oi\n"))), esperado);
  EXPECT_EQ(codigoDa([&] { base::rodar(cmd.texto({"rev-parse", "nada-disso"})); }), "git_operation_failed");

  ComandoProjeto fora(Projeto{.nome = "solta", .caminho = raiz}, nullptr, {});
  EXPECT_EQ(base::rodar(fora.estado()), "");
  Projeto ssh = projeto;
  ssh.onde = OndeMora::ssh;
  EXPECT_EQ(codigoDa([&] { base::rodar(ComandoProjeto(ssh, nullptr, {}).estado()); }), "executor_unavailable");
  // The caller's check stops the run before git starts.
  int chamadas = 0;
  ComandoProjeto expirado(projeto, nullptr, [&] {
    ++chamadas;
    throw std::runtime_error("sessao_trocada");
  });
  EXPECT_EQ(codigoDa([&] { base::rodar(expirado.estado()); }), "sessao_trocada");
  EXPECT_EQ(chamadas, 1);
}

TEST_F(ComandoProjetoReal, LeituraLimitadaRecusaLinksECaminhosRuins) {
  fs::create_directories(repo + "/dentro");
  teste::escreverArquivo(repo + "/dentro/a.txt", "dez bytes!");
  fs::create_directory_symlink(repo + "/dentro", repo + "/atalho");
  struct Caso {
    const char* relativo;
    std::string codigo; // empty: read
  };
  const Caso casos[] = {
      {"dentro//a.txt", "invalid_checkpoint_path"}, {"dentro/", "invalid_checkpoint_path"},
      {"../x", "invalid_checkpoint_path"},          {"dentro\\a.txt", "invalid_checkpoint_path"},
      {"/etc/passwd", "invalid_checkpoint_path"},   {".", "invalid_checkpoint_path"},
      {"atalho/a.txt", "checkpoint_symlink"},       {"dentro", "checkpoint_not_regular_file"},
      {"dentro/a.txt", ""},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(codigoDa([&] { base::rodar(ComandoProjeto::lerLimitado(projeto, c.relativo, {}, 10)); }), c.codigo)
        << c.relativo;
  }
  EXPECT_EQ(base::rodar(ComandoProjeto::lerLimitado(projeto, "dentro/a.txt", {}, 10)), "dez bytes!");
  EXPECT_EQ(codigoDa([&] { base::rodar(ComandoProjeto::lerLimitado(projeto, "dentro/a.txt", {}, 9)); }),
            "checkpoint_file_limit");
  EXPECT_FALSE(base::rodar(ComandoProjeto::lerLimitado(projeto, "dentro/falta.txt", {}, 10)));
  definir(Capacidade::arquivos, Permissao::negar);
  EXPECT_EQ(codigoDa([&] { base::rodar(ComandoProjeto::lerLimitado(projeto, "dentro/a.txt", {}, 10)); }),
            "project_files_denied");
}

} // namespace
} // namespace zerezi
