#pragma once
// The small texts under a message: its time of day, how long the answer
// took, and the meta line of an answer's actions row.
#include <cstdint>
#include <optional>
#include <string>

namespace zerezi {

class Message;

// "HH:MM" in local time.
std::string horaDaMensagem(std::int64_t createdAtMs);
// How long an answer took ("0.45s", "12.3s", "2min 5s"), or none: only for
// an assistant message; a duration worked out from the timestamps counts up
// to one hour, a stored one has no ceiling.
std::optional<std::string> demoraDaResposta(const Message& m);
// "HH:MM · em 12.3s · 120/812 tokens".
std::string textoMetaDaResposta(const Message& m);

} // namespace zerezi
