#pragma once
// Which addresses may leave the application for the desktop's handlers.
#include <string>

namespace plataforma {

// http and https with a host, or mailto; nothing else (no file:, no
// javascript:, no custom handlers), and nothing with control characters.
bool urlPodeSerAberta(const std::string& url);
// An absolute path to a plain file with no execute bit ("abrirArquivo").
bool arquivoPodeSerAberto(const std::string& caminho);

} // namespace plataforma
