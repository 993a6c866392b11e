#pragma once
// Which addresses may leave the application for the desktop's handlers.
#include <string>

namespace plataforma {

// http and https with a host, or mailto; nothing else (no file:, no
// javascript:, no custom handlers), and nothing with control characters.
bool urlPodeSerAberta(const std::string& url);

} // namespace plataforma
