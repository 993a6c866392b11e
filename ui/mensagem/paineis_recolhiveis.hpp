#pragma once
// Two collapsed panels of the conversation: the reasoning a model returned
// with an answer, and the summary left where the conversation was
// compacted. Each opens and closes on a click of its header and forgets its
// state with its view.
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

GtkWidget* PainelDoRaciocinio(const std::string& texto);
GtkWidget* PainelDoResumo(const std::string& texto);

} // namespace zerezi
