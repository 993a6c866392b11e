#pragma once
// A secret handed from the main process to a child window through an
// inherited pipe: the child's command line only names the descriptor, so the
// secret never shows in /proc/<pid>/cmdline or /proc/<pid>/environ.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zerezi::janela_canal {

// The descriptor number the child finds the pipe at.
inline constexpr int kDescritorNaFilha = 3;
// Longest secret a child accepts.
inline constexpr std::size_t kMaximo = 4096;

// In the parent: a pipe already holding `conteudo` with its writing end
// closed; gives the reading end (close-on-exec, so only the child it is
// handed to gets it). std::runtime_error when the pipe cannot be made.
int abrirComConteudo(std::string_view conteudo);

// The descriptor in an option's value: a decimal number from 3 on.
std::optional<int> descritorDe(std::string_view valor);

// In the child: reads the descriptor to its end and closes it. Nothing when
// it is not an open pipe, stays silent for 2 s, is empty or holds more
// than kMaximo bytes.
std::optional<std::string> lerEFechar(int descritor);

} // namespace zerezi::janela_canal
