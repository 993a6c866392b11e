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
  ValorJson(ValorJson&& outro);
  ValorJson& operator=(const ValorJson& outro);
  ValorJson& operator=(ValorJson&& outro);
  ~ValorJson();

  const nlohmann::ordered_json& json() const { return *j_; }
  nlohmann::ordered_json& json() { return *j_; }

  friend bool operator==(const ValorJson& a, const ValorJson& b);

private:
  std::unique_ptr<nlohmann::ordered_json> j_;
};

} // namespace zerezi
