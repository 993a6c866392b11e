#pragma once
// What the index learns of one file from its path and text: language, test
// or not, declared symbols and imported modules. Pure functions, safe on any
// thread.
#include <string>
#include <string_view>
#include <vector>

namespace zerezi::indice {

// Lower case by Unicode rules, without the round through GLib for ASCII
// text (paths and symbols mostly are).
std::string _minusculo(std::string_view texto);

// The last segment of a "/" or "\" separated path.
std::string _nomeDoArquivo(std::string_view caminho);
// From the last "." of the name on; a leading "." does not count
// (".bashrc" has none, "a.tar.gz" has ".gz"). Case kept.
std::string _extensao(std::string_view nome);

// "Dart", "TypeScript", … or "" for a name the table does not know.
std::string _linguagem(std::string_view caminho);
bool _ehTeste(std::string_view caminho);

// "<kind> <name> · linha <n>", at most 40; none for untyped languages.
std::vector<std::string> _simbolos(std::string_view texto, std::string_view linguagem);
// Distinct module specifiers in order of discovery, at most 80.
std::vector<std::string> _importacoes(std::string_view texto, std::string_view linguagem);

inline constexpr std::size_t kMaximoDeSimbolos = 40;
inline constexpr std::size_t kMaximoDeImportacoes = 80;

} // namespace zerezi::indice
