#pragma once
// The mark of a provider's maker: a tinted rounded square with its glyph.
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class ProviderProfile;

// `perfil` may be null; named "marca-provedor-<name>".
GtkWidget* MarcaDoProvedor(const std::string& modelo, const ProviderProfile* perfil, int tamanho);

} // namespace zerezi
