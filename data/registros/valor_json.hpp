#pragma once
// A JSON value held by value inside a record, so record headers need only
// the forward declarations of the JSON library.
#include <memory>

#include <nlohmann/json_fwd.hpp>

namespace zerezi {

class ValorJson {
public:
  ValorJson(); // an empty object
  ValorJson(const nlohmann::ordered_json& valor);
  ValorJson(nlohmann::ordered_json&& valor);
  ValorJson(const ValorJson& outro);
  // Moves take the value and cannot fail, so records holding one are moved,
  // not copied, when a vector of them grows. The moved-from reads as null.
  ValorJson(ValorJson&& outro) noexcept;
  ValorJson& operator=(const ValorJson& outro);
  ValorJson& operator=(ValorJson&& outro) noexcept;
  ~ValorJson();

  const nlohmann::ordered_json& json() const {
    if (j_) return *j_;
    return nulo();
  }
  nlohmann::ordered_json& json();

  friend bool operator==(const ValorJson& a, const ValorJson& b);

private:
  static const nlohmann::ordered_json& nulo();
  std::unique_ptr<nlohmann::ordered_json> j_;
};

} // namespace zerezi
