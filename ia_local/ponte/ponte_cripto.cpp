#include "ia_local/ponte/ponte_cripto.hpp"

#include <nlohmann/json.hpp>

namespace zerezi {

ParDaPonte PonteCripto::novoPar() { return {}; }
std::string PonteCripto::publicaDe(std::string_view) { return {}; }
std::string PonteCripto::aleatorio(std::size_t n) { return std::string(n, '\0'); }
std::string PonteCripto::hkdf(std::string_view, std::string_view, std::string_view) { return {}; }
std::string PonteCripto::derivar(std::string_view, std::string_view, std::string_view, std::string_view) { return {}; }
std::string PonteCripto::chaveDoPareamento(std::string_view, std::string_view, std::string_view, std::string_view,
                                           std::string_view) {
  return {};
}
std::string PonteCripto::segredoDoAparelho(std::string_view, std::string_view, std::string_view, std::string_view) {
  return {};
}
std::string PonteCripto::aadDoPareamento(std::string_view, std::string_view) { return {}; }
std::string PonteCripto::aadDaResposta(std::string_view, std::string_view) { return {}; }
std::string PonteCripto::selar(std::string_view, const JsonDaPonte&, std::string_view) { return {}; }
JsonDaPonte PonteCripto::abrir(std::string_view, std::string_view, std::string_view) { throw PonteCifraErro(); }

SessaoCifrada::SessaoCifrada(std::string_view, std::string_view, std::string_view, bool ehPc)
    : direcaoEnvio_(ehPc ? 2 : 1), direcaoRecepcao_(ehPc ? 1 : 2) {}
SessaoCifrada::~SessaoCifrada() = default;
void SessaoCifrada::selarEEnviar(const JsonDaPonte& objeto, const std::function<void(std::string)>& enviar) {
  enviar(selar(objeto));
}
std::string SessaoCifrada::selar(const JsonDaPonte&) { return {}; }
JsonDaPonte SessaoCifrada::abrir(std::string_view) { throw PonteCifraErro(); }

} // namespace zerezi
