#pragma once
// Which server addresses may be added: https, or http without a token, or
// http with a token only to this machine. The texts are in the source
// language; the caller translates them when it shows them.
#include <optional>
#include <string>

namespace zerezi {

class CercaMcp {
public:
  // A refusal for the person, or none when the address is acceptable.
  static std::optional<std::string> recusa(const std::string& endereco, bool comToken);
  // localhost, 127.0.0.1, ::1 and [::1], in any case.
  static bool ehDaPropriaMaquina(const std::string& host);
  // A warning for plain http to another machine, else none.
  static std::optional<std::string> aviso(const std::string& endereco);
};

} // namespace zerezi
