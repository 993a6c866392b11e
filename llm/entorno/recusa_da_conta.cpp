#include "llm/entorno/recusa_da_conta.hpp"

#include <array>
#include <utility>

#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "rede/llm_exception.hpp"

namespace zerezi {

namespace {

// Compared exactly, case included, in this order.
constexpr std::array<std::pair<const char*, TipoRecusaDaConta>, 4> kCodigos{{
    {"insufficient_credits", TipoRecusaDaConta::semSaldo},
    {"daily_limit_reached", TipoRecusaDaConta::limiteDoPlano},
    {"external_usage_limit", TipoRecusaDaConta::limiteExterno},
    {"guest_limit", TipoRecusaDaConta::limiteConvidado},
}};

} // namespace

std::optional<RecusaDaConta> RecusaDaConta::de(const LlmException& falha) {
  if (!falha.tipo()) return std::nullopt;
  if (const auto& s = falha.status(); s && *s != 402 && *s != 429) return std::nullopt;
  for (const auto& [codigo, tipo] : kCodigos) {
    if (*falha.tipo() != codigo) continue;
    RecusaDaConta r;
    r.tipo = tipo;
    r.codigo = codigo;
    r.mensagem = falha.error();
    if (const nlohmann::json* d = falha.detalhes(); d && d->is_object()) {
      r.detalhes = ValorJson(nlohmann::ordered_json::parse(d->dump()));
    }
    return r;
  }
  return std::nullopt;
}

RetornoDaCota RecusaDaConta::retorno() const {
  if (tipo != TipoRecusaDaConta::limiteDoPlano) return RetornoDaCota::desconhecido;
  const auto& d = detalhes.json();
  if (d.is_object() && d.contains("usage") && d["usage"].is_object()) {
    const auto& u = d["usage"];
    auto numero = [&](const char* chave) -> long long {
      if (!u.contains(chave) || !u[chave].is_number()) return 0;
      return static_cast<long long>(u[chave].get<double>());
    };
    if (numero("token_limit_month") > 0 && numero("tokens_month") >= numero("token_limit_month"))
      return RetornoDaCota::proximoMes;
    if (numero("token_limit") > 0 && numero("tokens") >= numero("token_limit")) return RetornoDaCota::amanha;
    if (numero("message_limit") > 0 && numero("messages") >= numero("message_limit")) return RetornoDaCota::amanha;
  }
  const std::string m = base::minusculas(mensagem);
  if (m.find("dia 1") != std::string::npos) return RetornoDaCota::proximoMes;
  if (m.find("amanhã") != std::string::npos || m.find("amanha") != std::string::npos) return RetornoDaCota::amanha;
  if (m.find("semana") != std::string::npos) return RetornoDaCota::janelaDaSemana;
  return RetornoDaCota::desconhecido;
}

std::optional<RecusaDaConta> RecusaDaConta::de(const std::string& texto) {
  const std::string t = base::aparar(texto);
  for (const auto& [codigo, tipo] : kCodigos) {
    const std::string prefixo = std::string(codigo) + ": ";
    if (t.compare(0, prefixo.size(), prefixo) != 0) continue;
    RecusaDaConta r;
    r.tipo = tipo;
    r.codigo = codigo;
    r.mensagem = base::aparar(std::string_view(t).substr(prefixo.size()));
    return r;
  }
  return std::nullopt;
}

std::optional<RecusaDaConta> RecusaDaConta::de(std::exception_ptr falha) {
  if (!falha) return std::nullopt;
  try {
    std::rethrow_exception(falha);
  } catch (const LlmException& e) {
    return de(e);
  } catch (const std::exception& e) {
    return de(std::string(e.what()));
  } catch (...) {}
  return std::nullopt;
}

} // namespace zerezi
