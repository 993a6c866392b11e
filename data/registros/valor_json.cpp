#include "data/registros/valor_json.hpp"

#include <nlohmann/json.hpp>

namespace zerezi {

ValorJson::ValorJson() : j_(std::make_unique<nlohmann::ordered_json>(nlohmann::ordered_json::object())) {}
ValorJson::ValorJson(const nlohmann::ordered_json& valor) : j_(std::make_unique<nlohmann::ordered_json>(valor)) {}
ValorJson::ValorJson(nlohmann::ordered_json&& valor)
    : j_(std::make_unique<nlohmann::ordered_json>(std::move(valor))) {}
ValorJson::ValorJson(const ValorJson& outro) : j_(std::make_unique<nlohmann::ordered_json>(*outro.j_)) {}
// The moved-from value stays usable (null) rather than empty-handed.
ValorJson::ValorJson(ValorJson&& outro)
    : j_(std::make_unique<nlohmann::ordered_json>(std::move(*outro.j_))) {}
ValorJson& ValorJson::operator=(const ValorJson& outro) {
  if (this != &outro) *j_ = *outro.j_;
  return *this;
}
ValorJson& ValorJson::operator=(ValorJson&& outro) {
  if (this != &outro) *j_ = std::move(*outro.j_);
  return *this;
}
ValorJson::~ValorJson() = default;

bool operator==(const ValorJson& a, const ValorJson& b) { return *a.j_ == *b.j_; }

} // namespace zerezi
