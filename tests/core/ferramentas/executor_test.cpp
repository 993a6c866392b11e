// The executor frame: every call comes back as a result the model reads —
// unknown tools, unreadable arguments, refusals and failures — while a
// stopped turn and an unconfirmed checkpoint still reach the caller.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "core/ferramentas/executor/ferramentas.hpp"
#include "core/permissoes/edicao_encerrada.hpp"
#include "core/permissoes/exigencia_de_permissao.hpp"

namespace {

using zerezi::Acao;
using zerezi::ChamadaDeFerramenta;
using zerezi::Ferramentas;
using zerezi::PedidoFerramenta;
using zerezi::RespostaFerramenta;

class ExecutorTest : public ::testing::Test {
protected:
  void TearDown() override {
    for (const auto& n : registradas_) zerezi::CatalogoDeFerramentas::instance().remover(n);
    Ferramentas::instance().vizinhos = {};
  }

  void corpo(const std::string& nome, zerezi::AtenderFerramenta atender) {
    zerezi::FerramentaDoCatalogo f;
    f.spec.nome = nome;
    f.atender = std::move(atender);
    zerezi::CatalogoDeFerramentas::instance().registrar(std::move(f));
    registradas_.push_back(nome);
  }

  // A body that raises what `falha` throws.
  template <typename F>
  void corpoQueFalha(const std::string& nome, F falha) {
    corpo(nome, [falha](PedidoFerramenta, ChamadaDeFerramenta) -> base::Tarefa<RespostaFerramenta> {
      falha();
      co_return RespostaFerramenta{};
    });
  }

  static RespostaFerramenta atender(const std::string& nome, nlohmann::ordered_json args,
                                    ChamadaDeFerramenta chamada = {}) {
    PedidoFerramenta p{"c1", nome, zerezi::ValorJson(std::move(args)), false, {}};
    return base::rodar(Ferramentas::instance().atender(std::move(p), std::move(chamada)));
  }

  std::vector<std::string> registradas_;
};

TEST_F(ExecutorTest, FerramentaDesconhecidaEArgumentosIlegiveisNaoRodamNada) {
  const auto r = atender("foo", nlohmann::ordered_json::object());
  EXPECT_EQ(r.id, "c1");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.rotulo, "Ferramenta desconhecida");
  EXPECT_EQ(r.texto, "Não existe ferramenta chamada \"foo\".");
  EXPECT_EQ(r.detalhe, "foo");

  int rodou = 0;
  corpo("escrever_arquivo", [&](PedidoFerramenta, ChamadaDeFerramenta) -> base::Tarefa<RespostaFerramenta> {
    ++rodou;
    co_return RespostaFerramenta{};
  });
  PedidoFerramenta ilegivel{"c2", "escrever_arquivo", {}, true, "{caminho: a.txt"};
  const auto i = base::rodar(Ferramentas::instance().atender(std::move(ilegivel), {}));
  EXPECT_EQ(rodou, 0);
  EXPECT_FALSE(i.ok);
  EXPECT_EQ(i.id, "c2");
  EXPECT_EQ(i.rotulo, "Argumentos ilegíveis");
  EXPECT_EQ(i.texto, "Os argumentos de escrever_arquivo não são um JSON válido e nada foi executado. Chegou isto: "
                     "{caminho: a.txt");
  EXPECT_EQ(i.detalhe, "{caminho: a.txt");
}

TEST_F(ExecutorTest, FalhasDoCorpoViramResultadosComRotuloCurtoEPedidoLegivel) {
  corpoQueFalha("rodar_comando", [] { throw zerezi::SemPermissao(zerezi::Capacidade::terminalLocal, "recusado"); });
  corpoQueFalha("ler_arquivo", [] { throw std::invalid_argument("Arquivo não encontrado"); });
  corpoQueFalha("aplicar_patch", [] { throw std::runtime_error("trecho não encontrado"); });
  Ferramentas::instance().vizinhos.resolverParaIA = [](const std::string& c, const std::optional<zerezi::Projeto>&) {
    return std::optional<std::string>("/projeto/" + c);
  };
  struct Caso {
    std::string nome;
    nlohmann::ordered_json args;
    std::string rotulo, texto, detalhe;
  };
  const std::vector<Caso> casos = {
      {"rodar_comando", {{"comando", "npm test"}}, "Recusado: npm test",
       "Sem permissão para rodar_comando. Terminal deste computador: recusado.", "npm test"},
      {"ler_arquivo", {{"caminho", "src/a.txt"}}, "Falhou: a.txt",
       "Erro em ler_arquivo: Arquivo não encontrado\nCaminho pedido: \"src/a.txt\"; caminho resolvido: "
       "\"/projeto/src/a.txt\".",
       "ler_arquivo src/a.txt"},
      {"aplicar_patch", {{"alteracoes", {{{"caminho", "a"}}, {{"caminho", "b"}}}}}, "Falhou: 2 alteração(ões)",
       "Erro em aplicar_patch: trecho não encontrado", "aplicar_patch"},
      // Listed, but its body is not built on this desktop yet.
      {"git_estado", nlohmann::ordered_json::object(), "Falhou: git_estado",
       "Erro em git_estado: ferramenta sem execução: git_estado", "git_estado"},
      {"buscar_arquivos", {{"texto", "TODO"}}, "Falhou: buscar_arquivos",
       "Erro em buscar_arquivos: ferramenta sem execução: buscar_arquivos", "buscar \"TODO\""},
  };
  for (const auto& c : casos) {
    const auto r = atender(c.nome, c.args);
    EXPECT_FALSE(r.ok) << c.nome;
    EXPECT_EQ(r.rotulo, c.rotulo) << c.nome;
    EXPECT_EQ(r.texto, c.texto) << c.nome;
    EXPECT_EQ(r.detalhe, c.detalhe) << c.nome;
  }
}

TEST_F(ExecutorTest, UmTurnoParadoEUmCheckpointIncompletoChegamAQuemChamou) {
  corpoQueFalha("escrever_arquivo", [] { throw zerezi::EdicaoEncerrada(); });
  corpoQueFalha("rodar_comando", [] { throw zerezi::CheckpointRuntimeIncompleto(); });
  EXPECT_THROW(atender("escrever_arquivo", {{"caminho", "a.txt"}}), zerezi::EdicaoEncerrada);
  EXPECT_THROW(atender("rodar_comando", {{"comando", "make"}}), zerezi::CheckpointRuntimeIncompleto);
}

TEST_F(ExecutorTest, OProjetoDaConversaAusenteBarraTudoMenosAgentes) {
  int rodou = 0;
  auto conta = [&](PedidoFerramenta p, ChamadaDeFerramenta) -> base::Tarefa<RespostaFerramenta> {
    ++rodou;
    RespostaFerramenta r;
    r.ok = true;
    r.texto = "feito " + p.nome;
    co_return r;
  };
  corpo("escrever_arquivo", conta);
  corpo("sugerir_novo_chat", conta);
  std::vector<std::string> pedidos;
  Ferramentas::instance().vizinhos.autorizar = [&](zerezi::Capacidade c, std::string pedido) -> base::Tarefa<void> {
    EXPECT_EQ(c, zerezi::Capacidade::agentes);
    pedidos.push_back(pedido);
    co_return;
  };
  ChamadaDeFerramenta semProjeto;
  semProjeto.nomeDoProjeto = "loja";
  const auto escrita = atender("escrever_arquivo", {{"caminho", "a.txt"}}, semProjeto);
  EXPECT_FALSE(escrita.ok);
  EXPECT_EQ(escrita.texto, "Erro em escrever_arquivo: O projeto \"loja\" desta conversa não está disponível neste "
                           "aparelho. Nada foi executado.");
  EXPECT_EQ(rodou, 0);

  const auto agente = atender("sugerir_novo_chat", {{"titulo", "x"}}, semProjeto);
  EXPECT_TRUE(agente.ok) << agente.texto;
  EXPECT_EQ(rodou, 1);
  EXPECT_EQ(pedidos, std::vector<std::string>{"sugerir_novo_chat"});

  // Refused, an agent tool does nothing at all.
  Ferramentas::instance().vizinhos.autorizar = [](zerezi::Capacidade, std::string) -> base::Tarefa<void> {
    throw zerezi::SemPermissao(zerezi::Capacidade::agentes, "não");
    co_return;
  };
  const auto recusado = atender("sugerir_novo_chat", {{"titulo", "x"}}, semProjeto);
  EXPECT_EQ(rodou, 1);
  EXPECT_EQ(recusado.rotulo, "Recusado: sugerir_novo_chat");
  EXPECT_EQ(recusado.texto, "Sem permissão para sugerir_novo_chat. Agentes em segundo plano: recusado.");
}

TEST_F(ExecutorTest, NoModoPlanoSoAsLeiturasRodamPelasLeiturasDoPlano) {
  int escritas = 0;
  corpo("escrever_arquivo", [&](PedidoFerramenta, ChamadaDeFerramenta) -> base::Tarefa<RespostaFerramenta> {
    ++escritas;
    co_return RespostaFerramenta{};
  });
  auto& v = Ferramentas::instance().vizinhos;
  v.modoPlano = [] { return true; };
  v.planoPermite = [](const std::string& n) { return n == "ler_arquivo" || n == "listar_pasta"; };
  v.leiturasDoPlano = [](std::string nome, nlohmann::ordered_json args, std::string,
                         std::optional<zerezi::Projeto>) -> base::Tarefa<std::string> {
    if (nome == "listar_pasta") throw std::runtime_error("reference_blocked");
    co_return "conteúdo de " + args.value("caminho", std::string());
  };
  const auto escrita = atender("escrever_arquivo", {{"caminho", "a.txt"}});
  EXPECT_EQ(escritas, 0);
  EXPECT_FALSE(escrita.ok);
  EXPECT_EQ(escrita.rotulo, "Modo Plano");
  EXPECT_EQ(escrita.texto, "Modo Plano: esta ferramenta não é de leitura. Nada foi executado.");

  const auto leitura = atender("ler_arquivo", {{"caminho", "a.txt"}});
  EXPECT_TRUE(leitura.ok);
  EXPECT_EQ(leitura.texto, "conteúdo de a.txt");
  // Whatever the cause, a blocked plan read says only that.
  const auto bloqueada = atender("listar_pasta", {{"caminho", "."}});
  EXPECT_FALSE(bloqueada.ok);
  EXPECT_EQ(bloqueada.texto, "Referência bloqueada.");
}

TEST_F(ExecutorTest, FerramentasMcpVoltamComTextoImagensOuRecusa) {
  auto& v = Ferramentas::instance().vizinhos;
  v.mcpMinha = [](const std::string& n) { return n.starts_with("mcp__"); };
  v.mcpNomeCurto = [](const std::string& n) { return n.substr(n.rfind("__") + 2); };
  v.imagemParaOModelo = [](zerezi::ImagemDaFerramenta i) -> base::Tarefa<zerezi::ImagemDaFerramenta> {
    if (i.mime == "image/x-quebrada") throw std::runtime_error("ilegível");
    co_return zerezi::ImagemDaFerramenta{"compacta", "image/jpeg"};
  };
  v.mcpExecutar = [](std::string nome, nlohmann::ordered_json, std::string) -> base::Tarefa<zerezi::ResultadoMcp> {
    if (nome == "mcp__docs__negado") throw zerezi::SemPermissao(zerezi::Capacidade::agentes, "não");
    if (nome == "mcp__docs__quebra") throw std::runtime_error("timeout");
    if (nome == "mcp__docs__parado") throw base::TarefaCancelada();
    zerezi::ResultadoMcp r;
    r.imagens = {{"a", "image/png"}, {"b", "image/png"}};
    if (nome == "mcp__docs__misto") r.imagens.push_back({"c", "image/x-quebrada"});
    co_return r;
  };
  const auto so = atender("mcp__docs__print", {{"url", "x"}});
  EXPECT_TRUE(so.ok);
  EXPECT_EQ(so.rotulo, "Usou print");
  EXPECT_EQ(so.texto, "O servidor devolveu 2 imagem(ns).");
  EXPECT_EQ(so.imagens.size(), 2u);
  EXPECT_EQ(so.detalhe, R"({"url":"x"})");
  EXPECT_EQ(atender("mcp__docs__misto", {}).texto,
            "[imagem image/x-quebrada do servidor MCP não pôde ser lida e ficou de fora]");
  const auto negado = atender("mcp__docs__negado", {});
  EXPECT_EQ(negado.rotulo, "Recusado: negado");
  EXPECT_EQ(negado.texto, "Sem permissão para a ferramenta MCP negado: recusado.");
  const auto quebra = atender("mcp__docs__quebra", {});
  EXPECT_EQ(quebra.rotulo, "Falhou: quebra");
  EXPECT_EQ(quebra.texto, "Erro em quebra: timeout");
  // A stopped turn stops; it is no failure for the model.
  EXPECT_THROW(atender("mcp__docs__parado", {}), base::TarefaCancelada);
}

TEST_F(ExecutorTest, CadaEscritaPassaPeloCheckpointDoTurnoQuandoHaTurno) {
  std::vector<std::string> passos;
  auto& v = Ferramentas::instance().vizinhos;
  v.conferirCaminhoSemLinks = [&](const std::string& c, const std::optional<zerezi::Projeto>&) {
    passos.push_back("links " + c);
    if (c.ends_with("atalho.txt")) throw std::runtime_error("caminho com link simbólico");
  };
  v.caminhoDoManifesto = [](const std::string& pedido, const std::string& resolvido) {
    return pedido.starts_with("/") ? pedido : resolvido;
  };
  v.checkpointAntes = [&](std::optional<zerezi::CheckpointDoTurno> cp, std::string antigos, std::string caminho,
                          bool existia, std::string turno) -> base::Tarefa<zerezi::CheckpointDoTurno> {
    passos.push_back("antes " + caminho + " " + antigos + (existia ? " existia " : " nova ") + turno +
                     (cp ? " com " + cp->id : " sem"));
    zerezi::CheckpointDoTurno novo = cp.value_or(zerezi::CheckpointDoTurno{});
    novo.id = "cp-" + turno;
    novo.arquivos.push_back({});
    co_return novo;
  };
  v.checkpointDepois = [&](zerezi::CheckpointDoTurno cp, std::string caminho,
                           std::string novos) -> base::Tarefa<zerezi::CheckpointDoTurno> {
    passos.push_back("depois " + caminho + " " + novos + " em " + cp.id);
    co_return cp;
  };
  corpo("escrever_arquivo", [&](PedidoFerramenta p, ChamadaDeFerramenta c) -> base::Tarefa<RespostaFerramenta> {
    const std::string caminho = "/projeto/" + p.argumentos.json().value("caminho", std::string());
    co_await c.guardarAntes(caminho, true, "velho");
    passos.push_back("grava " + caminho);
    co_await c.guardarDepois(caminho, "novo");
    RespostaFerramenta r;
    r.ok = true;
    co_return r;
  });
  std::vector<std::size_t> atualizados;
  ChamadaDeFerramenta turno;
  turno.mensagemId = " m1 ";
  turno.aoAtualizarCheckpoint = [&](zerezi::CheckpointDoTurno cp) -> base::Tarefa<void> {
    atualizados.push_back(cp.arquivos.size());
    co_return;
  };
  EXPECT_TRUE(atender("escrever_arquivo", {{"caminho", "a.txt"}}, turno).ok);
  EXPECT_EQ(passos, (std::vector<std::string>{"links /projeto/a.txt", "antes /projeto/a.txt velho existia m1 sem",
                                              "grava /projeto/a.txt", "depois /projeto/a.txt novo em cp-m1"}));
  EXPECT_EQ(atualizados, (std::vector<std::size_t>{1, 1}));

  // A link on the way stops the write, and the model reads why.
  passos.clear();
  const auto r = atender("escrever_arquivo", {{"caminho", "atalho.txt"}}, turno);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.texto.rfind("Erro em escrever_arquivo: caminho com link simbólico", 0), 0u) << r.texto;
  EXPECT_EQ(passos, std::vector<std::string>{"links /projeto/atalho.txt"});

  // Without a turn the write happens and no checkpoint is touched.
  passos.clear();
  atualizados.clear();
  turno.mensagemId.clear();
  EXPECT_TRUE(atender("escrever_arquivo", {{"caminho", "b.txt"}}, turno).ok);
  EXPECT_EQ(passos, std::vector<std::string>{"grava /projeto/b.txt"});
  EXPECT_TRUE(atualizados.empty());
}

TEST_F(ExecutorTest, LeArgumentosInteirosComLimitesEPadrao) {
  using J = nlohmann::ordered_json;
  const std::vector<std::tuple<J, int, int, int, int>> limitados = {
      {"abc", 320, 3840, 1280, 1280}, {99999, 320, 3840, 1280, 3840}, {10.9, 0, 15000, 0, 10},
      {"42", 0, 100, 5, 42},          {nullptr, 1, 10, 6, 6},         {-3, 1, 10, 6, 1}};
  for (const auto& [valor, minimo, maximo, padrao, esperado] : limitados)
    EXPECT_EQ(Ferramentas::_fazer_limitado(valor, minimo, maximo, padrao), esperado) << valor.dump();
  EXPECT_EQ(Ferramentas::_inteiroPositivo(3.9, "linha"), 3);
  EXPECT_EQ(Ferramentas::_inteiroPositivo("7", "coluna"), 7);
  for (const J& ruim : {J("0"), J(-1), J("x"), J(nullptr)}) {
    try {
      Ferramentas::_inteiroPositivo(ruim, "linha");
      ADD_FAILURE() << ruim.dump();
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), "linha precisa ser um inteiro maior que zero.");
    }
  }
}

TEST_F(ExecutorTest, OResultadoDeUmCorpoLevaAContagemDeLinhas) {
  corpo("editar_arquivo", [](PedidoFerramenta, ChamadaDeFerramenta) -> base::Tarefa<RespostaFerramenta> {
    RespostaFerramenta r;
    r.ok = true;
    r.texto = "editado";
    r.rotulo = "Editou a.txt";
    r.diferenca = "+12 -3";
    co_return r;
  });
  const auto r = atender("editar_arquivo", {{"caminho", "a.txt"}});
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.nome, "editar_arquivo");
  EXPECT_EQ(r.diferenca, "+12 -3");

  Acao a;
  a.adicionadas = 0;
  EXPECT_EQ(a.diferenca(), "+0 -0");
  a.adicionadas.reset();
  a.removidas = 4;
  EXPECT_EQ(a.diferenca(), "");
}

} // namespace
