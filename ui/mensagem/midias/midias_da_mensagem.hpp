#pragma once
// The media around a message: image cards and the image strip, the
// location label under each image, ready files and deleted media.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/tarefa.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;
class ContentPart;
struct Message;

struct CartaoDeImagem {
  std::vector<std::string> fontes; // may carry the sensitive marker
  int indice = 0;
  std::string mime = "image/jpeg";
  bool sensivel = false;
  std::optional<std::vector<bool>> sensiveis;
  // Saves the image privately on this device; true on success.
  std::function<base::Tarefa<bool>()> aoSalvarPrivado;
};

// Whether position i of a card is sensitive: its flag, or the marker of its source.
bool sensivelEm(const CartaoDeImagem& c, int i);

GtkWidget* ImagemDaConversa(AppState& estado, CartaoDeImagem cartao);

// The image parts of one message in a wrapping row, each with its location
// label; without the message the labels cannot switch.
GtkWidget* ImagensDaMensagem(AppState& estado, const std::vector<ContentPart>& imagens, bool minha,
                             const Message* mensagem);

// Whether the image lives in the cloud, and the switch between it and this device.
GtkWidget* OndeMoraAImagem(AppState& estado, const ContentPart& parte, const Message* mensagem, int posicao);

// The "arquivo_remoto" parts as chips that save their file; nullptr for none.
GtkWidget* ArquivosProntos(AppState& estado, const std::vector<ContentPart>& partes);

GtkWidget* MidiasExcluidas(int quantas, bool minha);

} // namespace zerezi
