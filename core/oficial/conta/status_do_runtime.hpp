#pragma once
// Reading a coding-agent tool's account status: the summary line and
// claude's `auth status` output.
#include <string>
#include <string_view>

namespace zerezi {

struct StatusDaContaOficial {
  bool conectado = false;
  std::string resumo;
};

// "max_5x" gives "Max 5x", "gold" gives "Gold"; "" stays "".
std::string nomeDoPlanoOficial(std::string_view plano);
// "Conectado como <email> · plano <tier>", the organisation or the sign-in
// method standing in for what is missing (those two for claude only).
std::string resumoDaContaOficial(const std::string& email, const std::string& plano, const std::string& organizacao,
                                 const std::string& metodo, bool claude);
// The JSON object in the output when there is one, else its first line.
StatusDaContaOficial lerStatusClaude(std::string_view saida, int codigo);

} // namespace zerezi
