// The person's hooks file, which anyone with the folder may have edited:
// each hook object read, written as the file keeps it and read back the
// same; a refusal is a std::invalid_argument and nothing else. An address
// masked for the log masks to itself again.
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/hooks_zerezi/hooks_zerezi.hpp"

namespace {

using namespace zerezi;

void mascarar(const std::string& url) {
  const std::string uma = enderecoDoHookMascarado(url);
  if (enderecoDoHookMascarado(uma) != uma) std::abort();
}

void hook(const nlohmann::json& j) {
  HookZerezi h;
  try {
    h = hookDeJson(j);
  } catch (const std::invalid_argument&) {
    return;
  }
  if (h.eventos.empty()) std::abort();
  const auto escrito = nlohmann::json::parse(hookParaJson(h).dump());
  if (hookDeJson(escrito) != h) std::abort();
  if (const auto url = h.configuracao.find("url"); url != h.configuracao.end()) mascarar(url->second);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t n) {
  const std::string_view texto(reinterpret_cast<const char*>(dados), n);
  mascarar(std::string(texto.substr(0, texto.find('\n'))));
  const auto j = nlohmann::json::parse(texto, nullptr, false);
  if (j.is_discarded()) return 0;
  hook(j);
  if (const auto it = j.find("hooks"); j.is_object() && it != j.end() && it->is_array())
    for (const auto& item : *it) hook(item);
  return 0;
}
