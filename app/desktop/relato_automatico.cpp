#include "app/desktop/relato_automatico.hpp"

#include <system_error>

#include "rede/llm_exception.hpp"

namespace zerezi {
namespace {

std::map<std::string, int>& contados() {
  static std::map<std::string, int> m;
  return m;
}

bool erroDeRede(const std::error_code& c) {
  static const std::errc kRede[] = {
      std::errc::connection_refused, std::errc::connection_reset, std::errc::connection_aborted,
      std::errc::network_down,       std::errc::network_unreachable, std::errc::network_reset,
      std::errc::host_unreachable,   std::errc::timed_out,          std::errc::not_connected,
  };
  for (auto e : kRede)
    if (c == e) return true;
  return false;
}

} // namespace

void RelatoAutomatico::contar(std::exception_ptr, const std::string&, const std::string&,
                              const std::string& tipo) noexcept {
  try {
    ++contados()[tipo];
  } catch (...) {
  }
}

void RelatoAutomatico::contar(const std::string&, const std::string&, const std::string&,
                              const std::string& tipo) noexcept {
  try {
    ++contados()[tipo];
  } catch (...) {
  }
}

std::string RelatoAutomatico::tipoDoErroSolto(std::exception_ptr erro) noexcept {
  if (!erro) return "crash";
  try {
    std::rethrow_exception(erro);
  } catch (const LlmException& e) {
    // The service client marks its connection failures with the kind "rede".
    if (e.tipo() == std::optional<std::string>("rede")) return "rede";
    if (e.status() && *e.status() > 499) return "rede";
    return "crash";
  } catch (const std::system_error& e) {
    return erroDeRede(e.code()) ? "rede" : "crash";
  } catch (...) {
    return "crash";
  }
}

std::map<std::string, int> RelatoAutomatico::contagem() {
  try {
    return contados();
  } catch (...) {
    return {};
  }
}

} // namespace zerezi
