#pragma once
// The approval policy chip of the compose box's footer: which preset governs
// what the AI may do without asking, and the picker that switches it.
#include <optional>

#include "core/permissoes/politica.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

enum class TomDaPolitica { apagado, primario, laranja };

struct FaceDaPolitica {
  const char* icone;
  const char* rotulo; // a source text for t()
  TomDaPolitica tom;
};
// None: custom settings that match no preset.
FaceDaPolitica faceDaPolitica(std::optional<Politica> politica);

// Named "chip-de-politica"; the compact chip shows the icon alone. It
// redraws whenever a preset is applied.
GtkWidget* ChipDePolitica(bool compacta);
// Reads the policy again (the project, and so its settings, may have changed).
void redesenharChipDePolitica(GtkWidget* chip);

} // namespace zerezi
