// The file work of a portable update against real tar, sh and folders.
#include <glib.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "app/desktop/atualizacao_linux.hpp"
#include "base/tarefa.hpp"
#include "tests/app/instalacao/apoio_instalacao.hpp"
#include "tests/comum/processos.hpp"

namespace zerezi {
namespace {

namespace fs = std::filesystem;
using teste::instalacao::esperarAte;
using teste::instalacao::filho;
using teste::instalacao::Membro;
using teste::instalacao::PastaTemporaria;

TEST(CaminhosDaTroca, IrmasOcultasDaPastaDoExecutavelNormalizada) {
  EXPECT_EQ(caminhosDaTrocaLinux("/home/ana/Zerezi/./bin/../zerezi", 42),
            (CaminhosDaTrocaLinux{"/home/ana/Zerezi", "/home/ana/.Zerezi-nova-42", "/home/ana/.Zerezi-antiga-42"}));
  EXPECT_EQ(caminhosDaTrocaLinux("/srv/apps/zerezi ia/zerezi", 0).antiga, "/srv/apps/.zerezi ia-antiga-0");
}

TEST(ComandoDoPacote, CaminhoEntreAspasSimplesComAspaEscapada) {
  const std::string sha(64, 'a');
  EXPECT_EQ(comandoInstalarDeb("/home/ana/.local/share/z/atualizacoes/varnoque-zu-7.deb", sha),
            "cd '/home/ana/.local/share/z/atualizacoes' && printf '%s\\n' '" + sha +
                "  varnoque-zu-7.deb' | sha256sum -c - && sudo apt install './varnoque-zu-7.deb'");
  EXPECT_EQ(comandoInstalarDeb("/home/d'ana/x'.deb", sha),
            "cd '/home/d'\\''ana' && printf '%s\\n' '" + sha +
                "  x'\\''.deb' | sha256sum -c - && sudo apt install './x'\\''.deb'");
}

// The line a person pastes, run whole by a real shell with a stand-in for
// sudo that writes down the file apt would get: the published package gets
// there, one changed or gone after the check does not, wherever the terminal
// stands and whatever the names hold.
TEST(ComandoDoPacote, AConferenciaAntesDoAptRecusaUmPacoteAlterado) {
  PastaTemporaria raiz;
  const std::string pasta = raiz / "pasta d'ana $(x)";
  const std::string registro = raiz / "apt-recebeu";
  fs::create_directories(pasta);
  const auto colar = [&](const std::string& comando) {
    fs::remove(registro);
    const std::string sudo = "sudo() { printf %s \"$PWD/$3\" > \"$0\"; }; ";
    return teste::instalacao::rodarComando({"/bin/sh", "-c", sudo + comando, registro}).status;
  };
  for (const std::string nome : {"varnoque-zu-9.deb", "com \\ barra.deb", "com\nlinha.deb", "-x.deb"}) {
    SCOPED_TRACE(nome);
    const std::string pacote = pasta + "/" + nome;
    teste::instalacao::escrever(pacote, "!<arch>\npacote publicado\n");
    const std::string comando = comandoInstalarDeb(pacote, teste::instalacao::sha256De(pacote));
    EXPECT_EQ(colar(comando), 0) << comando;
    ASSERT_TRUE(fs::exists(registro)) << comando;
    EXPECT_TRUE(fs::equivalent(teste::instalacao::ler(registro), pacote)) << teste::instalacao::ler(registro);

    teste::instalacao::escrever(pacote, "!<arch>\npacote trocado\n");
    EXPECT_NE(colar(comando), 0) << comando;
    EXPECT_FALSE(fs::exists(registro)) << "apt was reached";
    fs::remove(pacote);
    EXPECT_NE(colar(comando), 0) << comando;
    EXPECT_FALSE(fs::exists(registro)) << "apt was reached";
  }
}

TEST(ComandoDoRelancamento, CaminhosViajamComoArgumentosForaDoTexto) {
  const std::string exe = "/home/ana/Zerezi $(rm -rf ~)/zerezi";
  const auto a = argumentosDoRelancamentoLinux(exe, "/home/ana/.Zerezi-antiga-7", 4242);
  ASSERT_EQ(a.size(), 6u);
  EXPECT_EQ(a[0], "-c");
  EXPECT_EQ(a[1], scriptDoRelancamentoLinux());
  EXPECT_EQ(a[2], "zerezi-atualizar");
  EXPECT_EQ(a[3], "4242");
  EXPECT_EQ(a[4], exe);
  EXPECT_EQ(a[5], "/home/ana/.Zerezi-antiga-7");
  EXPECT_EQ(a[1].find("Zerezi"), std::string::npos);
}

// Which folder of an extracted package is taken, and what a bad one says.
TEST(ExtracaoDoPacote, EscolheAPastaQueTemOProgramaOuExplicaPorQueNao) {
  const std::string prog = "#!/bin/sh\n";
  struct Caso {
    const char* nome;
    std::vector<Membro> membros;
    const char* pastaEsperada; // relative to nova; nullptr when it fails
    const char* erro;
  };
  const std::vector<Caso> casos = {
      {"no topo", {{"zerezi", Membro::arquivo, prog, 0755}, {"lib/x.so", Membro::arquivo, "x"}}, "", nullptr},
      {"uma pasta", {{"Zerezi-2/zerezi", Membro::arquivo, prog, 0755}}, "Zerezi-2", nullptr},
      {"a segunda pasta",
       {{"docs/LEIAME", Membro::arquivo, "oi"}, {"app/zerezi", Membro::arquivo, prog, 0755}},
       "app",
       nullptr},
      {"link de dentro",
       {{"zerezi", Membro::arquivo, prog, 0755},
        {"share/x", Membro::arquivo, "x"},
        {"lib/x", Membro::ligacao, "", 0777, "../share/x"}},
       "",
       nullptr},
      {"sem o programa",
       {{"Zerezi-2/outro", Membro::arquivo, prog, 0755}},
       nullptr,
       "o pacote baixado não tem o programa zerezi dentro"},
      {"fundo demais",
       {{"a/b/zerezi", Membro::arquivo, prog, 0755}},
       nullptr,
       "o pacote baixado não tem o programa zerezi dentro"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    PastaTemporaria raiz;
    const std::string pacote = raiz / "p.tar.gz";
    teste::instalacao::montarPacote(pacote, c.membros);
    const std::string nova = raiz / ".Zerezi-nova-2";
    // Left over from an earlier attempt: emptied first.
    fs::create_directories(nova + "/velho");
    try {
      const std::string pasta = base::rodar(extrairPacotePortatil(nova, "zerezi", pacote));
      ASSERT_NE(c.pastaEsperada, nullptr) << "extraiu " << pasta;
      EXPECT_EQ(pasta, *c.pastaEsperada ? nova + "/" + c.pastaEsperada : nova);
      EXPECT_FALSE(fs::exists(nova + "/velho"));
      EXPECT_TRUE(fs::exists(fs::path(pasta) / "zerezi"));
    } catch (const std::filesystem::filesystem_error& e) {
      ASSERT_NE(c.erro, nullptr) << e.what();
      EXPECT_STREQ(e.what(), c.erro);
      EXPECT_EQ(e.path1(), pacote);
    }
  }
}

TEST(ExtracaoDoPacote, ArquivoQueNaoEhTarDizOQueOTarDisse) {
  PastaTemporaria raiz;
  const std::string pacote = raiz / "p.tar.gz";
  teste::instalacao::escrever(pacote, "isto não é um tar");
  try {
    base::rodar(extrairPacotePortatil(raiz / "nova", "zerezi", pacote));
    FAIL() << "extraiu";
  } catch (const std::filesystem::filesystem_error& e) {
    const std::string texto = e.what();
    EXPECT_TRUE(texto.starts_with("não consegui descompactar a atualização: ")) << texto;
    EXPECT_GT(texto.size(), std::string("não consegui descompactar a atualização: ").size()) << "tar's own words";
  }
}

// Nothing of a package may land outside its folder, whatever its names and links say.
TEST(ExtracaoDoPacote, RecusaOQueSairiaDaPasta) {
  PastaTemporaria raiz;
  const std::string fora = raiz / "fora";
  const std::string prog = "#!/bin/sh\n";
  struct Caso {
    const char* nome;
    std::vector<Membro> membros;
    const char* motivo = "fora da pasta";
  };
  const std::vector<Caso> casos = {
      {"caminho absoluto", {{"zerezi", Membro::arquivo, prog, 0755}, {fora + "/absoluto", Membro::arquivo, "x"}}},
      {"subida", {{"zerezi", Membro::arquivo, prog, 0755}, {"../fora/subida", Membro::arquivo, "x"}}},
      {"subida no meio", {{"zerezi", Membro::arquivo, prog, 0755}, {"a/../../fora/meio", Membro::arquivo, "x"}}},
      {"link absoluto", {{"zerezi", Membro::arquivo, prog, 0755}, {"dados", Membro::ligacao, "", 0777, fora}}},
      {"link que sobe", {{"zerezi", Membro::arquivo, prog, 0755}, {"dados", Membro::ligacao, "", 0777, "../../fora"}}},
      // Each link alone stays inside by its text; followed one through the other, they leave.
      {"links encadeados",
       {{"zerezi", Membro::arquivo, prog, 0755},
        {"d/l2", Membro::ligacao, "", 0777, ".."},
        {"l1", Membro::ligacao, "", 0777, "d/l2/.."}}},
      {"escrita pelo link",
       {{"zerezi", Membro::arquivo, prog, 0755},
        {"dados", Membro::ligacao, "", 0777, fora},
        {"dados/plantado", Membro::arquivo, "x"}},
       // tar holds such a link back until the end, so the write through it fails first
       "não consegui descompactar a atualização: "},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    fs::remove_all(fora);
    fs::create_directories(fora);
    const std::string pacote = raiz / "p.tar.gz";
    teste::instalacao::montarPacote(pacote, c.membros);
    try {
      base::rodar(extrairPacotePortatil(raiz / "inst/.Zerezi-nova-3", "zerezi", pacote));
      ADD_FAILURE() << "aceitou";
    } catch (const std::filesystem::filesystem_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.motivo), std::string::npos) << e.what();
    }
    EXPECT_TRUE(fs::is_empty(fora)) << "escreveu fora da pasta";
    std::vector<std::string> aoLado;
    for (const auto& item : fs::directory_iterator(raiz / "inst")) aoLado.push_back(item.path().filename().string());
    EXPECT_EQ(aoLado, std::vector<std::string>{".Zerezi-nova-3"});
  }
}

TEST(TrocaDePastas, ANovaEntraEAAntigaAnteriorSai) {
  PastaTemporaria raiz;
  const std::string atual = raiz / "Zerezi", nova = raiz / ".Zerezi-nova-5", antiga = raiz / ".Zerezi-antiga-5";
  teste::instalacao::escrever(atual + "/zerezi", "velho");
  teste::instalacao::escrever(nova + "/zerezi", "novo");
  teste::instalacao::escrever(antiga + "/resto", "de uma tentativa anterior");
  trocarPastasLinux(antiga, atual, nova);
  EXPECT_EQ(teste::instalacao::ler(atual + "/zerezi"), "novo");
  EXPECT_EQ(teste::instalacao::ler(antiga + "/zerezi"), "velho");
  EXPECT_FALSE(fs::exists(antiga + "/resto"));
  EXPECT_FALSE(fs::exists(nova));
}

TEST(TrocaDePastas, QuandoANovaNaoEntraAAtualVoltaAoLugar) {
  PastaTemporaria raiz;
  const std::string atual = raiz / "Zerezi", antiga = raiz / ".Zerezi-antiga-5";
  teste::instalacao::escrever(atual + "/zerezi", "velho");
  EXPECT_THROW(trocarPastasLinux(antiga, atual, raiz / ".Zerezi-nova-5"), std::filesystem::filesystem_error);
  EXPECT_EQ(teste::instalacao::ler(atual + "/zerezi"), "velho");
  EXPECT_FALSE(fs::exists(antiga));
}

// The relaunch script, run by the real /bin/sh as the installer starts it.
class Relancamento : public ::testing::Test {
protected:
  // A process to wait for, reaped by this test once killed.
  int iniciarEspera() {
    const int pid = ::fork();
    if (pid == 0) {
      ::execl("/bin/sleep", "sleep", "60", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    return pid;
  }
  void terminar(int pid) {
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
  }
  void rodarScript(const std::string& exe, const std::string& antiga, int pid) {
    std::vector<std::string> a = {kProgramaDoRelancamento};
    for (auto& x : argumentosDoRelancamentoLinux(exe, antiga, pid)) a.push_back(x);
    std::vector<char*> argv;
    for (auto& x : a) argv.push_back(x.data());
    argv.push_back(nullptr);
    ASSERT_TRUE(g_spawn_async(nullptr, argv.data(), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr, nullptr));
  }
  PastaTemporaria raiz;
};

TEST_F(Relancamento, EsperaOProcessoApagaAAntigaEAbreONovoSemArgumentos) {
  const std::string registro = raiz / "registro", exe = raiz / "Zerezi dir/zerezi";
  const std::string antiga = raiz / ".Zerezi dir-antiga-7";
  teste::instalacao::escrever(exe, teste::instalacao::programaSubstituto(registro));
  fs::permissions(exe, fs::perms::owner_all);
  teste::instalacao::escrever(antiga + "/zerezi", "velho");
  const int pid = iniciarEspera();
  rodarScript(exe, antiga, pid);
  // Still waiting while the process lives.
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  EXPECT_TRUE(fs::exists(antiga));
  EXPECT_FALSE(fs::exists(registro));
  terminar(pid);
  ASSERT_TRUE(esperarAte([&] { return teste::instalacao::ler(registro) == "novo 0\n"; }))
      << teste::instalacao::ler(registro);
  EXPECT_FALSE(fs::exists(antiga));
}

TEST_F(Relancamento, SoApagaUmaPastaComONomeDeAntiga) {
  const std::string registro = raiz / "registro", exe = raiz / "Zerezi/zerezi";
  const std::string naoAntiga = raiz / "Zerezi-antiga-7"; // not hidden: not ours to remove
  teste::instalacao::escrever(exe, teste::instalacao::programaSubstituto(registro));
  fs::permissions(exe, fs::perms::owner_all);
  teste::instalacao::escrever(naoAntiga + "/importante", "dados");
  const int pid = iniciarEspera();
  terminar(pid);
  rodarScript(exe, naoAntiga, pid);
  ASSERT_TRUE(esperarAte([&] { return !teste::instalacao::ler(registro).empty(); }));
  EXPECT_TRUE(fs::exists(naoAntiga + "/importante"));
}

} // namespace
} // namespace zerezi
