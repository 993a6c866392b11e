// What a client of the local API sends before an engine is asked: the Host
// it names and the body of a model request. A body read is one object
// naming a model and goes to the engine as JSON text; a refusal is one of
// the API's three answers. The API and the servers' guard judge a Host alike.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "ia_local/servidor_local/modelos_api.hpp"
#include "ia_local/servidor_local/servidor_api_interno.hpp"
#include "rede/guarda_do_servidor.hpp"

namespace {

using namespace zerezi;

void corpo(std::string_view texto, std::string_view rota) {
  static const std::vector<ModeloApiLocal> perfis = {{.nome = "qwen-7b"}, {.nome = "nomic", .embedding = true}};
  try {
    const auto j = servidor_api_atender::corpoDoPedido(texto, rota, perfis);
    const auto modelo = j.find("model");
    if (!j.is_object() || modelo == j.end() || !modelo->is_string() || modelo->get<std::string>().empty())
      std::abort();
    (void)j.dump();
  } catch (const FalhaApiLocal& f) {
    if (f.status != 400 ||
        (f.code != "invalid_json" && f.code != "invalid_model" && f.code != "model_endpoint_mismatch"))
      std::abort();
  }
}

void host(const std::string& h) {
  for (const int porta : {8080, 80}) {
    const bool local = servidor_api_atender::hostAceito(h.c_str(), porta, false);
    if (local != guarda::guarda_detalhe::autoridadeLocal("http://" + h, porta)) std::abort();
    if (local && !servidor_api_atender::hostAceito(h.c_str(), porta, true)) std::abort();
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t n) {
  static const std::string_view kRotas[] = {"/v1/chat/completions", "/v1/completions", "/v1/embeddings"};
  if (n == 0) return 0;
  const std::string_view texto(reinterpret_cast<const char*>(dados) + 1, n - 1);
  corpo(texto, kRotas[dados[0] % 3]);
  // The first line as a Host; libsoup hands none holding a NUL.
  const std::string linha(texto.substr(0, texto.find('\n')));
  if (linha.find('\0') == std::string::npos) host(linha);
  return 0;
}
