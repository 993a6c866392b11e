#pragma once
// The text side of running a command in a terminal: quoting, the folder
// prefix, the end marker the shell prints after the command, and the limits
// and prompt test that decide when a run stops waiting.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace zerezi {

// One word of a POSIX command line between single quotes.
std::string aspasDeShell(std::string_view texto);

// "cd -- '<pasta>' && <comando>" when both are given.
std::string comandoNaPasta(const std::string& comando, const std::optional<std::string>& pasta);

// The command followed by the command that prints the end marker
// "\n[zerezi id=<id> rc=<status>]\n". A command that cannot be followed by
// another (ending in "\", "|" or "&&") comes back unchanged. An id outside
// [A-Za-z0-9_-]{1,80} raises std::invalid_argument.
std::string comandoComMarca(const std::string& comando, const std::optional<std::string>& id);

// The command that prints the end marker: printf '\n[zerezi id=<id> rc=%s]\n' "$?".
std::string comandoDaMarca(const std::optional<std::string>& id);

// The exit status of the first marker line in `texto` carrying exactly this
// id (or none when `id` is none). The typed command's echo never matches: its
// status is still "%s".
std::optional<int> codigoDaExecucao(std::string_view texto, const std::optional<std::string>& id);

// Whether anything but line ends follows this run's marker: the shell's next
// prompt, once it came.
bool haTextoAposAMarca(std::string_view texto, const std::string& id);

// A fresh run id no output can guess: 128 bits from the system's random source.
std::string novoIdDaExecucao();

// How long a command may stay silent before it is interrupted.
std::chrono::milliseconds silencioMaximoParaComando(std::string_view comando);

// Whether the screen's last line reads like a question waiting for typed input.
bool pareceEsperandoResposta(std::string_view texto);

} // namespace zerezi
