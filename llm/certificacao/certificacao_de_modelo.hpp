#pragma once
// Certification of a model for coding work: six probes run through the
// model's own transport, recorded in the provider profile's model
// information and evaluated against the current environment. Informative
// only: nothing refuses work because of it.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/tarefa.hpp"
#include "llm/transportes/llm_transport.hpp"

namespace zerezi {

class ProviderProfile;

// The required probes, in the order every full check walks them.
enum class ProvaCode { ferramentas, streaming, cancelamento, contextoLongo, timeout, retomada };
inline constexpr ProvaCode kProvasCode[] = {ProvaCode::ferramentas,   ProvaCode::streaming, ProvaCode::cancelamento,
                                            ProvaCode::contextoLongo, ProvaCode::timeout,   ProvaCode::retomada};

// Only `aprovado` and `reprovado` are written by a run; the others come
// from evaluation.
enum class EstadoCertificacaoCode { desconhecido, declarado, aprovado, reprovado };

// The stored names.
std::string_view nomeDoValor(ProvaCode prova);
std::string_view nomeDoValor(EstadoCertificacaoCode estado);

struct ResultadoProvaCode {
  bool aprovado = false;
  std::string detalhe;

  // {"aprovado": …, "detalhe": …}
  ValorJson toJson() const;
  friend bool operator==(const ResultadoProvaCode&, const ResultadoProvaCode&) = default;
};

// Probe results in the order they were first recorded.
class ProvasCode {
public:
  using Item = std::pair<ProvaCode, ResultadoProvaCode>;

  // Replaces a probe's result in its place, or appends it.
  void registrar(ProvaCode prova, ResultadoProvaCode resultado);
  const ResultadoProvaCode* de(ProvaCode prova) const;
  // All six present and passed.
  bool todasAprovadas() const;

  const std::vector<Item>& itens() const { return itens_; }
  bool vazio() const { return itens_.empty(); }
  std::size_t tamanho() const { return itens_.size(); }

private:
  std::vector<Item> itens_;
};

struct CertificacaoCode {
  EstadoCertificacaoCode estado = EstadoCertificacaoCode::desconhecido;
  std::string motivo;
  std::optional<std::chrono::system_clock::time_point> quando;
  ProvasCode provas;

  // Approved with the six probes present and passed.
  bool completa() const { return estado == EstadoCertificacaoCode::aprovado && provas.todasAprovadas(); }
};

// The waits of the probes; tests shorten them.
struct LimitesDaCertificacao {
  std::chrono::milliseconds ocioso{35000};         // without any event, per request
  std::chrono::milliseconds atividade{35000};      // cancellation: first sign of activity
  std::chrono::milliseconds desistencia{5000};     // a cancel must take less than this
  std::chrono::milliseconds deadline{3000};        // the client-side deadline
  std::chrono::milliseconds ociosoRuntime{120000}; // per request to an official runtime
};

class CertificacaoDeModelo {
public:
  CertificacaoDeModelo() = delete;

  static constexpr std::string_view kChaveDoRegistro = "certificacao_code";

  // Runs the six probes and records the outcome into `perfil.modelInfo`; the
  // caller keeps `perfil` alive until the task ends and then saves it. Only a failure to create the resumption
  // probe's temporary folder escapes, and then nothing is recorded.
  static base::Tarefa<CertificacaoCode> sondarCompleta(std::string apiKey, std::string modelo, ProviderProfile& perfil,
                                                       std::shared_ptr<LlmTransport> transporte,
                                                       LimitesDaCertificacao limites = {});

  // The variant for an installed coding-agent tool: most probes are proven
  // by files it writes in a throw-away working folder. Only a failure to
  // create that folder escapes.
  static base::Tarefa<CertificacaoCode> sondarRuntimeOficialCompleta(std::string modelo, ProviderProfile& perfil,
                                                                     std::shared_ptr<LlmTransport> transporte,
                                                                     std::string versaoRuntime,
                                                                     LimitesDaCertificacao limites = {});

  // SHA-256 (64 lower-case hex digits) of the compact description of
  // provider, preset, kind, model, runtime, runtime version, system and
  // endpoint.
  static std::string assinaturaAmbiente(const std::string& modelo, const ProviderProfile& perfil,
                                        const std::string& versaoRuntime = {});

  // Whether the stored record of `modelo` still applies with `assinatura`
  // (an empty one is not compared).
  static CertificacaoCode avaliar(const ProviderProfile& perfil, const std::string& modelo,
                                  const std::string& assinatura);

  // ---- shared by both runs ----

  static base::Tarefa<ResultadoProvaCode> _provarCancelamento(std::string apiKey, std::string modelo,
                                                              ProviderProfile perfil,
                                                              std::shared_ptr<LlmTransport> transporte,
                                                              ChatOptions options = {},
                                                              LimitesDaCertificacao limites = {});
  static base::Tarefa<ResultadoProvaCode> _provarTimeoutReal(std::string apiKey, std::string modelo,
                                                             ProviderProfile perfil,
                                                             std::shared_ptr<LlmTransport> transporte,
                                                             ChatOptions options = {},
                                                             LimitesDaCertificacao limites = {});

  // The model's `context_window`, else `context_length`, when a whole
  // number above 0 (a text of one counts).
  static std::optional<std::int64_t> _limiteContextoConfigurado(const ProviderProfile& perfil,
                                                                const std::string& modelo);
  // Exactly limite − reserve ASCII characters, ending with the marker line;
  // deterministic for a limit and a marker.
  static std::string _contextoParaLimite(std::int64_t limite, const std::string& marcador);
  // The filler's length for a limit: the limit less its reserve.
  static std::int64_t _orcamentoDoContexto(std::int64_t limite);

  // Writes the record into a copy of the model's entry, keeping its other
  // keys, and replaces `perfil.modelInfo`. No input or output.
  static CertificacaoCode _gravar(ProviderProfile& perfil, const std::string& modelo, EstadoCertificacaoCode estado,
                                  const std::string& motivo, const std::string& assinatura, const ProvasCode& provas,
                                  const std::string& versaoRuntime = {});

  // "zerezi-" and the current time in microseconds in base 36.
  static std::string _novoMarcador();
  static std::string _lerSeExiste(const std::string& arquivo);
};

} // namespace zerezi
