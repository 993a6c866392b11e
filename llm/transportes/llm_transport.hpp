#pragma once
// The one interface through which every model provider is reached: a chat
// request is a stream of LlmEvent, a model-list request a list of ids.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/fluxo.hpp"
#include "base/tarefa.hpp"
#include "data/registros/acao_da_ia.hpp"
#include "data/registros/arquivo_do_servidor.hpp"
#include "data/registros/pedido_ferramenta.hpp"
#include "data/registros/valor_json.hpp"
#include "data/registros/web_source.hpp"
#include "llm/transportes/cancelamento_da_resposta.hpp"

namespace zerezi {

class ProviderProfile;

using CabecalhosDoProvedor = std::vector<std::pair<std::string, std::string>>;

struct ImagemAnexada {
  std::string base64;
  std::string mime;
};

struct DocumentoAnexado {
  std::string base64;
  std::string mime;
  std::string nome;
};

// One message of the history sent to a provider.
struct OutMessage {
  std::vector<ValorJson> mencoesPublicas; // {"type": "mencao", "text": …}
  std::optional<std::string> textoPublico;
  std::string role; // "system", "user", "assistant" or "tool"
  std::string content;
  std::vector<ImagemAnexada> images;
  std::vector<DocumentoAnexado> documentos;
  std::vector<PedidoFerramenta> pedidos;
  std::vector<RespostaFerramenta> respostas;
  std::vector<ValorJson> blocos; // provider blocks sent back as they came

  OutMessage() = default;
  OutMessage(std::string role_, std::string content_, std::vector<ImagemAnexada> images_ = {})
      : role(std::move(role_)), content(std::move(content_)), images(std::move(images_)) {}
};

// One event of a streamed answer; `tipo` is its kind, and every field the
// kind does not set keeps its empty default.
struct LlmEvent {
  std::string reasoning;
  std::vector<WebSource> fontes;
  std::string tipo;
  std::string texto;
  std::optional<ValorJson> usage;
  std::optional<ValorJson> geracao;
  bool cortada = false;
  std::string ferramenta;
  std::int64_t linhas = 0;
  std::optional<std::int64_t> duracaoMs;
  std::vector<std::string> ferramentasUsadas;
  std::vector<AcaoDaIa> acoesRemotas;
  std::int64_t retirar = 0;
  std::optional<std::string> erro;
  std::optional<std::string> imagem;
  std::optional<std::string> abrir;
  bool modelo3d = false;
  bool sensivel = false;
  std::vector<ArquivoDoServidor> arquivos;
  std::optional<ValorJson> video;
  std::vector<PedidoFerramenta> pedidos;
  std::vector<ValorJson> blocos;
  std::optional<RespostaFerramenta> resposta;

  static LlmEvent delta(std::string texto);
  static LlmEvent raciocinio(std::string texto); // kind "reasoning"
  static LlmEvent done(std::optional<ValorJson> usage, bool cortada = false);
  static LlmEvent error(std::string erro);
  static LlmEvent ferramentas(std::vector<PedidoFerramenta> pedidos, std::vector<ValorJson> blocos = {});
  static LlmEvent acao(RespostaFerramenta resposta);
  static LlmEvent retirarTexto(std::int64_t n);
  static LlmEvent modeloReal(std::string modelo);
  static LlmEvent escrevendo(std::string arquivo, std::string ferramenta, std::int64_t linhas);
  static LlmEvent generation(ValorJson geracao);
  static LlmEvent metadadosRemotos(std::vector<AcaoDaIa> acoes, std::optional<std::int64_t> duracaoMs,
                                   std::vector<std::string> ferramentasUsadas);
  struct MarcasDaImagem {
    bool modelo3d = false;
    bool sensivel = false;
  };
  static LlmEvent imagemDoServidor(std::string imagem, std::optional<std::string> abrir, MarcasDaImagem marcas);
  static LlmEvent arquivosDoServidorProntos(std::vector<ArquivoDoServidor> arquivos);
  static LlmEvent videoDoServidorIniciado(ValorJson video);
  static LlmEvent sources(std::vector<WebSource> fontes);
};

// A file an installed coding-agent tool changed in a turn; `antes` absent
// for one it created, `depois` for one it removed.
struct ArquivoAlteradoPeloRuntime {
  std::string caminho;
  std::optional<std::string> antes;
  std::optional<std::string> depois;
};

// The switches of one chat request. Copy it to change a value.
struct ChatOptions {
  using Executor = std::function<base::Tarefa<RespostaFerramenta>(PedidoFerramenta)>;
  using Passo = std::function<base::Tarefa<void>()>;

  std::string thinking = "auto";
  bool webSearch = false;
  std::string webMode = "auto";
  bool modoZu = false;
  bool modoCodigo = false;
  bool interno = true;
  std::string conversationId;
  std::string turnId;
  std::string origemChat;
  // Read only by the official runtime, as are the fields down to the end
  // but `modoPlano` and `cancelamento`.
  std::string projeto;
  bool projetoRemoto = false;
  bool acessoCompleto = false;
  bool modoPlano = false;
  std::vector<ValorJson> mcpServers;
  Executor executor;
  // The tools lent to an installed coding-agent tool, run by `executor`.
  std::vector<FerramentaSpec> ferramentasEmprestadas;
  bool aprovarAntesDeGravar = false;
  bool noServidor = false;
  Passo validarCofre;
  std::vector<FerramentaSpec> ferramentasDeGravacao;
  Executor executarGravacao;
  // The turn's checkpoint: the project's files (path, bytes) before the
  // tool runs, then what it changed.
  std::function<base::Tarefa<void>(std::vector<std::pair<std::string, std::string>>)> prepararCheckpoint;
  std::function<base::Tarefa<void>(std::vector<ArquivoAlteradoPeloRuntime>)> concluirCheckpoint;
  Passo encerrarFerramentas;
  std::optional<CancelamentoDaResposta> cancelamento;

  bool thinkingAuto() const { return thinking == "auto"; }
};

// The named arguments of a chat request.
struct PedidoDeChat {
  std::optional<std::string> system;
  std::optional<double> temperature;
  std::vector<FerramentaSpec> ferramentas; // read by the tool-capable transports only
};

class LlmTransport {
public:
  virtual ~LlmTransport() = default;

  // Single reader; destroying the stream stops the request. A failure comes
  // as one "error" event (nothing follows) or as an LlmException.
  virtual base::Fluxo<LlmEvent> chat(std::string apiKey, std::vector<OutMessage> messages, std::string model,
                                     ChatOptions options, ProviderProfile profile, PedidoDeChat pedido = {}) = 0;

  // The model ids the provider offers, sorted, without empty ones. A status
  // above 399 fails with an LlmException carrying the provider's message.
  // The OpenAI-compatible list also replaces `profile.modelInfo` (in memory).
  virtual base::Tarefa<std::vector<std::string>> models(std::string apiKey, ProviderProfile& profile) = 0;
  static std::string humanError(int status, std::string_view body);
};

// Transports that take tool definitions and run the tool rounds.
class TransporteDeFerramentas : public LlmTransport {
public:
  virtual bool suportaFerramentas(const ProviderProfile& profile, const std::string& model) const;
};

// The maker's service domain; a host equal to it or under it is the house.
inline constexpr std::string_view kDominioDaCasa = "zerezi.ai";

class OpenAiCompat final : public TransporteDeFerramentas {
public:
  // `idAparelho` goes to the maker's service only.
  OpenAiCompat(std::string cliente, std::string versao, std::string idAparelho = {});

  base::Fluxo<LlmEvent> chat(std::string apiKey, std::vector<OutMessage> messages, std::string model,
                             ChatOptions options, ProviderProfile profile, PedidoDeChat pedido = {}) override;
  base::Tarefa<std::vector<std::string>> models(std::string apiKey, ProviderProfile& profile) override;
  bool suportaFerramentas(const ProviderProfile& profile, const std::string& model) const override;

  static bool ehServidorDaCasa(const ProviderProfile& profile);
  static std::string modoDoPedido(const ChatOptions& options);
  static std::string _url(const ProviderProfile& profile, std::string_view path);
  CabecalhosDoProvedor _headers(const std::string& key, const ProviderProfile& profile, bool sse = false) const;
  // The "messages" array of a request; `extras` adds the maker's display
  // fields to user messages.
  struct FormaDasMensagens {
    bool builtin = false;
    bool extras = false;
  };
  static nlohmann::ordered_json _mensagens(const std::vector<OutMessage>& messages, const std::string& system,
                                           FormaDasMensagens forma);
  // The events of a non-streamed JSON answer; an unreadable body raises
  // LlmException("Resposta não reconhecida do provedor.").
  static std::vector<LlmEvent> _wholeJson(std::string_view body);

  const std::string& cliente() const { return cliente_; }
  const std::string& versao() const { return versao_; }

private:
  std::string cliente_;
  std::string versao_;
  std::string idAparelho_;
};

class AnthropicTransport final : public TransporteDeFerramentas {
public:
  explicit AnthropicTransport(std::string versao);

  base::Fluxo<LlmEvent> chat(std::string apiKey, std::vector<OutMessage> messages, std::string model,
                             ChatOptions options, ProviderProfile profile, PedidoDeChat pedido = {}) override;
  base::Tarefa<std::vector<std::string>> models(std::string apiKey, ProviderProfile& profile) override;

  // An OAuth access token of an Anthropic account rather than an API key.
  static bool porConta(const std::string& key);
  CabecalhosDoProvedor _headers(const std::string& key, bool sse = false) const;
  static std::string _url(const ProviderProfile& profile, std::string_view path) {
    return OpenAiCompat::_url(profile, path);
  }
  static nlohmann::ordered_json _mensagens(const std::vector<OutMessage>& messages);
  // Whether the model takes PDF document blocks.
  static bool aceitaDocumento(std::string_view model);

private:
  std::string versao_;
};

class GeminiTransport final : public TransporteDeFerramentas {
public:
  explicit GeminiTransport(std::string versao);

  base::Fluxo<LlmEvent> chat(std::string apiKey, std::vector<OutMessage> messages, std::string model,
                             ChatOptions options, ProviderProfile profile, PedidoDeChat pedido = {}) override;
  base::Tarefa<std::vector<std::string>> models(std::string apiKey, ProviderProfile& profile) override;

  static std::string _base(const ProviderProfile& profile);
  static nlohmann::ordered_json _conteudos(const std::vector<OutMessage>& messages);

private:
  std::string versao_;
};

// Installed coding-agent tools as engines. The turn itself lives above this
// layer and is installed at start-up; without it a chat fails with an
// "error" event. The profile keeps the models it has.
class RuntimeOficialTransport final : public LlmTransport {
public:
  using Turno = std::function<base::Fluxo<LlmEvent>(std::vector<OutMessage> messages, std::string model,
                                                    ChatOptions options, ProviderProfile profile,
                                                    std::optional<std::string> system)>;
  static void instalarTurno(Turno turno);

  base::Fluxo<LlmEvent> chat(std::string apiKey, std::vector<OutMessage> messages, std::string model,
                             ChatOptions options, ProviderProfile profile, PedidoDeChat pedido = {}) override;
  base::Tarefa<std::vector<std::string>> models(std::string apiKey, ProviderProfile& profile) override;
};

} // namespace zerezi
