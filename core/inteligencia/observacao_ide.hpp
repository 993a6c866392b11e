#pragma once
// What the conversation's latest task changed in the project, and which
// project files can be run or tested with which command: plain functions
// over the records they are given, without state or disk access.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zerezi {

struct ExecucaoDaTarefa;
class Message;

enum class TipoMudancaObservada { adicionada, modificada, removida };

struct MudancaObservada {
  std::string caminho; // relative to the project, "/" separated, always safe
  TipoMudancaObservada tipo = TipoMudancaObservada::modificada;
  bool operator==(const MudancaObservada&) const = default;
};

// The record of the last assistant message of the conversation that has one.
const ExecucaoDaTarefa* execucaoObservadaDaConversa(const std::vector<Message>& mensagens,
                                                    const std::string& conversaId);
// Its "<status>\t<path>" area changes, unsafe and repeated paths left out.
std::vector<MudancaObservada> mudancasObservadasDaConversa(const std::vector<Message>& mensagens,
                                                           const std::string& conversaId);

bool arquivoExecutavelNoZerezi(std::string_view caminho);
bool arquivoDeTesteNoZerezi(std::string_view caminho);
// The shell command that runs (or tests) the project-relative file, its
// path quoted as one shell word; none for an unsafe or unrunnable path.
std::optional<std::string> comandoContextualDoArquivo(std::string_view caminho, bool teste);
// Byte offsets of the non-overlapping occurrences of the trimmed term,
// compared without regard to ASCII case.
std::vector<std::size_t> ocorrenciasNoTexto(std::string_view texto, std::string_view termo);

namespace observacao {
bool relativoSeguro(std::string_view caminho);
std::string extensao(std::string_view caminho);
} // namespace observacao

} // namespace zerezi
