// The readers on real trees: which files they take, the byte and entry
// limits, links anywhere on the path, and the person's files permission.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <thread>

#include "agentes_encontrados/leitores.hpp"
#include "tests/agentes_encontrados/descoberta/apoio_da_descoberta.hpp"

namespace zerezi {
namespace {

using teste::gravar;
namespace fs = std::filesystem;

using teste::motivoDaRecusa;

TEST(ArquivoPermitido, SoNomesConhecidosDentroDaArvore) {
  struct Caso {
    const char* caminho;
    bool permitido;
  } casos[] = {
      {"AGENTS.md", true},
      {"a/b/CLAUDE.md", true},
      {"x\\GEMINI.md", true},
      {"./a/../AGENTS.md", true},
      {"a/.github/copilot-instructions.md", true},
      {".codex/config.toml", true},
      {"p/.cursor/mcp.json", true},
      {".vscode/mcp.json", true},
      {".claude.json", true},
      {".claude/agents/revisor.md", true},
      {".claude/skills/testes/SKILL.md", true},
      {"a/.codex/skills/x/SKILL.md", true},
      {"app/.cursor/rules/estilo.mdc", true},
      {".cursor/rules/estilo.md", true},
      {".cursor/rules/notas.txt", false},
      {".claude/skills/solto.md", false},
      {".claude/agents/revisor.txt", false},
      {"../AGENTS.md", false},
      {"a/../../AGENTS.md", false},
      {".env/AGENTS.md", false},
      {"MySecrets/AGENTS.md", false},
      {".claude/agents/top_SECRET.md", false},
      {"README.md", false},
      {"config.toml", false},
      {"", false},
  };
  for (const auto& c : casos) EXPECT_EQ(arquivoDeAgentePermitido(c.caminho), c.permitido) << c.caminho;
}

class LeitorLocal : public teste::ArvoreTeste {
protected:
  std::string ler(const std::string& caminho, std::optional<std::string>* texto = nullptr) {
    LeitorLocalDeAgentes leitor(raiz);
    return motivoDaRecusa([&] {
      auto r = base::rodar(leitor.ler(caminho));
      if (texto) *texto = r;
    });
  }
  std::string listar(const std::string& caminho, std::vector<EntradaDeAgente>* lista = nullptr) {
    LeitorLocalDeAgentes leitor(raiz);
    return motivoDaRecusa([&] {
      auto r = base::rodar(leitor.listar(caminho));
      if (lista) *lista = r;
    });
  }
};

TEST_F(LeitorLocal, TamanhoConteudoECodificacao) {
  gravar(raiz + "/exato/AGENTS.md", std::string(65536, 'a'));
  gravar(raiz + "/grande/AGENTS.md", std::string(65537, 'a'));
  gravar(raiz + "/nul/AGENTS.md", std::string("ab\0c", 4));
  gravar(raiz + "/utf/AGENTS.md", "ol\xc3");
  gravar(raiz + "/ok/AGENTS.md", "olá\n");
  fs::create_directories(raiz + "/pasta/AGENTS.md");
  std::optional<std::string> t;
  EXPECT_EQ(ler("exato/AGENTS.md", &t), "ok");
  EXPECT_EQ(t->size(), 65536u);
  EXPECT_EQ(ler("grande/AGENTS.md"), "limite_arquivo");
  EXPECT_EQ(ler("nul/AGENTS.md"), "conteudo");
  EXPECT_EQ(ler("utf/AGENTS.md"), "falha");
  EXPECT_EQ(ler("ok/AGENTS.md", &t), "ok");
  EXPECT_EQ(*t, "olá\n");
  t = "x";
  EXPECT_EQ(ler("falta/AGENTS.md", &t), "ok");
  EXPECT_FALSE(t);
  t = "x";
  EXPECT_EQ(ler("pasta/AGENTS.md", &t), "ok") << "a folder reads as absent";
  EXPECT_FALSE(t);
  EXPECT_EQ(ler("README.md"), "arquivo");
  EXPECT_EQ(ler("../AGENTS.md"), "arquivo");
}

TEST_F(LeitorLocal, ListaPastasEArquivosAte300) {
  for (int i = 0; i < 299; ++i) gravar(raiz + "/cheia/f" + std::to_string(i), "");
  fs::create_directories(raiz + "/cheia/sub");
  fs::create_symlink("/etc", raiz + "/cheia/link");
  std::vector<EntradaDeAgente> lista;
  ASSERT_EQ(listar("cheia", &lista), "ok");
  ASSERT_EQ(lista.size(), 300u) << "the link is not listed";
  EXPECT_EQ(std::count_if(lista.begin(), lista.end(), [](auto& e) { return e.pasta && e.nome == "sub"; }), 1);
  gravar(raiz + "/cheia/f299", "");
  EXPECT_EQ(listar("cheia"), "limite_pasta");
  lista = {{"x", false}};
  EXPECT_EQ(listar("nao/existe", &lista), "ok");
  EXPECT_TRUE(lista.empty());
  EXPECT_EQ(listar(".."), "escopo");
  EXPECT_EQ(listar("a/../../x"), "escopo");
}

TEST_F(LeitorLocal, LinksNoCaminhoSaoRecusados) {
  const std::string fora = raiz + "-fora";
  gravar(fora + "/AGENTS.md", "segredo de fora");
  gravar(fora + "/CLAUDE.md", "fora");
  fs::create_symlink(fora, raiz + "/pasta");
  fs::create_symlink(fora + "/CLAUDE.md", raiz + "/CLAUDE.md");
  EXPECT_EQ(ler("pasta/AGENTS.md"), "link");
  EXPECT_EQ(ler("CLAUDE.md"), "link");
  EXPECT_EQ(listar("pasta"), "link");

  // A root reached through a link: every call fails.
  const std::string atalho = raiz + "/../" + fs::path(raiz).filename().string() + "-atalho";
  fs::create_symlink(fora, atalho);
  LeitorLocalDeAgentes leitor(atalho);
  EXPECT_EQ(motivoDaRecusa([&] { base::rodar(leitor.ler("AGENTS.md")); }), "link");
  EXPECT_EQ(motivoDaRecusa([&] { base::rodar(leitor.listar("")); }), "link");
  fs::remove(atalho);
  fs::remove_all(fora);
}

TEST_F(LeitorLocal, LinkTrocadoDuranteAsLeiturasNuncaDaBytesDeFora) {
  const std::string fora = raiz + "-fora";
  gravar(fora + "/AGENTS.md", "FORA");
  gravar(raiz + "/real/AGENTS.md", "dentro");
  std::atomic<bool> fim{false};
  std::thread trocador([&] {
    const std::string p = raiz + "/p", guardada = raiz + "/p.dir";
    fs::create_directories(p);
    gravar(p + "/AGENTS.md", "dentro");
    while (!fim) {
      std::rename(p.c_str(), guardada.c_str());
      (void)::symlink(fora.c_str(), p.c_str());
      ::unlink(p.c_str());
      std::rename(guardada.c_str(), p.c_str());
    }
  });
  int dentro = 0, recusas = 0;
  for (int i = 0; i < 400; ++i) {
    // A fresh reader each time: one keeps the listing of its last folder, and
    // a listing taken while the folder was away would answer every later read.
    LeitorLocalDeAgentes leitor(raiz);
    try {
      auto t = base::rodar(leitor.ler("p/AGENTS.md"));
      ASSERT_NE(t.value_or(""), "FORA");
      if (t) ++dentro;
    } catch (const FalhaDeAgentes&) {
      ++recusas;
    }
  }
  fim = true;
  trocador.join();
  fs::remove_all(fora);
  EXPECT_GT(dentro + recusas, 0);
}

TEST_F(LeitorLocal, PermissaoDeArquivosNegada) {
  gravar(raiz + "/AGENTS.md", "x");
  permitir(Permissao::negar);
  EXPECT_EQ(ler("AGENTS.md"), "permissao");
  EXPECT_EQ(listar(""), "permissao");
}

} // namespace
} // namespace zerezi
