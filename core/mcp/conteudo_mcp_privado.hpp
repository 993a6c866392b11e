#pragma once
// Helpers the tool calls share with the content conversion.
#include <cstddef>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace zerezi::mcp_conteudo {

// A JSON value in its text form: a string as it is, null as empty, else JSON.
std::string textoDoValor(const nlohmann::ordered_json& valor);
// The size of base64 text's bytes, as "750 bytes", "4 KB" or "4.3 MB".
std::string tamanhoDoBase64(std::size_t caracteres);
// What of a result's text reaches the model: the first 60,000 characters,
// then a note that the rest was cut.
std::string limitarParaOModelo(std::string texto);

} // namespace zerezi::mcp_conteudo
