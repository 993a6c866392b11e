#pragma once
// Files of a room message: what waits to go out with the next message
// (EstadoDaSala::_adicionarArquivo, _audio, _descartarAudio), and the
// attachments others sent, fetched with the account key into a folder only
// this user can enter and shown in a bubble by AnexoDaSala.
#include <cstddef>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "equipe/equipe_api.hpp"
#include "ui/galeria/visualizador_midia.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;

inline constexpr std::size_t kMaiorAnexoDaSala = std::size_t{4} << 20; // 4 MiB per file
inline constexpr std::size_t kAnexosEmEspera = 6;

// The last segment of a path; "clipboard.png" for a file without one.
std::string nomeDoAnexoDaSala(const std::string& caminho);
// The MIME type the room sends for a file name, by its extension.
std::string tipoDoAnexoDaSala(const std::string& nome);
// Whether a received attachment's id may be fetched: 64 lower-case hex digits.
bool idDoAnexoDaSalaValido(const std::string& id);
// `nome` (default "anexo") with every character but a-z, A-Z, 0-9, ".", "_"
// and "-" made "_", one for each such letter.
std::string nomeSeguroDoAnexo(const std::string& nome);
// "<nome> · <KB> KB", the size truncated to whole kilobytes.
std::string rotuloDoAnexoDaSala(const nlohmann::json& anexo);

// This user's folder of fetched copies (0700; refused when it is a link or
// someone else's); empty when it cannot be had.
std::string pastaDosAnexosDaSala();
// Writes `bytes` as `nome` inside that folder: through a new file made
// exclusively there and renamed over the name, so a link planted under the
// name is replaced, never followed. Answers the path; throws on failure.
std::string gravarCopiaDoAnexo(const std::string& nome, const std::string& bytes);

// The attachment's bytes from the team service (status 200, at most 4 MiB
// declared and received, 30 s for the head and between pieces); failures
// throw with the text to show.
base::Tarefa<std::string> baixarAnexoDaSala(nlohmann::json anexo, EquipeApi::Credencial credencial,
                                            std::string salaId);

// A local copy of a received attachment for the gallery and the file menu:
// none without a credential, nobody signed in, an id that is not valid or
// a change of account meanwhile. Fetch failures reach the caller.
base::Tarefa<std::optional<std::string>> materializarAnexoDaEquipe(nlohmann::json anexo,
                                                                   std::optional<EquipeApi::Credencial> credencial,
                                                                   std::string salaId);

// The gallery item of a received attachment; its file comes from
// materializarAnexoDaEquipe.
galeria::MidiaVisualizavel midiaDoAnexoDaEquipe(nlohmann::json anexo, std::optional<EquipeApi::Credencial> credencial,
                                                std::string salaId);

// The state the attachment views read the signed-in account from and give
// the file menu; null means the process's own.
AppState*& estadoDosAnexosDaSala();

// One received attachment in a bubble: a picture, a voice note played in
// the app's own player, or a file chip; the desktop file menu on a right
// click, the Menu key or Shift+F10. "anexo-da-sala".
GtkWidget* AnexoDaSala(nlohmann::json anexo, std::string salaId, std::optional<EquipeApi::Credencial> credencial);
// Gives the view the page's credential once it arrives (or a new one).
void definirCredencialDoAnexo(GtkWidget* anexo, std::optional<EquipeApi::Credencial> credencial);

} // namespace zerezi
