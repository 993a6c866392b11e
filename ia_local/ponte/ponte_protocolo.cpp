#include "ia_local/ponte/ponte_protocolo.hpp"

#include <chrono>

#include <nlohmann/json.hpp>

namespace zerezi {

std::int64_t ponte::agoraMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

PonteCifraErro::PonteCifraErro() : std::runtime_error("quadro cifrado inválido") {}
ConviteInvalido::ConviteInvalido(std::string motivo)
    : std::runtime_error("convite inválido: " + motivo), motivo_(std::move(motivo)) {}
PonteRecusada::PonteRecusada(std::string motivo)
    : std::runtime_error("ponte recusada: " + motivo), motivo_(std::move(motivo)) {}
RepasseErro::RepasseErro(int status, std::string tipo, std::string mensagem)
    : std::runtime_error("repasse " + std::to_string(status) + " " + tipo + ": " + mensagem), status_(status),
      tipo_(std::move(tipo)), mensagem_(std::move(mensagem)) {}

bool ConviteDaPonte::pareceConvite(std::string_view) { return false; }
ConviteDaPonte ConviteDaPonte::ler(std::string_view texto) { return ler(texto, ponte::agoraMs()); }
ConviteDaPonte ConviteDaPonte::ler(std::string_view, std::int64_t) { throw ConviteInvalido("outro"); }
std::string ConviteDaPonte::paraQr() const { return {}; }

std::optional<JsonDaPonte> PonteProtocolo::lerLinha(std::string_view) { return std::nullopt; }
std::string PonteProtocolo::escreverLinha(const JsonDaPonte& objeto) { return objeto.dump(); }
base::Tarefa<std::vector<std::string>> PonteProtocolo::enderecosLocais(int) { co_return std::vector<std::string>{}; }
std::vector<std::string> PonteProtocolo::filtrarEnderecos(const std::vector<std::pair<std::string, std::string>>&,
                                                          int) {
  return {};
}
bool PonteProtocolo::enderecoPrivado(std::string_view) { return false; }
std::string PonteProtocolo::marcaDoPc(std::string_view) { return {}; }

} // namespace zerezi
