// The reads of a planning turn on a real temporary project, the pattern
// test they use, the project's rules for the prompt, and the plan flag.
#include <filesystem>

#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "core/inteligencia/mapa_do_projeto.hpp"
#include "core/mencoes/leitor_referencias_local.hpp"
#include "core/permissoes/modo_plano.hpp"
#include "core/plano/leituras_plano.hpp"
#include "core/plano/regras_plano.hpp"
#include "core/projetos/projetos.hpp"
#include "tests/comum/arquivos.hpp"
#include "tests/core/governanca/fixture.hpp"

namespace zerezi {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

std::string linhasNumeradas(int n, bool linhaFinal) {
  std::string r;
  for (int i = 1; i <= n; ++i) {
    r += "l" + std::to_string(i);
    if (i < n || linhaFinal) r += "\n";
  }
  return r;
}

class LeiturasNoPlano : public teste_governanca::ComPermissoes {
protected:
  void SetUp() override {
    ComPermissoes::SetUp();
    std::string modelo = (std::filesystem::temp_directory_path() / "plano-XXXXXX").string();
    base_ = g_mkdtemp(modelo.data());
    raiz = base_ + "/projeto";
    fs::create_directories(raiz + "/src/sub");
    fs::create_directories(base_ + "/fora");
    teste::escreverArquivo(raiz + "/dez.txt", linhasNumeradas(10, false));
    teste::escreverArquivo(raiz + "/src/a.c", "int a;\n// ERRO aqui\n");
    teste::escreverArquivo(raiz + "/src/sub/b.c", "int b; // erro\n");
    teste::escreverArquivo(raiz + "/config.txt", "DB_PASSWORD=hunter22\nnome=app\n");
    teste::escreverArquivo(raiz + "/.env", "SEGREDO=1\n");
    teste::escreverArquivo(raiz + "/image.PNG", "não é imagem");
    teste::escreverArquivo(base_ + "/fora/segredo.txt", "de fora\n");
    projeto.nome = "projeto";
    projeto.caminho = raiz;
    definir(Capacidade::arquivos, Permissao::permitir);
  }
  void TearDown() override {
    LeiturasDoPlano::fonteRemota() = remotaAntes;
    fs::remove_all(base_);
    ComPermissoes::TearDown();
  }

  std::string executar(const std::string& nome, json args, std::optional<Projeto> p = std::nullopt,
                       std::string conversa = "c1") {
    return base::rodar(LeiturasDoPlano::executar(nome, std::move(args), std::move(conversa), p ? p : projeto));
  }
  // The refusal's code, or "ok".
  std::string codigo(const std::string& nome, json args, std::optional<Projeto> p = std::nullopt,
                     std::string conversa = "c1") {
    try {
      executar(nome, std::move(args), std::move(p), std::move(conversa));
      return "ok";
    } catch (const ErroDeFormato& e) {
      return e.what();
    } catch (const ErroDeTempoDaReferencia& e) {
      return e.what();
    }
  }

  std::string base_, raiz;
  Projeto projeto;
  LeiturasDoPlano::FonteRemota remotaAntes = LeiturasDoPlano::fonteRemota();
};

TEST(PadraoDoPlano, MatchesWholePathsSegmentBySegment) {
  struct Caso {
    const char* padrao;
    const char* caminho;
    bool casa;
  };
  const Caso casos[] = {
      {"src/*.c", "src/a.c", true},
      {"src/*.c", "src/sub/a.c", false},
      {"src/**.c", "src/a.c", true},
      {"src/**.c", "src/sub/a.c", true},
      {"**/test_?.py", "test_a.py", true},
      {"**/test_?.py", "a/b/test_b.py", true},
      {"**/test_?.py", "test_ab.py", false},
      {"**", "a/b/c", true},
      {"*", "a/b", false},
      {"a?c", "a/c", false},
      {"src\\*.c", "src\\a.c", true},
      {"A.c", "a.c", false},
      {"x**/y", "xa/b/y", true},
      {"src/**/*.c", "src/a.c", true},
      {"src/**/*.c", "src/sub/b.c", true},
      {"src/**/*.c", "srcx/a.c", false},
      {"", "", false},
      {"?", "é", true},
  };
  for (const auto& c : casos) EXPECT_EQ(padraoPlanoCasa(c.padrao, c.caminho), c.casa) << c.padrao << " ~ " << c.caminho;
  EXPECT_FALSE(padraoPlanoCasa(std::string(129, '*'), "a"));
  EXPECT_FALSE(padraoPlanoCasa("**", std::string(2049, 'a')));
  EXPECT_TRUE(padraoPlanoCasa("**", std::string(2048, 'a')));
}

TEST(ModoDoPlano, TheInnermostZoneDecidesWhichToolsRun) {
  EXPECT_TRUE(ModoPlano::permite("escrever_arquivo"));
  auto dentro = []() -> base::Tarefa<std::vector<bool>> {
    std::vector<bool> r{ModoPlano::permite("escrever_arquivo"), ModoPlano::permite("buscar_arquivos")};
    co_await base::esperar(std::chrono::milliseconds(1));
    auto executar = []() -> base::Tarefa<bool> { co_return ModoPlano::permite("escrever_arquivo"); };
    r.push_back(co_await ModoPlano::comModo(false, executar));
    r.push_back(ModoPlano::permite("escrever_arquivo"));
    co_return r;
  };
  EXPECT_EQ(base::rodar(ModoPlano::somenteLeitura(dentro)), (std::vector<bool>{false, true, true, false}));
  EXPECT_FALSE(ModoPlano::ativo());
}

TEST_F(LeiturasNoPlano, ReadsAPageOfNumberedLines) {
  struct Caso {
    json args;
    std::string esperado;
  };
  const Caso casos[] = {
      {{{"linha_inicial", 9}, {"quantidade_linhas", 5}}, "9\tl9\n10\tl10"},
      {{{"linha_inicial", 1}, {"quantidade_linhas", 5}}, "1\tl1\n2\tl2\n3\tl3\n4\tl4\n5\tl5\n[LEITURA INCOMPLETA]"},
      {{{"linha_inicial", "abc"}, {"quantidade_linhas", "2"}}, "1\tl1\n2\tl2\n[LEITURA INCOMPLETA]"},
      {{{"linha_inicial", 500}}, ""},
      {{{"linha_inicial", 10}, {"quantidade_linhas", 0}}, "10\tl10"},
  };
  for (const auto& c : casos) {
    json args = c.args;
    args["caminho"] = "dez.txt";
    EXPECT_EQ(executar("ler_arquivo", args), c.esperado) << c.args.dump();
  }
  // A final line feed adds an empty last line; an absolute path inside the root reads too.
  teste::escreverArquivo(raiz + "/com_final.txt", "a\nb\n");
  EXPECT_EQ(executar("ler_arquivo", {{"caminho", raiz + "/com_final.txt"}}), "1\ta\n2\tb\n3\t");
  // At most 300 lines a page.
  teste::escreverArquivo(raiz + "/mil.txt", linhasNumeradas(1000, true));
  const std::string pagina = executar("ler_arquivo", {{"caminho", "mil.txt"}, {"quantidade_linhas", 1000}});
  EXPECT_TRUE(pagina.ends_with("\n300\tl300\n[LEITURA INCOMPLETA]")) << pagina.substr(pagina.size() - 60);
  // Longer than 16,000 characters: cut and marked even with no lines left.
  teste::escreverArquivo(raiz + "/larga.txt", std::string(20000, 'x'));
  const std::string larga = executar("ler_arquivo", {{"caminho", "larga.txt"}});
  EXPECT_EQ(larga, "1\t" + std::string(15998, 'x') + "\n[LEITURA INCOMPLETA]");
  // Secrets never come back.
  const std::string config = executar("ler_arquivo", {{"caminho", "config.txt"}});
  EXPECT_EQ(config.find("hunter22"), std::string::npos) << config;
  EXPECT_NE(config.find("2\tnome=app"), std::string::npos) << config;
}

TEST_F(LeiturasNoPlano, RefusesWhatLiesOutsideTheBoundsBeforeReading) {
  teste::escreverArquivo(raiz + "/grande.txt", std::string(409601, 'a'));
  teste::escreverArquivo(raiz + "/nulo.txt", std::string("a\0b", 3));
  struct Caso {
    const char* nome;
    json args;
    const char* codigo;
  };
  const Caso casos[] = {
      {"ler_arquivo", {{"caminho", "image.PNG"}}, "reference_binary"},
      {"ler_arquivo", {{"caminho", "../fora/segredo.txt"}}, "reference_blocked"},
      {"ler_arquivo", {{"caminho", base_ + "/fora/segredo.txt"}}, "reference_blocked"},
      {"ler_arquivo", {{"caminho", ".env"}}, "reference_blocked"},
      {"ler_arquivo", {{"caminho", "grande.txt"}}, "reference_too_large"},
      {"listar_pasta", {{"caminho", "src/../.."}}, "reference_blocked"},
      {"encontrar_arquivos", {{"padrao", "a/../b"}}, "reference_pattern_unsupported"},
      {"encontrar_arquivos", {{"padrao", "[abc]"}}, "reference_pattern_unsupported"},
      {"encontrar_arquivos", {{"padrao", "{a,b}"}}, "reference_pattern_unsupported"},
      {"encontrar_arquivos", {{"padrao", std::string(129, 'a')}}, "reference_pattern_unsupported"},
      {"buscar_arquivos", {{"texto", "int"}, {"regex", true}}, "reference_pattern_unsupported"},
      {"buscar_arquivos", {{"texto", ""}}, "reference_pattern_unsupported"},
      {"buscar_arquivos", {{"texto", std::string(257, 'a')}}, "reference_pattern_unsupported"},
      {"escrever_arquivo", {{"caminho", "x.txt"}}, "reference_pattern_unsupported"},
  };
  for (const auto& c : casos) EXPECT_EQ(codigo(c.nome, c.args), c.codigo) << c.nome << " " << c.args.dump();
  // Content that is not text is refused too, whichever check sees it first.
  EXPECT_NE(codigo("ler_arquivo", {{"caminho", "nulo.txt"}}), "ok");
  EXPECT_EQ(codigo("ler_arquivo", {{"caminho", "dez.txt"}}, std::nullopt, ""), "project_required");
  try {
    base::rodar(LeiturasDoPlano::executar("ler_arquivo", {{"caminho", "dez.txt"}}, "c1", std::nullopt));
    ADD_FAILURE() << "read without a project";
  } catch (const ErroDeFormato& e) {
    EXPECT_STREQ(e.what(), "project_required");
  }
  // The file permission is asked for what is read; a refusal passes through.
  definir(Capacidade::arquivos, Permissao::perguntar);
  EXPECT_THROW(executar("ler_arquivo", {{"caminho", "dez.txt"}}), SemPermissao);
  ASSERT_EQ(pedidos.size(), 1u);
  EXPECT_EQ(pedidos[0].capacidade, Capacidade::arquivos);
}

TEST_F(LeiturasNoPlano, ListsAndFindsInsideTheProjectWithTheirMarker) {
  std::string lista = executar("listar_pasta", json::object());
  EXPECT_TRUE(lista.ends_with("\n[LISTAGEM LIMITADA AO PROJETO]")) << lista;
  for (const char* item : {"src/", "dez.txt", "config.txt"}) EXPECT_NE(lista.find(item), std::string::npos) << item;
  EXPECT_EQ(lista.find(".env"), std::string::npos);
  EXPECT_EQ(lista.find("a.c"), std::string::npos) << "one level only";

  struct Caso {
    json args;
    std::string esperado;
  };
  const Caso casos[] = {
      {{{"padrao", "src/*.c"}}, "src/a.c"},
      {{{"padrao", "**.c"}, {"caminho", "src"}}, "src/a.c\nsrc/sub/b.c"},
      {{{"padrao", "*.c"}, {"caminho", "src"}}, "src/a.c"},
      {{{"caminho", "src"}}, ""},
  };
  for (const auto& c : casos) {
    std::string achados = executar("encontrar_arquivos", c.args);
    ASSERT_TRUE(achados.ends_with("\n[LISTAGEM LIMITADA AO PROJETO]")) << achados;
    achados.resize(achados.size() - std::string("\n[LISTAGEM LIMITADA AO PROJETO]").size());
    // The local walk's order is the file system's.
    std::vector<std::string> partes;
    for (std::size_t i = 0; !achados.empty() && i <= achados.size();) {
      const std::size_t fim = std::min(achados.find('\n', i), achados.size());
      partes.push_back(achados.substr(i, fim - i));
      i = fim + 1;
    }
    std::sort(partes.begin(), partes.end());
    std::string junto;
    for (const auto& p : partes) junto += (junto.empty() ? "" : "\n") + p;
    EXPECT_EQ(junto, c.esperado) << c.args.dump();
  }
}

TEST_F(LeiturasNoPlano, SearchesWithinItsFileAndByteBudget) {
  const std::string achado = executar("buscar_arquivos", {{"texto", "ERRO"}, {"diferenciar_maiusculas", false}});
  EXPECT_NE(achado.find("src/a.c:2: // ERRO aqui"), std::string::npos) << achado;
  EXPECT_NE(achado.find("src/sub/b.c:1: int b; // erro"), std::string::npos) << achado;
  EXPECT_TRUE(achado.ends_with("\n[BUSCA LIMITADA AO PROJETO]"));
  EXPECT_EQ(executar("buscar_arquivos", {{"texto", "ERRO"}, {"padrao_arquivo", "sub/*.c"}, {"caminho", "src"}}),
            "\n[BUSCA LIMITADA AO PROJETO]");
  EXPECT_EQ(executar("buscar_arquivos", {{"texto", "erro"}, {"padrao_arquivo", "sub/*.c"}, {"caminho", "src"}}),
            "src/sub/b.c:1: int b; // erro\n[BUSCA LIMITADA AO PROJETO]");
  // What a search finds has no secrets either.
  const std::string segredo = executar("buscar_arquivos", {{"texto", "DB_PASSWORD"}});
  EXPECT_NE(segredo.find("config.txt:1: DB_PASSWORD="), std::string::npos) << segredo;
  EXPECT_EQ(segredo.find("hunter22"), std::string::npos) << segredo;

  // A long line is cut to 400 characters; the limit counts results.
  teste::escreverArquivo(raiz + "/longa.txt", "alvo" + std::string(1000, 'z') + "\nalvo 2\nalvo 3\n");
  const std::string cortada = executar("buscar_arquivos", {{"texto", "alvo"}, {"padrao_arquivo", "longa.txt"}});
  EXPECT_EQ(cortada, "longa.txt:1: alvo" + std::string(396, 'z') + "\nlonga.txt:2: alvo 2\nlonga.txt:3: alvo 3\n" +
                         "[BUSCA LIMITADA AO PROJETO]");
  EXPECT_EQ(executar("buscar_arquivos", {{"texto", "alvo"}, {"padrao_arquivo", "longa.txt"}, {"limite", 1}})
                .find("longa.txt:2:"),
            std::string::npos);

  // 500,000 bytes is never read; of 45 matching files only 40 are.
  fs::create_directories(raiz + "/muitos");
  teste::escreverArquivo(raiz + "/muitos/enorme.txt", "agulha\n" + std::string(500000, 'x'));
  for (int i = 0; i < 45; ++i) teste::escreverArquivo(raiz + "/muitos/f" + std::to_string(i) + ".txt", "agulha\n");
  const std::string muitos = executar("buscar_arquivos", {{"texto", "agulha"}, {"caminho", "muitos"}});
  EXPECT_EQ(muitos.find("enorme.txt"), std::string::npos);
  std::size_t linhas = 0;
  for (std::size_t i = muitos.find("agulha"); i != std::string::npos; i = muitos.find("agulha", i + 1)) ++linhas;
  EXPECT_EQ(linhas, 40u) << muitos;
}

TEST_F(LeiturasNoPlano, AProjectElsewhereIsListedFromTheFirst200FilesOfItsMap) {
  Projeto remoto;
  remoto.nome = "remoto";
  remoto.caminho = "C:\\obra";
  remoto.onde = OndeMora::ssh;
  EXPECT_EQ(codigo("listar_pasta", json::object(), remoto), "project_disconnected");

  std::vector<std::string> lidos;
  MapaDoProjeto mapa;
  mapa.raiz = remoto.caminho;
  mapa.arquivos = {{.caminho = "src\\a.c", .tamanho = 10},
                   {.caminho = "src/lib/b.c", .tamanho = 20},
                   {.caminho = "src/lib/c.c", .tamanho = 30},
                   {.caminho = ".env", .tamanho = 5},
                   {.caminho = "leia.md", .tamanho = 7}};
  for (int i = 0; i < 200; ++i) mapa.arquivos.push_back({.caminho = "gerado/f" + std::to_string(i), .tamanho = 1});
  mapa.arquivos.push_back({.caminho = "src/depois_do_limite.c", .tamanho = 1});
  LeiturasDoPlano::fonteRemota() = {
      .mapear = [mapa](Projeto, std::string, std::chrono::milliseconds) -> base::Tarefa<std::optional<MapaDoProjeto>> {
        co_return mapa;
      },
      .ler = [&lidos](Projeto, std::string, std::string caminho, std::chrono::milliseconds) -> base::Tarefa<std::string> {
        lidos.push_back(caminho);
        co_return "conteudo de " + caminho + "\napi_key=abcd1234efgh\n";
      }};
  EXPECT_EQ(executar("listar_pasta", {{"caminho", "C:\\obra\\src"}}, remoto),
            "src/a.c\nsrc/lib/\n[LISTAGEM LIMITADA AO PROJETO]");
  const std::string raizRemota = executar("listar_pasta", json::object(), remoto);
  EXPECT_EQ(raizRemota, "src/\nleia.md\ngerado/\n[LISTAGEM LIMITADA AO PROJETO]");
  EXPECT_EQ(executar("encontrar_arquivos", {{"padrao", "**.c"}, {"caminho", "src"}}, remoto),
            "src/a.c\nsrc/lib/b.c\nsrc/lib/c.c\n[LISTAGEM LIMITADA AO PROJETO]");
  const std::string lido = executar("ler_arquivo", {{"caminho", "src/a.c"}}, remoto);
  EXPECT_EQ(lido.find("abcd1234efgh"), std::string::npos) << lido;
  EXPECT_TRUE(lido.starts_with("1\tconteudo de src/a.c\n2\tapi_key=")) << lido;
  EXPECT_EQ(codigo("ler_arquivo", {{"caminho", "D:\\outra\\x.c"}}, remoto), "reference_blocked");
  EXPECT_EQ(lidos, std::vector<std::string>{"src/a.c"});
  // The host's files are behind the file permission too.
  definir(Capacidade::arquivos, Permissao::perguntar);
  EXPECT_THROW(executar("ler_arquivo", {{"caminho", "leia.md"}}, remoto), SemPermissao);
  EXPECT_THROW(executar("listar_pasta", json::object(), remoto), SemPermissao);
  EXPECT_EQ(lidos, std::vector<std::string>{"src/a.c"});
  ASSERT_EQ(pedidos.size(), 2u);
  EXPECT_EQ(pedidos[0].texto, "C:\\obra\\leia.md");
}

TEST_F(LeiturasNoPlano, TheRulesOfTheProjectFitTheirBudget) {
  teste::escreverArquivo(raiz + "/AGENTS.md", std::string(10000, 'a'));
  teste::escreverArquivo(raiz + "/ZEREZI.md", std::string(499, 'z') + "\nsenha: password=hunter22\n");
  fs::create_directories(raiz + "/.github");
  teste::escreverArquivo(raiz + "/.github/copilot-instructions.md", "   \n\t");
  teste::escreverArquivo(raiz + "/CLAUDE.md", std::string("a\0b", 3));

  std::vector<std::string> vistos;
  auto aoLer = [&vistos](const std::string& nome) { vistos.push_back(nome); };
  const std::string regras = base::rodar(RegrasDoPlano::ler(projeto, "c1", aoLer, true));
  const std::string agents = "# AGENTS.md deste projeto\n" + std::string(8000, 'a') + "\n[REGRA PARCIAL: LIMITE DE CONTEXTO]";
  ASSERT_TRUE(regras.starts_with(agents + "\n\n# ZEREZI.md deste projeto\n" + std::string(499, 'z')))
      << regras.substr(0, 40);
  EXPECT_EQ(regras.find("hunter22"), std::string::npos);
  EXPECT_EQ(vistos, (std::vector<std::string>{"AGENTS.md", "ZEREZI.md"}));

  vistos.clear();
  const std::string semAgents = base::rodar(RegrasDoPlano::ler(projeto, "c1", aoLer, false));
  EXPECT_TRUE(semAgents.starts_with("# ZEREZI.md deste projeto\n")) << semAgents.substr(0, 40);
  EXPECT_EQ(vistos, std::vector<std::string>{"ZEREZI.md"});

  // Six files of 9,000 do not fit in 47,960: the last gets what room is left.
  for (const char* nome : {"CLAUDE.md", ".cursorrules", ".github/copilot-instructions.md", "ZEREZI.md"})
    teste::escreverArquivo(raiz + "/" + nome, std::string(9000, 'r'));
  fs::create_directories(raiz + "/.zerezi");
  teste::escreverArquivo(raiz + "/.zerezi/ZEREZI.md", std::string(9000, 'q'));
  vistos.clear();
  const std::string cheio = base::rodar(RegrasDoPlano::ler(projeto, "c1", aoLer, true));
  EXPECT_EQ(vistos.size(), 6u);
  const std::string marcador = "\n[REGRA PARCIAL: LIMITE DE CONTEXTO]";
  EXPECT_TRUE(cheio.ends_with(marcador));
  EXPECT_EQ(base::comprimentoUtf16(cheio), RegrasDoPlano::kMaximoTotal + marcador.size());
  const std::size_t ultima = cheio.rfind("# ZEREZI.md deste projeto\n");
  ASSERT_NE(ultima, std::string::npos);
  EXPECT_LT(cheio.size() - ultima, 8000u);

  EXPECT_EQ(base::rodar(RegrasDoPlano::ler(std::nullopt, "c1", aoLer, true)), "");
  EXPECT_EQ(base::rodar(RegrasDoPlano::ler(projeto, "", aoLer, true)), "");
  Projeto sumido = projeto;
  sumido.caminho = base_ + "/nao-existe";
  EXPECT_EQ(base::rodar(RegrasDoPlano::ler(sumido, "c1", aoLer, true)), "");
}

} // namespace
} // namespace zerezi
