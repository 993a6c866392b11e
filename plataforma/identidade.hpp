#pragma once
// Who this application is to the desktop.

namespace plataforma {

// Ends in ".varnoque_zu"; also the program name and the name of the
// application-support folder.
inline constexpr const char* kIdDaAplicacao = "zu.varnoque.varnoque_zu";

} // namespace plataforma
