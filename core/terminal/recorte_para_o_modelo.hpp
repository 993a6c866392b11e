#pragma once
// What the model reads of a command's output: the screen's final state of
// each line, long lines shortened and, past the cap, the head, the error and
// warning lines of the omitted middle, and the tail. Lengths count UTF-16
// units, as everything the model is sent does.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zerezi {

std::string recorteParaOModelo(std::string_view texto, std::size_t teto = 16000, std::size_t tetoDaLinha = 2000);

// Carriage-return overwrites applied: a progress bar keeps its last state.
std::string comoNaTela(std::string_view texto);
// Every line past `tetoDaLinha` cut there, with how much was left out.
std::string _encurtarLinhas(std::string_view texto, std::size_t tetoDaLinha);
// 1234567 as "1.234.567".
std::string milhar(std::uint64_t n);

} // namespace zerezi
