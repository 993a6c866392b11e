// Copy vaults for folders outside git: the same steps as a worktree area,
// detection with and without the vault's own repository, the transaction
// that rolls back completely, and the merge of the notes file.
#include <glib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <set>
#include <sstream>

#include "tests/core/isolamento_git/apoio_das_areas.hpp"

namespace {

using namespace teste_areas;
using zerezi::AreaIsoladaCopia;

std::string cofreFalha(base::Tarefa<std::vector<std::string>> t) {
  try {
    base::rodar(std::move(t));
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

class CofreLocal : public AreasTeste {};

TEST_F(CofreLocal, CriadoEditadoInspecionadoAplicadoERemovidoComESemGitProprio) {
  for (const bool comGit : {true, false}) {
    SCOPED_TRACE(comGit ? "com git" : "por hashes");
    fs::remove_all(projeto);
    criarPasta();
    auto area = std::dynamic_pointer_cast<AreaIsoladaCopia>(preparar());
    ASSERT_TRUE(area);
    ASSERT_TRUE(area->comGit);
    // Without git in the vault the change list comes from the hashes.
    area->comGit = comGit;
    EXPECT_FALSE(fs::exists(fs::path(area->caminho) / "node_modules")) << "tool folders are not copied";
    const fs::path v(area->caminho);
    escrever(v / "a.txt", "ALFA\n");
    escrever(v / "novo/d.txt", "delta\n");
    fs::remove(v / "b.txt");
    escrever(v / "build/saida.o", "bin\n");

    const auto i = base::rodar(area->inspecionar(true));
    ASSERT_TRUE(i.podeAplicar) << i.motivo;
    std::string lista;
    for (const auto& m : i.mudancas) lista += m.serializada() + "\n";
    EXPECT_EQ(lista, "M\ta.txt\nD\tb.txt\nA\tnovo/d.txt\n");
    EXPECT_EQ(ler(projeto / "a.txt"), "alfa\n") << "nothing reaches the folder before promotion";
    EXPECT_TRUE(fs::exists(projeto / "b.txt"));

    const auto escritos = base::rodar(area->aplicar());
    EXPECT_EQ(escritos, (std::vector<std::string>{(projeto / "a.txt").string(), (projeto / "b.txt").string(),
                                                  (projeto / "novo/d.txt").string()}));
    EXPECT_EQ(ler(projeto / "a.txt"), "ALFA\n");
    EXPECT_EQ(ler(projeto / "novo/d.txt"), "delta\n");
    EXPECT_FALSE(fs::exists(projeto / "b.txt"));
    EXPECT_FALSE(fs::exists(projeto / "build"));
    EXPECT_FALSE(fs::exists(area->caminho)) << "the vault goes once promoted";
    EXPECT_TRUE(base::rodar(area->aplicar()).empty());
  }
}

TEST_F(CofreLocal, UmaColisaoDesfazTudoEONomeDoArquivoAparece) {
  criarPasta();
  auto area = preparar();
  ASSERT_TRUE(area);
  const fs::path v(area->caminho);
  escrever(v / "a.txt", "ALFA\n");
  fs::remove(v / "b.txt");
  escrever(v / "z.txt", "da IA\n");
  // The person creates a file of the same name meanwhile.
  escrever(projeto / "z.txt", "da pessoa\n");
  const auto i = base::rodar(area->inspecionar(true));
  EXPECT_FALSE(i.podeAplicar);
  EXPECT_EQ(i.motivo, "Um arquivo novo com o mesmo nome apareceu no projeto de destino.");
  const std::string erro = cofreFalha(area->aplicar());
  EXPECT_TRUE(erro.starts_with("A aplicação transacional falhou e todas as mudanças foram revertidas: Um arquivo novo "
                               "com o mesmo nome apareceu no projeto real durante a tarefa (z.txt)."))
      << erro;
  EXPECT_EQ(ler(projeto / "a.txt"), "alfa\n") << "rolled back";
  EXPECT_EQ(ler(projeto / "b.txt"), "beta\n") << "the deletion is restored from the transaction";
  EXPECT_EQ(ler(projeto / "z.txt"), "da pessoa\n");
  EXPECT_TRUE(fs::exists(area->caminho)) << "the vault is preserved";
  EXPECT_FALSE(area->aplicada);
  // The backups of the failed pass are not taken for changes of the agent.
  const auto depois = base::rodar(area->inspecionar(false));
  for (const auto& m : depois.mudancas) EXPECT_FALSE(m.caminho.starts_with(".zerezi_transacao_")) << m.caminho;
}

TEST_F(CofreLocal, UmArquivoCopiadoQueMudouParaAntesDeEscrever) {
  criarPasta();
  auto area = preparar();
  ASSERT_TRUE(area);
  escrever(fs::path(area->caminho) / "a.txt", "ALFA\n");
  escrever(projeto / "sub/c.txt", "da pessoa\n");
  EXPECT_EQ(base::rodar(area->inspecionar(true)).motivo, "O projeto de destino mudou durante a tarefa.");
  EXPECT_EQ(cofreFalha(area->aplicar()), "O projeto real mudou durante a tarefa (sub/c.txt). A cópia segura foi "
                                         "preservada em " + area->caminho + ".");
  EXPECT_EQ(ler(projeto / "a.txt"), "alfa\n");
}

TEST_F(CofreLocal, UmLinkNoProjetoNaoLevaAEscritaParaFora) {
  criarPasta();
  fs::create_directories(base / "fora");
  auto area = preparar();
  ASSERT_TRUE(area);
  escrever(fs::path(area->caminho) / "saida/x.txt", "da IA\n");
  // Made after the copy: the vault holds a folder, the project a link out.
  fs::create_directory_symlink(base / "fora", projeto / "saida");
  const std::string erro = cofreFalha(area->aplicar());
  EXPECT_NE(erro.find("checkpoint_symlink"), std::string::npos) << erro;
  EXPECT_FALSE(fs::exists(base / "fora/x.txt"));
}

TEST_F(CofreLocal, OTetoDeArquivosDeixaOCofreDeFora) {
  for (int i = 0; i <= 30000; ++i) escrever(projeto / ("f/" + std::to_string(i / 1000) + "/" + std::to_string(i)), "");
  try {
    preparar();
    ADD_FAILURE() << "30001 files pass the ceiling";
  } catch (const std::exception& e) {
    EXPECT_TRUE(std::string(e.what()).starts_with("Projeto sem Git ultrapassa o teto seguro")) << e.what();
  }
  EXPECT_TRUE(!fs::exists(areas) || fs::is_empty(areas)) << "the partial copy is deleted";
  fs::remove(projeto / "f/30/30000");
  auto area = preparar();
  ASSERT_TRUE(area) << "exactly 30000 files are copied";
}

// A git that packs on its own after a commit (gc.auto) goes on writing in
// the vault's objects, detached, while the vault is promoted and deleted.
// Whatever the person's git settings, the vault never does.
TEST_F(CofreLocal, OCofreNuncaEmpacotaPorContaPropria) {
  const char* home = g_getenv("HOME");
  const std::string homeAntes = home ? home : "";
  escrever(base / "casa/.gitconfig", "[gc]\n\tauto = 1\n\tautoDetach = false\n\tautoPackLimit = 1\n"
                                     "[maintenance]\n\tauto = true\n");
  g_setenv("HOME", (base / "casa").c_str(), TRUE);
  for (int i = 0; i < 2000; ++i) escrever(projeto / ("f/" + std::to_string(i / 100) + "/" + std::to_string(i)), std::to_string(i));
  auto area = std::dynamic_pointer_cast<AreaIsoladaCopia>(preparar());
  ASSERT_TRUE(area && area->comGit);
  EXPECT_EQ(git(area->caminho, "config --get gc.auto"), "0\n");
  EXPECT_EQ(git(area->caminho, "config --get maintenance.auto"), "false\n");
  g_setenv("HOME", homeAntes.c_str(), TRUE);
  int pacotes = 0;
  for (const auto& e : fs::directory_iterator(fs::path(area->caminho) / ".git/objects/pack"))
    pacotes += e.path().extension() == ".pack";
  EXPECT_LE(pacotes, 1) << "the vault was repacked";
  EXPECT_FALSE(fs::exists(fs::path(area->caminho) / ".git/gc.pid"));
  EXPECT_FALSE(fs::exists(fs::path(area->caminho) / ".git/gc.log"));
  escrever(fs::path(area->caminho) / "f/0/0", "mudou");
  const auto i = base::rodar(area->inspecionar(false));
  ASSERT_EQ(i.mudancas.size(), 1u);
  EXPECT_EQ(i.mudancas[0].serializada(), "M\tf/0/0");
  EXPECT_TRUE(base::rodar(zerezi::limparAreaAplicadaComRetentativa(area->caminho)));
  EXPECT_FALSE(fs::exists(area->caminho));
  EXPECT_TRUE(base::rodar(zerezi::limparAreaAplicadaComRetentativa(area->caminho))) << "a folder already gone is removed";
}

// The snapshot commit and index are written from the copy's own bytes, not
// by `git add`: they must still hold every file git would add, byte for byte
// and with its mode, leave out what the project's ignore files leave out,
// and refuse what git refuses.
TEST_F(CofreLocal, OInstantaneoGuardaCadaArquivoComSeusBytesEModos) {
  const std::vector<std::pair<std::string, std::string>> arquivos = {
      {"a.txt", "alfa\n"},
      {"vazio", ""},
      {"com espaço e \"aspas\".md", "x"},
      {"barra\\invertida", "y"},
      {"linha\nnova", "z"},
      {"\"abre aspas", "w"},
      {std::string("n\xe3o-utf8"), std::string("\0\x01\xff", 3)},
      {"fundo/mais/fundo/f.bin", std::string(70000, '\x7f')},
      {"crlf.txt", "um\r\ndois\r\n"},
      {".gitattributes", "* text=auto\n"},
      {".gitignore", "*.log\n"},
      {" diario.log", "ignorado\n"}};
  for (const auto& [nome, conteudo] : arquivos) escrever(projeto / nome, conteudo);
  escrever(projeto / "rodar.sh", "#!/bin/sh\n");
  fs::permissions(projeto / "rodar.sh", fs::perms(0755));
  // Past the umask too.
  escrever(projeto / "de todos.txt", "t");
  fs::permissions(projeto / "de todos.txt", fs::perms(0666));
  auto area = std::dynamic_pointer_cast<AreaIsoladaCopia>(preparar());
  ASSERT_TRUE(area && area->comGit);
  const fs::path v(area->caminho);
  EXPECT_EQ(ler(v / " diario.log"), "ignorado\n") << "ignored files are still copied";
  EXPECT_EQ(modoDe(v / "rodar.sh"), 0755);
  EXPECT_EQ(modoDe(v / "de todos.txt"), 0666);

  std::set<std::string> esperado = {"100755 rodar.sh", "100644 de todos.txt"};
  for (const auto& [nome, conteudo] : arquivos)
    if (nome != " diario.log") esperado.insert("100644 " + nome);
  std::set<std::string> achado;
  std::istringstream arvore(git(v, "ls-tree -r -z HEAD"));
  for (std::string l; std::getline(arvore, l, '\0');) achado.insert(l.substr(0, l.find(' ')) + " " + l.substr(l.find('\t') + 1));
  EXPECT_EQ(achado, esperado);
  for (const auto& [nome, conteudo] : arquivos) {
    if (nome == " diario.log" || nome.find_first_of("\n\"\\ ") != std::string::npos) continue;
    SCOPED_TRACE(nome);
    EXPECT_EQ(git(v, "cat-file blob 'HEAD:" + nome + "'"), conteudo);
  }
  EXPECT_EQ(git(v, "cat-file blob \"HEAD:$(printf 'linha\\nnova')\""), "z");
  EXPECT_EQ(git(v, "fsck --no-progress --strict && echo inteiro"), "inteiro\n");
  // The index holds each copy's own stat data, as git would have written it.
  struct stat st {};
  ASSERT_EQ(::stat((v / "fundo/mais/fundo/f.bin").c_str(), &st), 0);
  const std::string depuracao = git(v, "ls-files --debug fundo/mais/fundo/f.bin");
  EXPECT_NE(depuracao.find("mtime: " + std::to_string(st.st_mtim.tv_sec) + ":" + std::to_string(st.st_mtim.tv_nsec)),
            std::string::npos) << depuracao;
  EXPECT_NE(depuracao.find("ino: " + std::to_string(st.st_ino & 0xffffffffu)), std::string::npos) << depuracao;
  EXPECT_NE(depuracao.find("size: 70000"), std::string::npos) << depuracao;

  EXPECT_TRUE(base::rodar(area->inspecionar(true)).mudancas.empty()) << "a fresh vault has no changes";
  // Bytes are what count: a change of line ends alone is a change.
  escrever(v / "crlf.txt", "um\ndois\n");
  escrever(v / " diario.log", "mudou\n");
  fs::permissions(v / "a.txt", fs::perms(0755));
  const auto i = base::rodar(area->inspecionar(true));
  std::string lista;
  for (const auto& m : i.mudancas) lista += m.serializada() + "\n";
  EXPECT_EQ(lista, "M\ta.txt\nM\tcrlf.txt\n");
}

TEST_F(CofreLocal, UmCaminhoQueOGitRecusaDeixaOCofreDeFora) {
  criarPasta();
  escrever(projeto / ".GIT/config", "x");
  try {
    preparar();
    ADD_FAILURE() << "git took .GIT";
  } catch (const std::exception& e) {
    EXPECT_TRUE(std::string(e.what()).starts_with("Falha ao preparar cofre local: ")) << e.what();
  }
  EXPECT_TRUE(!fs::exists(areas) || fs::is_empty(areas)) << "the vault is deleted";
}

TEST(NotasDoCofre, AsNotasDaPessoaEDaTarefaSeJuntam) {
  struct Caso {
    const char* nome;
    std::optional<std::string> original;
    std::optional<std::string> real; // none: no real file
    std::string doCofre;
    std::optional<std::string> esperado; // none: not written
  };
  const std::vector<Caso> casos = {
      {"a tarefa só acrescentou", "a\n", "a\nb\n", "a\nc\n", "a\nb\nc\n"},
      {"a tarefa reescreveu", "a\n", "a\nb\n", "x\na\n", "a\nb\nx\n"},
      {"a tarefa não mexeu", "a\n", "a\nb\n", "a\n", std::nullopt},
      {"iguais", "a\n", "a\nb\n", "a\nb\n", std::nullopt},
      {"a pessoa não mexeu", "a\n", "a\n", "a\nc\n", "a\nc\n"},
      {"sem arquivo real", std::nullopt, std::nullopt, "n\n", "n\n"},
      {"o acréscimo já está lá", "a\n", "a\nc\n", "a\nc\n", std::nullopt},
  };
  gchar* r = g_dir_make_tmp("notas-XXXXXX", nullptr);
  const fs::path base(r);
  g_free(r);
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    const fs::path real = base / "real/.zerezi/notas.md", cofre = base / "cofre.md";
    fs::remove_all(base / "real");
    escrever(cofre, c.doCofre);
    if (c.real) escrever(real, *c.real);
    const bool escrito = AreaIsoladaCopia::_mesclarNotasZerezi(c.original, cofre.string(), real.string());
    EXPECT_EQ(escrito, c.esperado.has_value());
    if (c.esperado) {
      EXPECT_EQ(ler(real), *c.esperado);
    }
  }
  fs::remove_all(base);
}

TEST(RegraDoCofre, PastasDeFerramentasFicamDeForaENotasEntram) {
  struct Caso {
    const char* caminho;
    bool ignorado;
  };
  for (const auto& c : std::vector<Caso>{{"src/build/x.o", true},
                                        {"a/node_modules/b.js", true},
                                        {".idea/w.xml", true},
                                        {".zerezi/notas.md", false},
                                        {".ZEREZI/Notas.md", false},
                                        {".zerezi/estado.json", true},
                                        {".zerezi", false},
                                        {"builds/x", false},
                                        {"src/main.cpp", false}}) {
    SCOPED_TRACE(c.caminho);
    EXPECT_EQ(AreaIsoladaCopia::_ignorar(c.caminho), c.ignorado);
  }
}

} // namespace
