#pragma once
// What the person gives the report assistant made into attachments: photos
// recompressed to JPEG on a worker, small videos as they are, anything else
// refused before it is read.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/chat/compositor/arquivo_de_entrada.hpp"
#include "base/tarefa.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class VexoAnexo;
class VexoSessao;

namespace midia_do_relato {
// A file above this is refused before it is read.
inline constexpr std::int64_t limiteDoArquivo = 67'108'864;
// A photo is decoded, and a video sent, only up to this.
inline constexpr std::int64_t limiteDaMidia = 8'388'608;
inline constexpr std::int64_t limiteDePixels = 40'000'000;
} // namespace midia_do_relato

// The accepted MIME type of a lower-case extension, or none.
std::optional<std::string> mimeDaExtensao(const std::string& extensao);

struct VideoDoRelato {
  std::string bytes;
  bool transcodificado = false; // never on this desktop: the file goes as it is
};

// A video file as it will be sent; VexoFalha "video_invalido" when it is
// missing, unreadable or over 8 MiB. Read on a worker.
base::Tarefa<VideoDoRelato> videoDoRelato(std::string caminho);

// The JPEG to send for the bytes of a photo (orientation applied,
// transparency on white, at most 1920 px, no metadata). std::invalid_argument
// "anexo_invalido" for an empty, oversized, undecodable, animated or
// too-many-pixel picture. Pure: runs on a worker.
std::vector<std::uint8_t> fotoDoRelato(const std::vector<std::uint8_t>& bytes);

// A picked, pasted or dropped file as an attachment. `aindaValido` is asked
// after every wait; an explicit false ends it with VexoFalha "conta_alterada".
base::Tarefa<VexoAnexo> prepararMidiaDoRelato(ArquivoDeEntrada arquivo, std::function<bool()> aindaValido = {});

// Pasted or dropped files in order, each through prepararMidiaDoRelato:
// VexoFalha "anexo_invalido" for more than 4 files or more than the report
// takes (4 attachments, 12 MiB), "conta_alterada" once `valido` says no.
base::Tarefa<std::vector<VexoAnexo>> converterAnexosDoRelato(std::vector<ArquivoDeEntrada> arquivos,
                                                              std::function<bool()> valido = {});

// The attachments a paste or drop converts to, awaited by the chat.
using ConversaoDeAnexos = std::function<base::Tarefa<std::vector<VexoAnexo>>()>;

struct CamposDoCompositorDoRelato {
  GtkWidget* child = nullptr; // the composer row
  GtkWidget* foco = nullptr;  // its text view
  std::function<bool()> habilitado;
  std::function<base::Tarefa<void>(ConversaoDeAnexos)> prepararAnexos;
};

using CompositorDoRelato = std::function<GtkWidget*(CamposDoCompositorDoRelato)>;

// Wraps the chat's composer for paste and drop (the desktop input wrapper),
// enabled while `habilitado` says so and the session is valid; a paste or
// drop whose account changed on the way adds nothing. The session must
// outlive the wrapped composer.
CompositorDoRelato envolverCompositorDoRelato(VexoSessao& sessao);

} // namespace zerezi
