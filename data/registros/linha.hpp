#pragma once
// One database row: column name -> SQLite value. The database binds these to
// statements; the child-window link carries them as JSON objects.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace zerezi {

// A stored record that cannot be read: identity missing, or a value of the
// wrong kind under a key that is read strictly.
class ErroDeRegistro : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

using Bytes = std::vector<std::uint8_t>;
// NULL, INTEGER, REAL, TEXT, BLOB.
using ValorDeLinha = std::variant<std::monostate, std::int64_t, double, std::string, Bytes>;
using Linha = std::map<std::string, ValorDeLinha, std::less<>>;

// Readers of one column. A missing column and NULL read alike, as nullopt.
// The strict ones raise ErroDeRegistro for a present value of another kind.
const ValorDeLinha* valorDaColuna(const Linha& linha, std::string_view coluna);
std::optional<std::string> textoDaColuna(const Linha& linha, std::string_view coluna);
std::optional<std::int64_t> inteiroDaColuna(const Linha& linha, std::string_view coluna);
// Any number: integers as they are, reals truncated toward zero (clamped to
// the 64-bit range; NaN raises).
std::optional<std::int64_t> numeroInteiroDaColuna(const Linha& linha, std::string_view coluna);
std::optional<double> realDaColuna(const Linha& linha, std::string_view coluna);
// Any value in its text form (a blob as lenient UTF-8).
std::optional<std::string> formaDeTextoDaColuna(const Linha& linha, std::string_view coluna);
// An integer column holding a boolean: true exactly when it equals 1.
bool booleanoDaColuna(const Linha& linha, std::string_view coluna, bool padrao);

// A value seen where it lies, in a row or a statement's current row: a
// record read by position copies each text once, from there.
using VistaDeValor =
    std::variant<std::monostate, std::int64_t, double, std::string_view, std::span<const std::uint8_t>>;
// nullptr reads as NULL.
VistaDeValor vistaDe(const ValorDeLinha* valor);

// The same readers over a value already found (NULL for a missing column),
// for rows read by position; `coluna` names it in the error.
std::optional<std::string> textoDoValor(const VistaDeValor& valor, std::string_view coluna);
// The same text seen where it lies, valid while the value is.
std::optional<std::string_view> vistaDoValor(const VistaDeValor& valor, std::string_view coluna);
std::optional<std::int64_t> inteiroDoValor(const VistaDeValor& valor, std::string_view coluna);
std::optional<std::int64_t> numeroInteiroDoValor(const VistaDeValor& valor, std::string_view coluna);
bool booleanoDoValor(const VistaDeValor& valor, std::string_view coluna, bool padrao);

// Writers: unset becomes NULL, booleans 1 and 0.
ValorDeLinha valorDeLinha(const std::optional<std::string>& texto);
ValorDeLinha valorDeLinha(const std::optional<std::int64_t>& numero);
ValorDeLinha valorDeLinha(const std::optional<double>& numero);
ValorDeLinha valorDeBooleano(bool valor);

// Row <-> JSON object. A blob travels as a list of byte numbers; JSON
// booleans become 1 and 0. A JSON value that no column can hold (an object,
// a list that is not bytes) raises ErroDeRegistro.
nlohmann::json linhaParaJson(const Linha& linha);
Linha linhaDeJson(const nlohmann::json& objeto);

} // namespace zerezi
