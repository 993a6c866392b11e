#pragma once
// Lenient readers of outside JSON, for nlohmann::json and
// nlohmann::ordered_json: a whole text, and one field of an object. A missing
// field, a null, a value of another kind and a holder that is no object all
// read as the default; none of them throws.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace base::campo {

// Deeper than any message a server means to send.
inline constexpr int kProfundidadeDeFora = 512;

// The text as parse(texto, nullptr, false) reads it, discarded too when it
// nests deeper than `profundidade`: writing it out again, and the texts made
// of it, recurse once per level, and a deep enough text overflows the stack.
template <typename J>
J deFora(std::string_view texto, int profundidade = kProfundidadeDeFora);

// The field, or nullptr when it is missing or null.
template <typename J>
const J* membro(const J& objeto, std::string_view chave);

// A text field as it is; anything else is `padrao`.
template <typename J>
std::string texto(const J& objeto, std::string_view chave, std::string_view padrao = {});

// Any field as text: a text as it is, another value as its JSON (so a
// numeric id reads as its digits); missing or null is `padrao`.
template <typename J>
std::string formaDeTexto(const J& objeto, std::string_view chave, std::string_view padrao = {});

// A value as formaDeTexto reads it; null is empty.
template <typename J>
std::string comoTexto(const J& valor);

// The elements of a list field, each as comoTexto reads it.
template <typename J>
std::vector<std::string> textos(const J& objeto, std::string_view chave);

// Any number, a fraction truncated toward zero, clamped to 64 bits.
template <typename J>
std::optional<std::int64_t> comoInteiro(const J& valor);
template <typename J>
std::optional<std::int64_t> inteiro(const J& objeto, std::string_view chave);
// The same, and a text holding a whole number ("30", " 7 ") too.
template <typename J>
std::optional<std::int64_t> inteiroOuTexto(const J& objeto, std::string_view chave);

template <typename J>
std::optional<double> numero(const J& objeto, std::string_view chave);

template <typename J>
bool booleano(const J& objeto, std::string_view chave, bool padrao);

} // namespace base::campo
