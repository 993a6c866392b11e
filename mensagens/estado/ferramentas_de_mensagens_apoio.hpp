#pragma once
// Argument reading shared by the inbox tools' files.
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace zerezi::ferramentas_de_mensagens {

// The argument's text form; empty when absent.
std::string texto(const nlohmann::ordered_json& args, const char* nome);
// A number truncated and clamped; the default when absent. Any other type throws.
int inteiro(const nlohmann::ordered_json& args, const char* nome, int padrao, int minimo, int maximo);
// The channel kind's display name of an account id ("<kind>:<rest>").
std::string nomeDoCanal(const std::string& contaId);

} // namespace zerezi::ferramentas_de_mensagens
