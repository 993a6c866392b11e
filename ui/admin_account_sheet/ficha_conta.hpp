#pragma once
// One account's sheet for staff: the service's record of it, its usage,
// access and records, and the changes staff may make. Every change is one
// request followed by a fresh read of the record, which is then drawn whole.
#include <functional>

#include <nlohmann/json_fwd.hpp>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;
class ZiVidu;

// The sheet over `registro` (the reply of ZiVidu::adminConta), acting with
// `cliente`; `aoFechar` closes the panel that holds it.
GtkWidget* FichaConta(AppState& estado, const nlohmann::json& registro, const ZiVidu& cliente,
                      std::function<void()> aoFechar);

} // namespace zerezi
