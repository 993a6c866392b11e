#pragma once
// What a link, a file reference or an inline code of an answer is, and
// whether a reference to a project file really stays inside the project.
#include <optional>
#include <string>
#include <string_view>

namespace zerezi {

// The trimmed text as an http(s) address with a host, written out again
// after parsing; none otherwise. User information is refused: an address
// like "https://bank.example@evil.example/" reads as one site and leads to
// another.
std::optional<std::string> uriWebSeguraDaConversa(std::string_view texto);

// The host of an address in lower case, without a leading "www."; empty
// when it does not parse or has none.
std::string hostDoLink(std::string_view endereco);

// The lower-case extension of the last path segment (query and fragment
// cut, backslashes as slashes); empty for none.
std::string extensaoDoLink(std::string_view texto);

bool linkEhDownloadDaConversa(std::string_view destino, std::string_view rotulo);

// A line number (at least 1) from "(linha 12)", "#L12" or "file.ext:12",
// looked for in the label first and then in the destination.
std::optional<int> linhaDaReferenciaDaConversa(std::string_view destino, std::string_view rotulo);

enum class TipoReferenciaDaConversa { arquivo, pasta, banco, codigo };
TipoReferenciaDaConversa tipoReferenciaDaConversa(std::string_view texto);
const char* nomeDoTipoDeReferencia(TipoReferenciaDaConversa tipo);

// `candidato` (an absolute path inside `raiz`) when it may be opened as a
// project file: a file that does not exist yet, or one whose real location
// (symbolic links followed) is the root or lies under it. None when a link
// leads out of the project or the file system fails.
// The path a local link destination names ("src/a.ts:4" gives "src/a.ts"),
// file addresses and escapes decoded; none for any other scheme.
std::optional<std::string> caminhoDaReferencia(std::string_view destino);

// A link destination ("src/a.ts:4", "/abs/x.py#L2", "file:///…") as an
// absolute path lexically under `raiz`, line notes cut; none for web
// addresses, other schemes and paths that climb out with "..".
std::optional<std::string> referenciaDentroDoProjeto(std::string_view destino, const std::string& raiz);

std::optional<std::string> caminhoDentroDaRaiz(const std::string& candidato, const std::string& raiz);

} // namespace zerezi
