#pragma once
// The @-mentions a person picked for a message, as a row of small chips.
#include <string>
#include <vector>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class ContentPart;

// The labels of the first 8 "mencao" parts; a part whose text is not a JSON
// object with a string "rotulo" gives none and is not replaced.
std::vector<std::string> rotulosDasMencoes(const std::vector<ContentPart>& partes);

// "fichas-de-mencoes"; none when the message has no labelled mention.
GtkWidget* FichasDeMencoesDaMensagem(const std::vector<ContentPart>& partes);

} // namespace zerezi
