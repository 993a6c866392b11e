#include "rede/llm_exception.hpp"

#include <nlohmann/json.hpp>

#include "base/texto.hpp"

namespace zerezi {

LlmException::LlmException(std::string error, Extras extras)
    : std::runtime_error(error), error_(std::move(error)), extras_(std::move(extras)) {}

namespace {

std::string comoTexto(const nlohmann::json& v) {
  if (v.is_string()) return v.get<std::string>();
  return v.dump();
}

std::string textoDoCorpo(std::string_view body) {
  std::string aparado = base::aparar(std::string(body));
  auto j = nlohmann::json::parse(body, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return aparado;
  const nlohmann::json* tomado = &j;
  if (auto e = j.find("error"); e != j.end() && !e->is_null()) {
    tomado = &*e;
  } else if (auto d = j.find("detail"); d != j.end() && !d->is_null()) {
    tomado = &*d;
  }
  if (!tomado->is_object()) return comoTexto(*tomado);
  for (const char* chave : {"message", "detail", "type"}) {
    if (auto m = tomado->find(chave); m != tomado->end() && !m->is_null()) return comoTexto(*m);
  }
  return tomado->dump();
}

std::string textoDoStatus(int status, std::string_view provedor) {
  const std::string s = std::to_string(status);
  if (status == 401 || status == 403) return "Chave rejeitada (HTTP " + s + ")";
  // Only the maker's own service sells the credit; another provider is named.
  if (status == 402 && !provedor.empty()) return "Sem saldo disponível em " + std::string(provedor) + " (HTTP 402)";
  if (status == 402) return "Sem saldo disponível no Zerezi (HTTP 402)";
  if (status == 404) return "Endpoint ou modelo não encontrado (HTTP 404)";
  if (status == 429) return "Limite de uso atingido (HTTP 429)";
  if (status < 500) return "Falha HTTP " + s;
  return "Provedor com erro (HTTP " + s + ")";
}

} // namespace

std::string humanError(int status, std::string_view body, std::string_view provedor) {
  std::string texto = textoDoCorpo(body);
  if (base::comprimentoUtf16(texto) > 400) texto = base::cortarUtf16(texto, 400) + "...";
  const std::string doStatus = textoDoStatus(status, provedor);
  if (texto.empty()) return doStatus;
  if (texto.find(' ') != std::string::npos && base::comprimentoUtf16(texto) > 24) return texto;
  return doStatus + ": " + texto;
}

LlmException LlmException::http(int status, std::string_view body, std::string_view provedor) {
  Extras extras;
  extras.status = status;
  auto j = nlohmann::json::parse(body, nullptr, false);
  if (!j.is_discarded() && j.is_object()) {
    if (auto e = j.find("error"); e != j.end() && e->is_object()) {
      extras.detalhes = std::make_shared<const nlohmann::json>(*e);
      if (auto t = e->find("type"); t != e->end() && !t->is_null()) {
        std::string tipo = base::aparar(comoTexto(*t));
        if (!tipo.empty()) extras.tipo = std::move(tipo);
      }
    }
  }
  return LlmException(humanError(status, body, provedor), std::move(extras));
}

std::string textoDaFalha(std::exception_ptr erro) {
  try {
    std::rethrow_exception(erro);
  } catch (const LlmException& x) {
    return x.error();
  } catch (const std::exception& x) {
    return x.what();
  } catch (...) {
    return "falha desconhecida";
  }
}

std::optional<int> statusDaFalha(std::exception_ptr erro) {
  try {
    std::rethrow_exception(erro);
  } catch (const LlmException& x) {
    return x.status();
  } catch (...) {
    return std::nullopt;
  }
}

} // namespace zerezi
