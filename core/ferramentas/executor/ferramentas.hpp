#pragma once
// The tool executor: every tool call of a model passes here. It refuses
// unreadable arguments, applies plan mode, routes the call to its source
// (MCP servers, the messaging inbox, the notes vault or the catalogue) and
// turns every refusal and failure into a result the model can read.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/tarefa.hpp"
#include "core/documentos/documentos.hpp"
#include "core/ferramentas/executor/acao.hpp"
#include "core/ferramentas/executor/catalogo_de_ferramentas.hpp"
#include "core/mcp/resultado_mcp.hpp"
#include "data/preferencias/store_entregue.hpp"
#include "data/registros/pedido_ferramenta.hpp"

namespace zerezi {

struct ArquivoParaRevisao;
struct ResultadoDeRestauracao;
struct OpcoesDoCheckpoint;

// What an MCP server answered: its text and its images (base64, MIME).
// What the messaging and notes-vault modules answer for one call.
struct ResultadoDeModulo {
  bool ok = false;
  std::string rotulo;
  std::string saida;
};

class Ferramentas {
public:
  static Ferramentas& instance();

  // The settings the tools read (the owner key, the capture consent), handed in by start-up; read before, it throws.
  void usar(Store& store) { store_.usar(store); }
  void soltar() { store_.soltar(); }
  Store& store() const { return *store_; }

  // One model call to its result; never throws for a tool's refusal or
  // failure (only CheckpointRuntimeIncompleto, a closed turn, and failures
  // of the messaging and notes-vault modules reach the caller).
  base::Tarefa<RespostaFerramenta> atender(PedidoFerramenta pedido, ChamadaDeFerramenta chamada);
  // The same without the model-side conversion; `id` only names the call
  // for the body.
  base::Tarefa<Acao> executar(std::string nome, ValorJson argumentos, ChamadaDeFerramenta chamada,
                              std::string id = {});

  // The request as the person reads it: the command, the search, else the
  // tool and its path.
  static std::string _pedidoLegivel(const Ferramenta& ferramenta, const nlohmann::ordered_json& argumentos);
  // An integer argument read leniently, clamped into [minimo, maximo].
  static int _fazer_limitado(const nlohmann::ordered_json& valor, int minimo, int maximo, int padrao);
  // Fails with "<nome> precisa ser um inteiro maior que zero." unless above 0.
  static int _inteiroPositivo(const nlohmann::ordered_json& valor, const std::string& nome);

  // ---- rodar_comando ----
  // The ceilings of a durable command's wait; tests shorten them.
  struct LimitesDoComando {
    std::chrono::microseconds tetoPadrao = std::chrono::minutes(20);
    std::chrono::microseconds semSaida = std::chrono::minutes(3);
    std::chrono::microseconds tetoMaximo = std::chrono::minutes(60);
    std::chrono::milliseconds conferencia = std::chrono::seconds(1);
  };
  static LimitesDoComando& limitesDoComando();
  static std::string _duracaoLegivel(std::chrono::microseconds duracao);
  // Twice the estimate, within the default and the upper bound.
  static std::chrono::microseconds _tetoDoComando(std::optional<long long> duracaoEstimadaSegundos);
  // A background worker's calls run in the conversation that started it.
  static std::string _conversaDeExecucao(const std::string& conversaId);
  // Awaits `aguardar(tarefa)` while stopping the task that prints nothing for
  // too long or runs past its ceiling; the reason it was stopped, or none.
  static base::Tarefa<std::optional<std::string>> _aguardarComandoComLimites(
      Tarefa tarefa, std::function<base::Tarefa<void>(Tarefa)> aguardar, std::optional<long long> duracaoEstimadaSegundos);
  static base::Tarefa<void> _vincularTarefaDaMissao(std::string conversa, Tarefa tarefa);
  base::Tarefa<RespostaFerramenta> _rodarComando(PedidoFerramenta pedido, ChamadaDeFerramenta chamada);

  // The active tab's reading for a conversation (none: the open chat), or none.
  using LerAbaAtiva = std::function<base::Tarefa<std::optional<std::string>>(std::optional<std::string> conversaId)>;
  // An action and its arguments; answers the text for the model.
  using AgirNoNavegador = std::function<base::Tarefa<std::string>(std::string acao, nlohmann::json argumentos)>;
  // JSON text {path, mime, bytes} of the stored capture, or none.
  using CapturarAbaAtiva = std::function<base::Tarefa<std::optional<std::string>>()>;
  // Web search through the maker's account service: the results as JSON.
  using PesquisarNaConta = std::function<base::Tarefa<nlohmann::json>(std::string consulta, int limite)>;
  // Delivers a text into another conversation; answers a text for the model.
  using EntregarEmOutroChat =
      std::function<base::Tarefa<std::string>(std::string conversa, std::string texto, std::string origem)>;

  LerAbaAtiva lerAbaAtiva;
  AgirNoNavegador agirNoNavegador;
  CapturarAbaAtiva capturarAbaAtiva;
  PesquisarNaConta pesquisarNaConta;
  EntregarEmOutroChat entregarEmOutroChat;
  // The content search's program, started without a shell.
  std::string comandoRg = "rg";

  // The services the executor routes to, installed by the layers that own
  // them. An empty one leaves its step out: no MCP or module tools, no plan
  // mode, every capability asked through the permission gate.
  struct Vizinhos {
    std::function<bool(const std::string& nome)> mcpMinha;
    std::function<std::string(const std::string& nome)> mcpNomeCurto;
    std::function<base::Tarefa<ResultadoMcp>(std::string nome, nlohmann::ordered_json argumentos,
                                             std::string conversaId)>
        mcpExecutar;
    // Compacts an image for the model; throws when it cannot be read.
    std::function<base::Tarefa<ImagemDaFerramenta>(ImagemDaFerramenta)> imagemParaOModelo;
    // A document's text from its bytes (PDF and the kinds this layer cannot
    // open); unset, only plain-text kinds are read.
    std::function<base::Tarefa<LeituraDoc>(std::string bytes, std::string caminho)> lerDocumento;
    // A PDF's first page as PNG bytes, or none.
    std::function<base::Tarefa<std::optional<std::string>>(std::string bytes)> primeiraPaginaPdf;
    using FerramentasDoModulo =
        std::function<base::Tarefa<ResultadoDeModulo>(std::string nome, nlohmann::ordered_json argumentos)>;
    FerramentasDoModulo mensagens;
    FerramentasDoModulo obsidian;
    // The plan-mode flag of the running work, and the tools it lets run.
    std::function<bool()> modoPlano;
    std::function<bool(const std::string& nome)> planoPermite;
    std::function<base::Tarefa<std::string>(std::string nome, nlohmann::ordered_json argumentos,
                                            std::string conversaId, std::optional<Projeto> projeto)>
        leiturasDoPlano;
    // Raises SemPermissao when the person refuses the capability.
    std::function<base::Tarefa<void>(Capacidade, std::string pedido)> autorizar;
    // Inside the companion's fence, and the project the fence allows.
    std::function<bool()> naCerca;
    std::function<std::optional<Projeto>(std::optional<Projeto>)> resolverProjetoNaCerca;
    // A path as the project resolves it for the AI; none when it cannot.
    std::function<std::optional<std::string>(const std::string& caminho, const std::optional<Projeto>& projeto)>
        resolverParaIA;
    // The turn vault: a path that reaches the project through no link (throws
    // otherwise), the path the manifest keeps, and the before and after states.
    std::function<void(const std::string& caminho, const std::optional<Projeto>& projeto)> conferirCaminhoSemLinks;
    std::function<std::string(const std::string& pedido, const std::string& resolvido)> caminhoDoManifesto;
    std::function<base::Tarefa<CheckpointDoTurno>(std::optional<CheckpointDoTurno> checkpoint, std::string bytesAntigos,
                                                  std::string caminho, bool existia, std::string turnoId)>
        checkpointAntes;
    std::function<base::Tarefa<CheckpointDoTurno>(CheckpointDoTurno checkpoint, std::string caminho,
                                                  std::string bytesNovos)>
        checkpointDepois;
    // The program a command's output says the shell did not find, or none.
    std::function<std::optional<std::string>(const std::string& comando, const std::string& saida)> ferramentaAusente;
  };
  Vizinhos vizinhos;

  // The person's review of a turn's checkpoint, never the AI's: the files
  // door and the allowed folders checked first, then the vault, then the
  // permission history (operacoes_do_checkpoint.hpp has the options).
  base::Tarefa<ResultadoDeRestauracao> desfazerCheckpoint(CheckpointDoTurno& turno, std::string conversaId,
                                                          std::optional<Projeto> projeto, OpcoesDoCheckpoint opcoes);
  base::Tarefa<ArquivoParaRevisao> revisarArquivoDoCheckpoint(const ArquivoDoCheckpoint& arquivo, std::string conversaId,
                                                              std::optional<Projeto> projeto, OpcoesDoCheckpoint opcoes);
  base::Tarefa<std::string> aceitarArquivoDoCheckpoint(ArquivoDoCheckpoint& arquivo, std::string conversaId,
                                                       std::optional<Projeto> projeto, OpcoesDoCheckpoint opcoes);
  base::Tarefa<void> aceitarTodosDoCheckpoint(CheckpointDoTurno& turno, std::string conversaId,
                                              std::optional<Projeto> projeto, OpcoesDoCheckpoint opcoes);
  base::Tarefa<void> aceitarTrechoDoCheckpoint(ArquivoDoCheckpoint& arquivo, int trecho, std::string conversaId,
                                               std::optional<Projeto> projeto, OpcoesDoCheckpoint opcoes);
  base::Tarefa<ResultadoDeRestauracao> desfazerHunkDoCheckpoint(CheckpointDoTurno& turno, ArquivoDoCheckpoint& arquivo,
                                                                int trecho, std::string conversaId,
                                                                std::optional<Projeto> projeto,
                                                                OpcoesDoCheckpoint opcoes);
  void _conferirPastasDoCheckpoint(const ArquivoDoCheckpoint& arquivo, const std::optional<Projeto>& projeto) const;

  // Binds the two checkpoint hooks of one call to its own checkpoint.
  void _ligarCheckpoints(ChamadaDeFerramenta& chamada, const nlohmann::ordered_json& argumentos) const;
  // One of the ten git tools on the project (none: the current one), after
  // its capability passed the gate (git_ferramentas.cpp).
  base::Tarefa<Acao> _git(std::string ferramenta, nlohmann::ordered_json argumentos, std::optional<Projeto> projeto,
                          std::string conversaId);

private:
  StoreEntregue store_{"Ferramentas"};
  base::Tarefa<Acao> _fazer(const Ferramenta& ferramenta, PedidoFerramenta pedido, ChamadaDeFerramenta chamada);
  base::Tarefa<Acao> _mcp(std::string nome, nlohmann::ordered_json argumentos, std::string conversaId,
                          std::function<void()> conferir);
};

namespace ferramentas {
// Asks the capability through the executor's hook, else the permission gate;
// raises SemPermissao when the person refuses.
base::Tarefa<void> autorizar(Capacidade c, std::string pedido);
} // namespace ferramentas

} // namespace zerezi
