#include <filesystem>
#include "base/processo.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

namespace {

base::ResultadoDeProcesso rodarProcesso(std::vector<std::string> argumentos, base::OpcoesDeProcesso opcoes = {}) {
  return base::rodar(base::executarProcesso(std::move(argumentos), std::move(opcoes)));
}

std::vector<std::string> sh(std::string script) { return {"/bin/sh", "-c", std::move(script)}; }

struct Caso {
  const char* nome;
  std::vector<std::string> argumentos;
  base::OpcoesDeProcesso opcoes;
  int status;
  std::string saida;
  std::string erros;
};

TEST(Processo, StatusSaidaEErros) {
  const Caso casos[] = {
      {"both streams and a code", sh("printf out; printf err >&2; exit 3"), {}, 3, "out", "err"},
      {"stdin text", sh("tr a-z A-Z"), {.entrada = "abc\n"}, 0, "ABC\n", ""},
      {"no stdin is /dev/null", sh("cat; echo end"), {}, 0, "end\n", ""},
      {"working directory", sh("pwd"), {.diretorio = "/"}, 0, "/\n", ""},
      {"extra environment", sh("printf '%s' \"$ZEREZI_X\""), {.ambiente = {{"ZEREZI_X", "valor com espaço"}}}, 0,
       "valor com espaço", ""},
      {"killed by a signal", sh("kill -9 $$"), {}, 128 + 9, "", ""},
      // The pipes close long before the exit: the status still has to be the real one.
      {"exits after closing its pipes", sh("exec >&- 2>&-; sleep 0.05; exit 4"), {}, 4, "", ""},
      {"bytes kept as they are", sh("printf 'a\\377b'"), {}, 0, "a\xff" "b", ""},
  };
  for (const auto& c : casos) {
    auto r = rodarProcesso(c.argumentos, c.opcoes);
    EXPECT_EQ(r.status, c.status) << c.nome;
    EXPECT_EQ(r.saida, c.saida) << c.nome;
    EXPECT_EQ(r.erros, c.erros) << c.nome;
  }
}

TEST(Processo, SaidaGrandeNaoTrava) {
  // Far beyond a pipe's buffer, on both streams at once.
  auto r = rodarProcesso(sh("head -c 3000000 /dev/zero; head -c 2000000 /dev/zero >&2"));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.saida.size(), 3000000u);
  EXPECT_EQ(r.erros.size(), 2000000u);
}

TEST(Processo, ProgramaProcuradoNoPathDoAmbiente) {
  gchar* p = g_dir_make_tmp("zerezi-processo-XXXXXX", nullptr);
  std::string pasta = p;
  g_free(p);
  std::string script = pasta + "/so-aqui";
  std::ofstream(script) << "#!/bin/sh\necho found\n";
  chmod(script.c_str(), 0755);

  auto r = rodarProcesso({"so-aqui"}, {.ambiente = {{"PATH", pasta + ":/usr/bin:/bin"}}});
  EXPECT_EQ(r.saida, "found\n");

  std::remove(script.c_str());
  rmdir(pasta.c_str());
}

TEST(Processo, FalhasAoIniciar) {
  EXPECT_THROW(rodarProcesso({"/nonexistent/zerezi-program"}), std::runtime_error);
  EXPECT_THROW(rodarProcesso({"/bin/true"}, {.diretorio = "/nonexistent/zerezi-dir"}), std::runtime_error);
  EXPECT_THROW(rodarProcesso({}), std::invalid_argument);
}

} // namespace

namespace {

struct Lidas {
  base::ResultadoPorLinhas r;
  std::vector<std::string> linhas;
  double ms = 0;
};

Lidas lerPorLinhas(std::vector<std::string> argumentos, std::size_t parar, std::chrono::milliseconds prazo) {
  auto linhas = std::make_shared<std::vector<std::string>>();
  const auto t0 = std::chrono::steady_clock::now();
  auto r = base::rodar(base::executarProcessoPorLinhas(
      std::move(argumentos), {}, [linhas, parar](std::string l) {
        linhas->push_back(std::move(l));
        return linhas->size() < parar;
      },
      prazo));
  return {r, *linhas, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count()};
}

TEST(ProcessoPorLinhas, LinesArriveAsTheyComeAndTheChildStopsWhenTheReaderHasEnoughOrTimeIsUp) {
  // Much on standard error first: it is drained meanwhile, so nothing blocks.
  auto tudo = lerPorLinhas(sh("head -c 300000 /dev/zero | tr '\\0' e >&2; printf 'um\\n\\ndois\\ntres'; exit 1"), 100,
                           std::chrono::seconds(10));
  EXPECT_EQ(tudo.linhas, (std::vector<std::string>{"um", "", "dois", "tres"}));
  EXPECT_EQ(tudo.r.status, 1);
  EXPECT_FALSE(tudo.r.expirou);
  EXPECT_EQ(tudo.r.erros.size(), 300000u);

  // Enough lines: the child and what it started are killed at once.
  std::string pasta = (std::filesystem::temp_directory_path() / "por-linhas-XXXXXX").string();
  ASSERT_NE(mkdtemp(pasta.data()), nullptr);
  const std::string marca = std::string(pasta) + "/neto";
  auto bastam = lerPorLinhas(sh("(sleep 0.3; touch '" + marca + "') & while :; do echo x; done"), 2,
                             std::chrono::seconds(10));
  EXPECT_EQ(bastam.linhas.size(), 2u);
  EXPECT_FALSE(bastam.r.status);
  EXPECT_LT(bastam.ms, 2000);
  usleep(500000);
  EXPECT_NE(access(marca.c_str(), F_OK), 0) << "the group outlived the stop";
  rmdir(pasta.c_str());

  auto demorado = lerPorLinhas(sh("echo antes; sleep 5"), 100, std::chrono::milliseconds(150));
  EXPECT_TRUE(demorado.r.expirou);
  EXPECT_FALSE(demorado.r.status);
  EXPECT_EQ(demorado.linhas, std::vector<std::string>{"antes"});
  EXPECT_LT(demorado.ms, 2000);

  EXPECT_THROW(lerPorLinhas({"zerezi-programa-que-nao-existe"}, 1, std::chrono::seconds(1)), base::ProgramaNaoIniciou);
}

} // namespace
