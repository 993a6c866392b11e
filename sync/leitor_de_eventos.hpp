#pragma once
// Reader of the account service's event stream: the changes of the
// account's conversations and shared prompt queues, as server-sent events.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/fluxo.hpp"
#include "sync/zi_vidu.hpp"
#include "sync/zu_registros.hpp"

namespace zerezi {

// The events of the account after `cursor`, on a client of the stream's own.
// Lazy: nothing is sent before the first read. Destroying the stream, or
// cancelling a read, closes the connection. A status of 400 or more fails
// the stream with LlmException (readable text and status) before any event;
// the end of the body ends it normally.
base::Fluxo<ZuEvent> eventos(const ZiVidu& servico, std::int64_t cursor);

// One line of the stream: the event it delivers, if any. `nome` is the
// current event name; an "event:" line changes it for every later data line.
std::optional<ZuEvent> lerLinhaDeEvento(std::string_view linha, std::string& nome);

} // namespace zerezi
