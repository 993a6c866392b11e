// Moving, removing, trashing and creating project files, and the name
// search, run as one table on a folder of this computer, on an SFTP server in
// memory, on a real OpenSSH server on loopback, on another device's shared
// folder as a scripted loopback server over a real folder and as this
// program's own folder share: the same outcome, the same words for the
// person, nothing changed outside the project.
#include <glib.h>
#include <gtest/gtest.h>
#include <libsoup/soup.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

#include "core/pasta_rede/servidor_de_pasta.hpp"
#include "core/permissoes/exigencia_de_permissao.hpp"
#include "core/projetos/cache_sftp_da_conversa.hpp"
#include "core/projetos/cliente_de_pasta.hpp"
#include "core/projetos/cliente_sftp.hpp"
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
using nlohmann::json;

std::map<std::string, std::string> estConsulta(const fakes::PedidoAoServico& p) {
  std::map<std::string, std::string> r;
  if (p.consulta.empty()) return r;
  GHashTable* t = soup_form_decode(p.consulta.c_str());
  GHashTableIter it;
  gpointer k, v;
  g_hash_table_iter_init(&it, t);
  while (g_hash_table_iter_next(&it, &k, &v)) r[static_cast<char*>(k)] = static_cast<char*>(v);
  g_hash_table_unref(t);
  return r;
}

void estEscrever(const fs::path& p, const std::string& conteudo) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << conteudo;
}

std::string estLer(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

template <typename T>
std::string estFalha(base::Tarefa<T> tarefa) {
  try {
    base::rodar(std::move(tarefa));
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

// A share of one folder as the other device serves it: every path must lie
// below the folder and pass through no link, else 403.
class PastaCompartilhada {
public:
  explicit PastaCompartilhada(std::string raiz) : raiz_(std::move(raiz)) {
    auto rota = [this](const char* metodo, const char* caminho, auto fazer) {
      servidor.responder(metodo, caminho, [this, fazer](const fakes::PedidoAoServico& p) -> fakes::RespostaDoServico {
        ++pedidos;
        fakes::RespostaDoServico r;
        try {
          r = fazer(estConsulta(p));
        } catch (const fs::filesystem_error&) {
          r = {500, R"({"erro":"falhou"})"};
        }
        return r;
      });
    };
    rota("GET", "/existe", [this](auto q) -> fakes::RespostaDoServico {
      if (!dentro(q["c"])) return proibido();
      return {200, json{{"existe", fs::exists(fs::symlink_status(q["c"]))}}.dump()};
    });
    rota("GET", "/ler", [this](auto q) -> fakes::RespostaDoServico {
      if (!dentro(q["c"])) return proibido();
      if (!fs::is_regular_file(fs::symlink_status(q["c"]))) return {404, R"({"erro":"nao"})"};
      return {200, estLer(q["c"])};
    });
    rota("POST", "/mover", [this](auto q) -> fakes::RespostaDoServico {
      if (!dentro(q["de"]) || !dentro(q["para"])) return proibido();
      if (fs::exists(fs::symlink_status(q["para"]))) return {409, R"({"erro":"existe"})"};
      fs::rename(q["de"], q["para"]);
      return {200, "{}"};
    });
    rota("POST", "/criar-pasta", [this](auto q) -> fakes::RespostaDoServico {
      if (!dentro(q["c"])) return proibido();
      if (!fs::create_directory(q["c"])) return {409, R"({"erro":"existe"})"};
      return {200, "{}"};
    });
    rota("POST", "/criar-arquivo", [this](auto q) -> fakes::RespostaDoServico {
      if (!dentro(q["c"])) return proibido();
      if (fs::exists(fs::symlink_status(q["c"]))) return {409, R"({"erro":"existe"})"};
      std::ofstream novo(q["c"]);
      return {200, "{}"};
    });
    rota("DELETE", "/remover", [this](auto q) -> fakes::RespostaDoServico {
      if (!dentro(q["c"])) return proibido();
      if (!fs::is_regular_file(fs::symlink_status(q["c"]))) return {404, R"({"erro":"nao"})"};
      fs::remove(q["c"]);
      return {200, "{}"};
    });
    rota("GET", "/buscar", [this](auto q) -> fakes::RespostaDoServico {
      if (!dentro(q["c"])) return proibido();
      json itens = json::array();
      for (const auto& c : achadosFalsos) itens.push_back({{"nome", fs::path(c).filename().string()}, {"caminho", c}});
      const GRegex* re = g_regex_new(q["re"].c_str(), G_REGEX_DEFAULT, G_REGEX_MATCH_DEFAULT, nullptr);
      for (auto it = fs::recursive_directory_iterator(q["c"]); it != fs::recursive_directory_iterator(); ++it) {
        const auto& e = *it;
        const std::string nome = e.path().filename().string();
        if (e.is_directory() && (nome == "node_modules" || nome == ".git" || nome == "build")) {
          it.disable_recursion_pending();
          continue;
        }
        if (!e.is_regular_file() || static_cast<int>(itens.size()) >= std::stoi(q["teto"])) continue;
        const std::string rel = e.path().lexically_relative(q["c"]).generic_string();
        if (g_regex_match(re, rel.c_str(), G_REGEX_MATCH_DEFAULT, nullptr))
          itens.push_back({{"nome", e.path().filename().string()}, {"caminho", e.path().string()}});
      }
      g_regex_unref(const_cast<GRegex*>(re));
      return {200, json{{"itens", itens}}.dump()};
    });
  }

  int porta() const { return std::stoi(servidor.endereco().substr(servidor.endereco().rfind(':') + 1)); }

  fakes::ServicoDeConta servidor;
  int pedidos = 0;
  // Paths a misbehaving peer adds to every search answer.
  std::vector<std::string> achadosFalsos;

private:
  static fakes::RespostaDoServico proibido() { return {403, R"({"erro":"fora"})"}; }
  bool dentro(const std::string& c) const {
    auto partes = confinamento::componentesSob(c, raiz_);
    if (!partes) return false;
    fs::path atual = raiz_;
    for (const auto& p : *partes) {
      atual /= p;
      if (fs::is_symlink(atual)) return false;
    }
    return true;
  }
  std::string raiz_;
};

// Where a project lives in a test: a way to lay the starting tree out and to
// read back everything there is, outside the project included.
enum class LugarDaEstrutura { local, ssh, rede, sshReal, redeReal };

std::string nomeDoLugarDaEstrutura(LugarDaEstrutura l) {
  switch (l) {
    case LugarDaEstrutura::local:
      return "local";
    case LugarDaEstrutura::ssh:
      return "ssh";
    case LugarDaEstrutura::rede:
      return "rede";
    case LugarDaEstrutura::sshReal:
      return "sshReal";
    case LugarDaEstrutura::redeReal:
      return "redeReal";
  }
  return "";
}


std::string estTexto(const std::string& caminho) {
  gchar* c = nullptr;
  gsize n = 0;
  if (!g_file_get_contents(caminho.c_str(), &c, &n, nullptr)) return {};
  std::string r(c, n);
  g_free(c);
  return r;
}

base::Tarefa<std::pair<std::unique_ptr<ClienteSsh>, std::unique_ptr<ClienteSftp>>> estConectar(
    PedidoDeConexaoSsh pedido) {
  auto conexao = Terminal::abridorSsh()(std::move(pedido));
  auto cliente = co_await std::move(conexao);
  auto abertura = CacheSftpDaConversa::instance().abrirCanal(*cliente);
  auto sftp = co_await std::move(abertura);
  co_return std::make_pair(std::move(cliente), std::move(sftp));
}

class EstruturaDoProjetoTest : public teste::EstadoTeste, public ::testing::WithParamInterface<LugarDaEstrutura> {
protected:
  void SetUp() override {
    if (GetParam() == LugarDaEstrutura::sshReal) {
      if (auto porque = teste::ServidorSshDeTeste::indisponivel()) GTEST_SKIP() << *porque;
    }
    teste::EstadoTeste::SetUp();
    gchar* r = g_dir_make_tmp("estrutura-projeto-XXXXXX", nullptr);
    pastaReal_ = fs::canonical(r);
    g_free(r);
    reg().usar(*store);
    reg().portao = portaoAberto();
    base_ = GetParam() == LugarDaEstrutura::ssh ? "/srv/casa" : pastaReal_.string();
    raiz = base_ + "/proj";
    projeto.nome = "proj";
    projeto.caminho = raiz;
    projeto.dono = Projetos::esteAparelho();
    if (GetParam() == LugarDaEstrutura::ssh) {
      projeto.onde = OndeMora::ssh;
      projeto.host = "servidor.teste";
      projeto.usuario = "ana";
      ligacoes.sftp = &sftp;
    } else if (GetParam() == LugarDaEstrutura::sshReal) {
      projeto.onde = OndeMora::ssh;
      projeto.host = "127.0.0.1";
      ssh = std::make_unique<teste::ServidorSshDeTeste>();
      projeto.porta = ssh->porta();
      projeto.usuario = ssh->usuario();
      instalarClienteLibssh();
      PedidoDeConexaoSsh pedido;
      pedido.servidor = Servidor{"teste", "127.0.0.1", ssh->porta(), ssh->usuario(), std::nullopt};
      pedido.chavePrivada = estTexto(ssh->novaChave("ed25519"));
      pedido.conferirIdentidade = [impressao = ssh->impressao()](std::string, std::string oferecida) -> base::Tarefa<bool> {
        co_return oferecida == impressao;
      };
      auto [c, canal] = base::rodar(estConectar(std::move(pedido)));
      clienteSsh = std::move(c);
      sftpReal = std::move(canal);
      ligacoes.sftp = sftpReal.get();
    } else if (GetParam() == LugarDaEstrutura::redeReal) {
      if (!Store::instance().pronto()) base::rodar(Store::instance().init(pastaReal_.string() + "/configuracoes.json"));
      fs::create_directories(raiz);
      ServidorDePasta::instance().portaDeProcura = teste::portaUdpLivre();
      const std::string codigo = ServidorDePasta::instance().ligar(raiz);
      auto par = base::rodar(ClienteDePasta::parear(codigo, "127.0.0.1", ServidorDePasta::instance().porta()));
      projeto.onde = OndeMora::rede;
      projeto.host = "127.0.0.1";
      projeto.porta = ServidorDePasta::instance().porta();
      cliente = std::move(par.cliente);
      ligacoes.rede = cliente.get();
    } else if (GetParam() == LugarDaEstrutura::rede) {
      projeto.onde = OndeMora::rede;
      projeto.host = "127.0.0.1";
      compartilhada = std::make_unique<PastaCompartilhada>(raiz);
      projeto.porta = compartilhada->porta();
      cliente = std::make_unique<ClienteDePasta>("127.0.0.1", projeto.porta, "chave-de-teste");
      ligacoes.rede = cliente.get();
    }
    plantar();
  }
  void TearDown() override {
    if (pastaReal_.empty()) return;
    if (sftpReal) sftpReal->fechar();
    if (clienteSsh) clienteSsh->fechar();
    if (GetParam() == LugarDaEstrutura::sshReal) {
      Terminal::definirAbridor(nullptr);
      CacheSftpDaConversa::instance().abrirCanal = nullptr;
    }
    if (GetParam() == LugarDaEstrutura::redeReal) ServidorDePasta::instance().desligar();
    reg().portao = PortaoDeArquivos::padrao();
    std::error_code ec;
    fs::remove_all(pastaReal_, ec);
    teste::EstadoTeste::TearDown();
  }

  PortaoDeArquivos portaoAberto() {
    auto p = PortaoDeArquivos::padrao();
    p.exigir = [](std::string) -> base::Tarefa<void> { co_return; };
    p.ajuste = [this] { return ajuste; };
    p.dentroDaCerca = [](const std::string&) { return true; };
    p.naCercaDaDazudir = [] { return false; };
    p.escritaAutorizada = [](const std::string&, const std::optional<std::string>&) { return true; };
    p.anotar = [this](std::string caminho, std::string acao) -> base::Tarefa<void> {
      anotados.push_back(acao + " " + caminho);
      co_return;
    };
    return p;
  }

  // proj/{a.txt, ocupado.txt, sub/b.txt, atalho -> ../fora} and fora/segredo.txt beside it.
  void plantar() {
    anotados.clear();
    const std::map<std::string, std::string> arquivos = {
        {"proj/a.txt", "alfa\n"}, {"proj/ocupado.txt", "meu\n"}, {"proj/sub/b.txt", "beta\n"},
        {"fora/segredo.txt", "de fora\n"}};
    if (GetParam() == LugarDaEstrutura::ssh) {
      sftp.arquivos.clear();
      sftp.pastas = {raiz, raiz + "/sub", base_ + "/fora"};
      sftp.links = {raiz + "/atalho"};
      for (const auto& [c, b] : arquivos) sftp.arquivos[base_ + "/" + c] = {{b.begin(), b.end()}, 0644};
      return;
    }
    // The folders themselves stay: a share holds its folder open.
    std::error_code ec;
    for (const char* pasta : {"proj", "fora"}) {
      fs::create_directories(pastaReal_ / pasta);
      for (const auto& e : fs::directory_iterator(pastaReal_ / pasta)) fs::remove_all(e.path(), ec);
    }
    for (const auto& [c, b] : arquivos) estEscrever(pastaReal_ / c, b);
    fs::create_symlink(pastaReal_ / "fora", pastaReal_ / "proj" / "atalho");
  }

  // Everything there is, relative to the folder above the project; folders
  // end with "/", links with "@"; a trash entry's time reads "T".
  std::vector<std::string> arvore() const {
    std::set<std::string> r;
    auto trocarTempo = [](std::string rel) {
      const std::string lixeira = "proj/.zerezi-trash/";
      if (rel.starts_with(lixeira) && rel.size() > lixeira.size() && g_ascii_isdigit(rel[lixeira.size()])) {
        std::size_t fim = lixeira.size();
        while (fim < rel.size() && g_ascii_isdigit(rel[fim])) ++fim;
        rel = lixeira + "T" + rel.substr(fim);
      }
      return rel;
    };
    if (GetParam() == LugarDaEstrutura::ssh) {
      auto pastasAcima = [&](std::string c) {
        for (auto i = c.rfind('/'); i != std::string::npos && i > base_.size(); i = c.rfind('/')) {
          c = c.substr(0, i);
          r.insert(trocarTempo(c.substr(base_.size() + 1)) + "/");
        }
      };
      for (const auto& [c, a] : sftp.arquivos) {
        r.insert(trocarTempo(c.substr(base_.size() + 1)) + "=" + std::string(a.bytes.begin(), a.bytes.end()));
        pastasAcima(c);
      }
      for (const auto& c : sftp.pastas) {
        r.insert(trocarTempo(c.substr(base_.size() + 1)) + "/");
        pastasAcima(c);
      }
      for (const auto& c : sftp.links) r.insert(c.substr(base_.size() + 1) + "@");
      return {r.begin(), r.end()};
    }
    for (auto it = fs::recursive_directory_iterator(pastaReal_); it != fs::recursive_directory_iterator(); ++it) {
      // What the servers of the test keep beside the project is not its tree.
      const std::string topo = it->path().lexically_relative(pastaReal_).begin()->string();
      if (topo != "proj" && topo != "fora") {
        it.disable_recursion_pending();
        continue;
      }
      const std::string rel = trocarTempo(it->path().lexically_relative(pastaReal_).generic_string());
      if (it->is_symlink()) {
        r.insert(rel + "@");
      } else if (it->is_directory()) {
        r.insert(rel + "/");
      } else {
        r.insert(rel + "=" + estLer(it->path()));
      }
    }
    return {r.begin(), r.end()};
  }

  OpcoesDeEstrutura opcoes() const { return {.porIA = false, .ligacoes = ligacoes}; }
  ItemArquivo item(const std::string& rel, bool pasta = false) const {
    return {.nome = fs::path(rel).filename().string(), .caminho = raiz + "/" + rel, .pasta = pasta, .tamanho = 0};
  }
  Projetos& reg() { return Projetos::instance(); }

  fs::path pastaReal_;
  std::string base_;
  std::string raiz;
  Projeto projeto;
  Ligacoes ligacoes;
  teste::SftpEmMemoria sftp;
  std::unique_ptr<PastaCompartilhada> compartilhada;
  std::unique_ptr<ClienteDePasta> cliente;
  std::unique_ptr<teste::ServidorSshDeTeste> ssh;
  std::unique_ptr<ClienteSsh> clienteSsh;
  std::unique_ptr<ClienteSftp> sftpReal;
  PortaoDeArquivos::Ajuste ajuste = PortaoDeArquivos::Ajuste::permitir;
  std::vector<std::string> anotados;
};

TEST_P(EstruturaDoProjetoTest, OperationsGiveTheSameOutcomeEverywhereAndNeverLeaveTheProject) {
  const std::vector<std::string> inicial = arvore();
  struct Caso {
    std::string nome;
    std::function<base::Tarefa<void>()> fazer;
    // Empty: it succeeds; "*": refused, in words that depend on who refuses.
    std::string falha;
    std::vector<std::string> novas, sumidas;
    std::string anotado;
  };
  auto& p = reg();
  auto tarefa = [](auto t) -> base::Tarefa<void> {
    co_await std::move(t);
  };
  const std::vector<Caso> casos = {
      {"mover para uma pasta", [&] { return tarefa(p.mover(item("a.txt"), raiz + "/sub/a.txt", projeto, opcoes())); },
       "", {"proj/sub/a.txt=alfa\n"}, {"proj/a.txt=alfa\n"}, "movido " + raiz + "/a.txt → " + raiz + "/sub/a.txt"},
      {"mover uma pasta", [&] { return tarefa(p.mover(item("sub", true), raiz + "/nucleo", projeto, opcoes())); },
       "", {"proj/nucleo/", "proj/nucleo/b.txt=beta\n"}, {"proj/sub/", "proj/sub/b.txt=beta\n"}, ""},
      {"mover sobre outro", [&] { return tarefa(p.mover(item("a.txt"), raiz + "/ocupado.txt", projeto, opcoes())); },
       "Já existe um item com esse nome no destino.", {}, {}, ""},
      {"mover para fora", [&] { return tarefa(p.mover(item("a.txt"), raiz + "/../fora/a.txt", projeto, opcoes())); },
       "A operação precisa ficar dentro do projeto.", {}, {}, ""},
      {"mover de fora", [&] { return tarefa(p.mover({.caminho = base_ + "/fora/segredo.txt"}, raiz + "/s.txt", projeto, opcoes())); },
       "A operação precisa ficar dentro do projeto.", {}, {}, ""},
      {"mover para dentro de si", [&] { return tarefa(p.mover(item("sub", true), raiz + "/sub/fundo", projeto, opcoes())); },
       "Uma pasta não pode ser movida para dentro dela mesma.", {}, {}, ""},
      {"mover a raiz", [&] { return tarefa(p.mover(item(""), base_ + "/outro", projeto, opcoes())); },
       "A pasta raiz do projeto é protegida.", {}, {}, ""},
      {"mover o que sumiu", [&] { return tarefa(p.mover(item("sumiu.txt"), raiz + "/x.txt", projeto, opcoes())); },
       "O item não existe mais. Recarregue o projeto.", {}, {}, ""},
      {"mover para pasta ausente", [&] { return tarefa(p.mover(item("a.txt"), raiz + "/nada/a.txt", projeto, opcoes())); },
       "A pasta de destino não existe mais.", {}, {}, ""},
      {"mover para o mesmo lugar", [&] { return tarefa(p.mover(item("a.txt"), raiz + "/./a.txt", projeto, opcoes())); },
       "", {}, {}, ""},
      {"mover através de um link", [&] { return tarefa(p.mover(item("a.txt"), raiz + "/atalho/a.txt", projeto, opcoes())); },
       "*", {}, {}, ""},
      {"renomear", [&] { return tarefa(p.renomear(item("sub/b.txt"), "  c.txt ", projeto, opcoes())); },
       "", {"proj/sub/c.txt=beta\n"}, {"proj/sub/b.txt=beta\n"}, ""},
      {"renomear com barra", [&] { return tarefa(p.renomear(item("a.txt"), "../b.txt", projeto, opcoes())); },
       "Use somente o nome, sem /, \\ ou caracteres de controle.", {}, {}, ""},
      {"renomear com tab", [&] { return tarefa(p.renomear(item("a.txt"), "a\tb", projeto, opcoes())); },
       "Use somente o nome, sem /, \\ ou caracteres de controle.", {}, {}, ""},
      {"renomear para ..", [&] { return tarefa(p.renomear(item("a.txt"), "..", projeto, opcoes())); },
       "Digite um nome válido.", {}, {}, ""},
      {"criar pasta", [&] { return tarefa(p.criarPasta(raiz, "nova", projeto, opcoes())); },
       "", {"proj/nova/"}, {}, "criado " + raiz + "/nova"},
      {"criar pasta existente", [&] { return tarefa(p.criarPasta(raiz, "sub", projeto, opcoes())); },
       "Já existe um item com esse nome.", {}, {}, ""},
      {"criar arquivo", [&] { return tarefa(p.criarArquivo(raiz + "/sub", "c.txt", projeto, opcoes())); },
       "", {"proj/sub/c.txt="}, {}, "criado " + raiz + "/sub/c.txt"},
      {"criar arquivo existente", [&] { return tarefa(p.criarArquivo(raiz, "ocupado.txt", projeto, opcoes())); },
       "Já existe um item com esse nome.", {}, {}, ""},
      {"criar arquivo fora", [&] { return tarefa(p.criarArquivo(raiz + "/..", "fora.txt", projeto, opcoes())); },
       "A operação precisa ficar dentro do projeto.", {}, {}, ""},
      {"criar arquivo num link", [&] { return tarefa(p.criarArquivo(raiz + "/atalho", "x.txt", projeto, opcoes())); },
       "*", {}, {}, ""},
      {"remover", [&] { return p.remover(raiz + "/sub/b.txt", projeto, {.ligacoes = ligacoes}); },
       "", {}, {"proj/sub/b.txt=beta\n"}, "removido " + raiz + "/sub/b.txt"},
      {"remover uma pasta", [&] { return p.remover(raiz + "/sub", projeto, {.ligacoes = ligacoes}); },
       "Arquivo não encontrado: " + raiz + "/sub", {}, {}, ""},
      {"remover de fora", [&] { return p.remover(raiz + "/../fora/segredo.txt", projeto, {.ligacoes = ligacoes}); },
       "Fora da pasta do projeto: " + base_ + "/fora/segredo.txt", {}, {}, ""},
      {"remover o que mudou",
       [&] {
         return p.remover(raiz + "/a.txt", projeto,
                          {.estadoEsperado = EstadoVisto{{'x'}, true}, .ligacoes = ligacoes});
       },
       "O arquivo mudou durante a aprovação. Nada foi gravado.", {}, {}, ""},
      {"para a lixeira", [&] { return tarefa(p.moverParaLixeira(item("a.txt"), projeto, opcoes())); },
       "", {"proj/.zerezi-trash/", "proj/.zerezi-trash/T-a.txt=alfa\n"}, {"proj/a.txt=alfa\n"}, ""},
      {"a raiz para a lixeira", [&] { return tarefa(p.moverParaLixeira(item(""), projeto, opcoes())); },
       "A pasta raiz do projeto é protegida.", {}, {}, ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(nomeDoLugarDaEstrutura(GetParam()) + ": " + c.nome);
    plantar();
    const std::string falha = estFalha(c.fazer());
    if (c.falha == "*") {
      EXPECT_FALSE(falha.empty());
    } else {
      EXPECT_EQ(falha, c.falha);
    }
    std::set<std::string> esperada(inicial.begin(), inicial.end());
    for (const auto& s : c.sumidas) esperada.erase(s);
    esperada.insert(c.novas.begin(), c.novas.end());
    EXPECT_EQ(arvore(), std::vector<std::string>(esperada.begin(), esperada.end()));
    if (!c.anotado.empty()) {
      EXPECT_EQ(anotados, std::vector<std::string>{c.anotado});
    }
    if (!c.falha.empty()) {
      EXPECT_TRUE(anotados.empty());
    }
  }
}

TEST_P(EstruturaDoProjetoTest, TheTrashTakesTheNextFreeNameAndAnswersWhereTheItemWent) {
  auto& p = reg();
  const std::string primeiro = base::rodar(p.moverParaLixeira(item("a.txt"), projeto, opcoes()));
  EXPECT_TRUE(primeiro.starts_with(raiz + "/.zerezi-trash/")) << primeiro;
  EXPECT_TRUE(primeiro.ends_with("-a.txt")) << primeiro;
  // Two items of one name in the same microsecond are not possible to force;
  // a second one of that name lands beside the first either way.
  ASSERT_EQ(estFalha(p.criarArquivo(raiz, "a.txt", projeto, opcoes())), "");
  const std::string segundo = base::rodar(p.moverParaLixeira(item("a.txt"), projeto, opcoes()));
  EXPECT_NE(segundo, primeiro);
  EXPECT_EQ(estFalha(p.criarArquivo(raiz + "/.zerezi-trash", fs::path(segundo).filename().string(), projeto, opcoes())),
            "Já existe um item com esse nome.");
}

TEST_P(EstruturaDoProjetoTest, WithoutFullFilesPermissionNothingIsMovedTrashedOrCreated) {
  ajuste = PortaoDeArquivos::Ajuste::perguntar;
  auto& p = reg();
  const auto antes = arvore();
  EXPECT_EQ(estFalha(p.mover(item("a.txt"), raiz + "/b.txt", projeto, opcoes())),
            "Mover item precisa de permissão de arquivos liberada.");
  EXPECT_EQ(estFalha(p.moverParaLixeira(item("a.txt"), projeto, opcoes())),
            "Excluir item precisa de permissão de arquivos liberada.");
  EXPECT_EQ(estFalha(p.criarPasta(raiz, "x", projeto, opcoes())), "Criar pasta precisa de permissão de arquivos liberada.");
  EXPECT_EQ(estFalha(p.criarArquivo(raiz, "x", projeto, opcoes())),
            "Criar arquivo precisa de permissão de arquivos liberada.");
  EXPECT_EQ(arvore(), antes);
}

TEST_P(EstruturaDoProjetoTest, WithoutItsClientOnlyALocalFolderIsTouched) {
  auto& p = reg();
  if (GetParam() == LugarDaEstrutura::local) {
    // A folder of this computer needs no client.
    EXPECT_EQ(estFalha(p.criarPasta(raiz, "x", projeto, {})), "");
    return;
  }
  const bool porSsh = GetParam() == LugarDaEstrutura::ssh || GetParam() == LugarDaEstrutura::sshReal;
  const std::string esperado = porSsh ? "Sem conexão com o servidor." : "Sem ligação com o outro aparelho.";
  EXPECT_EQ(estFalha(p.criarPasta(raiz, "x", projeto, {})), esperado);
  EXPECT_EQ(estFalha(p.mover(item("a.txt"), raiz + "/b.txt", projeto, {})), esperado);
  EXPECT_EQ(estFalha(p.remover(raiz + "/a.txt", projeto, {})), esperado);
  EXPECT_EQ(estFalha(p.encontrar("*.txt", "", projeto, {})), esperado);
}

TEST_P(EstruturaDoProjetoTest, NameSearchMatchesWholeRelativePathsAndSkipsGeneratedFolders) {
  plantar();
  auto& p = reg();
  auto criar = [&](const std::string& rel) {
    if (GetParam() == LugarDaEstrutura::ssh) {
      sftp.arquivos[raiz + "/" + rel] = {};
    } else {
      estEscrever(raiz + "/" + rel, "");
    }
  };
  for (const char* rel : {"raiz.ts", "src/perto.ts", "src/x/fundo.ts", "node_modules/pacote/dep.ts", "[a].md", "b.md",
                          "bb.md", "build/gerado.ts", "src/.git/objeto.ts"})
    criar(rel);
  const std::vector<std::pair<std::string, std::vector<std::string>>> casos = {
      {"*.ts", {"raiz.ts"}},
      {"**/*.ts", {"raiz.ts", "src/perto.ts", "src/x/fundo.ts"}},
      {"src/*.ts", {"src/perto.ts"}},
      {"src/**", {"src/perto.ts", "src/x/fundo.ts"}},
      {"?.md", {"b.md"}},
      {"[a].md", {"[a].md"}},
      {"*.TS", {}},
      {"**/b.txt", {"sub/b.txt"}},
  };
  for (const auto& [padrao, relativos] : casos) {
    std::vector<std::string> esperados;
    for (const auto& r : relativos) esperados.push_back(raiz + "/" + r);
    std::sort(esperados.begin(), esperados.end());
    const auto r = base::rodar(p.encontrar(padrao, "", projeto, ligacoes));
    EXPECT_EQ(r.achados, esperados) << nomeDoLugarDaEstrutura(GetParam()) << " " << padrao;
    EXPECT_FALSE(r.aviso) << padrao;
  }
  // A root inside an ignored folder finds nothing; one outside the project is refused.
  EXPECT_TRUE(base::rodar(p.encontrar("**/*.ts", "node_modules", projeto, ligacoes)).achados.empty());
  EXPECT_EQ(estFalha(p.encontrar("*", raiz + "/..", projeto, ligacoes)), "A operação precisa ficar dentro do projeto.");
  // Nothing behind the link to the folder beside the project is found.
  EXPECT_TRUE(base::rodar(p.encontrar("**/segredo.txt", "", projeto, ligacoes)).achados.empty());
  if (GetParam() == LugarDaEstrutura::rede) {
    // What a peer answers outside the folder asked for is dropped.
    compartilhada->achadosFalsos = {"/etc/passwd", raiz + "/../fora/segredo.txt", raiz + "/src/perto.ts"};
    EXPECT_EQ(base::rodar(p.encontrar("*.md", "src", projeto, ligacoes)).achados,
              std::vector<std::string>{raiz + "/src/perto.ts"});
  }
}

// A server's listing is taken name by name: a name that climbs or holds a
// separator never becomes a path, and an unreadable folder is passed over.
TEST(BuscaPorNomeNoServidorTest, NamesFromTheServerCannotLeaveTheRoot) {
  struct SftpMentiroso : teste::SftpEmMemoria {
    base::Tarefa<std::vector<EntradaSftp>> listar(std::string caminho) override {
      if (caminho.ends_with("/trancada")) throw ErroSftp(3, "permission denied");
      auto lista = teste::SftpEmMemoria::listar(caminho);
      std::vector<EntradaSftp> r = co_await std::move(lista);
      if (caminho == "/srv/p") {
        const AtributosSftp pasta{.tipo = AtributosSftp::Tipo::pasta};
        r.push_back(EntradaSftp{"..", pasta});
        r.push_back(EntradaSftp{"../../etc", pasta});
        r.push_back(EntradaSftp{"x/../../y.ts", std::nullopt});
      }
      co_return r;
    }
  };
  SftpMentiroso sftp;
  sftp.pastas = {"/srv/p", "/srv/p/trancada"};
  sftp.arquivos["/srv/p/a.ts"] = {};
  sftp.arquivos["/srv/p/trancada/b.ts"] = {};
  sftp.arquivos["/srv/outro/c.ts"] = {};
  auto& p = Projetos::instance();
  const auto antes = p.portao;
  p.portao.exigir = [](std::string) -> base::Tarefa<void> { co_return; };
  p.portao.dentroDaCerca = [](const std::string&) { return true; };
  p.portao.naCercaDaDazudir = [] { return false; };
  const Projeto projeto{.nome = "p", .caminho = "/srv/p", .onde = OndeMora::ssh};
  const auto r = base::rodar(p.encontrar("**", "", projeto, {.sftp = &sftp}));
  p.portao = antes;
  EXPECT_EQ(r.achados, std::vector<std::string>{"/srv/p/a.ts"});
}

// Over SFTP a file 13 levels below the root (in a folder of depth 12) is
// found, one 14 levels below never is; 2000 folders listed end the walk.
TEST(BuscaPorNomeNoServidorTest, TheWalkKeepsToItsDepthAndFolderBudget) {
  teste::SftpEmMemoria sftp;
  std::string fundo = "/srv/p/fundo";
  for (int i = 1; i <= 13; ++i) {
    fundo += "/d" + std::to_string(i);
    sftp.arquivos[fundo + "/f" + std::to_string(i) + ".txt"] = {};
  }
  for (int i = 0; i < 2100; ++i) sftp.arquivos["/srv/p/largo/p" + std::to_string(i) + "/x.log"] = {};
  auto& p = Projetos::instance();
  const auto antes = p.portao;
  p.portao.exigir = [](std::string) -> base::Tarefa<void> { co_return; };
  p.portao.dentroDaCerca = [](const std::string&) { return true; };
  p.portao.naCercaDaDazudir = [] { return false; };
  const Projeto projeto{.nome = "p", .caminho = "/srv/p", .onde = OndeMora::ssh};
  const auto funda = base::rodar(p.encontrar("**/f1?.txt", "fundo", projeto, {.sftp = &sftp}));
  const auto larga = base::rodar(p.encontrar("**/*.nada", "/srv/p/largo", projeto, {.sftp = &sftp}));
  p.portao = antes;
  ASSERT_EQ(funda.achados.size(), 3u) << funda.achados.front();
  EXPECT_TRUE(std::any_of(funda.achados.begin(), funda.achados.end(),
                          [](const std::string& c) { return c.ends_with("/d12/f12.txt"); }));
  EXPECT_FALSE(funda.aviso);
  EXPECT_TRUE(larga.achados.empty());
  EXPECT_EQ(larga.aviso, std::optional<std::string>("Parei depois de 2000 pastas — a busca era grande demais. Aponte um "
                                                    "caminho mais fundo ou um padrão mais estreito."));
}

TEST_P(EstruturaDoProjetoTest, NameSearchStopsAt200PathsSorted) {
  auto& p = reg();
  for (int i = 0; i < 230; ++i) {
    const std::string rel = "muitos/m" + std::to_string(i) + ".log";
    if (GetParam() == LugarDaEstrutura::ssh) {
      sftp.arquivos[raiz + "/" + rel] = {};
    } else {
      estEscrever(raiz + "/" + rel, "");
    }
  }
  const auto r = base::rodar(p.encontrar("muitos/*.log", "", projeto, ligacoes));
  EXPECT_EQ(r.achados.size(), 200u);
  EXPECT_TRUE(std::is_sorted(r.achados.begin(), r.achados.end()));
  EXPECT_EQ(r.aviso, std::optional<std::string>("Parei nos primeiros 200 arquivos; pode haver mais."));
}

INSTANTIATE_TEST_SUITE_P(Lugares, EstruturaDoProjetoTest, ::testing::Values(LugarDaEstrutura::local, LugarDaEstrutura::ssh, LugarDaEstrutura::rede, LugarDaEstrutura::sshReal, LugarDaEstrutura::redeReal),
                         [](const auto& info) { return nomeDoLugarDaEstrutura(info.param); });

// ---- names and paths ----

TEST(NomesDaEstruturaTest, NamesAreTrimmedAndRefusedWhenTheyCouldLeaveTheirFolder) {
  EXPECT_EQ(Projetos::validarNome("  nota.md \n"), "nota.md");
  const std::vector<std::pair<std::string, std::string>> recusas = {
      {"", "Digite um nome válido."},
      {"   ", "Digite um nome válido."},
      {".", "Digite um nome válido."},
      {" .. ", "Digite um nome válido."},
      {"a/b", "Use somente o nome, sem /, \\ ou caracteres de controle."},
      {"a\\b", "Use somente o nome, sem /, \\ ou caracteres de controle."},
      {"a\tb", "Use somente o nome, sem /, \\ ou caracteres de controle."},
      {std::string("a\x7f"), "Use somente o nome, sem /, \\ ou caracteres de controle."},
  };
  for (const auto& [nome, texto] : recusas) {
    try {
      Projetos::validarNome(nome);
      ADD_FAILURE() << "accepted: " << nome;
    } catch (const std::exception& e) {
      EXPECT_EQ(e.what(), texto) << nome;
    }
  }
}

TEST(NomesDaEstruturaTest, PathsKeepToTheProjectUnderItsOwnRules) {
  const Projeto posix{.nome = "p", .caminho = "/home/u/app"};
  const Projeto windows{.nome = "w", .caminho = "C:\\Proj"};
  EXPECT_TRUE(Projetos::_dentroDoProjeto("/home/u/app/src/../a", posix));
  EXPECT_FALSE(Projetos::_dentroDoProjeto("/home/u/app/../appx/a", posix));
  EXPECT_FALSE(Projetos::_dentroDoProjeto("/home/u/appx", posix));
  EXPECT_TRUE(Projetos::_dentroDoProjeto("c:\\proj\\SRC", windows));
  EXPECT_FALSE(Projetos::_dentroDoProjeto("C:\\Projeto\\a", windows));
  EXPECT_TRUE(Projetos::_mesmoCaminho("C:\\PROJ\\a.txt", "c:/proj/A.TXT", windows));
  EXPECT_FALSE(Projetos::_mesmoCaminho("/home/u/app/A", "/home/u/app/a", posix));
  EXPECT_THROW(Projetos::_exigirCaminhoDoProjeto("/home/u/app", posix, false), std::runtime_error);
  EXPECT_NO_THROW(Projetos::_exigirCaminhoDoProjeto("/home/u/app", posix, true));

  auto& p = Projetos::instance();
  EXPECT_EQ(p.caminhoFilho("/home/u/app", " nota.md", posix), "/home/u/app/nota.md");
  EXPECT_EQ(p.caminhoFilho("C:\\Proj\\src", "a.ts", windows), "C:\\Proj\\src\\a.ts");
  EXPECT_EQ(p.pastaPai("/home/u/app/src/a.ts", posix), "/home/u/app/src");
  EXPECT_EQ(p.pastaPai("C:\\Proj\\a.ts", windows), "C:\\Proj");
  EXPECT_THROW(p.pastaPai("/etc/passwd", posix), std::runtime_error);
}

TEST(NomesDaEstruturaTest, GlobPatternsBecomeAnchoredLiteralExpressions) {
  const std::vector<std::pair<std::string, std::string>> casos = {
      {"**/*.ts", "^(?:.*/)?[^/]*\\.ts$"},
      {"src/**", "^src/.*$"},
      {"?.md", "^[^/]\\.md$"},
      {"[a]{b}(c)+^$|", "^\\[a\\]\\{b\\}\\(c\\)\\+\\^\\$\\|$"},
  };
  for (const auto& [glob, re] : casos) EXPECT_EQ(Projetos::_globParaRegex(glob), re) << glob;
}

} // namespace
} // namespace zerezi
