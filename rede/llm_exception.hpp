#pragma once
// The one failure of provider and account-service requests; `error` is
// already the text shown to the person.
#include <memory>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace zerezi {

class LlmException : public std::runtime_error {
public:
  struct Extras {
    std::optional<int> status;
    std::optional<std::string> tipo;
    std::shared_ptr<const nlohmann::json> detalhes; // the reply's `error` object
  };

  explicit LlmException(std::string error, Extras extras = {});

  // From a failed HTTP reply: text by humanError, `tipo` and `detalhes` from
  // the body's `error` object when it is one. `provedor` as for humanError.
  static LlmException http(int status, std::string_view body, std::string_view provedor = {});

  const std::string& error() const noexcept { return error_; }
  const std::optional<int>& status() const noexcept { return extras_.status; }
  const std::optional<std::string>& tipo() const noexcept { return extras_.tipo; }
  // Null when the reply carried no `error` object.
  const nlohmann::json* detalhes() const noexcept { return extras_.detalhes.get(); }
  const Extras& extras() const noexcept { return extras_; }

private:
  std::string error_;
  Extras extras_;
};

// The text of any failure: the person's message of an LlmException, what()
// of another exception, a fixed text otherwise.
std::string textoDaFalha(std::exception_ptr erro);
// The HTTP status of a failure when it is an LlmException that carries one.
std::optional<int> statusDaFalha(std::exception_ptr erro);

// The person's text for a failed HTTP reply. `provedor` names a provider
// other than the maker's service (its name shows in the 402 text); empty for
// the maker's service and the account service.
std::string humanError(int status, std::string_view body, std::string_view provedor = {});

} // namespace zerezi
