#include "data/registros/valor_json.hpp"

#include <nlohmann/json.hpp>

namespace zerezi {

ValorJson::ValorJson() : j_(std::make_unique<nlohmann::ordered_json>(nlohmann::ordered_json::object())) {}
ValorJson::ValorJson(const nlohmann::ordered_json& valor) : j_(std::make_unique<nlohmann::ordered_json>(valor)) {}
ValorJson::ValorJson(nlohmann::ordered_json&& valor)
    : j_(std::make_unique<nlohmann::ordered_json>(std::move(valor))) {}
ValorJson::ValorJson(const ValorJson& outro) : j_(std::make_unique<nlohmann::ordered_json>(outro.json())) {}
ValorJson::ValorJson(ValorJson&& outro) noexcept = default;
ValorJson& ValorJson::operator=(ValorJson&& outro) noexcept = default;
ValorJson& ValorJson::operator=(const ValorJson& outro) {
  if (this != &outro) json() = outro.json();
  return *this;
}
ValorJson::~ValorJson() = default;

nlohmann::ordered_json& ValorJson::json() {
  if (!j_) j_ = std::make_unique<nlohmann::ordered_json>();
  return *j_;
}

const nlohmann::ordered_json& ValorJson::nulo() {
  static const nlohmann::ordered_json n;
  return n;
}

bool operator==(const ValorJson& a, const ValorJson& b) { return a.json() == b.json(); }

} // namespace zerezi
