#pragma once
// The looks the messaging screens share.
#include <cstdint>
#include <string>
#include <string_view>

typedef struct _GtkWidget GtkWidget;

namespace zerezi::visual_mensagens {

// A contact's or a label's colour (0xRRGGBB): a hash of the key's UTF-16
// units over a palette of 8; the empty key gets the first.
std::uint32_t corDoContato(std::string_view chave);

// A short notice at the top of the window `contexto` belongs to, hiding the
// notices already shown; nothing without a place for notices. Never throws.
void avisarMensagens(GtkWidget* contexto, const std::string& texto);

} // namespace zerezi::visual_mensagens
