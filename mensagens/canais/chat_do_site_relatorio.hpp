#pragma once
// One website chat's report: conversations, answers and leads over a period,
// compared with the one before and exported as CSV.
#include <nlohmann/json_fwd.hpp>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

// The report page of `chat` (its record); pushed by the caller.
GtkWidget* RelatorioDoChatSite(const nlohmann::json& chat);

} // namespace zerezi
