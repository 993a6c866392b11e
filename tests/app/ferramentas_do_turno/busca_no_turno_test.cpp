// buscar_arquivos through the executor on a real folder, once with ripgrep
// on the path and once with a path that lacks it: the same hits, each in its
// program's own form.
#include <glib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>

#include "core/ferramentas/arquivos/ferramentas_de_arquivo.hpp"
#include "core/ferramentas/executor/ferramentas.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/projetos/projetos.hpp"
#include "core/terminal/terminal.hpp"
#include "tests/app/ferramentas_do_turno/apoio_ferramentas.hpp"
#include "tests/comum/repositorio_grande.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

bool temRg() {
  gchar* rg = g_find_program_in_path("rg");
  g_free(rg);
  return rg != nullptr;
}

class BuscaNoTurno : public teste::FerramentasTeste {
protected:
  void SetUp() override {
    FerramentasTeste::SetUp();
    pasta = raiz_ + "/projeto";
    escrever("a.txt", "Agulha no topo\nnada\n");
    escrever("src/b.ts", "const x = 'agulha';\n-agulha com traço\n");
    escrever("src/fundo/c.md", "sem\n\nagulha funda\n");
    escrever(".oculta/d.txt", "agulha escondida\n");
    escrever("node_modules/e.txt", "agulha\n");
    escrever("lib/node_modules/f.txt", "agulha\n");
    escrever("app/Pods/g.txt", "agulha\n");
    escrever("bin.dat", std::string("agulha\0binário\n", 16));
    zerezi::Projetos::instance().usar(*store);
    projeto.nome = "projeto";
    projeto.caminho = pasta;
    base::rodar(zerezi::Projetos::instance().abrir(projeto));
    zerezi::registrarFerramentasDeArquivo();
    zerezi::ligarVizinhosDasFerramentasDeArquivo();
    for (const char* n : {"ler_arquivo", "listar_pasta", "encontrar_arquivos", "buscar_arquivos", "escrever_arquivo",
                          "editar_arquivo", "aplicar_patch", "remover_arquivo", "editar_notebook"})
      registradas.push_back(n);
    zerezi::Permissoes::instance().aoPerguntar = [this](zerezi::Capacidade, std::string pedido) -> base::Tarefa<bool> {
      perguntas.push_back(pedido);
      co_return true;
    };
    const char* path = g_getenv("PATH");
    pathAntes = path ? path : "";
    semRg = raiz_ + "/sem-rg";
    fs::create_directories(semRg);
  }
  void TearDown() override {
    zerezi::Terminal::definirAbridor(nullptr);
    base::rodar(zerezi::Terminais::instance().fecharTodos());
    g_setenv("PATH", pathAntes.c_str(), TRUE);
    zerezi::Permissoes::instance().aoPerguntar = {};
    zerezi::Ferramentas::instance().vizinhos = {};
    FerramentasTeste::TearDown();
  }

  void escrever(const std::string& relativo, const std::string& conteudo) {
    fs::create_directories((fs::path(pasta) / relativo).parent_path());
    std::ofstream(fs::path(pasta) / relativo, std::ios::binary) << conteudo;
  }

  zerezi::Acao executar(json args, bool comRg, std::optional<zerezi::Projeto> outro = std::nullopt,
                        const std::string& ferramenta = "buscar_arquivos") {
    g_setenv("PATH", comRg ? pathAntes.c_str() : semRg.c_str(), TRUE);
    zerezi::ChamadaDeFerramenta c;
    c.conversaId = conversa.id();
    c.projeto = outro.value_or(projeto);
    c.nomeDoProjeto = "projeto";
    auto a = base::rodar(zerezi::Ferramentas::instance().executar(
        ferramenta, zerezi::ValorJson(nlohmann::ordered_json(args)), std::move(c)));
    g_setenv("PATH", pathAntes.c_str(), TRUE);
    return a;
  }

  // "path:line:text" from either form: ripgrep's "./path:line:col:text" or
  // the walk's "path:line:col: text". Columns are left out: ripgrep counts
  // bytes, the walk characters.
  static std::set<std::string> achados(const zerezi::Acao& a, bool doRg) {
    std::set<std::string> r;
    if (a.texto == "Nada encontrado.") return r;
    std::istringstream in(a.texto);
    for (std::string l; std::getline(in, l);) {
      EXPECT_EQ(l.starts_with("./"), doRg) << l;
      if (doRg) l.erase(0, 2);
      const auto c1 = l.find(':');
      const auto c2 = l.find(':', c1 + 1);
      const auto c3 = l.find(':', c2 + 1);
      std::string texto = l.substr(c3 + 1);
      if (!doRg) {
        EXPECT_TRUE(texto.starts_with(" ")) << l;
        texto.erase(0, 1);
      }
      r.insert(l.substr(0, c2) + ":" + texto);
    }
    return r;
  }

  std::vector<std::string> perguntas;
  std::string pasta, pathAntes, semRg;
  zerezi::Projeto projeto;
};

TEST_F(BuscaNoTurno, RipgrepAndTheBuiltInWalkFindTheSameLines) {
  if (!temRg()) GTEST_SKIP() << "ripgrep is not installed";
  struct Caso {
    json args;
    std::set<std::string> esperado;
  };
  const std::vector<Caso> casos{
      {{{"texto", "agulha"}},
       {"src/b.ts:1:const x = 'agulha';", "src/b.ts:2:-agulha com traço", "src/fundo/c.md:3:agulha funda",
        ".oculta/d.txt:1:agulha escondida"}},
      {{{"texto", "AGULHA"}, {"diferenciar_maiusculas", false}, {"padrao_arquivo", "**/*.txt"}},
       {"a.txt:1:Agulha no topo", ".oculta/d.txt:1:agulha escondida"}},
      {{{"texto", "^agulha \\w+$"}, {"regex", true}},
       {"src/fundo/c.md:3:agulha funda", ".oculta/d.txt:1:agulha escondida"}},
      {{{"texto", "-agulha"}}, {"src/b.ts:2:-agulha com traço"}},
      {{{"texto", "agulha"}, {"caminho", "src"}, {"padrao_arquivo", "**/*.md"}}, {"fundo/c.md:3:agulha funda"}},
      {{{"texto", "'agulha'"}, {"regex", "true"}}, {"src/b.ts:1:const x = 'agulha';"}},
      {{{"texto", "palheiro"}}, {}},
  };
  for (const auto& c : casos) {
    const auto comRg = executar(c.args, true);
    const auto semRgNoPath = executar(c.args, false);
    ASSERT_TRUE(comRg.ok) << comRg.texto;
    ASSERT_TRUE(semRgNoPath.ok) << semRgNoPath.texto;
    EXPECT_EQ(achados(comRg, true), c.esperado) << c.args.dump();
    EXPECT_EQ(achados(semRgNoPath, false), c.esperado) << c.args.dump();
    EXPECT_EQ(comRg.rotulo, "Buscou por " + c.args["texto"].get<std::string>());
  }
  for (bool rg : {true, false}) {
    const auto um = executar({{"texto", "agulha"}, {"limite", 1}}, rg);
    EXPECT_EQ(std::count(um.texto.begin(), um.texto.end(), '\n'), 0) << um.texto;
    EXPECT_NE(um.texto, "Nada encontrado.");
  }
}

// The shared repository of 30,000 files: what only its last folder holds,
// and its oddly named file, are found by name, by ripgrep and by the walk.
TEST_F(BuscaNoTurno, AProjectOfThirtyThousandFilesIsSearchedToItsLastFolder) {
  if (!temRg()) GTEST_SKIP() << "ripgrep is not installed";
  const auto& g = teste::repositorioGrande();
  zerezi::Projeto grande = projeto;
  grande.nome = "grande";
  grande.caminho = g.pasta;
  const std::string ultimo = "pacotes/p119/modulo09/arquivo024.cpp";
  const auto porNome = executar({{"padrao", "**/p119/modulo09/arquivo024.cpp"}}, true, grande, "encontrar_arquivos");
  EXPECT_EQ(porNome.texto, "pacotes/p119/modulo09/arquivo024.cpp") << "no budget cut on the way";
  const auto estranho = executar({{"padrao", "**/relat*"}}, true, grande, "encontrar_arquivos");
  EXPECT_EQ(estranho.texto, g.nomeEstranho);
  for (bool rg : {true, false}) {
    EXPECT_EQ(achados(executar({{"texto", "// " + ultimo}}, rg, grande), rg),
              std::set<std::string>{ultimo + ":1:// " + ultimo})
        << (rg ? "ripgrep" : "walk");
    EXPECT_EQ(achados(executar({{"texto", "nome acentuado"}}, rg, grande), rg),
              std::set<std::string>{g.nomeEstranho + ":1:Relatório com nome acentuado."});
  }
}

TEST_F(BuscaNoTurno, RefusalsAndTheCaseOfSkippedFolderNames) {
  if (!temRg()) GTEST_SKIP() << "ripgrep is not installed";
  // The engine's refusal comes first, whichever program would run.
  for (bool rg : {true, false}) {
    const auto aberto = executar({{"texto", "(aberto"}, {"regex", true}}, rg);
    EXPECT_FALSE(aberto.ok);
    const auto vazio = executar({{"texto", ""}}, rg);
    EXPECT_FALSE(vazio.ok);
    EXPECT_NE(vazio.texto.find("Informe o texto da busca."), std::string::npos) << vazio.texto;
  }
  // A look-ahead our engine knows and ripgrep's does not: its own error text.
  const auto recusada = executar({{"texto", "agulha(?= funda)"}, {"regex", true}}, true);
  EXPECT_FALSE(recusada.ok);
  EXPECT_NE(recusada.texto.find("look-around"), std::string::npos) << recusada.texto;
  EXPECT_TRUE(executar({{"texto", "agulha(?= funda)"}, {"regex", true}}, false).ok);

  // A pattern without a slash: ripgrep matches names at any depth, the walk
  // only in the root.
  EXPECT_EQ(executar({{"texto", "escondida"}, {"padrao_arquivo", "*.txt"}}, true).texto,
            "./.oculta/d.txt:1:8:agulha escondida");
  EXPECT_EQ(executar({{"texto", "escondida"}, {"padrao_arquivo", "*.txt"}}, false).texto, "Nada encontrado.");

  // An SSH project whose terminal is not connected never runs ripgrep here:
  // it walks through the project's file operations, which need the channel.
  zerezi::Projeto ssh = projeto;
  ssh.onde = zerezi::OndeMora::ssh;
  ssh.host = "h";
  const auto remota = executar({{"texto", "agulha"}}, true, ssh);
  EXPECT_FALSE(remota.ok);
  EXPECT_NE(remota.texto.find("Sem conexão com o servidor."), std::string::npos) << remota.texto;
  for (const auto& p : perguntas) EXPECT_EQ(p.find("grep"), std::string::npos) << p;

  // Connected, the conversation's terminal is asked to run grep, quoted;
  // its shell cannot open over SSH yet, so the search falls back the same way.
  class Ssh : public zerezi::ClienteSsh {
  public:
    bool aberto() const override { return true; }
    base::Tarefa<std::string> executar(std::string) override { co_return ""; }
    void fechar() override {}
  };
  zerezi::Terminal::definirAbridor([](zerezi::PedidoDeConexaoSsh) -> base::Tarefa<std::unique_ptr<zerezi::ClienteSsh>> {
    co_return std::make_unique<Ssh>();
  });
  base::rodar(zerezi::Terminais::instance().de(conversa.id()).conectar(zerezi::Servidor{"dev", "h", 22, "u", std::nullopt}));
  base::rodar(zerezi::Permissoes::instance().definir(zerezi::Capacidade::terminalSsh, zerezi::Permissao::perguntar));
  perguntas.clear();
  const auto conectada = executar({{"texto", "it's"}}, true, ssh);
  EXPECT_FALSE(conectada.ok);
  EXPECT_NE(conectada.texto.find("Sem conexão com o servidor."), std::string::npos) << conectada.texto;
  const bool pediuGrep = std::any_of(perguntas.begin(), perguntas.end(), [](const std::string& p) {
    return p.find("timeout 60 grep -rnIF ") != std::string::npos && p.find("-- 'it'\\''s' . 2>/dev/null") != std::string::npos;
  });
  EXPECT_TRUE(pediuGrep) << testing::PrintToString(perguntas) << conectada.texto;

  // ripgrep compares the skipped names exactly, the walk ignoring case.
  escrever("Node_Modules/h.txt", "maiusculas\n");
  EXPECT_EQ(executar({{"texto", "maiusculas"}}, true).texto, "./Node_Modules/h.txt:1:1:maiusculas");
  EXPECT_EQ(executar({{"texto", "maiusculas"}}, false).texto, "Nada encontrado.");
}

} // namespace
