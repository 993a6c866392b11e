#pragma once
// Image generation through an OpenAI-compatible endpoint's
// /images/generations. The maker's service can stream progress (queue
// position, estimated time) while the image is made; any other endpoint
// answers with one JSON document.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/tarefa.hpp"
#include "data/registros/provider_profile.hpp"
#include "data/registros/valor_json.hpp"
#include "llm/transportes/llm_transport.hpp"

namespace zerezi {

namespace transporte {
class ClienteHttp;
class RespostaEmFluxo;
} // namespace transporte

struct ImagemGerada {
  std::string bytes;
  std::string promptRevisado; // the provider's `revised_prompt`, trimmed
  bool sensivel = false;
};

// Receives each progress map: kind "image", provenance "house_gpu", state,
// and where known queuePosition and estimatedSeconds.
using AoProgressoDaImagem = std::function<void(const ValorJson&)>;

struct LimitesDaImagem {
  std::chrono::milliseconds geracao{180000}; // request and answer together
  std::chrono::milliseconds download{120000};
};

inline constexpr std::size_t kMaximoDaImagem = 20971520;

// Passes `aoProgresso` on only to the maker's service.
base::Tarefa<ImagemGerada> gerarImagemComProgresso(OpenAiCompat transporte, AoProgressoDaImagem aoProgresso,
                                                   std::string apiKey, std::string model, std::string prompt,
                                                   ProviderProfile profile, std::string size);

// Failures are LlmException; the client is closed on every path and no
// progress reaches the caller once this has returned or failed.
base::Tarefa<ImagemGerada> _gerarImagem(OpenAiCompat transporte, std::string apiKey, std::string model,
                                        std::string prompt, ProviderProfile profile, std::string size,
                                        AoProgressoDaImagem aoProgresso = {}, LimitesDaImagem limites = {});

// The answer of the generation request: an event stream when progress was
// asked for and the endpoint streams, else one JSON document. `provedor`
// names a provider other than the maker's service in its failures.
base::Tarefa<ValorJson> _resultadoDaImagem(transporte::RespostaEmFluxo& response, AoProgressoDaImagem aoProgresso,
                                           std::string provedor = {});

// Downloads an image address already judged safe, at most kMaximoDaImagem
// bytes, within `limite`.
base::Tarefa<std::string> _baixarImagem(transporte::ClienteHttp& cliente, std::string url, std::string versao,
                                        std::string provedor,
                                        std::chrono::milliseconds limite = std::chrono::milliseconds(120000));

// RFC 4648, standard or URL-safe alphabet; none when malformed.
std::optional<std::string> decodificarBase64(std::string_view texto);

} // namespace zerezi
