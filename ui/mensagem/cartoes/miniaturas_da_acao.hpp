#pragma once
// The media a tool call produced, as up to three small thumbnails beside its
// label, each with a larger preview on hover and a tap that opens the viewer.
#include <string>
#include <vector>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class MidiaDaAcao;
struct PedidoDaImagem;

// None without media.
GtkWidget* MiniaturasDaAcao(const std::vector<MidiaDaAcao>& midias, const std::string& rotulo);

// "<rotulo> · <k + 1> de <total>".
std::string legendaDaMiniatura(const std::string& rotulo, int k, int total);
// What the viewer opens on at `posicao`, with sensitivity carried between
// media that share a file.
PedidoDaImagem pedidoDasMiniaturas(const std::vector<MidiaDaAcao>& midias, const std::string& rotulo, int posicao);

} // namespace zerezi
