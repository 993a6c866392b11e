#pragma once
// How the main process reads the `dados` of a link action. Everything here
// comes from another process: fields are checked, never trusted.
#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "data/registros/linha.hpp"

namespace zerezi {

class Message;

// An action that the link does not know.
class OperacaoNaoSuportada : public std::logic_error {
public:
  using std::logic_error::logic_error;
};

namespace ligacao {

// A text field in its text form: a number becomes its decimal text. Raises
// ErroDoBanco when the field is missing or holds anything else.
std::string textoDoCampo(const nlohmann::json& dados, const char* campo);
// Any JSON number, truncated toward zero. Raises when missing or not a number.
std::int64_t inteiroDoCampo(const nlohmann::json& dados, const char* campo);
// As inteiroDoCampo, but a missing field or null is nullopt.
std::optional<std::int64_t> inteiroOpcionalDoCampo(const nlohmann::json& dados, const char* campo);

// A row of `tabela` ("conversations", "messages" or "memories"): every
// column must be one of the table's, and reals in integer columns are
// truncated so the row decoders accept them.
Linha linhaDaTabela(const nlohmann::json& objeto, const char* tabela);
// The row under `campo`; raises when it is missing or not an object.
Linha linhaDoCampo(const nlohmann::json& dados, const char* campo, const char* tabela);

// `messages`: a missing list is empty; entries that are not objects are skipped.
std::vector<Message> mensagensDoCampo(const nlohmann::json& dados, const char* campo);
// A list of texts; a missing list is empty.
std::vector<std::string> textosDoCampo(const nlohmann::json& dados, const char* campo);
// An object of text to integer; a missing object is empty.
std::map<std::string, std::int64_t> revisoesDoCampo(const nlohmann::json& dados, const char* campo);

} // namespace ligacao
} // namespace zerezi
