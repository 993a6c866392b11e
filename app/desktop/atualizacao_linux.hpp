#pragma once
// The file work of installing an update on Linux: the install mode, the
// extraction of a portable package beside the installation, the folder swap
// and the script that relaunches the new version once this process ended.
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "base/tarefa.hpp"

namespace zerezi {

enum class ModoInstalacaoLinux;

// The text of a failure of the swap for the person: the message of ours,
// the system's description and the paths for a file-system failure.
std::string textoDaFalhaDeArquivo(const std::exception& e);

// The installation folder and its two hidden siblings during an update.
struct CaminhosDaTrocaLinux {
  std::string atual;
  std::string nova;
  std::string antiga;
  bool operator==(const CaminhosDaTrocaLinux&) const = default;
};

CaminhosDaTrocaLinux caminhosDaTrocaLinux(const std::string& executavel, std::int64_t versao);

// Extracts the package into `nova` (emptied first) and gives the folder that
// holds `nomeDoExecutavel`: `nova` itself or a folder directly inside it.
// An archive with a member outside `nova` (absolute, "..", or a link that
// leads out) is refused. Fails with a std::filesystem::filesystem_error
// whose path is the package and, for the failures it words itself, whose
// what() is that text alone.
base::Tarefa<std::string> extrairPacotePortatil(std::string nova, std::string nomeDoExecutavel, std::string arquivo);

// Moves `atual` to `antiga` and `nova` to `atual`; when the second rename
// fails, `antiga` goes back to `atual` before the failure is raised.
void trocarPastasLinux(const std::string& antiga, const std::string& atual, const std::string& nova);

inline constexpr const char* kProgramaDoRelancamento = "/bin/sh";
// Waits for the pid (about 60 s at most), removes the old folder and starts
// the executable; its paths come as arguments, never inside the text.
std::string_view scriptDoRelancamentoLinux();
// The six arguments of /bin/sh: "-c", the script, its name, pid, executable, old folder.
std::vector<std::string> argumentosDoRelancamentoLinux(const std::string& executavel, const std::string& antiga,
                                                       std::int64_t pid);

// The terminal command that installs a system package, shown, never run: it
// enters the package's folder and hands the package to apt only when its
// SHA-256 is still the published `sha256`.
std::string comandoInstalarDeb(const std::string& caminho, const std::string& sha256);

ModoInstalacaoLinux detectarModoInstalacaoLinux(const std::string& executavel);
// Whether a file can be created and removed in `pasta`.
bool podeEscreverNaPasta(const std::string& pasta);

// The running executable, links resolved; empty when it cannot be read.
std::string executavelEmExecucao();

} // namespace zerezi
