#pragma once
// The messages of the link between the main process and a messages window:
// commands, requests, responses, their canonical JSON text, the decoder every
// received body goes through, and the link's limits.
#include <chrono>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace zerezi {

using JsonJanela = nlohmann::ordered_json;

enum class ComandoJanelaMensagens {
  ler, abrir, fechar, atualizarCaixa, registrarFalhaRascunho, guardarRascunho, fixar, descartarSugestao, digitando,
  pararDigitacao, reagir, destinosEncaminhamento, encaminhar, sugerir, resumir, pessoasAtribuicao, atribuir,
  definirModo, etiquetar, assumir, devolver, lerEstadoSite, transferenciasSite, transferirSite, concluirSite,
  reabrirSite, spamSite, verificarEnvio, configurarNotificacoesSite, carregarModelos, enviarModelo, obterMidia,
  arquivoParaSistema, enviarTexto, enviarNota, anexoIniciar, anexoParte, anexoCancelar, enviarAnexo,
  atendimentoAbrir, atendimentoCarregar, atendimentoPrioridade, atendimentoEquipe, atendimentoEtiquetas,
  atendimentoEstado, atendimentoPedirAvaliacao, atendimentoEnviarResposta, atendimentoAplicarMacro,
  atendimentoRegistrarConsentimento,
};
inline constexpr int kQuantidadeDeComandosJanela = 49;

enum class EstadoRespostaJanelaMensagens { ok, emCurso, rejeitada, incerta, consumida, revogada };

enum class CodigoJanelaMensagens {
  protocolo, autorizacao, origem, rota, metodo, tamanho, prazo, filaCheia, sequencia, conflito, consumida,
  sessaoRevogada, falhaNoComando, respostaGrande, clienteFechado, aceiteConfirmado,
};

std::string_view nomeDe(ComandoJanelaMensagens valor);
std::string_view nomeDe(EstadoRespostaJanelaMensagens valor);
std::string_view nomeDe(CodigoJanelaMensagens valor);
std::optional<ComandoJanelaMensagens> comandoJanelaDeNome(std::string_view nome);
std::optional<EstadoRespostaJanelaMensagens> estadoRespostaJanelaDeNome(std::string_view nome);
std::optional<CodigoJanelaMensagens> codigoJanelaDeNome(std::string_view nome);
// "ComandoJanelaMensagens.ler" and the like.
std::string textoDe(ComandoJanelaMensagens valor);
std::string textoDe(EstadoRespostaJanelaMensagens valor);
std::string textoDe(CodigoJanelaMensagens valor);

// The HTTP status a response in this state is sent with.
int statusHttpDe(EstadoRespostaJanelaMensagens estado);

// Limits of the link.
inline constexpr std::size_t kMaiorPedidoJanela = 262'144;
inline constexpr std::size_t kMaiorRespostaJanela = 1'048'576;
inline constexpr std::size_t kMaiorResultadoDoRepasse = 1'047'552;
inline constexpr int kProfundidadeJanela = 20;
inline constexpr std::int64_t kMaiorSeqJanela = 2'147'483'648;
inline constexpr std::size_t kTamanhoDaParte = 65'536;
inline constexpr std::size_t kMaiorArquivoJanela = 16'777'216;

// A malformed frame, request, response or argument, or a refused exchange.
class ErroProtocoloJanelaMensagens : public std::runtime_error {
public:
  explicit ErroProtocoloJanelaMensagens(CodigoJanelaMensagens codigo);
  CodigoJanelaMensagens codigo() const { return codigo_; }

private:
  CodigoJanelaMensagens codigo_;
};

// The main process refused the command; nothing was done.
class ComandoJanelaMensagensRecusado : public std::runtime_error {
public:
  explicit ComandoJanelaMensagensRecusado(CodigoJanelaMensagens codigo);
  CodigoJanelaMensagens codigo() const { return codigo_; }

private:
  CodigoJanelaMensagens codigo_;
};

// The intent had already been accepted: never send it again.
class ComandoJanelaMensagensConsumido : public std::runtime_error {
public:
  ComandoJanelaMensagensConsumido();
};

class PedidoJanelaMensagens {
public:
  // Canonicalises the arguments, checks the number and the argument rules;
  // ErroProtocoloJanelaMensagens otherwise.
  PedidoJanelaMensagens(std::int64_t seq, ComandoJanelaMensagens comando, const JsonJanela& argumentos);
  static PedidoJanelaMensagens deJson(const JsonJanela& objeto);

  std::int64_t seq() const { return seq_; }
  ComandoJanelaMensagens comando() const { return comando_; }
  const JsonJanela& argumentos() const { return argumentos_; }
  JsonJanela paraJson() const;
  // The canonical text of [command name, arguments]; what fingerprints it.
  const std::string& conteudoCanonico() const { return conteudo_; }

private:
  std::int64_t seq_;
  ComandoJanelaMensagens comando_;
  JsonJanela argumentos_;
  std::string conteudo_;
};

class RespostaJanelaMensagens {
public:
  RespostaJanelaMensagens(std::int64_t seq, EstadoRespostaJanelaMensagens estado,
                          std::optional<CodigoJanelaMensagens> codigo = std::nullopt, JsonJanela dados = nullptr);
  static RespostaJanelaMensagens deJson(const JsonJanela& objeto);

  std::int64_t seq() const { return seq_; }
  EstadoRespostaJanelaMensagens estado() const { return estado_; }
  std::optional<CodigoJanelaMensagens> codigo() const { return codigo_; }
  const JsonJanela& dados() const { return dados_; }
  JsonJanela paraJson() const;

private:
  std::int64_t seq_;
  EstadoRespostaJanelaMensagens estado_;
  std::optional<CodigoJanelaMensagens> codigo_;
  JsonJanela dados_;
};

// The one text both ends write: members ordered by UTF-16 code units, no
// white space, reals always with a fraction; deeper than 20 levels, a
// non-finite real or a binary value is refused with `protocolo`.
std::string jsonCanonicoJanelaMensagens(const JsonJanela& valor, int profundidade = 0);

// A received body as a JSON object: size first, then strict UTF-8, nesting
// and duplicate member names, then the parse.
JsonJanela decodificarQuadroJanelaMensagens(std::string_view bytes, std::size_t limite = kMaiorPedidoJanela);

std::chrono::milliseconds limiteEsperaComandoJanelaMensagens(ComandoJanelaMensagens comando);

// The argument rules of each command; ErroProtocoloJanelaMensagens
// `protocolo` when refused, without saying which argument failed.
void validarArgumentosJanelaMensagens(ComandoJanelaMensagens comando, const JsonJanela& argumentos);

// Length in UTF-16 code units of valid UTF-8.
std::size_t unidadesUtf16(std::string_view texto);

// Standard padded base64 (not the URL-safe form the queue uses).
std::string base64Padrao(std::string_view bytes);
// Only the exact standard encoding of some bytes decodes.
bool deBase64Padrao(std::string_view texto, std::string& saida);

} // namespace zerezi
