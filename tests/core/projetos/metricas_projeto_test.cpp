#include "core/projetos/metricas_projeto.hpp"

#include <glib.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <limits>

#include <nlohmann/json.hpp>

#include "base/processo.hpp"
#include "core/terminal/terminal.hpp"
#include "tests/comum/arquivos.hpp"

namespace zerezi {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct PastaDasMetricas {
  explicit PastaDasMetricas(const char* molde = "metricas-XXXXXX") {
    gchar* r = g_dir_make_tmp(molde, nullptr);
    raiz = r;
    g_free(r);
  }
  ~PastaDasMetricas() {
    std::error_code ec;
    fs::remove_all(raiz, ec);
  }
  void arquivo(const std::string& nome, std::size_t tamanho, std::int64_t mtimeS = 1'600'000'000) {
    const auto caminho = raiz + "/" + nome;
    fs::create_directories(fs::path(caminho).parent_path());
    teste::escreverArquivo(caminho, std::string(tamanho, 'x'));
    struct timespec tempos[2] = {{mtimeS, 0}, {mtimeS, 0}};
    utimensat(AT_FDCWD, caminho.c_str(), tempos, 0);
  }
  void git(std::vector<std::string> args) const {
    std::vector<std::string> todos = {"git", "-C", raiz, "-c", "user.name=t", "-c", "user.email=t@t"};
    todos.insert(todos.end(), args.begin(), args.end());
    auto rodando = base::executarProcesso(todos);
    EXPECT_EQ(base::rodar(std::move(rodando)).status, 0) << args.front();
  }
  std::string raiz;
};

TEST(MetricasProjetoTest, TheMapCarriesOnlyWhatIsKnownAndReadsBackLeniently) {
  MetricasProjeto m;
  EXPECT_TRUE(m.vazia());
  EXPECT_EQ(m.toMap(), (json{{"parcial", false}}));
  m.sistema = "  ";
  m.parcial = true;
  EXPECT_TRUE(m.vazia()) << "a blank system and the partial flag know nothing";
  m.arquivos = 0;
  EXPECT_FALSE(m.vazia());

  struct Caso {
    json mapa;
    MetricasProjeto esperado;
  };
  const Caso casos[] = {
      {json{{"arquivos", 2.9}, {"bytes", 10}, {"bytes_livres", nullptr}, {"parcial", "true"}},
       {.arquivos = 2, .bytes = 10}},
      {json{{"ultima_edicao_ms", 0}, {"sistema", " "}, {"arquitetura", " linux_x64 "}, {"mudancas", 4}, {"parcial", true}},
       {.arquitetura = "linux_x64", .mudancas = 4, .parcial = true}},
      {json{{"ultima_edicao_ms", "5"}, {"sistema", 7}}, {.sistema = "7"}},
      {json::array(), {}},
      // Reals past an int64 (once converted unchecked) are clamped to it.
      {json{{"arquivos", 1e300}, {"bytes", -1e19}, {"ultima_edicao_ms", 1e300}, {"mudancas", 3.5}},
       {.arquivos = std::numeric_limits<std::int64_t>::max(), .bytes = std::numeric_limits<std::int64_t>::min(),
        .ultimaEdicaoMs = std::numeric_limits<std::int64_t>::max(), .mudancas = 3}},
  };
  for (const auto& c : casos) {
    const auto lido = MetricasProjeto::fromMap(c.mapa);
    EXPECT_EQ(lido.toMap(), c.esperado.toMap()) << c.mapa.dump();
    EXPECT_EQ(MetricasProjeto::fromMap(lido.toMap()).toMap(), lido.toMap()) << "the map form reads back as itself";
  }
  EXPECT_THROW(MetricasProjeto::fromMap(json{{"mudancas", "3"}}), json::type_error);
}

TEST(MetricasProjetoTest, BytesReadAsThePersonExpects) {
  const std::pair<std::int64_t, const char*> casos[] = {
      {-5, "0 B"},          {0, "0 B"},           {1023, "1023 B"},          {1024, "1.0 KB"},
      {1536, "1.5 KB"},     {1048576, "1.0 MB"},  {1073741824LL * 3 / 2, "1.5 GB"},
      {1099511627776LL, "1.0 TB"}, {1048575, "1024.0 KB"},
  };
  for (const auto& [bytes, texto] : casos) EXPECT_EQ(formatarBytesProjeto(bytes), texto) << bytes;
}

TEST(MetricasProjetoLocalTest, CountsRegularFilesWithoutFollowingLinksAndKnowsTheMachine) {
  PastaDasMetricas p;
  p.arquivo("a.txt", 100, 1'600'000'000);
  p.arquivo("src/b.txt", 2000, 1'650'000'000);
  p.arquivo("src/fundo/c.bin", 0, 1'610'000'000);
  PastaDasMetricas grande;
  grande.arquivo("enorme", 50000);
  fs::create_directory_symlink(grande.raiz, p.raiz + "/atalho");
  fs::create_symlink(p.raiz + "/a.txt", p.raiz + "/link-do-arquivo");

  const auto m = base::rodar(coletarMetricasProjetoLocal(p.raiz));
  EXPECT_EQ(m.arquivos, 3);
  EXPECT_EQ(m.bytes, 2100);
  EXPECT_EQ(m.ultimaEdicaoMs, 1'650'000'000'000);
  EXPECT_FALSE(m.parcial);
  EXPECT_FALSE(m.mudancas) << "not a git work tree";
  ASSERT_TRUE(m.bytesLivres);
  EXPECT_GT(*m.bytesLivres, 0);
  EXPECT_EQ(*m.bytesLivres % 1024, 0);
  ASSERT_TRUE(m.sistema);
  EXPECT_NE(m.sistema->find("Linux"), std::string::npos) << *m.sistema;
  EXPECT_EQ(m.sistema->find('\n'), std::string::npos);
  EXPECT_EQ(m.arquitetura.value_or("").rfind("linux_", 0), 0u);

  // The map the LAN service answers is the same collection (the free space
  // moves with the other work on the disk).
  auto mapa = base::rodar(coletarMapaMetricasProjetoLocal(p.raiz));
  auto esperado = m.toMap();
  mapa.erase("bytes_livres");
  esperado.erase("bytes_livres");
  EXPECT_EQ(mapa, esperado);

  const auto ausente = base::rodar(coletarMetricasProjetoLocal(p.raiz + "/nao-existe"));
  EXPECT_TRUE(ausente.vazia());
  EXPECT_FALSE(ausente.parcial);
  EXPECT_EQ(base::rodar(coletarMapaMetricasProjetoLocal(p.raiz + "/nao-existe")), json::object());
}

TEST(MetricasProjetoLocalTest, TheItemBudgetStopsOnlyWhenAnotherEntryArrives) {
  PastaDasMetricas p;
  for (int i = 0; i < 3; ++i) p.arquivo("f" + std::to_string(i), 10);
  const LimitesDaColeta tres{.itens = 3};
  auto m = base::rodar(coletarMetricasProjetoLocal(p.raiz, tres));
  EXPECT_EQ(m.arquivos, 3);
  EXPECT_FALSE(m.parcial) << "exactly the budget and nothing else";
  p.arquivo("f3", 10);
  m = base::rodar(coletarMetricasProjetoLocal(p.raiz, tres));
  EXPECT_EQ(m.arquivos, 3);
  EXPECT_EQ(m.bytes, 30);
  EXPECT_TRUE(m.parcial);
}

TEST(MetricasProjetoLocalTest, CountsWhatGitReportsAsChangedOrUntracked) {
  PastaDasMetricas p;
  p.arquivo("a.txt", 5);
  p.arquivo("b.txt", 5);
  p.git({"init", "-q"});
  p.git({"add", "-A"});
  p.git({"commit", "-qm", "um"});
  EXPECT_EQ(base::rodar(coletarMetricasProjetoLocal(p.raiz)).mudancas, 0) << "a clean work tree";
  teste::escreverArquivo(p.raiz + "/a.txt", "mudou");
  p.arquivo("novo/c.txt", 1);
  p.arquivo("novo/d.txt", 1);
  fs::remove(p.raiz + "/b.txt");
  const auto m = base::rodar(coletarMetricasProjetoLocal(p.raiz));
  // One modified, one removed, one untracked folder.
  EXPECT_EQ(m.mudancas, 3);
  EXPECT_GE(m.arquivos.value_or(0), 3) << "the repository's own files count too";
}

// Runs each command in a real shell on this machine, as the SSH host's shell would.
class ShellDaMaquina : public ClienteSsh {
public:
  bool aberto() const override { return true; }
  base::Tarefa<std::string> executar(std::string comando) override {
    comandos.push_back(comando);
    if (falhar) throw ErroSsh(TipoDaFalhaSsh::passageira, "caiu");
    auto sh = base::executarProcesso({"sh", "-c", comando}, opcoes);
    auto r = co_await std::move(sh);
    co_return r.saida;
  }
  void fechar() override {}
  std::vector<std::string> comandos;
  base::OpcoesDeProcesso opcoes;
  bool falhar = false;
};

TEST(MetricasProjetoSshTest, TheScriptsRunInAShellOnAFolderWithAwkwardName) {
  PastaDasMetricas p("metricas 'aspas' $(x) -XXXXXX");
  p.arquivo("a.txt", 100, 1'600'000'000);
  p.arquivo("sub/b.txt", 28, 1'650'000'000);
  p.git({"init", "-q"});
  p.git({"add", "a.txt"});
  p.git({"commit", "-qm", "um"});
  teste::escreverArquivo(p.raiz + "/a.txt", "y");

  ShellDaMaquina shell;
  const auto m = base::rodar(coletarMetricasProjetoSsh(shell, p.raiz));
  ASSERT_EQ(shell.comandos.size(), 2u);
  EXPECT_EQ(shell.comandos[0].rfind("timeout 4 sh -c '", 0), 0u) << shell.comandos[0];
  EXPECT_EQ(shell.comandos[1].rfind("timeout 6 sh -c '", 0), 0u) << shell.comandos[1];
  EXPECT_FALSE(m.parcial);
  const auto local = base::rodar(coletarMetricasProjetoLocal(p.raiz));
  EXPECT_EQ(m.arquivos, local.arquivos);
  EXPECT_EQ(m.bytes, local.bytes);
  EXPECT_EQ(m.mudancas, 2) << "a.txt changed, sub/ untracked";
  EXPECT_EQ(m.ultimaEdicaoMs.value_or(0) / 1000, local.ultimaEdicaoMs.value_or(0) / 1000);
  ASSERT_TRUE(m.bytesLivres);
  EXPECT_EQ(*m.bytesLivres % 1024, 0);
  EXPECT_GT(*m.bytesLivres, 0);
  EXPECT_TRUE(m.sistema && !m.sistema->empty());
  EXPECT_TRUE(m.arquitetura && !m.arquitetura->empty());
  const auto livres = base::rodar(espacoLivreProjetoSsh(shell, p.raiz));
  ASSERT_TRUE(livres);
  EXPECT_GT(*livres, 0);
  EXPECT_EQ(*livres % 1024, 0);

  // The folder reached the scripts as one argument: nothing ran from its name.
  EXPECT_FALSE(fs::exists("x"));
}

TEST(MetricasProjetoSshTest, AFolderNamedLikeAnOptionIsStillTheFolder) {
  PastaDasMetricas p;
  p.arquivo("-name/a.txt", 4);
  p.arquivo("-name/b.txt", 6);
  ShellDaMaquina shell;
  shell.opcoes.diretorio = p.raiz;
  const auto m = base::rodar(coletarMetricasProjetoSsh(shell, "-name"));
  EXPECT_EQ(m.arquivos, 2);
  EXPECT_EQ(m.bytes, 10);
  EXPECT_TRUE(base::rodar(espacoLivreProjetoSsh(shell, "-name")));
}

TEST(MetricasProjetoSshTest, AHostWithoutFindOrOsReleaseAndAConnectionThatFails) {
  PastaDasMetricas p;
  p.arquivo("a.txt", 3);
  // A PATH with only what the system script needs, and no find.
  PastaDasMetricas bin;
  for (const char* programa : {"sh", "uname", "df", "awk", "timeout", "printf", "cat"}) {
    gchar* onde = g_find_program_in_path(programa);
    if (onde) fs::create_symlink(onde, bin.raiz + "/" + programa);
    g_free(onde);
  }
  ShellDaMaquina shell;
  shell.opcoes.ambiente = {{"PATH", bin.raiz}};
  const auto m = base::rodar(coletarMetricasProjetoSsh(shell, p.raiz));
  EXPECT_EQ(m.arquivos, 0);
  EXPECT_EQ(m.bytes, 0);
  EXPECT_FALSE(m.ultimaEdicaoMs);
  EXPECT_FALSE(m.mudancas) << "no git there either";
  EXPECT_FALSE(m.parcial);

  ShellDaMaquina caida;
  caida.falhar = true;
  const auto f = base::rodar(coletarMetricasProjetoSsh(caida, p.raiz));
  EXPECT_TRUE(f.vazia());
  EXPECT_TRUE(f.parcial);
  EXPECT_EQ(base::rodar(espacoLivreProjetoSsh(caida, p.raiz)), std::nullopt);

  // The connection went away between the two scripts: what the first told stays.
  ShellDaMaquina viva;
  int pedidas = 0;
  const auto meia = base::rodar(coletarMetricasProjetoSsh(
      [&]() -> ClienteSsh* { return ++pedidas == 1 ? &viva : nullptr; }, p.raiz));
  EXPECT_EQ(viva.comandos.size(), 1u);
  EXPECT_TRUE(meia.sistema);
  EXPECT_FALSE(meia.arquivos);
  EXPECT_TRUE(meia.parcial);
}

TEST(MetricasProjetoSshTest, ReadsTheScriptLinesAsTheHostPrintedThem) {
  struct Caso {
    std::string sistema, arquivos;
    json esperado;
  };
  const Caso casos[] = {
      {"sistema=Debian GNU/Linux 12 (bookworm)\r\narquitetura=aarch64\nbytes_livres=4096\nmudancas=0\n",
       "arquivos=2\nbytes=30\nultima=1700000000\n",
       json{{"arquivos", 2}, {"bytes", 30}, {"bytes_livres", 4096}, {"ultima_edicao_ms", 1700000000000},
            {"sistema", "Debian GNU/Linux 12 (bookworm)"}, {"arquitetura", "aarch64"}, {"mudancas", 0},
            {"parcial", false}}},
      // No os-release: the kernel name; a bad number and an empty value are none; a later line wins.
      {"sistema=Linux\narquitetura=\nbytes_livres=-1\n=solto\nsem igual\n", "arquivos=1\narquivos=4\nbytes=x\nultima=0\n",
       json{{"arquivos", 4}, {"sistema", "Linux"}, {"parcial", false}}},
      {" sistema = a=b \n", "", json{{"sistema", "a=b"}, {"parcial", false}}},
      // A last edit whose milliseconds pass an int64 (once an overflow) is none.
      {"", "arquivos=1\nultima=9223372036854776\n", json{{"arquivos", 1}, {"parcial", false}}},
      {"", "ultima=9223372036854775\n", json{{"ultima_edicao_ms", 9223372036854775000}, {"parcial", false}}},
  };
  for (const auto& c : casos) EXPECT_EQ(metricas_ssh::ler(c.sistema, c.arquivos, false).toMap(), c.esperado) << c.sistema;
  EXPECT_EQ(metricas_ssh::citar("it's"), "'it'\"'\"'s'");
  EXPECT_EQ(metricas_ssh::comando(4, "echo \"$1\"", "/a b"), "timeout 4 sh -c 'echo \"$1\"' sh '/a b'");
}

} // namespace
} // namespace zerezi
