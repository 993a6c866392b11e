#pragma once
// A scripted model behind the transport interface: it answers every probe
// of the certification as a sound model would, or fails one on purpose.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "data/registros/provider_profile.hpp"
#include "llm/certificacao/certificacao_de_modelo.hpp"
#include "llm/transportes/llm_transport.hpp"

namespace teste {

using Json = nlohmann::ordered_json;

enum class Falha {
  nenhuma,
  // one probe each
  marcadorErrado,
  semFim,
  semFerramenta,
  cancelamentoIgnorado,
  deadlineIgnorado,
  retomadaDiferente,
  // variants of the tool cycle
  duasChamadas,
  outroNome,
  valorComBrancos,
  rodadaEmTexto,
  idRepetido,
  erroNaRodada,
  rodadaTrava,
  rodadaFalha,
  // variants of other probes
  confirmadoComPonto,
  confirmadoComBrancos,
  timeoutFalha,
  soDoneNoCancelamento,
};

struct Chamada {
  std::string apiKey;
  std::vector<zerezi::OutMessage> mensagens;
  std::string modelo;
  zerezi::ChatOptions options;
  zerezi::PedidoDeChat pedido;

  const std::string& ultimoTexto() const { return mensagens.back().content; }
};

// What one answer does: its events, then a failure, a stall or an endless
// stream of lines.
struct Roteiro {
  std::function<void()> antes;
  std::vector<zerezi::LlmEvent> eventos;
  std::optional<std::string> falha;
  bool trava = false;
  bool semFim = false;
};

// Counts the answers still streaming.
struct Vivo {
  int& n;
  explicit Vivo(int& c) : n(c) { ++n; }
  ~Vivo() { --n; }
};

// Plays a plan as a stream.
base::Fluxo<zerezi::LlmEvent> tocar(Roteiro roteiro, int& vivos);

class ModeloDeTeste : public zerezi::TransporteDeFerramentas {
public:
  explicit ModeloDeTeste(Falha f = Falha::nenhuma) : falha(f) {}

  base::Fluxo<zerezi::LlmEvent> chat(std::string apiKey, std::vector<zerezi::OutMessage> messages, std::string model,
                                     zerezi::ChatOptions options, zerezi::ProviderProfile profile,
                                     zerezi::PedidoDeChat pedido) override;
  base::Tarefa<std::vector<std::string>> models(std::string, zerezi::ProviderProfile&) override;
  bool suportaFerramentas(const zerezi::ProviderProfile&, const std::string&) const override { return ferramentas; }

  // The calls whose conversation id ends with `fim`, or whose last message
  // starts with it.
  std::vector<const Chamada*> chamadasCom(const std::string& trecho) const;

  Falha falha;
  bool ferramentas = true;
  std::vector<Chamada> chamadas;
  int vivos = 0; // answers still streaming

private:
  Roteiro planejar(const Chamada& c) const;
};

// A transport without tool definitions at all.
class TransporteSimples : public zerezi::LlmTransport {
public:
  base::Fluxo<zerezi::LlmEvent> chat(std::string, std::vector<zerezi::OutMessage>, std::string, zerezi::ChatOptions,
                                     zerezi::ProviderProfile, zerezi::PedidoDeChat) override;
  base::Tarefa<std::vector<std::string>> models(std::string, zerezi::ProviderProfile&) override;
  int chamadas = 0;
};

zerezi::ProviderProfile perfilDeTeste(Json infoDoModelo = Json::object());
zerezi::LimitesDaCertificacao limitesCurtos();
std::string sha256(const std::string& texto);

} // namespace teste
