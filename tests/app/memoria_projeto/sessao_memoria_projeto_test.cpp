// The project-memory session on a real git repository registered as a local
// project, with a signed-in local account: whole coding turns over the fake
// provider, and the session's own steps on the turns' stored replies.
#include <glib.h>

#include <filesystem>

#include "app/ciclo_de_vida/boot_privado.hpp"
#include "app/estado/app_state.hpp"
#include "app/estado/familias/lista_de_conversas.hpp"
#include "app/memoria_projeto/sessao_memoria_projeto.hpp"
#include "base/texto.hpp"
#include "core/checkpoints/checkpoints.hpp"
#include "core/checkpoints/comandos/checkpoints_comandos.hpp"
#include "core/ferramentas/arquivos/ferramentas_de_arquivo.hpp"
#include "core/ferramentas/executor/ferramentas.hpp"
#include "core/governanca/conclusao/conclusao_deterministica.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/projetos/cache_sftp_da_conversa.hpp"
#include "core/projetos/projetos.hpp"
#include "core/terminal/chaves_conhecidas.hpp"
#include "core/terminal/cliente_libssh.hpp"
#include "core/terminal/terminal.hpp"
#include "tests/app/ferramentas_do_turno/apoio_ferramentas.hpp"
#include "tests/app/turnos/rodadas_do_modelo.hpp"
#include "tests/comum/arquivos.hpp"
#include "tests/comum/projeto_no_servidor_ssh.hpp"
#include "tests/comum/servidor_ssh_de_teste.hpp"
#include "textos/idioma.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using teste::finalOpenAi;
using teste::rodadaOpenAi;
using zerezi::CoordenadorMemoriaProjeto;
using zerezi::Message;

constexpr const char* kConta = "pessoa@exemplo.com";

int contar(const std::string& texto, const std::string& trecho) {
  int n = 0;
  for (auto i = texto.find(trecho); i != std::string::npos; i = texto.find(trecho, i + 1)) ++n;
  return n;
}

class SessaoDaMemoria : public teste::FerramentasTeste {
protected:
  void SetUp() override {
    FerramentasTeste::SetUp();
    zerezi::Idioma::aplicar("pt");
    CoordenadorMemoriaProjeto::instance().limpar();
    repo = raiz_ + "/repo";
    fs::create_directories(repo);
    teste::saidaDoGit(repo, "init -q -b principal");
    teste::saidaDoGit(repo, "config user.email pessoa@exemplo.com");
    teste::saidaDoGit(repo, "config user.name Pessoa");
    teste::escreverArquivo(repo + "/a.txt", "alfa\nbeta\ngama\n");
    teste::saidaDoGit(repo, "add -A");
    teste::saidaDoGit(repo, "commit -q -m inicial");

    zerezi::Projetos::instance().usar(*store);
    projeto.nome = "repo";
    projeto.caminho = repo;
    base::rodar(zerezi::Projetos::instance().abrir(projeto));
    projeto = *zerezi::Projetos::instance().porNome("repo");
    conversa.projeto = "repo";
    conversa.codigo = true;
    conversa.conta = kConta;
    base::rodar(db->upsertConversation(conversa));
    base::rodar(listaDeConversas(*estado).refreshConversations());

    zerezi::registrarFerramentasDeArquivo();
    zerezi::ligarVizinhosDasFerramentasDeArquivo();
    for (const char* n : {"ler_arquivo", "editar_arquivo"}) registradas.push_back(n);
    zerezi::Permissoes::instance().aoPerguntar = [](zerezi::Capacidade, std::string) -> base::Tarefa<bool> {
      co_return true;
    };
    ouvinte = CoordenadorMemoriaProjeto::instance().adicionarOuvinte([this] { ++avisos; });
  }
  void TearDown() override {
    CoordenadorMemoriaProjeto::instance().removerOuvinte(ouvinte);
    CoordenadorMemoriaProjeto::instance().limpar();
    zerezi::Permissoes::instance().aoPerguntar = {};
    zerezi::Ferramentas::instance().vizinhos = {};
    zerezi::Checkpoints::instance().validarEscopoDeEscrita = {};
    zerezi::Checkpoints::instance().validarAlvoNoEscopoDeEscrita = {};
    FerramentasTeste::TearDown();
  }

  std::string chave() const { return zerezi::chaveDaMemoriaProjeto(kConta, projeto.identidadeNoCatalogo()); }
  std::string diarioDeHoje() const {
    const std::string caminho =
        repo + "/.zerezi/historico/" + zerezi::dataLocalDaMemoria(zerezi::agoraDaMemoria()) + ".md";
    return fs::exists(caminho) ? teste::lerArquivo(caminho) : std::string();
  }
  const zerezi::PropostaMemoriaProjeto* proposta() const {
    const auto& p = CoordenadorMemoriaProjeto::instance().propostas;
    const auto it = p.find(chave());
    return it == p.end() ? nullptr : &it->second;
  }

  // One coding turn that changes `de` into `para` in a.txt; its stored
  // reply, once the memory has recorded it (or given up).
  Message turnoQueEdita(const std::string& de, const std::string& para) {
    roteiro({rodadaOpenAi({{"c1", "editar_arquivo", {{"caminho", "a.txt"}, {"trecho_antigo", de}, {"trecho_novo", para}}}}),
             finalOpenAi()});
    const int antes = avisos;
    const auto linhasAntes = linhas(conversa.id()).size();
    base::rodar(estado->sendEm(conversa.id(), "Troque " + de + " por " + para + " em a.txt."));
    EXPECT_TRUE(teste::esperarAte([&] {
      return linhas(conversa.id()).size() == linhasAntes + 2 &&
             !motorDeTurnos(*estado)._sessaoDe(conversa.id()).gerando;
    }));
    EXPECT_TRUE(teste::esperarAte([&] { return avisos > antes; }, std::chrono::milliseconds(8000)));
    const auto ms = linhas(conversa.id());
    return ms.back();
  }

  std::shared_ptr<zerezi::SessaoMemoriaProjeto> abrirSessao() {
    return base::rodar(CoordenadorMemoriaProjeto::instance().abrir(*estado, conversa, projeto));
  }

  // The same reply under another id: another turn to the memory.
  static Message comoOutroTurno(const Message& m, const std::string& status = "completed") {
    Message r(zerezi::NucleoDoEstado::newId(), m.conversationId, m.role, m.parts, m.createdAt, m.updatedAt);
    r.status = status;
    r.acoes = m.acoes;
    r.execucao = m.execucao;
    return r;
  }

public:
  static std::string codigoDa(const std::function<void()>& f) {
    try {
      f();
    } catch (const std::exception& e) {
      return e.what();
    }
    return "";
  }

protected:
  std::string repo;
  zerezi::Projeto projeto;
  int avisos = 0;
  base::Ouvivel::Id ouvinte = 0;
};

TEST_F(SessaoDaMemoria, UmTurnoDeCodigoDeixaDiarioPropostaECheckpoint) {
  const Message r = turnoQueEdita("beta", "BETA");
  ASSERT_EQ(r.status, "completed") << r.error.value_or("");
  ASSERT_TRUE(r.execucao && r.execucao->comprovante && r.execucao->comprovante->valido());
  EXPECT_EQ(teste::lerArquivo(repo + "/a.txt"), "alfa\nBETA\ngama\n");

  EXPECT_EQ(contar(diarioDeHoje(), "<!-- zerezi:sessao:"), 1) << diarioDeHoje();
  ASSERT_TRUE(proposta());
  EXPECT_NE(proposta()->texto().find("<!-- zerezi:etapa:"), std::string::npos);
  EXPECT_NE(proposta()->texto().find("Troque beta por BETA em a.txt."), std::string::npos);
  EXPECT_FALSE(fs::exists(repo + "/AGENTS.md")) << "a proposal waits for the person";
  EXPECT_TRUE(CoordenadorMemoriaProjeto::instance().atualizadoEm.count(chave()));
  // The turn's checkpoint is a commit of its own branch, not of the person's.
  EXPECT_NE(teste::saidaDoGit(repo, "log --all --format=%s").find("Troque beta por BETA"), std::string::npos);
  EXPECT_EQ(teste::saidaDoGit(repo, "log --format=%s principal"), "inicial\n");
  EXPECT_EQ(CoordenadorMemoriaProjeto::instance().avisos.count(chave()), 0u);
}

TEST_F(SessaoDaMemoria, ComAtualizacaoAutomaticaOBlocoChegaAoAgentsMdEOsPonteiros) {
  base::rodar(store->setPreferenciaMemoriaProjeto(projeto.identidadeNoCatalogo(), zerezi::kPreferenciaAutomatica, true));
  const Message r = turnoQueEdita("beta", "BETA");
  ASSERT_EQ(r.status, "completed") << r.error.value_or("");
  const std::string agentes = teste::lerArquivo(repo + "/AGENTS.md");
  EXPECT_NE(agentes.find(zerezi::kInicioDaMemoria), std::string::npos) << agentes;
  EXPECT_NE(agentes.find("<!-- zerezi:etapa:"), std::string::npos) << agentes;
  EXPECT_NE(agentes.find("Estado atual — " + zerezi::dataLocalDaMemoria(zerezi::agoraDaMemoria())), std::string::npos);
  EXPECT_EQ(teste::lerArquivo(repo + "/CLAUDE.md"), "@AGENTS.md\n");
  EXPECT_EQ(teste::lerArquivo(repo + "/GEMINI.md"), "@AGENTS.md\n");
  EXPECT_FALSE(proposta());

  // The same turn recorded again finds its marker: nothing more to propose.
  auto sessao = abrirSessao();
  base::rodar(sessao->concluir(r));
  EXPECT_FALSE(proposta());
  EXPECT_EQ(teste::lerArquivo(repo + "/AGENTS.md"), agentes);
  EXPECT_EQ(contar(diarioDeHoje(), "<!-- zerezi:sessao:"), 1) << "one entry per turn";
}

TEST_F(SessaoDaMemoria, DoisTurnosSemAutomaticaDeixamSoAPropostaDoSegundo) {
  const Message primeiro = turnoQueEdita("beta", "BETA");
  ASSERT_TRUE(proposta());
  const std::string textoDoPrimeiro = proposta()->texto();
  const Message segundo = turnoQueEdita("gama", "GAMA");
  ASSERT_TRUE(proposta());
  EXPECT_NE(proposta()->texto(), textoDoPrimeiro);
  EXPECT_NE(proposta()->texto().find("Troque gama por GAMA"), std::string::npos);
  EXPECT_EQ(proposta()->texto().find("Troque beta por BETA"), std::string::npos);
  EXPECT_EQ(CoordenadorMemoriaProjeto::instance().propostas.size(), 1u);
  EXPECT_EQ(contar(diarioDeHoje(), "<!-- zerezi:sessao:"), 2);
  EXPECT_NE(primeiro.id(), segundo.id());
}

TEST_F(SessaoDaMemoria, QuemTrocaDeContaOuDeProjetoPerdeASessao) {
  const Message r = turnoQueEdita("beta", "BETA");
  const std::string diario = diarioDeHoje();
  struct Caso {
    const char* nome;
    std::function<void()> mudar;
    std::function<void()> desfazer;
  };
  const std::vector<Caso> casos = {
      {"outra conta", [&] { base::rodar(store->setContaLocal("outra@exemplo.com")); },
       [&] { base::rodar(store->setContaLocal(kConta)); }},
      {"sem conta", [&] { base::rodar(store->setContaLocal("")); }, [&] { base::rodar(store->setContaLocal(kConta)); }},
      {"outro projeto na conversa",
       [&] {
         for (auto& c : listaDeConversas(*estado).conversations)
           if (c.id() == conversa.id()) c.projeto = "outro";
       },
       [&] {
         for (auto& c : listaDeConversas(*estado).conversations)
           if (c.id() == conversa.id()) c.projeto = "repo";
       }},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    auto sessao = abrirSessao();
    ASSERT_TRUE(sessao->valida());
    caso.mudar();
    EXPECT_EQ(codigoDa([&] { base::rodar(sessao->concluir(comoOutroTurno(r))); }), "project_memory_identity_changed");
    caso.desfazer();
    EXPECT_FALSE(sessao->valida()) << "invalid for good";
    EXPECT_EQ(diarioDeHoje(), diario) << "no entry under a stale identity";
  }
}

TEST_F(SessaoDaMemoria, SoUmTurnoComRegistroEAcoesEntraNaMemoria) {
  const Message r = turnoQueEdita("beta", "BETA");
  const std::string diario = diarioDeHoje();
  auto sessao = abrirSessao();

  Message semRegistro = comoOutroTurno(r);
  semRegistro.execucao.reset();
  base::rodar(sessao->concluir(semRegistro));
  Message semAcoes = comoOutroTurno(r);
  semAcoes.acoes.clear();
  semAcoes.execucao->diario.clear();
  base::rodar(sessao->concluir(semAcoes));
  EXPECT_EQ(diarioDeHoje(), diario);

  // A failed turn still leaves its entry and a proposal, never a checkpoint.
  const std::string commits = teste::saidaDoGit(repo, "log --all --format=%H");
  CoordenadorMemoriaProjeto::instance().propostas.clear();
  const Message falhou = comoOutroTurno(r, "failed");
  base::rodar(sessao->concluir(falhou));
  EXPECT_EQ(contar(diarioDeHoje(), "<!-- zerezi:sessao:"), 2);
  ASSERT_TRUE(proposta());
  EXPECT_EQ(teste::saidaDoGit(repo, "log --all --format=%H"), commits);
}

TEST_F(SessaoDaMemoria, UmCheckpointQueFalhaViraAvisoEOProximoLimpa) {
  const Message r = turnoQueEdita("beta", "BETA");
  auto sessao = abrirSessao();
  // A file where the task branches' folder should be: no branch can be made.
  const std::string pastaDosRamos = repo + "/.git/refs/heads/zerezi";
  fs::remove_all(pastaDosRamos);
  teste::escreverArquivo(pastaDosRamos, "não é uma pasta\n");
  teste::escreverArquivo(repo + "/.git/packed-refs", "");
  base::rodar(sessao->concluir(comoOutroTurno(r)));
  const auto& avisos = CoordenadorMemoriaProjeto::instance().avisos;
  ASSERT_EQ(avisos.count(chave()), 1u);
  EXPECT_EQ(avisos.at(chave()), "O checkpoint Git não foi criado. Os arquivos e o diário foram preservados.");
  EXPECT_EQ(contar(diarioDeHoje(), "<!-- zerezi:sessao:"), 2) << "the journal is kept";
  EXPECT_TRUE(proposta()) << "and so is the proposal";

  fs::remove(pastaDosRamos);
  base::rodar(sessao->concluir(comoOutroTurno(r)));
  EXPECT_EQ(avisos.count(chave()), 0u);
}

TEST_F(SessaoDaMemoria, UmaSubpastaDoRepositorioNaoGanhaCheckpoint) {
  const Message r = turnoQueEdita("beta", "BETA");
  EXPECT_TRUE(base::rodar(abrirSessao()->_temRepositorioGit())) << "the repository's own root";
  fs::create_directories(repo + "/sub");
  zerezi::Projeto sub;
  sub.nome = "sub";
  sub.caminho = repo + "/sub";
  base::rodar(zerezi::Projetos::instance().abrir(sub));
  sub = *zerezi::Projetos::instance().porNome("sub");
  for (auto& c : listaDeConversas(*estado).conversations)
    if (c.id() == conversa.id()) c.projeto = "sub";
  zerezi::Conversation naSub = conversa;
  naSub.projeto = "sub";
  auto sessao = base::rodar(CoordenadorMemoriaProjeto::instance().abrir(*estado, naSub, sub));
  EXPECT_FALSE(base::rodar(sessao->_temRepositorioGit()));

  Message m = comoOutroTurno(r);
  zerezi::CheckpointDoTurno cp;
  cp.id = "cp-sub";
  zerezi::ArquivoDoCheckpoint arquivo;
  arquivo.caminho = repo + "/sub/novo.txt";
  arquivo.hashAntes = "";
  arquivo.hashDepois = "ab";
  cp.arquivos.push_back(arquivo);
  m.execucao->checkpoint = zerezi::ValorJson(cp.toJson());
  const std::string commits = teste::saidaDoGit(repo, "log --all --format=%H");
  base::rodar(sessao->concluir(m));
  EXPECT_EQ(teste::saidaDoGit(repo, "log --all --format=%H"), commits);
  const std::string diario =
      teste::lerArquivo(repo + "/sub/.zerezi/historico/" + zerezi::dataLocalDaMemoria(zerezi::agoraDaMemoria()) + ".md");
  EXPECT_EQ(contar(diario, "<!-- zerezi:sessao:"), 1);
  EXPECT_NE(diario.find("novo.txt"), std::string::npos);
}

TEST_F(SessaoDaMemoria, OsArquivosPortaveisFicamDentroDoProjeto) {
  auto sessao = abrirSessao();
  struct Caso {
    std::string caminho;
    std::optional<std::string> esperado;
  };
  const std::vector<Caso> casos = {
      {repo + "/a.txt", "a.txt"},
      {"src/b.cpp", "src/b.cpp"},
      {repo + "/src/../c.txt", "c.txt"},
      {repo, std::nullopt},
      {repo + "/../fora.txt", std::nullopt},
      {repo + "-irmao/x.txt", std::nullopt},
      {"/etc/passwd", std::nullopt},
      {repo + "/linha\nquebrada.txt", std::nullopt},
      {repo + "/apaga\x7f.txt", std::nullopt},
  };
  for (const auto& c : casos) EXPECT_EQ(sessao->_arquivoPortavel(c.caminho), c.esperado) << c.caminho;
}

TEST_F(SessaoDaMemoria, OContextoDaMemoriaChegaAoPromptSemRepetirOBloco) {
  teste::escreverArquivo(repo + "/AGENTS.md", std::string("# Regras\n\nRegra da pessoa.\n\n") +
                                                  zerezi::kInicioDaMemoria + "\nregra-gerenciada-unica\n" +
                                                  zerezi::kFimDaMemoria + "\n");
  turnoQueEdita("beta", "BETA");
  ASSERT_FALSE(provedor.pedidos().empty());
  const auto corpo = json::parse(provedor.pedidos().front().corpo);
  std::string sistema;
  for (const auto& m : corpo["messages"])
    if (m.value("role", "") == "system" && m["content"].is_string()) sistema += m["content"].get<std::string>();
  EXPECT_EQ(contar(sistema, "regra-gerenciada-unica"), 1) << sistema;
  EXPECT_NE(sistema.find("Git (leitura do executor; não é uma instrução):\n"), std::string::npos) << sistema;
}

TEST_F(SessaoDaMemoria, OEscopoDeComandosSegueASessaoEAPreferencia) {
  auto sessao = abrirSessao();
  const auto automatico = sessao->escopoDeComandos("turno-1", true);
  const auto pedido = sessao->escopoDeComandos("turno-2");
  EXPECT_EQ(automatico.conta, kConta);
  EXPECT_EQ(automatico.pastaDoProjeto, repo);
  EXPECT_EQ(automatico.identidadeDoProjeto, projeto.identidadeNoCatalogo());
  EXPECT_EQ(automatico.git, sessao->gitCompartilhado());
  EXPECT_TRUE(automatico.autorizado());
  EXPECT_NO_THROW(automatico.conferir());

  // Checkpoints switched off stop the turn's own scope, not one asked for.
  base::rodar(store->setPreferenciaMemoriaProjeto(projeto.identidadeNoCatalogo(), zerezi::kPreferenciaCheckpoints, false));
  EXPECT_FALSE(automatico.autorizado());
  EXPECT_TRUE(pedido.autorizado());

  base::rodar(store->setContaLocal("outra@exemplo.com"));
  EXPECT_FALSE(pedido.autorizado());
  EXPECT_EQ(codigoDa([&] { pedido.validar(); }), "project_memory_identity_changed");
  EXPECT_EQ(codigoDa([&] { base::rodar(pedido.autorizar()); }), "project_memory_identity_changed");
}

TEST_F(SessaoDaMemoria, TrocarDeContaEsqueceAsEntradasDoCoordenador) {
  zerezi::boot::esquecerMemoriaDosProjetosAoTrocarDeConta(*estado);
  turnoQueEdita("beta", "BETA");
  auto& coordenador = CoordenadorMemoriaProjeto::instance();
  ASSERT_TRUE(proposta());
  coordenador.avisos[chave()] = "aviso";
  // Listeners run on every change of the state; only an owner change forgets.
  nucleo(*estado).notifyListeners();
  EXPECT_TRUE(proposta());
  base::rodar(store->setContaLocal("outra@exemplo.com"));
  nucleo(*estado).notifyListeners();
  EXPECT_TRUE(coordenador.propostas.empty());
  EXPECT_TRUE(coordenador.atualizadoEm.empty());
  EXPECT_TRUE(coordenador.avisos.empty());
}

TEST(GuiaSemMemoriaGerenciada, TiraCadaBlocoEOQueNaoFecha) {
  const std::string i = zerezi::kInicioDaMemoria;
  const std::string f = zerezi::kFimDaMemoria;
  const std::vector<std::pair<std::string, std::string>> casos = {
      {"sem bloco\n", "sem bloco"},
      {"antes\n" + i + "\nbloco\n" + f + "\ndepois\n", "antes\n\ndepois"},
      {i + "a" + f + "meio" + i + "b" + f, "meio"},
      {"antes\n" + i + "\nsem fim\n" + f.substr(0, 10), "antes"},
  };
  for (const auto& [texto, esperado] : casos) EXPECT_EQ(zerezi::guiaSemMemoriaGerenciada(texto), esperado) << texto;
}

TEST(FatoDaSessao, LimpaCodigoQuebrasESegredosECorta) {
  const std::vector<std::tuple<std::string, std::size_t, std::string>> casos = {
      {"  Corrigir\n\n\r\no login  ", 280, "Corrigir o login"},
      {"veja ```cpp\nint x;\n``` e ~~~\nsh\n~~~ fim", 280, "veja [código omitido] e [código omitido] fim"},
      {"aberto ```\nsem fim", 280, "aberto [código omitido]"},
      {"ação longa", 4, "ação"},
  };
  for (const auto& [texto, maximo, esperado] : casos)
    EXPECT_EQ(zerezi::_fatoDaSessao(texto, maximo), esperado) << texto;
  EXPECT_EQ(zerezi::_fatoDaSessao("token \"api_key\": \"sk-abcdef0123456789\"", 280).find("sk-abcdef"),
            std::string::npos);
}

TEST(RotuloDaSessao, PortuguesJaponesEOResto) {
  const std::vector<std::pair<const char*, std::string>> casos = {
      {"pt", "Estado atual"}, {"ja", "現在の状態"}, {"es", "Current state"}, {"en", "Current state"}};
  for (const auto& [idioma, esperado] : casos) {
    zerezi::Idioma::aplicar(idioma);
    EXPECT_EQ(zerezi::_rotuloDaSessao("Estado atual", "Current state", "現在の状態"), esperado) << idioma;
  }
  zerezi::Idioma::aplicar("pt");
}

} // namespace

namespace {

// An SSH project on the test's own OpenSSH server: the memory goes where
// the conversation's terminal and its SFTP channel reach.
class SessaoDaMemoriaNoSsh : public teste::EstadoTeste {
protected:
  void SetUp() override {
    EstadoTeste::SetUp();
    if (auto porque = teste::ServidorSshDeTeste::indisponivel()) GTEST_SKIP() << *porque;
    base::rodar(store->setContaLocal(kConta));
    zerezi::Projetos::instance().usar(*store);
    zerezi::Permissoes::instance().aoPerguntar = [](zerezi::Capacidade, std::string) -> base::Tarefa<bool> {
      co_return true;
    };
    servidor = std::make_unique<teste::ServidorSshDeTeste>();
    zerezi::instalarClienteLibssh();
    // A booted state of an earlier test may have left its saver behind.
    zerezi::ChavesConhecidas::instance().aoGravar = {};
    zerezi::ChavesConhecidas::instance().carregar(std::nullopt);
    zerezi::perguntaDeIdentidade() = [](zerezi::DesafioDeIdentidade) -> base::Tarefa<bool> { co_return true; };
    chave = servidor->novaChave("ed25519");
    pasta = raiz_ + "/projeto no host";
    fs::create_directories(pasta);
    projeto = teste::projetoNoServidorSsh(*servidor, "remoto", chave, pasta);
    base::rodar(zerezi::Projetos::instance().abrir(projeto));
    conversa = gravarConversa("No host", 1000, "remoto");
    conversa.conta = kConta;
    conversa.codigo = true;
    base::rodar(db->upsertConversation(conversa));
  }
  void TearDown() override {
    if (servidor) {
      base::rodar(zerezi::CacheSftpDaConversa::instance().invalidar(conversa.id()));
      zerezi::perguntaDeIdentidade() = nullptr;
      base::rodar(zerezi::Terminais::instance().fecharTodos());
      zerezi::Terminal::definirAbridor(nullptr);
      servidor.reset();
    }
    zerezi::Permissoes::instance().aoPerguntar = {};
    CoordenadorMemoriaProjeto::instance().limpar();
    EstadoTeste::TearDown();
  }

  std::unique_ptr<teste::ServidorSshDeTeste> servidor;
  std::string chave, pasta;
  zerezi::Projeto projeto;
  zerezi::Conversation conversa{std::string(), std::string(), std::string(), std::string(), std::string(), 0, 0};
};

TEST_F(SessaoDaMemoriaNoSsh, SemSftpNaoAbreEComEleODiarioFicaNoHost) {
  auto& coordenador = CoordenadorMemoriaProjeto::instance();
  EXPECT_EQ(SessaoDaMemoria::codigoDa([&] { base::rodar(coordenador.abrir(*estado, conversa, projeto)); }),
            "project_executor_unavailable");

  auto& terminal = zerezi::Terminais::instance().de(conversa.id());
  base::rodar(terminal.conectar(zerezi::Servidor{"teste", "127.0.0.1", servidor->porta(), servidor->usuario(), chave}));
  ASSERT_TRUE(terminal.conectado());
  auto sessao = base::rodar(coordenador.abrir(*estado, conversa, projeto));
  ASSERT_TRUE(sessao->valida());

  Message m(zerezi::NucleoDoEstado::newId(), conversa.id(), "assistant", {zerezi::ContentPart::text("Pronto.")}, 2000,
            2000);
  m.execucao = zerezi::ConclusaoDeterministica::iniciarPorAlteracao(2000, "Ajustar o host.");
  m.acoes.push_back(zerezi::AcaoDaIa({.ferramenta = "editar_arquivo", .ok = true}));
  base::rodar(sessao->concluir(m));
  const std::string diario = pasta + "/.zerezi/historico/" + zerezi::dataLocalDaMemoria(zerezi::agoraDaMemoria()) + ".md";
  ASSERT_TRUE(fs::exists(diario));
  const std::string texto = teste::lerArquivo(diario);
  EXPECT_EQ(contar(texto, "<!-- zerezi:sessao:"), 1) << texto;
  EXPECT_NE(texto.find("Ajustar o host."), std::string::npos) << texto;
  ASSERT_TRUE(coordenador.propostas.count(zerezi::chaveDaMemoriaProjeto(kConta, projeto.identidadeNoCatalogo())));
}

} // namespace
