#pragma once
// The media of one inbox message inside its bubble: pictures inline, a card
// for audio (play, pause, seek), PDFs (a cover), videos and documents, the
// viewer on a tap and the desktop file menu on a right click. The bytes are
// the conversation's: they are dropped as soon as its controller stops
// being current.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "base/tarefa.hpp"
#include "mensagens/estado/mensageiros.hpp"
#include "mensagens/estado/registros_mensagens.hpp"
#include "ui/galeria/visualizador_midia.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;
class ControleConversaMensagens;

// The MIME type for a file name's extension; "application/octet-stream"
// when unknown.
std::string mimeDoNome(const std::string& nome);
// The last component of `midiaNome`, else "mensagem-<midiaId>.<ext>".
std::string nomeDoArquivoDaMidia(const MensagemMsg& m);
// Pictures and stickers, and stories that are not videos.
bool midiaComoImagem(const MensagemMsg& m);
// Whether a thumbnail text is decoded at all (1 … 180,000 characters).
bool miniaturaSeraLida(const std::string& miniatura);
// Whether a PDF without a thumbnail gets a cover (size at most 25 MiB; 0 is unknown).
bool pdfTeraCapa(const MensagemMsg& m);
// Kilobytes rounded up, " KB" after; empty for an unknown size.
std::string tamanhoEmKb(std::int64_t bytes);
// Position over duration in whole milliseconds, 0 … 1; 0 without a duration.
double fracaoDoAudio(std::int64_t posicaoMs, std::int64_t duracaoMs);

// The local file the controller makes for the message, while it is current.
base::Tarefa<std::optional<std::string>> arquivoDaMensagem(const MensagemMsg& m, ControleConversaMensagens* controle);
// The gallery item of a message. The controller must outlive the item.
galeria::MidiaVisualizavel midiaDaMensagem(const MensagemMsg& m, ControleConversaMensagens* controle);

// The application state whose account the file menu follows; null means
// the process's own.
AppState*& estadoDaMidiaDoBalao();
// The audio sink element the bubbles' players use; "" is the desktop's own.
std::string& saidaDeAudioDaMidia();

// An empty box while the controller is not current.
GtkWidget* MidiaDoBalao(ControleConversaMensagens* controle, MensagemMsg mensagem, ContaMensageiro conta);

} // namespace zerezi
