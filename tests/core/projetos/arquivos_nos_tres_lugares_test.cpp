// The same file operations on a folder of this computer, on an SSH host's
// folder (an SFTP server in memory, and OpenSSH on loopback) and on a folder
// another device shares (the folder server over loopback, paired like a
// real device).
#include <glib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include <nlohmann/json.hpp>

#include "core/pasta_rede/servidor_de_pasta.hpp"
#include "core/permissoes/exigencia_de_permissao.hpp"
#include "core/projetos/cache_sftp_da_conversa.hpp"
#include "core/projetos/cliente_de_pasta.hpp"
#include "core/projetos/projetos.hpp"
#include "core/terminal/cliente_libssh.hpp"
#include "core/terminal/terminal.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/comum/servidor_ssh_de_teste.hpp"
#include "tests/core/pasta_rede/apoio_servidor_de_pasta.hpp"
#include "tests/fakes/servico_de_conta.hpp"
#include "tests/fakes/sftp_em_memoria.hpp"

namespace zerezi {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

enum class Lugar { local, sftp, ssh, rede };

std::string tresLer(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

void tresEscrever(const fs::path& p, const std::string& conteudo) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << conteudo;
}

Bytes tresBytes(const std::string& s) { return {s.begin(), s.end()}; }

class ArquivosNosTresLugaresTest : public teste::EstadoTeste, public ::testing::WithParamInterface<Lugar> {
protected:
  void SetUp() override {
    teste::EstadoTeste::SetUp();
    gchar* r = g_dir_make_tmp("tres-lugares-XXXXXX", nullptr);
    base_ = fs::canonical(r);
    g_free(r);
    Projetos::instance().usar(*store);
    Projetos::instance().portao = portaoAberto();

    projeto_.nome = "proj";
    switch (GetParam()) {
    case Lugar::local:
      raiz_ = (base_ / "proj").string();
      projeto_.dono = Projetos::esteAparelho();
      break;
    case Lugar::sftp:
      raiz_ = "/srv/proj";
      projeto_.onde = OndeMora::ssh;
      projeto_.host = "servidor";
      projeto_.usuario = "ana";
      ligacoes_.sftp = &sftp_;
      break;
    case Lugar::ssh: {
      if (auto porque = teste::ServidorSshDeTeste::indisponivel()) GTEST_SKIP() << *porque;
      ssh_ = std::make_unique<teste::ServidorSshDeTeste>();
      PedidoDeConexaoSsh pedido;
      const auto chave = ssh_->novaChave("ed25519");
      pedido.servidor = Servidor{"teste", "127.0.0.1", ssh_->porta(), ssh_->usuario(), chave};
      pedido.chavePrivada = tresLer(chave);
      pedido.conferirIdentidade = [](std::string, std::string) -> base::Tarefa<bool> { co_return true; };
      // Through the SSH plug-in, as the terminals open it.
      instalarClienteLibssh();
      clienteSsh_ = base::rodar(Terminal::abridorSsh()(std::move(pedido)));
      canal_ = base::rodar(CacheSftpDaConversa::instance().abrirCanal(*clienteSsh_));
      raiz_ = (base_ / "proj").string();
      projeto_.onde = OndeMora::ssh;
      projeto_.host = "127.0.0.1";
      projeto_.usuario = ssh_->usuario();
      projeto_.porta = ssh_->porta();
      ligacoes_.sftp = canal_.get();
      break;
    }
    case Lugar::rede: {
      fs::create_directories(base_ / "proj");
      auto& servidor = ServidorDePasta::instance();
      servidor.portaDeProcura = teste::portaUdpLivre();
      const auto codigo = servidor.ligar((base_ / "proj").string());
      auto par = base::rodar(ClienteDePasta::parear(codigo, "127.0.0.1", servidor.porta()));
      raiz_ = par.raiz;
      projeto_.onde = OndeMora::rede;
      projeto_.dono = par.aparelho;
      rede_ = std::move(par.cliente);
      ligacoes_.rede = rede_.get();
      break;
    }
    }
    projeto_.caminho = raiz_;
    semear("a.txt", "alfa\n");
    semear("sub/b.txt", "beta\n");
    semearFora("fora.txt", "de fora\n");
  }
  void TearDown() override {
    Projetos::instance().portao = PortaoDeArquivos::padrao();
    if (rede_) rede_->fechar();
    rede_.reset();
    ServidorDePasta::instance().desligar();
    if (canal_) canal_->fechar();
    canal_.reset();
    if (clienteSsh_) clienteSsh_->fechar();
    clienteSsh_.reset();
    if (ssh_) {
      Terminal::definirAbridor(nullptr);
      CacheSftpDaConversa::instance().abrirCanal = nullptr;
    }
    ssh_.reset();
    std::error_code ec;
    fs::remove_all(base_, ec);
    teste::EstadoTeste::TearDown();
  }

  PortaoDeArquivos portaoAberto() {
    auto p = PortaoDeArquivos::padrao();
    p.exigir = [](std::string) -> base::Tarefa<void> { co_return; };
    p.ajuste = [] { return PortaoDeArquivos::Ajuste::permitir; };
    p.dentroDaCerca = [](const std::string&) { return true; };
    p.naCercaDaDazudir = [] { return false; };
    p.escritaAutorizada = [](const std::string&, const std::optional<std::string>&) { return true; };
    p.aprovarEdicao = [](std::string, std::string) -> base::Tarefa<void> { co_return; };
    p.anotar = [this](std::string caminho, std::string acao) -> base::Tarefa<void> {
      anotados.push_back(acao + " " + caminho);
      co_return;
    };
    return p;
  }

  // The place's own files, reached without the operations under test.
  void semear(const std::string& rel, const std::string& conteudo) {
    if (GetParam() == Lugar::sftp) {
      sftp_.arquivos[raiz_ + "/" + rel] = {tresBytes(conteudo), 0644};
    } else {
      tresEscrever(fs::path(raiz_) / rel, conteudo);
    }
  }
  void semearFora(const std::string& rel, const std::string& conteudo) {
    if (GetParam() == Lugar::sftp) {
      sftp_.arquivos["/srv/" + rel] = {tresBytes(conteudo), 0644};
    } else {
      tresEscrever(base_ / rel, conteudo);
    }
  }
  std::optional<std::string> conteudo(const std::string& rel) const {
    if (GetParam() == Lugar::sftp) {
      const auto it = sftp_.arquivos.find(raiz_ + "/" + rel);
      if (it == sftp_.arquivos.end()) return std::nullopt;
      return std::string(it->second.bytes.begin(), it->second.bytes.end());
    }
    if (!fs::exists(fs::path(raiz_) / rel)) return std::nullopt;
    return tresLer(fs::path(raiz_) / rel);
  }
  // Every path the place holds outside the project.
  std::vector<std::string> foraDoProjeto() const {
    std::vector<std::string> r;
    if (GetParam() == Lugar::sftp) {
      for (const auto& [c, _] : sftp_.arquivos)
        if (!c.starts_with(raiz_ + "/")) r.push_back(c);
      return r;
    }
    for (const auto& e : fs::recursive_directory_iterator(base_))
      if (!e.path().string().starts_with(raiz_ + "/") && e.path().string() != raiz_) r.push_back(e.path().string());
    return r;
  }
  std::vector<std::string> temporarios() const {
    std::vector<std::string> r;
    if (GetParam() == Lugar::sftp) {
      for (const auto& [c, _] : sftp_.arquivos)
        if (c.find(".zerezi-") != std::string::npos) r.push_back(c);
      return r;
    }
    for (const auto& e : fs::recursive_directory_iterator(base_))
      if (e.path().filename().string().find(".zerezi-") != std::string::npos) r.push_back(e.path().string());
    return r;
  }

  // The outcome of one operation as text: its result, or "erro: " and the message.
  template <typename T>
  std::string resultado(base::Tarefa<T> tarefa) {
    try {
      if constexpr (std::is_void_v<T>) {
        base::rodar(std::move(tarefa));
        return "ok";
      } else {
        return comoTexto(base::rodar(std::move(tarefa)));
      }
    } catch (const std::exception& e) {
      return std::string("erro: ") + e.what();
    }
  }
  static std::string comoTexto(const std::string& s) { return s; }
  static std::string comoTexto(bool b) { return b ? "sim" : "não"; }
  static std::string comoTexto(const Bytes& b) { return std::string(b.begin(), b.end()); }
  static std::string comoTexto(const ResultadoDaEdicao& r) { return r.conteudo + "#" + std::to_string(r.trocas); }
  std::string comoTexto(const std::vector<ItemArquivo>& itens) const {
    std::string r;
    for (const auto& i : itens) {
      r += i.nome + (i.pasta ? "/" : "(" + std::to_string(i.tamanho) + ")") + " ";
      // Each entry names its own path in the project's form.
      if (i.caminho.rfind(raiz_ + "/", 0) != 0) r += "[" + i.caminho + "] ";
    }
    return r;
  }

  Projetos& reg() { return Projetos::instance(); }
  OpcoesDeAcesso pelaIa() const { return {.porIA = true, .ligacoes = ligacoes_}; }

  fs::path base_;
  std::string raiz_;
  Projeto projeto_;
  Ligacoes ligacoes_;
  teste::SftpEmMemoria sftp_;
  std::unique_ptr<ClienteDePasta> rede_;
  std::unique_ptr<teste::ServidorSshDeTeste> ssh_;
  std::unique_ptr<ClienteSsh> clienteSsh_;
  std::unique_ptr<ClienteSftp> canal_;
  std::vector<std::string> anotados;
};

TEST_P(ArquivosNosTresLugaresTest, TheSameOperationsGiveTheSameResultsAndNothingLeavesTheProject) {
  const std::string mudou = "erro: " + std::string("O arquivo mudou durante a aprovação. Nada foi gravado.");
  struct Caso {
    const char* oque;
    std::function<std::string()> fazer;
    std::string esperado; // "{raiz}" stands for the project's folder
  };
  auto& p = reg();
  const EstadoVisto lidoAntes{tresBytes("alfa\n"), true};
  const Caso casos[] = {
      {"ler", [&] { return resultado(p.ler("a.txt", projeto_, pelaIa())); }, "alfa\n"},
      {"listar a raiz", [&] { return resultado(p.listar("", projeto_, pelaIa())); }, "sub/ a.txt(5) "},
      {"existe", [&] { return resultado(p.existe("sub/b.txt", projeto_, pelaIa())); }, "sim"},
      {"não existe", [&] { return resultado(p.existe("nada.txt", projeto_, pelaIa())); }, "não"},
      {"ler bytes ausentes", [&] { return resultado(p.lerBytes("nada.txt", projeto_, pelaIa())); },
       "erro: Arquivo não encontrado: {raiz}/nada.txt"},
      {"listar pasta ausente", [&] { return resultado(p.listar("nada", projeto_, pelaIa())); },
       "erro: Pasta não encontrada: {raiz}/nada"},
      {"gravar arquivo novo em pastas novas",
       [&] { return resultado(p.gravar("novo/fundo/c.txt", "gama\n", projeto_, {.porIA = true, .ligacoes = ligacoes_})); },
       "ok"},
      {"ler o que gravou", [&] { return resultado(p.ler("novo/fundo/c.txt", projeto_, pelaIa())); }, "gama\n"},
      {"gravar bytes", [&] {
         return resultado(p.gravarBytes("sub/b.txt", tresBytes("BETA\n"), projeto_, {.ligacoes = ligacoes_}));
       }, "ok"},
      {"editar", [&] { return resultado(p.editar("a.txt", "alfa", "ALFA", {}, projeto_, ligacoes_)); }, "ALFA\n#1"},
      {"gravar com estado já velho", [&] {
         return resultado(p.gravar("a.txt", "velho\n", projeto_,
                                   {.estadoEsperado = lidoAntes, .porIA = true, .ligacoes = ligacoes_}));
       }, mudou},
      {"gravar quando outro mudou o arquivo no meio", [&] {
         OpcoesDeGravarTexto o{.porIA = true, .ligacoes = ligacoes_};
         o.antesDeGravar = [this](bool, Bytes) -> base::Tarefa<void> {
           semear("a.txt", "do outro\n");
           co_return;
         };
         return resultado(p.gravar("a.txt", "meu\n", projeto_, std::move(o)));
       }, mudou},
      {"editar trecho ausente", [&] { return resultado(p.editar("a.txt", "zeta", "x", {}, projeto_, ligacoes_)); },
       "erro: Não achei esse trecho no arquivo. As quebras de linha já foram comparadas como equivalentes. Confira o "
       "conteúdo, os espaços e a indentação, sem o número de linha."},
      {"ler fora", [&] { return resultado(p.ler("../fora.txt", projeto_, pelaIa())); },
       "erro: Fora da pasta do projeto: {fora}"},
      {"gravar fora", [&] { return resultado(p.gravar("sub/../../fora.txt", "x", projeto_, {.porIA = true, .ligacoes = ligacoes_})); },
       "erro: Fora da pasta do projeto: {fora}"},
      {"gravar fora por caminho absoluto", [&] {
         return resultado(p.gravarBytes(fs::path(raiz_).parent_path().string() + "/fora.txt", tresBytes("x"), projeto_,
                                        {.ligacoes = ligacoes_}));
       }, "erro: Fora da pasta do projeto: {fora}"},
      {"listar fora", [&] { return resultado(p.listar("..", projeto_, pelaIa())); },
       "erro: Fora da pasta do projeto: " + fs::path(raiz_).parent_path().string()},
  };
  const std::string fora = fs::path(raiz_).parent_path().string() + "/fora.txt";
  for (const auto& c : casos) {
    std::string esperado = c.esperado;
    for (auto pos = esperado.find("{raiz}"); pos != std::string::npos; pos = esperado.find("{raiz}"))
      esperado.replace(pos, 6, raiz_);
    for (auto pos = esperado.find("{fora}"); pos != std::string::npos; pos = esperado.find("{fora}"))
      esperado.replace(pos, 6, fora);
    EXPECT_EQ(c.fazer(), esperado) << c.oque;
  }
  EXPECT_EQ(conteudo("a.txt"), "do outro\n");
  EXPECT_EQ(conteudo("sub/b.txt"), "BETA\n");
  EXPECT_EQ(conteudo("novo/fundo/c.txt"), "gama\n");
  EXPECT_EQ(foraDoProjeto(), std::vector<std::string>{fora});
  EXPECT_TRUE(temporarios().empty()) << temporarios().front();
  EXPECT_EQ(anotados, (std::vector<std::string>{"gravado " + raiz_ + "/novo/fundo/c.txt", "gravado " + raiz_ + "/sub/b.txt",
                                                "gravado " + raiz_ + "/a.txt"}));
}

TEST_P(ArquivosNosTresLugaresTest, WithoutItsConnectionARemoteFolderSaysSoAndNothingIsRead) {
  if (GetParam() == Lugar::local) GTEST_SKIP() << "a folder of this computer needs no connection";
  const std::string falta = GetParam() == Lugar::rede ? "Sem ligação com o outro aparelho." : "Sem conexão com o servidor.";
  auto& p = reg();
  EXPECT_EQ(resultado(p.ler("a.txt", projeto_, {.porIA = true})), "erro: " + falta);
  EXPECT_EQ(resultado(p.listar("", projeto_, {.porIA = true})), "erro: " + falta);
  EXPECT_EQ(resultado(p.existe("a.txt", projeto_, {.porIA = true})), "erro: " + falta);
  EXPECT_EQ(resultado(p.gravarBytes("a.txt", tresBytes("x"), projeto_, {})), "erro: " + falta);
  EXPECT_EQ(conteudo("a.txt"), "alfa\n");
}

TEST_P(ArquivosNosTresLugaresTest, NoLinkInsideTheProjectIsFollowedForReadingOrWriting) {
  // The other device keeps its own folder; links there are its concern.
  if (GetParam() == Lugar::rede) GTEST_SKIP() << "the sharing device answers for its links";
  const std::string fora = fs::path(raiz_).parent_path().string() + "/fora.txt";
  auto link = [&](const std::string& rel, const std::string& alvo) {
    if (GetParam() == Lugar::sftp) {
      sftp_.links.insert(raiz_ + "/" + rel);
    } else {
      fs::create_symlink(alvo, fs::path(raiz_) / rel);
    }
  };
  link("saida", fora);
  link("pasta_link", fs::path(raiz_).parent_path().string());
  link("quebrado", raiz_ + "/nao-existe");
  auto& p = reg();
  const std::string recusa = "erro: " + std::string("Caminho com link simbólico: ");
  EXPECT_EQ(resultado(p.ler("saida", projeto_, pelaIa())), recusa + raiz_ + "/saida");
  EXPECT_EQ(resultado(p.ler("pasta_link/fora.txt", projeto_, pelaIa())), recusa + raiz_ + "/pasta_link/fora.txt");
  EXPECT_EQ(resultado(p.gravar("saida", "x", projeto_, {.porIA = true, .ligacoes = ligacoes_})),
            recusa + raiz_ + "/saida");
  EXPECT_EQ(resultado(p.gravarBytes("pasta_link/fora.txt", tresBytes("x"), projeto_, {.ligacoes = ligacoes_})),
            recusa + raiz_ + "/pasta_link/fora.txt");
  // A dangling link is something there, as on this computer.
  EXPECT_EQ(resultado(p.existe("quebrado", projeto_, pelaIa())), "sim");
  EXPECT_EQ(resultado(p.existe("pasta_link/fora.txt", projeto_, pelaIa())), recusa + raiz_ + "/pasta_link/fora.txt");
  if (GetParam() == Lugar::sftp) {
    EXPECT_EQ(sftp_.arquivos.at("/srv/fora.txt").bytes, tresBytes("de fora\n"));
  } else {
    EXPECT_EQ(tresLer(fora), "de fora\n");
  }
  EXPECT_TRUE(temporarios().empty());
  EXPECT_TRUE(anotados.empty());
}

INSTANTIATE_TEST_SUITE_P(Lugares, ArquivosNosTresLugaresTest,
                         ::testing::Values(Lugar::local, Lugar::sftp, Lugar::ssh, Lugar::rede),
                         [](const ::testing::TestParamInfo<Lugar>& i) {
                           return std::string(i.param == Lugar::local  ? "Local"
                                              : i.param == Lugar::sftp ? "SftpEmMemoria"
                                              : i.param == Lugar::ssh  ? "OpenSsh"
                                                                       : "Rede");
                         });

// ---- what the other side answers ----

// An SFTP server that lists names of its own making.
class SftpComNomesEstranhos : public teste::SftpEmMemoria {
public:
  base::Tarefa<std::vector<EntradaSftp>> listar(std::string) override {
    AtributosSftp arquivo{.tamanho = 3};
    co_return std::vector<EntradaSftp>{{".", std::nullopt}, {"..", std::nullopt}, {"../../etc/passwd", arquivo},
                                       {"a/b", arquivo}, {"c\\d", arquivo}, {"", arquivo},
                                       {std::string("e\0f", 3), arquivo}, {"bom.txt", arquivo}};
  }
};

class NomesDoOutroLadoTest : public teste::EstadoTeste {};

TEST_F(NomesDoOutroLadoTest, NamesFromTheServerOrThePeerThatCouldLeaveTheFolderAreDropped) {
  Projetos::instance().usar(*store);
  auto portao = PortaoDeArquivos::padrao();
  portao.ajuste = [] { return PortaoDeArquivos::Ajuste::permitir; };
  portao.dentroDaCerca = [](const std::string&) { return true; };
  portao.naCercaDaDazudir = [] { return false; };
  Projetos::instance().portao = portao;

  SftpComNomesEstranhos sftp;
  sftp.arquivos["/srv/proj/bom.txt"] = {tresBytes("bom"), 0644};
  Projeto ssh{.nome = "s", .caminho = "/srv/proj", .onde = OndeMora::ssh, .host = "h", .usuario = "u"};
  auto itens = base::rodar(Projetos::instance().listar("", ssh, {.ligacoes = {.sftp = &sftp}}));
  ASSERT_EQ(itens.size(), 1u);
  EXPECT_EQ(itens[0].caminho, "/srv/proj/bom.txt");

  fakes::ServicoDeConta servidor;
  servidor.responder("GET", "/listar", fakes::RespostaDoServico{200, R"({"itens":[
      {"nome":"..","caminho":"/r","pasta":true},
      {"nome":"x","caminho":"/etc/x","pasta":false,"tamanho":1},
      {"nome":"../y","caminho":"/r/p/../y","pasta":false},
      {"nome":"ok.txt","caminho":"/r/p/ok.txt","pasta":false,"tamanho":2},
      {"nome":"sub","caminho":"/r/p/sub","pasta":true,"tamanho":99}]})"});
  const auto& e = servidor.endereco();
  ClienteDePasta rede("127.0.0.1", std::stoi(e.substr(e.rfind(':') + 1)), "ficha");
  Projeto lan{.nome = "l", .caminho = "/r/p", .onde = OndeMora::rede, .dono = "outro"};
  itens = base::rodar(Projetos::instance().listar("", lan, {.ligacoes = {.rede = &rede}}));
  ASSERT_EQ(itens.size(), 2u);
  EXPECT_EQ(itens[0].caminho, "/r/p/sub");
  EXPECT_EQ(itens[0].tamanho, 0);
  EXPECT_EQ(itens[1].caminho, "/r/p/ok.txt");
  rede.fechar();
  Projetos::instance().portao = PortaoDeArquivos::padrao();
}

TEST(ConfinamentoRemotoTest, APathBelongsToTheFolderUnderItsOwnRules) {
  struct Caso {
    std::string caminho, raiz;
    bool windows;
    std::optional<std::vector<std::string>> esperado;
  };
  using V = std::vector<std::string>;
  const Caso casos[] = {
      {"/srv/proj/a/b", "/srv/proj", false, V{"a", "b"}},
      {"/srv/proj", "/srv/proj/", false, V{}},
      {"/srv/projeto/a", "/srv/proj", false, std::nullopt},
      {"/srv/proj/../x", "/srv/proj", false, std::nullopt},
      {"C:\\Proj\\a/b", "c:\\proj", true, V{"a", "b"}},
      {"C:\\proj2\\a", "C:\\proj", true, std::nullopt},
      {"D:\\proj\\a", "C:\\proj", true, std::nullopt},
      {"C:\\proj\\..\\x", "C:\\proj", true, std::nullopt},
  };
  for (const auto& c : casos)
    EXPECT_EQ(confinamento::componentesSobNoEstilo(c.caminho, c.raiz, c.windows), c.esperado) << c.caminho;
}

} // namespace
} // namespace zerezi
