#include <glib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/permissoes/exigencia_de_permissao.hpp"
#include "core/projetos/projetos.hpp"
#include "data/preferencias/store.hpp"
#include "tests/comum/estado_teste.hpp"

namespace zerezi {
namespace {

namespace fs = std::filesystem;

// ---- resolution ----

TEST(ResolucaoDeCaminhoTest, ResolvesAgainstTheRootInItsStyle) {
  struct Caso {
    std::string caminho, raiz, esperado;
  };
  const Caso casos[] = {
      {"src/a.txt", "/home/u/app", "/home/u/app/src/a.txt"},
      {"./src/a.txt", "/home/u/app", "/home/u/app/src/a.txt"},
      {".//src/a.txt", "/home/u/app", "/home/u/app/src/a.txt"},
      {"src\\a.txt", "/home/u/app", "/home/u/app/src/a.txt"},
      {"  /etc/hosts ", "/home/u/app", "/etc/hosts"},
      {"", "/home/u/app", "/home/u/app"},
      {"../b", "/home/u/app", "/home/u/b"},
      {"a//b/./c/../d", "/home/u/app/", "/home/u/app/a/b/d"},
      {"app", "/home/u/app", "/home/u/app/app"},
      {"src/a.txt", "C:\\proj", "C:\\proj\\src\\a.txt"},
      {"D:/x/y", "C:\\proj", "D:\\x\\y"},
      {"//srv/share/x", "C:\\proj", "\\\\srv\\share\\x"},
      {"", "", ""},
      {"a/./b", "", "a/b"},
  };
  for (const auto& c : casos)
    EXPECT_EQ(resolverCaminhoDoProjeto(c.caminho, c.raiz), c.esperado) << c.caminho << " @ " << c.raiz;
}

TEST(ResolucaoDeCaminhoTest, DropsARepeatedProjectNameOnlyForTheAiAndOnlyWhenNoSuchFolderExists) {
  bool existe = false;
  const OpcoesDeResolucao ia{.pastaExiste = [&](const std::string&) { return existe; }, .porIA = true};
  EXPECT_EQ(resolverCaminhoDoProjeto("app/src/a.txt", "/home/u/app", ia), "/home/u/app/src/a.txt");
  EXPECT_EQ(resolverCaminhoDoProjeto("app/src/a.txt", "/home/u/app"), "/home/u/app/app/src/a.txt");
  // The letter case counts under a POSIX root, not under a Windows one.
  EXPECT_EQ(resolverCaminhoDoProjeto("APP/a.txt", "/home/u/app", ia), "/home/u/app/APP/a.txt");
  EXPECT_EQ(resolverCaminhoDoProjeto("PROJ/a.txt", "C:\\proj", ia), "C:\\proj\\a.txt");
  existe = true;
  EXPECT_EQ(resolverCaminhoDoProjeto("app/src/a.txt", "/home/u/app", ia), "/home/u/app/app/src/a.txt");
}

TEST(ResolucaoDeCaminhoTest, WindowsShapedPathsAreRecognised) {
  EXPECT_TRUE(caminhoPareceWindows("C:\\x"));
  EXPECT_TRUE(caminhoPareceWindows(" d:/x"));
  EXPECT_TRUE(caminhoPareceWindows("\\\\srv\\s"));
  EXPECT_FALSE(caminhoPareceWindows("/home/u"));
  EXPECT_FALSE(caminhoPareceWindows("C:"));
  EXPECT_FALSE(caminhoCompativelComPlataforma("C:/x"));
  EXPECT_TRUE(caminhoCompativelComPlataforma("rel/x"));
}

// ---- the file operations on a real folder ----

std::string apLer(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

void apEscrever(const fs::path& p, const std::string& conteudo) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << conteudo;
}

std::vector<std::uint8_t> apBytes(const std::string& s) { return {s.begin(), s.end()}; }

template <typename T>
std::string apFalha(base::Tarefa<T> tarefa) {
  try {
    base::rodar(std::move(tarefa));
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

int apModo(const fs::path& p) {
  struct stat st {};
  ::stat(p.c_str(), &st);
  return static_cast<int>(st.st_mode & 0777);
}

bool apTemTemporario(const fs::path& pasta) {
  for (const auto& e : fs::directory_iterator(pasta))
    if (e.path().filename().string().find(".zerezi-") != std::string::npos) return true;
  return false;
}

class ArquivosDoProjetoTest : public teste::EstadoTeste {
protected:
  void SetUp() override {
    teste::EstadoTeste::SetUp();
    gchar* r = g_dir_make_tmp("arquivos-projeto-XXXXXX", nullptr);
    base_ = fs::canonical(r);
    g_free(r);
    raiz_ = base_ / "proj";
    fs::create_directories(raiz_ / "sub");
    apEscrever(raiz_ / "a.txt", "alfa\n");
    apEscrever(raiz_ / "sub" / "b.txt", "beta\n");
    apEscrever(base_ / "fora.txt", "de fora\n");
    fs::create_directories(base_ / "fora");
    apEscrever(base_ / "fora" / "b.txt", "segredo\n");
    fs::create_symlink(base_ / "fora.txt", raiz_ / "saida");
    fs::create_symlink(raiz_ / "a.txt", raiz_ / "dentro");
    fs::create_symlink(base_ / "fora", raiz_ / "pasta_link");

    reg().usar(*store);
    reg().portao = portaoAberto();
    projeto_.nome = "proj";
    projeto_.caminho = raiz_.string();
    projeto_.dono = Projetos::esteAparelho();
  }
  void TearDown() override {
    reg().portao = PortaoDeArquivos::padrao();
    reg().trecho = TrechoDeEdicao::padrao();
    std::error_code ec;
    fs::remove_all(base_, ec);
    teste::EstadoTeste::TearDown();
  }

  // Everything allowed; what the person is shown is kept.
  PortaoDeArquivos portaoAberto() {
    auto p = PortaoDeArquivos::padrao();
    p.exigir = [](std::string) -> base::Tarefa<void> { co_return; };
    p.ajuste = [] { return PortaoDeArquivos::Ajuste::permitir; };
    p.dentroDaCerca = [](const std::string&) { return true; };
    p.naCercaDaDazudir = [] { return false; };
    p.escritaAutorizada = [](const std::string&, const std::optional<std::string>&) { return true; };
    p.aprovarEdicao = [this](std::string caminho, std::string resumo) -> base::Tarefa<void> {
      resumos.push_back(resumo);
      if (aoAprovar) aoAprovar();
      if (!aprovar) throw SemPermissao(Capacidade::arquivos, caminho);
      co_return;
    };
    p.anotar = [this](std::string caminho, std::string acao) -> base::Tarefa<void> {
      anotados.push_back(acao + " " + caminho);
      co_return;
    };
    return p;
  }

  Projetos& reg() { return Projetos::instance(); }
  std::string em(const std::string& rel) const { return (raiz_ / rel).string(); }

  fs::path base_, raiz_;
  Projeto projeto_;
  std::vector<std::string> resumos, anotados;
  bool aprovar = true;
  std::function<void()> aoAprovar;
};

TEST_F(ArquivosDoProjetoTest, PathsLeavingTheProjectAreRefusedForReadingAndWriting) {
  struct Caso {
    std::string caminho;
    bool aceito;
  };
  const Caso casos[] = {
      {"a.txt", true},
      {(raiz_ / "sub" / "b.txt").string(), true}, // absolute, inside
      {"../fora.txt", false},
      {"sub/../../fora.txt", false},
      {(base_ / "fora.txt").string(), false}, // absolute, outside
      {"saida", false},                       // link out
      {"dentro", false},                      // link in: no link is followed
      {"pasta_link/b.txt", false},            // a folder on the way is a link
  };
  for (const auto& c : casos) {
    const auto leitura = apFalha(reg().ler(c.caminho, projeto_, {.porIA = true}));
    const auto bytesLidos = apFalha(reg().lerBytes(c.caminho, projeto_, {.porIA = true}));
    const auto escrita = apFalha(reg().gravar(c.caminho, "novo\n", projeto_, {.porIA = true}));
    EXPECT_EQ(leitura.empty(), c.aceito) << c.caminho << ": " << leitura;
    EXPECT_EQ(bytesLidos.empty(), c.aceito) << c.caminho << ": " << bytesLidos;
    EXPECT_EQ(escrita.empty(), c.aceito) << c.caminho << ": " << escrita;
  }
  EXPECT_EQ(apLer(base_ / "fora.txt"), "de fora\n");
  EXPECT_EQ(apLer(base_ / "fora" / "b.txt"), "segredo\n");
  EXPECT_EQ(apLer(raiz_ / "sub" / "b.txt"), "novo\n");
  EXPECT_TRUE(fs::is_symlink(raiz_ / "dentro"));
  EXPECT_EQ(apLer(raiz_ / "a.txt"), "novo\n"); // through its own name only

  // A new file under folders that do not exist yet is created; reading it first is "not found".
  EXPECT_EQ(apFalha(reg().ler("novo/fundo/c.txt", projeto_, {.porIA = true})),
            "Arquivo não encontrado: " + em("novo/fundo/c.txt"));
  EXPECT_EQ(apFalha(reg().gravar("novo/fundo/c.txt", "c", projeto_, {.porIA = true})), "");
  EXPECT_EQ(apLer(raiz_ / "novo/fundo/c.txt"), "c");
}

TEST_F(ArquivosDoProjetoTest, AFolderSwappedForALinkAfterTheChecksIsNeverWrittenThrough) {
  // Each check of the write runs this; the swap comes once the write has begun.
  int chamadas = 0;
  reg().portao.validarEscopoDeEscrita = [&] {
    if (++chamadas != 2) return;
    fs::rename(raiz_ / "sub", raiz_ / "sub_real");
    fs::create_symlink(base_ / "fora", raiz_ / "sub");
  };
  const auto falha = apFalha(reg().gravar("sub/b.txt", "trocado\n", projeto_, {.porIA = true}));
  EXPECT_GE(chamadas, 2);
  EXPECT_EQ(apLer(base_ / "fora" / "b.txt"), "segredo\n") << falha;
  EXPECT_FALSE(apTemTemporario(base_ / "fora"));

  // Swapped before the write opens its folder: refused outright.
  reg().portao.validarEscopoDeEscrita = [] {};
  EXPECT_NE(apFalha(reg().gravar("sub/b.txt", "trocado\n", projeto_, {.porIA = true})), "");
  EXPECT_EQ(apLer(base_ / "fora" / "b.txt"), "segredo\n");
}

TEST_F(ArquivosDoProjetoTest, TheLinkCheckRefusesALinkAnywhereOnThePathButNotAMissingFile) {
  EXPECT_NO_THROW(reg().conferirCaminhoSemLinks(em("sub/ainda/nao/existe.txt"), projeto_));
  EXPECT_THROW(reg().conferirCaminhoSemLinks(em("pasta_link/b.txt"), projeto_), ErroDeEstadoDoArquivo);
  EXPECT_THROW(reg().conferirCaminhoSemLinks(em("dentro"), projeto_), ErroDeEstadoDoArquivo);
  Projeto rede = projeto_;
  rede.onde = OndeMora::rede;
  EXPECT_NO_THROW(reg().conferirCaminhoSemLinks(em("dentro"), rede));
}

TEST_F(ArquivosDoProjetoTest, ReadingCutsAt400KbAndReplacesMalformedUtf8) {
  apEscrever(raiz_ / "exato.txt", std::string(409600, 'x'));
  apEscrever(raiz_ / "grande.txt", std::string(409601, 'x'));
  apEscrever(raiz_ / "ruim.txt", "a\xff" "b");
  EXPECT_EQ(base::rodar(reg().ler("exato.txt", projeto_)).size(), 409600u);
  EXPECT_EQ(base::rodar(reg().ler("grande.txt", projeto_)),
            std::string(409600, 'x') + "\n\n[... arquivo cortado em 400 KB ...]");
  EXPECT_EQ(base::rodar(reg().ler("ruim.txt", projeto_)), "a\xEF\xBF\xBD" "b");

  // A folder is not a file; a dangling link still exists.
  EXPECT_EQ(apFalha(reg().lerBytes("sub", projeto_)), "Arquivo não encontrado: " + em("sub"));
  fs::create_symlink(raiz_ / "nada", raiz_ / "pendente");
  EXPECT_TRUE(base::rodar(reg().existe("pendente", projeto_)));
  EXPECT_FALSE(base::rodar(reg().existe("nada", projeto_)));
  EXPECT_EQ(apFalha(reg().existe("a.txt", std::nullopt)), "Abra um projeto primeiro.");

  // The comparison read never takes more than it may.
  apEscrever(raiz_ / "onze", "01234567890");
  apEscrever(raiz_ / "dez", "0123456789");
  EXPECT_THROW(base::rodar(reg()._estadoAtual(em("onze"), projeto_, {}, 10)), ErroDeEstadoDoArquivo);
  EXPECT_EQ(base::rodar(reg()._estadoAtual(em("dez"), projeto_, {}, 10)).bytes.size(), 10u);
  EXPECT_FALSE(base::rodar(reg()._estadoAtual(em("falta"), projeto_)).existia);
}

TEST_F(ArquivosDoProjetoTest, ListingPutsFoldersFirstAndDoesNotFollowLinks) {
  fs::create_directories(raiz_ / "lista" / "b");
  apEscrever(raiz_ / "lista" / "A.txt", "12345");
  apEscrever(raiz_ / "lista" / "a2.txt", "1");
  fs::create_symlink(raiz_ / "sub", raiz_ / "lista" / "link_pasta");
  fs::create_symlink(raiz_ / "lista" / "A.txt", raiz_ / "lista" / "link_arquivo");
  const auto itens = base::rodar(reg().listar("lista", projeto_));
  std::vector<std::string> nomes;
  for (const auto& i : itens) nomes.push_back(i.nome);
  EXPECT_EQ(nomes, (std::vector<std::string>{"b", "A.txt", "a2.txt", "link_arquivo", "link_pasta"}));
  EXPECT_TRUE(itens[0].pasta);
  EXPECT_EQ(itens[1].tamanho, 5);
  EXPECT_EQ(itens[1].caminho, em("lista/A.txt"));
  EXPECT_EQ(itens[3].tamanho, 5); // a link to a file: the target's size
  EXPECT_FALSE(itens[4].pasta);   // a link to a folder is not one
  EXPECT_EQ(itens[4].tamanho, 0);
  EXPECT_EQ(apFalha(reg().listar("falta", projeto_)), "Pasta não encontrada: " + em("falta"));
}

TEST_F(ArquivosDoProjetoTest, AReplacementIsWholeOrNothingAndKeepsTheOldFileOnFailure) {
  const auto alvo = em("a.txt");
  // The expected state differs by one byte.
  EXPECT_THROW(base::rodar(reg()._gravarBytes(alvo, apBytes("x"), EstadoVisto{apBytes("alfA\n"), true}, projeto_)),
               ErroDeEstadoDoArquivo);
  // The file was expected absent and now exists.
  EXPECT_THROW(base::rodar(reg()._gravarBytes(alvo, apBytes("x"), EstadoVisto{}, projeto_)), ErroDeEstadoDoArquivo);
  // A check that fails once the temporary is written.
  int chamadas = 0;
  const auto falha = apFalha(reg()._gravarBytes(alvo, apBytes("x"), std::nullopt, projeto_, {},
                                                {.validarEscrita = [&] {
                                                  if (++chamadas == 3) throw SemPermissao(Capacidade::arquivos, "recusado");
                                                }}));
  EXPECT_EQ(falha, SemPermissao(Capacidade::arquivos, "recusado").what());
  EXPECT_EQ(apLer(alvo), "alfa\n");
  EXPECT_FALSE(apTemTemporario(raiz_));

  // Expected absent: even an empty file made meanwhile is a change.
  apEscrever(raiz_ / "vazio", "");
  EXPECT_THROW(base::rodar(reg()._gravarBytes(em("vazio"), apBytes("x"), EstadoVisto{}, projeto_)),
               ErroDeEstadoDoArquivo);
  base::rodar(reg()._gravarBytes(em("ainda-nao"), apBytes("x"), EstadoVisto{}, projeto_));
  EXPECT_EQ(apLer(raiz_ / "ainda-nao"), "x");

  // The right expected state goes through.
  base::rodar(reg()._gravarBytes(alvo, apBytes("novo"), EstadoVisto{apBytes("alfa\n"), true}, projeto_));
  EXPECT_EQ(apLer(alvo), "novo");
  EXPECT_FALSE(apTemTemporario(raiz_));
}

TEST_F(ArquivosDoProjetoTest, AReplacedFileKeepsItsModeUnlessToldAndTheExpectedModeIsChecked) {
  const auto alvo = em("a.txt");
  ::chmod(alvo.c_str(), 0640);
  base::rodar(reg().gravar("a.txt", "um\n", projeto_, {.porIA = true}));
  EXPECT_EQ(apModo(alvo), 0640);
  base::rodar(reg().gravarBytes("a.txt", apBytes("dois"), projeto_, {.modoPosix = 0600}));
  EXPECT_EQ(apModo(alvo), 0600);
  EXPECT_EQ(apFalha(reg().gravarBytes("a.txt", apBytes("tres"), projeto_, {.modoPosixEsperado = 0644})),
            "checkpoint_mode_changed");
  EXPECT_EQ(apLer(alvo), "dois");
  base::rodar(reg().gravarBytes("a.txt", apBytes("tres"), projeto_, {.modoPosixEsperado = 0600}));
  EXPECT_EQ(apLer(alvo), "tres");
  EXPECT_THROW(base::rodar(reg().gravarBytes("a.txt", apBytes("x"), projeto_, {.modoPosix = 01000})),
               std::invalid_argument);
}

TEST_F(ArquivosDoProjetoTest, AiWritesTakeTheFilesLineBreaksAndANewFileFollowsGitAttributes) {
  ASSERT_EQ(std::system(("git init -q " + raiz_.string()).c_str()), 0);
  apEscrever(raiz_ / ".gitattributes", "*.bat eol=crlf\n");
  apEscrever(raiz_ / "crlf.txt", "\xEF\xBB\xBFum\r\ndois\r\n");
  std::string preparado;
  base::rodar(reg().gravar("crlf.txt", "tres\nquatro\n", projeto_,
                           {.aoPrepararTexto = [&](const std::string& t) { preparado = t; }, .porIA = true}));
  EXPECT_EQ(apLer(raiz_ / "crlf.txt"), "\xEF\xBB\xBFtres\r\nquatro\r\n");
  EXPECT_EQ(preparado, apLer(raiz_ / "crlf.txt"));

  base::rodar(reg().gravar("novo.bat", "a\nb\n", projeto_, {.porIA = true}));
  EXPECT_EQ(apLer(raiz_ / "novo.bat"), "a\r\nb\r\n");
  base::rodar(reg().gravar("crlf.txt", "x\ny\n", projeto_, {.adaptarFormato = false, .porIA = true}));
  EXPECT_EQ(apLer(raiz_ / "crlf.txt"), "x\ny\n");
  // A new file beside others takes their break.
  apEscrever(raiz_ / "sub" / "c.md", "1\r\n2\r\n");
  EXPECT_EQ(base::rodar(reg().padraoParaArquivoNovo("sub/d.md", projeto_)), "\r\n");
  EXPECT_EQ(base::rodar(reg().padraoParaArquivoNovo("outra/d.md", projeto_)), "\n");
  EXPECT_EQ(anotados.back(), "gravado " + em("crlf.txt"));
}

// charset = utf-8-bom gives a new file its mark; a file that exists keeps
// its own mark or its absence whatever the setting says.
TEST_F(ArquivosDoProjetoTest, ANewFileTakesTheMarkTheEditorconfigAsksAndAnOldOneKeepsItsOwn) {
  const std::string bom = "\xEF\xBB\xBF";
  apEscrever(raiz_ / ".editorconfig", "root = true\n[*]\ncharset = utf-8\n[*.cs]\ncharset = utf-8-bom\n"
                                      "end_of_line = crlf\n[antigo/*]\ncharset = unset\n");
  apEscrever(raiz_ / "velho.cs", "v\n");
  apEscrever(raiz_ / "marcado.txt", bom + "m\n");
  struct Caso {
    const char* caminho;
    std::string texto;
    std::string gravado;
  };
  const std::vector<Caso> casos = {
      {"novo.cs", "a\nb\n", bom + "a\r\nb\r\n"},
      {"sub/outro.cs", bom + "c\n", bom + "c\r\n"},
      {"velho.cs", "d\n", "d\n"},
      {"novo.txt", "e\n", "e\n"},
      {"marcado.txt", "f\n", bom + "f\n"},
      {"antigo/x.cs", "g\n", "g\r\n"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caminho);
    base::rodar(reg().gravar(c.caminho, c.texto, projeto_, {.porIA = true}));
    EXPECT_EQ(apLer(raiz_ / c.caminho), c.gravado);
  }
}

TEST_F(ArquivosDoProjetoTest, EditingReplacesOneOrAllOccurrencesAndRefusesAmbiguity) {
  apEscrever(raiz_ / "e.txt", "x = 1\r\ny = 1\r\nx = 1\r\nx = 1\r\n");
  std::vector<std::string> guardados;
  AntesDeGravar gancho = [&](bool existia, std::vector<std::uint8_t> b) -> base::Tarefa<void> {
    EXPECT_TRUE(existia);
    guardados.emplace_back(b.begin(), b.end());
    co_return;
  };
  EXPECT_EQ(apFalha(reg().editar("e.txt", "x = 1\n", "x = 2\n", gancho, projeto_)).rfind("Achei 3 ocorrências", 0),
            0u);
  EXPECT_TRUE(guardados.empty());
  const auto r = base::rodar(reg().editar("e.txt", "x = 1\n", "x = 2\n", gancho, projeto_, {}, true));
  EXPECT_EQ(r.trocas, 3);
  EXPECT_EQ(apLer(raiz_ / "e.txt"), "x = 2\r\ny = 1\r\nx = 2\r\nx = 2\r\n");
  ASSERT_EQ(guardados.size(), 1u);
  EXPECT_EQ(guardados[0], "x = 1\r\ny = 1\r\nx = 1\r\nx = 1\r\n");

  EXPECT_EQ(apFalha(reg().editar("falta.txt", "", "a", gancho, projeto_)), "O trecho a trocar não pode ser vazio.");
  EXPECT_EQ(apFalha(reg().editar("e.txt", "zzz", "a", gancho, projeto_)).rfind("Não achei esse trecho no arquivo. ", 0),
            0u);
  // The same bytes back are still a write.
  const auto antes = anotados.size();
  base::rodar(reg().editarBytes(
      "e.txt", [](std::vector<std::uint8_t> b) -> base::Tarefa<std::vector<std::uint8_t>> { co_return b; }, gancho,
      projeto_));
  EXPECT_EQ(anotados.size(), antes + 1);
}

TEST_F(ArquivosDoProjetoTest, ThePersonApprovesAiChangesAndAChangeMeanwhileWritesNothing) {
  base::rodar(store->setAprovarAntesDeGravar(true));
  apEscrever(raiz_ / "bin", std::string("0123\0" "5678901", 12));
  base::rodar(reg().gravarBytes("bin", apBytes("01234567890123"), projeto_, {.porIA = true}));
  ASSERT_EQ(resumos.size(), 1u);
  EXPECT_EQ(resumos[0], "Arquivo binário · 12 → 14 bytes");

  base::rodar(reg().gravar("a.txt", "alfa\nbeta\n", projeto_, {.porIA = true}));
  EXPECT_NE(resumos.back().find("+beta"), std::string::npos) << resumos.back();

  aoAprovar = [&] { apEscrever(raiz_ / "a.txt", "outra pessoa\n"); };
  EXPECT_EQ(apFalha(reg().gravar("a.txt", "meu\n", projeto_, {.porIA = true})),
            "O arquivo mudou durante a aprovação. Nada foi gravado.");
  EXPECT_EQ(apLer(raiz_ / "a.txt"), "outra pessoa\n");

  aoAprovar = nullptr;
  aprovar = false;
  EXPECT_THROW(base::rodar(reg().gravar("a.txt", "meu\n", projeto_, {.porIA = true})), SemPermissao);
  EXPECT_EQ(apLer(raiz_ / "a.txt"), "outra pessoa\n");
  // The person's own writes are not put to them.
  const auto vistos = resumos.size();
  base::rodar(reg().gravar("a.txt", "meu\n", projeto_));
  EXPECT_EQ(resumos.size(), vistos);
}

TEST_F(ArquivosDoProjetoTest, GatesRefuseBeforeAnythingIsReadOrWritten) {
  reg().portao.escritaAutorizada = [](const std::string&, const std::optional<std::string>&) { return false; };
  EXPECT_EQ(apFalha(reg().gravar("a.txt", "x", projeto_)), "Escrever em arquivo precisa de permissão liberada.");
  reg().portao.ajuste = [] { return PortaoDeArquivos::Ajuste::negar; };
  EXPECT_EQ(apFalha(reg().ler("a.txt", projeto_)), "Arquivos bloqueado. Libere em Ajustes → Permissões.");
  EXPECT_EQ(apFalha(reg().lerBytes("a.txt", projeto_)), "Arquivos bloqueados. Libere em Ajustes → Permissões.");
  reg().portao.exigir = [](std::string c) -> base::Tarefa<void> {
    throw SemPermissao(Capacidade::arquivos, c);
    co_return;
  };
  EXPECT_THROW(base::rodar(reg().ler("a.txt", projeto_, {.porIA = true})), SemPermissao);
  EXPECT_THROW(base::rodar(reg().gravar("a.txt", "x", projeto_, {.porIA = true})), SemPermissao);
  reg().portao = portaoAberto();
  reg().portao.dentroDaCerca = [](const std::string&) { return false; };
  EXPECT_EQ(apFalha(reg().ler("a.txt", projeto_)), "Fora das pastas permitidas: " + em("a.txt"));
  EXPECT_EQ(apLer(raiz_ / "a.txt"), "alfa\n");

  // Remote folders say plainly that they are not there yet.
  Projeto ssh = projeto_;
  ssh.onde = OndeMora::ssh;
  ssh.host = "h";
  Projeto rede = projeto_;
  rede.onde = OndeMora::rede;
  reg().portao = portaoAberto();
  EXPECT_EQ(apFalha(reg().ler("a.txt", ssh)), "Sem conexão com o servidor.");
  EXPECT_EQ(apFalha(reg().gravar("a.txt", "x", rede)), "Sem ligação com o outro aparelho.");
}

TEST_F(ArquivosDoProjetoTest, WorkStartsInTheProjectFolderOnlyWhenItIsHere) {
  const char* casa = std::getenv("HOME");
  const std::string antes = casa ? casa : "";
  ::setenv("HOME", "/casa", 1);
  EXPECT_EQ(reg().pastaDeTrabalhoDe(projeto_), raiz_.string());
  Projeto sumido = projeto_;
  sumido.caminho = (base_ / "apagado").string();
  EXPECT_EQ(reg().pastaDeTrabalhoDe(sumido), "/casa");
  Projeto ssh = projeto_;
  ssh.onde = OndeMora::ssh;
  EXPECT_EQ(reg().pastaDeTrabalhoDe(ssh), "/casa");
  ::unsetenv("HOME");
  EXPECT_EQ(reg().pastaDeTrabalhoDe(std::nullopt), "/");
  if (casa) ::setenv("HOME", antes.c_str(), 1);

  // Inside the companion's fence only released local folders answer.
  reg().portao.naCercaDaDazudir = [] { return true; };
  reg().portao.pastasDaCercaDaDazudir = [] { return std::vector<std::string>{"/data/notes"}; };
  EXPECT_EQ(reg().resolver("a.md", std::nullopt), "/data/notes/a.md");
  EXPECT_THROW(reg().resolver("a.md", ssh), ErroDeEstadoDoArquivo);
}

} // namespace
} // namespace zerezi
